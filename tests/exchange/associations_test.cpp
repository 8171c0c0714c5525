// The association file and the hot-spot file.
#include "exchange/associations.h"

#include <gtest/gtest.h>

#include <fstream>

#include "exchange/hot_spots.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// Builds a record with every field set and with its kind taken from AssociationKind, so a saved
// record can be compared whole with the one read back.
AssocRecType Entry(int number, const std::string& name) {
  AssocRecType r;
  r.place_number = static_cast<int16_t>(number);
  r.place_name = name;
  r.kind = static_cast<uint8_t>(AssociationKind(number));
  r.location_id = "L" + std::to_string(number);
  r.hot_spot_name = "Hot spot of " + name;
  r.latitude_text = "45.5";
  r.latitude = 45.5;
  r.longitude_text = "-73.25";
  r.longitude = -73.25;
  r.state = "PQ";
  r.nation = "CA";
  return r;
}

// Records are saved in descending number order and the file holds exactly one fixed-size record
// each, with no header; loading returns them sorted by capitalised name.
TEST(Associations, RoundTripOf450WithBackup) {
  test::TempDir dir;
  std::vector<AssocRecType> table;
  for (int i = 450; i >= 1; --i) table.push_back(Entry(i, "place " + std::to_string(1000 + i)));
  std::string error;
  ASSERT_TRUE(SaveAssociations(dir.path(), table, &error)) << error;
  EXPECT_EQ(fs::file_size(dir / kAssociationsFile), 450 * kAssocRecSize);
  std::vector<AssocRecType> loaded;
  ASSERT_TRUE(LoadAssociations(dir.path(), loaded, &error)) << error;
  ASSERT_EQ(loaded.size(), 450u);
  // Sorted by name in capitals.
  EXPECT_EQ(loaded.front().place_name, "place 1001");
  EXPECT_EQ(loaded.back(), Entry(450, "place 1450"));
  // One more, and one deleted: the previous file becomes the backup.
  loaded.push_back(Entry(451, "Apple Farm"));
  loaded[3].place_number = 0;
  ASSERT_TRUE(SaveAssociations(dir.path(), loaded, &error)) << error;
  EXPECT_EQ(fs::file_size(dir / "ASSOCIAT.BKP"), 450 * kAssocRecSize);
  ASSERT_TRUE(LoadAssociations(dir.path(), loaded, &error));
  ASSERT_EQ(loaded.size(), 450u);
  EXPECT_EQ(loaded.front().place_name, "Apple Farm");
  // Number 451 falls in kind 1, since 450 gives 0 and 900 gives 1.
  EXPECT_EQ(loaded.front().kind, 1);
}

// A missing association file loads as an empty table, clearing what was there, while a file
// shorter than a record fails with an error that names the file.
TEST(Associations, MissingIsEmptyAndDamagedIsNamed) {
  test::TempDir dir;
  std::vector<AssocRecType> table{Entry(1, "x")};
  std::string error;
  EXPECT_TRUE(LoadAssociations(dir.path(), table, &error));
  EXPECT_TRUE(table.empty());
  std::ofstream(dir / kAssociationsFile) << "short";
  EXPECT_FALSE(LoadAssociations(dir.path(), table, &error));
  EXPECT_NE(error.find("ASSOCIAT.QLO"), std::string::npos) << error;
}

// A match needs both the exact number and the name in the same case; number 0 and an empty name
// never match, even where a record shares the other half.
TEST(Associations, FindNeedsNameAndNumber) {
  const std::vector<AssocRecType> table = {Entry(1, "Pond"), Entry(2, "Pond")};
  EXPECT_EQ(FindAssociation(table, 2, "Pond")->location_id, "L2");
  EXPECT_EQ(FindAssociation(table, 3, "Pond"), nullptr);
  EXPECT_EQ(FindAssociation(table, 1, "pond"), nullptr);
  EXPECT_EQ(FindAssociation(table, 0, "Pond"), nullptr);
  EXPECT_EQ(FindAssociation(table, 1, ""), nullptr);
  EXPECT_EQ(AssociationKind(450), 0);
  EXPECT_EQ(AssociationKind(900), 1);
  EXPECT_EQ(AssociationKind(901), 2);
}

// Only plain decimals within plus or minus the limit pass, -180 included; zero in any spelling,
// commas, exponents, extra dots, a lone minus sign and empty text are refused.
TEST(Associations, ManualCoordinates) {
  struct Case {
    const char* text;
    double limit;
    bool ok;
  };
  const Case cases[] = {{"45.5", 90, true},  {"-73.25", 180, true}, {"0", 90, false},
                        {"0.0", 90, false},  {"", 90, false},       {"91", 90, false},
                        {"-180", 180, true}, {"45,5", 90, false},   {"4.5e1", 90, false},
                        {"abc", 90, false},  {"1.2.3", 90, false},  {"-", 90, false}};
  for (const auto& c : cases) {
    double value = 0;
    EXPECT_EQ(ParseManualCoordinate(c.text, c.limit, value), c.ok) << c.text;
  }
}

TEST(HotSpots, FileRoundTripShiftedAndFiltered) {
  test::TempDir dir;
  std::vector<HotSpotRecType> spots(3);
  // The first description holds a byte above 127, so the round trip covers non-ASCII bytes.
  spots[0] = {"Lac Saint-Pierre, \xC9tang", "46.2", "-72.8", "PQ", "CA", "L1001"};
  spots[1] = {"Funchal harbour", "32.64", "-16.9", "..", "MD", "L2002"};
  spots[2] = {"Mont Royal", "45.5", "-73.6", "PQ", "CA", "L3003"};
  std::string error;
  ASSERT_TRUE(WriteHotSpots(dir.path(), spots, &error)) << error;
  EXPECT_EQ(fs::file_size(dir / kHotSpotsFile), 3 * kHotSpotRecSize);
  // The description is not stored as it reads.
  std::ifstream in(dir / kHotSpotsFile, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(bytes.find("Mont Royal"), std::string::npos);
  std::vector<HotSpotRecType> read;
  ASSERT_TRUE(ReadHotSpots(dir.path(), read, &error)) << error;
  EXPECT_EQ(read, spots);
  // Filtering needs both state and nation to match, so a ".." state with "MD" finds one spot,
  // while ".." for both finds none.
  EXPECT_EQ(HotSpotsFor(read, "PQ", "CA").size(), 2u);
  EXPECT_EQ(HotSpotsFor(read, "..", "MD").size(), 1u);
  EXPECT_TRUE(HotSpotsFor(read, "..", "..").empty());
  // Shifting and then unscrambling gives back the bytes unchanged, at both ends of the byte range
  // and for a space.
  EXPECT_EQ(UnscrambleDescription(ShiftDescription("\xFF\x01 z")), "\xFF\x01 z");
  fs::remove(dir / kHotSpotsFile);
  // Unlike the association file, a missing hot-spot file is an error, and the message names the
  // file.
  EXPECT_FALSE(ReadHotSpots(dir.path(), read, &error));
  EXPECT_NE(error.find("eBirdLocs.qlo"), std::string::npos) << error;
}

}  // namespace
}  // namespace quillo
