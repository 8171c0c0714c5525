// The Edit menu, the Delete key, "Set Checklist Markers" and the red X of
// the main window, through their logic.
#include "mainwin/master_edit_commands.h"

#include <gtest/gtest.h>

#include <deque>

#include "core/files/master_file.h"
#include "core/files/sighting_file.h"
#include "core/files/states.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/rules/taxon_lists.h"
#include "engine/isam.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

MasterRecType Row(int number, const std::string& name, bool seen = false) {
  MasterRecType record;
  record.species_number = static_cast<int16_t>(number);
  record.english_name = name;
  record.aba_species = 1;
  record.seen_mark = seen ? '*' : ' ';
  return record;
}

class MasterEditCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.FormsReady = true;
    checklists.EditBirdName = [this](std::string& english, int, std::string& genus, int,
                                     std::string& epithet, int, int mode) {
      modes.push_back(mode);
      if (!rename) return false;
      english = *rename;
      genus = "Newgenus";
      epithet = epithet + "x";
      return true;
    };
    int line = 0;
    for (const MasterRecType& record :
         {Row(0, "Ducks"), Row(10, "Wood Duck"), Row(20, "Teal"), Row(0, "Grouse"),
          Row(30, "Ruffed Grouse", true), Row(40, "Spruce Grouse"), Row(0, "Hawks"),
          Row(50, "Bald Eagle")}) {
      state.WorldList.Append(record, static_cast<int16_t>(++line));
      state.NAList.Append(record, static_cast<int16_t>(line));
      if (record.species_number == 10) state.CLList.Append(record, 1);
    }
    SetWorldMode(state);
    view.MasterLoaded();
    state.DataDir = folder.path();
  }
  // Whether "MASTER.QLO" holds the World list as it stands, byte for byte.
  bool FileHoldsList() const {
    std::string bytes;
    return ReadWholeFile(state.DataDir / file_names::kMaster, bytes) &&
           bytes == MasterFileBytes(state.WorldList);
  }
  SpeciesNode* Node(const std::string& name) {
    for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
      if (node->record.english_name == name) return node;
    return nullptr;
  }
  std::vector<std::string> WorldNames() {
    std::vector<std::string> names;
    for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
      names.push_back(node->record.english_name);
    return names;
  }

  test::TempDir folder;
  AppState state;
  test::ScriptedUi ui;
  ChecklistServices checklists;
  SpeciesListView view{state};
  std::optional<std::string> rename;
  std::vector<int> modes;
};

// Each of the four commands runs in each of four situations on a fresh command object. Only North
// America mode and an invoked checklist produce the refusal message. Picking and marking stay
// silent, yet still ask nothing, never open the name window and leave all eight World rows in
// place.
TEST_F(MasterEditCommandsTest, EveryDeleteAndAddHonoursTheSameGuards) {
  using Command = void (MasterEditCommands::*)();
  struct Case {
    const char* what;
    Command command;
    const char* refusal;
  } commands[] = {
      {"add species", &MasterEditCommands::AddSpeciesClick,
       "Add Species only in World mode, no checklist invoked"},
      {"add family", &MasterEditCommands::AddFamilyClick,
       "Add Family only in World mode, no checklist invoked"},
      {"delete item", &MasterEditCommands::DeleteClick,
       "Delete species in World mode, no checklist selected, only."},
      {"delete key", &MasterEditCommands::DeleteByKey,
       "Delete species in World mode, no checklist selected, only."},
  };
  enum Situation { kNorthAmerica, kInvoked, kPicking, kMarking };
  for (const Case& c : commands) {
    for (Situation situation : {kNorthAmerica, kInvoked, kPicking, kMarking}) {
      SetWorldMode(state);
      state.CLInvoked = situation == kInvoked;
      state.ListPickMode = situation == kPicking;
      state.CLMarking = situation == kMarking;
      // North America mode is set after the flags, so that case also clears any flags set above
      // it; its cursor is the second NA row, Wood Duck.
      if (situation == kNorthAmerica) SetNorthAmericaMode(state);
      view.SetCursor(situation == kNorthAmerica ? state.NAList.head()->next : Node("Wood Duck"));
      ui.shown.clear();
      MasterEditCommands commands(state, ui, checklists, view);
      (commands.*c.command)();
      const bool refused = situation == kNorthAmerica || situation == kInvoked;
      EXPECT_EQ(ui.Texts("mess"),
                refused ? std::vector<std::string>{c.refusal} : std::vector<std::string>{})
          << c.what << " " << situation;
      EXPECT_TRUE(ui.Texts("confirm").empty()) << c.what << " " << situation;
      // The add commands never reach EditBirdName in any situation, so `modes` stays empty across
      // all sixteen runs.
      EXPECT_TRUE(modes.empty()) << c.what;
      EXPECT_EQ(state.WorldList.size(), 8) << c.what;
    }
  }
}

// The warning counts as asked only after a yes: a refused warning shows nothing further and leaves
// MassDeleteAsked false. Only FormActivate clears it again once it has been granted.
TEST_F(MasterEditCommandsTest, DeleteKeyWarnsOncePerActivation) {
  MasterEditCommands commands(state, ui, checklists, view);
  view.SetCursor(Node("Teal"));
  ui.answers = {false};
  commands.DeleteByKey();
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text,
            "Use DELETE key to mass DELETE species?\n\r(This is REALLY dangerous)");
  EXPECT_TRUE(ui.shown[0].no_default);
  EXPECT_FALSE(commands.MassDeleteAsked());

  ui.shown.clear();
  view.SetCursor(Node("Wood Duck"));
  ui.answers = {true, true, true};
  // With the answers true, true, true, the first call uses two of them and the second uses one.
  // Wood Duck was the only checklist row, so its delete also empties CLList.
  commands.DeleteByKey();  // the warning, then the species' own question
  commands.DeleteByKey();  // the cursor moved on to the next row: its question only
  EXPECT_EQ(ui.Texts("confirm"),
            (std::vector<std::string>{
                "Use DELETE key to mass DELETE species?\n\r(This is REALLY dangerous)",
                "OK to  D E L E T E  Wood Duck?", "OK to  D E L E T E  Teal?"}));
  EXPECT_EQ(WorldNames(), (std::vector<std::string>{"Ducks", "Grouse", "Ruffed Grouse",
                                                    "Spruce Grouse", "Hawks", "Bald Eagle"}));
  EXPECT_TRUE(state.CLList.empty());
  commands.FormActivate();
  EXPECT_FALSE(commands.MassDeleteAsked());
}

// A heading asks three family questions beyond the mass-delete warning, and each one is asked with
// no default answer. Grouse and Spruce Grouse go, Ruffed Grouse stays because it is marked seen,
// and NAList drops from eight to six as well.
TEST_F(MasterEditCommandsTest, DeleteKeyOnAHeadingTakesItsFamilyButSeenSpecies) {
  MasterEditCommands commands(state, ui, checklists, view);
  view.SetCursor(Node("Grouse"));
  ui.answers = {true, true, true, true};
  commands.DeleteByKey();
  EXPECT_EQ(ui.Texts("confirm"),
            (std::vector<std::string>{
                "Use DELETE key to mass DELETE species?\n\r(This is REALLY dangerous)",
                "DELETE ENTIRE FAMILY OF BIRDS?\n\r(This is REALLY dangerous!)",
                "Are you really sure you want to do this?", "OK to  D E L E T E  Grouse?"}));
  for (const auto& shown : ui.shown) EXPECT_TRUE(shown.kind != "confirm" || shown.no_default);
  // Both the global no-default flag and FamilyDeleting must be back to false once the family
  // delete ends.
  EXPECT_FALSE(ui.ConfirmNoDefault);
  EXPECT_FALSE(commands.FamilyDeleting());
  EXPECT_EQ(WorldNames(), (std::vector<std::string>{"Ducks", "Wood Duck", "Teal", "Ruffed Grouse",
                                                    "Hawks", "Bald Eagle"}));
  EXPECT_EQ(state.NAList.size(), 6);
}

// A seen ninth row is added to the World list only, then the view is told the list changed.
// Deleting the last family, Hawks, removes Hawks and Bald Eagle, keeps Steller's Eagle and must
// leave ListTail on that kept row.
TEST_F(MasterEditCommandsTest, AFamilyAtTheEndWithASeenLastSpeciesEnds) {
  MasterRecType last = Row(60, "Steller's Eagle", true);
  state.WorldList.Append(last, 9);
  SetWorldMode(state);
  view.ListEdited();
  MasterEditCommands commands(state, ui, checklists, view);
  view.SetCursor(Node("Hawks"));
  ui.answers = {true, true, true, true};
  commands.DeleteByKey();
  EXPECT_EQ(state.ListTail, Node("Steller's Eagle"));
  EXPECT_EQ(Node("Bald Eagle"), nullptr);
  EXPECT_EQ(Node("Hawks"), nullptr);
}

// Checklist mode refuses the edit before the name window opens. A cancelled edit records mode 2
// for a species row and changes nothing.
TEST_F(MasterEditCommandsTest, NamesAreEditedInWorldOrNorthAmericaMode) {
  MasterEditCommands commands(state, ui, checklists, view);
  state.CLList.Append(Row(0, "x"), 2);
  SetChecklistMode(state);
  view.SetCursor(state.CLList.head());
  commands.EditClick();
  EXPECT_EQ(ui.Texts("mess"),
            std::vector<std::string>{"Please edit in World or NA mode, not Checklist mode."});
  EXPECT_TRUE(modes.empty());

  SetNorthAmericaMode(state);
  view.SetCursor(state.NAList.head()->next);
  commands.EditClick();  // cancelled
  EXPECT_EQ(modes, std::vector<int>{2});
  EXPECT_FALSE(state.MasterChanged);

  // A rename of Wood Duck reaches the NA row, the World row's genus and the checklist copy, and is
  // saved with no dirty flag left.
  rename = "Carolina Duck";
  commands.EditClick();
  EXPECT_EQ(state.NAList.head()->next->record.english_name, "Carolina Duck");
  EXPECT_EQ(Node("Carolina Duck")->record.genus, "Newgenus");
  EXPECT_EQ(state.CLList.head()->record.english_name, "Carolina Duck");
  EXPECT_FALSE(state.MasterChanged || state.MasterDirty);
  EXPECT_TRUE(FileHoldsList());

  ui.shown.clear();
  // The NA head is the Ducks heading; editing it uses mode 3 and shows the Jump Tables caution.
  view.SetCursor(state.NAList.head());
  rename = "Waterfowl";
  commands.EditClick();
  EXPECT_EQ(modes.back(), 3);
  EXPECT_EQ(ui.Texts("mess"),
            std::vector<std::string>{"Caution: changing family names can affect the Jump Tables"});
  EXPECT_EQ(state.WorldList.head()->record.english_name, "Waterfowl");
}

// What the list shows is what is stored: a rename, an add and a delete each
// reach MASTER.QLO as they are made, so a kill or a power cut loses none.
TEST_F(MasterEditCommandsTest, EveryEditIsInTheMasterFileAtOnce) {
  // Each step uses the same command object in turn, so later cursors find rows as the earlier
  // steps left them.
  MasterEditCommands commands(state, ui, checklists, view);
  struct Step {
    const char* what;
    const char* cursor;
    void (MasterEditCommands::*command)();
    const char* name;  // what the name window is given back
    std::deque<bool> answers;
  };
  // The empty names only matter for the deletes, which never open the name window. The family
  // delete needs four yeses: the first DeleteByKey of this object asks the mass-delete warning,
  // then the three family questions.
  const Step steps[] = {
      {"a rename", "Teal", &MasterEditCommands::EditClick, "Green-winged Teal", {}},
      {"a species added", "Wood Duck", &MasterEditCommands::AddSpeciesClick, "Mandarin Duck", {}},
      {"a family added", "Spruce Grouse", &MasterEditCommands::AddFamilyClick, "Eagles", {}},
      {"a species deleted", "Bald Eagle", &MasterEditCommands::DeleteClick, "", {true}},
      {"a family deleted",
       "Grouse",
       &MasterEditCommands::DeleteByKey,
       "",
       {true, true, true, true}},
  };
  std::string before = MasterFileBytes(state.WorldList);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    view.SetCursor(Node(step.cursor));
    rename = step.name;
    ui.answers = step.answers;
    (commands.*step.command)();
    // Comparing with the previous step's bytes proves each step changed the list, not only that
    // the file matches it.
    EXPECT_NE(MasterFileBytes(state.WorldList), before) << "nothing changed";
    before = MasterFileBytes(state.WorldList);
    EXPECT_FALSE(state.MasterChanged || state.MasterDirty);
    EXPECT_TRUE(FileHoldsList());
  }
  // None of these edits turns on the busy indicator.
  EXPECT_TRUE(ui.busy_history.empty());
}

TEST_F(MasterEditCommandsTest, RedXEndsAPickOrAMarking) {
  int criteria_shown = 0, marking_ended = 0;
  // The first callback must run when a pick ends and the second when a marking ends; the third is
  // left empty.
  MasterEditCommands commands(state, ui, checklists, view,
                              {[&] { ++criteria_shown; }, [&] { ++marking_ended; }, {}});
  state.ListPickMode = true;
  state.PickedNode = Node("Teal");
  commands.AbortButtonClick();
  EXPECT_EQ(state.PickedNode, nullptr);
  EXPECT_EQ(criteria_shown, 1);
  EXPECT_EQ(marking_ended, 0);

  // Marking without a toggled mark: nothing is recomputed.
  state.ListPickMode = false;
  state.CLMarking = true;
  // The 51-character name comes back in the message cut to its first 47 characters, ending in "on
  // an".
  state.CLName = "A checklist whose name runs on and on and on and on";
  commands.AbortButtonClick();
  EXPECT_FALSE(state.CLMarking);
  EXPECT_EQ(marking_ended, 1);
  EXPECT_EQ(ui.Texts("mess"),
            std::vector<std::string>{"A checklist whose name runs on and on and on an"});
  EXPECT_TRUE(ui.busy_history.empty());
}

// The fixture adds a running ISAM engine, an empty sightings file and a state checklist in slot 1,
// marked with toggled marks. Places 1351 and 901 are named Texas and Harris so both a state and a
// county checklist can be named.
class MarkingWithRecords : public MasterEditCommandsTest {
 protected:
  void SetUp() override {
    MasterEditCommandsTest::SetUp();
    ASSERT_GT(engine::IsamStart(0, 24), 0);
    // DataDir moves to this fixture's folder, so FileHoldsList and the sightings file both use it.
    state.DataDir = dir.path();
    SightingFile file(ui, (dir / file_names::kSightings).string());
    ASSERT_TRUE(file.CreateSightingFile());
    file.CloseSF();
    state.StateNames[StateCodeIndex("TX")] = "Texas";
    for (auto [slot, name] : {std::pair{1351, "Texas"}, {901, "Harris"}}) {
      state.Places[slot].place_number = static_cast<int16_t>(slot);
      state.Places[slot].name = name;
    }
    state.CheckSlots[1] = {1351, 1};
    state.CLSlot = 1;
    state.CLBit = 1;
    state.CLMarking = true;
    state.MarksToggled = true;
    state.CLName = "Texas";
    // Teal alone carries a checklist bit, so after a transfer only Teal should gain the state bit.
    Node("Teal")->record.checklist_bits = 0x0002;
  }
  // The engine started in SetUp is stopped here even when a test fails midway.
  void TearDown() override { engine::IsamStop(); }
  test::TempDir dir;
};

// For the county place 901 the marking ends without the transfer question, but the busy indicator
// still turns on and then off.
TEST_F(MarkingWithRecords, AStateChecklistOffersTheTransferACountyNever) {
  MasterEditCommands commands(state, ui, checklists, view);
  state.CLPlace = 901;
  commands.AbortButtonClick();
  EXPECT_TRUE(ui.Texts("confirm").empty());
  EXPECT_EQ(ui.busy_history, (std::vector<bool>{true, false}));

  // The first red X ended the marking, so it is set again before trying the state place.
  state.CLMarking = true;
  state.CLPlace = 1351;
  ui.answers = {true};
  commands.AbortButtonClick();
  EXPECT_EQ(
      ui.Texts("confirm"),
      std::vector<std::string>{"OK to transfer changes to PERMANENT Texas checklist? (Y/N) "});
  // The test takes Texas's state index to be 33 or more, so it reads the bit from state_bits_high
  // shifted by texas - 33.
  const int texas = StateCodeIndex("TX");  // a bit of the high word
  EXPECT_TRUE((Node("Teal")->record.state_bits_high >> (texas - 33)) & 1u);
  EXPECT_FALSE((Node("Wood Duck")->record.state_bits_high >> (texas - 33)) & 1u);
  // The transferred bits are kept at once.
  EXPECT_TRUE(FileHoldsList());
}

}  // namespace
}  // namespace quillo
