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
#include "tests/support/sighting_index_pages.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

constexpr int kRecords = 4000;  // three levels in each index
const std::set<int32_t> kDeleted = {17, 400, 2500, 3999};

// Makes sighting number n from n alone, so any case can rebuild the record it deletes; for example
// 100 gives species 4 (100 % 97 = 3, plus 1), place 10 (100 % 13 = 9, plus 1) and date 750117 (100
// % 28 = 16).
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
  // Builds the file once for the whole suite: 4000 adds, each of which must get back the same
  // record number as its own, then the four deletes and a proper close. Every case starts from a
  // copy of this file. An ASSERT failing here returns from this function, and every test in the
  // suite then starts without a sound copy.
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
    // The engine is stopped here and started again in SetUp, so each test opens the copy fresh.
    engine::IsamStop();
  }
  static void TearDownTestSuite() {
    delete pristine_;
    pristine_ = nullptr;
  }

  // Data and program folders both point at the test's own folder, so logs, markers and saved
  // copies land next to the copied files.
  void SetUp() override {
    ASSERT_GT(engine::IsamStart(0, 24), 0);
    state.DataDir = dir.path();
    state.ProgDir = dir.path();
    sightings.SetEngineCalls(&calls);
    // Counts the remarks DataInit makes; the cases expect one for each rebuild offer and none
    // otherwise.
    hooks.Remark = [this] { ++remarks; };
  }
  void TearDown() override {
    sightings.CloseSF();
    engine::IsamStop();
  }
  // The log, saved copy and rebuild marker are also removed, so a case run in a loop never finds
  // what the case before it left behind.
  void FreshFiles() {
    for (const char* name : {"SIGHTING.DAT", "SIGHTING.IX"}) {
      fs::copy_file(*pristine_ / name, dir / name, fs::copy_options::overwrite_existing);
    }
    for (const char* name : {"SIGHTING.MSG", "SIGHTING.SAV", "SIGHTING.RBD"})
      fs::remove(dir / name);
  }
  // Overwrites bytes.size() bytes at offset and keeps the file's length whenever the patch ends
  // inside it; an offset past the end throws std::out_of_range.
  static void Patch(const fs::path& file, size_t offset, const std::string& bytes) {
    std::string all = test::ReadBytes(file);
    all.replace(offset, bytes.size(), bytes);
    test::WriteBytes(file, all);
  }
  // Lowest byte first: Le32(400) is 0x90 0x01 0x00 0x00, and Le32(-1) is four 0xFF bytes, because
  // the right shift of a negative value keeps its sign bits.
  static std::string Le32(int32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
    return bytes;
  }
  // Every number expected is found once under each key, and nothing else.
  void ExpectEverySightingOnceUnderEachKey(const std::set<int32_t>& expected) {
    // Walks each of the three indexes and counts how often each sighting number is found under it.
    const test::SightingContents contents = test::ReadSightingContents(sightings);
    ASSERT_TRUE(contents.opened) << contents.fault;
    ASSERT_EQ(contents.fault, "");
    // The key numbers run from 1 to 3, so slot 0 of by_index is not read.
    for (int key_nr = 1; key_nr <= 3; ++key_nr) {
      const auto& found = contents.by_index[static_cast<size_t>(key_nr)];
      // Equal sizes, with every number found once and expected, make each index hold exactly the
      // expected set.
      EXPECT_EQ(found.size(), expected.size()) << "index " << key_nr;
      for (const auto& [number, count] : found) {
        EXPECT_EQ(count, 1) << "index " << key_nr << ", sighting " << number;
        EXPECT_TRUE(expected.count(number)) << "index " << key_nr << ", sighting " << number;
      }
    }
    // The whole-file check then opens the file a second time, on its own, to confirm that the
    // repaired file passes.
    ASSERT_TRUE(sightings.OpenSF());
    const SightingCheckResult checked = CheckSightingFileWhole(sightings);
    sightings.CloseSF();
    EXPECT_TRUE(checked.sound) << checked.fault;
  }
  // Numbers(5, {2}) gives {1, 3, 4, 5}.
  static std::set<int32_t> Numbers(int32_t last, const std::set<int32_t>& without) {
    std::set<int32_t> numbers;
    for (int32_t n = 1; n <= last; ++n) {
      if (!without.count(n)) numbers.insert(n);
    }
    return numbers;
  }

  // Shared by all tests and owned by the suite; only FreshFiles reads it after set-up.
  static test::TempDir* pristine_;
  test::TempDir dir;
  AppState state;
  test::ScriptedUi ui;
  // Declared after dir and ui, so both are built before the file path and the UI are handed over
  // here.
  SightingFile sightings{ui, (dir / "SIGHTING").string()};
  test::CountingEngineCalls calls;
  DataInitHooks hooks;
  int remarks = 0;
};

test::TempDir* SightingRepair::pristine_ = nullptr;

struct DamageCase {
  const char* what;
  std::function<void(const fs::path& dir)> damage;
  std::string first_info;  // the first message names this (empty: no message asked for)
  bool offered;            // the rebuild offer comes
  std::set<int32_t> lost;  // sightings that are gone with the damage
};

// One row per state a damaged file or a killed program leaves.
TEST_F(SightingRepair, EachDamageOpensToEveryReadableSighting) {
  const std::string data = (dir / "SIGHTING.DAT").string();
  const std::string index = (dir / "SIGHTING.IX").string();
  // Records 3001 to 4000 are lost when the data file is cut after record 3000.
  std::set<int32_t> cut;
  for (int32_t n = 3001; n <= kRecords; ++n) cut.insert(n);
  // On the data side the cases patch fixed places: bytes 0 and 4 of the header hold the first
  // deleted record and the deleted count, as the expected messages show, and record n starts at n
  // * 111. The cut to 3001 * 111 + 50 = 333161 bytes keeps the header slot, 3000 whole records and
  // 50 bytes of record 3001, which the expected message counts as 3,000.
  const DamageCase cases[] = {
      {"empty index file",
       [](const fs::path& d) { fs::resize_file(d / "SIGHTING.IX", 0); },
       index + " is empty (0 bytes)",
       true,
       {}},
      {"index file cut inside its headers",
       [](const fs::path& d) { fs::resize_file(d / "SIGHTING.IX", 40); },
       index + " is cut short (40 bytes)",
       true,
       {}},
      {"free count -1",
       [](const fs::path& d) { Patch(d / "SIGHTING.DAT", 4, Le32(-1)); },
       "The header of " + data + " is damaged: it counts -1 deleted records of 4000",
       true,
       {}},
      {"free count beyond the records",
       [](const fs::path& d) { Patch(d / "SIGHTING.DAT", 4, Le32(5000)); },
       "it counts 5000 deleted records",
       true,
       {}},
      {"free count one short, as a killed delete leaves it",
       [](const fs::path& d) { Patch(d / "SIGHTING.DAT", 4, Le32(3)); },
       "",
       true,
       {}},
      {"first deleted record outside the file",
       [](const fs::path& d) { Patch(d / "SIGHTING.DAT", 0, Le32(9000)); },
       "its first deleted record is 9000",
       true,
       {}},
      {"data file cut short",
       [](const fs::path& d) { fs::resize_file(d / "SIGHTING.DAT", 3001 * 111 + 50); },
       "it counts 4,000 record slots, but the file holds 3,000", true, cut},
      {"a live record's first word damaged to -1",
       [](const fs::path& d) { Patch(d / "SIGHTING.DAT", 1234 * 111, Le32(-1)); },
       "does not pass its check",
       true,
       {}},
      {"a live record's first word set to a deleted record's number",
       [](const fs::path& d) { Patch(d / "SIGHTING.DAT", 77 * 111, Le32(400)); },
       "does not pass its check",
       true,
       {}},
      {"a leftover rebuild marker beside a sound file",
       [](const fs::path& d) { test::WriteBytes(d / "SIGHTING.RBD", "Rebuild under way\r\n"); },
       "",
       false,
       {}},
      {"a sound file", [](const fs::path&) {}, "", false, {}},
  };
  // Each case starts from fresh copies with a single yes in the queue and zeroed counters; the
  // kDeleted sightings are always gone, and the case's lost sightings are gone as well.
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.what);
    FreshFiles();
    c.damage(dir.path());
    ui.shown.clear();
    ui.answers = {true};
    calls = test::CountingEngineCalls{};
    remarks = 0;
    // Every case must open ready, whether or not the offer came.
    ASSERT_EQ(DataInit(state, ui, sightings, hooks), DataInitResult::kReady) << ui.LastText();
    EXPECT_EQ(ui.Texts("confirm").size(), c.offered ? 1u : 0u);
    EXPECT_EQ(remarks, c.offered ? 1 : 0);
    // An empty first_info skips only the text check; the offer and remark counts are still
    // checked.
    if (!c.first_info.empty()) {
      ASSERT_FALSE(ui.Texts("info").empty());
      EXPECT_NE(ui.Texts("info").front().find(c.first_info), std::string::npos)
          << ui.Texts("info").front();
    }
    for (const std::string& text : ui.Texts("info")) {
      EXPECT_EQ(text.find("Internal error"), std::string::npos) << text;
    }
    // Whether or not a rebuild ran, no marker may be left once the file is ready, including the
    // case that starts with one.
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
  // Sighting 1234 is live but its first four bytes now read -1.
  Patch(dir / "SIGHTING.DAT", 1234 * 111, Le32(-1));
  ui.answers = {true};
  ASSERT_EQ(DataInit(state, ui, sightings, hooks), DataInitResult::kReady);
  // The repair writes its log to SIGHTING.MSG in the data folder; each of the four deleted
  // sightings must also appear there as dropped.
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

// Byte damage in the index file, below the root or in the headers: the
// opening never reports a file ready that walks short.
TEST_F(SightingRepair, IndexDamageNeverOpensAsReady) {
  // Size comes from the untouched copy, so all eight flip offsets are fixed before any damage is
  // done.
  const int64_t size = static_cast<int64_t>(fs::file_size(*pristine_ / "SIGHTING.IX"));
  std::vector<std::pair<std::string, std::function<void()>>> damages;
  for (int step = 1; step <= 8; ++step) {
    // Offsets fall at 1/9 to 8/9 of the file; for a 9000-byte file, step 1 flips byte 1000.
    const auto offset = static_cast<size_t>(size * step / 9);
    damages.emplace_back("byte flip at " + std::to_string(offset), [this, offset] {
      std::string all = test::ReadBytes(dir / "SIGHTING.IX");
      // Inverts every bit of that byte, so the file always changes.
      all[offset] = static_cast<char>(~all[offset]);
      test::WriteBytes(dir / "SIGHTING.IX", all);
    });
  }
  // The species index's root pointing at other pages.
  for (int32_t page : {1, 2, 5, 40, 70}) {
    // Bytes 16 to 19 of the index file are overwritten with another page number.
    damages.emplace_back("root at page " + std::to_string(page),
                         [this, page] { Patch(dir / "SIGHTING.IX", 16, Le32(page)); });
  }
  // Counts the damages that needed a reindex or a rebuild; up to three of the thirteen may open
  // with none, but even those must read every sighting.
  int repaired = 0;
  for (const auto& [what, damage] : damages) {
    SCOPED_TRACE(what);
    FreshFiles();
    damage();
    ui.shown.clear();
    ui.answers = {true};
    calls = test::CountingEngineCalls{};
    ASSERT_EQ(DataInit(state, ui, sightings, hooks), DataInitResult::kReady) << ui.LastText();
    // At most one offer per damage; no offer is allowed when no repair was needed.
    EXPECT_LE(ui.Texts("confirm").size(), 1u);
    if (calls.reindexes + calls.rebuilds > 0) ++repaired;
    ExpectEverySightingOnceUnderEachKey(Numbers(kRecords, kDeleted));
  }
  EXPECT_GE(repaired, 10);
}

// Damaged pages below the roots of a file that was closed properly: the
// open reads only the headers and the roots, so each of these opened as
// ready, and a walk then stopped halfway or went through to other entries
// than the records hold. The opening's check finds every one, names the
// index file, offers the rebuild, and the rebuild gives every sighting back.
TEST_F(SightingRepair, DamagedIndexPagesAreFoundAtEveryOpening) {
  using Pages = test::SightingIndexPages;
  // Parsed once from the untouched index, so page numbers, counts and links are the ones before
  // any damage.
  const Pages pages(test::ReadBytes(*pristine_ / "SIGHTING.IX"));
  // With depth 3, level 3 pages are leaves and level 2 pages are the inner pages between the root
  // and the leaves.
  for (int key_nr = 1; key_nr <= 3; ++key_nr) ASSERT_EQ(pages.Depth(key_nr), 3) << key_nr;
  const auto leaf = [&](int key_nr) { return pages.MiddlePage(key_nr, 3); };
  const auto inner = [&](int key_nr) { return pages.MiddlePage(key_nr, 2); };
  const fs::path ix = dir / "SIGHTING.IX";
  const auto patch = [&](size_t at, const std::string& bytes) { Patch(ix, at, bytes); };
  // Fills the range with noise from a fixed seed, so every run writes the same bytes.
  const auto garble = [&](size_t at, size_t length) {
    std::string noise(length, '\0');
    uint32_t seed = 12345;
    for (char& c : noise) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
    patch(at, noise);
  };
  // Reads the file again on each call, so it sees damage already written.
  const auto item = [&](int key_nr, int32_t page, int i) {
    return test::ReadBytes(ix).substr(Pages::ItemOffset(key_nr, page, i), Pages::ItemLen(key_nr));
  };
  const std::vector<std::pair<std::string, std::function<void()>>> damages = {
      {"index file cut through its last row",
       [&] { fs::resize_file(ix, fs::file_size(ix) - Pages::kRowLength / 2); }},
      {"index file cut to half its rows",
       [&] { fs::resize_file(ix, fs::file_size(ix) / Pages::kRowLength / 2 * Pages::kRowLength); }},
      {"a leaf page zeroed",
       [&] { patch(Pages::PageOffset(1, leaf(1)), std::string(Pages::PageLen(1), '\0')); }},
      {"an inner page zeroed",
       [&] { patch(Pages::PageOffset(3, inner(3)), std::string(Pages::PageLen(3), '\0')); }},
      {"a leaf page garbled", [&] { garble(Pages::PageOffset(2, leaf(2)), Pages::PageLen(2)); }},
      {"an inner page garbled", [&] { garble(Pages::PageOffset(1, inner(1)), Pages::PageLen(1)); }},
      {"a leaf's items garbled, its count kept",
       [&] { garble(Pages::ItemOffset(3, leaf(3), 1), Pages::PageLen(3) - 6); }},
      {"a child link to the leaf beside it",
       [&] { patch(Pages::ItemOffset(2, inner(2), 3) + 4, Le32(pages.Child(2, inner(2), 4))); }},
      {"a child link to the root",
       [&] { patch(Pages::PageOffset(1, inner(1)) + 2, Le32(pages.Root(1))); }},
      {"a child link past the last page",
       [&] { patch(Pages::ItemOffset(3, inner(3), 2) + 4, Le32(pages.LastPage(3) + 5)); }},
      {"the first and last entries of a leaf swapped",
       [&] {
         const int32_t page = leaf(1);
         const int last = pages.Count(1, page);
         // Both entries are read before either is written; writing first would copy the last entry
         // over itself.
         const std::string first = item(1, page, 1), last_item = item(1, page, last);
         patch(Pages::ItemOffset(1, page, 1), last_item);
         patch(Pages::ItemOffset(1, page, last), first);
       }},
      {"a separator key above the keys after it",
       [&] { patch(Pages::ItemOffset(2, inner(2), 2) + 8, std::string(1, '\4') + "9999"); }},
      {"an entry leading to another sighting",
       [&] { patch(Pages::ItemOffset(3, leaf(3), 5), Le32(pages.Ref(3, pages.Root(3), 1))); }},
      {"an entry dropped from the end of a leaf",
       [&] {
         // Only the page's first byte is rewritten, to the count less one, so the last entry stays
         // on the page but is no longer counted.
         patch(Pages::PageOffset(1, leaf(1)),
               std::string(1, static_cast<char>(pages.Count(1, leaf(1)) - 1)));
       }},
      {"a key length past the index's keys",
       [&] { patch(Pages::ItemOffset(2, leaf(2), 7) + 8, std::string(1, '\x09')); }},
  };
  const std::string index = ix.string();
  for (const auto& [what, damage] : damages) {
    SCOPED_TRACE(what);
    FreshFiles();
    damage();
    // Each damage must really change the index file; otherwise a case would pass without testing
    // anything.
    ASSERT_NE(test::ReadBytes(ix), test::ReadBytes(*pristine_ / "SIGHTING.IX"));
    ui.shown.clear();
    ui.answers = {true};
    calls = test::CountingEngineCalls{};
    remarks = 0;
    ASSERT_EQ(DataInit(state, ui, sightings, hooks), DataInitResult::kReady) << ui.LastText();
    const std::vector<std::string> info = ui.Texts("info");
    ASSERT_FALSE(info.empty());
    // The first message must name the index file's full path, not the data file's.
    EXPECT_NE(info.front().find(index), std::string::npos) << info.front();
    ASSERT_EQ(ui.Texts("confirm").size(), 1u);
    EXPECT_NE(ui.Texts("confirm").front().find("OK to rebuild"), std::string::npos);
    EXPECT_GE(calls.reindexes + calls.rebuilds, 1);
    EXPECT_EQ(remarks, 1);
    ExpectEverySightingOnceUnderEachKey(Numbers(kRecords, kDeleted));
  }
}

// Declining the rebuild of a damaged index ends the run as after an improper
// exit, and the files stay as they were for the user to copy or look at.
TEST_F(SightingRepair, DecliningTheRebuildOfADamagedIndexChangesNothing) {
  FreshFiles();
  const test::SightingIndexPages pages(test::ReadBytes(dir / "SIGHTING.IX"));
  const int32_t leaf = pages.MiddlePage(1, 3);
  // Zeroes the first six bytes of a middle leaf page in the species index.
  Patch(dir / "SIGHTING.IX", test::SightingIndexPages::PageOffset(1, leaf), std::string(6, '\0'));
  const std::string data = test::ReadBytes(dir / "SIGHTING.DAT");
  const std::string index = test::ReadBytes(dir / "SIGHTING.IX");
  // A no to the offer must stop the run before any repair.
  ui.answers = {false};
  EXPECT_EQ(DataInit(state, ui, sightings, hooks), DataInitResult::kDeclined);
  ASSERT_EQ(ui.Texts("confirm").size(), 1u);
  EXPECT_EQ(ui.Texts("confirm").front(), "Damaged Sighting File - OK to rebuild?");
  const std::vector<std::string> info = ui.Texts("info");
  // One message describes the damage and the other ends the run.
  ASSERT_EQ(info.size(), 2u);
  EXPECT_NE(info[0].find("The species index of " + (dir / "SIGHTING.IX").string()),
            std::string::npos)
      << info[0];
  EXPECT_EQ(info[1], "Terminating while you find SIGHTING.DAT and .IX");
  EXPECT_EQ(calls.reindexes + calls.rebuilds, 0);
  EXPECT_EQ(test::ReadBytes(dir / "SIGHTING.DAT"), data);
  EXPECT_EQ(test::ReadBytes(dir / "SIGHTING.IX"), index);
  EXPECT_EQ(remarks, 0);
}

// Nothing to rebuild from: the message names the file and says what to do,
// and nothing is changed.
TEST_F(SightingRepair, AnEmptyDataFileCannotBeRebuiltAndNothingChanges) {
  FreshFiles();
  fs::resize_file(dir / "SIGHTING.DAT", 0);
  const std::string index = test::ReadBytes(dir / "SIGHTING.IX");
  ui.answers = {true};
  // With an empty data file no offer is made at all; the run fails with two messages.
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
  // The empty data file is left at zero bytes and the index file is byte for byte unchanged.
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
  // The child works on a copy of the parent's memory, so its engine calls never show in the
  // parent's counters.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const bool deleted = sightings.OpenSF() && sightings.DeleteSightingRecord(Numbered(2222), 2222);
    // _exit skips destructors and exit handlers, so the child's TearDown and CloseSF never run.
    _exit(deleted ? 0 : 1);  // no close: as if killed
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The child must have finished the delete itself; otherwise the test would only prove that
  // nothing changed.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ui.answers = {true};
  ASSERT_EQ(DataInit(state, ui, sightings, hooks), DataInitResult::kReady) << ui.LastText();
  EXPECT_EQ(ui.Texts("confirm").size(), 1u);
  // The full rebuild runs once, and sighting 2222 is gone together with the four deleted in
  // set-up.
  EXPECT_EQ(calls.rebuilds, 1);
  std::set<int32_t> gone = kDeleted;
  gone.insert(2222);
  ExpectEverySightingOnceUnderEachKey(Numbers(kRecords, gone));
}

}  // namespace
}  // namespace quillo
