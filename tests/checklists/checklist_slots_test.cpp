// The checklist slots: Add with its fills and refusals, Remove, Invoke and
// Checklist Mode, marking by hand, the Z-LIST checklist.
#include "core/files/checklist_slots.h"

#include <gtest/gtest.h>

#include <optional>

#include "checklists/checklist_fills.h"
#include "checklists/checklist_menu.h"
#include "core/rules/taxon_lists.h"
#include "core/text/flag_words.h"
#include "tests/checklists/checklist_fixture.h"
#include "tests/core/reference_fixtures.h"

namespace quillo {
namespace {

using test::kJapanNation;
using test::kKenyaNation;

// Six species, two of them (20 Hawaii, 50 Kenya) World-only; state bits put 40 in a province and
// 60 in California. PickPlace stands in for the place picker: it returns `pick` and makes it the
// current place, and a pick of 0 acts as a cancelled pick.
class ChecklistSlots : public test::ChecklistData {
 protected:
  void SetUp() override {
    ChecklistData::SetUp();
    AddFamily("Birds");
    AddSpecies(10, "Alaska Bird", {"AK"});
    AddSpecies(20, "Hawaii Bird", {"HI"}, false);
    AddSpecies(30, "Texas Bird", {"TX"});
    AddSpecies(40, "Ontario Bird", {"ON"});
    AddSpecies(50, "Kenya Bird", {}, false);
    AddSpecies(60, "California Bird", {"CA"});
    Ready();
    state.PickPlace = [this] {
      state.CurPlace = static_cast<int16_t>(pick);
      return pick;
    };
  }

  // The species numbers on checklist bit b, in list order.
  std::vector<int> Members(int b) const {
    // Families are skipped, so only species numbers come back, in list order.
    std::vector<int> members;
    for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
      if (!node->record.IsFamily() && BitTest(node->record.checklist_bits, b))
        members.push_back(node->record.species_number);
    return members;
  }
  // Adds the checklist of `place` through the menu.
  bool AddPlace(int place) {
    // Set before the menu is made, so Add's picker call returns this place.
    pick = place;
    ChecklistMenu menu(state, ui, *sightings);
    return menu.Add();
  }
  void UseSlots(int count) {
    // Slot s gets place 1350 + s and bit 1 << s, so bit 0 stays unused and slot 3 is "State AB".
    for (int s = 1; s <= count; ++s)
      state.CheckSlots[s] = {static_cast<int16_t>(1350 + s), static_cast<int16_t>(1 << s)};
  }

  int pick = 0;
};

TEST_F(ChecklistSlots, RemovingSlot3Of5PacksTheSlotsAndFreesItsBitInBothLists) {
  UseSlots(5);
  for (SpeciesList* list : {&state.WorldList, &state.NAList})
    for (SpeciesNode* node = list->head(); node; node = node->next) {
      // 0x3E holds bits 1 to 5, one per slot used.
      node->record.checklist_bits = 0x3E;
      node->record.seen_in_checklist = 0x3E;
      node->record.endemic_bits = 0x3E;
    }
  ChecklistMenu menu(state, ui, *sightings);
  // Rows are zero-based, so row 2 is slot 3, whose bit is 3.
  menu.SelectRow(2);
  ui.answers = {true};
  // Removing clears bit 3: 0x3E & ~0x08 = 0x36. Slots 4 and 5 move down one and keep their bits.
  ASSERT_TRUE(menu.Remove());
  EXPECT_EQ(ui.Texts("confirm").back(), "OK to D E L E T E State AB? (Y/N) ");
  EXPECT_EQ(ChecklistCount(state), 4);
  EXPECT_EQ(state.CheckSlots[3], (CheckSlotType{1354, 1 << 4}));
  EXPECT_EQ(state.CheckSlots[4], (CheckSlotType{1355, 1 << 5}));
  EXPECT_EQ(state.CheckSlots[5], CheckSlotType{});
  for (int species : {10, 30}) {
    EXPECT_EQ(World(species).checklist_bits, 0x36);
    EXPECT_EQ(World(species).seen_in_checklist, 0x36);
    EXPECT_EQ(World(species).endemic_bits, 0x36);
    // The North America copy loses the bit too.
    EXPECT_EQ(NorthAmerica(species).checklist_bits, 0x36);
    EXPECT_EQ(NorthAmerica(species).endemic_bits, 0x36);
  }
  // Written at once: the file holds the packed slots.
  EXPECT_EQ(test::ReadBytes(state.DataDir / "CHKLIST.QLO"), ChecklistsFileBytes(state.CheckSlots));
  // The next Add takes the lowest free bit, the one just freed.
  ASSERT_TRUE(AddPlace(StatePlace("TX")));
  EXPECT_EQ(state.CheckSlots[5], (CheckSlotType{static_cast<int16_t>(StatePlace("TX")), 1 << 3}));
  EXPECT_EQ(Members(3), (std::vector<int>{30}));
}

TEST_F(ChecklistSlots, RemoveAnsweredNoOrOnAnEmptyRowChangesNothing) {
  UseSlots(2);
  ChecklistMenu menu(state, ui, *sightings);
  // Row 5 is empty with two slots used, so Remove asks nothing and returns false.
  menu.SelectRow(5);
  EXPECT_FALSE(menu.Remove());
  EXPECT_TRUE(ui.shown.empty());
  menu.SelectRow(0);
  // A "no" answer keeps both slots.
  ui.answers = {false};
  EXPECT_FALSE(menu.Remove());
  EXPECT_EQ(ChecklistCount(state), 2);
}

TEST_F(ChecklistSlots, TheSixteenthChecklistIsRefusedWithBothMessages) {
  // Fifteen slots is the most the table holds.
  UseSlots(15);
  EXPECT_FALSE(AddPlace(StatePlace("TX")));
  EXPECT_EQ(ui.Texts("mess"),
            (std::vector<std::string>{"The Checklist table is full",
                                      "You can Delete any auto-created checklists to make room.  "
                                      "Add them again later when you need them."}));
  ChecklistMenu menu(state, ui, *sightings);
  // Row 14 is slot 15, place 1365.
  EXPECT_EQ(menu.RowText(14), "State ID");
}

TEST_F(ChecklistSlots, AddRefusesWhenDamagedSlotsLeaveNoFreeBit) {
  // A damaged file: one slot word with every bit, another repeating bit 1.
  state.CheckSlots[1] = {1351, static_cast<int16_t>(0xFFFE)};
  state.CheckSlots[2] = {1352, 1 << 1};
  EXPECT_FALSE(AddPlace(StatePlace("TX")));
  const auto messages = ui.Texts("mess");
  ASSERT_GE(messages.size(), 3u);
  EXPECT_EQ(messages[0], "Duplicate Bit Found");
  EXPECT_EQ(messages[1], " All bits set");
  EXPECT_NE(messages[2].find("No free checklist bit"), std::string::npos);
  EXPECT_EQ(ChecklistCount(state), 2);
  // Nothing was marked, not even on bit 0.
  EXPECT_TRUE(Members(0).empty());
}

TEST_F(ChecklistSlots, FirstFreeBitReportsBitZero) {
  state.CheckSlots[1] = {1351, 1 << 0};
  // A slot on bit 0 is reported, and 1 comes back as the first free bit.
  EXPECT_EQ(FirstFreeChecklistBit(state, ui), 1);
  EXPECT_EQ(ui.Texts("mess"), (std::vector<std::string>{"Bit 0 Set"}));
}

struct AddCase {
  // A two-letter place is a state code; anything else is looked up by name.
  std::string place;  // a state code ("TX"), a nation or an area name
  bool range_data;
  bool added;
  std::vector<int> members;
  std::vector<std::string> last_messages;
};

class AddTable : public ChecklistSlots, public ::testing::WithParamInterface<AddCase> {};

TEST_P(AddTable, FillsOrRefuses) {
  const AddCase& c = GetParam();
  state.RangeDataLoaded = c.range_data;
  int place = 0;
  if (c.place.size() == 2) {
    place = StatePlace(c.place);
  } else {
    // Searches only slots 1801–2350, which hold the nation and area places.
    for (int slot = 1801; slot <= 2350 && place == 0; ++slot)
      if (state.Places[slot].name == c.place) place = state.Places[slot].place_number;
  }
  ASSERT_NE(place, 0) << c.place;
  EXPECT_EQ(AddPlace(place), c.added);
  EXPECT_EQ(ChecklistCount(state), c.added ? 1 : 0);
  if (c.added) {
    // The first Add takes slot 1 and bit 1, the lowest bit checklists use.
    EXPECT_EQ(state.CheckSlots[1].bit, 1 << 1);
  }
  EXPECT_EQ(Members(1), c.members);
  const auto messages = ui.Texts("mess");
  ASSERT_GE(messages.size(), c.last_messages.size());
  // Only the last messages are compared, as earlier ones vary from case to case.
  EXPECT_EQ(std::vector<std::string>(messages.end() - c.last_messages.size(), messages.end()),
            c.last_messages);
  // A refusal leaves the place chosen before.
  EXPECT_EQ(state.CurPlace, 0);
}

const char kNotAutoLoaded[] =
    "This checklist NOT auto-loaded.\n\rUse the Mark button to put species in it.";

// Cases: the nation United States leaves out Hawaii (20), [US] keeps it; [ABA Area] takes the ABA
// species; a nation or continent without range data is added empty; [Mexico] and US-Hawaii are
// refused whatever the range data.
INSTANTIATE_TEST_SUITE_P(
    Places, AddTable,
    ::testing::Values(
        AddCase{"United States",
                false,
                true,
                {10, 30, 60},
                {"Auto-created United States (w/o Hawaii) checklist",
                 "For US with Hawaii use [US]\n\rAlso see [Lower 48]"}},
        AddCase{"[US]",
                false,
                true,
                {10, 20, 30, 60},
                {"Auto-created ABA US Area (WITH Hawaii) checklist",
                 "For US without Hawaii use the NATION United States. Also see [Lower 48]"}},
        AddCase{"[Lower 48]", false, true, {30, 60}, {"Auto-created US Lower 48 checklist"}},
        AddCase{"Canada", false, true, {40}, {"Auto-created Canada checklist"}},
        AddCase{"TX", false, true, {30}, {"Auto-created Texas checklist"}},
        AddCase{"[ABA Area]",
                false,
                true,
                {10, 30, 40, 60},
                {"Auto-created ABA North America checklist"}},
        AddCase{"Kenya",
                false,
                true,
                {},
                {"Kenya fills itself only from range data (RANGES.LST in the data set's "
                 "folder),\n\rwhich Quillo does not make.",
                 kNotAutoLoaded}},
        AddCase{"Africa", false, true, {}, {kNotAutoLoaded}},
        AddCase{"[Mexico]",
                false,
                false,
                {},
                {"Can't use [Mexico] as a Checklist",
                 "[Mexico] fills itself only from range data (RANGES.LST in the data set's "
                 "folder),\n\rwhich Quillo does not make.",
                 "Instead, add a place of your own or a nation and put its species in it with "
                 "the Mark button."}},
        AddCase{"[Mexico]", true, false, {}, {"Can't use Place [Mexico] as Checklist"}},
        AddCase{"US-Hawaii",
                false,
                false,
                {},
                {"Please use the STATE of Hawaii, or [US] for 50 states."}},
        AddCase{"Z-LIST", false, true, {}, {kNotAutoLoaded}},
        AddCase{"Z-LIST", true, true, {}, {kNotAutoLoaded}},
        AddCase{"Kenya",
                true,
                true,
                {},
                {"Quillo Nation, Kenya KE not in Wendmoor nation list.", kNotAutoLoaded}}));

TEST_F(ChecklistSlots, EndemicsComeFromTheEndemicList) {
  state.RangeDataLoaded = true;
  // Each entry's three flags are the California, Hawaii and United States markers, as noted beside
  // each entry.
  state.AbaAreaList = {
      {"Texas Bird", false, false, true},       // ";": the United States
      {"Hawaii Bird", false, true, false},      // "*": Hawaii
      {"California Bird", true, false, false},  // "=": California
  };
  auto endemics = [this](int b) {
    std::vector<int> found;
    for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
      if (BitTest(node->record.endemic_bits, b)) found.push_back(node->record.species_number);
    return found;
  };
  // [US] takes bit 1; its endemics are the Hawaii-marked and US-marked species.
  ASSERT_TRUE(AddPlace(AreaPlace("[US]")));
  EXPECT_EQ(endemics(1), (std::vector<int>{20, 30}));
  // California, added next, takes bit 2 and only its own marked species.
  ASSERT_TRUE(AddPlace(StatePlace("CA")));
  EXPECT_EQ(endemics(2), (std::vector<int>{60}));
  // The ABA area: every listed species without the Hawaii marker, among
  // those with the ABA-area flag.
  ASSERT_TRUE(AddPlace(AreaPlace("[ABA Area]")));
  EXPECT_EQ(endemics(3), (std::vector<int>{30, 60}));
  // The North America copy of species 30 keeps both endemic bits, 1 and 3.
  EXPECT_EQ(NorthAmerica(30).endemic_bits, (1 << 1) | (1 << 3));
}

TEST_F(ChecklistSlots, ASecondZListIsRefused) {
  ASSERT_TRUE(AddPlace(AreaPlace("Z-LIST")));
  // The second Z-LIST is refused and its slot stays empty.
  EXPECT_FALSE(AddPlace(AreaPlace("Z-LIST")));
  EXPECT_EQ(ui.LastText(), "Only one Z-LIST entry, please");
  EXPECT_EQ(ChecklistCount(state), 1);
  EXPECT_EQ(state.CheckSlots[2], CheckSlotType{});
}

TEST_F(ChecklistSlots, AddCountsSightingsInTheAreaAndCopiesToNorthAmerica) {
  AddSighting(30, StatePlace("TX"));
  // Seen marks follow the sighting's place, not membership: species 60 is marked though it is not
  // a Texas member.
  AddSighting(60, StatePlace("TX"));  // California's bird seen in Texas
  ASSERT_TRUE(AddPlace(StatePlace("TX")));
  EXPECT_TRUE(BitTest(World(30).seen_in_checklist, 1));
  EXPECT_TRUE(BitTest(World(60).seen_in_checklist, 1));
  EXPECT_TRUE(BitTest(NorthAmerica(30).checklist_bits, 1));
  EXPECT_TRUE(BitTest(NorthAmerica(30).seen_in_checklist, 1));
  EXPECT_TRUE(state.MasterChanged);
  // Add closes the sighting file again.
  EXPECT_FALSE(sightings->IsOpen());
}

TEST_F(ChecklistSlots, AddOfAnAreaKeepsItsSeenMarksFromTheRegionSets) {
  // Place 1 carries no state, so only the region sets can mark these sightings.
  AddSighting(30, 1, ContSetType{1} << kLower48);
  AddSighting(10, 1, ContSetType{1} << kUsStates);
  ASSERT_TRUE(AddPlace(AreaPlace("[Lower 48]")));
  EXPECT_TRUE(BitTest(World(30).seen_in_checklist, 1));
  // A kUsStates sighting does not count for [Lower 48].
  EXPECT_FALSE(BitTest(World(10).seen_in_checklist, 1));
}

TEST_F(ChecklistSlots, CancelledPickAddsNothing) {
  // A cancelled pick shows no message.
  EXPECT_FALSE(AddPlace(0));
  EXPECT_EQ(ChecklistCount(state), 0);
  EXPECT_TRUE(ui.shown.empty());
}

// A checklist of `species` species in one family (entries = species + 1).
class ChecklistMode : public test::ChecklistData {
 protected:
  // The family "Birds" plus `species` marked species give species + 1 entries. "Others" and
  // species 9000 stay unmarked.
  void Make(int species) {
    AddFamily("Birds");
    for (int i = 1; i <= species; ++i) AddSpecies(i * 10, "Bird " + std::to_string(i), {"TX"});
    AddFamily("Others");
    AddSpecies(9000, "Elsewhere Bird", {"AK"});
    Ready();
    state.CheckSlots[1] = {static_cast<int16_t>(StatePlace("TX")), 1 << 4};
    for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
      if (!node->record.IsFamily() && node->record.species_number != 9000)
        BitSet(node->record.checklist_bits, 4);
  }
};

// 43 species give 44 entries, enough for Checklist Mode; the empty family "Others" is left out.
TEST_F(ChecklistMode, FortyFourEntriesShowInChecklistMode) {
  Make(43);
  InvokeChecklist(state, ui, *sightings, 1);
  EXPECT_TRUE(state.CLInvoked);
  EXPECT_EQ(state.CLBit, 4);
  EXPECT_EQ(state.CLSlot, 1);
  EXPECT_EQ(state.CLName, "Texas");
  EXPECT_EQ(state.ListMode, kChecklistMode);
  EXPECT_EQ(state.CLListCount, 44);
  EXPECT_EQ(state.CLList.head()->line_number, 2);
  EXPECT_EQ(state.CLSpeciesCount, 43);
  // The family without members is left out.
  EXPECT_EQ(state.CLList.tail()->record.english_name, "Bird 43");
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
}

// 42 species give 43 entries, one short, so the mode stays World and the message asks for one more
// species.
TEST_F(ChecklistMode, FortyThreeEntriesStayInTheCurrentMode) {
  Make(42);
  InvokeChecklist(state, ui, *sightings, 1);
  EXPECT_TRUE(state.CLInvoked);
  EXPECT_EQ(state.ListMode, kWorldMode);
  EXPECT_TRUE(state.CLList.empty());
  EXPECT_EQ(ui.LastText(),
            "This checklist too short to display in Checklist Mode.\n\rIt has 42 species in 43 "
            "lines with their families; Checklist Mode needs a full page of 44 lines: mark at "
            "least 1 more species.");
  EXPECT_EQ(state.CLSpeciesCount, 42);
}

TEST_F(ChecklistMode, AnEmptyChecklistSaysHowToFillIt) {
  Make(0);
  InvokeChecklist(state, ui, *sightings, 1);
  EXPECT_EQ(ui.LastText(),
            "This checklist is empty. Can't display in Checklist Mode\n\rUse the Mark button to "
            "mark species in it");
}

// Slot 7 is empty with six slots used, so invoking it only ends marking and leaves the mode alone.
TEST_F(ChecklistMode, InvokingSlot7WithSixUsedOnlyEndsMarking) {
  Make(43);
  for (int s = 2; s <= 6; ++s)
    state.CheckSlots[s] = {static_cast<int16_t>(1350 + s), static_cast<int16_t>(1 << (s + 4))};
  state.CLMarking = true;
  InvokeChecklist(state, ui, *sightings, 7);
  EXPECT_FALSE(state.CLMarking);
  EXPECT_FALSE(state.CLInvoked);
  EXPECT_EQ(state.ListMode, kWorldMode);
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(ChecklistMode, QuitLeavesChecklistModeAndTheInvokedChecklist) {
  Make(43);
  ChecklistMenu menu(state, ui, *sightings);
  menu.SelectRow(0);
  menu.Invoke();
  ASSERT_EQ(state.ListMode, kChecklistMode);
  // Quit clears the invoked list and bit and returns to World mode.
  menu.Quit();
  EXPECT_EQ(state.ListMode, kWorldMode);
  EXPECT_TRUE(state.CLList.empty());
  EXPECT_FALSE(state.CLInvoked);
  EXPECT_EQ(state.CLBit, 0);
  EXPECT_EQ(state.ZListKind, 3);
}

TEST_F(ChecklistMode, MarkStartsMarkingWithoutChecklistModeAndIsRefusedInIt) {
  Make(43);
  ChecklistMenu menu(state, ui, *sightings);
  menu.SelectRow(0);
  menu.Invoke();
  ASSERT_EQ(state.ListMode, kChecklistMode);
  EXPECT_EQ(menu.Mark(), ChecklistMenu::MarkOutcome::kRefused);
  EXPECT_EQ(ui.LastText(),
            "Can't mark a checklist in Checklist mode.\n\rSwitch to World or NA mode.");
  menu.Quit();
  // After Quit, Mark starts marking on the selected checklist without Checklist Mode.
  EXPECT_EQ(menu.Mark(), ChecklistMenu::MarkOutcome::kMarking);
  EXPECT_TRUE(state.CLMarking);
  EXPECT_TRUE(state.CLInvoked);
  EXPECT_EQ(state.ListMode, kWorldMode);
  EXPECT_EQ(ui.LastText(),
            "When you are finished marking, click the\n\rred \"X\" cancel button at the bottom "
            "of the screen.");
  menu.SelectRow(3);
  // An empty row ends marking and returns kNothing.
  EXPECT_EQ(menu.Mark(), ChecklistMenu::MarkOutcome::kNothing);
  EXPECT_FALSE(state.CLMarking);
}

class ZListChecklist : public ChecklistSlots {
 protected:
  // Uses the place number as the Places slot, as the fixture registers them.
  void Entry(int place) {
    const int slot = place;  // the fixture's slots are the place numbers
    state.ZList.push_back({state.Places[slot].name, static_cast<int16_t>(place)});
  }
};

TEST_F(ZListChecklist, KindsOfItsEntries) {
  uint8_t kind = 9;
  // An empty Z-LIST gives kind 2 and one message.
  EXPECT_FALSE(CheckZListKinds(state, ui, kind));
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(ui.Texts("mess"), (std::vector<std::string>{"No Places in Z-LIST"}));

  ui.shown.clear();
  Entry(kKenyaNation);
  Entry(kJapanNation);
  // Nations without range data are refused with two messages, still kind 2.
  EXPECT_FALSE(CheckZListKinds(state, ui, kind));
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(ui.Texts("mess"),
            (std::vector<std::string>{
                "Nation Z-LISTs need range data (RANGES.LST in the data set's folder),\n\r"
                "which Quillo does not make. A Z-LIST of states needs none.",
                "For checklists, Z-LIST entries must be\n\rALL States or must be ALL Nations."}));
  state.RangeDataLoaded = true;
  // With range data the same nations give kind 0.
  EXPECT_TRUE(CheckZListKinds(state, ui, kind));
  EXPECT_EQ(kind, 0);

  state.ZList.clear();
  Entry(StatePlace("TX"));
  Entry(kKenyaNation);
  ui.shown.clear();
  // A state mixed with a nation gives kind 2 with only the "all states or all nations" message.
  EXPECT_FALSE(CheckZListKinds(state, ui, kind));
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(ui.Texts("mess").size(), 1u);

  state.ZList.pop_back();
  Entry(StatePlace("ON"));
  // A state and a province both count as states, giving kind 1.
  EXPECT_TRUE(CheckZListKinds(state, ui, kind));
  EXPECT_EQ(kind, 1);
}

TEST_F(ZListChecklist, InvokedWithStatesFillsMembersCodesAndSeenMarks) {
  Entry(StatePlace("TX"));
  Entry(StatePlace("ON"));
  AddSighting(40, StatePlace("ON"));
  AddSighting(10, StatePlace("AK"));
  ASSERT_TRUE(AddPlace(AreaPlace("Z-LIST")));
  int shown = 0;
  state.ShowZListWindow = [&shown] { ++shown; };
  // Invoking shows the Z-LIST window once, fills codes and members from the states, and marks only
  // species seen in them.
  InvokeChecklist(state, ui, *sightings, 1);
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(state.CLInvoked);
  EXPECT_EQ(state.ZListKind, 1);
  EXPECT_EQ(state.ZListCodes, (std::vector<std::string>{"TX", "ON"}));
  EXPECT_EQ(Members(1), (std::vector<int>{30, 40}));
  EXPECT_TRUE(BitTest(World(40).seen_in_checklist, 1));
  EXPECT_FALSE(BitTest(World(10).seen_in_checklist, 1));
  EXPECT_EQ(World(30).endemic_bits, 0);
}

TEST_F(ZListChecklist, AnUnusableZListLeavesNothingInvoked) {
  ASSERT_TRUE(AddPlace(AreaPlace("Z-LIST")));
  // A nation entry without range data leaves the Z-LIST unusable.
  Entry(kKenyaNation);  // a nation without range data
  InvokeChecklist(state, ui, *sightings, 1);
  EXPECT_FALSE(state.CLInvoked);
  // Kind goes back to 3 and no bit is invoked.
  EXPECT_EQ(state.ZListKind, 3);
  EXPECT_EQ(state.CLBit, 0);
}

}  // namespace
}  // namespace quillo
