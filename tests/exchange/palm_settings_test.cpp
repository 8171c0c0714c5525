// The handheld exchange's settings file, its two lists, Replicate, Delete,
// the watch on the user folder, and the outside programs.
#include "exchange/palm_settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "exchange/palm_bridge.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;
using test::ScriptedUi;
using test::TempDir;

// Replaces any earlier contents. Binary mode keeps "\r\n" exactly as written.
void Touch(const fs::path& file, const std::string& text = "x") {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// Returns the file's bytes whole, or "" when it cannot be opened.
std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Each test gets its own folder with a PALM subfolder. The settings calls are given the parent
// folder and find PALM/QLOPALM.INI inside it.
class PalmSettingsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.FormsReady = true;
    fs::create_directories(palm);
  }
  TempDir dir;
  fs::path palm = dir / "PALM";
  ScriptedUi ui;
};

TEST_F(PalmSettingsFiles, MissingKeysAndErrorAreNotSet) {
  PalmSettings settings = ReadPalmSettings(ui, dir.path());
  EXPECT_TRUE(settings.palm_path.empty());
  EXPECT_TRUE(settings.archive_path.empty());
  EXPECT_FALSE(settings.day_first);
  EXPECT_FALSE(settings.FoldersSet());
  // JFilePath=Error counts as unset. DDMMYY=1 sets day_first. Each value comes back without the
  // line's "\r".
  Touch(palm / "QLOPALM.INI",
        "[Palm Stuff]\r\nPalmPath=/opt/desk\r\nJFilePath=Error\r\nBackupPath=/home/u/sync\r\n"
        "DDMMYY=1\r\nJFileConverter=/opt/conv/run\r\n");
  settings = ReadPalmSettings(ui, dir.path());
  EXPECT_EQ(settings.palm_path, "/opt/desk");
  EXPECT_TRUE(settings.jfile_path.empty());
  EXPECT_EQ(settings.backup_path, "/home/u/sync");
  EXPECT_TRUE(settings.day_first);
  EXPECT_EQ(settings.converter, "/opt/conv/run");
  EXPECT_TRUE(settings.installer.empty());
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
}

TEST_F(PalmSettingsFiles, TheTemplateIsCopiedWhenTheFileIsMissing) {
  // With no QLOPALM.INI but a palmini.txt beside it, the template is copied byte for byte, long
  // comment line included, and then read.
  const std::string sample =
      "[Palm Stuff]\r\nArchivePath=/srv/keep\r\n; " + std::string(300, 'n') + "\r\n";
  Touch(palm / "palmini.txt", sample);
  const PalmSettings settings = ReadPalmSettings(ui, dir.path());
  EXPECT_EQ(settings.archive_path, "/srv/keep");
  EXPECT_EQ(Read(palm / "QLOPALM.INI"), sample);
  // Written at once and kept.
  ASSERT_TRUE(WritePalmDayFirst(ui, dir.path(), true));
  EXPECT_TRUE(ReadPalmSettings(ui, dir.path()).day_first);
  EXPECT_NE(Read(palm / "QLOPALM.INI").find("ArchivePath=/srv/keep"), std::string::npos);
  PalmSettings folders;
  folders.jfile_path = "/opt/j";
  // Only jfile_path is set here, yet the archive folder and day_first written earlier both
  // survive.
  ASSERT_TRUE(WritePalmFolders(ui, dir.path(), folders));
  const PalmSettings again = ReadPalmSettings(ui, dir.path());
  EXPECT_EQ(again.jfile_path, "/opt/j");
  EXPECT_EQ(again.archive_path, "/srv/keep");
  EXPECT_TRUE(again.day_first);
}

TEST_F(PalmSettingsFiles, ListsOfChecklistsAndImportableDatabases) {
  for (const char* name : {"WETLANDS.CSV", "birds.csv", "BIRDS.IFO", "NOTES.TXT"})
    Touch(palm / name);
  // Matching ".CSV" ignores case, and the name keeps its own case. BIRDS.IFO and NOTES.TXT are not
  // listed.
  EXPECT_EQ(PalmChecklistNames(palm), (std::vector<std::string>{"WETLANDS", "birds"}));

  const fs::path user = dir / "USER";
  fs::create_directories(user);
  for (const char* name :
       {"BIRDS.PDB", "BIRDS.IFO", "MYLIST~1.PDB", "MYLIST~1.IFO", "LONGNAMES.PDB", "LONGNAMES.IFO",
        "NOINFO.PDB", "lower.pdb", "LOWER.ifo", "A~B.PDB", "A~B.IFO"})
    Touch(user / name);
  // MYLIST~1, LONGNAMES and NOINFO are left out. lower.pdb pairs with LOWER.ifo across case.
  EXPECT_EQ(PalmDatabaseNames(user), (std::vector<std::string>{"A~B", "BIRDS", "lower"}));
  // Six is the number of .PDB files, whether or not each has its .IFO.
  EXPECT_EQ(CountPalmDatabases(user), 6);
  EXPECT_EQ(CountPalmDatabases({}), 0);
  EXPECT_TRUE(PalmDatabaseNames({}).empty());
}

// BIRDS takes the first free digit, 0 and then 1. WETLANDS loses letters to make room: WETLAND0 to
// WETLAND9, then WETLAN10 to WETLAN99, then "" once all are taken.
TEST_F(PalmSettingsFiles, ReplicateNames) {
  Touch(palm / "BIRDS.CSV");
  EXPECT_EQ(ReplicateName(palm, "BIRDS"), "BIRDS0");
  ASSERT_TRUE(ReplicateChecklist(ui, palm, "BIRDS", "BIRDS0"));
  EXPECT_TRUE(fs::exists(palm / "BIRDS0.CSV"));
  EXPECT_EQ(ReplicateName(palm, "BIRDS"), "BIRDS1");

  Touch(palm / "WETLANDS.CSV");
  for (int n = 0; n <= 9; ++n) {
    const std::string name = ReplicateName(palm, "WETLANDS");
    EXPECT_EQ(name, "WETLAND" + std::to_string(n));
    Touch(palm / (name + ".CSV"));
  }
  EXPECT_EQ(ReplicateName(palm, "WETLANDS"), "WETLAN10");
  for (int n = 10; n <= 99; ++n) Touch(palm / ("WETLAN" + std::to_string(n) + ".CSV"));
  EXPECT_EQ(ReplicateName(palm, "WETLANDS"), "");
}

// The copy's extension ends in X in place of its last letter: BIRDS.CSV is kept as BIRDS.CSX and
// BIRDS.IFO as BIRDS.IFX. The originals go only after that.
TEST_F(PalmSettingsFiles, DeleteKeepsItsCopyFirst) {
  PalmSettings settings;
  for (const char* name : {"BIRDS.CSV", "BIRDS.IFO", "BIRDS.PDB"}) Touch(palm / name, name);
  // Without an archive folder nothing is deleted.
  EXPECT_FALSE(DeletePalmChecklist(ui, palm, settings, "BIRDS"));
  EXPECT_NE(ui.LastText().find("Nothing was deleted."), std::string::npos);
  EXPECT_TRUE(fs::exists(palm / "BIRDS.CSV"));
  // A copy that cannot be made stops it too.
  settings.archive_path = dir / "GONE";
  EXPECT_FALSE(DeletePalmChecklist(ui, palm, settings, "BIRDS"));
  EXPECT_NE(ui.LastText().find("Failed to keep a copy of"), std::string::npos);
  EXPECT_TRUE(fs::exists(palm / "BIRDS.CSV"));

  settings.archive_path = dir / "KEEP";
  fs::create_directories(settings.archive_path);
  ui.shown.clear();
  EXPECT_TRUE(DeletePalmChecklist(ui, palm, settings, "BIRDS"));
  EXPECT_EQ(Read(settings.archive_path / "BIRDS.CSX"), "BIRDS.CSV");
  EXPECT_EQ(Read(settings.archive_path / "BIRDS.IFX"), "BIRDS.IFO");
  EXPECT_TRUE(fs::is_empty(palm));
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();

  // A database of the user folder, its information file read-only.
  settings.backup_path = dir / "USER";
  fs::create_directories(settings.backup_path);
  for (const char* name : {"BIRDS.CSV", "BIRDS.IFO", "BIRDS.PDB"})
    Touch(settings.backup_path / name, name);
  // A read-only .IFO is still deleted, and the user folder ends empty.
  fs::permissions(settings.backup_path / "BIRDS.IFO", fs::perms::owner_read);
  EXPECT_TRUE(DeletePalmDatabase(ui, settings, "BIRDS"));
  EXPECT_EQ(Read(settings.archive_path / "BIRDS.PDX"), "BIRDS.PDB");
  EXPECT_TRUE(fs::is_empty(settings.backup_path));
}

// Time is passed in, so polls at chosen moments show that a new .PDB goes unreported at 400 ms
// after Arm and is reported by 1000 ms.
TEST_F(PalmSettingsFiles, TheWatchSeesANewDatabaseWithinASecond) {
  const fs::path user = dir / "USER";
  fs::create_directories(user);
  Touch(user / "OLD.PDB");
  PalmDatabaseWatch watch;
  const auto t0 = PalmDatabaseWatch::Clock::time_point{} + std::chrono::hours(1);
  // Before Arm, Poll reports nothing whatever the time.
  EXPECT_FALSE(watch.Poll(t0 + std::chrono::seconds(5)));  // not armed
  watch.Arm(user, t0);
  EXPECT_EQ(watch.Count(), 1);
  Touch(user / "NEW.PDB");
  EXPECT_FALSE(watch.Poll(t0 + std::chrono::milliseconds(400)));
  EXPECT_TRUE(watch.Poll(t0 + std::chrono::milliseconds(1000)));
  EXPECT_EQ(watch.Count(), 2);
  // With no further change there is nothing to report, and after Stop even a removed file goes
  // unseen.
  EXPECT_FALSE(watch.Poll(t0 + std::chrono::milliseconds(2000)));
  watch.Stop();
  fs::remove(user / "NEW.PDB");
  EXPECT_FALSE(watch.Poll(t0 + std::chrono::seconds(10)));
}

// With nothing set, no converter is found. The default names are looked for in jfile_path and
// palm_path, and the converter key wins without checking that its file exists.
TEST_F(PalmSettingsFiles, OutsideProgramsByKeyOrDefaultName) {
  PalmSettings settings;
  EXPECT_TRUE(FindPalmConverter(settings).empty());
  settings.jfile_path = dir / "J";
  settings.palm_path = dir / "P";
  fs::create_directories(settings.jfile_path);
  fs::create_directories(settings.palm_path);
  EXPECT_TRUE(FindPalmInstaller(settings).empty());
  Touch(settings.jfile_path / "JConv5.EXE");
  Touch(settings.palm_path / "instapp");
  EXPECT_EQ(FindPalmConverter(settings), settings.jfile_path / "JConv5.EXE");
  EXPECT_EQ(FindPalmInstaller(settings), settings.palm_path / "instapp");
  settings.converter = "/opt/other/convert";
  EXPECT_EQ(FindPalmConverter(settings), "/opt/other/convert");

  const PalmSettings unset;
  ProcessPalmBridge bridge(unset);
  // Run with unset settings, the bridge fails and names the missing JFileConverter key in its
  // message.
  const PalmBridgeResult missing = bridge.DatabaseToCsv(dir / "A.PDB", dir / "A.CSV");
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(missing.message.find("JFileConverter"), std::string::npos);
}

TEST_F(PalmSettingsFiles, AProgramIsWaitedForAndItsStatusChecked) {
  const fs::path script = dir / "jconv5";
  // Writes its last argument, with a blank and a quote in it, after a pause.
  Touch(script, "#!/bin/sh\nsleep 0.2\nprintf '%s' \"$1\" > \"$3\"\nexit \"$EXIT\"\n");
  fs::permissions(script, fs::perms::owner_all);
  const fs::path out = dir / "out \"x\".csv";
  setenv("EXIT", "0", 1);
  PalmBridgeResult result =
      RunPalmProgram(script, {"2", "in.pdb", out.string()}, std::chrono::seconds(10), "converter");
  EXPECT_TRUE(result.ok) << result.message;
  // The output name, with a blank and quotes in it, reaches the program unchanged.
  EXPECT_EQ(Read(out), "2");
  setenv("EXIT", "3", 1);
  result =
      RunPalmProgram(script, {"2", "in.pdb", out.string()}, std::chrono::seconds(10), "converter");
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.message.find("exit status 3"), std::string::npos) << result.message;
  // A 50 ms limit is shorter than the script's 0.2 s pause, so the run fails as not finished.
  result = RunPalmProgram(script, {"2", "in.pdb", out.string()}, std::chrono::milliseconds(50),
                          "converter");
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.message.find("did not finish"), std::string::npos) << result.message;
  unsetenv("EXIT");
}

}  // namespace
}  // namespace quillo
