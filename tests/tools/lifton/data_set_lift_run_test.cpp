/*
 * Tests a run that converts an older data set, read from one folder, into the files of a current
 * set in another, keeping the replaced files aside. Before each test the fixture starts the ISAM
 * engine and writes a version-5 old set and a version-6 current set. Lift drives one run through
 * ReadOldSet, Stage and Swap, in that order. The crash tests fork a child that runs the lift and
 * is killed at a chosen step or moment. They then require ResolvePendingOperations to bring the
 * folder back, byte for byte, to its state before the run or after a complete one. The last tests
 * cover the registry of pending operations, damaged or half-written markers, and the refusal texts
 * shown while another process holds the set through a DataSetLock.
 */
#include "tools/lifton/data_set_lift_run.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <random>

#include "core/files/data_set_lift.h"
#include "core/files/pending_operations.h"
#include "core/files/place_types.h"
#include "core/files/places_file.h"
#include "core/files/sighting_file.h"
#include "engine/isam.h"
#include "entry/trip_file.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/lifton/old_set_fixture.h"

namespace quillo::lifton {
namespace {
namespace fs = std::filesystem;

// Builds a current-format set: a real sighting file with one record written through SightingFile,
// plus filler files of fixed sizes and contents. A folder snapshot then shows which files a lift
// replaced, removed or left alone.
void WriteVersion6Set(const fs::path& folder) {
  fs::create_directories(folder);
  test::ScriptedUi ui;
  SightingFile sightings(ui, (folder / "SIGHTING").string());
  // An ASSERT in a void helper returns only from this helper, so the calling test goes on to its
  // own checks.
  ASSERT_TRUE(sightings.CreateSightingFile());
  SightingRecType record;
  record.species = 5;
  record.place = 1;
  record.date = 750505;
  record.quantity = 1;
  int32_t ref = 0;
  ASSERT_TRUE(sightings.AddSightingRecord(record, ref));
  test::WriteBytes(folder / "MASTER.QLO", std::string(200, 'm'));
  test::WriteBytes(folder / "MASTER.BKP", std::string(200, 'b'));
  test::WriteBytes(folder / "PLACES.QLO", std::string(kPlacesFileSize, '\0'));
  test::WriteBytes(folder / "CHKLIST.QLO", std::string(60, '\1'));
  test::WriteBytes(folder / "TRIPS.QLO", std::string(209, '\2'));
  test::WriteBytes(folder / "SIXDATA.QLO", "// SixData\r\n");
  test::WriteBytes(folder / "PRTPREF.QLO", "kept");
}

// Opens the sighting file and reads each record by reference, 1 up to the count, returning them in
// that order. It also requires keys 1 to 3 to hold exactly one entry per record, so a lift that
// wrote records without their index entries fails here.
std::vector<SightingRecType> ReadSightings(const fs::path& folder) {
  test::ScriptedUi ui;
  SightingFile file(ui, (folder / "SIGHTING").string());
  std::vector<SightingRecType> records;
  EXPECT_TRUE(file.OpenSF());
  const int64_t count = file.CountSightingRecords();
  for (int32_t ref = 1; ref <= count; ++ref) {
    std::array<uint8_t, kSightingRecSize> bytes{};
    engine::GetRec(file.SightFile(), ref, bytes);
    // IsamOK is the engine's global result flag, so it must be read right after each GetRec.
    EXPECT_TRUE(engine::IsamOK);
    records.push_back(UnpackSighting(bytes.data()));
  }
  for (int key = 1; key <= 3; ++key)
    EXPECT_EQ(engine::UsedKeys(file.SightFile(), key), static_cast<int32_t>(count));
  EXPECT_TRUE(file.CloseSF());
  return records;
}

class DataSetLiftRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The engine must be started before any SightingFile is opened; TearDown's IsamStop ends it
    // after every test.
    ASSERT_GT(engine::IsamStart(0, 24), 0);
    ui.FormsReady = true;
    test::WriteVersion5Set(old_dir);
    WriteVersion6Set(set_dir);
  }
  // One complete run that stops at the first failing step. Stage runs only after ReadOldSet
  // succeeded, and Swap only after Stage. after_step is handed to the run, and the crash tests
  // count steps with it.
  bool Lift(const QuantityOptions& options, const std::function<void()>& after_step = {}) {
    DataSetLiftRun run(ui, set_dir, old_dir);
    run.after_step = after_step;
    if (!run.ReadOldSet()) return false;
    return run.Stage(options) && run.Swap();
  }
  void TearDown() override { engine::IsamStop(); }

  test::TempDir dir;
  fs::path old_dir = dir / "OLD5";
  fs::path set_dir = dir / "SET6";
  test::ScriptedUi ui;
};

TEST_F(DataSetLiftRunTest, AVersion5SetReplacesTheFilesAndKeepsTheOldOnes) {
  // Taken before the lift, so the kept copies can be compared with the files they replaced.
  const auto before = test::FolderSnapshot(set_dir);
  // The first option turns on reading quantities from comments, as the test that turns it off
  // shows.
  ASSERT_TRUE(Lift({true, true}));

  // Traced from the old set: "12 Mallards" gives quantity 12 and comment " Mallards", and "1,250
  // over the lake" gives 1250. "0 seen" keeps quantity 1 and its whole comment.
  const std::vector<SightingRecType> records = ReadSightings(set_dir);
  ASSERT_EQ(records.size(), 6u);
  EXPECT_EQ(records[0].species, 10);
  EXPECT_EQ(records[0].quantity, 12);
  EXPECT_EQ(records[0].comment, " Mallards");
  EXPECT_EQ(records[1].quantity, 1250);
  EXPECT_EQ(records[1].comment, " over the lake");
  EXPECT_EQ(records[2].quantity, 1);
  EXPECT_EQ(records[2].comment, "0 seen");

  PlaceTableType places;
  PlacesFromBytes(test::ReadBytes(set_dir / "PLACES.QLO"), places);
  EXPECT_EQ(places[1].name, "Home Pond");
  EXPECT_EQ(places[1].parent, 1351);
  const TripFileContents trips = ReadTripFile(set_dir);
  ASSERT_EQ(trips.state, TripFileState::kLoaded);
  ASSERT_EQ(trips.trips.size(), 1u);
  EXPECT_EQ(trips.trips[0].description, "Spring count");
  EXPECT_EQ(fs::file_size(set_dir / "REPORTS.STO"), 311u);
  EXPECT_EQ(fs::file_size(set_dir / "LISTINGS.STO"), 327u);
  // CHKLIST.QLO, MASTER.QLO and NOTES.TXT come from the old set. PRTPREF.QLO and SIXDATA.QLO exist
  // only in the current set and stay as they are. MASTER.BKP goes, and no marker or staging folder
  // outlives a complete run.
  EXPECT_EQ(test::ReadBytes(set_dir / "CHKLIST.QLO"), std::string(60, '\0'));
  EXPECT_EQ(test::ReadBytes(set_dir / "MASTER.QLO"), std::string(300, 'M'));
  EXPECT_EQ(test::ReadBytes(set_dir / "NOTES.TXT"), "kept as it is\r\n");
  EXPECT_EQ(test::ReadBytes(set_dir / "PRTPREF.QLO"), "kept");
  EXPECT_TRUE(fs::exists(set_dir / "SIXDATA.QLO"));
  EXPECT_FALSE(fs::exists(set_dir / "MASTER.BKP"));
  EXPECT_FALSE(fs::exists(set_dir / kLiftMarker));
  EXPECT_FALSE(fs::exists(set_dir / kLiftStagingFolder));

  // The replaced files wait in the kept folder, byte for byte.
  for (const char* name : {"MASTER.QLO", "MASTER.BKP", "PLACES.QLO", "CHKLIST.QLO", "TRIPS.QLO",
                           "SIGHTING.DAT", "SIGHTING.IX"})
    EXPECT_EQ(test::ReadBytes(set_dir / kLiftKeptFolder / name), before.at(name)) << name;
  // The old set is only read.
  EXPECT_FALSE(fs::exists(old_dir / kLiftStagingFolder));
}

// The lifted files carry blanks behind each comment and each place name,
// wherever the comment was shortened or the name widened.
TEST_F(DataSetLiftRunTest, TheLiftedFilesPadCommentsAndPlaceNamesWithBlanks) {
  ASSERT_TRUE(Lift({true, true}));
  test::ScriptedUi read_ui;
  SightingFile file(read_ui, (set_dir / "SIGHTING").string());
  ASSERT_TRUE(file.OpenSF());
  const int64_t count = file.CountSightingRecords();
  ASSERT_EQ(count, 6);
  for (int32_t ref = 1; ref <= count; ++ref) {
    std::array<uint8_t, kSightingRecSize> bytes{};
    engine::GetRec(file.SightFile(), ref, bytes);
    ASSERT_TRUE(engine::IsamOK);
    // Byte 28 holds the comment's length and the text starts at 29; the check assumes the field
    // ends at 109, that is 29 + kCommentMax. For " Mallards", length 9, bytes 38 to 108 must all
    // be blanks.
    const size_t length = bytes[28];
    EXPECT_EQ(std::string(bytes.begin() + 29 + static_cast<long>(length), bytes.begin() + 109),
              std::string(kCommentMax - length, ' '))
        << "record " << ref;
  }
  EXPECT_TRUE(file.CloseSF());

  const std::string places = test::ReadBytes(set_dir / "PLACES.QLO");
  ASSERT_EQ(places.size(), kPlacesFileSize);
  for (int slot = 1; slot <= kPlaceSlots; ++slot) {
    // Each slot is kPlaceRecSize bytes, with the name's length byte at offset 6 and the text right
    // after it. Slot 1's length is at byte 6, slot 2's at kPlaceRecSize + 6.
    const size_t at = static_cast<size_t>(slot - 1) * kPlaceRecSize + 6;
    const size_t length = static_cast<uint8_t>(places[at]);
    // Checked first because kPlaceNameMax - length would wrap around as a size_t if the length
    // were larger.
    ASSERT_LE(length, kPlaceNameMax);
    EXPECT_EQ(places.substr(at + 1 + length, kPlaceNameMax - length),
              std::string(kPlaceNameMax - length, ' '))
        << "slot " << slot;
  }
}

// The pre-scan sorts out the comments worth a look, each once, for the
// distribution window; neither it nor the conversion after it shows a
// message or asks a question about them.
TEST_F(DataSetLiftRunTest, ThePreScanListsLargeAndImpossibleNumbersOnceAndNothingIsAsked) {
  // For each comment: whether its record is live, and the list the pre-scan should put it in.
  // "1000 exactly" stays unlisted while 1,250 and 1500 count as large; 0, 70000 and 123456 count
  // as invalid.
  const struct {
    const char* comment;
    bool live;
    const char* listed;  // "large", "invalid" or nullptr
  } cases[] = {
      {"12 Mallards", true, nullptr},
      {"1,250 over the lake", true, "large"},
      {"1500 Main Street", true, "large"},
      {"1000 exactly", true, nullptr},
      {"0 seen", true, "invalid"},
      {"70000 geese", true, "invalid"},
      {"123456 on the bridge", true, "invalid"},
      {"Pair", true, nullptr},
      {"99999 deleted", false, nullptr},  // a deleted record is not counted
  };
  std::vector<test::OldSighting> records;
  std::vector<std::string> large, invalid;
  for (const auto& c : cases) {
    test::OldSighting record;
    record.comment = c.comment;
    // A link of -1 marks the record as deleted, and 0 as live.
    record.link = c.live ? 0 : -1;
    records.push_back(record);
    if (c.listed && std::string(c.listed) == "large") large.push_back(c.comment);
    if (c.listed && std::string(c.listed) == "invalid") invalid.push_back(c.comment);
  }
  test::WriteBytes(old_dir / "SIGHTING.DAT", test::OldSightingFileBytes(records, 9, 1));
  DataSetLiftRun run(ui, set_dir, old_dir);
  ASSERT_TRUE(run.ReadOldSet()) << run.Error();
  const QuantityCounts counts = run.ScanCommentQuantities();
  // Eight of the nine records are live. The two lists hold their comments once each, in the order
  // of the table.
  EXPECT_EQ(counts.live, 8);
  EXPECT_EQ(counts.large.comments, large);
  EXPECT_EQ(counts.large.count, 2);
  EXPECT_EQ(counts.invalid.comments, invalid);
  EXPECT_EQ(counts.invalid.count, 3);
  ASSERT_TRUE(run.Stage({true, true})) << run.Error();
  ASSERT_TRUE(run.Swap()) << run.Error();
  // The streamed message is built only when the expectation fails, so front() is reached only when
  // a message was shown.
  EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().kind << ": " << ui.shown.front().text;
  const std::vector<SightingRecType> lifted = ReadSightings(set_dir);
  ASSERT_EQ(lifted.size(), 8u);
  // The fifth case, "0 seen": even with conversion on, an invalid number leaves quantity 1 and the
  // comment whole.
  EXPECT_EQ(lifted[4].quantity, 1);
  EXPECT_EQ(lifted[4].comment, "0 seen");
}

// However many there are, the lists keep a bounded number of comments and
// count them all.
TEST(ListedCommentsTest, KeepsTheFirstOnesAndCountsAll) {
  // Adds kListedCommentsMax + 3 comments. The list keeps the first kListedCommentsMax of them,
  // while the count takes in all of them.
  ListedComments listed;
  for (size_t i = 0; i < kListedCommentsMax + 3; ++i) listed.Add("0 seen " + std::to_string(i));
  EXPECT_EQ(listed.comments.size(), kListedCommentsMax);
  EXPECT_EQ(listed.count, static_cast<int64_t>(kListedCommentsMax) + 3);
  EXPECT_EQ(listed.comments.front(), "0 seen 0");
}

// With conversion off, every quantity is 1 and each comment keeps its number, "1,250" included.
TEST_F(DataSetLiftRunTest, WithoutTheConvertOptionQuantitiesAreOneAndCommentsStay) {
  ASSERT_TRUE(Lift({false, true}));
  for (const SightingRecType& record : ReadSightings(set_dir)) EXPECT_EQ(record.quantity, 1);
  EXPECT_EQ(ReadSightings(set_dir)[1].comment, "1,250 over the lake");
}

// A second lift over an already lifted set must not touch the first kept folder. Its own replaced
// files go to LIFTON.OLD.2.
TEST_F(DataSetLiftRunTest, ASecondLiftKeepsTheFirstKeptFolder) {
  ASSERT_TRUE(Lift({}));
  const auto first_kept = test::FolderSnapshot(set_dir / kLiftKeptFolder);
  ASSERT_TRUE(Lift({}));
  EXPECT_EQ(test::FolderSnapshot(set_dir / kLiftKeptFolder), first_kept);
  EXPECT_TRUE(fs::exists(set_dir / "LIFTON.OLD.2" / "SIGHTING.DAT"));
}

// Stored files absent from the old set are removed from the current one. The REPORTS.STO that
// existed waits in the kept folder.
TEST_F(DataSetLiftRunTest, AVersion5SetWithoutStoredFilesLeavesNone) {
  fs::remove(old_dir / "REPORTS.STO");
  fs::remove(old_dir / "LISTINGS.STO");
  fs::remove(old_dir / "TRIPS.QLO");
  test::WriteBytes(set_dir / "REPORTS.STO", std::string(311, 'r'));
  ASSERT_TRUE(Lift({}));
  EXPECT_FALSE(fs::exists(set_dir / "REPORTS.STO"));
  EXPECT_FALSE(fs::exists(set_dir / "LISTINGS.STO"));
  EXPECT_FALSE(fs::exists(set_dir / "TRIPS.QLO"));
  EXPECT_TRUE(fs::exists(set_dir / kLiftKeptFolder / "REPORTS.STO"));
}

// A version-4 set: Springfield (81) and Shelbyville (82) become places 452 and 453. A sighting at
// 81 moves to 452, and Yard keeps number 1 with its parent 81 renumbered to 452. Both towns have
// parent 0 and are reported as not linked.
TEST_F(DataSetLiftRunTest, AVersion4SetGetsItsPlacesRenumbered) {
  fs::remove_all(old_dir);
  fs::create_directories(old_dir);
  test::WriteBytes(old_dir / "MASTER.QLO", "master");
  test::WriteBytes(old_dir / "PLACES.QLO", test::OldPlaceBytes({1, 0, "Yard", 81}) +
                                               test::OldPlaceBytes({81, 0, "Springfield", 0}) +
                                               test::OldPlaceBytes({82, 0, "Shelbyville", 0}));
  test::OldSighting at_city;
  at_city.place = 81;
  test::OldSighting at_site;
  at_site.place = 1;
  test::WriteBytes(old_dir / "SIGHTING.DAT", test::OldSightingFileBytes({at_city, at_site}));
  DataSetLiftRun run(ui, set_dir, old_dir);
  ASSERT_TRUE(run.ReadOldSet()) << run.Error();
  EXPECT_EQ(run.Version(), DataSetVersion::kVersion4);
  ASSERT_TRUE(run.Stage({})) << run.Error();
  ASSERT_TRUE(run.Swap()) << run.Error();
  EXPECT_EQ(run.PlaceReports(), (std::vector<std::string>{"Place Springfield not linked.",
                                                          "Place Shelbyville not linked."}));
  const auto records = ReadSightings(set_dir);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].place, 452);
  EXPECT_EQ(records[1].place, 1);
  PlaceTableType places;
  PlacesFromBytes(test::ReadBytes(set_dir / "PLACES.QLO"), places);
  EXPECT_EQ(places[451].place_number, 452);
  EXPECT_EQ(places[452].place_number, 453);
  EXPECT_EQ(places[1].parent, 452);
}

TEST_F(DataSetLiftRunTest, AnOldSetThatCannotBeConvertedTouchesNothing) {
  const auto before = test::FolderSnapshot(set_dir);
  // 100 bytes is not a whole number of trip records, so Stage fails and its error names the file.
  test::WriteBytes(old_dir / "TRIPS.QLO", std::string(100, 't'));  // not whole records
  DataSetLiftRun run(ui, set_dir, old_dir);
  ASSERT_TRUE(run.ReadOldSet());
  EXPECT_FALSE(run.Stage({}));
  EXPECT_NE(run.Error().find("TRIPS.QLO"), std::string::npos);
  // Staging only ever wrote inside the staging area, so abandoning it must leave the snapshot
  // unchanged.
  run.AbandonStaging();
  EXPECT_EQ(test::FolderSnapshot(set_dir), before);

  // The same run object then rejects the replaced PLACES.QLO already at ReadOldSet, and the
  // current set is still untouched.
  test::WriteBytes(old_dir / "PLACES.QLO", std::string(kPlacesFileSize, '\0'));
  EXPECT_FALSE(run.ReadOldSet());
  EXPECT_EQ(test::FolderSnapshot(set_dir), before);
}

// The next start undoes a staged run and says so in one message; it
// finishes a swap, and removes the empty staging folder of a run stopped
// after its marker had gone. Meanwhile the set counts as one with work under
// way, however few of its files are in place.
TEST_F(DataSetLiftRunTest, TheNextStartUndoesAStagedRunAndFinishesASwap) {
  const auto before = test::FolderSnapshot(set_dir);
  EXPECT_FALSE(WorkUnderWay(set_dir));
  {
    // The run goes out of scope after Stage without Swap, which leaves a staged run behind.
    DataSetLiftRun run(ui, set_dir, old_dir);
    ASSERT_TRUE(run.ReadOldSet());
    ASSERT_TRUE(run.Stage({}));
  }
  EXPECT_TRUE(WorkUnderWay(set_dir));
  std::vector<std::string> notices;
  // Passing notices collects the text instead of showing it through ui, which is why ui.shown
  // stays empty.
  ASSERT_TRUE(ResolvePendingOperations(set_dir, ui, &notices));
  EXPECT_EQ(test::FolderSnapshot(set_dir), before);
  EXPECT_EQ(notices, std::vector<std::string>{
                         "The conversion of the data set " + set_dir.string() +
                         " by the converter was stopped before it changed anything.\n\rThe "
                         "data set is as it was before the conversion; the files the converter "
                         "had begun to build were removed."});
  EXPECT_TRUE(ui.shown.empty());

  ASSERT_TRUE(Lift({}));
  EXPECT_FALSE(fs::exists(set_dir / kLiftMarker));
  EXPECT_FALSE(fs::exists(set_dir / kLiftStagingFolder));
  const auto lifted = test::FolderSnapshot(set_dir);
  // An empty staging folder with no marker does not count as work under way; resolution clears it
  // silently, and the snapshot matches the lifted set.
  fs::create_directory(set_dir / kLiftStagingFolder);
  EXPECT_FALSE(WorkUnderWay(set_dir));
  ASSERT_TRUE(ResolvePendingOperations(set_dir, ui));
  EXPECT_EQ(test::FolderSnapshot(set_dir), lifted);
  EXPECT_TRUE(ui.shown.empty());
  // A staging folder that holds something without a marker is no run's:
  // it is left alone.
  fs::create_directory(set_dir / kLiftStagingFolder);
  test::WriteBytes(set_dir / kLiftStagingFolder / "MINE.TXT", "mine");
  ASSERT_TRUE(ResolvePendingOperations(set_dir, ui));
  EXPECT_EQ(test::ReadBytes(set_dir / kLiftStagingFolder / "MINE.TXT"), "mine");
}

// A child runs the whole conversion and is killed at a chosen moment: after
// its n-th staged file or move (`kill_at_step`), or after `kill_after_us`.
// After the next start's pending step the set equals, byte for byte, its
// state before the run or the result of a run that was not stopped.
class LiftCrashTest : public DataSetLiftRunTest {
 protected:
  // True when the child finished before it was killed.
  bool RunChild(int kill_at_step, int kill_after_us) {
    // The child gets a copy of the fixture's state and runs the whole lift. after_step raises
    // SIGKILL at the chosen step, so the child dies without destructors or flushing. A
    // kill_at_step of 0 never matches, because steps counts from 1.
    const pid_t child = ::fork();
    if (child == 0) {
      int steps = 0;
      const bool lifted = Lift({true, true}, [&] {
        if (++steps == kill_at_step) ::raise(SIGKILL);
      });
      // _exit skips gtest's and static teardown in the child, so only the parent reports results.
      _exit(lifted ? 0 : 1);
    }
    // With a delay, the child may already have finished by the time kill is sent; the exit status
    // below tells the two cases apart.
    if (kill_after_us > 0) {
      ::usleep(kill_after_us);
      ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A normal exit counts as finishing and must carry status 0. A death by signal returns false.
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    return WIFEXITED(status);
  }

  // Runs the next start's resolution with a fresh ui, then requires the snapshot to equal before
  // or after. On a mismatch it compares with whichever of the two has the same number of files,
  // and otherwise with after. It lists changed or extra names, and missing ones with a minus.
  void CheckResolved(const std::map<std::string, std::string>& before,
                     const std::map<std::string, std::string>& after) {
    test::ScriptedUi next_start;
    next_start.FormsReady = true;
    ASSERT_TRUE(ResolvePendingOperations(set_dir, next_start));
    const auto now = test::FolderSnapshot(set_dir);
    if (now == before || now == after) return;
    std::string differences;
    const auto& nearer = now.size() == before.size() ? before : after;
    for (const auto& [name, bytes] : now)
      if (!nearer.count(name) || nearer.at(name) != bytes) differences += " " + name;
    for (const auto& [name, bytes] : nearer)
      if (!now.count(name)) differences += " -" + name;
    ADD_FAILURE() << "neither before nor after:" << differences;
  }

  int KillAfterMoves(int first, int last);

  // Only the current set is rebuilt, because the old set is only read by a run.
  void Reset() {
    fs::remove_all(set_dir);
    WriteVersion6Set(set_dir);
  }
};

// Steps 1 to 10 build the staging folder and write the swap marker; the
// later ones are the moves. Two halves keep each test short.
TEST_F(LiftCrashTest, AKillAfterAnyStagedFileLeavesTheSetAsItWas) {
  // The before and after snapshots come from one lift left to finish in this process. Reset then
  // restores the set before each killed run.
  const auto before = test::FolderSnapshot(set_dir);
  ASSERT_TRUE(Lift({true, true}));
  const auto after = test::FolderSnapshot(set_dir);
  for (int step = 1; step <= 10; ++step) {
    SCOPED_TRACE(step);
    Reset();
    // Every one of the first ten steps comes before the run ends, so the child must never finish.
    EXPECT_FALSE(RunChild(step, 0));
    CheckResolved(before, after);
  }
}

// Kills after each step from `first` on, up to `last` or the end of the run;
// the step at which the run finished by itself (0: it never did).
int LiftCrashTest::KillAfterMoves(int first, int last) {
  // Once a move has happened, a kill must end, after resolution, in the fully converted set, not
  // merely in one of the two states. The first step the child survives is returned, which ends the
  // loop.
  const auto before = test::FolderSnapshot(set_dir);
  EXPECT_TRUE(Lift({true, true}));
  const auto after = test::FolderSnapshot(set_dir);
  EXPECT_NE(before, after);
  for (int step = first; step <= last; ++step) {
    SCOPED_TRACE(step);
    Reset();
    if (RunChild(step, 0)) return step;
    CheckResolved(before, after);
    EXPECT_EQ(test::FolderSnapshot(set_dir), after);
  }
  return 0;
}

TEST_F(LiftCrashTest, AKillAfterAnEarlyMoveLeavesTheSetFullyConverted) {
  // Returning 0 means the child was killed at each of steps 11 to 19, so the run has at least 19
  // steps.
  EXPECT_EQ(KillAfterMoves(11, 19), 0) << "the run has fewer steps than expected";
}

TEST_F(LiftCrashTest, AKillAfterALateMoveLeavesTheSetFullyConverted) {
  // The child first finishes at a step one past the run's last. Above 20 means the run has at
  // least 20 steps, and 0, when no step up to 60 finishes, fails as well.
  EXPECT_GT(KillAfterMoves(20, 60), 20);
}

TEST_F(LiftCrashTest, AKillAtARandomMomentLeavesTheSetAsItWasOrFullyConverted) {
  const auto before = test::FolderSnapshot(set_dir);
  ASSERT_TRUE(Lift({true, true}));
  const auto after = test::FolderSnapshot(set_dir);
  // A fixed seed makes the delays, up to 40 ms, repeat from run to run. A kill may land before,
  // during or after the lift, so RunChild's result is not checked.
  std::mt19937 random(40);
  std::uniform_int_distribution<int> delay(0, 40000);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    Reset();
    RunChild(0, delay(random));
    CheckResolved(before, after);
  }
}

// A second exclusive lock for the same program fails while the first is held. Resolution refuses
// with one info message, and after release both answers flip.
TEST(PendingOperationsTest, AConvertedSetIsRefusedWhileTheConverterHoldsIt) {
  test::TempDir dir;
  test::ScriptedUi ui;
  ui.FormsReady = true;
  DataSetLock lock(DataSetProgram::kConverter);
  ASSERT_TRUE(lock.Acquire(dir.path()));
  DataSetLock second(DataSetProgram::kConverter);
  EXPECT_FALSE(second.Acquire(dir.path()));
  EXPECT_TRUE(DataSetBeingLifted(dir.path()));
  EXPECT_FALSE(ResolvePendingOperations(dir.path(), ui));
  ASSERT_EQ(ui.Texts("info").size(), 1u);
  EXPECT_NE(ui.Texts("info")[0].find("is open in the converter"), std::string::npos);
  lock.Release();
  EXPECT_FALSE(DataSetBeingLifted(dir.path()));
  EXPECT_TRUE(ResolvePendingOperations(dir.path(), ui));
}

// Whoever holds a data set, the refusal names that program: the restorer
// holding it alone while it asks whether to restore (quillo once said it
// was being converted), the restorer's window holding it shared (the
// converter once said it was in use by Quillo or another converter), quillo,
// the archiver's backup and the converter, which is said to convert only
// while a conversion runs, not while its window merely stands open. Each
// holder sits in a process of its own, as the real programs do.
TEST(PendingOperationsTest, EachRefusalNamesTheProgramThatHoldsTheDataSet) {
  test::TempDir dir;
  const fs::path set = dir.path();
  const std::string named = "The data set " + set.string();
  const struct {
    const char* holder;
    DataSetProgram program;
    bool alone;
    std::string said;  // what then: "Open it again"
    bool converting = false;
  } holders[] = {
      {"restorer asking", DataSetProgram::kRestorer, true,
       named + " is held by the restore program, which is about to restore it from a "
               "backup.\n\rOpen it again once the restore program has finished with it."},
      {"restorer's window", DataSetProgram::kRestorer, false,
       named + " is open in the restore program.\n\rOpen it again once the restore program has "
               "been closed."},
      {"quillo", DataSetProgram::kQuillo, false,
       named + " is open in Quillo.\n\rOpen it again once it is no longer open in Quillo."},
      {"archiver", DataSetProgram::kArchiver, false,
       named + " is being backed up by the Quillo Backup Archiver.\n\rOpen it again once the "
               "backup has finished."},
      {"converter standing open", DataSetProgram::kConverter, true,
       named + " is open in the converter.\n\rOpen it again once the converter has been "
               "closed."},
      {"converter converting", DataSetProgram::kConverter, true,
       named + " is being converted by the converter.\n\rOpen it again once the conversion "
               "has finished.",
       true},
  };
  for (const auto& holder : holders) {
    SCOPED_TRACE(holder.holder);
    // The child writes one byte on ready once it holds the lock. It then blocks on release until
    // the parent closes that pipe's writing end and its read sees end of file.
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Its own copy of the release pipe's writing end closed, so the
      // test's close ends its wait.
      ::close(ready[0]);
      ::close(release[1]);
      DataSetLock lock(holder.program);
      // Holders that hold alone take the exclusive lock; the others take it shared. Either result
      // is sent to the parent as one byte.
      const char held = holder.alone ? lock.Acquire(set) : lock.AcquireShared(set);
      std::optional<DataSetWorkMark> converting;
      // For the converting case, the work mark lives until the child exits.
      if (holder.converting) converting.emplace(set, holder.program);
      if (::write(ready[1], &held, 1) != 1) ::_exit(1);
      char byte;
      while (::read(release[0], &byte, 1) > 0) {
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char held = 0;
    // The checks below start only once the child is known to hold the set.
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ::close(ready[0]);
    EXPECT_TRUE(held);
    EXPECT_EQ(DataSetHeldText(set, "Open it again"), holder.said);
    // What quillo says as it opens a data set another program holds alone.
    test::ScriptedUi ui;
    ui.FormsReady = true;
    // Only a holder that holds alone makes resolution refuse, with its text as the one info
    // message. A shared holder lets the opening go on silently.
    EXPECT_EQ(ResolvePendingOperations(set, ui), !holder.alone);
    EXPECT_EQ(ui.Texts("info"),
              holder.alone ? std::vector<std::string>{holder.said} : std::vector<std::string>{});
    ::close(release[1]);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  }
  // Each lock ended with its process, so after every child has been waited for, no holder is left.
  EXPECT_FALSE(DataSetHoldersOf(set).Any());
}

TEST(PendingOperationsTest, RegisteredMarkersAreResolvedInTurn) {
  test::TempDir dir;
  test::ScriptedUi ui;
  std::vector<std::string> resolved;
  // The handler removes its own marker. Registration is global, which is why the test erases it at
  // the end.
  RegisterPendingOperation({"TEST.RUN", [&](const fs::path& folder, UiServices&, std::string&) {
                              resolved.push_back(folder.filename().string());
                              fs::remove(folder / "TEST.RUN");
                              return true;
                            }});
  EXPECT_TRUE(ResolvePendingOperations(dir.path(), ui));
  EXPECT_TRUE(resolved.empty());
  // A lower-case "test.run" still triggers the handler registered as "TEST.RUN", so marker names
  // match regardless of case.
  test::WriteBytes(dir / "test.run", "");
  EXPECT_TRUE(ResolvePendingOperations(dir.path(), ui));
  EXPECT_EQ(resolved.size(), 1u);
  auto& operations = PendingOperations();
  operations.erase(std::remove_if(operations.begin(), operations.end(),
                                  [](const PendingOperation& p) { return p.marker == "TEST.RUN"; }),
                   operations.end());
}

TEST(PendingOperationsTest, AMarkerWhoseWriteWasCutOffIsCleared) {
  test::TempDir dir;
  test::ScriptedUi ui;
  ui.FormsReady = true;
  // A marker file that was never renamed into place is removed silently, while the set's own files
  // stay.
  test::WriteBytes(dir / "LIFTON.RUN.new~", "STAG");
  test::WriteBytes(dir / "MASTER.QLO", "m");
  EXPECT_TRUE(ResolvePendingOperations(dir.path(), ui));
  EXPECT_EQ(test::FolderSnapshot(dir.path()),
            (std::map<std::string, std::string>{{"MASTER.QLO", "m"}}));
  EXPECT_TRUE(ui.shown.empty());
}

TEST(PendingOperationsTest, ADamagedMarkerStopsTheOpeningWithItsName) {
  test::TempDir dir;
  test::ScriptedUi ui;
  ui.FormsReady = true;
  // A SWAPPING marker whose OLD line names a parent-relative path stops the opening. One message
  // names LIFTON.RUN, and the marker stays where it is.
  test::WriteBytes(dir / kLiftMarker, "SWAPPING\nOLD ../escape\n");
  EXPECT_FALSE(ResolvePendingOperations(dir.path(), ui));
  ASSERT_EQ(ui.Texts("mess").size(), 1u);
  EXPECT_NE(ui.Texts("mess")[0].find("LIFTON.RUN"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / kLiftMarker));
}

}  // namespace
}  // namespace quillo::lifton
