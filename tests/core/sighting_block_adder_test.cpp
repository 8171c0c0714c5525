// The block adder: records handed in one at a time, stored a block at a
// time. It must leave what adds one by one leave, report every record as
// stored or refused exactly once, and lose nothing it reported when the
// process is killed.
#include "core/files/sighting_block_adder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "engine/maintenance.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

SightingRecType Numbered(int32_t number) {
  SightingRecType record;
  record.species = static_cast<int16_t>(1 + (number * 37) % 97);
  record.place = static_cast<int16_t>(1 + number % 13);
  record.date = 760101 + 100 * (number % 12) + number % 28;
  record.nation = "US";
  record.note_number = number;  // tells the records apart after a rebuild
  record.comment = "sighting " + std::to_string(number);
  record.quantity = 2;
  return record;
}

std::vector<char> BytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// Every entry of every index with the record it leads to.
std::vector<std::tuple<int, int32_t, std::string, SightingRecType>> Contents(SightingFile& file) {
  std::vector<std::tuple<int, int32_t, std::string, SightingRecType>> entries;
  EXPECT_TRUE(file.OpenSF());
  for (int key_nr = 1; key_nr <= 3; ++key_nr) {
    engine::ClearKey(file.SightFile(), key_nr);
    int32_t ref = 0;
    engine::IsamKeyStr key;
    for (engine::NextKey(file.SightFile(), key_nr, ref, key); engine::IsamOK;
         engine::NextKey(file.SightFile(), key_nr, ref, key)) {
      std::array<uint8_t, kSightingRecSize> bytes{};
      engine::GetRec(file.SightFile(), ref, bytes);
      EXPECT_TRUE(engine::IsamOK);
      entries.emplace_back(key_nr, ref, key, UnpackSighting(bytes.data()));
    }
  }
  EXPECT_TRUE(file.CloseSF());
  return entries;
}

void RebuildKeyOf(std::span<uint8_t> rec, int16_t key_nr, engine::IsamKeyStr& key) {
  BuildSightingKey(UnpackSighting(rec.data()), key_nr, key);
}

// Fails the chosen engine calls (1 = first call) with `error`. A failing
// block write stores `block_stored` of its records first.
class FailingCalls : public SightingEngineCalls {
 public:
  std::vector<int> fail_at;
  int error = 10075;
  int32_t block_stored = 0;
  int calls = 0;

  int32_t AddRecs(engine::IsamFile f, std::span<uint8_t> records,
                  std::span<int32_t> ref_nrs) override {
    if (!Fails()) return SightingEngineCalls::AddRecs(f, records, ref_nrs);
    const int32_t stored = SightingEngineCalls::AddRecs(
        f, records.first(static_cast<size_t>(block_stored) * kSightingRecSize), ref_nrs);
    SetError();
    return stored;
  }
  void AddKey(engine::IsamFile f, int key_nr, int32_t ref_nr, const std::string& key) override {
    if (Fails()) return SetError();
    SightingEngineCalls::AddKey(f, key_nr, ref_nr, key);
  }

 private:
  bool Fails() {
    ++calls;
    return std::find(fail_at.begin(), fail_at.end(), calls) != fail_at.end();
  }
  void SetError() {
    engine::IsamClearError();
    engine::SetIsamError(error);
  }
};

class SightingBlockAdderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(engine::IsamStart(0, 24), 0);
    ui.FormsReady = true;  // messages are recorded
  }
  void TearDown() override { engine::IsamStop(); }

  // A new sighting file with `before` records, of which `deleted` are
  // deleted again (every third from the first), closed.
  void MakeFile(const std::string& name, int before, int deleted) {
    SightingFile file(ui, name);
    ASSERT_TRUE(file.CreateSightingFile());
    ASSERT_TRUE(file.BeginSightingAdds());
    std::vector<SightingRecType> records;
    for (int i = 0; i < before; ++i) records.push_back(Numbered(100000 + i));
    std::vector<int32_t> refs;
    ASSERT_TRUE(file.AddOpenSightingRecords(records, refs));
    for (int i = 0; i < deleted; ++i) {
      ASSERT_TRUE(file.DeleteSightingRecord(records[static_cast<size_t>(i * 3)],
                                            refs[static_cast<size_t>(i * 3)]));
    }
    ASSERT_TRUE(file.CloseSF());
  }

  test::TempDir dir;
  test::ScriptedUi ui;
};

// Against adds one by one into the same file: the data file byte for byte,
// every index entry, the record numbers, and the order the caller hears of
// them, over batches around the block size, files with deleted records to
// reuse, and both sides of the point where the indexes gather the keys and
// write themselves bottom-up at the close (a count of at least 1,000 told,
// and an index of at most four times the count). Where they do not gather,
// the index file is byte for byte the same too; where they do, it differs
// (written bottom-up), which shows on which side of the switch a case is.
// Past four times the count the engine weighs the index's pages against its
// page store (its own tests cover that rule), so there only the entries are
// compared.
TEST_F(SightingBlockAdderTest, StoresWhatAddsOneByOneStore) {
  struct Case {
    int before, deleted, batch, told;
    enum { kSameIndex, kIndexWrittenAnew, kEntriesOnly } index;
  };
  const Case cases[] = {
      {0, 0, 1, 0, Case::kSameIndex},
      {0, 0, 589, 0, Case::kSameIndex},
      {0, 0, 590, 0, Case::kSameIndex},
      {0, 0, 591, 0, Case::kSameIndex},
      {0, 0, 1181, 0, Case::kSameIndex},
      {40, 10, 5, 0, Case::kSameIndex},
      {40, 10, 10, 0, Case::kSameIndex},
      {40, 10, 11, 0, Case::kSameIndex},
      {40, 10, 700, 0, Case::kSameIndex},
      {0, 0, 999, 999, Case::kSameIndex},
      {0, 0, 1000, 1000, Case::kIndexWrittenAnew},
      {4000, 0, 30, 1000, Case::kIndexWrittenAnew},
      {4001, 0, 30, 1000, Case::kEntriesOnly},
      {1400, 300, 1000, 1000, Case::kIndexWrittenAnew},
      {700, 200, 1200, 1200, Case::kIndexWrittenAnew},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("before " + std::to_string(c.before) + ", deleted " + std::to_string(c.deleted) +
                 ", batch " + std::to_string(c.batch) + ", told " + std::to_string(c.told));
    const std::string one_name = (dir / ("ONE" + std::to_string(run))).string();
    const std::string block_name = (dir / ("BLOCK" + std::to_string(run))).string();
    ++run;
    MakeFile(one_name, c.before, c.deleted);
    for (const char* extension : {".DAT", ".IX"})
      fs::copy_file(one_name + extension, block_name + extension);

    std::vector<int32_t> one_refs;
    SightingFile one(ui, one_name);
    ASSERT_TRUE(one.BeginSightingAdds());
    for (int i = 0; i < c.batch; ++i) {
      int32_t ref = 0;
      ASSERT_TRUE(one.AddOpenSightingRecord(Numbered(i), ref));
      one_refs.push_back(ref);
    }
    ASSERT_TRUE(one.CloseSF());

    std::vector<int64_t> tags;
    std::vector<int32_t> block_refs;
    SightingFile block(ui, block_name);
    ASSERT_TRUE(block.BeginSightingAdds(c.told));
    SightingBlockAdder::Hooks hooks;
    hooks.stored = [&](int64_t tag, int32_t ref, const SightingRecType& record) {
      EXPECT_EQ(record, Numbered(static_cast<int32_t>(tag)));
      tags.push_back(tag);
      block_refs.push_back(ref);
    };
    hooks.refused = [](int64_t tag, const SightingRecType&) {
      ADD_FAILURE() << "refused " << tag;
      return true;
    };
    {
      SightingBlockAdder adder(block, std::move(hooks));
      for (int i = 0; i < c.batch; ++i) {
        ASSERT_TRUE(adder.Add(Numbered(i), i));
        // The caller hears of a block as soon as it is full.
        EXPECT_EQ(tags.size() + adder.Gathered(), static_cast<size_t>(i + 1));
        EXPECT_LT(adder.Gathered(), SightingFile::kBlockRecords);
      }
      ASSERT_TRUE(adder.Flush());
      EXPECT_EQ(adder.Gathered(), 0u);
    }
    ASSERT_TRUE(block.CloseSF());

    std::vector<int64_t> in_order(static_cast<size_t>(c.batch));
    std::iota(in_order.begin(), in_order.end(), 0);
    EXPECT_EQ(tags, in_order);
    EXPECT_EQ(block_refs, one_refs);
    EXPECT_EQ(BytesOf(block_name + ".DAT"), BytesOf(one_name + ".DAT"));
    EXPECT_EQ(Contents(block), Contents(one));
    if (c.index == Case::kSameIndex) {
      EXPECT_EQ(BytesOf(block_name + ".IX"), BytesOf(one_name + ".IX"));
    } else if (c.index == Case::kIndexWrittenAnew) {
      EXPECT_NE(BytesOf(block_name + ".IX"), BytesOf(one_name + ".IX"));
    }
  }
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
}

// A refused record is reported once, with the sighting file's message, and
// the records around it still go in; a caller that stops hears of nothing
// after the refused one, and nothing of them is in the file.
TEST_F(SightingBlockAdderTest, RefusedRecordsAreReportedAndTheRestGoOnOrStop) {
  struct Case {
    const char* what;
    std::vector<int> fail_at;  // engine calls: one block write, then 3 keys a record
    int32_t block_stored;
    bool go_on;
    std::vector<int64_t> refused;
    size_t stored;
  };
  const Case cases[] = {
      // The place key of record 4 (calls: 1 write, 3 keys each from 2).
      {"a key", {1 + 3 * 4 + 2}, 0, true, {4}, 19},
      // Then the retry of 5 to 19 writes once (call 16) and the date key of
      // record 11 is call 16 + 3 * 6 + 3.
      {"two keys", {1 + 3 * 4 + 2, 16 + 3 * 6 + 3}, 0, true, {4, 11}, 18},
      {"the block write part way", {1}, 7, true, {7}, 19},
      {"the block write at once", {1}, 0, true, {0}, 19},
      {"a key, then stop", {1 + 3 * 4 + 2}, 0, false, {4}, 4},
      {"the block write, then stop", {1}, 7, false, {7}, 7},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui.shown.clear();
    SightingFile file(ui, (dir / ("REFUSE" + std::to_string(run++))).string());
    ASSERT_TRUE(file.CreateSightingFile());
    ASSERT_TRUE(file.BeginSightingAdds());
    FailingCalls failing;
    failing.fail_at = c.fail_at;
    failing.block_stored = c.block_stored;
    file.SetEngineCalls(&failing);
    std::vector<int64_t> stored, refused;
    SightingBlockAdder::Hooks hooks;
    hooks.stored = [&](int64_t tag, int32_t, const SightingRecType&) { stored.push_back(tag); };
    hooks.refused = [&](int64_t tag, const SightingRecType&) {
      refused.push_back(tag);
      return c.go_on;
    };
    SightingBlockAdder adder(file, std::move(hooks));
    bool went_on = true;
    for (int i = 0; i < 20; ++i) went_on = adder.Add(Numbered(i), i) && went_on;
    EXPECT_TRUE(went_on);  // 20 records fit one block: nothing is stored before the flush
    EXPECT_EQ(adder.Flush(), c.go_on);
    EXPECT_EQ(adder.Add(Numbered(99), 99), c.go_on);
    if (c.go_on) adder.Flush();
    file.SetEngineCalls(nullptr);
    ASSERT_TRUE(file.CloseSF());

    EXPECT_EQ(refused, c.refused);
    std::vector<int64_t> expected;
    for (int64_t i = 0; i < 20 && expected.size() < c.stored; ++i)
      if (std::find(c.refused.begin(), c.refused.end(), i) == c.refused.end())
        expected.push_back(i);
    if (c.go_on) expected.push_back(99);
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(ui.Texts("mess"),
              std::vector<std::string>(c.refused.size(), "Disk full -- can't add record."));
    // The file holds exactly the records reported stored, each under its keys.
    std::multiset<int32_t> in_file;
    for (const auto& [key_nr, ref, key, record] : Contents(file))
      if (key_nr == kSpeciesKey) in_file.insert(record.note_number);
    EXPECT_EQ(in_file, std::multiset<int32_t>(stored.begin(), stored.end()));
    EXPECT_TRUE(file.OpenSF());
    EXPECT_EQ(engine::UsedRecs(file.SightFile()), static_cast<int32_t>(stored.size()));
    EXPECT_TRUE(file.CloseSF());
  }
}

// The engine calls of a child that dies with SIGKILL at its `kill_after`-th
// block write or key, or at the `kill_at_leaf`-th leaf the close's bottom-up
// index write makes (0: not).
class KillingCalls : public SightingEngineCalls {
 public:
  int kill_after = 0;
  int kill_at_leaf = 0;

  int32_t AddRecs(engine::IsamFile f, std::span<uint8_t> records,
                  std::span<int32_t> ref_nrs) override {
    const int32_t stored = SightingEngineCalls::AddRecs(f, records, ref_nrs);
    Count();
    return stored;
  }
  void AddKey(engine::IsamFile f, int key_nr, int32_t ref_nr, const std::string& key) override {
    SightingEngineCalls::AddKey(f, key_nr, ref_nr, key);
    Count();
  }
  void Arm() {
    if (kill_at_leaf <= 0) return;
    engine::IsamProgressHook = [this](uint16_t, int32_t, int32_t, std::span<uint8_t>, uint16_t) {
      if (++leaves_ == kill_at_leaf) ::raise(SIGKILL);
    };
  }

 private:
  void Count() {
    if (kill_after > 0 && ++calls_ == kill_after) ::raise(SIGKILL);
  }
  int calls_ = 0;
  int leaves_ = 0;
};

// A child adding through the block adder is killed: at a block write, at a
// key, at a random time, or while the close writes the gathered keys
// bottom-up. The next opening refuses the file; after the rebuild every
// record the child was told is stored is there once under each key, and
// only records of the block under way come on top.
TEST_F(SightingBlockAdderTest, AKilledChildLosesNoRecordItWasToldIsStored) {
  const std::string name = (dir / "SIGHTING").string();
  constexpr int kBefore = 300;
  constexpr int kBatch = 2000;
  struct Case {
    const char* what;
    int kill_after;     // block writes and keys
    int kill_at_leaf;   // leaves of the close's index write
    int kill_after_us;  // a time, once the child reported this many records
    int reports_first;
  };
  const Case cases[] = {
      {"the first block write", 1, 0, -1, 0},
      {"a key of the first block", 1 + 200, 0, -1, 0},
      {"the second block write", 1 + 3 * 590 + 1, 0, -1, 0},
      {"a key of the third block", 2 * (1 + 3 * 590) + 1 + 400, 0, -1, 0},
      {"the close's first leaf", 0, 1, -1, 0},
      {"the close's fifth leaf", 0, 5, -1, 0},
      {"a time after the first block", 0, 0, 2000, 590},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeFile(name, kBefore, 0);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      KillingCalls killing;
      killing.kill_after = c.kill_after;
      killing.kill_at_leaf = c.kill_at_leaf;
      test::ScriptedUi quiet;
      SightingFile file(quiet, name);
      file.SetEngineCalls(&killing);
      if (!file.BeginSightingAdds(kBatch)) _exit(2);
      SightingBlockAdder::Hooks hooks;
      hooks.stored = [&](int64_t tag, int32_t, const SightingRecType&) {
        const auto number = static_cast<int32_t>(tag);
        if (::write(fds[1], &number, sizeof number) != sizeof number) _exit(4);
      };
      hooks.refused = [](int64_t, const SightingRecType&) -> bool { _exit(3); };
      SightingBlockAdder adder(file, std::move(hooks));
      for (int32_t i = 0; i < kBatch; ++i) {
        if (!adder.Add(Numbered(i), i)) _exit(3);
      }
      if (!adder.Flush()) _exit(3);
      killing.Arm();
      file.CloseSF();
      if (c.kill_after_us < 0) _exit(5);  // should have died on its own
      for (;;) ::pause();
    }
    ::close(fds[1]);
    std::set<int32_t> reported;
    int32_t number = 0;
    if (c.kill_after_us >= 0) {
      while (static_cast<int>(reported.size()) < c.reports_first &&
             ::read(fds[0], &number, sizeof number) == sizeof number) {
        reported.insert(number);
      }
      ::usleep(static_cast<useconds_t>(c.kill_after_us));
      ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended with " << WEXITSTATUS(status);
    while (::read(fds[0], &number, sizeof number) == sizeof number) reported.insert(number);
    ::close(fds[0]);

    SightingFile file(ui, name);
    EXPECT_FALSE(file.OpenSF());
    EXPECT_EQ(engine::IsamError, engine::kErrNotClosedProperly);
    engine::RebuildIsamFile(name, static_cast<int>(kSightingRecSize), 3, SightKeyDescr(),
                            RebuildKeyOf);
    ASSERT_TRUE(engine::IsamOK) << engine::IsamError;
    std::map<int32_t, int> found[4];
    for (const auto& [key_nr, ref, key, record] : Contents(file))
      ++found[key_nr][record.note_number];
    for (int key_nr = 1; key_nr <= 3; ++key_nr) {
      SCOPED_TRACE("index " + std::to_string(key_nr));
      for (int i = 0; i < kBefore; ++i) EXPECT_EQ(found[key_nr][100000 + i], 1);
      for (int32_t told : reported) EXPECT_EQ(found[key_nr][told], 1) << told;
      size_t extra = 0;
      for (const auto& [stored, count] : found[key_nr]) {
        EXPECT_EQ(count, 1) << stored;
        if (stored < 100000 && !reported.count(stored)) ++extra;
      }
      EXPECT_LE(extra, SightingFile::kBlockRecords);
    }
    if (c.kill_at_leaf > 0) {
      EXPECT_EQ(reported.size(), static_cast<size_t>(kBatch));
    }
    if (::testing::Test::HasFailure()) break;
  }
}

}  // namespace
}  // namespace quillo
