// What the windows show as done is stored as it is done: a run killed with
// the places window open after an add or a delete, after a ticked option or
// after an edit of the master checklist, and the next start finds each.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QLabel>
#include <csignal>
#include <functional>
#include <string>

#include "core/files/master_file.h"
#include "core/files/options.h"
#include "core/files/places_file.h"
#include "core/files/states.h"
#include "core/rules/place_levels.h"
#include "core/rules/taxon_lists.h"
#include "engine/isam.h"
#include "entry/places_editor.h"
#include "mainwin/bird_list_view.h"
#include "mainwin/main_window.h"
#include "mainwin/master_edit_commands.h"
#include "mainwin/menu_commands.h"
#include "tests/support/sample_home_opening.h"
#include "tests/support/scripted_nation_picker.h"
#include "tests/support/scripted_ui.h"

namespace quillo {
namespace {

class KeptAtOnce : public test::SampleHomeOpening {
 protected:
  // A child run of the sample data set, as far as the opening leaves it
  // (the settings say the run has not ended), does `work` and is killed
  // before anything else runs: no window closes, no File > Exit.
  void KilledAfter(const std::function<void(AppState&, test::ScriptedUi&)>& work) {
    Stop();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      engine::IsamStop();
      engine::IsamStart(0, 24);
      AppState run;
      run.ProgDir = home();
      run.DataDir = data();
      test::ScriptedUi quiet;
      quiet.FormsReady = true;
      LoadOptions(run, quiet);
      run.Options.ProperExit = false;
      if (!SaveOptions(run, quiet) || !LoadPlaces(run, quiet) || !LoadMaster(run, quiet)) _exit(2);
      LoadStateNames(run, quiet);
      BuildStateIndex(run);
      SetWorldMode(run);
      work(run, quiet);
      ::raise(SIGKILL);
      _exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  }

  // The places window's work in the child: open on the Sites page, `act`,
  // and the window still open when the run is killed.
  void KilledWithPlacesOpen(const std::function<void(PlacesEditor&, test::ScriptedUi&)>& act,
                            const std::string& typed_name = {}) {
    KilledAfter([&](AppState& run, test::ScriptedUi& quiet) {
      test::ScriptedNationPicker nations;
      PlacesEditorHooks hooks;
      hooks.GetPlaceName = [typed_name](const std::string&) { return typed_name; };
      run.Options.PlaceSelectPage = 0;
      PlacesEditor editor(run, quiet, nations, hooks);
      editor.Open();
      act(editor, quiet);
    });
  }

  // The slot of the site named so in the table the next start loaded; 0
  // when there is none.
  int SiteSlot(const std::string& name) const {
    for (int slot = LevelFirstSlot(1); slot <= LevelLastSlot(1); ++slot)
      if (state->Places[slot].name == name) return slot;
    return 0;
  }
};

TEST_F(KeptAtOnce, APlaceAddedWithThePlacesWindowOpenOutlivesAKill) {
  KilledWithPlacesOpen([](PlacesEditor& editor, test::ScriptedUi&) { editor.Add(); },
                       "Killdeer Flats");
  ASSERT_TRUE(Start()) << ui.LastText();
  EXPECT_NE(SiteSlot("Killdeer Flats"), 0);
}

TEST_F(KeptAtOnce, APlaceDeletedWithThePlacesWindowOpenStaysDeleted) {
  // A site of its own, added and closed in an earlier run.
  KilledWithPlacesOpen(
      [](PlacesEditor& editor, test::ScriptedUi&) {
        editor.Add();
        editor.Close();
      },
      "Killdeer Flats");
  KilledWithPlacesOpen([](PlacesEditor& editor, test::ScriptedUi& quiet) {
    for (int column = 0; column < PlacesEditor::kColumns; ++column)
      for (int row = 0; row < PlacesEditor::kRows; ++row)
        if (editor.Cell(column, row).text == "  Killdeer Flats") editor.SelectCell(column, row);
    quiet.answers = {true};
    editor.Delete();
  });
  ASSERT_TRUE(Start()) << ui.LastText();
  EXPECT_EQ(SiteSlot("Killdeer Flats"), 0);
}

TEST_F(KeptAtOnce, ATickedOptionOutlivesAKill) {
  KilledAfter([](AppState& run, test::ScriptedUi& quiet) {
    ToggleOption(run, quiet, TickedOption::kShowBirdNumbers);
  });
  ASSERT_TRUE(Start()) << ui.LastText();
  EXPECT_TRUE(state->Options.ShowBirdNumbers);
  EXPECT_TRUE(window->ShowBirdNumbers1->isChecked());
  EXPECT_FALSE(window->NumberPanel->isHidden());
}

TEST_F(KeptAtOnce, AMasterChecklistEditOutlivesAKill) {
  KilledAfter([](AppState& run, test::ScriptedUi& quiet) {
    SpeciesListView view(run);
    view.MasterLoaded();
    view.SetCursor(run.WorldList.head()->next);
    ChecklistServices checklists;
    checklists.EditBirdName = [](std::string& english, int, std::string&, int, std::string&, int,
                                 int) {
      english = "Renamed Before The Kill";
      return true;
    };
    MasterEditCommands commands(run, quiet, checklists, view);
    commands.EditClick();
  });
  ASSERT_TRUE(Start()) << ui.LastText();
  EXPECT_EQ(state->WorldList.head()->next->record.english_name, "Renamed Before The Kill");
}

}  // namespace
}  // namespace quillo
