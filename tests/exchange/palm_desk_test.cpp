// The install and import commands through the fake outside programs: each
// program's output is used only after it succeeded and wrote a new file.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/exchange/palm_fixture.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;
using test::PalmFixture;

// Adds a BIRDS checklist in the PALM folder, a helper that fakes a sync, and a ready set of
// converted rows, so each test drives install and import against the fake bridge.
class PalmDesk : public PalmFixture {
 protected:
  // The checklist and its .IFO are written before every test. Install passes both names to the
  // converter, and RefusalsBeforeAnythingStarts checks the checklist survives.
  void SetUp() override {
    PalmFixture::SetUp();
    checklist = dir / "PALM" / "BIRDS.CSV";
    std::ofstream(checklist) << "checklist";
    std::ofstream(dir / "PALM" / "BIRDS.IFO") << "JFile5";
  }
  // A database brought by a sync, newer than anything before it.
  void Synced(const std::string& name = "BIRDS") {
    // The database is backdated one minute, so a CSV the fake bridge writes now is newer than it.
    // AStaleOrMissingConversionIsRefused instead leaves an hour-old CSV that is older.
    std::ofstream(user / (name + ".PDB")) << "database";
    std::ofstream(user / (name + ".IFO")) << "JFile5";
    fs::last_write_time(user / (name + ".PDB"),
                        fs::file_time_type::clock::now() - std::chrono::minutes(1));
  }
  // Header, three outing rows with only the first dated and placed, and one Mallard row ticked on
  // outing one with an empty date and a blank place of its own. ImportConvertsAndImports expects
  // this to give one record.
  std::string Rows() {
    const Sight seen{"", "", " "};
    return Lines({Header(), Outing(1, "3/4/2005", "Backyard"), Outing(2, "", " "),
                  Outing(3, "", " "), Species("Mallard", &seen)});
  }
  // Kept so tests can check that the checklist still exists, or remove it.
  fs::path checklist;
};

TEST_F(PalmDesk, InstallConvertsThenQueuesAndMarksTheUserFolder) {
  ui.answers = {true};
  palm.InstallCommand("BIRDS", {});
  EXPECT_EQ(bridge.calls,
            (std::vector<std::string>{"to-pdb BIRDS.CSV BIRDS BIRDS.IFO", "queue BIRDS.PDB"}));
  EXPECT_TRUE(fs::exists(dir / "PALM" / "BIRDS.PDB"));
  const fs::path marker = user / "BIRDS.IFO";
  ASSERT_TRUE(fs::exists(marker));
  // With owner_write cleared the marker is read-only, and the second install below must still
  // succeed over it.
  EXPECT_EQ(fs::status(marker).permissions() & fs::perms::owner_write, fs::perms::none);
  EXPECT_EQ(ui.Texts("info").size(), 1u);  // the installer's hint
  // Installing again over the read-only marker works too.
  ui.shown.clear();
  ui.answers = {true};
  // With BIRDS in the second argument, the first info text becomes a warning naming the checklist.
  // The queue then holds one entry per install.
  palm.InstallCommand("BIRDS", {"BIRDS"});
  EXPECT_EQ(ui.Texts("info").front().substr(0, 28), "Warning: The checklist BIRDS");
  EXPECT_EQ(bridge.queued.size(), 2u);
}

TEST_F(PalmDesk, TheInstallerWaitsForAGoodNewDatabase) {
  struct Case {
    bool fails;
    bool writes;
    std::string info;
  };
  // The first case has the converter fail outright; the second has it succeed but write nothing.
  // In both, only the converter call is made, followed by the cause and "Install aborted".
  const Case cases[] = {
      {true, true, "JFile jconv5 failed to execute install. "},
      {false, false, "The converter did not write a new "},
  };
  for (const Case& c : cases) {
    bridge.calls.clear();
    ui.shown.clear();
    bridge.converter_fails = c.fails;
    bridge.converter_writes = c.writes;
    ui.answers = {true};
    palm.InstallCommand("BIRDS", {});
    EXPECT_EQ(bridge.calls.size(), 1u);  // never the installer
    ASSERT_EQ(ui.Texts("info").size(), 2u);
    EXPECT_EQ(ui.Texts("info")[0].substr(0, c.info.size()), c.info);
    EXPECT_EQ(ui.Texts("info")[1], "Install aborted");
  }
}

TEST_F(PalmDesk, RefusalsBeforeAnythingStarts) {
  palm.InstallCommand("", {});
  EXPECT_EQ(ui.LastText(), "No Palm Checklist Selected in List -- Please select one");
  ui.answers = {false};
  palm.InstallCommand("BIRDS", {});
  EXPECT_EQ(ui.LastText(), "OK to install BIRDS\n\ron your Palm device?");
  // Clearing jfile_path alone triggers the missing-paths message. The install and import texts
  // differ only in the final period.
  palm.Settings().jfile_path.clear();
  palm.InstallCommand("BIRDS", {});
  EXPECT_EQ(
      ui.LastText(),
      "Palm and/or J-File paths missing\n\rClick the \"Find Required Folders\" button, below");
  palm.ImportCommand("BIRDS");
  EXPECT_EQ(
      ui.LastText(),
      "Palm and/or J-File paths missing\n\rClick the \"Find Required Folders\" button, below.");
  EXPECT_TRUE(bridge.calls.empty());
  EXPECT_TRUE(fs::exists(checklist));
}

TEST_F(PalmDesk, ImportConvertsAndImports) {
  Synced();
  bridge.handheld_csv = Rows();
  ui.answers = {true};  // OK to import
  ui.actions = {0};     // Write
  // Returns false after a completed import. ADatabaseGoneOrAlreadyImported shows a vanished
  // database giving true.
  EXPECT_FALSE(palm.ImportCommand("BIRDS"));
  EXPECT_EQ(bridge.calls, std::vector<std::string>{"to-csv BIRDS.PDB"});
  EXPECT_EQ(ui.Texts("confirm").front(), "OK to Import BIRDS to Quillo?");
  EXPECT_EQ(Records().size(), 1u) << ui.LastText();
  EXPECT_EQ(palm.ImportPath(), user / "BIRDS.CSV");

  // The listing closed; Yes puts the blank checklist back on the handheld.
  ui.answers = {true};
  // Called once the listing is closed. A Yes queues the PALM folder's BIRDS.PDB for the handheld
  // again.
  palm.FinishPalmImport();
  EXPECT_EQ(bridge.calls.back(), "queue BIRDS.PDB");
  ASSERT_EQ(bridge.queued.size(), 1u);
  EXPECT_EQ(bridge.queued.back(), dir / "PALM" / "BIRDS.PDB");
}

TEST_F(PalmDesk, AStaleOrMissingConversionIsRefused) {
  // The file of an earlier run, older than the database the sync brought.
  std::ofstream(user / "BIRDS.CSV") << Rows();
  // The CSV is backdated an hour and the database one minute, leaving the CSV the older file. With
  // the converter writing nothing, the import refuses rather than reading stale rows.
  fs::last_write_time(user / "BIRDS.CSV", fs::file_time_type::clock::now() - std::chrono::hours(1));
  Synced();
  bridge.converter_writes = false;
  ui.answers = {true};
  palm.ImportCommand("BIRDS");
  EXPECT_EQ(ui.LastText(), "The converter did not write a new " + (user / "BIRDS.CSV").string() +
                               "\n\rNothing was imported.");
  // A failing converter gives its own message. Across both runs no record is added.
  bridge.converter_fails = true;
  ui.answers = {true};
  palm.ImportCommand("BIRDS");
  EXPECT_EQ(ui.LastText().rfind("JFile jconv5 failed to execute. ", 0), 0u) << ui.LastText();
  EXPECT_TRUE(Records().empty());
}

TEST_F(PalmDesk, ADatabaseGoneOrAlreadyImported) {
  // There is no database in the user folder at all, so the command returns true and asks for a
  // refresh.
  EXPECT_TRUE(palm.ImportCommand("BIRDS"));
  EXPECT_EQ(ui.LastText(),
            "Requested file has been removed by the Palm device\n\rThe list will be refreshed.");
  // The checklist's own database is newer than the one the sync brought.
  std::ofstream(user / "BIRDS.PDB") << "old";
  // The synced database is an hour old while the PALM copy is fresh. The user is asked to confirm,
  // and a No stops before any bridge call.
  fs::last_write_time(user / "BIRDS.PDB", fs::file_time_type::clock::now() - std::chrono::hours(1));
  std::ofstream(dir / "PALM" / "BIRDS.PDB") << "installed";
  ui.answers = {false};
  EXPECT_FALSE(palm.ImportCommand("BIRDS"));
  EXPECT_EQ(ui.Texts("confirm"),
            std::vector<std::string>{"Are you sure you want to proceed with an import?"});
  EXPECT_TRUE(bridge.calls.empty());
}

TEST_F(PalmDesk, FinishingListsTheChecklistsFromTheFolder) {
  Synced();
  bridge.handheld_csv = Rows();
  ui.answers = {true};
  ui.actions = {0};
  palm.ImportCommand("BIRDS");
  // Removing the checklist after a completed import makes the finish step unable to refresh. The
  // rebuild hook count is one by then.
  fs::remove(checklist);
  ui.answers = {true};
  palm.FinishPalmImport();
  EXPECT_EQ(ui.LastText(), "BIRDS isn't in the list. Can't refresh");
  EXPECT_EQ(rebuilds, 1);
}

}  // namespace
}  // namespace quillo
