// The marker of a maintenance run and what the next opening does with one
// left behind: undo before the sightings were done, finish after.
#include "core/files/maintenance_marker.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

class MaintenanceMarkerFiles : public ::testing::Test {
 protected:
  void Put(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
  }
  std::string Get(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  bool Has(const std::string& name) { return fs::exists(dir / name); }
  void Mark(MaintenanceOperation operation, MaintenancePhase phase,
            std::vector<std::string> created) {
    MaintenanceMarker marker{operation, phase, std::move(created)};
    std::string error;
    ASSERT_TRUE(WriteMaintenanceMarker(dir.path(), marker, &error)) << error;
  }
  // A data set half-way through a run: old files copied, new ones written.
  void HalfWay() {
    Put("SIGHTING.DAT", "new data");
    Put("SIGHTING.IX", "new index");
    Put("SIGHTING.MDT", "old data");
    Put("SIGHTING.MIX", "old index");
    Put("MASTER.QLO", "old master");
    Put("MASTER.NEW", "new master");
    Put("REBUILD.NOW", " \r\n");
    Put("SUBFILE.UPD", "bits");
    Put("MASTER.UPD", "update");
  }

  test::TempDir dir;
  test::ScriptedUi ui;
};

TEST_F(MaintenanceMarkerFiles, TextReadsBackAndForeignTextIsRefused) {
  MaintenanceMarker marker{MaintenanceOperation::kUpdate,
                           MaintenancePhase::kSightingsDone,
                           {"MASTER.NEW", "SUBFILE.UPD"}};
  MaintenanceMarker read;
  ASSERT_TRUE(ParseMaintenanceMarker(MaintenanceMarkerText(marker), read));
  EXPECT_EQ(read, marker);
  for (const char* text : {"", "OPERATION=RENUMBER\n", "OPERATION=FORMAT\nPHASE=COPIED\n",
                           "OPERATION=UPDATE\nPHASE=HALF\n"})
    EXPECT_FALSE(ParseMaintenanceMarker(text, read)) << text;
}

TEST_F(MaintenanceMarkerFiles, BeforeTheSightingsWereDoneEverythingGoesBack) {
  HalfWay();
  // A listed name the run cannot have made is never deleted.
  Mark(MaintenanceOperation::kUpdate, MaintenancePhase::kCopied,
       {"MASTER.NEW", "REBUILD.NOW", "SUBFILE.UPD", "MASTER.QLO", "../x"});
  EXPECT_EQ(ResolveMaintenanceMarker(dir.path(), ui), MaintenanceResolution::kRolledBack);
  EXPECT_EQ(Get("SIGHTING.DAT"), "old data");
  EXPECT_EQ(Get("SIGHTING.IX"), "old index");
  EXPECT_EQ(Get("MASTER.QLO"), "old master");
  EXPECT_EQ(Get("MASTER.UPD"), "update");
  for (const char* gone :
       {"SIGHTING.MDT", "SIGHTING.MIX", "MASTER.NEW", "REBUILD.NOW", "SUBFILE.UPD", "MAINTAIN.RUN"})
    EXPECT_FALSE(Has(gone)) << gone;
  EXPECT_NE(ui.LastText().find("was cut short"), std::string::npos) << ui.LastText();
  // Resolved once: the next opening finds nothing.
  EXPECT_EQ(ResolveMaintenanceMarker(dir.path(), ui), MaintenanceResolution::kNone);
}

TEST_F(MaintenanceMarkerFiles, AfterTheSightingsWereDoneTheRunIsFinished) {
  HalfWay();
  fs::remove(dir / "REBUILD.NOW");
  Put("SSDATA.DAT", "subspecies");
  // The world band codes of the old list's names: made again at the next opening.
  Put("WLDCODE.QLO", "old codes");
  Put("WORLDSEL.QLO", "old shared codes");
  Mark(MaintenanceOperation::kUpdate, MaintenancePhase::kSightingsDone, {"MASTER.NEW"});
  EXPECT_EQ(ResolveMaintenanceMarker(dir.path(), ui), MaintenanceResolution::kRolledForward);
  EXPECT_EQ(Get("SIGHTING.DAT"), "new data");
  EXPECT_EQ(Get("MASTER.QLO"), "new master");
  EXPECT_EQ(Get("MASTER.BKP"), "old master");
  EXPECT_TRUE(Has("REBUILD.NOW"));
  EXPECT_TRUE(Has("SUBFILE.UPD"));
  for (const char* gone : {"SIGHTING.MDT", "SIGHTING.MIX", "MASTER.NEW", "MASTER.UPD", "SSDATA.DAT",
                           "MAINTAIN.RUN", "WLDCODE.QLO", "WORLDSEL.QLO"})
    EXPECT_FALSE(Has(gone)) << gone;
}

TEST_F(MaintenanceMarkerFiles, EveryOperationReadsBack) {
  for (MaintenanceOperation operation :
       {MaintenanceOperation::kRenumber, MaintenanceOperation::kUpdate,
        MaintenanceOperation::kCertify, MaintenanceOperation::kMassPlace,
        MaintenanceOperation::kScan}) {
    MaintenanceMarker marker{operation, MaintenancePhase::kCopied, {}};
    MaintenanceMarker read;
    ASSERT_TRUE(ParseMaintenanceMarker(MaintenanceMarkerText(marker), read));
    EXPECT_EQ(read, marker);
  }
}

// Certification, the mass place change and the scan change the sighting
// file only: finishing one keeps the master as it is and asks no rebuild.
TEST_F(MaintenanceMarkerFiles, ASightingRunIsFinishedWithoutTouchingTheMaster) {
  HalfWay();
  fs::remove(dir / "MASTER.NEW");
  fs::remove(dir / "REBUILD.NOW");
  Mark(MaintenanceOperation::kCertify, MaintenancePhase::kSightingsDone, {});
  EXPECT_EQ(ResolveMaintenanceMarker(dir.path(), ui), MaintenanceResolution::kRolledForward);
  EXPECT_EQ(Get("SIGHTING.DAT"), "new data");
  EXPECT_EQ(Get("SIGHTING.CRT"), "old data");  // certification keeps the file as it was
  EXPECT_EQ(Get("MASTER.QLO"), "old master");
  EXPECT_EQ(Get("MASTER.UPD"), "update");
  for (const char* gone : {"SIGHTING.MDT", "SIGHTING.MIX", "REBUILD.NOW", "MAINTAIN.RUN"})
    EXPECT_FALSE(Has(gone)) << gone;

  HalfWay();
  fs::remove(dir / "SIGHTING.CRT");
  Mark(MaintenanceOperation::kScan, MaintenancePhase::kSightingsDone, {});
  EXPECT_EQ(ResolveMaintenanceMarker(dir.path(), ui), MaintenanceResolution::kRolledForward);
  EXPECT_FALSE(Has("SIGHTING.CRT"));
  EXPECT_FALSE(Has("SIGHTING.MDT"));
  EXPECT_EQ(Get("SIGHTING.DAT"), "new data");
}

TEST_F(MaintenanceMarkerFiles, AnUndoneCertificationSaysSoInItsAccount) {
  HalfWay();
  Put("EXCEPT.ION", "Mallard  Texas  5/07/2003 Indx =    10\r\n");
  Mark(MaintenanceOperation::kCertify, MaintenancePhase::kCopied, {});
  EXPECT_EQ(ResolveMaintenanceMarker(dir.path(), ui), MaintenanceResolution::kRolledBack);
  EXPECT_EQ(Get("SIGHTING.DAT"), "old data");
  EXPECT_NE(Get("EXCEPT.ION").find("did not finish"), std::string::npos);
  EXPECT_NE(ui.LastText().find("Certify Data Set Quality did not finish"), std::string::npos)
      << ui.LastText();
}

// The message of an undone run names what the run had changed and now put
// back: the master checklist only for the runs that replace it.
TEST_F(MaintenanceMarkerFiles, AnUndoneRunSaysWhatItPutBack) {
  const struct {
    MaintenanceOperation operation;
    const char* title;
    bool master;
    const char* how = " did not finish.";
  } cases[] = {
      {MaintenanceOperation::kRenumber, "Renumber Master Checklist", true},
      {MaintenanceOperation::kUpdate, "Update Master Checklist", true, " was cut short."},
      {MaintenanceOperation::kCertify, "Certify Data Set Quality", false},
      {MaintenanceOperation::kMassPlace, "Mass Place Change", false},
      {MaintenanceOperation::kScan, "Nation / Continent Scan", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    HalfWay();
    Mark(c.operation, MaintenancePhase::kCopied, {});
    ui.shown.clear();
    EXPECT_EQ(ResolveMaintenanceMarker(dir.path(), ui), MaintenanceResolution::kRolledBack);
    ASSERT_EQ(ui.Texts("info").size(), 1u);
    const std::string said = ui.Texts("info")[0];
    EXPECT_EQ(said.rfind(std::string("The last ") + c.title + c.how, 0), 0u) << said;
    EXPECT_EQ(said.find("master checklist") != std::string::npos, c.master) << said;
    EXPECT_EQ(said.find("SIGHTING.DAT") != std::string::npos, !c.master) << said;
  }
}

// An update cut short before its sightings were done: what it says is true
// of the data set it leaves. The name changes, saved first, stay; the
// sightings and the numbers are as before; MASTER.UPD waits for a new run.
TEST_F(MaintenanceMarkerFiles, AnUpdateCutShortSaysWhatStaysAndHowToRunItAgain) {
  const std::string head = "The last Update Master Checklist was cut short.\n\r";
  const std::string names_in =
      "Its English-name changes are in the master checklist; the sightings and the species "
      "numbering are as they were before it.";
  const std::string nothing =
      "Nothing was changed: the sightings and the master checklist are as they were before it.";
  const std::string again =
      "\n\rUtilities > Update Master Checklist (from update file) runs it again while MASTER.UPD "
      "is in the data-set folder.";
  const struct {
    const char* name;
    MaintenancePhase phase;
    bool names_changed;
    bool update_waiting;
    std::string said;
  } cases[] = {
      {"started", MaintenancePhase::kStarted, false, true, head + nothing + again},
      {"started, names changed", MaintenancePhase::kStarted, true, true, head + names_in + again},
      {"copied, names changed", MaintenancePhase::kCopied, true, true, head + names_in + again},
      {"copied, no update file", MaintenancePhase::kCopied, false, false, head + nothing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HalfWay();
    if (!c.update_waiting) fs::remove(dir / "MASTER.UPD");
    MaintenanceMarker marker{MaintenanceOperation::kUpdate, c.phase, {}};
    marker.names_changed = c.names_changed;
    MaintenanceMarker read;
    ASSERT_TRUE(ParseMaintenanceMarker(MaintenanceMarkerText(marker), read));
    EXPECT_EQ(read, marker);
    ASSERT_TRUE(WriteMaintenanceMarker(dir.path(), marker, nullptr));
    ui.shown.clear();
    EXPECT_EQ(ResolveMaintenanceMarker(dir.path(), ui), MaintenanceResolution::kRolledBack);
    EXPECT_EQ(ui.Texts("info"), std::vector<std::string>{c.said});
    // A run only started had changed no sighting: its copies may be half
    // made, and never go back.
    const bool put_back = c.phase == MaintenancePhase::kCopied;
    EXPECT_EQ(Get("SIGHTING.DAT"), put_back ? "old data" : "new data");
    EXPECT_EQ(Get("MASTER.QLO"), "old master");
    EXPECT_EQ(Has("MASTER.UPD"), c.update_waiting);
    for (const char* gone : {"SIGHTING.MDT", "SIGHTING.MIX", "MASTER.NEW", "MAINTAIN.RUN"})
      EXPECT_FALSE(Has(gone)) << gone;
  }
}

TEST_F(MaintenanceMarkerFiles, AFinishInterruptedAfterTheSwapIsFinishedAgain) {
  HalfWay();
  ASSERT_TRUE(SwapInNewMaster(dir.path(), nullptr));
  Mark(MaintenanceOperation::kRenumber, MaintenancePhase::kSightingsDone, {"MASTER.NEW"});
  EXPECT_EQ(ResolveMaintenanceMarker(dir.path(), ui), MaintenanceResolution::kRolledForward);
  EXPECT_EQ(Get("MASTER.QLO"), "new master");
  EXPECT_EQ(Get("MASTER.BKP"), "old master");
  // A renumbering leaves the update file alone.
  EXPECT_TRUE(Has("MASTER.UPD"));
}

TEST_F(MaintenanceMarkerFiles, StrayCopiesWithoutAMarkerGoAndAnUnreadableMarkerStops) {
  Put("SIGHTING.DAT", "data");
  Put("SIGHTING.MDT", "half a cop");
  Put("SIGHTING.MIX.new~", "half");
  EXPECT_EQ(ResolveMaintenanceMarker(dir.path(), ui), MaintenanceResolution::kNone);
  EXPECT_FALSE(Has("SIGHTING.MDT"));
  EXPECT_FALSE(Has("SIGHTING.MIX.new~"));
  EXPECT_EQ(Get("SIGHTING.DAT"), "data");
  EXPECT_TRUE(ui.shown.empty());

  Put("MAINTAIN.RUN", "garbage");
  EXPECT_EQ(ResolveMaintenanceMarker(dir.path(), ui), MaintenanceResolution::kFailed);
  EXPECT_TRUE(Has("MAINTAIN.RUN"));
  EXPECT_NE(ui.LastText().find("MAINTAIN.RUN"), std::string::npos);
}

// Killed while a marker was written: the new marker is whole or half under
// the writer's temporary name, the old one (or none) under the real name.
// The step it would have marked never ran, so the old marker decides, and
// the temporary goes with the rest.
TEST_F(MaintenanceMarkerFiles, AMarkerCutOffWhileWrittenIsGoneAfterTheResolution) {
  auto marker_text = [](MaintenanceOperation operation, MaintenancePhase phase) {
    return MaintenanceMarkerText({operation, phase, {"MASTER.NEW", "REBUILD.NOW"}});
  };
  const struct {
    const char* name;
    std::optional<MaintenancePhase> before;  // the marker in place, if any
    MaintenanceOperation operation;
    std::string cut_off;  // what the temporary holds
    MaintenanceResolution resolution;
  } cases[] = {
      {"a renumbering's first marker", std::nullopt, MaintenanceOperation::kRenumber,
       marker_text(MaintenanceOperation::kRenumber, MaintenancePhase::kCopied),
       MaintenanceResolution::kNone},
      {"an update's copies marked, half written", MaintenancePhase::kStarted,
       MaintenanceOperation::kUpdate, "OPERATION=UPDATE\nPHA", MaintenanceResolution::kRolledBack},
      {"an update's copies marked", MaintenancePhase::kStarted, MaintenanceOperation::kUpdate,
       marker_text(MaintenanceOperation::kUpdate, MaintenancePhase::kCopied),
       MaintenanceResolution::kRolledBack},
      {"the sightings marked done", MaintenancePhase::kCopied, MaintenanceOperation::kRenumber,
       marker_text(MaintenanceOperation::kRenumber, MaintenancePhase::kSightingsDone),
       MaintenanceResolution::kRolledBack},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove_all(entry.path());
    Put("SIGHTING.DAT", "old data");
    Put("SIGHTING.IX", "old index");
    Put("SIGHTING.MDT", "old data");
    Put("SIGHTING.MIX", "old index");
    Put("MASTER.QLO", "old master");
    if (c.before == MaintenancePhase::kCopied) {
      // Every sighting rewritten when the last marker was being written.
      Put("SIGHTING.DAT", "new data");
      Put("SIGHTING.IX", "new index");
      Put("MASTER.NEW", "new master");
      Put("REBUILD.NOW", " \r\n");
    }
    if (c.before) Mark(c.operation, *c.before, {"MASTER.NEW", "REBUILD.NOW"});
    Put("MAINTAIN.RUN.new~", c.cut_off);
    EXPECT_EQ(ResolveMaintenanceMarker(dir.path(), ui), c.resolution) << ui.LastText();
    EXPECT_EQ(Get("SIGHTING.DAT"), "old data");
    EXPECT_EQ(Get("SIGHTING.IX"), "old index");
    EXPECT_EQ(Get("MASTER.QLO"), "old master");
    for (const char* gone : {"MAINTAIN.RUN.new~", "MAINTAIN.RUN", "SIGHTING.MDT", "SIGHTING.MIX",
                             "MASTER.NEW", "REBUILD.NOW"})
      EXPECT_FALSE(Has(gone)) << gone;
  }
}

}  // namespace
}  // namespace quillo
