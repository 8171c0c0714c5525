// Checklist status (rows, heading, the state entry) and the nation list,
// with the two windows over the small data set.
#include "checklists/checklist_status.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "checklists/checklist_fills.h"
#include "checklists/windows/checklist_status_form.h"
#include "core/files/states.h"
#include "core/rules/regions.h"
#include "core/text/flag_words.h"
#include "entry/windows/name_form.h"
#include "tests/checklists/checklist_fixture.h"
#include "tests/support/qt_app.h"

namespace quillo {
namespace {

// Row of the South Central region in both the view's rows and the window's grid; the tests expect
// Texas Bird's TX and OK there, and the grid labels that row "South Central".
constexpr int kSouthCentralRow = 3;

// Every state's group must be 0 to 10, and every group must hold at least one state but no more
// than kStatusRowMax / 3 of them. The row table, read from its second entry on, must name each of
// the eleven groups exactly once.
TEST(StateGroups, EveryGroupFitsItsStatusRow) {
  // A row shows 3 characters a state and is cut at 40.
  std::array<int, 11> counts{};
  // Index 0 of StateGroups is not a state, so the loop runs from 1 through kStateCount.
  for (int k = 1; k <= kStateCount; ++k) {
    // ASSERT rather than EXPECT, because a group above 10 would index past the 11 slots of counts
    // on the next line.
    ASSERT_LE(StateGroups[static_cast<size_t>(k)], 10) << StateCodes[k];
    ++counts[StateGroups[static_cast<size_t>(k)]];
  }
  for (int group = 0; group <= 10; ++group) {
    // Each state takes three characters, so a group of 13 states needs 39 of them. Row 1 below
    // reaches 40 once its leading blank is added.
    EXPECT_LE(counts[static_cast<size_t>(group)] * 3, static_cast<int>(kStatusRowMax)) << group;
    EXPECT_GT(counts[static_cast<size_t>(group)], 0) << group;
  }
  // Every group has one row.
  std::vector<int> groups(StatusRegionGroups.begin() + 1, StatusRegionGroups.end());
  // Sorting and then comparing with 0 to 10 shows the row table is a permutation of the groups:
  // none missing and none repeated.
  std::sort(groups.begin(), groups.end());
  EXPECT_EQ(groups, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

// Zero states has its own wording, one state takes the singular wording, and two or more show the
// count.
TEST(StatusHeading, ForNoneOneAndMoreStates) {
  EXPECT_EQ(StatusHeading(0), "  Bird in checklists of no states");
  EXPECT_EQ(StatusHeading(1), "  Bird in checklist of this state - * = seen");
  EXPECT_EQ(StatusHeading(2), "  Bird in checklists of these 2 states - * = seen");
}

// One entry text, the expected return value, and the codes expected in order. The codes are
// checked only when the entry is valid.
struct ParseCase {
  std::string text;
  bool valid;
  std::vector<std::string> codes;
};

// The cases expect codes in either case to come back uppercased. One unknown code fails the whole
// entry. "TX OK" is accepted but yields no states, and a token starting with a digit is skipped.
// The fourteen-code entry keeps only its first twelve codes.
TEST(ParseStateCodes, TheEntryForms) {
  const ParseCase cases[] = {
      {"/tx/OK", true, {"TX", "OK"}},
      {"/TX/ca/bc/NY", true, {"TX", "CA", "BC", "NY"}},
      {"/TX/ZZ", false, {}},
      {"/T", false, {}},     // one character: too short
      {"/TX/c", false, {}},  // one letter: its second is a blank
      {"tx", false, {}},
      {"", false, {}},
      {"TX OK", true, {}},  // no slash before a letter: nothing
      {"/1X/tx", true, {"TX"}},
      {"/AL/AK/AB/AZ/AR/BC/CA/CO/CT/DE/DC/FL/GA/HI",
       true,
       {"AL", "AK", "AB", "AZ", "AR", "BC", "CA", "CO", "CT", "DE", "DC", "FL"}},
  };
  for (const ParseCase& c : cases) {
    std::vector<int> states;
    EXPECT_EQ(ParseStateCodes(c.text, states), c.valid) << c.text;
    // On a rejected entry the contents of states are not checked.
    if (!c.valid) continue;
    std::vector<std::string> codes;
    // Indices are turned back into codes through StateCodes, so the comparison reads as text.
    for (int k : states) codes.push_back(StateCodes[static_cast<size_t>(k)]);
    EXPECT_EQ(codes, c.codes) << c.text;
  }
}

// Answers each name-entry prompt from a queue and records the initial text it was given. Once the
// queue is empty it returns an empty string, which the tests use as the user entering nothing.
class ScriptedEntry : public NameEntryService {
 public:
  std::deque<std::string> answers;
  std::vector<std::string> asked;
  // The second argument is ignored.
  std::string GetNameEntry(const std::string& initial_text, uint8_t) override {
    asked.push_back(initial_text);
    if (answers.empty()) return {};
    std::string answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

// Three species are used: Texas Bird on the TX and OK checklists, Island Bird on HI and AK, and
// World Bird with no states. The fixture also sets three check slots and five range cells.
class ChecklistStatus : public test::ChecklistData {
 protected:
  void SetUp() override {
    ChecklistData::SetUp();
    AddFamily("Birds");
    bird = AddSpecies(10, "Texas Bird", {"TX", "OK"});
    island = AddSpecies(11, "Island Bird", {"HI", "AK"});
    AddSpecies(12, "World Bird", {}, false);
    Ready();
    // Each slot pairs a place with a bit. Adding AK later sets bit 3 from slot 2, while the [US]
    // slot's bit 4 stays clear because that place is an area, not a state.
    state.CheckSlots[1] = {static_cast<int16_t>(StatePlace("TX")), 1 << 2};
    state.CheckSlots[2] = {static_cast<int16_t>(StatePlace("AK")), 1 << 3};
    state.CheckSlots[3] = {static_cast<int16_t>(AreaPlace("[US]")), 1 << 4};
    // Cells are given by row and column. A range over (1,1), (1,2), (2,2) and (3,1) yields MX, US
    // and KE; the lowercase pseudo-code at (3,1) is dropped.
    SetCell("MX", 1, 1);
    SetCell("US", 1, 2);
    SetCell("JA", 2, 1);
    SetCell("KE", 2, 2);
    SetCell("hi", 3, 1);  // a pseudo-code, not a nation
  }

  SpeciesNode* bird = nullptr;
  SpeciesNode* island = nullptr;
};

// Two TX sightings count once, and the CA sighting is marked seen even though CA is off Texas
// Bird's checklist. A sighting of species 12 in OK does not mark OK for this bird.
TEST_F(ChecklistStatus, RowsMarkTheStatesSeen) {
  AddSighting(10, StatePlace("TX"));
  AddSighting(10, StatePlace("TX"));
  AddSighting(10, StatePlace("CA"));  // seen where its checklist lacks it
  AddSighting(12, StatePlace("OK"));  // another species
  StateSeenType seen{};
  EXPECT_TRUE(GetCLSights(state, ui, *sightings, bird->record, seen));
  EXPECT_TRUE(seen[static_cast<size_t>(StateCodeIndex("TX"))]);
  EXPECT_FALSE(seen[static_cast<size_t>(StateCodeIndex("OK"))]);
  // Collecting the marks shows no message box.
  EXPECT_TRUE(ui.shown.empty());

  // With false, only the species' checklist states appear, so count is 2 (TX and OK). A row is a
  // leading blank, then three characters per state, with "*" in place of the trailing blank when
  // the state was seen.
  ChecklistStatusView view = MakeStatusView(bird->record, seen, false);
  EXPECT_EQ(view.caption, "Texas Bird  -  State Checklist Status");
  EXPECT_EQ(view.count, 2);
  EXPECT_EQ(view.heading, "  Bird in checklists of these 2 states - * = seen");
  EXPECT_EQ(view.rows[kSouthCentralRow], " OK TX*");
  EXPECT_EQ(view.rows[7], " ");  // Pacific: nothing

  // With true, the group's other states join the row in lowercase. count stays 2 because it counts
  // checklist states only, and CA shows as "ca*" since it was seen.
  view = MakeStatusView(bird->record, seen, true);
  EXPECT_EQ(view.count, 2);
  EXPECT_EQ(view.rows[kSouthCentralRow], " ar ks la OK TX*");
  EXPECT_EQ(view.rows[7], " ca*or wa ");
  EXPECT_EQ(view.rows[1].size(), 1 + 13 * 3u);

  StateSeenType none{};
  // Island Bird has no sightings, so the call returns false.
  EXPECT_FALSE(GetCLSights(state, ui, *sightings, island->record, none));
}

// The first answer holds the invalid code Z9. It brings the error box, and the prompt is asked
// again with the rejected text as its initial text. The second answer then adds AK and CA.
TEST_F(ChecklistStatus, AddingStatesFollowsTheStateChecklists) {
  ScriptedEntry entry;
  entry.answers = {"/tx/Z9", "/AK/ca"};
  ASSERT_TRUE(RunStateEntry(state, ui, entry, *bird, kAddStates));
  EXPECT_EQ(entry.asked, (std::vector<std::string>{"", "/tx/Z9"}));
  EXPECT_EQ(ui.Texts("mess"), std::vector<std::string>{"Invalid state abbreviation or format"});
  const uint64_t ak = StateBitOf(StateCodeIndex("AK"));
  EXPECT_TRUE(bird->record.state_bits_low & ak);
  EXPECT_TRUE(BitTest(bird->record.checklist_bits, 3));   // the Alaska checklist
  EXPECT_FALSE(BitTest(bird->record.checklist_bits, 4));  // [US] is no state place
  // The North America copy of species 10 receives the same bits as the bird's own record.
  EXPECT_TRUE(BitTest(NorthAmerica(10).checklist_bits, 3));
  EXPECT_EQ(NorthAmerica(10).state_bits_low, bird->record.state_bits_low);
  EXPECT_TRUE(ui.Texts("info").empty());  // still on the North America list
  // The states are kept at once.
  EXPECT_FALSE(state.MasterChanged || state.MasterDirty);
  EXPECT_TRUE(MasterFileHoldsList());
}

// Island Bird's Alaska checklist bit is set by hand first. Deleting AK leaves only HI, which
// clears aba_species in both records and brings the restart notice.
TEST_F(ChecklistStatus, DeletingTheLastMainlandStateLeavesTheNorthAmericaList) {
  ScriptedEntry entry;
  entry.answers = {"/ak"};
  BitSet(island->record.checklist_bits, 3);
  ASSERT_TRUE(RunStateEntry(state, ui, entry, *island, kDeleteStates));
  EXPECT_EQ(island->record.aba_species, 0);
  EXPECT_EQ(NorthAmerica(11).aba_species, 0);
  EXPECT_FALSE(BitTest(island->record.checklist_bits, 3));
  EXPECT_EQ(ui.Texts("info"),
            std::vector<std::string>{
                "North America (ABA) list status changed.\n\rRestart Quillo to make change "
                "visible on screen.\n\rDelete and re-add any affected checklists in Checklist "
                "Menu."});
}

// With no answers queued, the entry returns an empty string. RunStateEntry then reports false,
// leaves the record untouched, shows nothing and leaves MasterChanged clear.
TEST_F(ChecklistStatus, AnEmptyEntryChangesNothing) {
  ScriptedEntry entry;
  const MasterRecType before = bird->record;
  EXPECT_FALSE(RunStateEntry(state, ui, entry, *bird, kDeleteStates));
  EXPECT_EQ(bird->record.state_bits_low, before.state_bits_low);
  EXPECT_EQ(bird->record.checklist_bits, before.checklist_bits);
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_FALSE(state.MasterChanged);
}

// A second NationTable row with code US gives two names for one code, so the lists count four
// nations from three codes.
TEST_F(ChecklistStatus, NationListsAlphabeticAndByRegion) {
  state.NationTable.push_back({"US", "USA (second name)", {}});
  state.RangeList = {Range("Texas Bird", {{1, 1}, {1, 2}, {2, 2}, {3, 1}})};
  const RangeBitmapType bitmap = SpeciesRangeBitmap(state, "Texas Bird");
  // Codes come out in cell order (MX, US, KE), not sorted.
  EXPECT_EQ(NationCodesOfBitmap(state, bitmap), (std::vector<std::string>{"MX", "US", "KE"}));

  const NationListView alpha = AlphabeticNationList(state, "Texas Bird", bitmap);
  // The names are in byte order, so "USA..." sorts before "United..." because 'S' (0x53) is below
  // 'n' (0x6E).
  EXPECT_EQ(alpha.lines,
            (std::vector<std::string>{"Kenya", "Mexico", "USA (second name)", "United States"}));
  EXPECT_EQ(alpha.caption, "Texas Bird in checklists of these 4 nations.");

  const NationListView region = RegionNationList(state, "Texas Bird", bitmap);
  // Each continent gets an uppercase heading with its names indented three spaces, and a
  // single-blank line separates one continent from the next.
  EXPECT_EQ(region.lines,
            (std::vector<std::string>{"NORTH AMERICA", "   Mexico", "   USA (second name)",
                                      "   United States", " ", "AFRICA", "   Kenya"}));
  EXPECT_EQ(region.nations, 4);
  EXPECT_EQ(region.caption, "Texas Bird in checklists of these 4 nations.");

  // No range node: an empty list.
  const RangeBitmapType empty = SpeciesRangeBitmap(state, "World Bird");
  EXPECT_EQ(AlphabeticNationList(state, "World Bird", empty).caption,
            "World Bird in checklists of these 0 nations.");
  EXPECT_TRUE(RegionNationList(state, "World Bird", empty).lines.empty());
}

TEST_F(ChecklistStatus, TheNineContinentsInTheirOrder) {
  // One nation of each continent, placed in reverse of the list's order.
  const char* codes[] = {"MG", "FJ", "FK", "AA", "AU", "JP", "AR", "US", "KE"};
  RangeBitmapType bitmap{};
  state.NationTable.clear();
  // Rows start at 10 to stay clear of the fixture's cells in rows 1 to 3.
  int row = 10;
  for (const char* code : codes) {
    SetCell(code, row, 1);
    SetRangeCell(bitmap, row++, 1, true);
    state.NationTable.push_back({code, std::string("Nation ") + code, {}});
  }
  const NationListView region = RegionNationList(state, "X", bitmap);
  std::vector<std::string> headings;
  for (const std::string& line : region.lines)
    if (!line.empty() && line[0] != ' ') headings.push_back(line);
  EXPECT_EQ(headings, (std::vector<std::string>{
                          "NORTH AMERICA", "SOUTH AMERICA", "EURASIA", "AFRICA", "AUSTRALASIA",
                          "SOUTH POLAR", "ATLANTIC OCEAN", "PACIFIC OCEAN", "INDIAN OCEAN"}));
  EXPECT_EQ(region.nations, 9);
  // Nine groups need eight separators, so no blank line follows the last group.
  EXPECT_EQ(region.lines.size(), 9u + 9u + 8u);  // nations, headings, blank lines
}

class ChecklistStatusWindows : public ChecklistStatus {
 protected:
  // Declared first so a QApplication exists before any widget in the tests is built.
  QApplication& app_ = test::EnsureQtApp();
  ChecklistStatusFlags flags;
};

TEST_F(ChecklistStatusWindows, StatusWindowShowsTheRowsAndItsButtonsAct) {
  AddSighting(10, StatePlace("TX"));
  TChecklist window(state, ui, *sightings, *bird, flags);
  // RangeDataLoaded is false here, so Fill goes straight to the status window and the nation
  // button stays disabled.
  ASSERT_TRUE(window.Fill());  // no range data: the status first
  window.show();
  EXPECT_EQ(window.windowTitle(), "Texas Bird  -  State Checklist Status");
  EXPECT_EQ(window.CLGrid->item(0, 0)->text(), "  Regions");
  EXPECT_EQ(window.CLGrid->item(kSouthCentralRow, 0)->text(), "South Central");
  EXPECT_EQ(window.CLGrid->item(kSouthCentralRow, 1)->text(), " OK TX*");
  EXPECT_FALSE(window.NatBtn->isEnabled());
  EXPECT_EQ(window.ShowAllBtn->text(), "&Show All");
  if (const char* folder = std::getenv("QUILLO_SNAPSHOT_DIR"))
    window.grab().save(QString(folder) + "/checklist_status.png");

  // Show All closes the window to be shown again.
  window.ShowAllBtn->click();
  EXPECT_TRUE(state.StatusShowAll && state.StatusChanged && flags.refresh);
  EXPECT_FALSE(window.isVisible());

  TChecklist again(state, ui, *sightings, *bird, flags);
  ASSERT_TRUE(again.Fill());
  again.show();
  EXPECT_EQ(again.ShowAllBtn->text(), "&Show CL");
  EXPECT_EQ(again.CLGrid->item(kSouthCentralRow, 1)->text(), " ar ks la OK TX*");
  // A key in the grid closes it, no refresh.
  QTest::keyClick(again.CLGrid, Qt::Key_Space);
  EXPECT_FALSE(again.isVisible());
  EXPECT_FALSE(flags.refresh);
}

TEST_F(ChecklistStatusWindows, AddStateThroughTheNameEntryWindow) {
  TChecklist window(state, ui, *sightings, *bird, flags);
  ASSERT_TRUE(window.Fill());
  window.show();
  bool asked = false;
  // A zero-delay timer runs once the name form's modal loop has started. It fills in "/ca" and
  // presses OK, which lets the AddBtn click below return.
  QTimer::singleShot(0, [&] {
    auto* form = qobject_cast<TNameForm*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    asked = form->windowTitle() == "Adding States";
    QLineEdit* edit = form->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->setText("/ca");
    form->PlaceEnterOKBtnClick();
  });
  window.AddBtn->click();
  EXPECT_TRUE(asked);
  EXPECT_TRUE(flags.refresh);
  EXPECT_TRUE(bird->record.state_bits_low & StateBitOf(StateCodeIndex("CA")));
}

TEST_F(ChecklistStatusWindows, NationListFirstInTheWorldContextWithRangeData) {
  // With range data loaded in the world context, Fill shows the nation list first as a modal
  // dialog. The timer below drives that list.
  state.RangeDataLoaded = true;
  state.StatusWorldContext = true;
  state.RangeList = {Range("Texas Bird", {{1, 1}, {1, 2}, {2, 2}})};
  std::vector<std::string> printed;
  int printed_lines = 0;
  state.PrintNationList = [&](int lines, const std::string& title) {
    printed_lines = lines;
    printed.push_back(title);
  };
  bool shown = false;
  QTimer::singleShot(0, [&] {
    auto* list = qobject_cast<TNatList*>(QApplication::activeModalWidget());
    ASSERT_NE(list, nullptr);
    shown = true;
    EXPECT_EQ(list->windowTitle(), "Texas Bird in checklists of these 3 nations.");
    EXPECT_TRUE(list->RegionBtn->isChecked());
    // Six lines: NORTH AMERICA, Mexico, United States, a blank, AFRICA and Kenya.
    EXPECT_EQ(list->NatBox->count(), 6);
    if (const char* folder = std::getenv("QUILLO_SNAPSHOT_DIR"))
      list->grab().save(QString(folder) + "/nation_list.png");
    list->AlphaBtn->click();
    EXPECT_EQ(list->NatBox->item(0)->text(), "Kenya");
    // Print runs after AlphaBtn, so the file below is alphabetic. The callback gets three lines
    // and the caption without its trailing period.
    list->PrintBtn->click();
    list->RegionBtn->click();
    // States closes the list and Fill goes on to the status window. RegionBtn was clicked last, so
    // by_region is left true.
    list->StatesBtn->click();
  });
  TChecklist window(state, ui, *sightings, *bird, flags);
  EXPECT_TRUE(window.Fill());  // States pressed: the status follows
  EXPECT_TRUE(shown);
  EXPECT_TRUE(flags.by_region);
  EXPECT_EQ(printed, std::vector<std::string>{"Texas Bird in checklists of these 3 nations"});
  EXPECT_EQ(printed_lines, 3);
  // Read in binary so the CRLF line ends are compared as written.
  std::ifstream in(state.DataDir / "NATLIST.TXT", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "Kenya\r\nMexico\r\nUnited States\r\n");

  // Done in the nation list: no status window.
  QTimer::singleShot(0, [] {
    auto* list = qobject_cast<TNatList*>(QApplication::activeModalWidget());
    ASSERT_NE(list, nullptr);
    list->DoneBtn->click();
  });
  // Done closes the list and Fill returns false without building the status window.
  TChecklist other(state, ui, *sightings, *bird, flags);
  EXPECT_FALSE(other.Fill());
  EXPECT_TRUE(flags.nation_done);
}

// PrintNationList is never set here, so the print button starts disabled.
TEST_F(ChecklistStatusWindows, PrintStaysOffWithoutTheReportEngine) {
  state.RangeList = {Range("Texas Bird", {{1, 1}})};
  TNatList list(state, ui, *bird, flags);
  EXPECT_FALSE(list.PrintBtn->isEnabled());
  // A species without range data: an empty list.
  TNatList none(state, ui, *island, flags);
  EXPECT_EQ(none.NatBox->count(), 0);
  EXPECT_EQ(none.windowTitle(), "Island Bird in checklists of these 0 nations.");
}

}  // namespace
}  // namespace quillo
