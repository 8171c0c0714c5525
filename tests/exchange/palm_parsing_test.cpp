// Reading the handheld's converted checklist file: halves, marker rows,
// fields, dates, place numbers, species names and quantities.
#include "exchange/palm_parsing.h"

#include <gtest/gtest.h>

#include "core/rules/dates.h"
#include "tests/support/scripted_ui.h"

namespace quillo {
namespace {

using test::ScriptedUi;

// SplitPalmLine puts the first ten fields in the first half and the last four in the second. A
// comma inside a quoted field becomes byte 0x7f, so "a, b" reads "a\x7f b" and "Pond, Road %12"
// reads "Pond\x7f Road %12". The 300-character comment comes through whole.
TEST(PalmLine, HalvesKeepCommasInsideFieldsApartAndAreNotCut) {
  const std::string comment(300, 'c');
  const std::string line = "\"1\",\"0\",\"0\",\"Mallard\",\"a, b\",\"" + comment +
                           "\",\"\",\"3/4/2005\",\"\",\"\",\"Pond, Road %12\",\" \",\" \",\"mall\"";
  const PalmHalves halves = SplitPalmLine(line);
  EXPECT_EQ(halves.first, "\"1\",\"0\",\"0\",\"Mallard\",\"a\x7f b\",\"" + comment +
                              "\",\"\",\"3/4/2005\",\"\",\"\"");
  EXPECT_EQ(halves.second, "\"Pond\x7f Road %12\",\" \",\" \",\"mall\"");
  const auto fields = ReadPalmFields(halves.first);
  ASSERT_EQ(fields.size(), 10u);
  EXPECT_EQ(fields[5].text, comment);
  EXPECT_EQ(fields[7].text, "3/4/2005");
  // Joining puts one comma between the halves and leaves the 0x7f bytes as they are;
  // RestorePalmCommas, at the end of the quantity test, turns them back.
  EXPECT_EQ(JoinPalmHalves(halves), "\"1\",\"0\",\"0\",\"Mallard\",\"a\x7f b\",\"" + comment +
                                        "\",\"\",\"3/4/2005\",\"\",\"\",\"Pond\x7f Road %12\","
                                        "\" \",\" \",\"mall\"");
}

TEST(PalmLine, FieldsNotInQuotesAreUnreadable) {
  // The bare 7 and the field missing its closing quote are not ok. Double quotes inside a field
  // come back as single quotes, so "say "hi" now" reads say 'hi' now.
  const auto fields = ReadPalmFields("\"a\",7,\"say \"hi\" now\",\"open");
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_TRUE(fields[0].ok);
  EXPECT_FALSE(fields[1].ok);
  EXPECT_TRUE(fields[2].ok);
  EXPECT_EQ(fields[2].text, "say 'hi' now");
  EXPECT_FALSE(fields[3].ok);
}

// A row counts as a marker when its first field is not "0" (the header " 1", the outing "1", "X")
// or when its name starts with "**". A row counts as ticked unless all three flags read "0", so
// family rows are not ticked.
TEST(PalmLine, MarkerRowsAndTicks) {
  struct Case {
    std::string line;
    bool marker;
    bool ticked;
  };
  const Case cases[] = {
      {"\" 1\",\" 2\",\" 3\",\"   Species\"", true, true},
      {"\"1\",\"0\",\"0\",\"!!! FIRST OUTING INFO\"", true, true},
      {"\"0\",\"0\",\"0\",\"**Ducks\"", true, false},
      {"\"X\",\"0\",\"0\",\"Mallard\"", true, true},
      {"\"0\",\"0\",\"0\",\"Mallard\",\"\"", false, false},
      {"\"0\",\"0\",\"1\",\"Mallard\"", false, true},
      {"\"0\",\"\",\"0\",\"Mallard\"", false, true},  // an empty flag counts as ticked
      {"\"0\",\"Y\",\"0\",\"Mallard\"", false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsPalmMarkerRow(c.line), c.marker) << c.line;
    EXPECT_EQ(IsPalmRowTicked(c.line), c.ticked) << c.line;
  }
}

// The separator may be "/", "-" or "." but must be the same twice, so "12-25/2004" fails as
// "format". A two-digit year fails, and 29 February passes only in a leap year. Given a current
// year of 2026, "1/5/1920" comes back as 2026 while "1/5/1929" is out of range.
TEST(PalmDate, Table) {
  struct Case {
    std::string text;
    bool day_first;
    int year, month, day;  // year 0: no date
    std::string state;
  };
  const Case cases[] = {
      {"12/25/2004", false, 2004, 12, 25, ""},
      {"12-25-2004", false, 2004, 12, 25, ""},
      {"12.25.2004", false, 2004, 12, 25, ""},
      {" 3/4/2005\t", false, 2005, 3, 4, ""},
      {"03/04/2005", true, 2005, 4, 3, ""},
      {"13/01/2005", false, 0, 0, 0, "month range"},
      {"13/01/2005", true, 2005, 1, 13, ""},
      {"12-25/2004", false, 0, 0, 0, "format"},
      {"12/25/04", false, 0, 0, 0, "year range"},
      {"2/29/2005", false, 0, 0, 0, "day range"},
      {"2/29/2004", false, 2004, 2, 29, ""},
      {"4/31/2004", false, 0, 0, 0, "day range"},
      {"1/5/1920", false, 2026, 1, 5, ""},
      {"1/5/1929", false, 0, 0, 0, "year range"},
      {"12/31/2029", false, 2029, 12, 31, ""},
      {"", false, 0, 0, 0, "empty"},
      {" ", false, 0, 0, 0, "empty"},
      {"####", false, 0, 0, 0, "empty"},
      {"Jan 5 2005", false, 0, 0, 0, "format"},
  };
  for (const Case& c : cases) {
    // This ScriptedUi leaves FormsReady unset, and no case shows a message, failures included.
    ScriptedUi ui;
    // state starts as "x" to prove every call sets it, to "" on success.
    std::string state = "x";
    const DateCodeType code = ParsePalmDate(ui, c.text, c.day_first, 2026, state);
    EXPECT_EQ(state, c.state) << c.text;
    EXPECT_EQ(code, c.year ? MakeDateRec(c.year, c.month, c.day).date_code : 0) << c.text;
    EXPECT_TRUE(ui.shown.empty()) << c.text << ": " << ui.LastText();
  }
}

// With FormsReady set, an empty month or day part is named in a message. The part's name, "error
// with", then two blanks come before the text, and state is "format".
TEST(PalmDate, AnEmptyPartIsNamed) {
  ScriptedUi ui;
  ui.FormsReady = true;
  std::string state;
  EXPECT_EQ(ParsePalmDate(ui, "/12/2005", false, 2026, state), 0);
  EXPECT_EQ(state, "format");
  EXPECT_EQ(ui.Texts("mess"), std::vector<std::string>{"Month error with  /12/2005"});
  ui.shown.clear();
  ParsePalmDate(ui, "12//2005", false, 2026, state);
  EXPECT_EQ(ui.LastText(), "Day error with  12//2005");
}

// The number is read after the last "%" even with no blank before it. It is cut off the text only
// after " %", so "Hill Farm%1207" keeps its text. The text is trimmed, and "####", "[Empty]" and a
// blank give empty text.
TEST(PalmPlace, NumberTakenOffTheEnd) {
  struct Case {
    std::string field;
    std::string text;
    int number;
  };
  const Case cases[] = {
      {"Pond Road %123", "Pond Road", 123},
      {"Hill Farm %1207", "Hill Farm", 1207},
      {"Hill Farm%1207", "Hill Farm%1207", 1207},
      {"Route 66", "Route 66", 0},
      {"  Backyard  ", "Backyard", 0},
      {"Lake %", "Lake", 0},
      {"####", "", 0},
      {"[Empty]", "", 0},
      {" ", "", 0},
  };
  for (const Case& c : cases) {
    std::string text = c.field;
    EXPECT_EQ(SplitPlaceNumber(text, 36), c.number) << c.field;
    EXPECT_EQ(text, c.text) << c.field;
  }
}

// Leading blanks, "!", "'", "." and byte 149 go, and trailing blanks are trimmed. An apostrophe
// inside the name stays.
TEST(PalmSpecies, LeadingMarksAreCleaned) {
  EXPECT_EQ(CleanPalmSpeciesName("  !!'Snowy Egret "), "Snowy Egret");
  EXPECT_EQ(CleanPalmSpeciesName("'' .Mallard"), "Mallard");
  EXPECT_EQ(CleanPalmSpeciesName(std::string(1, static_cast<char>(149)) + "Gadwall"), "Gadwall");
  EXPECT_EQ(CleanPalmSpeciesName("Mallard's Duck"), "Mallard's Duck");
}

// Commas between digits are dropped, as in "1,250" giving 1250. "1,2,3,4,5 x" stops after "123"
// and leaves "4,5 x". The blank after the digits is removed from the rest, and text without
// leading digits stays as it was.
TEST(PalmQuantity, Table) {
  struct Case {
    std::string comment;
    std::string digits;
    std::string rest;
  };
  const Case cases[] = {
      {"12, 15 more later", "12", "15 more later"},
      {"1,2,3,4,5 x", "123", "4,5 x"},
      {"1,250 flying over", "1250", "flying over"},
      {"70000", "70000", ""},
      {"0 heard", "0", "heard"},
      {"heard 3", "", "heard 3"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    std::string comment = c.comment;
    EXPECT_EQ(TakeLeadingQuantity(comment, 48), c.digits) << c.comment;
    EXPECT_EQ(comment, c.rest) << c.comment;
  }
  std::string text = "a\x7f b";
  RestorePalmCommas(text);
  EXPECT_EQ(text, "a, b");
}

}  // namespace
}  // namespace quillo
