// The guards of the Utilities menu's sighting-file maintenance.
#include "mainwin/utility_commands.h"

#include <gtest/gtest.h>

#include "core/io/file_names.h"
#include "core/rules/taxon_lists.h"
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

// Certification rewrites the sighting file and cannot be stopped once under
// way: it says so and asks before it starts; No leaves everything as it was.
TEST_F(UtilityCommandsTest, CertifySaysItCannotBeStoppedAndAsksBeforeItStarts) {
  SetWorldMode(state);
  ChecklistServices checklists;
  int certified = 0;
  checklists.CertifyDataSet = [&certified](AppState&, UiServices&) { return ++certified > 0; };
  ui.answers = {false};
  CertifyDataSetCommand(state, ui, sightings, checklists, hooks);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, CertifyStartQuestion());
  EXPECT_NE(ui.shown[0].text.find("Once under way it cannot be stopped."), std::string::npos);
  EXPECT_EQ(certified, 0);
  EXPECT_TRUE(ui.busy_history.empty());
  EXPECT_EQ(released + redrawn, 0);
  // The scan offered after it says the same of itself, after the question.
  EXPECT_EQ(
      ContinentScanQuestion().rfind(
          "Would you now like to scan your sightings\n\rfor proper Nation/Continent codes?", 0),
      0u);
  EXPECT_NE(ContinentScanQuestion().find("cannot be stopped"), std::string::npos);
}

}  // namespace
}  // namespace quillo
