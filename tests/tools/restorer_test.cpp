#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <cerrno>
#include <deque>
#include <memory>

#include "core/files/data_set_lift.h"
#include "core/files/pending_operations.h"
#include "core/io/ini_file.h"
#include "core/io/safe_replace.h"
#include "core/text/path_text.h"
#include "core/ui/wait_stages.h"
#include "platform/single_copy.h"
#include "exchange/archive_restore.h"
#include "exchange/restorer_report.h"
#include "tests/exchange/archive_fixtures.h"
#include "tests/support/guide_section.h"
#include "tests/support/meter_log.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"
#include "tools/backup/backup_tool_support.h"
#include "tools/backup/unzipper.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;
using test::WriteFile;

class RestorerLogic : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.FormsReady = true;
    WriteFile(home / "QLO6/ZEPHA/MASTER.QLO", "old");
    WriteFile(home / "QLO6/ZEPHA/PLACES.QLO", "old");
    fs::create_directories(home / "usb");
    ASSERT_TRUE(
        test::MakeArchive(home / "usb/Zepha.qlz", {{"MASTER.QLO", "new"}, {"PLACES.QLO", "new"}}));
    ASSERT_TRUE(test::MakeArchive(home / "usb/OTHER.QLZ",
                                  {{"MASTER.QLO", "other"}, {"PLACES.QLO", "other"}}));
  }
  test::TempDir home;
  test::ScriptedUi ui;
  Unzipper logic{ui, home.path()};
};

TEST_F(RestorerLogic, FirstStartWritesTheSettings) {
  logic.FormCreate((home / "QLO6/zepha/").string());
  EXPECT_EQ(logic.to_folder, (home / "QLO6/zepha").string());
  EXPECT_EQ(logic.data_set_name, "ZEPHA");
  EXPECT_TRUE(logic.make_default);
  EXPECT_TRUE(logic.source.empty());
  EXPECT_EQ(test::ReadFile(home / "RESTORER.INI"),
            "[Restore Data]\r\nRestore Source=" + (home / "QLO6/zepha").string() + "\r\n");
}

// The program folder's disk with no room left: no file can be made there.
class NoRoomCalls : public ReplaceFileCalls {
 public:
  int Create(const fs::path&) const override {
    errno = ENOSPC;
    return -1;
  }
  ssize_t Write(int, const char*, size_t) const override {
    errno = ENOSPC;
    return -1;
  }
};

// On a full disk neither the first start's settings nor the restore's
// remembering of the backup file can be written, and neither is told on its
// own: the restore says what happened in one message. Refused for lack of
// room, that is the refusal; done (the data set on a disk with room), the
// success says that the backup file is not remembered.
TEST_F(RestorerLogic, OnAFullDiskTheRestoreSaysSoInOneMessage) {
  const NoRoomCalls full;
  const std::string settings = (home / "RESTORER.INI").string();
  for (const bool room_for_the_data_set : {false, true}) {
    SCOPED_TRACE(room_for_the_data_set ? "room for the data set" : "no room anywhere");
    WriteFile(home / "QLO6/ZEPHA/MASTER.QLO", "old");
    Unzipper restorer(ui, home.path());
    restorer.settings_calls = &full;
    if (!room_for_the_data_set)
      restorer.restore_seams.free_space = [](const fs::path&) -> uintmax_t { return 0; };
    ui.shown.clear();
    restorer.FormCreate((home / "QLO6/ZEPHA").string());
    EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
    bool again = false;
    ASSERT_TRUE(restorer.SourceChosen(home / "usb/Zepha.qlz", again));
    ui.answers = {true};
    EXPECT_EQ(restorer.RestoreBtnClick({}), room_for_the_data_set);
    EXPECT_EQ(ui.Texts("confirm").size(), 1u);
    const std::vector<std::string> said = ui.Texts("mess");
    ASSERT_EQ(said.size(), 1u) << ui.LastText();
    if (room_for_the_data_set) {
      EXPECT_EQ(said[0], "Data set " + (home / "QLO6/ZEPHA").string() +
                             " restored from the backup file " + (home / "usb/Zepha.qlz").string() +
                             "\n\rThe backup file is not remembered as the default source: there "
                             "was no room left to write " +
                             settings + ".");
      EXPECT_EQ(test::ReadFile(home / "QLO6/ZEPHA/MASTER.QLO"), "new");
    } else {
      EXPECT_EQ(said[0].rfind("RESTORE FAILED!\n\rERROR There is not enough free space in " +
                                  (home / "QLO6/ZEPHA").string(),
                              0),
                0u)
          << said[0];
      EXPECT_NE(said[0].find("Nothing was restored: the data set is as it was."),
                std::string::npos);
      EXPECT_EQ(said[0].find("RESTORER.INI"), std::string::npos) << said[0];
      EXPECT_EQ(test::ReadFile(home / "QLO6/ZEPHA/MASTER.QLO"), "old");
    }
    EXPECT_FALSE(fs::exists(settings));
  }
  // With room again, the next start writes the settings as a first start.
  ui.shown.clear();
  logic.FormCreate((home / "QLO6/ZEPHA").string());
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
  EXPECT_TRUE(fs::exists(settings));
}

TEST_F(RestorerLogic, RestoresAfterOneQuestionAndRemembersTheSource) {
  logic.FormCreate((home / "QLO6/ZEPHA").string());
  bool again = true;
  ASSERT_TRUE(logic.SourceChosen(home / "usb/Zepha.qlz", again));
  EXPECT_EQ(logic.source, (home / "usb/Zepha.qlz").string());  // spelled as on disk
  ui.answers = {true};
  ASSERT_TRUE(logic.RestoreBtnClick({}));
  EXPECT_EQ(ui.Texts("confirm").size(), 1u);
  EXPECT_EQ(test::ReadFile(home / "QLO6/ZEPHA/MASTER.QLO"), "new");
  EXPECT_TRUE(fs::exists(home / "QLO6/ZEPHA/REBUILD.NOW"));
  EXPECT_EQ(ui.LastText(), "Data set " + (home / "QLO6/ZEPHA").string() +
                               " restored from the backup file " +
                               (home / "usb/Zepha.qlz").string());
  IniFile ini;
  ASSERT_TRUE(ini.Load(home / "RESTORER.INI", nullptr));
  EXPECT_EQ(ini.ReadString("Restore Data", "Restore Source", ""), logic.source);
}

// The restorer's question and its closing message belong to the guide's
// part on restoring (F1 in them opens there), which quotes them.
TEST_F(RestorerLogic, ItsQuestionAndClosingMessageAreToldInThePartOfTheGuideF1Opens) {
  logic.FormCreate((home / "QLO6/ZEPHA").string());
  bool again = true;
  ASSERT_TRUE(logic.SourceChosen(home / "usb/Zepha.qlz", again));
  ui.answers = {true};
  ASSERT_TRUE(logic.RestoreBtnClick({}));
  const std::string part = test::GuideSection("restore");
  const struct {
    const char* begins;
    const char* told;
  } cases[] = {
      {"You are about to restore (overwrite) the ",
       "You are about to restore (overwrite) the ZEPHA data set with data from a backup file. Once "
       "under way the restore cannot be stopped. Is that what you want to do?"},
      {"Data set ", "Data set ... restored from the backup file ..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.begins);
    const auto found = std::find_if(ui.shown.begin(), ui.shown.end(), [&c](const auto& shown) {
      return shown.text.rfind(c.begins, 0) == 0;
    });
    ASSERT_NE(found, ui.shown.end());
    EXPECT_EQ(found->work, "restore") << found->text;
    EXPECT_NE(part.find(c.told), std::string::npos) << c.told;
  }
}

// A program folder under "Dossier é Łódź" and a backup in "Sortie é Ł":
// the closing message names both as they are on disk, and the backup file
// remembered in the settings is found again at the next start.
TEST_F(RestorerLogic, AccentedFoldersAreNamedAsOnDiskAndRemembered) {
  const fs::path program = home / "Dossier \xC3\xA9 \xC5\x81\xC3\xB3\x64\xC5\xBA";
  const fs::path data_set = program / "ZEPHA";
  const fs::path backup = home / "Sortie \xC3\xA9 \xC5\x81" / "ZEPHA.QLZ";
  WriteFile(data_set / "MASTER.QLO", "old");
  WriteFile(data_set / "PLACES.QLO", "old");
  fs::create_directories(backup.parent_path());
  ASSERT_TRUE(test::MakeArchive(backup, {{"MASTER.QLO", "new"}, {"PLACES.QLO", "new"}}));
  // The first run, which ends before the next starts.
  auto restorer_holder = std::make_unique<Unzipper>(ui, program);
  Unzipper& restorer = *restorer_holder;
  restorer.FormCreate(data_set.string());
  bool again = false;
  ASSERT_TRUE(restorer.SourceChosen(backup, again));
  ui.answers = {true};
  ASSERT_TRUE(restorer.RestoreBtnClick({}));
  EXPECT_EQ(test::ReadFile(data_set / "MASTER.QLO"), "new");
  EXPECT_EQ(MessageQString(ui.LastText()), "Data set " + QString::fromUtf8(data_set.native()) +
                                               " restored from the backup file " +
                                               QString::fromUtf8(backup.native()));
  // Also when a name does not match: both names as they are.
  const fs::path other = backup.parent_path() / "\xC5\x81\xC3\xB3\x64\xC5\xBA.QLZ";
  ASSERT_TRUE(test::MakeArchive(other, {{"MASTER.QLO", "x"}, {"PLACES.QLO", "x"}}));
  ASSERT_TRUE(restorer.SourceChosen(other, again));
  ui.answers = {true, false};
  EXPECT_FALSE(restorer.RestoreBtnClick({}));
  EXPECT_EQ(MessageQString(ui.Texts("confirm").back()),
            QString::fromUtf8("WARNING -- you are about to restore the Quillo data set ZEPHA\n\r"
                              "from a backup file named \xC5\x81\xC3\xB3\x44\xC5\xBA.\n\r"
                              "The names don't match. Is that what you intend to do?"));
  // The last backup file chosen is remembered, byte for byte.
  restorer_holder.reset();
  Unzipper next(ui, program);
  next.FormCreate(data_set.string());
  EXPECT_EQ(next.default_source, other.string());
}

// The busy window that covers the restorer's window while it restores, and
// the window's own meter, show one meter over the whole restore: each stage
// named as it runs, the extraction moving it by steps, and full only when
// the last stage is done, not while the files are still put in place.
TEST_F(RestorerLogic, TheMeterNamesEachStageAndIsFullOnlyAtTheEnd) {
  const std::string records = test::Noise(4 << 20, 12345);
  ASSERT_TRUE(
      test::MakeArchive(home / "usb/ZEPHA.QLZ",
                        {{"MASTER.QLO", "new"}, {"PLACES.QLO", "new"}, {"SIGHTING.DAT", records}}));
  test::MeterLog shown;
  shown.FormsReady = true;
  Unzipper unzipper(shown, home.path());
  unzipper.FormCreate((home / "QLO6/ZEPHA").string());
  bool again = false;
  ASSERT_TRUE(unzipper.SourceChosen(home / "usb/ZEPHA.QLZ", again));
  // What the meter showed, and the stage the busy window named, as each
  // file was about to be put in place.
  std::vector<std::pair<int, std::string>> while_moving;
  unzipper.restore_seams.fail_move = [&](size_t) {
    while_moving.emplace_back(shown.last_percent,
                              shown.stages.empty() ? std::string() : shown.stages.back());
    return false;
  };
  shown.answers = {true};
  std::vector<std::pair<int, std::string>> window;
  ASSERT_TRUE(unzipper.RestoreBtnClick(
      [&window](int percent, const std::string& stage) { window.emplace_back(percent, stage); }));
  EXPECT_EQ(test::ReadFile(home / "QLO6/ZEPHA/SIGHTING.DAT"), records);
  EXPECT_EQ(shown.LastText().rfind("Data set ", 0), 0u) << shown.LastText();

  EXPECT_EQ(shown.NamedStages(),
            (std::vector<std::string>{wait_stages::kExtractBackup, wait_stages::kPlaceRestoredFiles,
                                      wait_stages::kRemoveReplacedFiles}));
  EXPECT_TRUE(shown.FilledInSteps(10)) << ::testing::PrintToString(shown.VisiblePercents());
  const std::vector<int> extracting = shown.PercentsIn(wait_stages::kExtractBackup);
  ASSERT_GE(extracting.size(), 10u);
  EXPECT_LT(extracting.back(), 100);
  ASSERT_EQ(while_moving.size(), 4u);  // REBUILD.NOW and the three files
  for (const auto& [percent, stage] : while_moving) {
    EXPECT_LT(percent, 100);
    EXPECT_EQ(stage, wait_stages::kPlaceRestoredFiles);
  }
  const std::vector<int> removing = shown.PercentsIn(wait_stages::kRemoveReplacedFiles);
  ASSERT_FALSE(removing.empty());
  EXPECT_EQ(removing.back(), 100);
  // The window's meter follows the same, stage by stage.
  ASSERT_FALSE(window.empty());
  EXPECT_EQ(window.back(), std::make_pair(100, std::string(wait_stages::kRemoveReplacedFiles)));
  for (size_t i = 1; i < window.size(); ++i) EXPECT_GE(window[i].first, window[i - 1].first);
  EXPECT_GE(shown.pumps, 10);
  EXPECT_FALSE(shown.meter_visible);
  EXPECT_FALSE(shown.BusyShown());
}

TEST_F(RestorerLogic, AnotherNameIsWarnedAbout) {
  logic.FormCreate((home / "QLO6/ZEPHA").string());
  bool again = false;
  ASSERT_TRUE(logic.SourceChosen(home / "usb/OTHER.QLZ", again));
  ui.answers = {true, false};
  EXPECT_FALSE(logic.RestoreBtnClick({}));
  EXPECT_EQ(ui.Texts("confirm").back(),
            "WARNING -- you are about to restore the Quillo data set ZEPHA\n\rfrom a backup file "
            "named OTHER.\n\rThe names don't match. Is that what you intend to do?");
  EXPECT_EQ(ui.LastText(), "Quitting restore operation.");
  EXPECT_EQ(test::ReadFile(home / "QLO6/ZEPHA/MASTER.QLO"), "old");
}

TEST_F(RestorerLogic, OnlyArchivesAreChosen) {
  logic.FormCreate((home / "QLO6/ZEPHA").string());
  bool again = false;
  ui.answers = {true};
  EXPECT_FALSE(logic.SourceChosen(home / "usb/notes.txt", again));
  EXPECT_TRUE(again);
  EXPECT_EQ(ui.Texts("mess").back(),
            "You have not chosen a backup file with the extension .QLZ\n\rYou must choose a "
            "Quillo backup file in the form \"ZEPHA.QLZ\"");
}

TEST_F(RestorerLogic, TargetsThatAreRefused) {
  struct Case {
    std::string folder;
    std::string message_start;
  } cases[] = {
      {"", "No Quillo data set folder to restore provided."},
      {"/", "You can't restore into an entire drive.  ( / )"},
      {(home / "QLO6").string(), (home / "QLO6").string() + " is neither a Quillo data set"},
      {(home / "gone").string(), "The folder " + (home / "gone").string() + " does not exist."},
  };
  for (const Case& c : cases) {
    logic.FormCreate(c.folder);
    logic.source = (home / "usb/Zepha.qlz").string();
    ui.answers = {true, true};
    EXPECT_FALSE(logic.RestoreBtnClick({})) << c.folder;
    EXPECT_EQ(ui.LastText().rfind(c.message_start, 0), 0u) << ui.LastText();
  }
  auto tree = test::Snapshot(home.path());
  EXPECT_EQ(tree.count("QLO6/MASTER.QLO"), 0u);
  // An empty folder becomes a new data set.
  fs::create_directories(home / "QLO6/NEW");
  logic.FormCreate((home / "QLO6/NEW").string());
  logic.source = (home / "usb/Zepha.qlz").string();
  ui.answers = {true, true};
  EXPECT_TRUE(logic.RestoreBtnClick({}));
  EXPECT_EQ(test::ReadFile(home / "QLO6/NEW/MASTER.QLO"), "new");
}

TEST_F(RestorerLogic, NoToTheFirstQuestionRestoresNothing) {
  logic.FormCreate((home / "QLO6/ZEPHA").string());
  logic.source = (home / "usb/Zepha.qlz").string();
  ui.answers = {false};
  EXPECT_FALSE(logic.RestoreBtnClick({}));
  EXPECT_EQ(ui.LastText(), "Quitting restore operation.");
  EXPECT_EQ(test::ReadFile(home / "QLO6/ZEPHA/MASTER.QLO"), "old");
}

TEST_F(RestorerLogic, AHostileArchiveIsReportedAndChangesNothing) {
  ASSERT_TRUE(
      test::MakeArchive(home / "usb/ZEPHA.QLZ",
                        {{"MASTER.QLO", "new"}, {"PLACES.QLO", "new"}, {"../../escape", "x"}}));
  logic.FormCreate((home / "QLO6/ZEPHA").string());
  logic.source = (home / "usb/ZEPHA.QLZ").string();
  ui.answers = {true};
  EXPECT_FALSE(logic.RestoreBtnClick({}));
  EXPECT_EQ(ui.LastText().rfind("RESTORE FAILED!\n\rERROR ", 0), 0u);
  EXPECT_NE(
      ui.LastText().find("using ../../escape\n\rNothing was restored: the data set is as it was."),
      std::string::npos)
      << ui.LastText();
  EXPECT_EQ(test::ReadFile(home / "QLO6/ZEPHA/MASTER.QLO"), "old");
  EXPECT_FALSE(fs::exists(home / "escape"));
}

// A ZIP file that is no backup of a data set, named as the data set's
// backup would be: refused before the question, naming what it lacks, and
// the data set is as it was (no file of the archive, no rebuild request).
TEST_F(RestorerLogic, AnArchiveThatIsNoBackupIsRefused) {
  WriteFile(home / "QLO6/BIG/MASTER.QLO", "big");
  WriteFile(home / "QLO6/BIG/PLACES.QLO", "big");
  const auto before = test::Snapshot(home / "QLO6/BIG");
  ASSERT_TRUE(
      test::MakeArchive(home / "usb/BIG.QLZ", {{"hello.txt", "hello"}, {"pics/a.jpg", "jpeg"}}));
  logic.FormCreate((home / "QLO6/BIG").string());
  bool again = false;
  ASSERT_TRUE(logic.SourceChosen(home / "usb/BIG.QLZ", again));
  ui.answers = {true};
  EXPECT_FALSE(logic.RestoreBtnClick({}));
  EXPECT_TRUE(ui.Texts("confirm").empty());
  EXPECT_EQ(ui.Texts("mess").size(), 1u);
  EXPECT_EQ(ui.LastText(), (home / "usb/BIG.QLZ").string() +
                               "\n\rThis is not a backup of a Quillo data set: it holds no "
                               "MASTER.QLO and no PLACES.QLO, which every data set has.\n\r"
                               "Nothing was restored: the data set is as it was.");
  EXPECT_EQ(test::Snapshot(home / "QLO6/BIG"), before);
}

// A source that is no backup file is refused before any question, with
// what it is instead; nothing is remembered and nothing restored.
TEST_F(RestorerLogic, ASourceThatIsNoBackupFileIsRefusedBeforeAnyQuestion) {
  WriteFile(home / "usb/notes.QLZ", "these are notes, not an archive");
  WriteFile(home / "usb/notes.txt", "notes");
  const std::string hint =
      "\n\rSelect a Quillo backup file (.QLZ) with \"2. Select the Backup file SOURCE (FROM)\".";
  const std::string zepha = (home / "QLO6/ZEPHA").string();
  const struct Case {
    std::string source;
    std::string said;  // the message, or its start
  } cases[] = {
      {"", "No backup file to restore from has been selected." + hint},
      {(home / "usb/gone.QLZ").string(),
       "No such source for restore: " + (home / "usb/gone.QLZ").string() + " Canceling restore."},
      {zepha, zepha + " is a folder, not a backup file." + hint},
      {(home / "usb").string(),
       (home / "usb").string() + " is a folder, not a backup file." + hint},
      {(home / "usb/notes.txt").string(),
       (home / "usb/notes.txt").string() + " is not a Quillo backup file." + hint},
      {(home / "usb/notes.QLZ").string(),
       (home / "usb/notes.QLZ").string() + "\n\rThe archive cannot be read: "},
  };
  const auto before = test::Snapshot(home.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    logic.FormCreate(zepha);
    logic.source = c.source;
    ui.shown.clear();
    ui.answers = {true, true};
    EXPECT_FALSE(logic.RestoreBtnClick({}));
    EXPECT_TRUE(ui.Texts("confirm").empty());
    ASSERT_EQ(ui.Texts("mess").size(), 1u);
    EXPECT_EQ(ui.LastText().rfind(c.said, 0), 0u) << ui.LastText();
  }
  auto after = test::Snapshot(home.path());
  after.erase("RESTORER.INI");  // written by the first start
  EXPECT_EQ(after, before);
}

// The first start remembers the data set's own folder; a remembered backup
// may be gone or a folder since. None of these is offered as the source.
TEST_F(RestorerLogic, OnlyARememberedBackupFileStillThereIsOffered) {
  const std::string zepha = (home / "QLO6/ZEPHA").string();
  const struct Case {
    std::string remembered;
    bool offered;
  } cases[] = {
      {"", false},  // the first start
      {"Restore Source=None", false},
      {"Restore Source=" + zepha, false},
      {"Restore Source=" + (home / "usb").string(), false},
      {"Restore Source=" + (home / "usb/GONE.QLZ").string(), false},
      {"Restore Source=" + (home / "usb/Zepha.qlz").string(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remembered);
    fs::remove(home / "RESTORER.INI");
    if (!c.remembered.empty())
      WriteFile(home / "RESTORER.INI", "[Restore Data]\r\n" + c.remembered + "\r\n");
    Unzipper restorer(ui, home.path());
    ASSERT_TRUE(restorer.FormCreate(zepha));
    EXPECT_EQ(restorer.source, c.offered ? (home / "usb/Zepha.qlz").string() : std::string());
  }
}

// The restorer started on a data set whose restore was cut short finishes
// that restore first and says so once.
TEST_F(RestorerLogic, ItsStartFinishesARestoreCutShort) {
  const std::string source = (home / "usb/Zepha.qlz").string();
  RestoreOptions options;
  options.cut = [](const std::string& at, size_t moved) { return at == "moving" && moved == 1; };
  ASSERT_FALSE(ExtractArchive(source, home / "QLO6/ZEPHA", options).ok);
  ASSERT_TRUE(fs::exists(home / "QLO6/ZEPHA/QLZ-RESTORE.TMP"));
  ui.shown.clear();
  Unzipper again{ui, home.path()};
  again.FormCreate((home / "QLO6/ZEPHA").string());
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.LastText().rfind("The restore of " + (home / "QLO6/ZEPHA").string() +
                                    " from the backup file " + source + " was cut short",
                                0),
            0u)
      << ui.LastText();
  EXPECT_FALSE(fs::exists(home / "QLO6/ZEPHA/QLZ-RESTORE.TMP"));
  EXPECT_EQ(test::ReadFile(home / "QLO6/ZEPHA/MASTER.QLO"), "new");
  EXPECT_EQ(test::ReadFile(home / "QLO6/ZEPHA/PLACES.QLO"), "new");
  EXPECT_TRUE(fs::exists(home / "QLO6/ZEPHA/REBUILD.NOW"));
  // Quillo, waiting with that data set open, must learn that it changed.
  EXPECT_EQ(again.EndForStartFolder(), RestorerEnd::kRestored);
}

// What the restores of one run did to the folder the restorer was started
// on, as quillo learns it from the exit code: only a restore into that
// folder, however spelled, that may have changed it counts; the last such
// one tells how it went. A restore refused before writing, or undone whole,
// left the folder as it was: it counts as none. The report quillo asks for
// names every folder so changed, the start folder or another, with how its
// last change went; it is written at the start and after each change.
TEST_F(RestorerLogic, TheEndSaysWhatWasDoneToTheFolderItWasStartedOn) {
  ASSERT_TRUE(
      test::MakeArchive(home / "usb/HOSTILE.QLZ", {{"MASTER.QLO", "x"}, {"../../escape", "x"}}));
  fs::create_directories(home / "QLO6/EMPTY");
  fs::create_directory_symlink(home / "QLO6/ZEPHA", home / "LINKED");
  struct Restore {
    fs::path into, source;
    std::deque<bool> answers;
    RestoreOptions seams = {};
  };
  struct Case {
    const char* name;
    std::vector<Restore> restores;
    RestorerEnd end;
    std::vector<ReportedFolder> reported;
  };
  const fs::path zepha = home / "QLO6/ZEPHA", zepha_qlz = home / "usb/Zepha.qlz";
  const fs::path other = home / "QLO6/EMPTY";  // a data set once restored into
  RestoreOptions fail_second, cut;
  fail_second.fail_move = [](size_t moved) { return moved == 1; };
  cut.cut = [](const std::string& at, size_t moved) { return at == "moving" && moved == 1; };
  const std::vector<Case> cases = {
      {"nothing tried", {}, RestorerEnd::kNothingRestored, {}},
      {"the first question declined",
       {{zepha, zepha_qlz, {false}}},
       RestorerEnd::kNothingRestored,
       {}},
      {"the names warning declined",
       {{zepha, home / "usb/OTHER.QLZ", {true, false}}},
       RestorerEnd::kNothingRestored,
       {}},
      {"into another folder",
       {{other, zepha_qlz, {true, true}}},
       RestorerEnd::kNothingRestored,
       {{other, true}}},
      {"restored", {{zepha, zepha_qlz, {true}}}, RestorerEnd::kRestored, {{zepha, true}}},
      {"restored through a link",
       {{home / "LINKED/", zepha_qlz, {true, true}}},
       RestorerEnd::kRestored,
       {{home / "LINKED", true}}},
      {"refused before writing",
       {{zepha, home / "usb/HOSTILE.QLZ", {true, true}}},
       RestorerEnd::kNothingRestored,
       {}},
      {"put back whole",
       {{zepha, zepha_qlz, {true}, fail_second}},
       RestorerEnd::kNothingRestored,
       {}},
      {"cut short while moving",
       {{zepha, zepha_qlz, {true}, cut}},
       RestorerEnd::kRestoreFailed,
       {{zepha, false}}},
      {"restored, then refused",
       {{zepha, zepha_qlz, {true}}, {zepha, home / "usb/HOSTILE.QLZ", {true, true}}},
       RestorerEnd::kRestored,
       {{zepha, true}}},
      {"restored, then cut short",
       {{zepha, zepha_qlz, {true}}, {zepha, zepha_qlz, {true}, cut}},
       RestorerEnd::kRestoreFailed,
       {{zepha, false}}},
      {"cut short, then restored",
       {{zepha, zepha_qlz, {true}, cut}, {zepha, zepha_qlz, {true}}},
       RestorerEnd::kRestored,
       {{zepha, true}}},
      {"another folder cut short",
       {{other, zepha_qlz, {true, true}, cut}},
       RestorerEnd::kNothingRestored,
       {{other, false}}},
      {"the start folder, then another",
       {{zepha, zepha_qlz, {true}}, {other, zepha_qlz, {true, true}}},
       RestorerEnd::kRestored,
       {{zepha, true}, {other, true}}},
      {"another, then the start folder, then the other again",
       {{other, zepha_qlz, {true, true}},
        {zepha, zepha_qlz, {true}},
        {other, zepha_qlz, {true, true}, cut}},
       RestorerEnd::kRestored,
       {{zepha, true}, {other, false}}},
  };
  const fs::path report_file = home / "RESTORER.END";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Unzipper unzipper(ui, home.path());
    unzipper.FormCreate(zepha.string());
    unzipper.AskForReport({report_file, "this run"});
    for (const Restore& restore : c.restores) {
      unzipper.DataSetTreeFolderSelected(restore.into);
      unzipper.source = restore.source.string();
      unzipper.restore_seams = restore.seams;
      ui.answers = restore.answers;
      unzipper.RestoreBtnClick({});
    }
    EXPECT_EQ(unzipper.EndForStartFolder(), c.end);
    EXPECT_EQ(unzipper.Report().folders, c.reported);
    std::optional<RestorerReport> written = TakeRestorerReport(report_file, "this run");
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->folders, c.reported);
    // The next case starts on whole data sets.
    ResolveInterruptedRestoreQuietly(zepha);
    ResolveInterruptedRestoreQuietly(other);
  }
}

// Another program holding a data-set folder, in a process of its own, until
// destroyed: as quillo holds the data set it has open (shared), or as the
// converter holds the one it converts (alone).
class HeldElsewhere {
 public:
  HeldElsewhere(const fs::path& folder, DataSetProgram program, bool alone) {
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
    child_ = ::fork();
    if (child_ == 0) {
      // A forked child shares the test's open folders, and the locks held on
      // them: it closes them, as a program started on its own has none.
      for (int fd = 3; fd < 1024; ++fd)
        if (fd != ready[1] && fd != release[0]) ::close(fd);
      DataSetLock lock(program);
      const char held = alone ? lock.Acquire(folder) : lock.AcquireShared(folder);
      if (::write(ready[1], &held, 1) != 1) _exit(1);
      char byte;
      while (::read(release[0], &byte, 1) > 0) {
      }  // until the test closes its end
      _exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char held = 0;
    if (::read(ready[0], &held, 1) == 1) held_ = held;
    ::close(ready[0]);
    release_ = release[1];
  }
  ~HeldElsewhere() {
    if (release_ >= 0) ::close(release_);
    if (child_ > 0) ::waitpid(child_, nullptr, 0);
  }
  bool Held() const { return held_; }

 private:
  pid_t child_ = -1;
  int release_ = -1;
  bool held_ = false;
};

std::string OpenInQuilloText(const fs::path& folder, const char* end) {
  return "The data set " + folder.string() +
         " is open in Quillo.\n\rLeave Quillo and start the restore again, or restore it from "
         "Quillo's own menu: Utilities > Restore Data." +
         end;
}

// Started on a data set that another program has open, the restorer refuses
// before it does anything: one message naming the data set and what to do,
// and not one file changed, not even a restore cut short put right, nor its
// own settings written. It ends "nothing restored".
TEST_F(RestorerLogic, StartedOnADataSetAnotherProgramHasOpenItRefusesAndChangesNothing) {
  const fs::path zepha = home / "QLO6/ZEPHA";
  RestoreOptions options;
  options.cut = [](const std::string& at, size_t moved) { return at == "moving" && moved == 1; };
  ASSERT_FALSE(ExtractArchive(home / "usb/Zepha.qlz", zepha, options).ok);
  const std::string named = "The data set " + zepha.string();
  const struct {
    const char* holder;
    DataSetProgram program;
    bool alone;
    std::string text;
  } cases[] = {
      {"quillo", DataSetProgram::kQuillo, false, OpenInQuilloText(zepha, " Terminating . . . ")},
      {"the converter", DataSetProgram::kConverter, true,
       named + " is open in the converter.\n\rRestore it once the converter has been closed. "
               "Terminating . . . "},
      {"another restorer's window", DataSetProgram::kRestorer, false,
       named + " is open in the restore program.\n\rRestore it once the restore program has "
               "been closed. Terminating . . . "},
      {"another restorer restoring", DataSetProgram::kRestorer, true,
       named + " is held by the restore program, which is about to restore it from a "
               "backup.\n\rRestore it once the restore program has finished with it. "
               "Terminating . . . "},
      {"the archiver", DataSetProgram::kArchiver, false,
       named + " is being backed up by the Quillo Backup Archiver.\n\rRestore it once the "
               "backup has finished. Terminating . . . "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.holder);
    const auto before = test::SnapshotWithTimes(home.path());
    HeldElsewhere held(zepha, c.program, c.alone);
    ASSERT_TRUE(held.Held());
    ui.shown.clear();
    Unzipper restorer(ui, home.path());
    EXPECT_FALSE(restorer.FormCreate(zepha.string() + "/"));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].kind, "info");
    EXPECT_EQ(ui.shown[0].text, c.text);
    EXPECT_EQ(test::SnapshotWithTimes(home.path()), before);
    EXPECT_EQ(restorer.EndForStartFolder(), RestorerEnd::kNothingRestored);
  }
  // Once quillo has let go, the same start puts the cut restore right.
  Unzipper restorer(ui, home.path());
  EXPECT_TRUE(restorer.FormCreate(zepha.string()));
  EXPECT_FALSE(fs::exists(zepha / "QLZ-RESTORE.TMP"));
}

// A data set that quillo opened after the restorer started, the one it was
// started on or another chosen in its tree, is not restored into either:
// one message, no file changed. Once quillo has let go the restore goes on;
// all the while the restorer keeps the converter away from its own folder.
TEST_F(RestorerLogic, ARestoreIntoADataSetQuilloOpenedMeanwhileIsRefused) {
  const fs::path zepha = home / "QLO6/ZEPHA", other = home / "QLO6/OTHER";
  WriteFile(other / "MASTER.QLO", "old");
  WriteFile(other / "PLACES.QLO", "old");
  ASSERT_TRUE(logic.FormCreate(zepha.string()));
  DataSetLock converter(DataSetProgram::kConverter);
  EXPECT_FALSE(converter.Acquire(zepha));
  for (const fs::path& to : {zepha, other}) {
    SCOPED_TRACE(to.string());
    logic.DataSetTreeFolderSelected(to);
    logic.source = (home / "usb" / (to == zepha ? "Zepha.qlz" : "OTHER.QLZ")).string();
    const auto before = test::SnapshotWithTimes(home.path());
    HeldElsewhere quillo(to, DataSetProgram::kQuillo, false);
    ASSERT_TRUE(quillo.Held());
    ui.shown.clear();
    ui.answers = {true};
    EXPECT_FALSE(logic.RestoreBtnClick({}));
    EXPECT_EQ(ui.Texts("mess"),
              std::vector<std::string>{OpenInQuilloText(to, "\n\rNothing was restored.")});
    EXPECT_EQ(test::SnapshotWithTimes(home.path()), before);
  }
  EXPECT_EQ(logic.EndForStartFolder(), RestorerEnd::kNothingRestored);
  EXPECT_FALSE(converter.Acquire(zepha));
  logic.DataSetTreeFolderSelected(zepha);
  logic.source = (home / "usb/Zepha.qlz").string();
  ui.answers = {true};
  ASSERT_TRUE(logic.RestoreBtnClick({})) << ui.LastText();
  EXPECT_EQ(test::ReadFile(zepha / "MASTER.QLO"), "new");
  EXPECT_EQ(logic.EndForStartFolder(), RestorerEnd::kRestored);
  EXPECT_FALSE(converter.Acquire(zepha));
}

// A restore into the data set the restorer was started on, refused because
// another program took the set meanwhile, names that program, never the
// restorer's own window, which holds the set again once refused.
TEST_F(RestorerLogic, ARefusedRestoreNamesTheOtherProgramNotItself) {
  const fs::path zepha = home / "QLO6/ZEPHA";
  ASSERT_TRUE(logic.FormCreate(zepha.string()));
  const std::string named = "The data set " + zepha.string();
  const struct {
    const char* holder;
    DataSetProgram program;
    std::string said;
  } holders[] = {
      {"the archiver", DataSetProgram::kArchiver,
       named + " is being backed up by the Quillo Backup Archiver.\n\rRestore it once the backup "
               "has finished.\n\rNothing was restored."},
      {"another restorer's window", DataSetProgram::kRestorer,
       named + " is open in the restore program.\n\rRestore it once the restore program has been "
               "closed.\n\rNothing was restored."},
      {"quillo", DataSetProgram::kQuillo, OpenInQuilloText(zepha, "\n\rNothing was restored.")},
  };
  for (const auto& holder : holders) {
    SCOPED_TRACE(holder.holder);
    logic.source = (home / "usb/Zepha.qlz").string();
    HeldElsewhere held(zepha, holder.program, false);
    ASSERT_TRUE(held.Held());
    ui.shown.clear();
    ui.answers = {true};
    EXPECT_FALSE(logic.RestoreBtnClick({}));
    EXPECT_EQ(ui.Texts("mess"), std::vector<std::string>{holder.said});
    EXPECT_EQ(test::ReadFile(zepha / "MASTER.QLO"), "old");
  }
}

// While the restorer asks whether to restore from a backup whose name does
// not match, it holds the data set alone: quillo opening it then names the
// restore program, not the converter.
TEST_F(RestorerLogic, WhileItAsksAboutTheNamesQuilloNamesTheRestoreProgram) {
  const fs::path zepha = home / "QLO6/ZEPHA";
  ASSERT_TRUE(logic.FormCreate(zepha.string()));
  logic.source = (home / "usb/OTHER.QLZ").string();
  std::vector<std::string> quillo_said;
  ui.on_confirm = [&](const std::string& text) {
    if (text.find("The names don't match") == std::string::npos) return;
    test::ScriptedUi quillo;
    quillo.FormsReady = true;
    EXPECT_FALSE(ResolvePendingOperations(zepha, quillo));
    quillo_said = quillo.Texts("info");
  };
  ui.answers = {true, false};
  EXPECT_FALSE(logic.RestoreBtnClick({}));
  EXPECT_EQ(quillo_said,
            std::vector<std::string>{
                "The data set " + zepha.string() +
                " is held by the restore program, which is about to restore it from a "
                "backup.\n\rOpen it again once the restore program has finished with it."});
  EXPECT_EQ(test::ReadFile(zepha / "MASTER.QLO"), "old");
}

// The same lock rule as quillo's (tests/mainwin/single_copy_test.cpp), in
// the tools' own places.
TEST(SingleCopy, ASecondToolCopyIsRefusedAndALockNobodyHoldsIsTaken) {
  test::TempDir dir;
  {
    SingleCopy first(ToolLockFile("restorer", dir.path()));
    ASSERT_EQ(first.Begin(), SingleCopy::Start::kFirst);
    SingleCopy second(ToolLockFile("restorer", dir.path()));
    EXPECT_EQ(second.Begin(), SingleCopy::Start::kAnotherRuns);
    SingleCopy other(ToolLockFile("archiver", dir.path()));
    EXPECT_EQ(other.Begin(), SingleCopy::Start::kFirst);
  }
  EXPECT_FALSE(fs::exists(dir / "quillo-restorer.lock"));
  // A lock file left behind names a process on another computer: nobody
  // holds it, so it stops nothing.
  test::WriteFile(dir / "quillo-restorer.lock", "4242\nrestorer\nanother-computer\n");
  SingleCopy again(ToolLockFile("restorer", dir.path()));
  EXPECT_EQ(again.Begin(), SingleCopy::Start::kFirst);
}

}  // namespace
}  // namespace quillo
