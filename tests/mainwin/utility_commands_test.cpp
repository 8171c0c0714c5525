// The guards of the Utilities menu's sighting-file maintenance.
#include "mainwin/utility_commands.h"

#include <gtest/gtest.h>

#include "core/io/file_names.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

class UtilityCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.FormsReady = true;
    state.DataDir = dir.path();
    hooks.ReleaseFixes = [this] { ++released; };
    hooks.RedrawList = [this] { ++redrawn; };
  }
  test::TempDir dir;
  AppState state;
  test::ScriptedUi ui;
  // No sighting file there: a pass that ran would report it.
  SightingFile sightings{ui, (dir.path() / file_names::kSightings).string()};
  UtilityHooks hooks;
  int released = 0;
  int redrawn = 0;
};

TEST_F(UtilityCommandsTest, RebuildReleasesTheFixesButWaitsWhileTheListIsBusy) {
  for (bool picking : {true, false}) {
    SCOPED_TRACE(picking ? "picking" : "marking");
    state.ListPickMode = picking;
    state.CLMarking = !picking;
    released = 0;
    RebuildIndexesCommand(state, ui, sightings, hooks);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(redrawn, 0);
    EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
    EXPECT_TRUE(ui.busy_history.empty());
  }
}

TEST_F(UtilityCommandsTest, DuplicatesAndCertifyWantWorldMode) {
  state.ListMode = kNorthAmericaMode;
  FindDuplicatesCommand(state, ui, sightings, hooks);
  EXPECT_EQ(ui.LastText(), "Please switch to World mode first");
  ChecklistServices checklists;
  int certified = 0;
  checklists.CertifyDataSet = [&certified](AppState&, UiServices&) { return ++certified > 0; };
  CertifyDataSetCommand(state, ui, sightings, checklists, hooks);
  EXPECT_EQ(ui.LastText(), "Run Certify in World mode only - press Switch.");
  EXPECT_EQ(certified, 0);
  EXPECT_EQ(ui.shown.size(), 2u);
}

}  // namespace
}  // namespace quillo
