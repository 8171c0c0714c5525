// The reindex pass on files of thousands of records, checked against a model
// of the pass that adds the keys index by index in record order: the entries
// of every index, the Name.MSG log byte for byte, the records deleted (and
// the order they went onto the free chain), and every progress call. Small
// sort budgets make the pass go through its temporary file.
#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "engine/maintenance.h"
#include "engine/var_records.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/tree_checker.h"

namespace quillo::engine::test {
namespace {

using Entry = std::pair<std::string, int32_t>;

// A record: the link, its number, then for each index a length byte and up
// to 30 key bytes; variable records carry filler after that.
constexpr int kKeys = 4;
constexpr size_t kKeyField = 31;
constexpr int kFixedLen = 8 + kKeys * static_cast<int>(kKeyField);
constexpr int kSection = 128;

// Index 1: unique, 1 byte (many keys taken); 2: duplicates, 30 bytes;
// 3: unique, 30 bytes (a few taken); 4: duplicates, 1 byte.
IsamKeyDescr FourKeys() {
  return Keys({{1, false}, {30, true}, {30, false}, {1, true}});
}

void BuildKey(std::span<uint8_t> rec, int16_t key_nr, IsamKeyStr& key) {
  const uint8_t* field = rec.data() + 8 + static_cast<size_t>(key_nr - 1) * kKeyField;
  key.assign(reinterpret_cast<const char*>(field + 1), field[0]);
}

std::vector<uint8_t> MakeRecord(int32_t id, const std::array<std::string, kKeys>& keys,
                                size_t filler) {
  std::vector<uint8_t> rec(static_cast<size_t>(kFixedLen) + filler, static_cast<uint8_t>(id));
  std::memset(rec.data(), 0, 4);
  std::memcpy(rec.data() + 4, &id, 4);
  for (int k = 0; k < kKeys; ++k) {
    uint8_t* field = rec.data() + 8 + static_cast<size_t>(k) * kKeyField;
    std::memset(field, 0, kKeyField);
    field[0] = static_cast<uint8_t>(keys[static_cast<size_t>(k)].size());
    std::memcpy(field + 1, keys[static_cast<size_t>(k)].data(), field[0]);
  }
  return rec;
}

struct Expected {
  std::array<std::set<Entry>, kKeys + 1> entries;
  std::string log;
  std::vector<int32_t> deleted;                  // in the order the pass deletes them
  std::vector<std::array<int32_t, 4>> progress;  // key_nr, read, added, record id
};

// The pass as it adds keys one at a time: index by index, record order; a
// key taken in a unique index is logged, and with delete_duplicates its
// record is deleted and loses its entries in the indexes before.
Expected Model(const std::map<int32_t, std::vector<uint8_t>>& live, bool delete_duplicates) {
  const IsamKeyDescr descr = FourKeys();
  Expected x;
  std::set<int32_t> gone;
  for (int k = 1; k <= kKeys; ++k) {
    std::set<std::string> taken;
    int32_t read = 0;
    int32_t added = 0;
    for (const auto& [ref, bytes] : live) {
      if (gone.count(ref)) continue;
      ++read;
      std::vector<uint8_t> rec = bytes;
      IsamKeyStr key;
      BuildKey(rec, static_cast<int16_t>(k), key);
      if (!descr[k].AllowDup && !taken.insert(key).second) {
        x.log += "Key:<" + key + "> KeyNr: " + std::to_string(k) + " Ref: " + std::to_string(ref) +
                 " not added\r\n";
        if (delete_duplicates) {
          x.log += "Data record deleted - Dump follows\r\n";
          x.log.append(rec.begin(), rec.end());
          x.log += "\r\n\r\n";
          gone.insert(ref);
          x.deleted.push_back(ref);
          for (int lower = 1; lower < k; ++lower) {
            IsamKeyStr lower_key;
            BuildKey(rec, static_cast<int16_t>(lower), lower_key);
            x.entries[static_cast<size_t>(lower)].erase({lower_key, ref});
          }
        }
      } else {
        x.entries[static_cast<size_t>(k)].insert({key, ref});
        ++added;
      }
      x.progress.push_back({k, read, added, ValueOf(rec)});
    }
  }
  return x;
}

class Reindex : public EngineTest {
 protected:
  void TearDown() override {
    IsamProgressHook = nullptr;
    EngineTest::TearDown();
  }

  std::string RandomKey(const std::string& alphabet, int min_len, int max_len) {
    std::string key(static_cast<size_t>(std::uniform_int_distribution<int>(min_len, max_len)(rng_)),
                    ' ');
    for (char& c : key) {
      c = alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(rng_)];
    }
    return key;
  }

  // A file of `count` records with random keys (bytes above 127 and zero
  // bytes among them), every tenth deleted again; `live` receives the rest.
  void MakeFile(int count, bool var) {
    const std::string high("A\x80\xE9\xFF", 4);
    const std::string with_zero("ab\0\xC4", 4);
    IsamFile f =
        CreateOpen(var ? kSection : kFixedLen, {{1, false}, {30, true}, {30, false}, {1, true}});
    if (var) {
      ASSERT_TRUE(CreateVarRecBuffer(f));
    }
    std::vector<int32_t> doomed;
    for (int32_t id = 1; id <= count; ++id) {
      const std::array<std::string, kKeys> keys = {
          RandomKey(high + "BCDEFGHIJKLMNOPQRSTUVWXYZ", 0, 1), RandomKey(with_zero, 0, 30),
          RandomKey(high, 12, 30), RandomKey("xyz\xF0", 0, 1)};
      const size_t filler = var ? std::uniform_int_distribution<size_t>(0, 700)(rng_) : size_t{0};
      std::vector<uint8_t> rec = MakeRecord(id, keys, filler);
      int32_t ref = 0;
      if (var) {
        AddVarRec(f, ref, rec);
      } else {
        AddRec(f, ref, rec);
      }
      ASSERT_ISAM_OK();
      if (id % 10 == 3) {
        doomed.push_back(ref);
      } else {
        live_[ref] = rec;
      }
    }
    for (int32_t ref : doomed) {
      if (var) {
        DeleteVarRec(f, ref);
      } else {
        DeleteRec(f, ref);
      }
      ASSERT_ISAM_OK();
    }
    CloseIsamFile(f);
    ASSERT_ISAM_OK();
  }

  std::string MessageFile() {
    auto bytes = ReadWholeFile(File("BIRDS.MSG"));
    return std::string(bytes.begin(), bytes.end());
  }

  std::set<Entry> Walk(IsamFile f, int key_nr) {
    std::set<Entry> entries;
    ClearKey(f, key_nr);
    int32_t ref = 0;
    IsamKeyStr key;
    for (NextKey(f, key_nr, ref, key); IsamOK; NextKey(f, key_nr, ref, key)) {
      entries.insert({key, ref});
    }
    EXPECT_EQ(IsamError, kErrNoNextKey);
    return entries;
  }

  // Every index sound and holding the expected entries; the deleted records
  // gone from the data file, the last one deleted first on its free chain.
  void CheckFile(const Expected& x, bool var, const std::string& what) {
    IsamFile f = IsamFile::Nil;
    OpenIsamFile(f, Name(), false);
    ASSERT_ISAM_OK() << what;
    for (int k = 1; k <= kKeys; ++k) {
      EXPECT_EQ(CheckIndex(f, k), "") << what << " index " << k;
      EXPECT_EQ(UsedKeys(f, k), static_cast<int32_t>(x.entries[static_cast<size_t>(k)].size()))
          << what << " index " << k;
      EXPECT_EQ(Walk(f, k), x.entries[static_cast<size_t>(k)]) << what << " index " << k;
    }
    EXPECT_EQ(CheckDataChain(f), "") << what;
    if (!var) {
      EXPECT_EQ(UsedRecs(f), static_cast<int32_t>(live_.size() - x.deleted.size())) << what;
      if (!x.deleted.empty()) {
        std::vector<uint8_t> rec(kFixedLen, 0);
        int32_t ref = 0;
        AddRec(f, ref, rec);
        EXPECT_EQ(ref, x.deleted.back()) << what;
        DeleteRec(f, ref);
      }
    }
    // The rebuilt indexes take normal changes: a key of every record goes
    // and comes back, and new entries go in.
    int n = 0;
    for (const auto& [ref, bytes] : live_) {
      if (std::find(x.deleted.begin(), x.deleted.end(), ref) != x.deleted.end()) continue;
      if (++n % 3 != 0) continue;
      std::vector<uint8_t> rec = bytes;
      IsamKeyStr key;
      BuildKey(rec, 2, key);
      DeleteKey(f, 2, ref, key);
      ASSERT_ISAM_OK() << what;
      if (n % 2 == 0) {
        AddKey(f, 2, ref, key);
        ASSERT_ISAM_OK() << what;
      }
    }
    for (int i = 0; i < 500; ++i) {
      AddKey(f, 3, 900000 + i, "new " + std::to_string(i));
      ASSERT_ISAM_OK() << what;
    }
    for (int k = 1; k <= kKeys; ++k) EXPECT_EQ(CheckIndex(f, k), "") << what << " index " << k;
    CloseIsamFile(f);
    ASSERT_ISAM_OK() << what;
  }

  // Only the record file's own files are in the folder.
  void ExpectNoStrayFiles(const std::string& what) {
    for (const auto& item : std::filesystem::directory_iterator(dir_.path())) {
      const std::string name = item.path().filename().string();
      EXPECT_TRUE(name == "BIRDS.DAT" || name == "BIRDS.IX" || name == "BIRDS.MSG")
          << what << ": " << name;
    }
  }

  std::mt19937 rng_{20240611};
  std::map<int32_t, std::vector<uint8_t>> live_;
};

struct Case {
  const char* what;
  bool var;
  bool delete_duplicates;
  size_t budget;  // 0: the default, everything sorted in memory
};

TEST_F(Reindex, MatchesTheOneKeyAtATimePass) {
  const Case cases[] = {
      {"fixed, in memory", false, false, 0},
      {"fixed, in memory, deleting", false, true, 0},
      {"fixed, through the file", false, false, 2048},
      {"fixed, through the file, deleting", false, true, 2048},
      {"variable, through the file, deleting", true, true, 4096},
      {"variable, in memory", true, false, 0},
  };
  for (const Case& c : cases) {
    live_.clear();
    MakeFile(c.var ? 1200 : 3000, c.var);
    const Expected x = Model(live_, c.delete_duplicates);
    ASSERT_FALSE(x.log.empty());
    StartEngine(24, IsamOptions{.sort_budget_bytes = c.budget});
    std::vector<std::array<int32_t, 4>> progress;
    IsamProgressHook = [&](uint16_t key_nr, int32_t read, int32_t added, std::span<uint8_t> rec,
                           uint16_t len) {
      progress.push_back({key_nr, read, added, ValueOf(rec)});
      EXPECT_EQ(len, rec.size());
    };
    bool log_written = false;
    ReindexIsamFile(Name(), kKeys, FourKeys(), c.var, BuildKey, c.delete_duplicates, log_written);
    ASSERT_ISAM_OK() << c.what;
    EXPECT_TRUE(log_written) << c.what;
    EXPECT_TRUE(MessageFile() == x.log) << c.what;
    EXPECT_TRUE(progress == x.progress)
        << c.what << ": " << progress.size() << " calls, " << x.progress.size() << " expected";
    ExpectNoStrayFiles(c.what);
    IsamProgressHook = nullptr;
    CheckFile(x, c.var, c.what);
  }
}

// Index sizes around the points where the tree gains a level or a page: the
// loaded tree is sound, and the index file ends where its last row does.
TEST_F(Reindex, TreesOfEverySize) {
  for (int count : {0, 1, 61, 62, 63, 64, 125, 126, 1953, 1954, 3968, 3969, 4100}) {
    IsamFile f = CreateOpen(24, {{6, true}});
    for (int32_t i = 0; i < count; ++i) {
      TestRecord rec(24, (i * 7919) % 10007);
      int32_t ref = 0;
      AddRec(f, ref, rec.data());
    }
    ASSERT_ISAM_OK();
    CloseIsamFile(f);
    const auto key = [](std::span<uint8_t> rec, int16_t, IsamKeyStr& k) {
      char text[8];
      std::snprintf(text, sizeof text, "%06d", ValueOf(rec));
      k = text;
    };
    bool log_written = false;
    ReindexIsamFile(Name(), 1, Keys({{6, true}}), false, key, false, log_written);
    ASSERT_ISAM_OK() << count;
    OpenIsamFile(f, Name(), false);
    ASSERT_ISAM_OK();
    EXPECT_EQ(CheckIndex(f, 1), "") << count;
    EXPECT_EQ(UsedKeys(f, 1), count);
    const int32_t pages = IndexLastPage(f, 1);
    int32_t reached = 0;
    for (const auto& level : TreeShape(f, 1)) reached += static_cast<int32_t>(level.size());
    EXPECT_EQ(reached, pages) << count;
    const int64_t row = 6 + 62 * (6 + 9);
    EXPECT_EQ(std::filesystem::file_size(File("BIRDS.IX")),
              static_cast<uint64_t>((pages + 1) * row))
        << count;
    CloseIsamFile(f);
  }
}

TEST_F(Reindex, StoppedPassLeavesAFileThatOpenRefuses) {
  struct Stop {
    const char* what;
    int after;  // calls
    bool by_progress;
    bool delete_duplicates;
    int error;
  } stops[] = {
      {"build-key callback, early", 5, false, true, kErrBuildKeyStopped},
      {"build-key callback, late", 10000, false, false, kErrBuildKeyStopped},
      {"progress hook, last index", 9000, true, false, kErrProgressStopped},
      // Last: records deleted before the stop stay deleted.
      {"progress hook, first index, deleting", 2000, true, true, kErrProgressStopped},
  };
  MakeFile(3000, false);
  for (const Stop& s : stops) {
    StartEngine(24, IsamOptions{.sort_budget_bytes = 2048});
    int calls = 0;
    IsamProgressHook = [&](uint16_t, int32_t, int32_t, std::span<uint8_t>, uint16_t) {
      if (s.by_progress && ++calls == s.after) IsamOK = false;
    };
    bool log_written = false;
    ReindexIsamFile(
        Name(), kKeys, FourKeys(), false,
        [&](std::span<uint8_t> rec, int16_t key_nr, IsamKeyStr& key) {
          BuildKey(rec, key_nr, key);
          if (s.by_progress || ++calls < s.after) return;
          if (calls == s.after) IsamOK = false;
        },
        s.delete_duplicates, log_written);
    EXPECT_EQ(IsamError, s.error) << s.what;
    IsamFile f = IsamFile::Nil;
    OpenIsamFile(f, Name(), false);
    EXPECT_EQ(IsamError, kErrNotClosedProperly) << s.what;
    if (IsamOK) CloseIsamFile(f);
    ExpectNoStrayFiles(s.what);
    // A full pass after it gives the file its indexes back.
    IsamProgressHook = nullptr;
    ReindexIsamFile(Name(), kKeys, FourKeys(), false, BuildKey, false, log_written);
    ASSERT_ISAM_OK() << s.what;
    OpenIsamFile(f, Name(), false);
    ASSERT_ISAM_OK() << s.what;
    for (int k = 1; k <= kKeys; ++k) EXPECT_EQ(CheckIndex(f, k), "") << s.what;
    CloseIsamFile(f);
  }
}

}  // namespace
}  // namespace quillo::engine::test
