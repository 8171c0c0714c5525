// Region and nation fills from the range data with their endemic tests, and
// the seen marks of area and Z-LIST checklists.
#include "checklists/checklist_fills.h"

#include <gtest/gtest.h>

#include <map>

#include "core/rules/regions.h"
#include "core/text/flag_words.h"
#include "tests/checklists/checklist_fixture.h"
#include "tests/support/counting_engine_calls.h"

namespace quillo {
namespace {

using Cells = std::vector<std::pair<int, int>>;

// A fixture and tests for filling checklist bits from the range nation array and the range
// bitmaps, and for the seen marks taken from the sighting file. RegionFill builds on
// ChecklistData: Place lays a region's nation codes into state.RangeNationCodes one cell after
// another, CellOf finds the cell a code ended up in, and Bitmap turns a cell list into a range
// bitmap. The tests lay out regions first, then call RegionCells, FillRegionFromRanges or the
// endemic checks, so each expectation depends on where Place put the codes. The last group adds
// sightings and checks SetAreaSighted and SetZSights on both species lists.
class RegionFill : public test::ChecklistData {
 protected:
  // Puts a region's codes into the range nation array from `row` on.
  void Place(Region region, int row, const std::map<std::string, std::string>& renamed = {},
             int column = 1) {
    int at = (row - 1) * kRangeColumns + column - 1;
    // `code` is a copy, so renaming it leaves the region table untouched.
    for (std::string code : RegionNationCodes(region)) {
      if (auto r = renamed.find(code); r != renamed.end()) code = r->second;
      if (code.empty()) continue;
      // Searches the whole array, including codes placed by earlier Place or SetCell calls, so a
      // code already there from another region is not placed again.
      if (std::find(std::begin(state.RangeNationCodes), std::end(state.RangeNationCodes), code) !=
          std::end(state.RangeNationCodes))
        continue;  // a code listed twice keeps its first cell
      state.RangeNationCodes[static_cast<size_t>(++at)] = code;
    }
  }
  // Scans from the highest index down, so when a code appears twice the later cell wins. Index p
  // maps back as row (p-1)/kRangeColumns+1: p = kRangeColumns+1 gives (2,1). An absent code yields
  // a default RangeCellType.
  RangeCellType CellOf(const std::string& code) const {
    for (int p = kRangeNationCodes; p >= 1; --p)
      if (state.RangeNationCodes[static_cast<size_t>(p)] == code)
        return {(p - 1) / kRangeColumns + 1, (p - 1) % kRangeColumns + 1};
    return {};
  }
  // The range name does not matter here; only the bitmap is used.
  RangeBitmapType Bitmap(const Cells& cells) const { return Range("x", cells).bitmap; }
};

TEST_F(RegionFill, AsiaTakesBothChinasAndRussiaByTheirOwnCodes) {
  // Asia from row 1 with four codes dropped and China and Russia renamed to C1 and R1, so
  // RegionCells can only find them under those codes; C2 is placed apart at (9,1).
  Place(kAsia, 1, {{"S_", ""}, {"N_", ""}, {"E_", ""}, {"YD", ""}, {"CN", "C1"}, {"RS", "R1"}});
  SetCell("C2", 9, 1);
  std::vector<RangeCellType> cells;
  // Region 0 is read against this layout; a true result with no message means every code it looked
  // for was found.
  ASSERT_TRUE(RegionCells(state, ui, 0, cells));
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
  // 58 codes less the three skipped ("YD" is not in the table).
  EXPECT_EQ(cells.size(), 55u);
  EXPECT_NE(std::find(cells.begin(), cells.end(), CellOf("C1")), cells.end());
  EXPECT_NE(std::find(cells.begin(), cells.end(), (RangeCellType{9, 1})), cells.end());
  EXPECT_NE(std::find(cells.begin(), cells.end(), CellOf("R1")), cells.end());
}

// Central America from row 5 with HN dropped, so the region's code list names a code the array
// lacks.
TEST_F(RegionFill, AMissingCodeStopsTheFillWithoutTouchingASpecies) {
  Place(kCentralAmerica, 5, {{"HN", ""}});
  AddSpecies(10, "Motmot");
  Ready();
  // Bit 3 is preset so that the failed fill can be seen to leave it alone.
  state.WorldList.head()->record.checklist_bits = 1 << 3;
  // The last argument is the checklist bit; the fill stops at the first missing code before
  // changing any species.
  EXPECT_FALSE(FillRegionFromRanges(state, ui, 2, 3));
  EXPECT_EQ(ui.Texts("mess"),
            (std::vector<std::string>{"SpecLen = 7 Not found HN at 5",
                                      "Unmatched Quillo nation code. Contact Quillo by EMail"}));
  EXPECT_EQ(World(10).checklist_bits, 1 << 3);
}

struct EndemicCase {
  int region;
  Cells cells;  // besides the region's first cell
  bool endemic;
};

// Runs each EndemicCase on the same four-region layout.
class RegionEndemism : public RegionFill, public ::testing::WithParamInterface<EndemicCase> {};

TEST_P(RegionEndemism, FollowsTheRowsOfTheRegion) {
  const EndemicCase& c = GetParam();
  // North America in rows 31..34 (30 codes: two cells of row 34 stay free);
  // the Pacific from (17,2), so that its extra cell (17,1) lies in one of
  // its rows; Africa from row 2 (into the shared row 8); Oceanic from row 24.
  Place(kNorthAmerica, 31);
  // Starting in column 2 leaves (17,1) free, a cell inside a Pacific row that holds none of its
  // codes.
  Place(kPacific, 17, {}, 2);
  Place(kAfrica, 2);
  // Oceanic's UH is stored as "hi", so it is not found under its own code.
  Place(kOceanic, 24, {{"UH", "hi"}});
  std::vector<RangeCellType> cells;
  ASSERT_TRUE(RegionCells(state, ui, c.region, cells)) << ui.LastText();
  Cells all = c.cells;
  // The region's first cell is always set, so each bitmap has at least one cell inside the region
  // and the case's extra cells decide the result.
  all.push_back({cells.front().row, cells.front().column});
  EXPECT_EQ(IsRegionEndemic(Bitmap(all), c.region, cells), c.endemic);
}

// The case comments tie region 12 to North America, 5 to a continent sharing row 8, and 10 to the
// Pacific; each case tests one extra cell.
INSTANTIATE_TEST_SUITE_P(Cases, RegionEndemism,
                         ::testing::Values(
                             // Only region cells: endemic; one more bit in a row without the
                             // region's nations: not.
                             EndemicCase{12, {}, true}, EndemicCase{12, {{39, 1}}, false},
                             EndemicCase{5, {{30, 1}}, false},
                             // North America: rows 35..38 hold none of its nations and are
                             // exempt; a free cell of row 34, which holds some, is not.
                             EndemicCase{12, {{36, 5}}, true}, EndemicCase{12, {{34, 8}}, false},
                             // A shared cell is allowed for continents.
                             EndemicCase{12, {{8, 3}}, false}, EndemicCase{5, {{8, 3}}, true},
                             // The ocean cells of row 40 only for the oceans.
                             EndemicCase{10, {{40, 3}}, true}, EndemicCase{1, {{40, 2}}, true},
                             EndemicCase{5, {{40, 4}}, false}, EndemicCase{12, {{40, 2}}, false},
                             // The Pacific allows (17,1) as well.
                             EndemicCase{10, {{17, 1}}, true}, EndemicCase{5, {{17, 1}}, false}));

// Africa from row 2, four World-only species, and bit 2 preset in both masks on every species, so
// the fill must both set and clear.
TEST_F(RegionFill, FillSetsMembersAndEndemicsAndClearsTheOldOnes) {
  Place(kAfrica, 2);
  const RangeCellType kenya = CellOf("KE");
  const RangeCellType egypt = CellOf("EG");
  AddSpecies(10, "Kenya Endemic", {}, false);
  AddSpecies(20, "Wide Bird", {}, false);
  AddSpecies(30, "Not African", {}, false);
  AddSpecies(40, "No Range", {}, false);
  Ready();
  // The range records carry the species' English names; "No Range" has none. Row 39 holds no
  // African nation, so (39,2) is outside the region.
  state.RangeList = {Range("Kenya Endemic", {{kenya.row, kenya.column}}),
                     Range("Wide Bird", {{egypt.row, egypt.column}, {39, 2}}),
                     Range("Not African", {{39, 2}})};
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    node->record.endemic_bits = node->record.checklist_bits = 1 << 2;
  // Expected: only the Kenya bird is endemic, the Egypt bird is a member but not endemic, and the
  // other two lose both bits.
  ASSERT_TRUE(FillRegionFromRanges(state, ui, 5, 2));
  EXPECT_EQ(World(10).checklist_bits, 1 << 2);
  EXPECT_EQ(World(10).endemic_bits, 1 << 2);
  EXPECT_EQ(World(20).checklist_bits, 1 << 2);
  EXPECT_EQ(World(20).endemic_bits, 0);
  EXPECT_EQ(World(30).checklist_bits, 0);
  EXPECT_EQ(World(40).checklist_bits, 0);
  EXPECT_EQ(World(40).endemic_bits, 0);
}

// Only AA is in the array, yet the second cell comes out as (31,1); South Polar's second cell does
// not come from the array.
TEST_F(RegionFill, SouthPolarPutsItsSecondCodeInRow31) {
  SetCell("AA", 1, 1);
  std::vector<RangeCellType> cells;
  ASSERT_TRUE(RegionCells(state, ui, 13, cells));
  EXPECT_EQ(cells, (std::vector<RangeCellType>{{1, 1}, {31, 1}}));
}

struct NationCase {
  int row, column;
  Cells others;
  bool endemic;
};

// Needs no fixture: it builds the bitmap directly.
class NationEndemism : public ::testing::TestWithParam<NationCase> {};

TEST_P(NationEndemism, WholeNationCellsAcceptTheirSharedCells) {
  const NationCase& c = GetParam();
  // Zero-initialised, so only the nation's own cell and the case's cells are set.
  RangeBitmapType bitmap{};
  SetRangeCell(bitmap, c.row, c.column, true);
  for (const auto& [row, column] : c.others) SetRangeCell(bitmap, row, column, true);
  EXPECT_EQ(IsNationEndemic(bitmap, c.row, c.column), c.endemic);
}

// A plain nation such as (5,3) is endemic only with no other cell. The row-40 nations at (40,6)
// and (40,8) each accept their own list of cells elsewhere, and reject any other cell, including a
// neighbour in row 40.
INSTANTIATE_TEST_SUITE_P(
    Cases, NationEndemism,
    ::testing::Values(NationCase{5, 3, {}, true}, NationCase{5, 3, {{5, 4}}, false},
                      NationCase{5, 3, {{6, 1}}, false}, NationCase{5, 3, {{8, 3}}, false},
                      NationCase{40, 6, {{8, 3}, {12, 1}}, true},
                      NationCase{40, 6, {{28, 5}}, true}, NationCase{40, 6, {{8, 4}}, false},
                      NationCase{40, 6, {{40, 7}}, false}, NationCase{40, 6, {{3, 1}}, false},
                      NationCase{40, 8, {{28, 4}, {18, 1}}, true}));

TEST_F(RegionFill, NationPositionNeedsTheNationTableAndTheArray) {
  std::string code;
  int row = 0, column = 0;
  // A state place fails the "is a nation" check before any array lookup.
  EXPECT_FALSE(RangeNationPosition(state, ui, StatePlace("TX"), code, row, column));
  EXPECT_EQ(ui.LastText(), "Not a valid Quillo nation.");
  // Kenya is in the nation table but not yet in the array, so the second check fails.
  EXPECT_FALSE(RangeNationPosition(state, ui, test::kKenyaNation, code, row, column));
  EXPECT_EQ(ui.LastText(), "Quillo Nation, Kenya KE not in Wendmoor nation list.");
  SetCell("KE", 3, 2);
  // With two equal entries the later cell, (7,5), is reported.
  SetCell("KE", 7, 5);  // the last equal entry holds
  ASSERT_TRUE(RangeNationPosition(state, ui, test::kKenyaNation, code, row, column));
  EXPECT_EQ(code, "KE");
  EXPECT_EQ(row, 7);
  EXPECT_EQ(column, 5);
}

// Z-LIST nations fill members only: endemic bits are cleared and the North America copy gets the
// member bit.
TEST_F(RegionFill, ZListOfNationsSetsMembersWithoutEndemics) {
  SetCell("KE", 3, 2);
  SetCell("JA", 4, 1);
  AddSpecies(10, "Kenya Bird", {}, false);
  AddSpecies(20, "Japan Bird", {}, true);
  AddSpecies(30, "Elsewhere", {}, false);
  Ready();
  state.RangeList = {Range("Kenya Bird", {{3, 2}}), Range("Japan Bird", {{4, 1}}),
                     Range("Elsewhere", {{5, 5}})};
  // The lookup only checks that species 20 exists; World throws when it is missing.
  World(20);
  // The list head is species 10 (no family was added), preset with endemic bit 6 so the fill can
  // be seen to clear it.
  state.WorldList.head()->record.endemic_bits = 1 << 6;
  // Mexico has no cell in the array, so its code is left out of ZListCodes.
  state.ZList = {{"Kenya", test::kKenyaNation},
                 {"Mexico", test::kMexicoNation},
                 {"Japan", test::kJapanNation}};
  EXPECT_TRUE(FillZListNations(state, ui, 6));
  EXPECT_EQ(state.ZListCodes, (std::vector<std::string>{"KE", "JA"}));
  EXPECT_EQ(World(10).checklist_bits, 1 << 6);
  EXPECT_EQ(World(10).endemic_bits, 0);
  EXPECT_EQ(World(20).checklist_bits, 1 << 6);
  EXPECT_EQ(NorthAmerica(20).checklist_bits, 1 << 6);
  EXPECT_EQ(World(30).checklist_bits, 0);
  // An empty Z-LIST fails.
  state.ZList.clear();
  EXPECT_FALSE(FillZListNations(state, ui, 6));
}

// Species 30 is World-only; the other two also have North America copies.
class SeenMarks : public test::ChecklistData {
 protected:
  void SetUp() override {
    ChecklistData::SetUp();
    AddSpecies(10, "First");
    AddSpecies(20, "Second");
    AddSpecies(30, "Third", {}, false);
    Ready();
  }
};

TEST_F(SeenMarks, AnAreaMarksEachSpeciesOnceAndOnlyInside) {
  const ContSetType canada = ContSetType{1} << kCanada;
  // Five sightings of one species must still give a single bit.
  for (int i = 0; i < 5; ++i) AddSighting(10, 1, canada);
  AddSighting(20, 1, ContSetType{1} << kUsStates);
  AddSighting(30, 1, canada | (ContSetType{1} << kAbaArea));
  // The North America head is species 10, cleared so its mark must come from this call.
  state.NAList.head()->record.seen_in_checklist = 0;
  // A stale mark of a species not seen there goes.
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    if (node->record.species_number == 20) BitSet(node->record.seen_in_checklist, 5);
  // Fills bit 5 of area kCanada from the sighting region sets; only sightings whose set holds
  // kCanada mark a species.
  EXPECT_TRUE(SetAreaSighted(state, ui, *sightings, kCanada, 5));
  EXPECT_EQ(World(10).seen_in_checklist, 1 << 5);
  EXPECT_EQ(World(20).seen_in_checklist, 0);
  EXPECT_EQ(World(30).seen_in_checklist, 1 << 5);
  EXPECT_EQ(NorthAmerica(10).seen_in_checklist, 1 << 5);
  // The sighting file is closed again after the scan.
  EXPECT_FALSE(sightings->IsOpen());
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
}

TEST_F(SeenMarks, AFailedOpenKeepsTheOldMarks) {
  AddSighting(10, 1, ContSetType{1} << kAsia);
  for (SpeciesList* list : {&state.WorldList, &state.NAList})
    for (SpeciesNode* node = list->head(); node; node = node->next)
      node->record.seen_in_checklist = 1 << 7;
  test::CountingEngineCalls calls;
  // Engine error 10110 is injected so that opening the sighting file fails.
  calls.open_error = 10110;
  sightings->SetEngineCalls(&calls);
  EXPECT_FALSE(SetAreaSighted(state, ui, *sightings, kAsia, 7));
  EXPECT_EQ(ui.LastText(), "Failed Open SF - SetSpec");
  // All old marks stay in both lists: the marks are not cleared before the open succeeds.
  for (int species : {10, 20, 30}) EXPECT_EQ(World(species).seen_in_checklist, 1 << 7);
  EXPECT_EQ(NorthAmerica(20).seen_in_checklist, 1 << 7);
  // Detached before `calls` goes out of scope, since the fixture's sighting file outlives it.
  sightings->SetEngineCalls(nullptr);
}

TEST_F(SeenMarks, ZListSightsByNationOrByState) {
  AddSighting(10, 1, 0, "KE");
  AddSighting(20, StatePlace("TX"));
  AddSighting(30, StatePlace("AK"), 0, "US");
  state.ZListCodes = {"KE", "TX"};
  // Kind 0 matches sightings by their nation code, so only the KE sighting counts.
  EXPECT_TRUE(SetZSights(state, ui, *sightings, 2, 0));
  EXPECT_EQ(World(10).seen_in_checklist, 1 << 2);
  EXPECT_EQ(World(20).seen_in_checklist, 0);
  // Kind 1 matches by state place: TX counts, KE no longer does, and the AK sighting with nation
  // US matches neither code.
  EXPECT_TRUE(SetZSights(state, ui, *sightings, 2, 1));
  EXPECT_EQ(World(10).seen_in_checklist, 0);
  EXPECT_EQ(World(20).seen_in_checklist, 1 << 2);
  EXPECT_EQ(World(30).seen_in_checklist, 0);
  test::CountingEngineCalls calls;
  calls.open_error = 10110;
  sightings->SetEngineCalls(&calls);
  EXPECT_FALSE(SetZSights(state, ui, *sightings, 2, 1));
  EXPECT_EQ(ui.LastText(), "Failed Open SF - SetZSights");
  EXPECT_EQ(World(20).seen_in_checklist, 1 << 2);
  sightings->SetEngineCalls(nullptr);
}

}  // namespace
}  // namespace quillo
