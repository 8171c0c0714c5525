#include <cstdio>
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

}  // namespace
}  // namespace quillo::engine::test
