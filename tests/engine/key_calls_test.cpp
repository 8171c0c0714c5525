#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <random>
#include <set>
#include <utility>

#include "tests/engine/engine_fixture.h"
#include "tests/engine/tree_checker.h"

namespace quillo::engine::test {
namespace {

using Entry = std::pair<std::string, int32_t>;

class KeyCalls : public EngineTest {
 protected:
  std::vector<Entry> WalkAll(IsamFile f, int key_nr) {
    std::vector<Entry> entries;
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
};

TEST_F(KeyCalls, KeysAreOrderedByBytes) {
  IsamFile f = CreateOpen(24, {{5, false}});
  int32_t ref = 1;
  for (const char* key : {"a", "B", "AC", "ABA", "AB", "", "\xE9t\xE9", "Z"})
    AddKey(f, 1, ref++, key);
  EXPECT_EQ(WalkAll(f, 1), (std::vector<Entry>{{"", 6},
                                               {"AB", 5},
                                               {"ABA", 4},
                                               {"AC", 3},
                                               {"B", 2},
                                               {"Z", 8},
                                               {"a", 1},
                                               {"\xE9t\xE9", 7}}));
  CloseIsamFile(f);
}

TEST_F(KeyCalls, DuplicatesAreOrderedByRecordNumber) {
  IsamFile f = CreateOpen(24, {{5, true}, {5, false}});
  AddKey(f, 1, 7, "X");
  AddKey(f, 1, 3, "X");
  AddKey(f, 1, 5, "X");
  EXPECT_ISAM_OK();
  EXPECT_EQ(WalkAll(f, 1), (std::vector<Entry>{{"X", 3}, {"X", 5}, {"X", 7}}));
  AddKey(f, 1, 5, "X");
  EXPECT_ISAM_ERROR(kErrKeyExists);
  AddKey(f, 2, 5, "X");
  EXPECT_ISAM_OK();
  AddKey(f, 2, 9, "X");
  EXPECT_ISAM_ERROR(kErrKeyExists);
  EXPECT_EQ(UsedKeys(f, 1), 3);
  EXPECT_EQ(UsedKeys(f, 2), 1);
  // A unique index removes the key whatever RefNr is given.
  DeleteKey(f, 2, 1234, "X");
  EXPECT_ISAM_OK();
  DeleteKey(f, 2, 5, "X");
  EXPECT_ISAM_ERROR(kErrDeleteKeyMissing);
  DeleteKey(f, 1, 4, "X");
  EXPECT_ISAM_ERROR(kErrDeleteKeyMissing);
  CloseIsamFile(f);
}

TEST_F(KeyCalls, FindKeyIsExactAndPositionsTheWalk) {
  IsamFile f = CreateOpen(24, {{5, true}, {5, false}});
  AddKey(f, 1, 9, "00123");
  AddKey(f, 1, 4, "00123");
  AddKey(f, 1, 2, "1234");
  AddKey(f, 2, 2, "1234");
  AddKey(f, 2, 6, "2");
  int32_t ref = 0;
  FindKey(f, 1, ref, "00123");
  ASSERT_ISAM_OK();
  EXPECT_EQ(ref, 4);
  IsamKeyStr key = "00123";
  NextKey(f, 1, ref, key);
  EXPECT_ISAM_OK();
  EXPECT_EQ(ref, 9);
  EXPECT_EQ(key, "00123");

  // No prefix matching, in either kind of index.
  FindKey(f, 1, ref, "123");
  EXPECT_ISAM_ERROR(kErrKeyNotFound);
  FindKey(f, 2, ref, "123");
  EXPECT_ISAM_ERROR(kErrKeyNotFound);
  EXPECT_EQ(ref, 0);
  // After a miss in a unique index the walk goes on with the next greater entry.
  key = "123";
  NextKey(f, 2, ref, key);
  EXPECT_ISAM_OK();
  EXPECT_EQ(key, "1234");
  FindKey(f, 2, ref, "2");
  EXPECT_ISAM_OK();
  EXPECT_EQ(ref, 6);
  FindKey(f, 1, ref, "9");
  EXPECT_ISAM_ERROR(kErrKeyNotFound);

  EXPECT_TRUE(KeyExists(f, 1, 9, "00123"));
  EXPECT_TRUE(KeyExists(f, 1, 0, "00123"));
  EXPECT_FALSE(KeyExists(f, 1, 5, "00123"));
  EXPECT_TRUE(KeyExists(f, 2, 77, "1234"));
  EXPECT_FALSE(KeyExists(f, 2, 0, "123"));
  EXPECT_ISAM_OK();
  CloseIsamFile(f);
}

TEST_F(KeyCalls, NextDiffKeySkipsToTheNextGreaterKey) {
  IsamFile f = CreateOpen(24, {{5, true}});
  AddKey(f, 1, 1, "00123");
  AddKey(f, 1, 2, "00123");
  AddKey(f, 1, 5, "0012:");
  AddKey(f, 1, 3, "00124");
  AddKey(f, 1, 4, "00125");
  AddKey(f, 1, 8, "00");
  AddKey(f, 1, 7, "001");
  struct Case {
    std::string key;
    std::string found;
    int32_t ref;
  } cases[] = {
      {"00123", "00124", 3},
      {"00129", "0012:", 5},  // 9 carries into the byte after it
      {"00", "001", 7},       // a short key searches from key + #0
      {"0", "00", 8},
  };
  for (const Case& c : cases) {
    IsamKeyStr key = c.key;
    int32_t ref = 0;
    NextDiffKey(f, 1, ref, key);
    EXPECT_TRUE(IsamOK) << c.key;
    EXPECT_EQ(key, c.found) << c.key;
    EXPECT_EQ(ref, c.ref) << c.key;
  }
  IsamKeyStr key = "0012:";
  int32_t ref = 0;
  NextDiffKey(f, 1, ref, key);
  EXPECT_ISAM_ERROR(kErrNoGreaterKey);
  key = std::string(5, '\xFF');
  NextDiffKey(f, 1, ref, key);
  EXPECT_ISAM_ERROR(kErrNoGreaterKey);
  // The position was cleared: the walk starts at the first entry.
  NextKey(f, 1, ref, key);
  EXPECT_ISAM_OK();
  EXPECT_EQ(key, "00");
  CloseIsamFile(f);
}

TEST_F(KeyCalls, WalkEndsAndStartsAgain) {
  IsamFile f = CreateOpen(24, {{5, false}});
  int32_t ref = 0;
  IsamKeyStr key;
  NextKey(f, 1, ref, key);
  EXPECT_ISAM_ERROR(kErrNoNextKey);
  AddKey(f, 1, 1, "A");
  AddKey(f, 1, 2, "B");
  for (int round = 0; round < 2; ++round) {
    NextKey(f, 1, ref, key);
    EXPECT_EQ(key, "A");
    NextKey(f, 1, ref, key);
    EXPECT_EQ(key, "B");
    NextKey(f, 1, ref, key);
    EXPECT_ISAM_ERROR(kErrNoNextKey);
    EXPECT_EQ(key, "B");
  }
  CloseIsamFile(f);
}

TEST_F(KeyCalls, KeyLengthRules) {
  IsamFile f = CreateOpen(24, {{5, false}, {30, false}});
  AddKey(f, 1, 1, "ABCDEF");
  EXPECT_ISAM_ERROR(kErrKeyTooLong);
  EXPECT_EQ(UsedKeys(f, 1), 0);
  const std::string long_key(40, 'k');
  AddKey(f, 2, 1, long_key);
  EXPECT_ISAM_OK();
  int32_t ref = 0;
  FindKey(f, 2, ref, std::string(30, 'k'));
  EXPECT_ISAM_OK();
  FindKey(f, 2, ref, long_key);
  EXPECT_ISAM_OK();
  CloseIsamFile(f);
}

// The walk goes on after the entry last returned, whatever was added or
// removed meanwhile; checked on a tree of two levels against a model.
TEST_F(KeyCalls, WalkContinuesAfterAddAndDelete) {
  IsamFile f = CreateOpen(24, {{6, true}});
  auto text = [](int value) {
    char buffer[12];
    std::snprintf(buffer, sizeof buffer, "%06d", value);
    return std::string(buffer);
  };
  std::set<std::string> model;
  for (int i = 0; i < 3000; i += 2) {
    AddKey(f, 1, i + 1, text(i));
    model.insert(text(i));
  }
  ASSERT_EQ(TreeShape(f, 1).size(), 2u);
  ClearKey(f, 1);
  int32_t ref = 0;
  IsamKeyStr key;
  std::string last;
  bool started = false;
  for (int step = 0;; ++step) {
    NextKey(f, 1, ref, key);
    auto expected = started ? model.upper_bound(last) : model.begin();
    if (expected == model.end()) {
      EXPECT_ISAM_ERROR(kErrNoNextKey);
      break;
    }
    ASSERT_ISAM_OK();
    ASSERT_EQ(key, *expected);
    ASSERT_EQ(ref, std::stoi(key) + 1);
    started = true;
    last = key;
    const int value = std::stoi(key);
    if (step % 3 == 0) {
      AddKey(f, 1, value + 2, text(value + 1));  // just after: returned next
      model.insert(text(value + 1));
    } else if (step % 3 == 1) {
      DeleteKey(f, 1, ref, key);  // the entry just returned
      model.erase(key);
    } else {
      DeleteKey(f, 1, value + 5, text(value + 4));  // ahead: never returned
      model.erase(text(value + 4));
    }
    ASSERT_TRUE(IsamOK || IsamError == kErrDeleteKeyMissing) << IsamError;
  }
  EXPECT_EQ(CheckIndex(f, 1), "");
  EXPECT_EQ(UsedKeys(f, 1), static_cast<int32_t>(model.size()));
  CloseIsamFile(f);
}

std::string FiveDigits(int value) {
  char buffer[12];
  std::snprintf(buffer, sizeof buffer, "%05d", value);
  return std::string(buffer);
}

// NextDiffKey on one index of five-character keys, against a model of it.
class DiffKeyModel {
 public:
  DiffKeyModel(IsamFile f, int key_nr) : f_(f), key_nr_(key_nr) {}
  std::set<Entry> entries;

  // The smallest key greater than the given one, as NextDiffKey takes it.
  static std::string After(std::string key) {
    if (key.size() < 5) return key + '\0';
    for (int i = 4; i >= 0; --i)
      if (++key[static_cast<size_t>(i)] != '\0') break;
    return key;
  }
  Entry First(int value) const { return *entries.lower_bound(Entry(FiveDigits(value), 0)); }
  Entry Last(int value) const {
    return *std::prev(entries.lower_bound(Entry(After(FiveDigits(value)), 0)));
  }
  void Add(const Entry& e) {
    AddKey(f_, key_nr_, e.second, e.first);
    entries.insert(e);
  }
  void Delete(const Entry& e) {
    DeleteKey(f_, key_nr_, e.second, e.first);
    entries.erase(e);
  }
  // Sets the walk's position on the entry.
  void Position(const Entry& at) {
    int32_t found = 0;
    FindKey(f_, key_nr_, found, at.first);
    IsamKeyStr key = at.first;
    while (IsamOK && found != at.second) NextKey(f_, key_nr_, found, key);
    ASSERT_ISAM_OK();
  }
  // NextDiffKey of `probe` from the position set, then two steps of the walk.
  void Check(const std::string& probe, const std::string& what) {
    SCOPED_TRACE(what + ", key " + probe);
    IsamKeyStr key = probe;
    int32_t found = 0;
    NextDiffKey(f_, key_nr_, found, key);
    auto expected = entries.lower_bound(Entry(After(probe), 0));
    if (expected == entries.end()) {
      EXPECT_ISAM_ERROR(kErrNoGreaterKey);
      NextKey(f_, key_nr_, found, key);  // the walk starts again
      expected = entries.begin();
    }
    for (int step = 0; step < 3 && expected != entries.end(); ++step, ++expected) {
      if (step > 0) NextKey(f_, key_nr_, found, key);
      ASSERT_ISAM_OK();
      ASSERT_EQ(Entry(key, found), *expected) << "step " << step;
    }
  }
  // Every key the way the seen walk goes: one NextDiffKey after another.
  void WalkEveryKey() {
    IsamKeyStr key;
    int32_t ref = 0;
    ClearKey(f_, key_nr_);
    NextKey(f_, key_nr_, ref, key);
    for (auto e = entries.begin(); e != entries.end();
         e = entries.lower_bound(Entry(After(e->first), 0))) {
      ASSERT_ISAM_OK();
      ASSERT_EQ(Entry(key, ref), *e);
      NextDiffKey(f_, key_nr_, ref, key);
    }
    EXPECT_ISAM_ERROR(kErrNoGreaterKey);
  }

 private:
  IsamFile f_;
  int key_nr_;
};

// NextDiffKey goes on from wherever the walk stands when the key sought is
// near, and must answer as a search from the root: the entry, and the walk
// after it. Two trees of three levels, one whose duplicates span leaves and
// one of unique keys (every upper entry the first of its key), with the page
// store behind the buffers and without it.
TEST_F(KeyCalls, NextDiffKeyFromThePositionAnswersAsFromTheRoot) {
  for (const size_t store : {IsamOptions{}.page_store_bytes, size_t{0}}) {
    SCOPED_TRACE(store == 0 ? "without the store" : "with the store");
    IsamOptions options;
    options.page_store_bytes = store;
    StartEngine(24, options);
    IsamFile f = CreateOpen(24, {{5, true}, {5, false}}, store == 0 ? "NOSTORE" : "STORE");
    DiffKeyModel dup(f, 1), unique(f, 2);
    // Index 1: keys 10, 20, ..., 15000, a few entries each; 500 and 1500
    // with 200, the last two with 150. Index 2: the even numbers to 24000.
    constexpr int kKeys = 1500;
    std::vector<std::pair<DiffKeyModel*, Entry>> adds;
    int32_t ref = 0;
    for (int k = 1; k <= kKeys; ++k) {
      const int duplicates = k == 50 || k == 150 ? 200 : k >= kKeys - 1 ? 150 : 1 + (k * 7) % 13;
      for (int i = 0; i < duplicates; ++i) adds.push_back({&dup, Entry(FiveDigits(k * 10), ++ref)});
    }
    for (int v = 2; v <= 24000; v += 2) adds.push_back({&unique, Entry(FiveDigits(v), v)});
    std::shuffle(adds.begin(), adds.end(), std::mt19937(20261213));
    for (const auto& [model, e] : adds) model->Add(e);
    ASSERT_ISAM_OK();
    ASSERT_GE(TreeShape(f, 1).size(), 3u);
    ASSERT_GE(TreeShape(f, 2).size(), 3u);

    struct Case {
      const char* what;
      DiffKeyModel& model;
      Entry at;
      std::string probe;
    };
    const Case cases[] = {
        {"within a run spanning leaves", dup, *std::next(dup.entries.find(dup.First(500)), 100),
         FiveDigits(500)},
        {"at the end of a run spanning leaves", dup, dup.Last(1500), FiveDigits(1500)},
        {"a key absent, the next one near", dup, dup.First(100), FiveDigits(105)},
        {"a key absent, far ahead", dup, dup.First(100), FiveDigits(3333)},
        {"a key behind the position", dup, dup.First(4000), FiveDigits(120)},
        {"a short key", dup, dup.First(3000), "001"},
        {"into the last leaf", dup, dup.First(kKeys * 10 - 20), FiveDigits(kKeys * 10 - 20)},
        {"within the last leaf", dup, dup.First(kKeys * 10 - 10), FiveDigits(kKeys * 10 - 10)},
        {"the last key: 10240, the walk starts again", dup, dup.Last(kKeys * 10),
         FiveDigits(kKeys * 10)},
        {"past every key", dup, dup.First(10), "99999"},
        {"unique: the key sought exists", unique, unique.First(98), FiveDigits(99)},
        {"unique: the key sought is absent", unique, unique.First(98), FiveDigits(98)},
        {"unique: the last key", unique, unique.First(24000), FiveDigits(24000)},
    };
    for (const Case& c : cases) {
      c.model.Position(c.at);
      c.model.Check(c.probe, c.what);
    }
    for (DiffKeyModel* model : {&dup, &unique}) {
      model->WalkEveryKey();
      for (int v = 10; v <= 10000; v += 70) {
        model->Position(model->First(v));
        model->Check(FiveDigits(v), "from the first entry");
        model->Position(model->Last(v));
        model->Check(FiveDigits(v), "from the last entry");
      }
    }

    // After deletes: the first entries of a key, whole keys, the entry the
    // walk stands on; and an add. The position is searched again from the root.
    for (int i = 0; i < 3; ++i) dup.Delete(dup.First(3000));
    for (int value : {20, 30})
      while (dup.First(value).first == FiveDigits(value)) dup.Delete(dup.First(value));
    for (int value : {102, 104}) unique.Delete(unique.First(value));
    ASSERT_ISAM_OK();
    dup.Position(dup.First(2990));
    dup.Check(FiveDigits(2990), "the first entries of the next key deleted");
    dup.Position(dup.First(10));
    dup.Check(FiveDigits(10), "the next two keys deleted");
    unique.Position(unique.First(100));
    unique.Check(FiveDigits(100), "unique: the next two keys deleted");
    dup.Position(dup.First(40));
    dup.Delete(dup.First(40));
    dup.Check(FiveDigits(40), "the entry the walk stands on deleted");
    dup.Position(dup.First(1000));
    dup.Add(Entry(FiveDigits(1005), 1));
    dup.Check(FiveDigits(1000), "a key added after the position");
    ASSERT_ISAM_OK();
    dup.WalkEveryKey();
    unique.WalkEveryKey();
    EXPECT_EQ(CheckIndex(f, 1), "");
    EXPECT_EQ(CheckIndex(f, 2), "");
    CloseIsamFile(f);
  }
}

// DistinctKeys hands out what ClearKey, NextKey and NextDiffKey after
// NextDiffKey do, in one call: runs of one key spanning leaves (and whole
// subtrees), one key alone, an empty index, a unique index, after deletes,
// from a key, and a taker that stops early.
TEST_F(KeyCalls, DistinctKeysAnswerAsTheNextDiffKeyWalk) {
  for (const size_t store : {IsamOptions{}.page_store_bytes, size_t{0}}) {
    SCOPED_TRACE(store == 0 ? "without the store" : "with the store");
    IsamOptions options;
    options.page_store_bytes = store;
    StartEngine(24, options);
    IsamFile f = CreateOpen(24, {{5, true}, {5, false}}, store == 0 ? "NOSTORE" : "STORE");
    auto by_next_diff_key = [&](int key_nr, const std::string& from) {
      std::vector<Entry> entries;
      IsamKeyStr key;
      int32_t ref = 0;
      if (from.empty()) {
        ClearKey(f, key_nr);
        NextKey(f, key_nr, ref, key);
      } else {
        key = from;
        FindKey(f, key_nr, ref, key);
        if (!IsamOK) {
          key = from;
          NextDiffKey(f, key_nr, ref, key);
        }
      }
      while (IsamOK) {
        entries.emplace_back(key, ref);
        NextDiffKey(f, key_nr, ref, key);
      }
      return entries;
    };
    auto by_distinct_keys = [&](int key_nr, const std::string& from, size_t stop_after) {
      std::vector<Entry> entries;
      DistinctKeys(f, key_nr, from, [&](std::string_view key, int32_t ref) {
        entries.emplace_back(std::string(key), ref);
        return entries.size() < stop_after;
      });
      EXPECT_TRUE(IsamOK) << IsamError;
      return entries;
    };
    auto check = [&](const std::string& what) {
      SCOPED_TRACE(what);
      for (int key_nr : {1, 2}) {
        for (const std::string from : {"", "00500", "0050", "07777", "99999"}) {
          SCOPED_TRACE("index " + std::to_string(key_nr) + " from '" + from + "'");
          const std::vector<Entry> expected = by_next_diff_key(key_nr, from);
          EXPECT_EQ(by_distinct_keys(key_nr, from, SIZE_MAX), expected);
          if (expected.size() > 3) {
            EXPECT_EQ(by_distinct_keys(key_nr, from, 3),
                      std::vector<Entry>(expected.begin(), expected.begin() + 3));
          }
          // The position is back at the start: the walk begins at the first entry.
          int32_t ref = 0;
          IsamKeyStr key;
          NextKey(f, key_nr, ref, key);
          if (!expected.empty() && from.empty()) {
            EXPECT_EQ(Entry(key, ref), expected.front());
          }
        }
      }
    };
    check("an empty index");
    for (int32_t ref = 1; ref <= 900; ++ref) AddKey(f, 1, ref * 3 % 901, FiveDigits(500));
    ASSERT_ISAM_OK();
    ASSERT_GE(TreeShape(f, 1).size(), 2u);
    check("one key alone, over many leaves");
    // Runs of every length: long ones spanning leaves and subtrees, short
    // ones, single keys; the ones of unique index 2 in shuffled order.
    std::vector<std::pair<int, Entry>> adds;
    int32_t next_ref = 1000;
    for (int k = 1; k <= 1500; ++k) {
      const int duplicates = k % 97 == 0 ? 400 : k % 11 == 0 ? 40 : 1 + (k * 7) % 13;
      for (int i = 0; i < duplicates; ++i) adds.push_back({1, Entry(FiveDigits(k * 10), ++next_ref)});
    }
    for (int v = 2; v <= 24000; v += 2) adds.push_back({2, Entry(FiveDigits(v), v)});
    std::shuffle(adds.begin(), adds.end(), std::mt19937(20261213));
    for (const auto& [key_nr, e] : adds) AddKey(f, key_nr, e.second, e.first);
    ASSERT_ISAM_OK();
    ASSERT_GE(TreeShape(f, 1).size(), 3u);
    check("runs of every length");
    // Deletes: the first entries of keys, whole keys, most of a long run.
    for (const auto& [key_nr, e] : adds) {
      const int value = std::stoi(e.first);
      if ((key_nr == 1 && (value % 30 == 0 || (value == 970 && e.second % 5 != 0))) ||
          (key_nr == 2 && value % 6 == 0))
        DeleteKey(f, key_nr, e.second, e.first);
    }
    DeleteKey(f, 1, WalkAll(f, 1).front().second, WalkAll(f, 1).front().first);
    ASSERT_ISAM_OK();
    check("after deletes");
    EXPECT_EQ(CheckIndex(f, 1), "");
    CloseIsamFile(f);
  }
}

}  // namespace
}  // namespace quillo::engine::test
