// Key batches: the indexes written bottom-up at the batch's end hold exactly
// what adds one by one give, whatever the batch against the file.
#include <string>
#include <utility>
#include <vector>

#include "engine/page_cache.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/tree_checker.h"

namespace quillo::engine::test {
namespace {

constexpr int kLen = 24;

std::string KeyOf(int32_t v, int key_nr) {
  char text[20];
  if (key_nr == 1) std::snprintf(text, sizeof text, "%08d", v);
  if (key_nr == 2) std::snprintf(text, sizeof text, "%d", v % 37);
  // Some keys shorter than others, to order a short key before a longer one.
  if (key_nr == 3) std::snprintf(text, sizeof text, "%0*d", 4 + v % 5, (v * 7919) % 100000);
  return text;
}

using Entries = std::vector<std::pair<std::string, int32_t>>;

Entries Walk(IsamFile f, int key_nr) {
  Entries entries;
  ClearKey(f, key_nr);
  int32_t ref = 0;
  IsamKeyStr key;
  for (;;) {
    NextKey(f, key_nr, ref, key);
    if (!IsamOK) break;
    entries.emplace_back(key, ref);
  }
  EXPECT_EQ(IsamError, kErrNoNextKey);
  return entries;
}

class KeyBatchTest : public EngineTest {
 protected:
  // Adds records first..last, keys one by one unless a batch was begun.
  static void Add(IsamFile f, int32_t first, int32_t last) {
    for (int32_t v = first; v <= last; ++v) {
      TestRecord rec(kLen, v);
      int32_t ref = 0;
      AddRec(f, ref, rec.data());
      ASSERT_ISAM_OK();
      for (int k = 1; k <= 3; ++k) {
        AddKey(f, k, ref, KeyOf(v, k));
        ASSERT_ISAM_OK();
      }
    }
  }
  // `existing` records, every fifth deleted again (so the batch reuses their
  // slots first), closed; then reopened for the next adds.
  IsamFile Starting(const std::string& base, int32_t existing) {
    // A unique key and two with many duplicates.
    IsamFile f = CreateOpen(kLen, {{8, false}, {2, true}, {12, true}}, base);
    Add(f, 1, existing);
    for (int32_t ref = 5; ref <= existing; ref += 5) {
      for (int k = 1; k <= 3; ++k) DeleteKey(f, k, ref, KeyOf(ref, k));
      DeleteRec(f, ref);
      EXPECT_ISAM_OK();
    }
    CloseIsamFile(f);
    OpenIsamFile(f, Name(base), false);
    EXPECT_ISAM_OK();
    return f;
  }
};

TEST_F(KeyBatchTest, BatchGivesTheSameFileAndEntriesAsAddsOneByOne) {
  struct Case {
    int32_t existing;
    int32_t batch;
  };
  // Around the smallest batch and the share of the index a batch must have.
  const Case cases[] = {{0, 999},    {0, 1000},   {0, 3000},   {10, 1000},
                        {3000, 1000}, {4000, 1000}, {4001, 1000}, {1500, 2500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.existing) + " + " + std::to_string(c.batch));
    IsamFile single = Starting("ONE", c.existing);
    Add(single, 100000, 100000 + c.batch - 1);
    IsamFile batched = Starting("MANY", c.existing);
    BeginKeyBatch(batched, c.batch);
    ASSERT_ISAM_OK();
    Add(batched, 100000, 100000 + c.batch - 1);
    EXPECT_EQ(UsedRecs(batched), UsedRecs(single));
    CloseIsamFile(single);
    CloseIsamFile(batched);
    ASSERT_ISAM_OK();
    EXPECT_EQ(ReadWholeFile(File("ONE.DAT")), ReadWholeFile(File("MANY.DAT")));
    OpenIsamFile(single, Name("ONE"), false);
    OpenIsamFile(batched, Name("MANY"), false);
    ASSERT_ISAM_OK();
    for (int k = 1; k <= 3; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(CheckIndex(batched, k), "");
      EXPECT_EQ(UsedKeys(batched, k), UsedKeys(single, k));
      EXPECT_EQ(Walk(batched, k), Walk(single, k));
    }
    CloseIsamFile(single);
    CloseIsamFile(batched);
  }
}

TEST_F(KeyBatchTest, DeletionsInABatchGiveTheSameFileAndEntriesAsOneByOne) {
  struct Case {
    int32_t existing;  // records before, every fifth deleted again
    int32_t step;      // every step-th record of the file deleted in the batch
    int32_t added;     // new records after the deletions
    bool again;        // the deleted ones added again too
    int64_t expected;  // told to BeginKeyBatch
  };
  const Case cases[] = {
      {3000, 10, 0, false, 1000},   // deletions only
      {3000, 3, 0, true, 2000},     // a third deleted and added again
      {6000, 7, 500, true, 2000},   // index a little over twice the batch
      {3000, 2, 1000, false, 999},  // too small a batch: one by one
      {2000, 1, 0, false, 4000},    // every record deleted
      {5000, 4, 2000, true, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.existing) + " step " + std::to_string(c.step) + " + " +
                 std::to_string(c.added));
    IsamFile single = Starting("ONE", c.existing);
    // Every fifth record is gone already; delete among the live ones.
    auto run = [&](IsamFile f) {
      for (int32_t v = 1; v <= c.existing; v += c.step) {
        if (v % 5 == 0) continue;
        for (int k = 3; k >= 1; --k) {
          DeleteKey(f, k, v, KeyOf(v, k));
          ASSERT_ISAM_OK();
        }
        DeleteRec(f, v);
        ASSERT_ISAM_OK();
      }
      std::vector<int32_t> adds;
      for (int32_t v = 200000; v < 200000 + c.added; ++v) adds.push_back(v);
      if (c.again) {
        for (int32_t v = 1; v <= c.existing; v += c.step) {
          if (v % 5 != 0) adds.push_back(v);
        }
      }
      for (int32_t v : adds) {
        TestRecord rec(kLen, v);
        int32_t ref = 0;
        AddRec(f, ref, rec.data());
        ASSERT_ISAM_OK();
        for (int k = 1; k <= 3; ++k) {
          AddKey(f, k, ref, KeyOf(v, k));
          ASSERT_ISAM_OK();
        }
      }
    };
    run(single);
    IsamFile batched = Starting("MANY", c.existing);
    BeginKeyBatch(batched, c.expected);
    ASSERT_ISAM_OK();
    run(batched);
    EndKeyBatch(batched);
    ASSERT_ISAM_OK();
    EXPECT_EQ(UsedRecs(batched), UsedRecs(single));
    CloseIsamFile(single);
    CloseIsamFile(batched);
    ASSERT_ISAM_OK();
    EXPECT_EQ(ReadWholeFile(File("ONE.DAT")), ReadWholeFile(File("MANY.DAT")));
    OpenIsamFile(single, Name("ONE"), false);
    OpenIsamFile(batched, Name("MANY"), false);
    ASSERT_ISAM_OK();
    for (int k = 1; k <= 3; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(CheckIndex(batched, k), "");
      EXPECT_EQ(UsedKeys(batched, k), UsedKeys(single, k));
      EXPECT_EQ(Walk(batched, k), Walk(single, k));
    }
    CloseIsamFile(single);
    CloseIsamFile(batched);
  }
}

// Whether the batch wrote index 2 anew: a batch's end reports every leaf it
// writes to the progress hook; changes one by one never do.
// It deletes the entries of records first, first + 4, ... up to 4,000.
bool WritesIndex2Anew(IsamFile f, int64_t expected, int32_t first) {
  bool written = false;
  IsamProgressHook = [&](uint16_t key_nr, int32_t, int32_t, std::span<uint8_t>, uint16_t) {
    written = written || key_nr == 2;
  };
  BeginKeyBatch(f, expected);
  for (int32_t v = first; v <= 4000; v += 4) {
    if (v % 5 == 0) continue;
    DeleteKey(f, 2, v, KeyOf(v, 2));
    EXPECT_ISAM_OK();
  }
  EndKeyBatch(f);
  EXPECT_ISAM_OK();
  IsamProgressHook = nullptr;
  return written;
}

TEST_F(KeyBatchTest, AnIndexThePageStoreCannotHoldIsWrittenAnewForFewerChanges) {
  // 12,800 entries: a batch of 1,000 is less than a quarter of them, so with
  // the whole index in the page store its changes go one by one; with no
  // store each would cost a page read and write, and the index is written
  // anew.
  for (const size_t store : {size_t{4} << 20, size_t{0}}) {
    SCOPED_TRACE(store);
    IsamOptions options;
    options.page_store_bytes = store;
    StartEngine(24, options);
    IsamFile f = Starting("MANY", 16000);
    EXPECT_EQ(WritesIndex2Anew(f, 1000, 1), store == 0);
    // A batch the size of the index is written anew either way.
    EXPECT_TRUE(WritesIndex2Anew(f, 16000, 2));
    EXPECT_EQ(CheckIndex(f, 2), "");
    CloseIsamFile(f);
    ASSERT_ISAM_OK();
  }
}

TEST_F(KeyBatchTest, ABatchBorrowsItsSortMemoryFromThePageStore) {
  IsamOptions options;
  options.page_store_bytes = 256 * 1024;
  options.sort_budget_bytes = 192 * 1024;
  StartEngine(24, options);
  IsamFile f = Starting("MANY", 8000);
  for (int k = 1; k <= 3; ++k) Walk(f, k);
  EXPECT_GT(PageStoreBytes(), size_t{128 * 1024});
  BeginKeyBatch(f, 20000);
  ASSERT_ISAM_OK();
  EXPECT_LE(PageStoreBytes(), size_t{64 * 1024});
  DeleteKey(f, 2, 1, KeyOf(1, 2));
  EXPECT_ISAM_OK();
  EXPECT_LE(PageStoreBytes(), size_t{64 * 1024});
  EndKeyBatch(f);
  ASSERT_ISAM_OK();
  // Given back: the store fills again.
  for (int k = 1; k <= 3; ++k) Walk(f, k);
  EXPECT_GT(PageStoreBytes(), size_t{128 * 1024});
  CloseIsamFile(f);
  EXPECT_ISAM_OK();
}

TEST_F(KeyBatchTest, ADeletionInABatchIsRefusedAtOnceWhenTheEntryIsMissing) {
  IsamFile f = Starting("MANY", 0);
  BeginKeyBatch(f, 2000);
  Add(f, 1, 1500);
  // Not in the tree: the batch ends, and the deletion goes one by one.
  DeleteKey(f, 3, 9999, KeyOf(9999, 3));
  EXPECT_ISAM_ERROR(kErrDeleteKeyMissing);
  EXPECT_EQ(Walk(f, 3).size(), 1500u);
  BeginKeyBatch(f, 2000);
  DeleteKey(f, 3, 7, KeyOf(7, 3));
  EXPECT_ISAM_OK();
  // An entry added in the batch is deleted again: found after the batch ends.
  Add(f, 1501, 1501);
  DeleteKey(f, 3, 1501, KeyOf(1501, 3));
  EXPECT_ISAM_OK();
  // Deleted and added again within one batch: it stays.
  BeginKeyBatch(f, 2000);
  DeleteKey(f, 2, 8, KeyOf(8, 2));
  AddKey(f, 2, 8, KeyOf(8, 2));
  EXPECT_ISAM_OK();
  EndKeyBatch(f);
  EXPECT_ISAM_OK();
  const Entries index3 = Walk(f, 3);
  EXPECT_EQ(index3.size(), 1499u);
  for (const auto& [key, ref] : index3) EXPECT_TRUE(ref != 7 && ref != 1501) << ref;
  EXPECT_EQ(Walk(f, 2).size(), 1501u);
  EXPECT_TRUE(KeyExists(f, 2, 8, KeyOf(8, 2)));
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(CheckIndex(f, k), "");
  CloseIsamFile(f);
  EXPECT_ISAM_OK();
}

TEST_F(KeyBatchTest, TheSameEntryDeletedTwiceInABatchLeavesTheFileForARebuild) {
  IsamFile f = Starting("MANY", 1500);
  BeginKeyBatch(f, 2000);
  DeleteKey(f, 3, 9, KeyOf(9, 3));
  EXPECT_ISAM_OK();
  // The tree still holds it until the batch ends, where it is found.
  DeleteKey(f, 3, 9, KeyOf(9, 3));
  EXPECT_ISAM_OK();
  CloseIsamFile(f);
  EXPECT_ISAM_ERROR(kErrDeleteKeyMissing);
  EXPECT_EQ(f, IsamFile::Nil);
  OpenIsamFile(f, Name("MANY"), false);
  EXPECT_ISAM_ERROR(kErrNotClosedProperly);
}

TEST_F(KeyBatchTest, BatchBeyondTheSortBudgetGoesThroughATemporaryFile) {
  IsamOptions small;
  small.sort_budget_bytes = 16384;
  small.page_store_bytes = 0;
  StartEngine(8, small);
  IsamFile f = Starting("MANY", 500);
  BeginKeyBatch(f, 6000);
  Add(f, 100000, 105999);
  CloseIsamFile(f);
  ASSERT_ISAM_OK();
  const std::multiset<int32_t> values =
      CheckedLiveValues(Name("MANY"), kLen, 3, [](std::span<uint8_t> rec, int16_t k, IsamKeyStr& key) {
        key = KeyOf(ValueOf(rec), k);
      });
  EXPECT_EQ(values.size(), 400u + 6000u);
  // Nothing of the sort is left beside the files.
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.path())) ++files;
  EXPECT_EQ(files, 2u);
}

TEST_F(KeyBatchTest, AnyOtherKeyCallSeesTheGatheredEntries) {
  IsamFile f = Starting("MANY", 0);
  BeginKeyBatch(f, 2000);
  Add(f, 1, 1500);
  // A search ends the batch; later adds go into the tree one by one.
  int32_t ref = 0;
  FindKey(f, 1, ref, KeyOf(1200, 1));
  EXPECT_ISAM_OK();
  EXPECT_EQ(ref, 1200);
  EXPECT_EQ(UsedKeys(f, 3), 1500);
  Add(f, 1501, 2000);
  AddKey(f, 2, 7, KeyOf(7, 2));
  EXPECT_ISAM_ERROR(kErrKeyExists);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(CheckIndex(f, k), "");
  EXPECT_EQ(Walk(f, 2).size(), 2000u);
  // A key too long is refused at once, in a batch too.
  BeginKeyBatch(f, 5000);
  AddKey(f, 2, 1, "ABC");
  EXPECT_ISAM_ERROR(kErrKeyTooLong);
  CloseIsamFile(f);
  EXPECT_ISAM_OK();
}

TEST_F(KeyBatchTest, TheSameEntryTwiceInABatchLeavesTheFileForARebuild) {
  IsamFile f = Starting("MANY", 0);
  BeginKeyBatch(f, 2000);
  Add(f, 1, 1200);
  AddKey(f, 3, 9, KeyOf(9, 3));
  EXPECT_ISAM_OK();
  CloseIsamFile(f);
  EXPECT_ISAM_ERROR(kErrKeyExists);
  EXPECT_EQ(f, IsamFile::Nil);
  OpenIsamFile(f, Name("MANY"), false);
  EXPECT_ISAM_ERROR(kErrNotClosedProperly);
}

}  // namespace
}  // namespace quillo::engine::test
