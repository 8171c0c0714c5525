/*
 * Tests the attribute codes that follow slashes in sighting comments: reading them out of a
 * comment, parsing criteria that use /OR and /NO, and matching. Also tests the record filter that
 * combines key word, attributes, region, nation and place list. The rest checks CSV field reading,
 * right-aligned key texts against printf, and the packed sighting record layout byte by byte.
 */
#include "core/rules/attributes.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "core/rules/record_criteria.h"
#include "core/text/csv_field.h"
#include "core/text/text_helpers.h"
#include "tests/support/scripted_ui.h"

namespace quillo {
namespace {

// Codes are numbered from 1 and are two characters wide, with a one-character code padded by a
// space, so "/AB/C" joins as "[AB][C ]".
std::string Codes(const std::string& comment) {
  AttributeCodeList codes;
  int count = ExtractAttributes(codes, comment);
  std::string joined;
  for (int k = 1; k <= count; ++k) joined += "[" + codes.Code(k) + "]";
  return joined;
}

TEST(ExtractAttributes, FindsUpToSixCodes) {
  // Only two characters after a slash are kept ("/ABC" gives AB), a bad first character such as
  // '!' gives no code, a bad second character such as '{' becomes a space, and a seventh code is
  // dropped.
  const std::pair<const char*, const char*> cases[] = {
      {"Male /AB/C seen", "[AB][C ]"},
      {"a/2 b", "[2 ]"},
      {"//AB", "[AB]"},
      {"ends in /", ""},
      {"/", ""},
      {"/!x /a", "[a ]"},
      {"/1/2/3/4/5/6/7/8", "[1 ][2 ][3 ][4 ][5 ][6 ]"},
      {"/ABC", "[AB]"},
      {"/z{", "[z ]"},
  };
  for (const auto& [comment, expected] : cases) EXPECT_EQ(Codes(comment), expected) << comment;
}

struct ParseCase {
  const char* text;
  bool accepted;
  const char* codes_or_message;
};

TEST(ParseAttributeCriteria, AcceptsAndRefuses) {
  // "/or" is stored as "OR", while the mixed-case "No" is kept as written; the space after "/AB "
  // is not part of the code.
  const ParseCase cases[] = {
      {"/AB/or/CD", true, "AB,OR,CD"},
      {"/A/no/B", true, "A ,NO,B "},
      {"/No/AB", true, "No,AB"},
      {"/AB /CD", true, "AB,CD"},
      {"/OR/AB", false, "/OR at beginning or end not allowed"},
      {"/AB/OR", false, "/OR at beginning or end not allowed"},
      {"/NO/AB/OR/CD", false, "/OR can't follow /NO/xx"},
      {"/AB/NO", false, "/NO at end not allowed"},
      {"/AB/OR/NO/CD", false, "/OR/NO pair not allowed"},
      {"/NO/OR/AB", false, "/NO/OR pair not allowed"},
      {"/AB/OR/OR/CD", false, "/OR/OR pair not allowed"},
      {"/NO/NO/AB", false, "/NO/NO pair not allowed"},
      {"/1/2/3/4/5/6/7", false, "You entered more than six attributes."},
      {"AB", false, "The first character must be '/'"},
      {"", false, "The first character must be '/'"},
      {"/A!", false, "Invalid attribute - second character"},
      {"/AB/", false, "'/' with no attribute"},
      {"/ AB", false, "Invalid attribute follows '/'"},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    test::ScriptedUi ui;
    AttributeCodeList codes;
    // count starts at 99 so the test can see that a refused parse resets it to 0.
    int16_t count = 99;
    EXPECT_EQ(ParseAttributeCriteria(ui, codes, c.text, count), c.accepted);
    if (c.accepted) {
      std::string joined;
      for (int k = 1; k <= count; ++k) joined += (k > 1 ? "," : "") + codes.Code(k);
      EXPECT_EQ(joined, c.codes_or_message);
      EXPECT_TRUE(ui.shown.empty());
    } else {
      EXPECT_EQ(count, 0);
      // Each refusal shows exactly one message, and its text is the reason.
      ASSERT_EQ(ui.shown.size(), 1u);
      EXPECT_EQ(ui.shown[0].text, c.codes_or_message);
    }
  }
}

TEST(MatchAttributes, Terms) {
  // The cases show the matching rules: a one-character criterion "/A" matches the code AB, case
  // matters ("/ab" misses "/AB"), and adjacent terms bind tighter than /OR, so "/AB/OR/CD/EF"
  // needs AB, or both CD and EF.
  struct Case {
    const char* criteria;
    const char* comment;
    bool matches;
  } cases[] = {
      {"/A", "heard /AB", true},         {"/AB", "heard /A", false},
      {"/AB", "heard /AB", true},        {"/NO/AB", "no codes", true},
      {"/AB", "no codes", false},        {"/NO/AB", "/AB", false},
      {"/NO/AB", "/CD", true},           {"/AB/OR/CD", "/CD", true},
      {"/AB/OR/CD", "/EF", false},       {"/AB/OR/CD/OR/EF", "/EF", true},
      {"/AB/OR/CD/OR/EF", "/GH", false}, {"/AB/CD", "/CD /AB", true},
      {"/AB/CD", "/AB", false},          {"/ab", "/AB", false},
      {"/AB/OR/CD/EF", "/CD/EF", true},  {"/AB/OR/CD/EF", "/CD", false},
  };
  for (const Case& c : cases) {
    test::ScriptedUi ui;
    AttributeCodeList codes;
    int16_t count = 0;
    ASSERT_TRUE(ParseAttributeCriteria(ui, codes, c.criteria, count)) << c.criteria;
    EXPECT_EQ(MatchAttributes(codes, count, c.comment), c.matches)
        << c.criteria << " on " << c.comment;
  }
}

// The record is in the US at place 12, has the Lower 48 and ABA area region bits, and has the
// attribute /AB in its comment.
TEST(RecordMeetsCriteria, EachCriterion) {
  SightingRecType record;
  record.comment = "Pair at the Feeder /AB";
  record.nation = "US";
  record.place = 12;
  Include(record.regions, kLower48);
  Include(record.regions, kAbaArea);
  test::ScriptedUi ui;

  ReportCritType none;
  // When no criterion is set, every record passes.
  EXPECT_TRUE(RecordMeetsCriteria(record, none, 6, {}));

  ReportCritType key;
  key.key_word_set = true;
  // "FEEDER" matches "Feeder" in the comment, so the key word search ignores case.
  key.key_word = "FEEDER";
  EXPECT_TRUE(RecordMeetsCriteria(record, key, 6, {}));
  key.key_word = "NEST";
  EXPECT_FALSE(RecordMeetsCriteria(record, key, 6, {}));

  ReportCritType attributes;
  attributes.attributes_set = true;
  ASSERT_TRUE(
      ParseAttributeCriteria(ui, attributes.attributes, "/NO/AB", attributes.attribute_count));
  // /NO/AB refuses this record because its comment carries /AB.
  EXPECT_FALSE(RecordMeetsCriteria(record, attributes, 6, {}));

  ReportCritType region;
  region.place_set = region.region_set = true;
  region.region_code = 5;  // Lower 48
  EXPECT_TRUE(RecordMeetsCriteria(record, region, 6, {}));
  region.region_code = 2;  // Canada
  EXPECT_FALSE(RecordMeetsCriteria(record, region, 6, {}));
  // The same Canada region passes for kStateSummaryKind, so that report kind does not apply the
  // region test.
  EXPECT_TRUE(RecordMeetsCriteria(record, region, kStateSummaryKind, {}));
  region.region_code = 11;
  EXPECT_FALSE(RecordMeetsCriteria(record, region, 6, {}));

  ReportCritType nation;
  nation.place_set = nation.nation_set = true;
  nation.nation_code = "US";
  EXPECT_TRUE(RecordMeetsCriteria(record, nation, 6, {}));
  nation.nation_code = "CA";
  EXPECT_FALSE(RecordMeetsCriteria(record, nation, 6, {}));

  ReportCritType places;
  places.place_set = true;
  // When only place_set is on, the place list decides: an empty list refuses, and a list that
  // holds 12 passes.
  EXPECT_FALSE(RecordMeetsCriteria(record, places, 6, {}));
  EXPECT_TRUE(RecordMeetsCriteria(record, places, 6, {3, 12}));
  EXPECT_FALSE(RecordMeetsCriteria(record, places, 6, {3}));
}

TEST(GetCSVField, QuotedTextThenNumber) {
  test::ScriptedUi ui;
  const std::string line = "\"Blue Jay\",12";
  // Positions are 1-based: in "Blue Jay",12 the closing quote is at 10 and the comma at 11, so the
  // next field starts at 12.
  int16_t position = 1, number = -1;
  bool quoted = false;
  std::string text;
  ASSERT_TRUE(GetCSVField(ui, line, position, quoted, 36, text, number));
  EXPECT_TRUE(quoted);
  EXPECT_EQ(text, "Blue Jay");
  EXPECT_EQ(position, 12);
  ASSERT_TRUE(GetCSVField(ui, line, position, quoted, 36, text, number));
  EXPECT_FALSE(quoted);
  EXPECT_EQ(number, 12);
  EXPECT_TRUE(ui.shown.empty());
}

TEST(GetCSVField, InnerQuotesBecomeApostrophesAndBadFieldsAreRefused) {
  test::ScriptedUi ui;
  int16_t position = 1, number = 0;
  bool quoted = false;
  std::string text;
  // Quotes inside a quoted field come back as apostrophes.
  ASSERT_TRUE(GetCSVField(ui, "\"the \"big\" one\",3", position, quoted, 80, text, number));
  EXPECT_EQ(text, "the 'big' one");

  const struct {
    const char* line;
    int16_t position;
  } refused[] = {
      {"\"x\",", 5},       // past the end
      {"\"x\",12a", 5},    // not a number
      {"\"x\",", 4},       // empty number field
      {"\"x\",99999", 5},  // too large for its field
      {"\"open,5", 1},     // no closing quote
  };
  for (const auto& c : refused) {
    position = c.position;
    EXPECT_FALSE(GetCSVField(ui, c.line, position, quoted, 80, text, number)) << c.line;
  }
}

TEST(SightingKeys, RightAlignedKeyTexts) {
  SightingRecType record;
  record.species = 7;
  record.place = 45;
  record.date = 50101;
  std::string key = "unchanged";
  // The key widths are 5 for species, 4 for place and 6 for date; kind 4 leaves the key untouched.
  BuildSightingKey(record, kSpeciesKey, key);
  EXPECT_EQ(key, "    7");
  BuildSightingKey(record, kPlaceKey, key);
  EXPECT_EQ(key, "  45");
  BuildSightingKey(record, kDateKey, key);
  EXPECT_EQ(key, " 50101");
  key = "unchanged";
  BuildSightingKey(record, 4, key);
  EXPECT_EQ(key, "unchanged");
}

// The key and message texts are the C library's "%*ld", byte for byte.
TEST(SightingKeys, RightAlignedMatchesPrintf) {
  // The smallest long is written as -9223372036854775807L - 1 because 9223372036854775808 alone
  // does not fit in a long.
  const long values[] = {0,      7,       -7,     45,          50101,
                         999999, 1234567, -32768, 2147483647L, -9223372036854775807L - 1};
  for (long value : values) {
    // A negative width passed through * means left-justify in printf, so RightAligned has to pad
    // on the right for those widths.
    for (int width : {-8, -1, 0, 1, 4, 5, 6, 12, 31, 40}) {
      char expected[32];
      std::snprintf(expected, sizeof expected, "%*ld", width, value);
      EXPECT_EQ(RightAligned(value, width), expected) << value << " in " << width;
    }
  }
}

TEST(SightingRecord, PacksTheExactLayout) {
  SightingRecType record;
  record.species = 0x0102;
  record.note_number = 3;
  record.date = 750305;
  record.place = 451;
  record.nation = "RS";
  record.dir = kWesternDir;
  record.regions = (1u << 7) | (1u << 17);
  record.comment = std::string(90, 'x');  // longer than the field
  record.quantity = 65535;
  uint8_t bytes[kSightingRecSize];
  PackSighting(record, bytes);
  // The species 0x0102 is stored low byte first in bytes 4 and 5.
  EXPECT_EQ(bytes[4], 0x02);
  EXPECT_EQ(bytes[5], 0x01);
  EXPECT_EQ(bytes[16], 2);
  EXPECT_EQ(bytes[17], 'R');
  EXPECT_EQ(bytes[19], 3);
  // Regions start at byte 20, so bit 17 is bit 1 of byte 22; byte 16 is the nation's length byte.
  EXPECT_EQ(bytes[22], 0x02);  // bit 17
  // The 90-character comment is cut to the 80 characters its field holds, so its length byte is 80
  // and the record must be cut the same way before the round trip compares equal.
  EXPECT_EQ(bytes[28], 80);
  EXPECT_EQ(bytes[109], 0xFF);
  EXPECT_EQ(bytes[110], 0xFF);
  SightingRecType back = UnpackSighting(bytes);
  record.comment.resize(80);
  EXPECT_EQ(back, record);
}

}  // namespace
}  // namespace quillo
