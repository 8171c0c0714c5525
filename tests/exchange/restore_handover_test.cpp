/*
 * Tests of how Quillo hands a data set to the separate restore program and takes it back. They
 * cover the one argument and the window label built from a folder, how the restorer's exit status
 * becomes a RestorerEnd, where the restorer is looked for, and what FinishRestoreHandOver saves
 * before closing. They also cover how SettleUnsaidRestorerEnd works out, from what a stopped
 * extraction left in the folder, whether the data set changed. The last test builds each state
 * with ExtractArchive and a cut hook.
 */
#include "exchange/restore_handover.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <set>

#include "core/io/ini_file.h"
#include "exchange/archive_restore.h"
#include "tests/exchange/archive_fixtures.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// The trailing slash is dropped and the blank in "MY DATA" stays inside the single argument
// instead of splitting it in two.
TEST(RestoreHandOver, TheRestorerGetsTheFolderAsOneArgument) {
  EXPECT_EQ(RestorerArguments("/home/ann/QLO6/MY DATA/"),
            (std::vector<std::string>{"/home/ann/QLO6/MY DATA"}));
  EXPECT_EQ(RestorerArguments("/home/ann/QLO6/ZEPHA"),
            (std::vector<std::string>{"/home/ann/QLO6/ZEPHA"}));
  EXPECT_EQ(SpawnLabelText("/q/ZEPHA/"),
            "Quillo Data RESTORE Facility -- Ready to Restore - \"/q/ZEPHA\"");
  // The code is followed by the system's text for it, here the text for 2.
  EXPECT_EQ(SpawnErrorText(2), "Error running restore program 2 No such file or directory");
}

// The restorer's exit tells quillo what it did to the data set: its own
// codes only. Killed, crashed, or any other code: it may have changed it.
TEST(RestoreHandOver, TheRestorersExitSaysWhatItDidAndAnythingElseIsUnknown) {
  // Each script runs under /bin/sh -c. Four cases exit with the restorer's own codes; any other
  // exit code, and death by a signal, must read as kUnknown.
  struct Case {
    std::string script;
    RestorerEnd end;
  } cases[] = {
      {"exit " + std::to_string(RestorerExitCode(RestorerEnd::kNothingRestored)),
       RestorerEnd::kNothingRestored},
      {"exit " + std::to_string(RestorerExitCode(RestorerEnd::kRestored)), RestorerEnd::kRestored},
      {"exit " + std::to_string(RestorerExitCode(RestorerEnd::kRestoreFailed)),
       RestorerEnd::kRestoreFailed},
      {"exit " + std::to_string(RestorerExitCode(RestorerEnd::kUnknown)), RestorerEnd::kUnknown},
      {"exit 2", RestorerEnd::kUnknown},
      {"exit 255", RestorerEnd::kUnknown},
      {"kill -KILL $$", RestorerEnd::kUnknown},
      {"kill -SEGV $$", RestorerEnd::kUnknown},
  };
  std::set<int> codes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    int child = -1;
    ASSERT_EQ(StartProgram("/bin/sh", {"-c", c.script}, &child), 0);
    std::optional<int> status;
    while (!ProgramEnded(child, &status)) ::usleep(1000);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(RestorerEndOf(status), c.end);
    // Only kNothingRestored vouches for an untouched data set; every other end, kUnknown included,
    // counts as a possible change.
    EXPECT_EQ(DataSetMayHaveChanged(c.end), c.end != RestorerEnd::kNothingRestored);
    codes.insert(RestorerExitCode(c.end));
  }
  // Codes are collected per end, unknown cases included, so four distinct values show that no two
  // ends share a code.
  EXPECT_EQ(codes.size(), 4u);  // one code for each end
  // No status at all, for example an unreadable wait result, is also treated as unknown.
  EXPECT_EQ(RestorerEndOf(std::nullopt), RestorerEnd::kUnknown);
}

TEST(RestoreHandOver, TheRestorerBesideTheProgramComesFirst) {
  test::TempDir dir;
  test::WriteFile(dir / "bin/restorer", "#!/bin/sh\n");
  test::WriteFile(dir / "home/restorer", "#!/bin/sh\n");
  // Both files exist but lack execute permission, so neither counts. Then the home one alone is
  // made executable and found. Once bin's is executable too, bin wins.
  EXPECT_TRUE(FindRestorerProgram(dir / "bin", dir / "home").empty());  // not executable yet
  fs::permissions(dir / "home/restorer", fs::perms::owner_all);
  EXPECT_EQ(FindRestorerProgram(dir / "bin", dir / "home"), dir / "home/restorer");
  fs::permissions(dir / "bin/restorer", fs::perms::owner_all);
  EXPECT_EQ(FindRestorerProgram(dir / "bin", dir / "home"), dir / "bin/restorer");
}

TEST(RestoreHandOver, AfterTheRestoreTheProgramSavesItsSettingsAndCloses) {
  test::TempDir dir;
  AppState state;
  state.ProgDir = dir.path();
  state.DataDir = dir / "ZEPHA";
  state.DataSetName = "ZEPHA";
  // Starts as an improper exit with a leftover page file, so the test can see that both are put
  // right.
  state.Options.ProperExit = false;
  test::WriteFile(state.DataDir / "rptfile.tmp", "page file");
  int closed = 0;
  state.CloseProgram = [&] { ++closed; };
  test::ScriptedUi ui;
  // The callback edits the options before they are written; its MainX of 77 is read back from
  // QUILLO.INI under ProgDir.
  FinishRestoreHandOver(state, ui, [](OptionsRecType& options) { options.MainX = 77; });
  EXPECT_FALSE(fs::exists(state.DataDir / "rptfile.tmp"));
  // The launcher told the user already, in one message.
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
  EXPECT_TRUE(state.CloseWithoutQuestions);
  EXPECT_EQ(closed, 1);
  IniFile ini;
  ASSERT_TRUE(ini.Load(dir / "QUILLO.INI", nullptr));
  EXPECT_TRUE(ini.ReadBool("Options", "ProperExit", false));
  EXPECT_EQ(ini.ReadString("Options", "DataSetOnImproperExit", ""), "ZEPHA");
  EXPECT_EQ(ini.ReadInteger("Options", "MainX", 0), 77);
}

// A restorer stopped in its window says nothing of what it did: quillo puts
// right what it left and learns from that whether its data set changed.
TEST(RestoreHandOver, AStoppedRestorerIsSettledFromWhatItLeftInTheDataSet) {
  test::TempDir dir;
  const fs::path data = dir / "ZEPHA";
  const fs::path archive = dir / "ZEPHA.QLZ";
  ASSERT_TRUE(test::MakeArchive(archive, {{"MASTER.QLO", "backed-up master"},
                                          {"PLACES.QLO", "backed-up places"},
                                          {"TRIPS.QLO", "backed-up trips"},
                                          {"NOTES.TXT", "backed-up notes"}}));
  const std::map<std::string, std::string> before = {
      {"MASTER.QLO", "master"}, {"PLACES.QLO", "places"}, {"TRIPS.QLO", "trips"}};
  // Each scenario starts from the same three pre-restore files, so one scenario's results cannot
  // leak into the next.
  auto reset = [&] {
    fs::remove_all(data);
    for (const auto& [name, contents] : before) test::WriteFile(data / name, contents);
  };
  // The cut hook fails the extraction at the given step and file count, leaving the half-done
  // state a killed restorer would leave.
  auto stopped_at = [&](const std::string& step, size_t count) {
    RestoreOptions options;
    options.cut = [step, count](const std::string& at, size_t n) {
      return at == step && n == count;
    };
    EXPECT_FALSE(ExtractArchive(archive, data, options).ok);
  };
  const std::string stopped = "The restore program was stopped before it finished.\n\r";
  const std::string closes =
      "Quillo closes when you close this window, so that it goes on with no file that the "
      "restore may have replaced. The next time you open the data set, its sighting file "
      "indexes are rebuilt.";
  std::string text;

  // Stopped before it touched the data set.
  reset();
  // Nothing was extracted, so the settle finds no trace and reports that nothing was restored.
  EXPECT_EQ(SettleUnsaidRestorerEnd(data, RebuildRequestTime(data), text),
            RestorerEnd::kNothingRestored);
  EXPECT_EQ(text, stopped + "It had restored nothing into the data set " + data.string() +
                      ": it is as it was, and Quillo goes on with it.");

  // Stopped while it read the backup: what it read goes, the data set stays.
  reset();
  stopped_at("extracting", 2);
  EXPECT_EQ(SettleUnsaidRestorerEnd(data, RebuildRequestTime(data), text),
            RestorerEnd::kNothingRestored);
  EXPECT_EQ(text, stopped + "The restore of " + data.string() + " from the backup file " +
                      archive.string() +
                      " was cut short while the backup was being read.\n\rNothing in the data "
                      "set was changed; the files read so far were removed.\n\rQuillo goes on "
                      "with the data set " +
                      data.string() + ".");
  // The files already read from the backup are removed and the three originals are left byte for
  // byte.
  EXPECT_EQ(test::Snapshot(data), before);

  // Stopped while it moved the files into place: the restore is finished.
  reset();
  // Once every file has been read, a cut during the move is completed rather than undone, so the
  // end is kRestored and Quillo must close.
  stopped_at("moving", 2);
  EXPECT_EQ(SettleUnsaidRestorerEnd(data, RebuildRequestTime(data), text), RestorerEnd::kRestored);
  EXPECT_EQ(text, stopped + "The restore of " + data.string() + " from the backup file " +
                      archive.string() +
                      " was cut short after every file of the backup had been read.\n\rIt has "
                      "now been finished: the data set holds the backup's files.\n\r" +
                      closes);
  EXPECT_EQ(test::ReadFile(data / "TRIPS.QLO"), "backed-up trips");

  // A restore of this run finished before the one it was stopped in.
  reset();
  // The time is taken before a full restore, so the settle is handed a moment that this successful
  // restore came after, even though the later attempt was cut while reading.
  const auto request_before = RebuildRequestTime(data);
  ASSERT_TRUE(ExtractArchive(archive, data, {}).ok);
  stopped_at("extracting", 1);
  EXPECT_EQ(SettleUnsaidRestorerEnd(data, request_before, text), RestorerEnd::kRestored);
  // rfind at position 0 checks only the opening of the message; the rest describes the later cut
  // restore.
  EXPECT_EQ(text.rfind(stopped + "It had restored the data set " + data.string() +
                           " from a backup before that.\n\rThe restore of ",
                       0),
            0u)
      << text;
}

}  // namespace
}  // namespace quillo
