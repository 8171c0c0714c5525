// Thousands of random adds and deletes on a unique and two duplicates indexes,
// checked against std::set models: walks, searches and the tree invariants.
#include <map>
#include <random>
#include <set>

#include "tests/engine/engine_fixture.h"
#include "tests/engine/tree_checker.h"

namespace quillo::engine::test {
namespace {

using Entry = std::pair<std::string, int32_t>;

// Mirrors what the file should hold: unique maps each key to its one RefNr, few and long_keys
// order entries by key and then RefNr as CheckAll expects an index walk to, and records keeps each
// live record's three keys so DeleteOne removes exactly those.
struct Model {
  std::map<std::string, int32_t> unique;  // index 1
  std::set<Entry> few;                    // index 2: many duplicates
  std::set<Entry> long_keys;              // index 3: keys up to 30 bytes
  std::map<int32_t, std::array<std::string, 3>> records;
};

// Page buffers, and the bytes of the store behind them (0: none).
struct CacheSize {
  int buffers;
  size_t store_bytes;
};

class RandomTree : public EngineTest, public ::testing::WithParamInterface<CacheSize> {
 protected:
  // Length is drawn from min_len to max_len and each byte from the alphabet, so a min_len of 0
  // yields empty keys too.
  std::string RandomKey(const char* alphabet, int min_len, int max_len) {
    std::uniform_int_distribution<int> length(min_len, max_len);
    std::string key(static_cast<size_t>(length(rng_)), ' ');
    const size_t n = std::strlen(alphabet);
    for (char& c : key) c = alphabet[std::uniform_int_distribution<size_t>(0, n - 1)(rng_)];
    return key;
  }

  // The record is added first so its RefNr exists before any key; a clash on the unique index is
  // undone with DeleteRec and the model left untouched, which keeps UsedRecs equal to
  // records.size().
  void AddOne(IsamFile f) {
    // With 8 letters and 3 to 8 of them, index 1 has only 512 three-letter keys, so clashes
    // happen; "xyz" with 0 to 2 letters gives at most 13 keys, so index 2 is mostly duplicates;
    // index 3 runs to the full 30 bytes.
    const std::array<std::string, 3> keys = {RandomKey("ABCDEFGH", 3, 8), RandomKey("xyz", 0, 2),
                                             RandomKey("ab\xFF", 0, 30)};
    TestRecord rec(32, static_cast<int32_t>(model_.records.size()));
    int32_t ref = 0;
    AddRec(f, ref, rec.data());
    ASSERT_ISAM_OK();
    AddKey(f, 1, ref, keys[0]);
    // The model decides the outcome: a key it already holds must be refused with kErrKeyExists.
    if (model_.unique.count(keys[0])) {
      ASSERT_EQ(IsamError, kErrKeyExists);
      DeleteRec(f, ref);
      ASSERT_ISAM_OK();
      return;
    }
    ASSERT_ISAM_OK();
    AddKey(f, 2, ref, keys[1]);
    ASSERT_ISAM_OK();
    AddKey(f, 3, ref, keys[2]);
    ASSERT_ISAM_OK();
    model_.unique[keys[0]] = ref;
    model_.few.insert({keys[1], ref});
    model_.long_keys.insert({keys[2], ref});
    model_.records[ref] = keys;
  }

  // Picks a live record uniformly, removes its three keys before the record, and does nothing on
  // an empty model, so a drawn delete may be a no-op.
  void DeleteOne(IsamFile f) {
    if (model_.records.empty()) return;
    auto it = model_.records.begin();
    std::advance(it, std::uniform_int_distribution<size_t>(0, model_.records.size() - 1)(rng_));
    const int32_t ref = it->first;
    const std::array<std::string, 3> keys = it->second;
    // Unique index: any RefNr removes the key.
    DeleteKey(f, 1, 0, keys[0]);
    ASSERT_ISAM_OK();
    DeleteKey(f, 2, ref, keys[1]);
    ASSERT_ISAM_OK();
    DeleteKey(f, 3, ref, keys[2]);
    ASSERT_ISAM_OK();
    DeleteRec(f, ref);
    ASSERT_ISAM_OK();
    model_.unique.erase(keys[0]);
    model_.few.erase({keys[1], ref});
    model_.long_keys.erase({keys[2], ref});
    model_.records.erase(it);
  }

  // After ClearKey the first NextKey must give the smallest entry, and the loop must end on
  // kErrNoNextKey rather than on any other error.
  std::vector<Entry> Walk(IsamFile f, int key_nr) {
    std::vector<Entry> entries;
    ClearKey(f, key_nr);
    int32_t ref = 0;
    IsamKeyStr key;
    for (NextKey(f, key_nr, ref, key); IsamOK; NextKey(f, key_nr, ref, key)) {
      entries.emplace_back(key, ref);
    }
    EXPECT_EQ(IsamError, kErrNoNextKey);
    return entries;
  }

  // Structure first, where an empty string means no fault found, then the record count, full walks
  // of all three indexes, lookups and a NextDiffKey pass, all against the model.
  void CheckAll(IsamFile f) {
    for (int k = 1; k <= 3; ++k) {
      ASSERT_EQ(CheckIndex(f, k), "") << "index " << k;
    }
    ASSERT_EQ(CheckDataChain(f), "");
    ASSERT_EQ(UsedRecs(f), static_cast<int32_t>(model_.records.size()));

    std::vector<Entry> unique(model_.unique.begin(), model_.unique.end());
    ASSERT_EQ(Walk(f, 1), unique);
    ASSERT_EQ(Walk(f, 2), std::vector<Entry>(model_.few.begin(), model_.few.end()));
    ASSERT_EQ(Walk(f, 3), std::vector<Entry>(model_.long_keys.begin(), model_.long_keys.end()));

    // FindKey on present and absent keys.
    for (int i = 0; i < 20; ++i) {
      // Stored keys have 3 to 8 letters, so probes of 1 or 2 letters are always absent and test
      // the not-found path, while longer ones may hit.
      const std::string probe = RandomKey("ABCDEFGH", 1, 8);
      int32_t ref = 0;
      FindKey(f, 1, ref, probe);
      auto found = model_.unique.find(probe);
      if (found == model_.unique.end()) {
        ASSERT_EQ(IsamError, kErrKeyNotFound);
      } else {
        ASSERT_ISAM_OK();
        ASSERT_EQ(ref, found->second);
      }
    }
    // NextDiffKey visits the distinct keys of the duplicates index, each with
    // its smallest RefNr.
    std::vector<Entry> firsts;
    for (const Entry& e : model_.few) {
      if (firsts.empty() || firsts.back().first != e.first) firsts.push_back(e);
    }
    std::vector<Entry> visited;
    int32_t ref = 0;
    IsamKeyStr key;
    // The NextDiffKey walk starts from the empty key and must give only greater keys, so an empty
    // key, if present, is looked up here instead.
    FindKey(f, 2, ref, "");
    if (IsamOK) {
      visited.emplace_back("", ref);
    } else {
      ASSERT_EQ(IsamError, kErrKeyNotFound);
    }
    for (key = "";;) {
      NextDiffKey(f, 2, ref, key);
      if (!IsamOK) break;
      visited.emplace_back(key, ref);
    }
    ASSERT_EQ(IsamError, kErrNoGreaterKey);
    ASSERT_EQ(visited, firsts);
  }

  // add_percent is the chance in 100 that a step adds: at 85 a run of 7000 grows the file by
  // roughly 4900 records less the refused clashes, at 25 it shrinks it; every 500th step runs
  // CheckAll.
  void Run(IsamFile& f, int operations, int add_percent) {
    std::uniform_int_distribution<int> percent(0, 99);
    for (int i = 1; i <= operations; ++i) {
      if (percent(rng_) < add_percent) {
        ASSERT_NO_FATAL_FAILURE(AddOne(f));
      } else {
        ASSERT_NO_FATAL_FAILURE(DeleteOne(f));
      }
      if (i % 500 == 0) {
        ASSERT_NO_FATAL_FAILURE(CheckAll(f));
      }
    }
  }

  // A fixed seed makes every run draw the same steps, which the tree depths expected below rely
  // on.
  std::mt19937 rng_{20261212};
  Model model_;
};

TEST_P(RandomTree, AddsAndDeletesMatchTheModel) {
  StartEngine(GetParam().buffers, IsamOptions{.page_store_bytes = GetParam().store_bytes});
  IsamFile f = CreateOpen(32, {{8, false}, {2, true}, {30, true}});
  ASSERT_NO_FATAL_FAILURE(Run(f, 7000, 85));
  // Deep enough that splits, borrows and merges reach inner pages.
  EXPECT_EQ(TreeShape(f, 1).size(), 3u);
  EXPECT_EQ(TreeShape(f, 3).size(), 3u);

  // Closing and reopening checks the contents as they stand on disk, not only in the page buffers.
  CloseIsamFile(f);
  ASSERT_ISAM_OK();
  OpenIsamFile(f, Name(), false);
  ASSERT_ISAM_OK();
  ASSERT_NO_FATAL_FAILURE(CheckAll(f));

  ASSERT_NO_FATAL_FAILURE(Run(f, 6000, 25));
  ASSERT_NO_FATAL_FAILURE(CheckAll(f));
  while (!model_.records.empty()) ASSERT_NO_FATAL_FAILURE(DeleteOne(f));
  ASSERT_NO_FATAL_FAILURE(CheckAll(f));
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(TreeShape(f, k).size(), 0u);
  CloseIsamFile(f);
  ASSERT_ISAM_OK();
}

// A store of 16 KB holds a handful of pages, so changed pages keep moving
// between the ring, the store and the disk.
INSTANTIATE_TEST_SUITE_P(PageBuffers, RandomTree,
                         ::testing::Values(CacheSize{8, 0}, CacheSize{24, 0},
                                           CacheSize{8, 16 * 1024},
                                           CacheSize{24, kDefaultPageStoreBytes}),
                         [](const ::testing::TestParamInfo<CacheSize>& info) {
                           // CacheSize{8, 16 * 1024} becomes Buffers8Store16K, and a store of 0
                           // bytes gives Store0K.
                           return "Buffers" + std::to_string(info.param.buffers) + "Store" +
                                  std::to_string(info.param.store_bytes / 1024) + "K";
                         });

}  // namespace
}  // namespace quillo::engine::test
