// Adding, deleting and renaming master-checklist entries in memory, and the
// marks copied between the lists.
#include "core/rules/master_edit.h"

#include <gtest/gtest.h>

#include <deque>

#include "core/rules/taxon_lists.h"
#include "tests/core/reference_fixtures.h"
#include "tests/support/scripted_ui.h"

namespace quillo {
namespace {

using test::Species;

// A heading of the World and North America lists.
MasterRecType Family(const std::string& english, const std::string& order,
                     const std::string& family) {
  MasterRecType record = test::Family(english, order, family);
  // Headings get a nonzero aba_species so that Make copies them onto the North America list as
  // well.
  record.aba_species = 1;
  return record;
}

// Records what the core tells the list view, and which nodes it drops.
struct ListEventLog : SpeciesListEvents {
  // Every event in arrival order; NodeRemoved also adds the dropped row's English name, so a test
  // can see which lists lost it.
  std::vector<std::string> told;
  std::vector<SpeciesNode*> removed;
  void MasterLoaded() override { told.push_back("loaded"); }
  void ActiveListChanged() override { told.push_back("changed"); }
  void RedrawList() override { told.push_back("redraw"); }
  void NodeRemoved(SpeciesNode* node) override {
    removed.push_back(node);
    told.push_back("removed " + node->record.english_name);
  }
  void ListEdited() override { told.push_back("edited"); }
};

// One scripted reply of the name window; ok false makes the stub answer as if the user cancelled.
struct NameAnswer {
  bool ok = true;
  std::string english, genus, epithet;
};

class MasterEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.FormsReady = true;
    // Stands in for the name window: each call records its mode and the three field limits, then
    // takes the next queued answer; with the queue empty or the answer not ok it returns false and
    // leaves the names untouched.
    services.EditBirdName = [this](std::string& english, int english_max, std::string& genus,
                                   int genus_max, std::string& epithet, int epithet_max, int mode) {
      modes.push_back(mode);
      maxima = {english_max, genus_max, epithet_max};
      if (names.empty()) return false;
      NameAnswer answer = names.front();
      names.pop_front();
      if (!answer.ok) return false;
      english = answer.english;
      genus = answer.genus;
      epithet = answer.epithet;
      return true;
    };
    // Routes the core's list-view notices into the log the tests read.
    state.ListEvents = &events;
  }

  // World list from `records`, North America copies of the flagged ones, and
  // a checklist list holding copies of the species numbered in `on_checklist`.
  void Make(const std::vector<MasterRecType>& records, const std::vector<int>& on_checklist = {}) {
    int16_t line = 1;
    for (const MasterRecType& record : records) {
      // Every record goes to the World list; a flagged one is also copied onto the North America
      // list, numbered from 1, and a species onto the checklist list once for each time its number
      // appears in on_checklist.
      state.WorldList.Append(record, ++line);
      if (record.aba_species) state.NAList.Append(record, state.NAList.size() + 1);
      for (int number : on_checklist)
        if (!record.IsFamily() && record.species_number == number)
          state.CLList.Append(record, state.CLList.size() + 1);
    }
    // Called after the lists are filled, and the log is cleared after it, so a test's events.told
    // holds only what its own action caused.
    SetWorldMode(state);
    events.told.clear();
  }
  // Looks in the World list only and returns the first row with that name, or nullptr; with two
  // Ducks headings it finds the first.
  SpeciesNode* Node(const std::string& english) {
    for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
      if (node->record.english_name == english) return node;
    return nullptr;
  }
  static std::vector<std::string> Names(const SpeciesList& list) {
    std::vector<std::string> names;
    for (SpeciesNode* node = list.head(); node; node = node->next)
      names.push_back(node->record.english_name);
    return names;
  }
  // Walks forward checking each prev link against the node just passed, then that the walk ended
  // at tail() after exactly size() nodes; a delete that left a stale tail or count fails here.
  static bool LinksHold(const SpeciesList& list) {
    SpeciesNode* prev = nullptr;
    int count = 0;
    for (SpeciesNode* node = list.head(); node; node = node->next, ++count) {
      if (node->prev != prev) return false;
      prev = node;
    }
    return prev == list.tail() && count == list.size();
  }

  test::ScriptedUi ui;
  AppState state;
  ChecklistServices services;
  ListEventLog events;
  std::deque<NameAnswer> names;
  std::vector<int> modes;
  std::array<int, 3> maxima{};
};

// Each row gives the neighbours and the expected free number, 0 when none fits: 129 and 130 leave
// nothing between them, and 130 before 125 is out of order; at the end the number goes past the
// last one, 812 to 820, but 32760 would need 32770 and gets 0.
TEST(FreeSpeciesNumber, RoomIsKeptOnBothSides) {
  struct Case {
    int previous, following;
    bool at_end;
    int expected;  // 0: no number
  } cases[] = {
      {120, 130, false, 125},       {123, 126, false, 125},
      {121, 124, false, 122},       {125, 130, false, 127},
      {128, 130, false, 129},       {129, 130, false, 0},
      {123, 140, false, 130},       {812, 0, true, 820},
      {101, 105, false, 103},       {0, 10, false, 5},
      {32757, 0, true, 32760},      {32760, 0, true, 0},   // 32770 does not fit
      {32765, 32767, false, 32766}, {130, 125, false, 0},  // out of order: nothing fits
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseSpeciesNumber(c.previous, c.following, c.at_end), c.expected)
        << c.previous << " " << c.following;
}

// The new species follows the Grouse heading: the previous number skips back over the heading to
// Mandarin Duck's 20, the following one is Ruffed Grouse's 130, and the test expects 30 from that
// pair.
TEST_F(MasterEdit, SpeciesAfterAHeadingTakesTheNumbersAroundIt) {
  Make({Family("Ducks", "ANSERIFORMES", "ANATIDAE"), Species(10, "Wood Duck"),
        Species(20, "Mandarin Duck"), Family("Grouse", "GALLIFORMES", "PHASIANIDAE"),
        Species(130, "Ruffed Grouse")});
  EXPECT_EQ(PreviousSpeciesNumber(Node("Grouse")), 20);
  bool none = true;
  EXPECT_EQ(FollowingSpeciesNumber(Node("Grouse"), none), 130);
  EXPECT_FALSE(none);

  names.push_back({true, "Spruce Grouse", "Canachites", "canadensis"});
  SpeciesNode* added = AddMasterEntry(state, ui, services, Node("Grouse"), kSpeciesEntry);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(modes, std::vector<int>{0});
  // Mode 0 is the species form; the limits are 36 for the English name and 24 each for genus and
  // epithet.
  EXPECT_EQ(maxima, (std::array<int, 3>{36, 24, 24}));
  EXPECT_EQ(added->record.species_number, 30);
  EXPECT_EQ(added->prev, Node("Grouse"));
  EXPECT_EQ(added->record.seen_mark, ' ');
  // aba_species 0 keeps the new species off the North America list, which is why that list stays
  // at 5 rows and the message below says how to place it there.
  EXPECT_EQ(added->record.aba_species, 0);
  EXPECT_EQ(Names(state.WorldList),
            (std::vector<std::string>{"Ducks", "Wood Duck", "Mandarin Duck", "Grouse",
                                      "Spruce Grouse", "Ruffed Grouse"}));
  EXPECT_EQ(Names(state.NAList).size(), 5u);  // not on the North America list
  EXPECT_TRUE(state.MasterChanged && state.MasterDirty);
  EXPECT_EQ(state.SpeciesCount, 4);
  // Finding number 30 shows the add also entered the new species in the number lookup.
  EXPECT_EQ(FindMasterRecord(state, ui, 30), added);
  EXPECT_EQ(state.WorldList.head()->line_number, 1);
  EXPECT_EQ(state.WorldList.tail()->line_number, 6);
  EXPECT_EQ(ui.Texts("mess"), std::vector<std::string>{
                                  "To place the bird in the N.A. list, you need to\n\radd it to a "
                                  "state checklist with \"State CL.\""});
  EXPECT_EQ(events.told, std::vector<std::string>{"edited"});
}

TEST_F(MasterEdit, AtTheTailTheListEndsWithTheNewEntry) {
  Make({Family("Ducks", "ANSERIFORMES", "ANATIDAE"), Species(812, "Wood Duck")});
  names.push_back({true, "Late Duck", "Anas", "sera"});
  // Adding after the last row: 812 has nothing after it, so 820 is chosen, and both ListTail and
  // the list's own tail must move to the new node.
  SpeciesNode* added = AddMasterEntry(state, ui, services, state.ListTail, kSpeciesEntry);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->record.species_number, 820);
  EXPECT_EQ(state.ListTail, added);
  EXPECT_EQ(state.WorldList.tail(), added);
  EXPECT_TRUE(LinksHold(state.WorldList));

  names.push_back({true, "Geese", "ANSERIFORMES", "ANSERINAE"});
  // A heading takes mode 1 of the name window and number 0; its second name field holds the order,
  // stored in genus, and SpeciesCount stays at the two species.
  SpeciesNode* family = AddMasterEntry(state, ui, services, state.ListTail, kFamilyEntry);
  ASSERT_NE(family, nullptr);
  EXPECT_EQ(modes.back(), 1);
  EXPECT_EQ(family->record.species_number, 0);
  EXPECT_EQ(family->record.genus, "ANSERIFORMES");
  EXPECT_EQ(state.ListTail, family);
  EXPECT_EQ(state.SpeciesCount, 2);
}

TEST_F(MasterEdit, RefusalsAndACancelledNameChangeNothing) {
  Make({Family("Ducks", "ANSERIFORMES", "ANATIDAE"), Species(10, "Wood Duck"),
        Species(11, "Mandarin Duck"), Species(20, "Teal")});
  const std::string no_number = "Can't add a record here.  No open species number.";
  struct Case {
    const char* after;
    MasterEntryKind kind;
    bool refused;  // with the message; otherwise the name window is cancelled
  } cases[] = {
      {"Ducks", kSpeciesEntry, true},      // the head
      {"Ducks", kFamilyEntry, true},       // the head
      {"Wood Duck", kSpeciesEntry, true},  // 10 and 11 are neighbours
      {"Wood Duck", kFamilyEntry, false},  // allowed after the first entry
      {"Mandarin Duck", kSpeciesEntry, false},
  };
  for (const Case& c : cases) {
    ui.shown.clear();
    modes.clear();
    // Each try queues a cancelling answer; a refusal comes before the name window opens, so the
    // unused answer is cleared at the end of the pass.
    names.push_back({false, "", "", ""});
    EXPECT_EQ(AddMasterEntry(state, ui, services, Node(c.after), c.kind), nullptr) << c.after;
    EXPECT_EQ(ui.Texts("mess"),
              c.refused ? std::vector<std::string>{no_number} : std::vector<std::string>{})
        << c.after;
    // Only refused rows skip the window: after Wood Duck (10) a species has no number because
    // Mandarin Duck is 11, while a heading needs none.
    EXPECT_EQ(modes.empty(), c.refused) << c.after;
    names.clear();
  }
  EXPECT_EQ(state.WorldList.size(), 4);
  EXPECT_FALSE(state.MasterChanged);
  EXPECT_TRUE(events.told.empty());
}

TEST_F(MasterEdit, DeletedSpeciesLeavesAllThreeLists) {
  // Mandarin Duck is made with false and so stays off the North America list, which holds the
  // heading, Wood Duck and Teal.
  Make({Family("Ducks", "ANSERIFORMES", "ANATIDAE"), Species(10, "Wood Duck"),
        Species(20, "Mandarin Duck", false), Species(30, "Teal")},
       {10, 30});
  ASSERT_EQ(state.NAList.size(), 3);  // the heading and two species
  // Yes to the delete question, which is asked with No as the default; the default flag is cleared
  // afterwards.
  ui.answers.push_back(true);
  // Teal is the last row of all three lists, so each list's tail has to move back to the row
  // before it.
  EXPECT_EQ(DeleteMasterEntry(state, ui, Node("Teal"), false), DeleteOutcome::kDeleted);
  EXPECT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, "OK to  D E L E T E  Teal?");
  EXPECT_TRUE(ui.shown[0].no_default);
  EXPECT_FALSE(ui.ConfirmNoDefault);
  EXPECT_EQ(Names(state.WorldList),
            (std::vector<std::string>{"Ducks", "Wood Duck", "Mandarin Duck"}));
  EXPECT_EQ(Names(state.NAList), (std::vector<std::string>{"Ducks", "Wood Duck"}));
  EXPECT_EQ(Names(state.CLList), std::vector<std::string>{"Wood Duck"});
  // The tail moved back in every list, and both pointers of the state with it.
  EXPECT_EQ(state.ListTail, Node("Mandarin Duck"));
  for (const SpeciesList* list : {&state.WorldList, &state.NAList, &state.CLList})
    EXPECT_TRUE(LinksHold(*list));
  EXPECT_EQ(events.removed.size(), 3u);
  EXPECT_EQ(events.told.back(), "edited");
  EXPECT_EQ(state.NANodeCount, 2);
  EXPECT_EQ(state.NASpeciesCount, 1);
  EXPECT_EQ(state.CLListCount, 1);
  EXPECT_EQ(state.SpeciesCount, 2);
  EXPECT_TRUE(state.MasterChanged && state.MasterDirty);
  EXPECT_EQ(state.MasterIndex.count(30), 0u);

  // Back to World mode after the North America list: it ends at the new tail.
  SetNorthAmericaMode(state);
  SetWorldMode(state);
  EXPECT_EQ(state.ListTail, Node("Mandarin Duck"));
}

TEST_F(MasterEdit, DeletingAHeadingWarnsAndTakesItsCopy) {
  Make({Family("Ducks", "ANSERIFORMES", "ANATIDAE"), Species(10, "Wood Duck"),
        Family("Grouse", "GALLIFORMES", "PHASIANIDAE"), Species(30, "Ruffed Grouse")});
  ui.answers.push_back(true);
  // Besides the question, deleting a heading gives the Jump Tables caution and removes the
  // heading's North America copy, while the species under it stay.
  EXPECT_EQ(DeleteMasterEntry(state, ui, Node("Grouse"), false), DeleteOutcome::kDeleted);
  EXPECT_EQ(ui.Texts("mess"),
            std::vector<std::string>{"Caution: deleting family names can affect the Jump Tables"});
  EXPECT_EQ(Names(state.NAList), (std::vector<std::string>{"Ducks", "Wood Duck", "Ruffed Grouse"}));
}

TEST_F(MasterEdit, RefusedAndDeclinedDeletions) {
  MasterRecType seen = Species(10, "Wood Duck");
  seen.seen_mark = '*';
  Make({Family("Ducks", "ANSERIFORMES", "ANATIDAE"), seen, Species(20, "Teal")});
  // The head and a species marked seen are refused with a message and without a question.
  EXPECT_EQ(DeleteMasterEntry(state, ui, Node("Ducks"), false), DeleteOutcome::kRefused);
  EXPECT_EQ(ui.Texts("mess"),
            (std::vector<std::string>{"You can't delete the first item in the list",
                                      "You may want to rename it, instead."}));
  ui.shown.clear();
  EXPECT_EQ(DeleteMasterEntry(state, ui, Node("Wood Duck"), false), DeleteOutcome::kRefused);
  EXPECT_EQ(ui.Texts("mess"),
            std::vector<std::string>{"Records are assigned to this species - can't delete it.\n\r"
                                     "Delete or re-assign the records first."});
  ui.shown.clear();
  // During a family deletion the seen species stays, and nothing is asked.
  EXPECT_EQ(DeleteMasterEntry(state, ui, Node("Wood Duck"), true), DeleteOutcome::kKept);
  EXPECT_TRUE(ui.shown.empty());
  ui.answers.push_back(false);
  // With No the species stays, and nothing is marked changed or removed.
  EXPECT_EQ(DeleteMasterEntry(state, ui, Node("Teal"), false), DeleteOutcome::kCancelled);
  EXPECT_EQ(state.WorldList.size(), 3);
  EXPECT_FALSE(state.MasterChanged);
  EXPECT_TRUE(events.removed.empty());
  // A family deletion asks nothing, so the No default is not left waiting.
  EXPECT_EQ(DeleteMasterEntry(state, ui, Node("Teal"), true), DeleteOutcome::kDeleted);
  EXPECT_FALSE(ui.ConfirmNoDefault);
}

TEST_F(MasterEdit, NameEditsReachTheOtherLists) {
  // Two headings share the name Ducks, and both species are on the checklist too.
  Make({Family("Ducks", "ANSERIFORMES", "ANATIDAE"), Species(10, "Wood Duck"),
        Family("Ducks", "ANSERIFORMES", "ANATIDAE"), Species(20, "Teal")},
       {10, 20});
  SetNorthAmericaMode(state);
  SpeciesNode* edited = state.NAList.head()->next;  // Wood Duck
  edited->record.english_name = "Carolina Duck";
  edited->record.genus = "Aix";
  // Edited in the North America list, passing the old name and true: the World row gets the new
  // name and genus, the checklist copy the new name.
  PropagateNameEdit(state, *edited, "Wood Duck", true);
  EXPECT_EQ(Node("Carolina Duck")->record.genus, "Aix");
  EXPECT_EQ(state.CLList.head()->record.english_name, "Carolina Duck");

  // A family row: the first row of that name in each other list, only.
  SetWorldMode(state);
  SpeciesNode* family = state.WorldList.head();
  family->record.english_name = "Waterfowl";
  // With false only the first row named Ducks in the North America list is renamed; the second
  // heading keeps its name.
  PropagateNameEdit(state, *family, "Ducks", false);
  EXPECT_EQ(Names(state.NAList),
            (std::vector<std::string>{"Waterfowl", "Carolina Duck", "Ducks", "Teal"}));
}

TEST_F(MasterEdit, SlotWordsAreCopiedToTheOtherList) {
  Make({Family("Ducks", "ANSERIFORMES", "ANATIDAE"), Species(10, "Wood Duck")}, {10});
  // In World mode the slot word goes to the North America copy, in North America mode to the World
  // copy, and in checklist mode to neither, so both keep their earlier values.
  CopySlotBitsToOtherList(state, 10, 0x0008);
  EXPECT_EQ(state.NAList.tail()->record.checklist_bits, 0x0008);
  SetNorthAmericaMode(state);
  CopySlotBitsToOtherList(state, 10, 0x0010);
  EXPECT_EQ(state.WorldList.tail()->record.checklist_bits, 0x0010);
  SetChecklistMode(state);
  CopySlotBitsToOtherList(state, 10, 0x0020);
  EXPECT_EQ(state.WorldList.tail()->record.checklist_bits, 0x0010);
  EXPECT_EQ(state.NAList.tail()->record.checklist_bits, 0x0008);
}

class StateMarks : public MasterEdit {
 protected:
  // The checklist of Ohio (state 40 of the table) in slot 2.
  void SetUp() override {
    MasterEdit::SetUp();
    // Ohio is both state 40 and place 1400, the open checklist, whose slot is bit 2; Wood Duck has
    // that bit set, Teal does not but has every bit of state_bits_high set.
    state.StateNames[40] = "Ohio";
    state.Places[1400].place_number = 1400;
    state.Places[1400].name = "Ohio";
    state.CLPlace = 1400;
    state.CLName = "Ohio";
    state.CLBit = 2;
    MasterRecType on = Species(10, "Wood Duck");
    on.checklist_bits = 0x0004;
    MasterRecType off = Species(20, "Teal");
    off.state_bits_high = 0xFFFFFFFFu;
    Make({Family("Ducks", "ANSERIFORMES", "ANATIDAE"), on, off});
  }
  // Bit 7 of state_bits_high is the bit these tests expect state 40 to use.
  static bool Bit40(const SpeciesNode* node) { return (node->record.state_bits_high >> 7) & 1u; }
};

TEST_F(StateMarks, YesMakesTheStateBitsFollowTheChecklist) {
  ui.answers.push_back(true);
  // Yes copies the checklist slot into the state bit in both the World and North America lists:
  // Wood Duck's is set and Teal's cleared, 0xFFFFFFFF becoming 0xFFFFFF7F.
  EXPECT_TRUE(TransferStateMarks(state, ui));
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, "OK to transfer changes to PERMANENT Ohio checklist? (Y/N) ");
  EXPECT_TRUE(ui.shown[0].no_default);
  for (const SpeciesList* list : {&state.WorldList, &state.NAList}) {
    EXPECT_TRUE(Bit40(list->head()->next)) << "Wood Duck";
    EXPECT_FALSE(Bit40(list->tail())) << "Teal";
    EXPECT_EQ(list->tail()->record.state_bits_high, 0xFFFFFF7Fu);
  }
  EXPECT_TRUE(state.MasterChanged && state.MasterDirty);
}

TEST_F(StateMarks, NoOrAPlaceThatIsNoStateLeavesEveryBit) {
  ui.answers.push_back(false);
  EXPECT_FALSE(TransferStateMarks(state, ui));
  EXPECT_FALSE(Bit40(Node("Wood Duck")));
  EXPECT_TRUE(Bit40(Node("Teal")));
  EXPECT_FALSE(ui.ConfirmNoDefault);
  ui.shown.clear();
  // Once the place no longer bears a state's name, the transfer returns false without asking and
  // leaves MasterChanged false.
  state.Places[1400].name = "Lake Erie";
  EXPECT_FALSE(TransferStateMarks(state, ui));
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_FALSE(ui.ConfirmNoDefault);
  EXPECT_FALSE(state.MasterChanged);
}

}  // namespace
}  // namespace quillo
