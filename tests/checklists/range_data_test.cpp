// The range loader: records, the possessive and "Little Grebe" rules, the
// derived cells, renames, and files that are damaged or hostile.
#include "checklists/range_data.h"

#include <gtest/gtest.h>

#include "tests/checklists/checklist_fixture.h"
#include "tests/core/reference_fixtures.h"

namespace quillo {
namespace {

class RangeLoader : public test::ChecklistData {
 protected:
  void SetUp() override {
    ChecklistData::SetUp();
    AddSpecies(10, "Wood Duck");
    Ready();
  }
  void WriteRanges(const std::vector<RangeNodeType>& nodes, const std::string& extra = {}) {
    std::string bytes;
    for (const RangeNodeType& node : nodes) bytes += RangeRecordBytes(node);
    test::WriteBytes(state.DataDir / "RANGES.LST", bytes + extra);
  }
  void WriteRenames(const std::string& text) {
    test::WriteBytes(state.ProgDir / "RANGESUB.DAT", text);
  }
  const RangeNodeType& Node(size_t i) const { return state.RangeList.at(i); }
};

TEST_F(RangeLoader, NoFileOrNoNorthAmericanSpeciesMeansNoRangeData) {
  EXPECT_FALSE(LoadRangeList(state, ui));
  EXPECT_FALSE(state.RangeDataLoaded);
  WriteRanges({Range("Wood Duck", {{1, 1}})});
  state.WorldList.head()->record.english_name = "Mallard";
  EXPECT_FALSE(LoadRangeList(state, ui));
  EXPECT_TRUE(state.RangeList.empty());
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(RangeLoader, ReadsRecordsWithTheirRulesAndDerivedCells) {
  WriteRenames("; nothing\r\n");
  WriteRanges({Range("Little Grebe", {{40, 7}, {18, 1}}), Range("Ross' Goose", {{12, 1}}),
               Range("Ross's Gull", {{40, 6}}), Range("Temminck's Stint", {{22, 2}, {39, 1}})});
  ASSERT_TRUE(LoadRangeList(state, ui));
  EXPECT_TRUE(state.RangeDataLoaded);
  ASSERT_EQ(state.RangeList.size(), 4u);
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
  // "Little Grebe" has (40,7) set: the rule copies (40,7) as read into (39,1).
  EXPECT_TRUE(RangeCell(Node(0).bitmap, 39, 1));
  EXPECT_TRUE(RangeCell(Node(0).bitmap, 40, 7));
  EXPECT_FALSE(RangeCell(Node(3).bitmap, 39, 1));  // (40,7) was clear in the file
  EXPECT_TRUE(RangeCell(Node(3).bitmap, 40, 7));   // derived from (22,2)
  // The possessive of a name ending in s; an apostrophe before s stays.
  EXPECT_EQ(Node(1).english_name, "Ross's Goose");
  EXPECT_EQ(Node(2).english_name, "Ross's Gull");
  // (40,6) from (12,1); set in the file without either, it goes.
  EXPECT_TRUE(RangeCell(Node(1).bitmap, 40, 6));
  EXPECT_FALSE(RangeCell(Node(2).bitmap, 40, 6));
  EXPECT_EQ(Node(0).scientific_name, "Genus species");
}

TEST_F(RangeLoader, WithoutLittleGrebeSetTheRuleStaysOff) {
  WriteRenames("");
  WriteRanges({Range("Little Grebe", {{18, 1}}), Range("Other", {{40, 7}})});
  ASSERT_TRUE(LoadRangeList(state, ui));
  EXPECT_FALSE(RangeCell(Node(1).bitmap, 39, 1));
}

struct RenameCase {
  std::string line;
  bool skip_old;
  bool parsed;
  std::string master, range;
};

class RenameLines : public ::testing::TestWithParam<RenameCase> {};

TEST_P(RenameLines, Parse) {
  const RenameCase& c = GetParam();
  RangeRename rename;
  ASSERT_EQ(ParseRenameLine(c.line, c.skip_old, rename), c.parsed);
  if (!c.parsed) return;
  EXPECT_EQ(rename.master_name, c.master);
  EXPECT_EQ(rename.range_name, c.range);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenameLines,
    ::testing::Values(
        RenameCase{"Long-tailed Duck * Oldsquaw", false, true, "Long-tailed Duck", "Oldsquaw"},
        RenameCase{"Gray Jay * Canada Jay;since 2018", false, true, "Gray Jay", "Canada Jay"},
        RenameCase{"; Gray Jay * Canada Jay", false, false, "", ""},
        RenameCase{"Gray;Jay * Canada Jay", false, false, "", ""},
        RenameCase{"Ab * Canada Jay", false, false, "", ""},
        RenameCase{"Gray Jay * Ca", false, false, "", ""},
        RenameCase{"Gray Jay * ", false, false, "", ""},
        RenameCase{"Gray Jay", false, false, "", ""},
        RenameCase{"Oldsquaw * Long-tailed Duck", true, false, "", ""},
        RenameCase{"Arizona Woodpecker * Strickland's Woodpecker", true, false, "", ""},
        RenameCase{"Oldsquaw * Long-tailed Duck", false, true, "Oldsquaw", "Long-tailed Duck"},
        RenameCase{std::string(40, 'M') + " * " + std::string(40, 'R'), false, true,
                   std::string(36, 'M'), std::string(36, 'R')}));

TEST_F(RangeLoader, RenamesApplyOncePerNodeAndOldOnesOnlyAfterTheMarker) {
  WriteRenames(
      "; renames\r\nOldsquaw * Long-tailed Duck\r\nBlack Brant * Brant\r\nBrant * Black "
      "Brant\r\nAb * Xyz\r\n");
  WriteRanges({Range("Long-tailed Duck", {}), Range("Brant", {}), Range("Xyz", {})});
  ASSERT_TRUE(LoadRangeList(state, ui));
  // No "Hispaniolian Emerald": the old rename is skipped.
  EXPECT_EQ(Node(0).english_name, "Long-tailed Duck");
  // Renamed once; the rename back to "Brant" does not apply to the new name.
  EXPECT_EQ(Node(1).english_name, "Black Brant");
  EXPECT_EQ(Node(1).substituted, 1);
  // A two-character master name is ignored.
  EXPECT_EQ(Node(2).english_name, "Xyz");

  WriteRanges({Range("Hispaniolian Emerald", {}), Range("Long-tailed Duck", {})});
  ASSERT_TRUE(LoadRangeList(state, ui));
  EXPECT_EQ(Node(1).english_name, "Oldsquaw");
}

TEST_F(RangeLoader, AMissingRenameFileIsReportedAndTheNamesStay) {
  WriteRanges({Range("Wood Duck", {})});
  ASSERT_TRUE(LoadRangeList(state, ui));
  EXPECT_EQ(ui.Texts("info"),
            (std::vector<std::string>{
                "You should have the file RANGESUB.DAT in your base Quillo directory " +
                state.ProgDir.string()}));
}

TEST_F(RangeLoader, HostileFiles) {
  WriteRenames("");
  // Length bytes of 255 in both names: cut to the fields, reported once.
  std::string record = RangeRecordBytes(Range("Wood Duck", {{1, 1}}));
  record[0] = static_cast<char>(255);
  record[37] = static_cast<char>(255);
  test::WriteBytes(state.DataDir / "RANGES.LST", record + record);
  ASSERT_TRUE(LoadRangeList(state, ui));
  ASSERT_EQ(state.RangeList.size(), 2u);
  EXPECT_EQ(Node(0).english_name.size(), 36u);
  EXPECT_EQ(Node(0).scientific_name.size(), 34u);
  EXPECT_EQ(ui.Texts("info").size(), 1u);
  EXPECT_NE(ui.LastText().find("2 record(s)"), std::string::npos) << ui.LastText();

  // A size that is not a whole number of records: refused, no range data.
  ui.shown.clear();
  WriteRanges({Range("Wood Duck", {})}, "x");
  EXPECT_FALSE(LoadRangeList(state, ui));
  EXPECT_FALSE(state.RangeDataLoaded);
  EXPECT_TRUE(state.RangeList.empty());
  EXPECT_NE(ui.LastText().find("not a whole number of 116-byte records"), std::string::npos);

  // An empty file: no range data, nothing to say.
  ui.shown.clear();
  test::WriteBytes(state.DataDir / "ranges.lst", "");
  std::filesystem::remove(state.DataDir / "RANGES.LST");
  EXPECT_FALSE(LoadRangeList(state, ui));
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(RangeLoader, TheFileIsFoundWhateverItsCase) {
  WriteRenames("");
  WriteRanges({Range("Wood Duck", {})});
  std::filesystem::rename(state.DataDir / "RANGES.LST", state.DataDir / "Ranges.lst");
  EXPECT_TRUE(LoadRangeList(state, ui));
}

TEST(RangeLookupTest, SearchesOnFromTheLastHitThenFromTheStart) {
  std::vector<RangeNodeType> nodes(4);
  const char* names[] = {"A", "B", "A", "C"};
  for (int i = 0; i < 4; ++i) {
    nodes[i].english_name = names[i];
    nodes[i].bitmap[0] = static_cast<uint8_t>(i + 1);
  }
  RangeLookup lookup(nodes);
  EXPECT_EQ(lookup.BitmapOf("A")[0], 1);
  EXPECT_EQ(lookup.BitmapOf("B")[0], 2);
  EXPECT_EQ(lookup.BitmapOf("A")[0], 3);  // the next "A" after the hit
  EXPECT_EQ(lookup.BitmapOf("C")[0], 4);
  EXPECT_EQ(lookup.BitmapOf("B")[0], 2);  // from the start again
  EXPECT_EQ(lookup.BitmapOf("Z")[0], 0);
}

}  // namespace
}  // namespace quillo
