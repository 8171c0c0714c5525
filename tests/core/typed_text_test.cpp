#include "core/text/typed_text.h"

#include <gtest/gtest.h>

#include "core/text/cp1252.h"

namespace quillo {
namespace {

using Pairs = std::vector<std::pair<QString, QString>>;

QString U(const char* utf8) {
  return QString::fromUtf8(utf8);
}

TEST(TypedText, AFieldOfOneLineTakesBreaksTabsAndLetters) {
  struct Case {
    const char* typed;  // UTF-8
    LetterRule rule;
    const char* taken;
    Pairs replaced;
    QStringList refused;
  } cases[] = {
      // A pasted line break or tab is one blank; CR LF is one break.
      {"Pelagic\nBoat", LetterRule::kNearest, "Pelagic Boat", {}, {}},
      {"Pelagic\r\nBoat\r\n", LetterRule::kNearest, "Pelagic Boat ", {}, {}},
      {"a\tb\u2028c\u2029d", LetterRule::kNearest, "a b c d", {}, {}},
      // No control character, and no invisible format character.
      {"X\x01\x07\x1B[31m\x7F\rY\u0081", LetterRule::kNearest, "X[31m Y", {}, {}},
      {"a\u200bb\ufeff", LetterRule::kKept, "ab", {}, {}},
      // Blanks of other widths are plain blanks; the fixed blank is kept.
      {"a\u2009b\u3000c\u00a0d", LetterRule::kRefused, "a b c\u00a0d", {}, {}},
      // The nearest letter the code page has, each letter told once.
      {"\u0141\u00f3d\u017a \u014csaka \u0106ilipi \u0151 \u0141",
       LetterRule::kNearest,
       "L\u00f3dz Osaka Cilipi \u00f6 L",
       {{U("\u0141"), "L"},
        {U("\u017a"), "z"},
        {U("\u014c"), "O"},
        {U("\u0106"), "C"},
        {U("\u0151"), U("\u00f6")}},
       {}},
      {"\u0141\u00f3d\u017a \u014csaka",
       LetterRule::kRefused,
       "\u00f3d saka",
       {},
       {U("\u0141"), U("\u017a"), U("\u014c")}},
      {"\u0141\u00f3d\u017a", LetterRule::kKept, "\u0141\u00f3d\u017a", {}, {}},
      // A letter with nothing near is not taken, named whole (not half a
      // surrogate pair).
      {"Saw \U0001F986 here", LetterRule::kNearest, "Saw  here", {}, {U("\U0001F986")}},
      {"\u6771\u4eac", LetterRule::kNearest, "", {}, {U("\u6771"), U("\u4eac")}},
      // A letter sent as its parts is the one letter Windows-1252 holds.
      {"Cafe\u0301", LetterRule::kRefused, "Caf\u00e9", {}, {}},
      // Every Windows-1252 character is kept as it is.
      {"\u20ac \u201cx\u201d \u2014 \u0152 \u00ad",
       LetterRule::kRefused,
       "\u20ac \u201cx\u201d \u2014 \u0152 \u00ad",
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const TypedText taken = OneLineTypedText(U(c.typed), c.rule);
    EXPECT_EQ(taken.text, U(c.taken));
    EXPECT_EQ(taken.replaced, c.replaced);
    EXPECT_EQ(taken.refused, c.refused);
  }
}

TEST(TypedText, AFieldOfLinesKeepsItsBreaksAndTurnsTabsIntoBlanks) {
  struct Case {
    const char* typed;
    int column;
    const char* taken;
  } cases[] = {
      {"a\tb", 0, "a       b"},
      {"\tx", 3, "     x"},
      {"12345678\tx", 0, "12345678        x"},
      {"one\r\ntwo\rthree\n\tfour", 0, "one\ntwo\nthree\n        four"},
      {"x\u2028y\u2029z", 0, "x\ny\nz"},
      {"bell\x07 esc\x1B", 0, "bell esc"},
      {"\u0141\u00f3d\u017a", 0, "L\u00f3dz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(LinesTypedText(U(c.typed), LetterRule::kNearest, c.column).text, U(c.taken));
  }
}

TEST(TypedText, NearestLettersOfTheCodePage) {
  struct Case {
    const char* letter;
    const char* nearest;  // empty: none
  } cases[] = {
      {"\u0141", "L"},       {"\u0142", "l"},      {"\u0151", "\u00f6"},  {"\u0170", "\u00dc"},
      {"\u014c", "O"},       {"\u0106", "C"},      {"\u015f", "s"},       {"\u010d", "c"},
      {"\u00e7", "\u00e7"},  {"\u01d8", "\u00fc"}, {"\u1ec6", "\u00ca"},  {"\u0111", "d"},
      {"\u0131", "i"},       {"\u1e9e", "SS"},     {"\ufb01", "fi"},      {"\u0133", "ij"},
      {"\u01c5", "D\u017e"}, {"\u2153", "1/3"},    {"\u2103", "\u00b0C"}, {"\uff21", "A"},
      {"\u2212", "-"},       {"\u2010", "-"},      {"\u2012", "\u2013"},  {"\u02bb", "\u2018"},
      {"\u03bc", "\u00b5"},  {"\U0001F986", ""},   {"\u6771", ""},        {"\u03b1", ""},
      {"\u03ac", ""},        {"\u0439", ""},       {"\u02d8", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    const QList<uint> points = U(c.letter).toUcs4();
    ASSERT_EQ(points.size(), 1);
    EXPECT_EQ(NearestCp1252(points[0]), U(c.nearest));
  }
}

TEST(TypedText, NoticesNameEachLetterAndWhatBecameOfIt) {
  TypedText one;
  one.replaced = {{U("\u0141"), "L"}};
  EXPECT_EQ(TypedTextNotice(one, TextUse::kStored),
            U("\"\u0141\" cannot be stored in the data set's files: it was put in as \"L\"."));

  TypedText three;
  three.replaced = {{U("\u0141"), "L"}, {U("\u014c"), "O"}, {U("\u0151"), U("\u00f6")}};
  EXPECT_EQ(TypedTextNotice(three, TextUse::kStored),
            U("\"\u0141\", \"\u014c\" and \"\u0151\" cannot be stored in the data set's "
              "files: they were put in as \"L\", \"O\" and \"\u00f6\"."));

  TypedText refused;
  refused.refused = {U("\U0001F600")};
  EXPECT_EQ(TypedTextNotice(refused, TextUse::kStored),
            U("\"\U0001F600\" cannot be stored in the data set's files and was not taken."));
  refused.refused << U("\u6771");
  // A search stores nothing: its notice says so.
  EXPECT_EQ(TypedTextNotice(refused, TextUse::kSearched),
            U("The lists hold no \"\U0001F600\" or \"\u6771\": they were not "
              "taken."));

  TypedText both = one;
  both.refused = {U("\u6771")};
  EXPECT_EQ(TypedTextNotice(both, TextUse::kStored),
            U("\"\u0141\" cannot be stored in the data set's files: it was put in as \"L\".\n"
              "\"\u6771\" cannot be stored in the data set's files and was not taken."));
  EXPECT_EQ(TypedTextNotice(TypedText{}, TextUse::kStored), "");
}

// What does not fit in a field is cut after what fits; the notice quotes
// the end of what was taken and counts what was left out, and names only
// the letters of what was taken.
TEST(TypedText, WhatDoesNotFitIsCutAndTheNoticeSaysWhere) {
  struct Case {
    const char* typed;
    int room;
    const char* taken;
    const char* notice;
  } cases[] = {
      {"0123456789", 4, "0123",
       "The field holds 80 characters at most: what was put in was cut after \"0123\", and the "
       "6 characters after that were left out."},
      // A line break is one blank; a letter after the cut is not named.
      {"ab\r\nc\u0141d", 3, "ab ",
       "The field holds 80 characters at most: what was put in was cut after \"ab \", and the "
       "3 characters after that were left out."},
      {"\u0141od\u017az", 3, "Lod",
       "\"\u0141\" cannot be stored in the data set's files: it was put in as \"L\".\n"
       "The field holds 80 characters at most: what was put in was cut after \"Lod\", and the "
       "2 characters after that were left out."},
      {"abcdefghijklmnopqrstuvwxyz!", 26, "abcdefghijklmnopqrstuvwxyz",
       "The field holds 80 characters at most: what was put in was cut after "
       "\"\u2026ghijklmnopqrstuvwxyz\", and the character after that was left out."},
      {"xyz", 0, "",
       "The field holds 80 characters at most and is full: the 3 characters put in "
       "were left out."},
      {"fits", 4, "fits", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const TypedText taken = OneLineTypedTextInRoom(U(c.typed), LetterRule::kNearest, c.room, 80);
    EXPECT_EQ(taken.text.toStdString(), c.taken);
    EXPECT_EQ(TypedTextNotice(taken, TextUse::kStored).toStdString(), c.notice);
  }
  const TypedText long_paste =
      OneLineTypedTextInRoom(QString(10000, QLatin1Char('w')), LetterRule::kNearest, 80, 80);
  EXPECT_EQ(long_paste.text.size(), 80);
  EXPECT_NE(TypedTextNotice(long_paste, TextUse::kStored).indexOf("the 9,920 characters"), -1);
}

// A field that holds only some characters (a folder name) leaves out the
// others before it counts its room, and names each once.
TEST(TypedText, AFieldOfSomeCharactersLeavesOutTheOthersAndNamesThem) {
  const QString allowed = "abcKkrw2_";
  struct Case {
    const char* typed;
    int room;
    const char* taken;
    const char* notice;
  } cases[] = {
      {"Krak\u00f3w 2", 8, "Krakw2",
       "\"\u00f3\" and a blank cannot be in a folder name and were not taken."},
      // A letter the code page lacks is named by the folder-name rule too.
      {" \t\u0141z", 8, "",
       "A blank, a tab, \"\u0141\" and \"z\" cannot be in a folder name and were not taken."},
      {"\u014csaka-\u2026", 8, "aka",
       "\"\u014c\", \"s\", \"-\" and \"\u2026\" cannot be in a folder name and were not taken."},
      {"Kr\U0001F426w", 8, "Krw", "\"\U0001F426\" cannot be in a folder name and was not taken."},
      {"a.b.c_2Kr", 4, "abc_",
       "\".\" cannot be in a folder name and was not taken.\n"
       "The field holds 8 characters at most: what was put in was cut after \"abc_\", and the "
       "3 characters after that were left out."},
      {"Kw_2", 8, "Kw_2", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const TypedText taken =
        OneLineTypedTextInRoom(U(c.typed), LetterRule::kRefused, c.room, 8, allowed);
    EXPECT_EQ(taken.text.toStdString(), c.taken);
    EXPECT_EQ(TypedTextNotice(taken, TextUse::kStored, "a folder name").toStdString(), c.notice);
  }
}

// A full-width letter, digit or sign and a hyphen that only keeps its line
// are the same characters as the plain ones: every field takes them as
// those, without a word, whatever its rule and whatever characters it
// holds; a field that keeps what is typed (a path) keeps them as they are.
TEST(TypedText, EveryFieldTakesTheSameCharacterInAnotherFormAsThePlainOne) {
  const QString name_letters = "!#$%&'()-0123456789@ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  struct Case {
    const char* typed;
    LetterRule rule;
    const char* allowed;  // empty: any
    const char* taken;
  } cases[] = {
      {"Ruby\u2011throated Hummingbird", LetterRule::kRefused, "", "Ruby-throated Hummingbird"},
      {"Ruby\u2010throated", LetterRule::kRefused, "", "Ruby-throated"},
      {"Ruby\u2011throated", LetterRule::kNearest, "", "Ruby-throated"},
      {"\uff32uby\uff0dthroated", LetterRule::kRefused, "", "Ruby-throated"},
      {"\uff23\uff2f\uff33\uff28", LetterRule::kRefused, "", "COSH"},
      {"\uff43\uff4f\uff53\uff48", LetterRule::kNearest, "", "cosh"},
      {"\uff2f\uff37\uff2c\uff13", LetterRule::kRefused, "OWL3", "OWL3"},
      {"\uff08\uff21\uff09", LetterRule::kRefused, "()A", "(A)"},
      {"\uff2f\uff37\uff2c", LetterRule::kKept, "", "\uff2f\uff37\uff2c"},
      {"a\u2011b", LetterRule::kKept, "", "a\u2011b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const QString allowed = *c.allowed ? name_letters : QString();
    const TypedText taken = OneLineTypedText(U(c.typed), c.rule, allowed);
    EXPECT_EQ(taken.text.toStdString(), c.taken);
    EXPECT_EQ(TypedTextNotice(taken, TextUse::kStored, "a name").toStdString(), "");
    EXPECT_EQ(LinesTypedText(U(c.typed), c.rule).text.toStdString(),
              c.rule == LetterRule::kKept ? c.typed : c.taken);
  }
  // What fits is counted in the plain characters.
  const TypedText four =
      OneLineTypedTextInRoom(U("\uff23\uff2f\uff33\uff28\uff33"), LetterRule::kRefused, 4, 4);
  EXPECT_EQ(four.text.toStdString(), "COSH");
  EXPECT_EQ(four.cut.left_out, 1);
}

// A field of a whole number takes digits only, a full-width digit as its
// plain one, and names each character it did not take.
TEST(TypedText, AWholeNumberTakesDigitsOnly) {
  struct Case {
    const char* typed;
    const char* taken;
    const char* notice;
  } cases[] = {
      {"12", "12", ""},
      {"\uff11\uff12", "12", ""},
      {"birders \u2013 \u00f3d", "",
       "\"b\", \"i\", \"r\", \"d\", \"e\", \"s\", a blank, \"\u2013\" and \"\u00f3\" cannot be in "
       "a whole number and were not taken."},
      {"\u01413 \U0001F426\t4", "34",
       "\"\u0141\", a blank, \"\U0001F426\" and a tab cannot be in a whole number and were not "
       "taken."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const TypedText taken = OneLineTypedText(U(c.typed), LetterRule::kNearest, "0123456789");
    EXPECT_EQ(taken.text.toStdString(), c.taken);
    EXPECT_EQ(TypedTextNotice(taken, TextUse::kStored, "a whole number").toStdString(), c.notice);
  }
}

// A number field takes what is typed or pasted whole or not at all: never
// a number made of another ("2.5" as 25, "1h30" as 130, "-3" as 3, "2026"
// cut to 20), the blanks at its ends and full-width digits taken as any
// number field takes them.
TEST(TypedText, ANumberIsTakenWholeOrNotAtAll) {
  const QString digits = "0123456789";
  const QString signed_digits = "-0123456789";
  struct Case {
    const char* typed;
    const QString& allowed;
    int room;
    const char* taken;
    const char* notice;
  } cases[] = {
      {"12", digits, -1, "12", ""},
      {" 12", digits, -1, "12", ""},
      {"12 ", digits, -1, "12", ""},
      {"12\n", digits, -1, "12", ""},
      {"\r\n\t12\r\n", digits, -1, "12", ""},
      {"\u00a012\u3000\u200b", digits, -1, "12", ""},
      {"\uff11\uff12", digits, -1, "12", ""},
      {"\uff0d\uff13", signed_digits, -1, "-3", ""},
      {"\u22123", signed_digits, -1, "-3", ""},
      {"-3", signed_digits, -1, "-3", ""},
      {"2.5", digits, -1, "", "\"2.5\" was not taken: \".\" cannot be in a whole number."},
      {"1h30", digits, -1, "", "\"1h30\" was not taken: \"h\" cannot be in a whole number."},
      {"-3", digits, -1, "", "\"-3\" was not taken: \"-\" cannot be in a whole number."},
      {"1,000", digits, -1, "", "\"1,000\" was not taken: \",\" cannot be in a whole number."},
      {"1 000", digits, -1, "", "\"1 000\" was not taken: a blank cannot be in a whole number."},
      {"12 birds\tseen", digits, -1, "",
       "\"12 birds seen\" was not taken: a blank, \"b\", \"i\", \"r\", \"d\", \"s\", a tab, "
       "\"e\" and \"n\" cannot be in a whole number."},
      {"3\u00bd", digits, -1, "",
       "\"3\u00bd\" was not taken: \"\u00bd\" cannot be in a whole number."},
      {"1234567890123456789012345", digits, -1, "1234567890123456789012345", ""},
      {"1234567890123456789012345x", digits, -1, "",
       "\"12345678901234567890\u2026\" was not taken: \"x\" cannot be in a whole number."},
      // What does not fit is not cut into another number.
      {"2026", digits, 2, "",
       "\"2026\" was not taken: it does not fit in the field, which holds 2 "
       "characters at most."},
      {" 07 ", digits, 2, "07", ""},
      // A key, as every field tells of one.
      {".", digits, -1, "", "\".\" cannot be in a whole number and was not taken."},
      {" ", digits, -1, "", "A blank cannot be in a whole number and was not taken."},
      {"7", digits, 0, "",
       "The field holds 2 characters at most and is full: the character put in was left out."},
      {"", digits, -1, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const TypedText taken = NumberTypedText(U(c.typed), c.allowed, c.room, 2);
    EXPECT_EQ(taken.text.toStdString(), c.taken);
    EXPECT_EQ(TypedTextNotice(taken, TextUse::kStored, "a whole number").toStdString(), c.notice);
  }
}

// A name pasted from a page or a mail, without what surrounds it there.
TEST(TypedText, APastedNameLosesTheBlanksAndQuotesAroundIt) {
  const struct {
    const char* pasted;
    const char* name;
  } cases[] = {
      {"R\u00fcppell\u2019s Griffon ", "R\u00fcppell\u2019s Griffon"},
      {" SWHA", "SWHA"},
      {"\u201cCory\u2019s Shearwater\u201d", "Cory\u2019s Shearwater"},
      {"\t\"Cory's Shearwater\" \r\n", "Cory's Shearwater"},
      {"\u201e Knot \u201c", "Knot"},
      {"\u201cMexican\u201d Duck", "\u201cMexican\u201d Duck"},
      {"\"", "\""},
      {"\"\"", ""},
      // Single and angle quotes, straight or typographic, as well.
      {"'Knot'", "Knot"},
      {"\u2018Cory\u2019s Shearwater\u2019", "Cory\u2019s Shearwater"},
      {"'Cory's Shearwater'", "Cory's Shearwater"},
      {"\u00abCory's Shearwater\u00bb", "Cory's Shearwater"},
      {"\u2039 Knot \u203a", "Knot"},
      {"\u201a\u2018CORS\u2019\u2019", "CORS"},
      {"\u300cKnot\u300d", "Knot"},
      // A fixed blank is a blank, inside and at the ends.
      {"\u00a0Cory's\u00a0Shearwater\u00a0\n", "Cory's Shearwater"},
      // An apostrophe that begins or ends a name alone stays.
      {"'Akiapola'au", "'Akiapola'au"},
      {"Cory's Shearwater'", "Cory's Shearwater'"},
      {"'", "'"},
  };
  for (const auto& c : cases) EXPECT_EQ(PastedName(U(c.pasted)), U(c.name)) << c.pasted;
}

TEST(TypedText, CharactersAreNamedSoThatTheyCanBeSeen) {
  EXPECT_EQ(NamedCharacters({' ', '\t', '\n', '\r', 'x', 0x141, 0x1B, 0x301, ' ', 0x1F600}),
            U("a blank, a tab, a line break, \"x\", \"\u0141\", a control character, "
              "\"\u25cc\u0301\" and \"\U0001F600\""));
  EXPECT_EQ(NamedCharacter('[', false), "[");
  EXPECT_EQ(NamedCharacter(0xA0), "a fixed blank");
}

TEST(TypedText, LinesOfLineFilesStayOneLine) {
  EXPECT_EQ(OneLineCp1252("Pelagic\r\nBoat\x01\tX\x81\xE9"), "Pelagic Boat X\xE9");
  EXPECT_EQ(LineBreaksAsBlanks("a\r\nb\nc\rd\te\x01"), "a b c d\te\x01");
}

TEST(Cp1252, ByteOfEachCharacter) {
  EXPECT_EQ(Cp1252Byte(0x20AC), 0x80);
  EXPECT_EQ(Cp1252Byte(0x2019), 0x92);
  EXPECT_EQ(Cp1252Byte(0x81), 0x81);
  EXPECT_EQ(Cp1252Byte(0x80), -1);
  EXPECT_EQ(Cp1252Byte(0xE9), 0xE9);
  EXPECT_EQ(Cp1252Byte(0x141), -1);
  EXPECT_EQ(Cp1252Byte(0x1F600), -1);
}

}  // namespace
}  // namespace quillo
