#include "exchange/archive_restore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "core/files/rebuild_request.h"
#include "core/files/restore_record.h"
#include "core/io/file_lookup.h"
#include "tests/exchange/archive_fixtures.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

using test::MadeEntry;
using test::ReadFile;
using test::Snapshot;
using test::WriteFile;

// A data set "ZEPHA" inside "home", with a neighbour folder and a file
// beside it, so that any write outside the data set shows.
class Restore : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(data / "MASTER.QLO", "old master");
    WriteFile(data / "PLACES.QLO", "old places");
    WriteFile(data / "mine.txt", "not in any archive");
    WriteFile(home.path() / "OTHER" / "MASTER.QLO", "another data set");
    WriteFile(home.path() / "evil", "untouched");
    fs::create_directories(home.path() / "outside");
    before = Snapshot(home.path());
  }
  // Every archive made here is a data set's backup: it holds the master
  // checklist and the places, as the data set has them unless the test
  // gives its own.
  RestoreResult Run(std::vector<MadeEntry> entries, RestoreOptions options = {}) {
    for (const char* name : {"MASTER.QLO", "PLACES.QLO"}) {
      bool given = false;
      for (const MadeEntry& entry : entries) given = given || EqualNoCase(entry.name, name);
      if (!given) entries.push_back({name, ReadFile(data / name)});
    }
    EXPECT_TRUE(test::MakeArchive(archive, entries));
    return ExtractArchive(archive, data, options);
  }
  // The tree is as it was, apart from the archive itself.
  void ExpectNothingChanged() {
    auto after = Snapshot(home.path());
    after.erase("ZEPHA.QLZ");
    auto expected = before;
    expected.erase("ZEPHA.QLZ");
    EXPECT_EQ(after, expected);
  }

  test::TempDir home;
  fs::path data = home.path() / "ZEPHA";
  fs::path archive = home.path() / "ZEPHA.QLZ";
  std::map<std::string, std::string> before;
};

TEST_F(Restore, ReplacesAddsAndDeletesNothing) {
  std::vector<int> progress;
  RestoreOptions options;
  options.progress = [&](int percent) { progress.push_back(percent); };
  RestoreResult result =
      Run({{"MASTER.QLO", "new master"}, {"SUB/deep/NOTES.TXT", "notes"}, {"EMPTY/", ""}}, options);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.files, 3u);
  EXPECT_EQ(ReadFile(data / "MASTER.QLO"), "new master");
  EXPECT_EQ(ReadFile(data / "PLACES.QLO"), "old places");
  EXPECT_EQ(ReadFile(data / "mine.txt"), "not in any archive");
  EXPECT_EQ(ReadFile(data / "SUB/deep/NOTES.TXT"), "notes");
  EXPECT_TRUE(fs::is_directory(data / "EMPTY"));
  EXPECT_TRUE(fs::exists(data / "REBUILD.NOW"));
  EXPECT_FALSE(fs::exists(data / "QLZ-RESTORE.TMP"));
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 100);
}

// The rebuild request a restore leaves says a restore left it, whether the
// data set had none, had an update's, or the archive brought its own; a
// failed restore leaves the request that was there as it was.
TEST_F(Restore, TheRebuildRequestSaysARestoreLeftIt) {
  const struct {
    const char* name;
    const char* before;  // nullptr: no request before
    bool archived;       // the archive holds a request of its own
  } cases[] = {
      {"none before", nullptr, false},
      {"an update's before", kRebuildAfterUpdateText, false},
      {"one in the archive", nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(data / "REBUILD.NOW");
    if (c.before) WriteFile(data / "REBUILD.NOW", c.before);
    std::vector<MadeEntry> entries = {{"MASTER.QLO", "new master"}};
    if (c.archived) entries.push_back({"REBUILD.NOW", kRebuildAfterUpdateText});
    ASSERT_TRUE(Run(entries).ok);
    EXPECT_EQ(ReadFile(data / "REBUILD.NOW"), kRebuildAfterRestoreText);
    EXPECT_EQ(ReadRebuildReason(data / "REBUILD.NOW"), RebuildReason::kRestore);
  }
  WriteFile(data / "REBUILD.NOW", kRebuildAfterUpdateText);
  RestoreOptions fail;
  fail.fail_move = [](size_t) { return true; };
  EXPECT_FALSE(Run({{"MASTER.QLO", "newer master"}}, fail).ok);
  EXPECT_EQ(ReadFile(data / "REBUILD.NOW"), kRebuildAfterUpdateText);
  EXPECT_EQ(ReadRebuildReason(data / "REBUILD.NOW"), RebuildReason::kMasterChecklistUpdate);
}

TEST_F(Restore, ReadOnlyIsTheOneAttributeApplied) {
  ASSERT_TRUE(test::MakeArchive(
      archive, {{"A.QLO", "a"}, {"B.QLO", "b"}, {"MASTER.QLO", "m"}, {"PLACES.QLO", "p"}}));
  zip_t* zip = zip_open(archive.c_str(), 0, nullptr);
  zip_file_set_external_attributes(zip, 0, 0, ZIP_OPSYS_UNIX, (0104755u << 16));  // setuid, exec
  zip_file_set_external_attributes(zip, 1, 0, ZIP_OPSYS_DOS, 0x01);               // read-only
  ASSERT_EQ(zip_close(zip), 0);
  ASSERT_TRUE(ExtractArchive(archive, data, {}).ok);
  struct stat a {
  }, b{};
  ASSERT_EQ(stat((data / "A.QLO").c_str(), &a), 0);
  ASSERT_EQ(stat((data / "B.QLO").c_str(), &b), 0);
  EXPECT_EQ(a.st_mode & (S_ISUID | S_IXUSR), 0u);
  EXPECT_NE(a.st_mode & S_IWUSR, 0u);
  EXPECT_EQ(b.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH), 0u);
  // A read-only file is replaced by the next restore all the same.
  ASSERT_TRUE(Run({{"B.QLO", "b2"}}).ok);
  EXPECT_EQ(ReadFile(data / "B.QLO"), "b2");
}

TEST_F(Restore, EveryWayOutIsRefusedAndNothingChanges) {
  for (const char* name :
       {"../evil", "..\\evil", "SUB/../../evil", "SUB\\..\\..\\evil", "/tmp/quillo-evil",
        "\\\\server\\share\\evil", "C:\\evil", "C:evil", "../OTHER/MASTER.QLO"}) {
    RestoreResult result = Run({{"MASTER.QLO", "new master"}, {name, "gotcha"}});
    EXPECT_FALSE(result.ok) << name;
    EXPECT_EQ(result.file, name);
    ExpectNothingChanged();
  }
  EXPECT_FALSE(fs::exists("/tmp/quillo-evil"));
}

TEST_F(Restore, SymbolicLinksAreNeitherMadeNorFollowed) {
  RestoreResult result = Run({{"MASTER.QLO", "new"}, {"link", "../outside", true}});
  EXPECT_FALSE(result.ok);
  ExpectNothingChanged();

  // A link already in the data set is not followed out of it.
  fs::create_symlink(home.path() / "outside", data / "linked");
  before = Snapshot(home.path());
  result = Run({{"linked/evil", "gotcha"}});
  EXPECT_FALSE(result.ok);
  ExpectNothingChanged();
  result = Run({{"LINKED/evil", "gotcha"}});  // nor under another case
  EXPECT_FALSE(result.ok);
  ExpectNothingChanged();
}

TEST_F(Restore, AFileUnderAnotherCaseIsReplacedNotDoubled) {
  WriteFile(data / "Sub/Fnotes.Dat", "old notes");
  ASSERT_TRUE(Run({{"master.qlo", "first"},
                   {"SUB/FNOTES.DAT", "new notes"},
                   {"sub/NEW.TXT", "new"},
                   {"NEWDIR/A.TXT", "a"},
                   {"newdir/B.TXT", "b"},
                   {"MASTER.QLO", "second"}})
                  .ok);
  auto after = Snapshot(data);
  after.erase("REBUILD.NOW");
  std::map<std::string, std::string> expected = {{"MASTER.QLO", "second"},
                                                 {"PLACES.QLO", "old places"},
                                                 {"mine.txt", "not in any archive"},
                                                 {"Sub/", ""},
                                                 {"Sub/Fnotes.Dat", "new notes"},
                                                 {"Sub/NEW.TXT", "new"},
                                                 {"NEWDIR/", ""},
                                                 {"NEWDIR/A.TXT", "a"},
                                                 {"NEWDIR/B.TXT", "b"}};
  EXPECT_EQ(after, expected);
}

TEST_F(Restore, AFolderWhereAFileShouldGoIsRefused) {
  fs::create_directories(data / "NOTES");
  before = Snapshot(home.path());
  EXPECT_FALSE(Run({{"MASTER.QLO", "new"}, {"notes", "x"}}).ok);
  ExpectNothingChanged();
  EXPECT_FALSE(Run({{"MASTER.QLO/x", "new"}}).ok);  // a file where a folder should be
  ExpectNothingChanged();
}

TEST_F(Restore, ACrcErrorChangesNothing) {
  std::string contents(5000, 'q');
  ASSERT_TRUE(test::MakeArchive(
      archive, {{"MASTER.QLO", "new"}, {"PLACES.QLO", contents, false, false, true}}));
  std::string bytes = ReadFile(archive);
  size_t at = bytes.find(contents);
  ASSERT_NE(at, std::string::npos);
  bytes[at + 100] = 'x';
  WriteFile(archive, bytes);
  RestoreResult result = ExtractArchive(archive, data, {});
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.unchanged);
  EXPECT_EQ(result.file, "PLACES.QLO");
  ExpectNothingChanged();
}

TEST_F(Restore, ATruncatedArchiveChangesNothing) {
  std::string contents(20000, 'z');
  ASSERT_TRUE(test::MakeArchive(archive, {{"MASTER.QLO", contents}, {"PLACES.QLO", contents}}));
  std::string bytes = ReadFile(archive);
  for (size_t keep : {bytes.size() - 10, bytes.size() / 2, size_t{10}, size_t{0}}) {
    WriteFile(archive, bytes.substr(0, keep));
    const RestoreResult result = ExtractArchive(archive, data, {});
    EXPECT_FALSE(result.ok) << keep;
    EXPECT_TRUE(result.unchanged) << keep;
    ExpectNothingChanged();
  }
}

// An entry whose data does not match the size it declares (a small size
// over data that inflates far past it, above all) is a damaged archive:
// refused, naming the entry, and nothing moves into place.
TEST_F(Restore, AnEntryThatIsNotTheSizeItDeclaresIsRefused) {
  const std::string big(4 << 20, '\0');  // a few KiB once deflated
  for (uint32_t declared : {4096u, static_cast<uint32_t>(big.size() * 2)}) {
    ASSERT_TRUE(test::MakeArchive(
        archive, {{"MASTER.QLO", "new"}, {"PLACES.QLO", "new"}, {"SIGHTING.DAT", big}}));
    test::DeclareSize(archive, "SIGHTING.DAT", declared);
    RestoreResult result = ExtractArchive(archive, data, {});
    EXPECT_FALSE(result.ok) << declared;
    EXPECT_TRUE(result.unchanged) << declared;
    EXPECT_EQ(result.file, "SIGHTING.DAT");
    EXPECT_EQ(result.error.rfind("CRC error", 0), 0u) << result.error;
    ExpectNothingChanged();
  }
}

// A folder and a file of one name (whatever its case) in one archive: the
// file would take the folder's files with it. Refused before anything moves.
TEST_F(Restore, AFolderAndAFileOfOneNameAreRefused) {
  const std::vector<std::vector<MadeEntry>> archives = {
      {{"REPORTS/TRIP1.TXT", "trip"}, {"reports", "a file"}},
      {{"reports", "a file"}, {"REPORTS/TRIP1.TXT", "trip"}},
      {{"Reports/", ""}, {"REPORTS", "a file"}},
      {{"A/B/C.TXT", "c"}, {"a/b", "a file"}},
  };
  for (const std::vector<MadeEntry>& entries : archives) {
    RestoreResult result = Run(entries);
    EXPECT_FALSE(result.ok) << entries[0].name;
    EXPECT_NE(result.error.find("both as a folder and as a file"), std::string::npos)
        << result.error;
    ExpectNothingChanged();
  }
}

TEST_F(Restore, ANameStoredTwiceIsSaidSo) {
  ASSERT_TRUE(test::MakeArchive(archive, {{"MASTER.QLO", "one"}, {"MASTER.QLX", "two"}}));
  std::string bytes = ReadFile(archive);
  for (size_t at = 0; (at = bytes.find("MASTER.QLX", at)) != std::string::npos;) {
    bytes[at + 9] = 'O';
  }
  WriteFile(archive, bytes);
  RestoreResult result = ExtractArchive(archive, data, {});
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "The archive names the file MASTER.QLO twice; it is damaged.");
  EXPECT_TRUE(result.unchanged);
  EXPECT_EQ(result.file, "MASTER.QLO");
  ExpectNothingChanged();
}

// A "REBUILD.NOW" that is a symbolic link, to a file or to nothing, is
// replaced by a regular file of the data set; where it points is never
// touched, and a failed restore puts the link back.
TEST_F(Restore, ARebuildMarkerThatIsALinkIsReplacedNotFollowed) {
  WriteFile(home.path() / "outside/target", "untouched");
  for (const char* points_to : {"target", "nothing"}) {
    fs::remove(data / "REBUILD.NOW");
    fs::create_symlink(home.path() / "outside" / points_to, data / "REBUILD.NOW");
    before = Snapshot(home.path());
    RestoreOptions options;
    options.fail_move = [](size_t moved) { return moved == 0; };
    EXPECT_FALSE(Run({{"MASTER.QLO", "new"}}, options).ok);
    ExpectNothingChanged();
    ASSERT_TRUE(Run({{"MASTER.QLO", "new"}}).ok) << points_to;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(data / "REBUILD.NOW")));
    EXPECT_EQ(ReadFile(home.path() / "outside/target"), "untouched");
    EXPECT_FALSE(fs::exists(home.path() / "outside/nothing"));
  }
}

TEST_F(Restore, InterruptedHalfWayLeavesTheOldDataSet) {
  RestoreOptions options;
  options.interrupt = [](size_t extracted) { return extracted == 1; };
  EXPECT_FALSE(Run({{"MASTER.QLO", "new"}, {"PLACES.QLO", "new"}, {"X.TXT", "x"}}, options).ok);
  ExpectNothingChanged();
}

TEST_F(Restore, AMoveThatFailsPutsBackWhatWasMoved) {
  RestoreOptions options;
  options.fail_move = [](size_t moved) { return moved == 2; };
  RestoreResult result =
      Run({{"MASTER.QLO", "new"}, {"NEW/A.TXT", "a"}, {"PLACES.QLO", "new"}}, options);
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.unchanged) << result.error;
  ExpectNothingChanged();
}

TEST_F(Restore, AStagingFolderLeftByACrashIsCleared) {
  WriteFile(data / "QLZ-RESTORE.TMP" / "0", "left over");
  ASSERT_TRUE(Run({{"MASTER.QLO", "new"}}).ok);
  EXPECT_FALSE(fs::exists(data / "QLZ-RESTORE.TMP"));
  EXPECT_FALSE(Run({{"qlz-restore.tmp/0", "x"}}).ok);  // the name is the restore's own
}

TEST_F(Restore, AMissingTargetOrArchive) {
  EXPECT_FALSE(ExtractArchive(archive, data, {}).ok);
  ASSERT_TRUE(test::MakeArchive(archive, {{"A", "a"}}));
  EXPECT_FALSE(ExtractArchive(archive, home.path() / "NONE", {}).ok);
  EXPECT_FALSE(fs::exists(home.path() / "NONE"));
}

// A backup of a data set holds its master checklist and places at its top,
// as the archiver and the backup window write them; any other archive is
// refused before anything is written, naming what it lacks.
TEST_F(Restore, AnArchiveThatIsNoBackupOfADataSetIsRefused) {
  const struct {
    std::vector<MadeEntry> entries;
    const char* lacks;  // nullptr: restored
  } cases[] = {
      {{{"hello.txt", "hi"}, {"pics/a.jpg", "jpeg"}}, "no MASTER.QLO and no PLACES.QLO"},
      {{{"MASTER.QLO", "m"}, {"NOTES.TXT", "n"}}, "no PLACES.QLO"},
      {{{"PLACES.QLO", "p"}}, "no MASTER.QLO"},
      // The data-set folder itself zipped by another tool.
      {{{"ZEPHA/MASTER.QLO", "m"}, {"ZEPHA/PLACES.QLO", "p"}}, "no MASTER.QLO and no PLACES.QLO"},
      {{{"master.qlo", "m"}, {"./Places.Qlo", "p"}}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entries[0].name);
    ASSERT_TRUE(test::MakeArchive(archive, c.entries));
    RestoreResult result = ExtractArchive(archive, data, {});
    if (!c.lacks) {
      EXPECT_TRUE(result.ok) << result.error;
      continue;
    }
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.file, archive.string());
    EXPECT_NE(result.error.find(std::string("not a backup of a Quillo data set: it holds ") +
                                c.lacks + ","),
              std::string::npos)
        << result.error;
    ExpectNothingChanged();
  }
}

// A restore cut short at any point, as a crash or a kill would leave it,
// and then put right as the next start does: the data set is the whole
// backup once every file was extracted, else wholly as before; nothing is
// missing, no staging is left, and one notice names the archive.
class CutShortRestore : public Restore {
 protected:
  void SetUp() override {
    Restore::SetUp();
    WriteFile(data / "REBUILD.NOW", kRebuildAfterUpdateText);
    for (int i = 0; i < 4; ++i) WriteFile(data / ("NOTE" + std::to_string(i)), "old note");
    entries = {{"MASTER.QLO", "new master"}, {"PLACES.QLO", "new places"}};
    for (int i = 0; i < 6; ++i) entries.push_back({"NOTE" + std::to_string(i), "new note"});
    entries.push_back({"NEW/deep/TRIP.TXT", "trip"});
    ASSERT_TRUE(test::MakeArchive(archive, entries));
    fs::copy(data, home / "pristine", fs::copy_options::recursive);
    as_before = Snapshot(data);
    ASSERT_TRUE(ExtractArchive(archive, data, {}).ok);
    as_restored = Snapshot(data);
    Reset();
  }
  void Reset() {
    fs::remove_all(data);
    fs::copy(home / "pristine", data, fs::copy_options::recursive);
  }
  // The files moved into place: the archive's and the rebuild request.
  size_t Moves() const { return entries.size() + 1; }
  // Puts right what the cut left and says whether the data set is whole.
  void ResolveAndExpect(RestoreResolution expected) {
    const RestoreRecovery recovery = ResolveInterruptedRestoreQuietly(data);
    EXPECT_EQ(recovery.result, expected) << recovery.error;
    EXPECT_EQ(Snapshot(data), expected == RestoreResolution::kFinished ? as_restored : as_before);
    EXPECT_FALSE(fs::exists(data / "QLZ-RESTORE.TMP"));
    EXPECT_NE(recovery.notice.find("from the backup file " + archive.string() + " was cut short"),
              std::string::npos)
        << recovery.notice;
    Reset();
  }

  std::vector<MadeEntry> entries;
  fs::path home = data.parent_path();
  std::map<std::string, std::string> as_before, as_restored;
};

TEST_F(CutShortRestore, StoppedAtEveryStepIsFinishedOrPutBackWhole) {
  std::vector<std::pair<std::string, size_t>> points;
  for (size_t i = 0; i < Moves(); ++i) points.emplace_back("extracting", i);
  points.emplace_back("recorded", 0);
  for (size_t i = 0; i <= Moves(); ++i) points.emplace_back("moving", i);
  for (const auto& [step, count] : points) {
    SCOPED_TRACE(step + " " + std::to_string(count));
    RestoreOptions options;
    options.cut = [&, step = step, count = count](const std::string& at, size_t n) {
      return at == step && n == count;
    };
    const RestoreResult result = ExtractArchive(archive, data, options);
    ASSERT_FALSE(result.ok);
    EXPECT_FALSE(result.unchanged);  // a crash: what it left is put right by the next start
    ResolveAndExpect(step == "extracting" ? RestoreResolution::kStagingRemoved
                                          : RestoreResolution::kFinished);
  }
}

// A move that fails is undone at once; cut short while undoing, the next
// start goes on undoing rather than finishing.
TEST_F(CutShortRestore, AFailedMoveCutShortWhileUndoingIsPutBackWhole) {
  for (size_t failing : {size_t{0}, Moves() / 2, Moves() - 1}) {
    SCOPED_TRACE(failing);
    RestoreOptions options;
    options.fail_move = [failing](size_t moved) { return moved == failing; };
    RestoreResult result = ExtractArchive(archive, data, options);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.unchanged) << result.error;
    EXPECT_EQ(Snapshot(data), as_before);
    options.cut = [](const std::string& at, size_t) { return at == "putting back"; };
    const RestoreResult cut = ExtractArchive(archive, data, options);
    ASSERT_FALSE(cut.ok);
    EXPECT_FALSE(cut.unchanged);
    ResolveAndExpect(RestoreResolution::kPutBack);
  }
}

// The same with a real process killed after each move in turn.
TEST_F(CutShortRestore, KilledAfterEachMoveIsFinishedWhole) {
  for (size_t moved = 0; moved <= Moves(); ++moved) {
    SCOPED_TRACE(moved);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      RestoreOptions options;
      options.cut = [moved](const std::string& at, size_t n) {
        if (at == "moving" && n == moved) ::raise(SIGKILL);
        return false;
      };
      ExtractArchive(archive, data, options);
      _exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    ResolveAndExpect(RestoreResolution::kFinished);
  }
}

// An earlier restore cut short in the folder is put right before the next
// one begins, never swept away with the copies it holds.
TEST_F(CutShortRestore, TheNextRestoreFinishesAnEarlierOneFirst) {
  RestoreOptions options;
  options.cut = [](const std::string& at, size_t n) { return at == "moving" && n == 3; };
  ASSERT_FALSE(ExtractArchive(archive, data, options).ok);
  RestoreResult again = ExtractArchive(archive, data, {});
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_NE(again.earlier.find("It has now been finished"), std::string::npos) << again.earlier;
  EXPECT_EQ(Snapshot(data), as_restored);
}

}  // namespace
}  // namespace quillo
