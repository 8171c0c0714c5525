// What a killed program or a damaged file leaves, the data set's opening
// repairs: one offer, then whatever it takes, and every sighting that can
// still be read is found once under each of the three keys.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>

#include "core/files/sighting_check.h"
#include "core/files/sighting_start.h"
#include "tests/core/reference_fixtures.h"
#include "tests/support/counting_engine_calls.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/sighting_contents.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

constexpr int kRecords = 4000;  // three levels in each index
const std::set<int32_t> kDeleted = {17, 400, 2500, 3999};

SightingRecType Numbered(int32_t number) {
  SightingRecType record;
  record.species = static_cast<int16_t>(1 + number % 97);
  record.place = static_cast<int16_t>(1 + number % 13);
  record.date = 750101 + number % 28;
  record.note_number = number;
  record.comment = "sighting " + std::to_string(number);
  return record;
}

// One sound file made once, copied for each case.
class SightingRepair : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pristine_ = new test::TempDir;
    ASSERT_GT(engine::IsamStart(0, 24), 0);
    test::ScriptedUi ui;
    SightingFile file(ui, (*pristine_ / "SIGHTING").string());
    ASSERT_TRUE(file.CreateSightingFile());
    ASSERT_TRUE(file.BeginSightingAdds());
    for (int32_t number = 1; number <= kRecords; ++number) {
      int32_t ref = 0;
      ASSERT_TRUE(file.AddOpenSightingRecord(Numbered(number), ref));
      ASSERT_EQ(ref, number);
    }
    for (int32_t number : kDeleted) {
      ASSERT_TRUE(file.DeleteSightingRecord(Numbered(number), number));
    }
    ASSERT_TRUE(file.CloseSF());
    engine::IsamStop();
  }
  static void TearDownTestSuite() {
    delete pristine_;
    pristine_ = nullptr;
  }

  void SetUp() override {
    ASSERT_GT(engine::IsamStart(0, 24), 0);
    state.DataDir = dir.path();
    state.ProgDir = dir.path();
    sightings.SetEngineCalls(&calls);
    hooks.Remark = [this] { ++remarks; };
  }
  void TearDown() override {
    sightings.CloseSF();
    engine::IsamStop();
  }
  void FreshFiles() {
    for (const char* name : {"SIGHTING.DAT", "SIGHTING.IX"}) {
      fs::copy_file(*pristine_ / name, dir / name, fs::copy_options::overwrite_existing);
    }
    for (const char* name : {"SIGHTING.MSG", "SIGHTING.SAV", "SIGHTING.RBD"})
      fs::remove(dir / name);
  }
  static void Patch(const fs::path& file, size_t offset, const std::string& bytes) {
    std::string all = test::ReadBytes(file);
    all.replace(offset, bytes.size(), bytes);
    test::WriteBytes(file, all);
  }
  static std::string Le32(int32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
    return bytes;
  }
  // Every number expected is found once under each key, and nothing else.
  void ExpectEverySightingOnceUnderEachKey(const std::set<int32_t>& expected) {
    const test::SightingContents contents = test::ReadSightingContents(sightings);
    ASSERT_TRUE(contents.opened) << contents.fault;
    ASSERT_EQ(contents.fault, "");
    for (int key_nr = 1; key_nr <= 3; ++key_nr) {
      const auto& found = contents.by_index[static_cast<size_t>(key_nr)];
      EXPECT_EQ(found.size(), expected.size()) << "index " << key_nr;
      for (const auto& [number, count] : found) {
        EXPECT_EQ(count, 1) << "index " << key_nr << ", sighting " << number;
        EXPECT_TRUE(expected.count(number)) << "index " << key_nr << ", sighting " << number;
      }
    }
    ASSERT_TRUE(sightings.OpenSF());
    const SightingCheckResult checked = CheckSightingFileWhole(sightings);
    sightings.CloseSF();
    EXPECT_TRUE(checked.sound) << checked.fault;
  }
  static std::set<int32_t> Numbers(int32_t last, const std::set<int32_t>& without) {
    std::set<int32_t> numbers;
    for (int32_t n = 1; n <= last; ++n) {
      if (!without.count(n)) numbers.insert(n);
    }
    return numbers;
  }

  static test::TempDir* pristine_;
  test::TempDir dir;
  AppState state;
  test::ScriptedUi ui;
  SightingFile sightings{ui, (dir / "SIGHTING").string()};
  test::CountingEngineCalls calls;
  DataInitHooks hooks;
  int remarks = 0;
};

test::TempDir* SightingRepair::pristine_ = nullptr;

struct DamageCase {
  const char* what;
  std::function<void(const fs::path& dir)> damage;
  bool check_whole;        // after an improper exit, or on a rebuild request
  std::string first_info;  // the first message names this (empty: no message asked for)
  bool offered;            // the rebuild offer comes
  std::set<int32_t> lost;  // sightings that are gone with the damage
};

// One row per state a damaged file or a killed program leaves.
TEST_F(SightingRepair, EachDamageOpensToEveryReadableSighting) {
  const std::string data = (dir / "SIGHTING.DAT").string();
  const std::string index = (dir / "SIGHTING.IX").string();
  std::set<int32_t> cut;
  for (int32_t n = 3001; n <= kRecords; ++n) cut.insert(n);
  const DamageCase cases[] = {
      {"empty index file",
       [](const fs::path& d) { fs::resize_file(d / "SIGHTING.IX", 0); },
       false,
       index + " is empty (0 bytes)",
       true,
       {}},
      {"index file cut inside its headers",
       [](const fs::path& d) { fs::resize_file(d / "SIGHTING.IX", 40); },
       false,
       index + " is cut short (40 bytes)",
       true,
       {}},
      {"free count -1",
       [](const fs::path& d) { Patch(d / "SIGHTING.DAT", 4, Le32(-1)); },
       false,
       "The header of " + data + " is damaged: it counts -1 deleted records of 4000",
       true,
       {}},
      {"free count beyond the records",
       [](const fs::path& d) { Patch(d / "SIGHTING.DAT", 4, Le32(5000)); },
       false,
       "it counts 5000 deleted records",
       true,
       {}},
      {"free count one short, as a killed delete leaves it",
       [](const fs::path& d) { Patch(d / "SIGHTING.DAT", 4, Le32(3)); },
       false,
       "",
       true,
       {}},
      {"first deleted record outside the file",
       [](const fs::path& d) { Patch(d / "SIGHTING.DAT", 0, Le32(9000)); },
       false,
       "its first deleted record is 9000",
       true,
       {}},
      {"data file cut short",
       [](const fs::path& d) { fs::resize_file(d / "SIGHTING.DAT", 3001 * 111 + 50); }, false,
       "it counts 4000 record slots, but the file holds 3000", true, cut},
      {"a live record's first word damaged to -1",
       [](const fs::path& d) { Patch(d / "SIGHTING.DAT", 1234 * 111, Le32(-1)); },
       true,
       "does not pass its check",
       true,
       {}},
      {"a live record's first word set to a deleted record's number",
       [](const fs::path& d) { Patch(d / "SIGHTING.DAT", 77 * 111, Le32(400)); },
       true,
       "does not pass its check",
       true,
       {}},
      {"a leftover rebuild marker beside a sound file",
       [](const fs::path& d) { test::WriteBytes(d / "SIGHTING.RBD", "Rebuild under way\r\n"); },
       false,
       "",
       false,
       {}},
      {"a sound file after an improper exit", [](const fs::path&) {}, true, "", false, {}},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.what);
    FreshFiles();
    c.damage(dir.path());
    ui.shown.clear();
    ui.answers = {true};
    calls = test::CountingEngineCalls{};
    hooks.CheckIndexesWhole = c.check_whole;
    remarks = 0;
    ASSERT_EQ(DataInit(state, ui, sightings, hooks), DataInitResult::kReady) << ui.LastText();
    EXPECT_EQ(ui.Texts("confirm").size(), c.offered ? 1u : 0u);
    EXPECT_EQ(remarks, c.offered ? 1 : 0);
    if (!c.first_info.empty()) {
      ASSERT_FALSE(ui.Texts("info").empty());
      EXPECT_NE(ui.Texts("info").front().find(c.first_info), std::string::npos)
          << ui.Texts("info").front();
    }
    for (const std::string& text : ui.Texts("info")) {
      EXPECT_EQ(text.find("Internal error"), std::string::npos) << text;
    }
    EXPECT_FALSE(fs::exists(dir / "SIGHTING.RBD"));
    ExpectEverySightingOnceUnderEachKey(Numbers(kRecords, [&] {
      std::set<int32_t> gone = kDeleted;
      gone.insert(c.lost.begin(), c.lost.end());
      return gone;
    }()));
  }
}

// The record whose first word was damaged is kept, and the log says so.
TEST_F(SightingRepair, ARecordKeptForItsFirstWordIsNamedInTheLog) {
  FreshFiles();
  Patch(dir / "SIGHTING.DAT", 1234 * 111, Le32(-1));
  hooks.CheckIndexesWhole = true;
  ui.answers = {true};
  ASSERT_EQ(DataInit(state, ui, sightings, hooks), DataInitResult::kReady);
  const std::string log = test::ReadBytes(dir / "SIGHTING.MSG");
  EXPECT_NE(
      log.find("Record 1234: first word was -1, but the record is not on the free chain: kept"),
      std::string::npos)
      << log;
  for (int32_t number : kDeleted) {
    EXPECT_NE(
        log.find("Record " + std::to_string(number) + ": deleted (on the free chain): dropped"),
        std::string::npos);
  }
}

// Byte damage in the index file, below the root or in the headers: with the
// whole check (after an improper exit) the opening never reports a file
// ready that walks short.
TEST_F(SightingRepair, IndexDamageNeverOpensAsReady) {
  const int64_t size = static_cast<int64_t>(fs::file_size(*pristine_ / "SIGHTING.IX"));
  std::vector<std::pair<std::string, std::function<void()>>> damages;
  for (int step = 1; step <= 8; ++step) {
    const auto offset = static_cast<size_t>(size * step / 9);
    damages.emplace_back("byte flip at " + std::to_string(offset), [this, offset] {
      std::string all = test::ReadBytes(dir / "SIGHTING.IX");
      all[offset] = static_cast<char>(~all[offset]);
      test::WriteBytes(dir / "SIGHTING.IX", all);
    });
  }
  // The species index's root pointing at other pages.
  for (int32_t page : {1, 2, 5, 40, 70}) {
    damages.emplace_back("root at page " + std::to_string(page),
                         [this, page] { Patch(dir / "SIGHTING.IX", 16, Le32(page)); });
  }
  int repaired = 0;
  for (const auto& [what, damage] : damages) {
    SCOPED_TRACE(what);
    FreshFiles();
    damage();
    ui.shown.clear();
    ui.answers = {true};
    calls = test::CountingEngineCalls{};
    hooks.CheckIndexesWhole = true;
    ASSERT_EQ(DataInit(state, ui, sightings, hooks), DataInitResult::kReady) << ui.LastText();
    EXPECT_LE(ui.Texts("confirm").size(), 1u);
    if (calls.reindexes + calls.rebuilds > 0) ++repaired;
    ExpectEverySightingOnceUnderEachKey(Numbers(kRecords, kDeleted));
  }
  EXPECT_GE(repaired, 10);
}

// Nothing to rebuild from: the message names the file and says what to do,
// and nothing is changed.
TEST_F(SightingRepair, AnEmptyDataFileCannotBeRebuiltAndNothingChanges) {
  FreshFiles();
  fs::resize_file(dir / "SIGHTING.DAT", 0);
  const std::string index = test::ReadBytes(dir / "SIGHTING.IX");
  ui.answers = {true};
  EXPECT_EQ(DataInit(state, ui, sightings, hooks), DataInitResult::kFailed);
  const std::vector<std::string> info = ui.Texts("info");
  ASSERT_EQ(info.size(), 2u);
  EXPECT_NE(info[0].find((dir / "SIGHTING.DAT").string() + " is empty (0 bytes)"),
            std::string::npos)
      << info[0];
  EXPECT_NE(info[1].find("cannot be rebuilt"), std::string::npos) << info[1];
  EXPECT_NE(info[1].find("Nothing was changed. Copy SIGHTING.DAT and SIGHTING.IX from a backup"),
            std::string::npos);
  EXPECT_TRUE(ui.Texts("confirm").empty());
  EXPECT_EQ(fs::file_size(dir / "SIGHTING.DAT"), 0u);
  EXPECT_EQ(test::ReadBytes(dir / "SIGHTING.IX"), index);
  EXPECT_EQ(calls.reindexes + calls.rebuilds, 0);
}

// A delete whose program died right after it returned, before the file was
// closed: the header still counts the record, the indexes no longer do. The
// reindex alone cannot mend that; the opening goes on to the full rebuild,
// and the deleted sighting stays deleted.
TEST_F(SightingRepair, AKilledDeleteIsRepairedByTheFullRebuild) {
  FreshFiles();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const bool deleted = sightings.OpenSF() && sightings.DeleteSightingRecord(Numbered(2222), 2222);
    _exit(deleted ? 0 : 1);  // no close: as if killed
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ui.answers = {true};
  ASSERT_EQ(DataInit(state, ui, sightings, hooks), DataInitResult::kReady) << ui.LastText();
  EXPECT_EQ(ui.Texts("confirm").size(), 1u);
  EXPECT_EQ(calls.rebuilds, 1);
  std::set<int32_t> gone = kDeleted;
  gone.insert(2222);
  ExpectEverySightingOnceUnderEachKey(Numbers(kRecords, gone));
}

}  // namespace
}  // namespace quillo
