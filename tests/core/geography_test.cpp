/*
 * Checks how a place's nation code, region set and Russia side are found, through BuildConts for
 * entry, scan and the record editor and through BuildContsForRebuild for rebuilds. It also checks
 * the state and nation name tests, PlaceInArea and the nation pick list. Each fixture test starts
 * from the world that SetUp lays out. A scripted UI records every message shown and supplies
 * yes/no answers. A scripted nation picker records which continent each question opened under and
 * which notices it opened, and it answers from its own list.
 */
#include "core/rules/geography.h"

#include <gtest/gtest.h>

#include "core/files/states.h"
#include "tests/core/reference_fixtures.h"
#include "tests/support/guide_section.h"
#include "tests/support/region_bits.h"
#include "tests/support/scripted_nation_picker.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

using test::Bits;

// A small world: two continents and an area, five nations (one whose name
// the nation table lacks, one still called Kampuchea), four states, a county
// and sites linked at different depths.
class Geography : public ::testing::Test {
 protected:
  // The last SetPlace argument is the place the new one is linked under, 0 for none; the
  // expectations bear this out, since Backyard (1) under Harris under Texas comes out as US.
  void SetUp() override {
    // Clearing first means the tree holds only the places listed here.
    test::ClearPlaces(state);
    test::SetPlace(state, 2251, 2251, "Eurasia", 0);
    test::SetPlace(state, 2252, 2252, "North America", 0);
    test::SetPlace(state, 2253, 2253, "[Asia]", 0);
    test::SetPlace(state, 2254, 2254, "Africa", 0);
    test::SetPlace(state, 2255, 2255, "Z-LIST", 0);
    test::SetPlace(state, 1801, 1801, "Atlantis", 2251);
    test::SetPlace(state, 1802, 1802, "Canada", 2252);
    test::SetPlace(state, 1803, 1803, "Japan", 2251);
    test::SetPlace(state, 1804, 1804, "Kampuchea", 2251);
    test::SetPlace(state, 1805, 1805, "Russia", 2251);
    test::SetPlace(state, 1806, 1806, "United States", 2252);
    test::SetPlace(state, 1351, 1351, "Alaska", 1806);
    test::SetPlace(state, 1352, 1352, "Hawaii", 1806);
    test::SetPlace(state, 1353, 1353, "Ontario", 1802);
    test::SetPlace(state, 1354, 1354, "Texas", 1806);
    test::SetPlace(state, 901, 901, "Harris", 1354);
    // Nowhere County is linked to nothing, so County Pond (3) under it reaches no nation; the
    // refusal and the record-editor tests rely on this.
    test::SetPlace(state, 902, 902, "Nowhere County", 0);
    test::SetPlace(state, 1, 1, "Backyard", 901);
    test::SetPlace(state, 2, 2, "Lonely Pond", 0);
    test::SetPlace(state, 3, 3, "County Pond", 902);
    test::SetPlace(state, 4, 4, "Tokyo Park", 1803);
    test::SetPlace(state, 5, 5, "Moscow Park", 1805);
    // Atlantis and Kampuchea are missing from this table, which sends places under them down the
    // "not in the nation table" path. Kenya is in it but is no place, so IsNationPlace("Kenya") is
    // false.
    state.NationTable = {{"CA", "Canada", {}},
                         {"JP", "Japan", {}},
                         {"RS", "Russia", {}},
                         {"US", "United States", {}},
                         {"KE", "Kenya", {}}};
    // The state names are stored by StateCodeIndex of their two-letter code, and the index is
    // built only once they are all in.
    for (auto [code, name] :
         {std::pair{"AK", "Alaska"}, {"HI", "Hawaii"}, {"ON", "Ontario"}, {"TX", "Texas"}})
      state.StateNames[StateCodeIndex(code)] = name;
    BuildStateIndex(state);
    // The Kampuchea notice is looked for under this folder: "/program/Kampuchea.txt".
    state.ProgDir = "/program";
    ui.FormsReady = true;
  }

  // BuildConts takes the set before the place; this wrapper keeps the call order of the tests
  // simpler.
  bool Build(int place, std::string& code, CountryDirType& dir, ContSetType& set) {
    return BuildConts(state, ui, picker, set, place, code, dir);
  }

  AppState state;
  test::ScriptedUi ui;
  test::ScriptedNationPicker picker;
};

// Every linked place sets its code and regions, resets the Russia side to kNoDir, and asks nothing
// of the user or the picker.
TEST_F(Geography, LinkedPlacesTakeTheirNationAndRegions) {
  struct Case {
    int place;
    const char* code;
    ContSetType regions;
  } cases[] = {
      {1, "US", Bits({0, 2, 3, 13, 19})},      // a site below a county in Texas
      {1352, "US", Bits({0, 2, 10, 13, 19})},  // Hawaii
      {1351, "US", Bits({0, 2, 13, 19})},      // Alaska
      {1353, "CA", Bits({0, 1, 13, 19})},      // Ontario
      {4, "JP", Bits({8, 17})},
  };
  for (const Case& c : cases) {
    // Starting from ".." and kEasternDir shows that both values are overwritten, not merely left
    // as they were.
    std::string code = "..";
    CountryDirType dir = kEasternDir;
    ContSetType set = 0;
    ASSERT_TRUE(Build(c.place, code, dir, set)) << c.place;
    EXPECT_EQ(code, c.code) << c.place;
    EXPECT_EQ(set, c.regions) << c.place;
    EXPECT_EQ(dir, kNoDir);
  }
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_TRUE(picker.asked_continents.empty());
}

TEST_F(Geography, RussiaAsksWhichSideOfTheUrals) {
  for (bool western : {true, false}) {
    // One scripted yes/no answer: yes gives kWesternDir and Bits({7, 17}), no gives kEasternDir
    // and Bits({8, 17}).
    ui.answers = {western};
    ui.shown.clear();
    std::string code;
    CountryDirType dir = kNoDir;
    ContSetType set = 0;
    ASSERT_TRUE(Build(5, code, dir, set));
    EXPECT_EQ(dir, western ? kWesternDir : kEasternDir);
    EXPECT_EQ(set, western ? Bits({7, 17}) : Bits({8, 17}));
    // F1 in the question opens the guide's part that says what the answer
    // decides.
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "Is this sighting in WESTERN (Urals) Russia?");
    EXPECT_EQ(ui.shown[0].work, kRussiaQuestionChapter);
    // The question text and the three region names must appear in the guide chapter that F1 opens,
    // so the help matches the question.
    const std::string part = test::GuideSection(kRussiaQuestionChapter);
    EXPECT_NE(part.find(ui.shown[0].text), std::string::npos) << part;
    for (const char* region : {"[Europe, West Pal]", "[Asia]", "Eurasia"})
      EXPECT_NE(part.find(region), std::string::npos) << region;
  }
  // During the scan nothing is asked and the stored part decides.
  state.ScanRunning = true;
  std::string code;
  // With kEasternDir stored and the scan running, the result equals the "no" answer above,
  // Bits({8, 17}), and nothing is shown.
  CountryDirType dir = kEasternDir;
  ContSetType set = 0;
  ui.shown.clear();
  ASSERT_TRUE(Build(5, code, dir, set));
  EXPECT_EQ(set, Bits({8, 17}));
  EXPECT_TRUE(ui.shown.empty());
}

// During an entry, both an unlinked place and one whose chain stops at a county return false, each
// with its own message, and the picker is never opened.
TEST_F(Geography, UnlinkedPlacesDuringEntryAreRefused) {
  state.EntryBusy = true;
  std::string code = "US";
  CountryDirType dir = kNoDir;
  ContSetType set = 0;
  EXPECT_FALSE(Build(2, code, dir, set));
  EXPECT_EQ(ui.LastText(), "Lonely Pond not linked.\n\rLink it before using for sightings.");
  EXPECT_FALSE(Build(3, code, dir, set));
  EXPECT_EQ(ui.LastText(), "County Pond not linked through\n\rto a Nation. Please correct first.");
  EXPECT_TRUE(picker.asked_continents.empty());
}

// For the same place under Atlantis, entry refuses with a "mess" message, a scan reports with
// "info" but returns true, and a rebuild refuses with wording that ends in "then rebuild". The
// expected return is therefore c.scan.
TEST_F(Geography, APlaceUnderANationTheTableLacksIsToldSo) {
  test::SetPlace(state, 6, 6, "Atlantis Beach", 1801);
  struct Case {
    bool entry, scan;
    const char* kind;
    std::string text;
  } cases[] = {
      {true, false, "mess",
       "Atlantis Beach is under the Nation Atlantis,\n\rwhose name is not in the nation table. "
       "Please correct first."},
      {false, true, "info",
       "You have the Place Atlantis Beach under the Nation Atlantis, whose name is not in the "
       "nation table.  Please correct and re-run this facility."},
  };
  for (const Case& c : cases) {
    state.EntryBusy = c.entry;
    state.ScanRunning = c.scan;
    // Each case gets a fresh UI, so shown.front() holds this case's message and not an earlier
    // one.
    test::ScriptedUi case_ui;
    case_ui.FormsReady = true;
    std::string code = "JP";
    CountryDirType dir = kNoDir;
    ContSetType set = 0;
    EXPECT_EQ(BuildConts(state, case_ui, picker, set, 6, code, dir), c.scan);
    ASSERT_FALSE(case_ui.shown.empty());
    EXPECT_EQ(case_ui.shown.front().kind, c.kind);
    EXPECT_EQ(case_ui.shown.front().text, c.text);
  }
  state.ScanRunning = false;
  ContSetType set = 0;
  CountryDirType dir = kNoDir;
  EXPECT_FALSE(BuildContsForRebuild(state, ui, picker, set, 6, "..", dir));
  EXPECT_EQ(ui.LastText(),
            "Atlantis Beach is under the Nation Atlantis,\n\rwhose name is not in the nation "
            "table. Please correct, then rebuild.");
  EXPECT_TRUE(picker.asked_continents.empty());
}

// IsStateName matches case exactly and rejects a county name and the empty string. IsNationPlace
// goes by the place tree, not by the nation table: Atlantis counts even though the table lacks it.
TEST_F(Geography, StateNamesAndNationPlaces) {
  EXPECT_TRUE(IsStateName(state, "Texas"));
  EXPECT_FALSE(IsStateName(state, "texas"));
  EXPECT_FALSE(IsStateName(state, "Harris"));
  EXPECT_FALSE(IsStateName(state, ""));  // unused entries of the table are no name
  EXPECT_TRUE(IsNationPlace(state, "Atlantis"));
  EXPECT_TRUE(IsNationPlace(state, "Japan"));
  EXPECT_FALSE(IsNationPlace(state, "Kenya"));  // in the nation table, not a place
  EXPECT_FALSE(IsNationPlace(state, "Texas"));  // a place, not a nation
  EXPECT_FALSE(IsNationPlace(state, "Eurasia"));
}

TEST_F(Geography, WithoutANationTheUserIsAsked) {
  // Outside an entry (the record editor), the nation question opens under
  // the place's continent, or North America when it has none.
  std::string code = "US";
  CountryDirType dir = kNoDir;
  ContSetType set = 0;
  EXPECT_FALSE(Build(3, code, dir, set));  // cancelled
  EXPECT_EQ(code, "..");
  picker.answers = {"JP"};
  // Eurasia itself is asked under its own name, and the answer JP gives the same set as Tokyo
  // Park.
  ASSERT_TRUE(Build(2251, code, dir, set));
  EXPECT_EQ(code, "JP");
  EXPECT_EQ(set, Bits({8, 17}));
  EXPECT_EQ(picker.asked_continents, (std::vector<std::string>{"North America", "Eurasia"}));
}

TEST_F(Geography, ANationMissingFromTheTableIsAskedNotGuessed) {
  // The stale "US" must not be kept for Atlantis. The picker's KE answer is used instead, giving
  // Bits({15}).
  std::string code = "US";  // left over from the previous sighting
  CountryDirType dir = kNoDir;
  ContSetType set = 0;
  picker.answers = {"KE"};
  ASSERT_TRUE(Build(1801, code, dir, set));
  EXPECT_EQ(code, "KE");
  EXPECT_EQ(set, Bits({15}));
}

TEST_F(Geography, KampucheaShowsTheNoticeAndCancels) {
  std::string code = "US";
  CountryDirType dir = kNoDir;
  ContSetType set = 0;
  // Kampuchea opens ProgDir + "/Kampuchea.txt" through the picker, shows exactly one "info"
  // message and returns false.
  EXPECT_FALSE(Build(1804, code, dir, set));
  EXPECT_EQ(picker.notices, (std::vector<std::string>{"/program/Kampuchea.txt"}));
  EXPECT_EQ(ui.LastText().substr(0, 39), "An important document - Kampuchea.txt -");
  EXPECT_EQ(ui.Texts("info").size(), 1u);
}

TEST_F(Geography, KampucheaNoticeThatCannotBeOpenedSaysWhy) {
  test::TempDir dir;
  state.ProgDir = dir.path();
  // With the notice unable to open, the message depends on the file: if it is absent the message
  // names the folder, if it is present it says no program would show it. Either way it points to
  // "Cambodia (Kampuch)".
  picker.notice_opens = false;
  for (bool present : {false, true}) {
    if (present) test::WriteBytes(dir / "Kampuchea.txt", "notice");
    test::ScriptedUi case_ui;
    std::string code = "US";
    CountryDirType part = kNoDir;
    ContSetType set = 0;
    EXPECT_FALSE(BuildConts(state, case_ui, picker, set, 1804, code, part));
    ASSERT_EQ(case_ui.shown.size(), 1u);
    const std::string& text = case_ui.shown[0].text;
    EXPECT_NE(text.find(present ? "no program on this system would show it"
                                : "it is not in the program folder " + dir.path().string()),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Cambodia (Kampuch)"), std::string::npos) << text;
    for (const char* stale : {"NOTEPAD", "task bar", "Windows"})
      EXPECT_EQ(text.find(stale), std::string::npos) << text;
  }
}

// A code found in no continent table still returns true, but it clears the set from 99 to 0 and
// shows the message.
TEST_F(Geography, ANationInNoTableGetsAnEmptySetAndAMessage) {
  std::string code;
  CountryDirType dir = kNoDir;
  ContSetType set = 99;
  picker.answers = {"QQ"};
  ASSERT_TRUE(Build(2, code, dir, set));
  EXPECT_EQ(set, 0u);
  EXPECT_EQ(ui.LastText(), "No Continent for QQ! Call us!!");
}

TEST_F(Geography, RebuildReportsEveryUnlinkedPlaceAndKeepsKnownCodes) {
  CountryDirType dir = kWesternDir;
  ContSetType set = 0;
  // An unlinked place fails the rebuild with an "info" message and leaves RebuildNationsAsked
  // false.
  EXPECT_FALSE(BuildContsForRebuild(state, ui, picker, set, 2, "US", dir));
  EXPECT_EQ(ui.shown.back().kind, "info");
  EXPECT_EQ(ui.LastText(), "Lonely Pond not linked.\n\rLink it and repeat rebuild.");
  EXPECT_FALSE(state.RebuildNationsAsked);

  // A place number no longer in the table keeps the record's own code.
  set = 0;
  // Place 777 is not in the tree, so the record's own "JP" decides: Bits({8, 17}), and
  // RebuildNationsAsked is now true.
  ASSERT_TRUE(BuildContsForRebuild(state, ui, picker, set, 777, "JP", dir));
  EXPECT_EQ(set, Bits({8, 17}));
  EXPECT_TRUE(state.RebuildNationsAsked);

  // Russia keeps its stored part; others lose it. Nothing is asked.
  dir = kWesternDir;
  ASSERT_TRUE(BuildContsForRebuild(state, ui, picker, set, 5, "..", dir));
  EXPECT_EQ(dir, kWesternDir);
  EXPECT_EQ(set, Bits({7, 17}));
  ASSERT_TRUE(BuildContsForRebuild(state, ui, picker, set, 4, "..", dir));
  EXPECT_EQ(dir, kNoDir);
  EXPECT_TRUE(picker.asked_continents.empty());

  // A continent with a record that already has a set and a code: not asked.
  set = Bits({8});
  ASSERT_TRUE(BuildContsForRebuild(state, ui, picker, set, 2251, "JP", dir));
  EXPECT_TRUE(picker.asked_continents.empty());
  set = 0;
  picker.answers = {"KE"};
  state.ScanSpeciesName = "Mallard";
  ASSERT_TRUE(BuildContsForRebuild(state, ui, picker, set, 2251, "..", dir));
  EXPECT_EQ(ui.Texts("mess").back(), "Getting Nation Eurasia\n\r Mallard ..");
  EXPECT_EQ(set, Bits({15}));
}

// Continents and oceans are names, not branches: only the five areas with
// nation tables and the place tree itself decide.
TEST_F(Geography, PlaceInArea) {
  // Traced cases: Texas (1354) does not hold Alaska (1351). [Asia] holds Tokyo Park even with code
  // "..", so the tree decides. Eurasia does not hold Tokyo Park, although Tokyo Park is linked
  // under Japan under Eurasia.
  struct Case {
    int area, place;
    const char* code;
    bool inside;
  } cases[] = {
      {901, 901, "..", true}, {2253, 4, "JP", true},     {2253, 4, "..", true},
      {2253, 1, "US", false}, {2254, 1, "KE", false},    {901, 1, "..", true},
      {1806, 1, "..", true},  {901, 4, "..", false},     {2253, 2, "..", false},
      {2251, 4, "..", false}, {1354, 1351, "..", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlaceInArea(state, c.area, c.place, c.code), c.inside)
        << c.area << " " << c.place << " " << c.code;
}

TEST_F(Geography, ZListAreas) {
  // With ZListKind 0, the code passed in is matched against ZListCodes. With kind 1, the place's
  // state is matched instead: Backyard lies under Texas and is in with TX, while Hawaii is not.
  state.ZListCodes = {"JP", "KE"};
  state.ZListKind = 0;  // a Z-LIST of nations
  EXPECT_TRUE(PlaceInArea(state, 2255, 4, "JP"));
  EXPECT_FALSE(PlaceInArea(state, 2255, 1, "US"));
  state.ZListCodes = {"TX"};
  state.ZListKind = 1;  // a Z-LIST of states
  EXPECT_TRUE(PlaceInArea(state, 2255, 1, "US"));
  EXPECT_FALSE(PlaceInArea(state, 2255, 1352, "US"));
}

TEST(NationSelection, ListsAndChoices) {
  std::vector<NationRecType> nations = {{"RS", "Russia", {}},
                                        {"JP", "Japan", {}},
                                        {"KE", "Kenya", {}},
                                        {"CA", "Canada", {}},
                                        {"GB", "United Kingdom of GB", {}}};
  // The Eurasia list keeps 3 of the 5 nations, ordered by name: Japan, Russia, United Kingdom of
  // GB. Each line is the name padded to a fixed width, then the code.
  auto eurasia = FillNationList("Eurasia", nations);
  ASSERT_EQ(eurasia.size(), 3u);
  EXPECT_EQ(eurasia[0].text, "Japan              JP");
  EXPECT_EQ(eurasia[1].code, "RS");
  EXPECT_EQ(eurasia[2].code, "GB");
  // "United Kingdom of GB" cut to 18 characters leaves "United Kingdom of ", and the trailing
  // blank is then trimmed.
  EXPECT_EQ(eurasia[2].name, "United Kingdom of");  // cut to 18, trimmed
  EXPECT_TRUE(FillNationList("[ABA Area]", nations).empty());
  EXPECT_TRUE(FillNationList("", nations).empty());

  test::ScriptedUi ui;
  ui.FormsReady = true;
  auto north_america = FillNationList("North America", nations);
  ASSERT_EQ(north_america.size(), 1u);
  // A Canada line is refused with two messages because Canada needs a province; the Japan line is
  // accepted.
  EXPECT_FALSE(AcceptNationLine(ui, north_america[0]));
  EXPECT_EQ(ui.Texts("mess"), (std::vector<std::string>{
                                  "Assignments to Canada must include a Province",
                                  "Please assign to a Province or a Place linked to a Province"}));
  EXPECT_TRUE(AcceptNationLine(ui, eurasia[0]));
  EXPECT_EQ(SelectableContinents().size(), 9u);
}

TEST(NationSelection, ListedAsAListBoxSortsWithoutRegardToCase) {
  std::vector<NationRecType> nations = {{"VI", "US Virgin Islands", {}},
                                        {"US", "United States", {}},
                                        {"CU", "cuba", {}},
                                        {"CA", "Canada", {}},
                                        {"MQ", "Martinique", {}},
                                        {"MX", "M\xe9xico", {}},  // e acute, Windows-1252
                                        {"BZ", "Belize", {}}};
  std::vector<std::string> codes;
  for (const NationLine& line : FillNationList("North America", nations))
    codes.push_back(line.code);
  // Sorting ignores case, so "cuba" falls between Canada and Martinique, and "United States" comes
  // before "US Virgin Islands" because 'n' sorts before 's'.
  EXPECT_EQ(codes, (std::vector<std::string>{"BZ", "CA", "CU", "MQ", "MX", "US", "VI"}));
}

}  // namespace
}  // namespace quillo
