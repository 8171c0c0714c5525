// Stored reports and stored listings of version 4 and 5 data sets, read by
// the units that own the current files and written in the current layout.
#include <gtest/gtest.h>

#include "core/text/bytes.h"
#include "reports/stored_listings.h"
#include "reports/stored_reports.h"

namespace quillo {
namespace {

// Returns a writable pointer into the string's bytes at `offset`. The caller keeps the offset plus
// the field's width inside the string's size, which is why every buffer here is made at its full
// record size first. The pointer is good only until the string is resized.
uint8_t* At(std::string& bytes, size_t offset) {
  return reinterpret_cast<uint8_t*>(bytes.data()) + offset;
}

// One old listing set-up, every field written at its old offset.
std::string OldListing() {
  // The buffer starts all zero, so any field the builder skips reads back as zero, false or an
  // empty string.
  std::string b(kOldStoredListingSize, '\0');
  // A short string of capacity n takes n + 1 bytes. The 36-character name ends at byte 36, so the
  // criteria block starts at 37. The same rule places each later field: the species name at c + 3
  // with capacity 36 ends before c + 40.
  PutShortString(At(b, 0), 36, "Spring walks");
  const size_t c = 37;
  b[c + 0] = 1;
  PutI16(At(b, c + 1), 123);
  PutShortString(At(b, c + 3), 36, "Mallard");
  b[c + 40] = 1;
  PutI16(At(b, c + 41), 452);
  // Eighteen characters exactly fill the place name's capacity, so a conversion that lost the last
  // byte would fail the check on the name.
  PutShortString(At(b, c + 43), 18, "Eighteen chars pla");
  b[c + 62] = 0;   // Z-LIST
  b[c + 63] = 1;   // a nation
  b[c + 64] = 0;   // a special area
  b[c + 65] = 11;  // no area code
  PutShortString(At(b, c + 66), 2, "US");
  b[c + 69] = 1;
  // Each date is an I32 followed by its text at capacity 10, which takes 11 bytes. The second date
  // therefore starts at c + 74 + 11 = c + 85.
  PutI32(At(b, c + 70), 19750301);
  PutShortString(At(b, c + 74), 10, "3/1/1975");
  PutI32(At(b, c + 85), 19990531);
  PutShortString(At(b, c + 89), 10, "5/31/1999");
  PutI32(At(b, c + 100), 1975);
  PutI32(At(b, c + 104), 1999);
  PutI32(At(b, c + 108), 301);
  PutI32(At(b, c + 112), 531);
  b[c + 116] = 1;
  // The attribute codes are a raw 12-byte field, blank padded with no length byte. They are
  // followed by their count as an I16; the test expects Code(1) "NO" and Code(2) "OR" from it.
  b.replace(c + 117, 12, "NOOR        ");
  PutI16(At(b, c + 129), 2);
  b[c + 131] = 1;
  PutShortString(At(b, c + 132), 40, "LAKE");
  b[c + 173] = 1;  // First Sightings
  b[c + 174] = 0;
  b[c + 175] = 1;  // First + Last
  b[c + 176] = 1;  // seasonal
  b[c + 177] = 0;
  // The two packed date records lie at absolute offsets outside the criteria block, 48 bytes
  // apart. The two year flags follow them at 312 and 313.
  PackDateRec(MakeDateRec(1975, 3, 1), At(b, 216));
  PackDateRec(MakeDateRec(1999, 5, 31), At(b, 264));
  b[312] = 0;
  b[313] = 1;
  return b;
}

TEST(OldStoredListings, EveryFieldLandsInTheCurrentSetUp) {
  const std::string old = OldListing();
  std::string converted, error;
  // Two copies back to back make the converter step through the input by the old size. The output
  // must be exactly two current records.
  ASSERT_TRUE(ConvertOldStoredListings(old + old, converted, error)) << error;
  ASSERT_EQ(converted.size(), 2 * kStoredListingSize);
  // Unpacking the second record, not the first, proves the output is written at the current record
  // size.
  const StoredListingSetup setup = UnpackStoredListing(At(converted, kStoredListingSize));
  EXPECT_EQ(setup.name, "Spring walks");
  const ListCritType& c = setup.criteria;
  EXPECT_TRUE(c.species_set);
  EXPECT_EQ(c.species, 123);
  EXPECT_EQ(c.species_name, "Mallard");
  EXPECT_TRUE(c.place_set);
  EXPECT_EQ(c.place, 452);
  EXPECT_EQ(c.place_name, "Eighteen chars pla");
  EXPECT_FALSE(c.zlist);
  EXPECT_TRUE(c.nation_place);
  EXPECT_FALSE(c.special_area);
  EXPECT_EQ(c.area_code, kNoAreaCode);
  EXPECT_EQ(c.nation_code, "US");
  EXPECT_TRUE(c.date_set);
  EXPECT_EQ(c.date_from, 19750301);
  EXPECT_EQ(c.from_text, "3/1/1975");
  EXPECT_EQ(c.date_to, 19990531);
  EXPECT_EQ(c.to_text, "5/31/1999");
  EXPECT_EQ(c.start_year, 1975);
  EXPECT_EQ(c.end_year, 1999);
  EXPECT_EQ(c.start_month_day, 301);
  EXPECT_EQ(c.end_month_day, 531);
  EXPECT_TRUE(c.attributes_set);
  EXPECT_EQ(c.attributes.Code(1), "NO");
  EXPECT_EQ(c.attributes.Code(2), "OR");
  EXPECT_EQ(c.attribute_count, 2);
  EXPECT_TRUE(c.key_word_set);
  EXPECT_EQ(c.key_word, "LAKE");
  EXPECT_TRUE(c.first);
  EXPECT_FALSE(c.first_chrono);
  EXPECT_TRUE(c.first_last);
  EXPECT_TRUE(c.seasonal);
  EXPECT_FALSE(c.wraps);
  EXPECT_EQ(setup.from_rec, MakeDateRec(1975, 3, 1));
  EXPECT_EQ(setup.to_rec, MakeDateRec(1999, 5, 31));
  EXPECT_FALSE(setup.this_year);
  EXPECT_TRUE(setup.last_year);
}

TEST(OldStoredListings, AFileCutShortIsRefusedByName) {
  std::string converted, error;
  // Empty input is no error: it converts to empty output.
  EXPECT_TRUE(ConvertOldStoredListings("", converted, error));
  EXPECT_TRUE(converted.empty());
  // One extra byte leaves the length off a whole number of old records. The refusal must name the
  // file it came from.
  EXPECT_FALSE(ConvertOldStoredListings(OldListing() + "x", converted, error));
  EXPECT_NE(error.find("LISTINGS.STO"), std::string::npos) << error;
}

// The report's kind byte sits at 37, between the name and the criteria, which therefore start at
// 38 rather than 37 as in a listing.
std::string OldReport(uint8_t kind) {
  std::string b(kOldStoredReportSize, '\0');
  PutShortString(At(b, 0), 36, "Texas 2004");
  b[37] = kind;
  const size_t c = 38;
  b[c + 0] = 1;
  PutI16(At(b, c + 1), 1353);
  PutShortString(At(b, c + 3), 18, "Texas");
  b[c + 22] = 0;  // Z-LIST
  b[c + 23] = 0;  // a nation
  b[c + 24] = 1;  // a region
  b[c + 25] = 4;  // region code
  PutShortString(At(b, c + 26), 2, "US");
  b[c + 29] = 1;
  PutI32(At(b, c + 30), 740101);
  PutShortString(At(b, c + 34), 10, "1/1/2004");
  PutI32(At(b, c + 45), 741231);
  PutShortString(At(b, c + 49), 10, "12/31/2004");
  PutI32(At(b, c + 60), 74);
  PutI32(At(b, c + 64), 74);
  PutI32(At(b, c + 68), 101);
  PutI32(At(b, c + 72), 1231);
  b[c + 76] = 1;
  b.replace(c + 77, 12, "HE          ");
  PutI16(At(b, c + 89), 1);
  b[c + 91] = 1;
  PutShortString(At(b, c + 92), 30, "MARSH");
  b[c + 123] = 1;
  // The checklist's bit goes in as a U16 and its 18-character name follows at c + 126.
  PutU16(At(b, c + 124), 0x0400);
  PutShortString(At(b, c + 126), 18, "Big Bend checklist");
  b[c + 146] = 1;  // seasonal
  b[c + 147] = 0;
  b[c + 148] = 1;  // incidents
  // The packed date records sit at 187 and 235, the checklist place I16 at 283, and the two year
  // flags at 285 and 286.
  PackDateRec(MakeDateRec(2004, 1, 1), At(b, 187));
  PackDateRec(MakeDateRec(2004, 12, 31), At(b, 235));
  PutI16(At(b, 283), 9);
  b[285] = 1;
  b[286] = 0;
  return b;
}

TEST(OldStoredReports, EveryFieldLandsInTheCurrentSetUp) {
  std::string converted, error;
  ASSERT_TRUE(ConvertOldStoredReports(OldReport(6), converted, error)) << error;
  ASSERT_EQ(converted.size(), kStoredReportSize);
  const auto report = UnpackStoredReport(At(converted, 0), &error);
  ASSERT_TRUE(report) << error;
  EXPECT_EQ(report->name, "Texas 2004");
  EXPECT_EQ(report->kind, 6);
  const ReportCritType& c = report->criteria;
  EXPECT_TRUE(c.place_set);
  EXPECT_EQ(c.place_number, 1353);
  EXPECT_EQ(c.place_name, "Texas");
  EXPECT_FALSE(c.zlist);
  EXPECT_FALSE(c.nation_set);
  EXPECT_TRUE(c.region_set);
  EXPECT_EQ(c.region_code, 4);
  EXPECT_EQ(c.nation_code, "US");
  EXPECT_TRUE(c.date_set);
  EXPECT_EQ(c.start, 740101);
  EXPECT_EQ(c.start_text, "1/1/2004");
  EXPECT_EQ(c.end, 741231);
  EXPECT_EQ(c.end_text, "12/31/2004");
  EXPECT_EQ(c.start_year_index, 74);
  EXPECT_EQ(c.end_year_index, 74);
  EXPECT_EQ(c.start_month_day, 101);
  EXPECT_EQ(c.end_month_day, 1231);
  EXPECT_TRUE(c.attributes_set);
  EXPECT_EQ(c.attributes.Code(1), "HE");
  EXPECT_EQ(c.attribute_count, 1);
  EXPECT_TRUE(c.key_word_set);
  EXPECT_EQ(c.key_word, "MARSH");
  EXPECT_TRUE(c.checklist_set);
  EXPECT_EQ(c.checklist_bit, 0x0400);
  EXPECT_EQ(c.checklist_name, "Big Bend checklist");
  EXPECT_TRUE(c.seasonal);
  EXPECT_FALSE(c.season_wraps);
  EXPECT_TRUE(c.incidents);
  EXPECT_EQ(report->from_date, MakeDateRec(2004, 1, 1));
  EXPECT_EQ(report->to_date, MakeDateRec(2004, 12, 31));
  EXPECT_EQ(report->checklist_place, 9);
  EXPECT_TRUE(report->this_year);
  EXPECT_FALSE(report->last_year);
}

// A set-up of a kind the program cannot load is carried as it is; loading
// it later says which set-up is damaged, and nothing else is lost.
TEST(OldStoredReports, ASetUpOfAnUnknownKindIsCarriedAndRefusedAtLoading) {
  std::string converted, error;
  // An unknown kind ahead of a known one must not stop the conversion; both records come through,
  // each at the current size.
  ASSERT_TRUE(ConvertOldStoredReports(OldReport(99) + OldReport(6), converted, error)) << error;
  ASSERT_EQ(converted.size(), 2 * kStoredReportSize);
  // The damaged set-up fails only at unpacking, and the error carries its name. The record after
  // it still loads.
  EXPECT_FALSE(UnpackStoredReport(At(converted, 0), &error));
  EXPECT_NE(error.find("Texas 2004"), std::string::npos) << error;
  EXPECT_TRUE(UnpackStoredReport(At(converted, kStoredReportSize), &error));

  // Dropping the first byte makes the input one byte short of a record. Conversion is then
  // refused, naming the reports file.
  EXPECT_FALSE(ConvertOldStoredReports(OldReport(6).substr(1), converted, error));
  EXPECT_NE(error.find("REPORTS.STO"), std::string::npos) << error;
}

}  // namespace
}  // namespace quillo
