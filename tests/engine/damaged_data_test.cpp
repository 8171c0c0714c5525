// Damaged data files and killed rebuilds: the open refuses what it cannot
// trust, and the rebuild always finishes with every record still readable.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <limits>
#include <map>

#include "engine/maintenance.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/tree_checker.h"

namespace quillo::engine::test {
namespace {

constexpr int kLen = 40;
constexpr int kRowLength = 6 + 62 * 14;  // one index of key length 5

// Like the sighting file: three indexes allowing duplicates.
void BuildKey(std::span<uint8_t> rec, int16_t key_nr, IsamKeyStr& key) {
  char text[16];
  const int32_t v = ValueOf(rec);
  if (key_nr == 1) std::snprintf(text, sizeof text, "%05d", v);
  if (key_nr == 2) std::snprintf(text, sizeof text, "%d", v % 7);
  if (key_nr == 3) std::snprintf(text, sizeof text, "%04d", v % 100);
  key = text;
}

IsamKeyDescr ThreeKeys() {
  return Keys({{5, true}, {1, true}, {4, true}});
}

class DamagedData : public EngineTest {
 protected:
  void TearDown() override {
    IsamProgressHook = nullptr;
    EngineTest::TearDown();
  }
  // Records of the values 1 to n with their keys; each value in `deleted`
  // is deleted again (keys and record).
  void MakeFile(int n, const std::set<int32_t>& deleted = {}) {
    IsamFile f = CreateOpen(kLen, {{5, true}, {1, true}, {4, true}});
    for (int32_t v = 1; v <= n; ++v) {
      TestRecord rec(kLen, v);
      int32_t ref = 0;
      AddRec(f, ref, rec.data());
      for (int16_t k = 1; k <= 3; ++k) {
        IsamKeyStr key;
        BuildKey(rec.data(), k, key);
        AddKey(f, k, ref, key);
      }
    }
    for (int32_t v : deleted) {
      TestRecord rec(kLen, v);
      for (int16_t k = 1; k <= 3; ++k) {
        IsamKeyStr key;
        BuildKey(rec.data(), k, key);
        DeleteKey(f, k, v, key);
      }
      DeleteRec(f, v);
    }
    ASSERT_ISAM_OK();
    CloseIsamFile(f);
    ASSERT_ISAM_OK();
  }
  void Rebuild() { RebuildIsamFile(Name(), kLen, 3, ThreeKeys(), BuildKey); }
  // The values of the live records, each counted, after checking that the
  // file opens and every index holds exactly the keys of the live records.
  std::map<int32_t, int> LiveValues() {
    std::map<int32_t, int> counted;
    for (int32_t v : CheckedLiveValues(Name(), kLen, 3, BuildKey)) counted[v] += 1;
    return counted;
  }
  static std::map<int32_t, int> OnceEach(int n, const std::set<int32_t>& except = {}) {
    std::map<int32_t, int> values;
    for (int32_t v = 1; v <= n; ++v) {
      if (!except.count(v)) values[v] = 1;
    }
    return values;
  }
  std::string MessageFile() {
    auto bytes = ReadWholeFile(File("BIRDS.MSG"));
    return std::string(bytes.begin(), bytes.end());
  }
};

// A rebuild killed at any point leaves files the next rebuild brings back
// whole, without hand work: Name.SAV beside an unfinished Name.DAT is its own.
TEST_F(DamagedData, KilledRebuildIsResumedByTheNextOne) {
  struct Point {
    const char* what;
    uint16_t key_nr;  // 0: the copy; 1 to 3: building that index
    int32_t records;  // killed once the pass has read this many
  } points[] = {
      {"copy, first record", 0, 1},         {"copy, half way", 0, 150},
      {"copy, last record", 0, 280},        {"first index", 1, 1},
      {"last index, near its end", 3, 270},
  };
  const std::set<int32_t> deleted{5, 100, 299};
  for (const Point& p : points) {
    SCOPED_TRACE(p.what);
    ASSERT_NO_FATAL_FAILURE(MakeFile(300, deleted));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      IsamProgressHook = [&](uint16_t key_nr, int32_t read, int32_t, std::span<uint8_t>, uint16_t) {
        if (key_nr == p.key_nr && read == p.records) ::raise(SIGKILL);
      };
      Rebuild();
      _exit(IsamOK ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    IsamFile f = IsamFile::Nil;
    OpenIsamFile(f, Name(), false);
    EXPECT_ISAM_ERROR(kErrNotClosedProperly);
    Rebuild();
    ASSERT_TRUE(IsamOK) << IsamError;
    EXPECT_EQ(LiveValues(), OnceEach(300, deleted));
    EXPECT_FALSE(std::filesystem::exists(File("BIRDS.SAV")));
    EXPECT_FALSE(std::filesystem::exists(File("BIRDS.RBD")));
  }
}

// Without the marker, a Name.SAV may be older than Name.DAT: it is never used.
TEST_F(DamagedData, SavedFileWithoutTheMarkerIsNeverUsed) {
  ASSERT_NO_FATAL_FAILURE(MakeFile(10));
  std::filesystem::copy_file(File("BIRDS.DAT"), File("BIRDS.SAV"));
  PatchFile(File("BIRDS.DAT"), 20, {1});  // as a crash leaves it
  Rebuild();
  EXPECT_ISAM_ERROR(kErrSavExists);
  // Nor with the marker, when Name.DAT is a finished file.
  PatchFile(File("BIRDS.DAT"), 20, {0});
  WriteWholeFile(File("BIRDS.RBD"), {});
  Rebuild();
  EXPECT_ISAM_ERROR(kErrSavExists);
  EXPECT_TRUE(std::filesystem::exists(File("BIRDS.DAT")));
}

TEST_F(DamagedData, KeyTooLongForItsIndexIsLoggedAndTheRebuildGoesOn) {
  ASSERT_NO_FATAL_FAILURE(MakeFile(5));
  const auto too_long = [](std::span<uint8_t> rec, int16_t key_nr, IsamKeyStr& key) {
    BuildKey(rec, key_nr, key);
    if (ValueOf(rec) == 3 && key_nr == 3) key = "19350101";  // 8 characters for 4
  };
  for (int pass = 0; pass < 2; ++pass) {  // the next rebuild meets it again
    RebuildIsamFile(Name(), kLen, 3, ThreeKeys(), too_long);
    ASSERT_ISAM_OK();
    EXPECT_EQ(MessageFile(),
              "Key:<19350101> KeyNr: 3 Ref: 3 longer than the index's 4 characters: "
              "added as an empty key\r\n");
    IsamFile f = IsamFile::Nil;
    OpenIsamFile(f, Name(), false);
    ASSERT_ISAM_OK();
    EXPECT_EQ(UsedRecs(f), 5);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(UsedKeys(f, k), 5);
    int32_t ref = 0;
    FindKey(f, 3, ref, "");
    EXPECT_ISAM_OK();
    EXPECT_EQ(ref, 3);
    CloseIsamFile(f);
  }
  // A unique index leaves the record out rather than risk a clash that
  // would delete it.
  bool log_written = false;
  ReindexIsamFile(
      Name(), 1, Keys({{4, false}}), false,
      [&](std::span<uint8_t> rec, int16_t, IsamKeyStr& key) { too_long(rec, 3, key); }, true,
      log_written);
  ASSERT_ISAM_OK();
  EXPECT_EQ(MessageFile(),
            "Key:<19350101> KeyNr: 1 Ref: 3 longer than the index's 4 characters: not added\r\n");
  IsamFile f = IsamFile::Nil;
  OpenIsamFile(f, Name(), false);
  ASSERT_ISAM_OK();
  EXPECT_EQ(UsedRecs(f), 5);
  EXPECT_EQ(UsedKeys(f, 1), 4);
  CloseIsamFile(f);
}

// The data header's record count must match the file's length: a count too
// low would let an add overwrite a stored record, one too high would pad
// the file. The rebuild then works from what the file holds.
TEST_F(DamagedData, RecordCountThatDisagreesWithTheFileIsRefusedAndRebuilt) {
  struct Case {
    const char* what;
    int32_t count;
    size_t cut_to;  // 0: the file keeps its length
    int records_after;
  } cases[] = {
      {"count 0", 0, 0, 20},
      {"count far beyond the file", 1000000, 0, 20},
      {"file cut to its header", 20, kLen, 0},
      {"last record cut in half", 20, 20 * kLen + kLen / 2, 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(MakeFile(20));
    PatchFile(File("BIRDS.DAT"), 8, Le32(c.count));
    if (c.cut_to != 0) std::filesystem::resize_file(File("BIRDS.DAT"), c.cut_to);
    const auto before = ReadWholeFile(File("BIRDS.DAT"));
    IsamFile f = IsamFile::Nil;
    OpenIsamFile(f, Name(), false);
    EXPECT_ISAM_ERROR(kErrNotClosedProperly);
    EXPECT_EQ(ReadWholeFile(File("BIRDS.DAT")), before);
    Rebuild();
    ASSERT_TRUE(IsamOK) << IsamError;
    EXPECT_EQ(LiveValues(), OnceEach(c.records_after));
  }
}

// A record counts as deleted only when its links lead to the end of the free
// chain; a live record whose first word was damaged is kept.
TEST_F(DamagedData, RebuildKeepsLiveRecordsWhoseFirstWordIsDamaged) {
  ASSERT_NO_FATAL_FAILURE(MakeFile(40, {7, 8, 30}));  // chain 30 -> 8 -> 7 -> end
  struct Damage {
    int32_t ref;
    int32_t word;
  } damage[] = {{1, 0x100}, {2, 2}, {3, 8 << 24}, {12, 12}, {13, 99999}, {20, 21}, {21, 20}};
  for (const Damage& d : damage) PatchFile(File("BIRDS.DAT"), d.ref * kLen, Le32(d.word));
  Rebuild();
  ASSERT_TRUE(IsamOK) << IsamError;
  EXPECT_EQ(LiveValues(), OnceEach(40, {7, 8, 30}));
  const std::string log = MessageFile();
  for (const Damage& d : damage) {
    EXPECT_NE(log.find("Record " + std::to_string(d.ref) + ": first word was " +
                       std::to_string(d.word) + ","),
              std::string::npos)
        << d.ref;
  }
}

TEST_F(DamagedData, EntryCountBeyondWhatTheIndexHoldsIsRefusedAtOpen) {
  ASSERT_NO_FATAL_FAILURE(MakeFile(3));
  const int32_t largest = std::numeric_limits<int32_t>::max();
  for (int32_t keys : {largest, 63}) {  // one page holds at most 62
    PatchFile(File("BIRDS.IX"), 22, Le32(keys));
    IsamFile f = IsamFile::Nil;
    OpenIsamFile(f, Name(), false);
    EXPECT_ISAM_ERROR(kErrBrokenChain);
  }
}

// A root page that fails its checks, or an entry count that says the index
// is empty or not: refused at the open, where it used to walk as empty.
TEST_F(DamagedData, DamagedRootIsRefusedAtOpen) {
  const size_t root = 3 * kRowLength;
  struct Case {
    const char* what;
    size_t offset;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"root page 0", 16, Le32(0)},
      {"root page with no entries", root, {0, 0}},
      {"63 items", root, {63, 0}},
      {"key length byte above 5", root + 6 + 8, {6}},
      {"child past the last page", root + 6 + 4, Le32(99)},
      {"page that is its own child", root + 2, Le32(3)},
      {"negative child", root + 2, Le32(-4)},
      {"leaf as root, entry count too high", 16, Le32(1)},
      {"entry count 0", 22, Le32(0)},
  };
  for (const Case& c : cases) {
    IsamFile f = CreateOpen(24, {{5, false}});
    for (int i = 1; i <= 63; ++i) AddKey(f, 1, i, std::to_string(10000 + i));  // root 3
    CloseIsamFile(f);
    ASSERT_ISAM_OK();
    PatchFile(File("BIRDS.IX"), c.offset, c.bytes);
    OpenIsamFile(f, Name(), false);
    EXPECT_ISAM_ERROR(kErrNotClosedProperly);
    EXPECT_EQ(f, IsamFile::Nil) << c.what;
  }
}

// A free chain that names a live page (here the leaf being split) is a
// damaged chain, not a page to hand out twice.
TEST_F(DamagedData, FreePageThatIsLiveIsRefused) {
  for (const int store_kb : {0, 4096}) {
    SCOPED_TRACE(store_kb);
    StartEngine(24, IsamOptions{.page_store_bytes = static_cast<size_t>(store_kb) << 10});
    IsamFile f = CreateOpen(24, {{5, false}});
    for (int i = 0; i < 10000; ++i) AddKey(f, 1, i + 1, std::to_string(10000 + i));
    ASSERT_ISAM_OK();
    CloseIsamFile(f);
    // The rightmost leaf: the last page reached by the right children.
    OpenIsamFile(f, Name(), false);
    ASSERT_ISAM_OK();
    const auto shape = TreeShape(f, 1);
    CloseIsamFile(f);
    auto index = ReadWholeFile(File("BIRDS.IX"));
    int32_t page = 0;
    std::memcpy(&page, index.data() + 16, 4);  // the root
    for (size_t level = 1; level < shape.size(); ++level) {
      const size_t at = static_cast<size_t>(page) * kRowLength;
      const int count = index[at] | index[at + 1] << 8;
      std::memcpy(&page, index.data() + at + 6 + static_cast<size_t>(count - 1) * 14 + 4, 4);
    }
    PatchFile(File("BIRDS.IX"), 0, Le32(page));
    PatchFile(File("BIRDS.IX"), 4, Le32(1));
    OpenIsamFile(f, Name(), false);
    ASSERT_ISAM_OK();
    for (int i = 0; i < 100 && IsamOK; ++i) AddKey(f, 1, 20000 + i, std::to_string(20000 + i));
    EXPECT_ISAM_ERROR(kErrBrokenChain);
    CloseIsamFile(f);
    OpenIsamFile(f, Name(), false);
    EXPECT_ISAM_ERROR(kErrNotClosedProperly);
  }
}

// Bytes 17 to 19 of the data header are not the engine's: an open and close,
// and a change, leave them as they were.
TEST_F(DamagedData, HeaderBytesTheEngineDoesNotUseAreKept) {
  ASSERT_NO_FATAL_FAILURE(MakeFile(3));
  PatchFile(File("BIRDS.DAT"), 17, {0xAB, 0xCD, 0xEF});
  const auto before = ReadWholeFile(File("BIRDS.DAT"));
  IsamFile f = IsamFile::Nil;
  OpenIsamFile(f, Name(), false);
  ASSERT_ISAM_OK();
  CloseIsamFile(f);
  EXPECT_EQ(ReadWholeFile(File("BIRDS.DAT")), before);
  OpenIsamFile(f, Name(), false);
  DeleteRec(f, 2);
  CloseIsamFile(f);
  ASSERT_ISAM_OK();
  const auto after = ReadWholeFile(File("BIRDS.DAT"));
  EXPECT_EQ(std::vector<uint8_t>(after.begin() + 16, after.begin() + 21),
            (std::vector<uint8_t>{3, 0xAB, 0xCD, 0xEF, 0}));
  bool log_written = false;
  ReindexIsamFile(Name(), 3, ThreeKeys(), false, BuildKey, false, log_written);
  ASSERT_ISAM_OK();
  EXPECT_EQ(ReadWholeFile(File("BIRDS.DAT"))[18], 0xCD);
}

// A folder or a named pipe where a file of the record file belongs: an error
// number, never a wait. The alarm ends the test program should anything block.
TEST_F(DamagedData, FolderOrPipeInPlaceOfAFileIsRefusedWithoutWaiting) {
  struct Case {
    const char* file;
    bool rebuild;
  } cases[] = {
      {"BIRDS.DAT", false}, {"BIRDS.IX", false}, {"BIRDS.DIA", false},
      {"BIRDS.DAT", true},  {"BIRDS.SAV", true}, {"BIRDS.MSG", true},
  };
  ::alarm(60);
  for (const Case& c : cases) {
    for (const bool pipe : {false, true}) {
      const std::string what =
          std::string(c.file) + (pipe ? " pipe" : " folder") + (c.rebuild ? ", rebuild" : ", open");
      SCOPED_TRACE(what);
      std::filesystem::remove_all(dir_.path());
      std::filesystem::create_directories(dir_.path());
      ASSERT_NO_FATAL_FAILURE(MakeFile(5));
      const std::filesystem::path path = File(c.file);
      std::filesystem::remove(path);
      if (pipe) {
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
      } else {
        std::filesystem::create_directory(path);
      }
      if (c.rebuild) {
        Rebuild();
        // A pipe in place of the log is simply replaced; anything else fails.
        if (!IsamOK) continue;
        EXPECT_EQ(LiveValues(), OnceEach(5));
      } else {
        IsamFile f = IsamFile::Nil;
        OpenIsamFile(f, Name(), false);
        EXPECT_FALSE(IsamOK);
        EXPECT_EQ(f, IsamFile::Nil);
      }
    }
  }
  ::alarm(0);
}

}  // namespace
}  // namespace quillo::engine::test

namespace quillo::engine::test {
namespace {

// A first word damaged to -1 or to a deleted record's number looks like a
// link of the free chain. Only the free chain is dropped: the chain from the
// header's head in a file closed properly, else the longest chain (a killed
// program never wrote its header back), and when two are as long, only what
// they share. Every record kept for its word and every one dropped is named
// in the log.
TEST_F(DamagedData, RebuildDropsOnlyTheFreeChainWhateverTheFirstWords) {
  struct Damage {
    int32_t ref;
    int32_t word;
  };
  struct Case {
    const char* what;
    std::set<int32_t> deleted;    // deleted properly, in this order
    std::vector<Damage> damage;   // first words written afterwards
    bool killed;                  // the changed flag is set, as a killed run leaves it
    std::vector<uint8_t> header;  // header's head and count as a killed run left them
    std::set<int32_t> dropped;
  };
  const Case cases[] = {
      {"closed properly, words of -1 and deleted numbers",
       {7, 8, 30},
       {{12, -1}, {13, 8}, {14, 30}, {15, 7}},
       false,
       {},
       {7, 8, 30}},
      {"closed properly, nothing deleted, one word of -1", {}, {{5, -1}}, false, {}, {}},
      {"closed properly, nothing deleted, 37 words of -1",
       {},
       [] {
         std::vector<Damage> all;
         for (int32_t ref = 2; ref <= 38; ++ref) all.push_back({ref, -1});
         return all;
       }(),
       false,
       {},
       {}},
      // The run deleted 30 (linked to 8) and was killed: the header still
      // names 8 as the head, with one deleted record fewer.
      {"killed after a delete, a word of -1", {7, 8, 30}, {{12, -1}}, true, Le32(8), {7, 8, 30}},
      {"killed, nothing deleted, 37 words of -1",
       {},
       [] {
         std::vector<Damage> all;
         for (int32_t ref = 2; ref <= 38; ++ref) all.push_back({ref, -1});
         return all;
       }(),
       true,
       {},
       {}},
      {"killed, two chains as long, joined at their end", {7, 8}, {{20, 7}}, true, Le32(-1), {7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(MakeFile(40, c.deleted));
    for (const Damage& d : c.damage) PatchFile(File("BIRDS.DAT"), d.ref * kLen, Le32(d.word));
    if (c.killed) PatchFile(File("BIRDS.DAT"), 20, {1});
    if (!c.header.empty()) PatchFile(File("BIRDS.DAT"), 0, c.header);
    Rebuild();
    ASSERT_TRUE(IsamOK) << IsamError;
    EXPECT_EQ(LiveValues(), OnceEach(40, c.dropped));
    const std::string log = MessageFile();
    for (const Damage& d : c.damage) {
      EXPECT_NE(
          log.find("Record " + std::to_string(d.ref) + ": first word was " +
                   std::to_string(d.word) + ", but the record is not on the free chain: kept"),
          std::string::npos)
          << d.ref << "\n"
          << log;
    }
    for (int32_t ref : c.dropped) {
      EXPECT_NE(
          log.find("Record " + std::to_string(ref) + ": deleted (on the free chain): dropped"),
          std::string::npos)
          << ref;
    }
  }
}

}  // namespace
}  // namespace quillo::engine::test
