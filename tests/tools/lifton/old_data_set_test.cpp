/*
 * Checks how an old data set folder is recognised and read. The version is chosen from the places
 * file's size alone. Live sighting records are those the header's free chain never reaches.
 * Version 4 places are moved into the larger version 5 slot layout. Each case builds its files
 * byte by byte with the fixture helpers in a fresh temporary folder, so it sees only the files it
 * made.
 */
#include "tools/lifton/old_data_set.h"

#include <gtest/gtest.h>

#include "core/text/bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/lifton/old_set_fixture.h"

namespace quillo::lifton {
namespace {

// Place records are 27 bytes: 63450 is 2350 records and 11340 is 420. Each of 63450 and 91650
// gives one version whether or not the marker file is there, while 11367 (421 records), 11349 and
// 63451 are refused.
TEST(DataSetVersionTest, DecidesByTheExactSizeOfThePlacesFile) {
  struct Case {
    size_t places_size;  // 0: no file
    bool six_marker;
    DataSetVersion version;
  };
  const Case cases[] = {
      {63450, false, DataSetVersion::kVersion5},    {63450, true, DataSetVersion::kVersion5},
      {27, false, DataSetVersion::kVersion4},       {11340, false, DataSetVersion::kVersion4},
      {11367, false, DataSetVersion::kNotADataSet},  // 421 records
      {11349, false, DataSetVersion::kNotADataSet}, {91650, true, DataSetVersion::kVersion6},
      {91650, false, DataSetVersion::kVersion6},    {63451, false, DataSetVersion::kNotADataSet},
      {50000, false, DataSetVersion::kNotADataSet}, {0, false, DataSetVersion::kNotADataSet},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.places_size);
    // A new folder for each case, so a file written for one case can't change the result of the
    // next.
    test::TempDir dir;
    if (c.places_size) test::WriteBytes(dir / "places.qlo", std::string(c.places_size, '\0'));
    if (c.six_marker) test::WriteBytes(dir / "SIXDATA.QLO", "// SixData\r\n");
    EXPECT_EQ(DetectDataSetVersion(dir.path()), c.version);
  }
  // The loop can't make a zero-byte places file, because size 0 there means no file at all, so
  // that case is checked here on its own.
  test::TempDir empty_file;
  test::WriteBytes(empty_file / "PLACES.QLO", "");
  EXPECT_EQ(DetectDataSetVersion(empty_file.path()), DataSetVersion::kNotADataSet);
}

// Record n, counting from 1, gets species n; every link stays 0 unless a test sets it.
std::vector<test::OldSighting> Records(int count) {
  std::vector<test::OldSighting> records(count);
  for (int i = 0; i < count; ++i) records[i].species = static_cast<int16_t>(i + 1);
  return records;
}

TEST(OldSightingFileTest, LiveRecordsAreThoseTheFreeChainDoesNotReach) {
  test::TempDir dir;
  auto records = Records(6);
  // Deleted: 5 -> 2 -> end. Record 4 is live with a damaged link word.
  records[4].link = 2;
  records[1].link = -1;
  // Liveness comes only from the chain, so this link word on record 4 is never followed, and
  // record 4 still counts as live.
  records[3].link = 0x41414141;
  test::WriteBytes(dir / "SIGHTING.DAT", test::OldSightingFileBytes(records, 5, 2));
  OldSightingFile file;
  std::string error;
  ASSERT_TRUE(ReadOldSightingFile(dir / "SIGHTING.DAT", file, error)) << error;
  EXPECT_EQ(file.live, (std::vector<int32_t>{1, 3, 4, 6}));
}

// A walk that comes back to a record stops there: in A, 2 and 3 are deleted and 1 and 4 are live.
// A link past the last record also ends the walk: in B, only record 2 is deleted and 999 is
// ignored.
TEST(OldSightingFileTest, AChainThatLoopsOrLeavesTheFileEnds) {
  test::TempDir dir;
  auto records = Records(4);
  records[1].link = 3;  // 2 -> 3 -> 2 -> ...
  records[2].link = 2;
  test::WriteBytes(dir / "A.DAT", test::OldSightingFileBytes(records, 2, 2));
  records = Records(4);
  records[1].link = 999;  // 2 -> beyond the file
  test::WriteBytes(dir / "B.DAT", test::OldSightingFileBytes(records, 2, 2));
  OldSightingFile file;
  std::string error;
  ASSERT_TRUE(ReadOldSightingFile(dir / "A.DAT", file, error));
  EXPECT_EQ(file.live, (std::vector<int32_t>{1, 4}));
  // The same file object is read into twice, and the expected list shows that the second read
  // replaces the first result rather than adding to it.
  ASSERT_TRUE(ReadOldSightingFile(dir / "B.DAT", file, error));
  EXPECT_EQ(file.live, (std::vector<int32_t>{1, 3, 4}));
}

TEST(OldSightingFileTest, RefusesFilesThatAreNotWholeOldRecords) {
  test::TempDir dir;
  const std::string whole = test::OldSightingFileBytes(Records(2));
  std::string other_size = whole;
  // Offset 12 of the header holds the record size, 76 in the fixture. 111 there must be refused
  // even though the bytes form whole records.
  PutI32(reinterpret_cast<uint8_t*>(other_size.data()) + 12, 111);
  const std::pair<const char*, std::string> cases[] = {
      {"short", whole.substr(0, whole.size() - 3)},
      {"empty", ""},
      {"header says 111", other_size},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    test::WriteBytes(dir / "SIGHTING.DAT", bytes);
    OldSightingFile file;
    std::string error;
    EXPECT_FALSE(ReadOldSightingFile(dir / "SIGHTING.DAT", file, error));
    // Each refusal names the file in its error text.
    EXPECT_NE(error.find("SIGHTING.DAT"), std::string::npos);
  }
  OldSightingFile file;
  std::string error;
  // A path with no file behind it fails too; its error text isn't checked here.
  EXPECT_FALSE(ReadOldSightingFile(dir / "MISSING.DAT", file, error));
}

// Each level's first number (1, 81, 161, 241, 321, 401) lands at 1, 451, 901, 1351, 1801 or 2251,
// 450 slots apart, whatever came before: 401 after number 1 still gives 2251. A following number
// in a level, such as 82 after 81 at slot 451, takes the next slot, 452.
TEST(Version4LiftTest, EachLevelStartsAtItsFirstSlot) {
  const std::tuple<int, int, int, int> cases[] = {
      // number, previous number, previous slot, slot
      {1, 1, 0, 1},        {2, 1, 1, 2},          {81, 2, 2, 451},        {82, 81, 451, 452},
      {161, 82, 452, 901}, {241, 170, 910, 1351}, {321, 250, 1360, 1801}, {401, 330, 1810, 2251},
      {401, 1, 0, 2251},   {402, 401, 2251, 2252}};
  for (const auto& [number, previous_number, previous_slot, slot] : cases)
    EXPECT_EQ(NextPlaceSlot(number, previous_number, previous_slot), slot) << number;
}

// Old 81 becomes number 452 in slot 451, and the site's parent 81 is rewritten to 452. Old 82
// becomes 453 in slot 452. Old 400 lands as 1880 in slot 1802, just after 1801. Of the three
// places with parent 0, only Shelbyville is reported as not linked.
TEST(Version4LiftTest, CitiesLandAfterTheSitesWithTheirNewNumbers) {
  const std::string old =
      test::OldPlaceBytes({1, 5, "Back Yard", 81}) + test::OldPlaceBytes({0, 0, "", 0}) +
      test::OldPlaceBytes({81, 0, "Springfield", 241}) +
      test::OldPlaceBytes({82, 0, "Shelbyville", 0}) + test::OldPlaceBytes({241, 0, "Ohio", 321}) +
      test::OldPlaceBytes({321, 0, "United States", 401}) +
      test::OldPlaceBytes({400, 0, "Z-LIST", 0}) +
      test::OldPlaceBytes({401, 0, "North America", 0});
  Version4Places lifted;
  std::string error;
  ASSERT_TRUE(LiftVersion4Places(old, lifted, error)) << error;
  ASSERT_EQ(lifted.version5_bytes.size(), 63450u);
  // Slot n starts at (n - 1) * 27: number at 0, value at 2, name at 6, parent at 25. So slot 451
  // starts at byte 12150.
  auto slot = [&](int n) {
    return reinterpret_cast<const uint8_t*>(lifted.version5_bytes.data()) + (n - 1) * 27;
  };
  EXPECT_EQ(GetI16(slot(1)), 1);
  EXPECT_EQ(GetI32(slot(1) + 2), 5);
  EXPECT_EQ(GetI16(slot(1) + 25), 452);
  EXPECT_EQ(GetI16(slot(451)), 452);
  EXPECT_EQ(GetShortString(slot(451) + 6, 18), "Springfield");
  EXPECT_EQ(GetI16(slot(451) + 25), 1351);
  EXPECT_EQ(GetI16(slot(452)), 453);
  EXPECT_EQ(GetI16(slot(1351)), 1351);
  EXPECT_EQ(GetI16(slot(1801)), 1801);
  EXPECT_EQ(GetI16(slot(1801) + 25), 2251);
  EXPECT_EQ(GetI16(slot(1802)), 1880);  // the Z-LIST
  EXPECT_EQ(GetI16(slot(2251)), 2251);
  EXPECT_EQ(lifted.not_linked, (std::vector<std::string>{"Shelbyville"}));
  EXPECT_TRUE(lifted.failed.empty());
}

// 420 records (11340 bytes) is the most version 4 accepts here, and the error text quotes the
// count it read.
TEST(Version4LiftTest, MoreThan420PlacesAreRefused) {
  std::string old;
  for (int i = 0; i < 421; ++i) old += test::OldPlaceBytes({1, 0, "x", 0});
  Version4Places lifted;
  std::string error;
  EXPECT_FALSE(LiftVersion4Places(old, lifted, error));
  EXPECT_EQ(error, "Failed Places Import - Num recs = 421");
}

}  // namespace
}  // namespace quillo::lifton
