// The data files' read cache: what a read returns is always what the file
// holds, whatever was written, failed, closed or rebuilt in between, and a
// read the file cannot serve fails as it does without the cache.
#include "engine/record_cache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <random>

#include "engine/engine_frame.h"
#include "engine/maintenance.h"
#include "engine/var_records.h"
#include "tests/engine/engine_fixture.h"

namespace quillo::engine::test {
namespace {

constexpr int kLen = 37;  // odd, so records straddle the cache's blocks
constexpr int kSection = 40;

using Bytes = std::vector<uint8_t>;

class RecordCache : public EngineTest {
 protected:
  // Starts the engine again with this cache shape; data files are mapped up
  // to map_bytes_ (0: every read goes through the blocks).
  void StartWithCacheShape(size_t block_bytes, size_t blocks) {
    StartEngine(24, IsamOptions{.record_cache_block_bytes = block_bytes,
                                .record_cache_blocks = blocks,
                                .data_map_bytes = map_bytes_,
                                .data_map_after_reads = 0});
  }
  // Record ref of the data file as it is on disk now (empty past its end).
  Bytes OnDisk(const std::string& base, int32_t ref, int len) {
    return RecordIn(ReadWholeFile(File(base + ".DAT")), ref, len);
  }
  static Bytes RecordIn(const Bytes& file, int32_t ref, int len) {
    const size_t at = static_cast<size_t>(ref) * static_cast<size_t>(len);
    if (at + static_cast<size_t>(len) > file.size()) return {};
    return Bytes(file.begin() + static_cast<std::ptrdiff_t>(at),
                 file.begin() + static_cast<std::ptrdiff_t>(at) + len);
  }
  Bytes Get(IsamFile f, int32_t ref, int len = kLen) {
    Bytes rec(static_cast<size_t>(len));
    GetRec(f, ref, rec);
    EXPECT_ISAM_OK() << "record " << ref;
    return rec;
  }
  static Bytes RandomRecord(std::mt19937& random, size_t len) {
    Bytes rec(len);
    for (uint8_t& b : rec) b = static_cast<uint8_t>(random());
    for (size_t i = 0; i < std::min<size_t>(4, len); ++i) rec[i] = 0;  // the live record's link
    return rec;
  }
  // Swaps the data file's descriptor for one that refuses writes, and back.
  void BreakDataWrites(IsamFile f) {
    IsamFileRec* rec = FindOpenFile(f);
    saved_fd_ = ::dup(rec->data.handle);
    const int read_only = ::open(File("BIRDS.DAT").c_str(), O_RDONLY);
    ::dup2(read_only, rec->data.handle);
    ::close(read_only);
  }
  void RepairDataWrites(IsamFile f) {
    ::dup2(saved_fd_, FindOpenFile(f)->data.handle);
    ::close(saved_fd_);
  }
  int saved_fd_ = -1;
  size_t map_bytes_ = 0;
};

// The same cases with reads through the blocks only, through a map that
// covers the first bytes of the file and the blocks past it, and through a
// map of the whole file.
class RecordCacheMaps : public RecordCache, public ::testing::WithParamInterface<size_t> {
 protected:
  void SetUp() override {
    map_bytes_ = GetParam();
    RecordCache::SetUp();
  }
};

constexpr size_t kMapSettings[] = {0, 100, IsamOptions{}.data_map_bytes};
INSTANTIATE_TEST_SUITE_P(Reads, RecordCacheMaps, ::testing::ValuesIn(kMapSettings),
                         [](const auto& info) {
                           return info.param == 0 ? std::string("Blocks")
                                                  : "Map" + std::to_string(info.param);
                         });

struct Shape {
  size_t block_bytes;
  size_t blocks;
  size_t map_bytes = 0;
};

class RecordCacheShapes : public RecordCache, public ::testing::WithParamInterface<Shape> {};

// Fixed records in one file and variable records in another, sharing the
// cache, against an in-memory model; a tiny budget evicts all the time.
TEST_P(RecordCacheShapes, RandomChangesMatchTheModelAndTheFile) {
  map_bytes_ = GetParam().map_bytes;
  StartWithCacheShape(GetParam().block_bytes, GetParam().blocks);
  const RecordCacheCounters before = RecordCacheCounts();
  std::mt19937 random(20261212);
  IsamFile f = CreateOpen(kLen, {});
  IsamFile notes = CreateOpen(kSection, {}, "NOTES");
  ASSERT_TRUE(CreateVarRecBuffer(notes));
  std::map<int32_t, Bytes> fixed;
  std::map<int32_t, Bytes> var;
  auto pick = [&](const std::map<int32_t, Bytes>& model) {
    auto it = model.begin();
    std::advance(it, static_cast<std::ptrdiff_t>(random() % model.size()));
    return it->first;
  };
  auto check_against_file = [&](const std::string& what) {
    const Bytes file = ReadWholeFile(File("BIRDS.DAT"));
    for (const auto& [ref, rec] : fixed) {
      ASSERT_EQ(RecordIn(file, ref, kLen), rec) << what << ", record " << ref;
      ASSERT_EQ(Get(f, ref), rec) << what << ", record " << ref;
    }
  };
  for (int step = 0; step < 3000; ++step) {
    const unsigned op = random() % 100;
    if (op < 25 || fixed.empty()) {
      Bytes rec = RandomRecord(random, kLen);
      int32_t ref = 0;
      AddRec(f, ref, rec);
      ASSERT_ISAM_OK();
      fixed[ref] = rec;
    } else if (op < 40) {
      const int32_t ref = pick(fixed);
      Bytes rec = RandomRecord(random, kLen);
      PutRec(f, ref, rec);
      ASSERT_ISAM_OK();
      fixed[ref] = rec;
    } else if (op < 50) {
      const int32_t ref = pick(fixed);
      DeleteRec(f, ref);
      ASSERT_ISAM_OK();
      fixed.erase(ref);
    } else if (op < 70) {
      const int32_t ref = pick(fixed);
      ASSERT_EQ(Get(f, ref), fixed[ref]) << "step " << step << ", record " << ref;
    } else if (op < 72) {
      // Every record in file order: the forward walk that reads ahead.
      for (const auto& [ref, rec] : fixed) ASSERT_EQ(Get(f, ref), rec) << "walk, record " << ref;
    } else if (op < 80 || var.empty()) {
      Bytes note = RandomRecord(random, 1 + random() % 300);
      int32_t ref = 0;
      AddVarRec(notes, ref, note);
      ASSERT_ISAM_OK();
      var[ref] = note;
    } else if (op < 86) {
      const int32_t ref = pick(var);
      Bytes note = RandomRecord(random, 1 + random() % 300);
      PutVarRec(notes, ref, note);
      ASSERT_ISAM_OK();
      var[ref] = note;
    } else if (op < 90) {
      const int32_t ref = pick(var);
      DeleteVarRec(notes, ref);
      ASSERT_ISAM_OK();
      var.erase(ref);
    } else if (op < 99) {
      const int32_t ref = pick(var);
      Bytes buf(kMaxVarRecLen);
      uint16_t len = 0;
      GetVarRec(notes, ref, buf, len);
      ASSERT_ISAM_OK();
      buf.resize(len);
      ASSERT_EQ(buf, var[ref]) << "step " << step << ", note " << ref;
    } else {
      ASSERT_NO_FATAL_FAILURE(check_against_file("before reopening"));
      CloseIsamFile(f);
      CloseIsamFile(notes);
      ASSERT_ISAM_OK();
      OpenIsamFile(f, Name(), false);
      OpenIsamFile(notes, Name("NOTES"), false);
      ASSERT_ISAM_OK();
      ASSERT_TRUE(CreateVarRecBuffer(notes));
    }
    if (step % 500 == 499) {
      ASSERT_NO_FATAL_FAILURE(check_against_file("step " + std::to_string(step)));
    }
  }
  EXPECT_EQ(UsedRecs(f), static_cast<int32_t>(fixed.size()));
  const RecordCacheCounters after = RecordCacheCounts();
  if (GetParam().map_bytes > 0) {
    EXPECT_GT(after.mapped_reads, before.mapped_reads);
  }
  // A map of the whole file leaves the blocks nothing to serve.
  if (GetParam().map_bytes < 65536) {
    EXPECT_GT(after.hits, before.hits);
    if (GetParam().blocks < 64) {
      EXPECT_GT(after.evictions, before.evictions);
    }
  }
  EXPECT_LE(after.held, GetParam().blocks);
  EXPECT_LE(after.memory, GetParam().block_bytes * GetParam().blocks);
  CloseIsamFile(f);
  CloseIsamFile(notes);
  EXPECT_ISAM_OK();
}

INSTANTIATE_TEST_SUITE_P(Budgets, RecordCacheShapes,
                         ::testing::Values(Shape{16, 1}, Shape{64, 6}, Shape{256, 16},
                                           Shape{kRecordCacheBlockBytes, kRecordCacheBlocks},
                                           Shape{16, 1, 5000}, Shape{64, 6, 1 << 20}),
                         [](const auto& info) {
                           return std::to_string(info.param.block_bytes) + "x" +
                                  std::to_string(info.param.blocks) +
                                  (info.param.map_bytes
                                       ? "Map" + std::to_string(info.param.map_bytes)
                                       : "");
                         });

// Reads the file cannot serve give the same error, operating-system failure
// included, as a read that bypasses the cache; a record added after the end
// was read is seen.
TEST_P(RecordCacheMaps, ReadsAtTheEndFailAsWithoutTheCache) {
  StartWithCacheShape(256, 8);
  IsamFile f = CreateOpen(kLen, {});
  std::mt19937 random(7);
  for (int i = 0; i < 10; ++i) {
    Bytes rec = RandomRecord(random, kLen);
    int32_t ref = 0;
    AddRec(f, ref, rec);
  }
  ASSERT_ISAM_OK();
  IsamFileRec* rec = FindOpenFile(f);
  struct Case {
    const char* what;
    int32_t ref;
  } cases[] = {
      {"the first record past the end", 11},
      {"far past the end", 100000},
      {"a negative record number", -3},
      {"the largest record number", 0x7FFFFFFF},
  };
  for (const Case& c : cases) {
    for (int32_t warm = 1; warm <= 10; ++warm) Get(f, warm);  // the end block held short
    Bytes cached(kLen);
    IsamClearError();
    GetRec(f, c.ref, cached);
    const bool ok = IsamOK;
    const int error = IsamError;
    const uint16_t os_function = IsamOsFunction;
    const int os_error = IsamOsError;
    DetachRecordCache(rec->data);
    Bytes direct(kLen);
    GetRec(f, c.ref, direct);
    EXPECT_FALSE(ok) << c.what;
    EXPECT_EQ(error, IsamError) << c.what;
    EXPECT_EQ(os_function, IsamOsFunction) << c.what;
    EXPECT_EQ(os_error, IsamOsError) << c.what;
    AttachRecordCache(rec->data);
  }
  // A record half cut off under the open file: a short read, as before. (The
  // open refuses a file cut like this, so it is cut while open, and the
  // cache starts afresh as it would at an open.)
  std::filesystem::resize_file(File("BIRDS.DAT"), 10 * kLen + kLen / 2);
  DetachRecordCache(rec->data);
  AttachRecordCache(rec->data);
  Bytes buf(kLen);
  GetRec(f, 10, buf);
  EXPECT_ISAM_ERROR(kErrShortRead);
  DeleteRec(f, 9);  // mends nothing, but writes through the end block
  EXPECT_ISAM_OK();
  GetRec(f, 10, buf);
  EXPECT_ISAM_ERROR(kErrShortRead);
  Bytes added = RandomRecord(random, kLen);
  int32_t ref = 0;
  AddRec(f, ref, added);  // record 9 again, from the free chain
  ASSERT_ISAM_OK();
  EXPECT_EQ(Get(f, ref), added);
  CloseIsamFile(f);
}

// Records appended after the cache held the file's short last block are read
// whole, including across a block boundary.
TEST_P(RecordCacheMaps, RecordsAddedAfterTheEndWasReadAreSeen) {
  StartWithCacheShape(64, 4);
  IsamFile f = CreateOpen(kLen, {});
  std::mt19937 random(11);
  std::map<int32_t, Bytes> model;
  for (int i = 0; i < 12; ++i) {
    Bytes rec = RandomRecord(random, kLen);
    int32_t ref = 0;
    AddRec(f, ref, rec);
    ASSERT_ISAM_OK();
    model[ref] = rec;
    Bytes past(kLen);
    GetRec(f, ref + 1, past);  // past the end: fails, the end block stays short
    EXPECT_ISAM_ERROR(kErrShortRead);
    for (const auto& [r, bytes] : model) ASSERT_EQ(Get(f, r), bytes) << "record " << r;
  }
  CloseIsamFile(f);
}

// A write that fails leaves the cache holding what the file holds: the old
// record, not the one that was refused.
TEST_P(RecordCacheMaps, FailedWritesLeaveTheCacheAsTheFile) {
  StartWithCacheShape(64, 8);
  IsamFile f = CreateOpen(kLen, {});
  std::mt19937 random(3);
  std::map<int32_t, Bytes> model;
  for (int i = 0; i < 20; ++i) {
    Bytes rec = RandomRecord(random, kLen);
    int32_t ref = 0;
    AddRec(f, ref, rec);
    model[ref] = rec;
  }
  ASSERT_ISAM_OK();
  for (const auto& [ref, rec] : model) Get(f, ref);
  BreakDataWrites(f);
  Bytes refused = RandomRecord(random, kLen);
  PutRec(f, 5, refused);
  EXPECT_FALSE(IsamOK);
  int32_t ref = 0;
  AddRec(f, ref, refused);
  EXPECT_FALSE(IsamOK);
  DeleteRec(f, 6);
  EXPECT_FALSE(IsamOK);
  for (const auto& [r, rec] : model) {
    EXPECT_EQ(Get(f, r), rec) << "record " << r;
    EXPECT_EQ(OnDisk("BIRDS", r, kLen), rec) << "record " << r;
  }
  RepairDataWrites(f);
  PutRec(f, 5, refused);
  ASSERT_ISAM_OK();
  model[5] = refused;
  for (const auto& [r, rec] : model) EXPECT_EQ(Get(f, r), rec) << "record " << r;
  CloseIsamFile(f);
  EXPECT_ISAM_OK();
}

void BuildKey(std::span<uint8_t> rec, int16_t, IsamKeyStr& key) {
  char text[16];
  std::snprintf(text, sizeof text, "%05d", ValueOf(rec) % 100000);
  key = text;
}

// A file read (and so cached) before a maintenance pass is read as the pass
// left it afterwards.
TEST_P(RecordCacheMaps, MaintenancePassesAreSeenAfterReopening) {
  StartWithCacheShape(128, 16);
  struct Case {
    const char* what;
    void (*pass)(const std::string& name);
  } cases[] = {
      {"rebuild",
       [](const std::string& name) {
         RebuildIsamFile(name, kLen, 1, Keys({{5, true}}), BuildKey);
       }},
      {"reindex dropping duplicates",
       [](const std::string& name) {
         bool log_written = false;
         ReindexIsamFile(name, 1, Keys({{5, false}}), false, BuildKey, true, log_written);
       }},
      {"restructure and reindex",
       [](const std::string& name) {
         RestructureIsamFile(name, kLen, kLen, false, 0, DropDeletedRec);
         bool log_written = false;
         ReindexIsamFile(name, 1, Keys({{5, true}}), false, BuildKey, false, log_written);
       }},
  };
  for (const Case& c : cases) {
    IsamFile f = CreateOpen(kLen, {{5, true}});
    for (int32_t i = 1; i <= 60; ++i) {
      TestRecord rec(kLen, i % 25);  // duplicates for the reindex to drop
      int32_t ref = 0;
      AddRec(f, ref, rec.data());
      IsamKeyStr key;
      BuildKey(rec.data(), 1, key);
      AddKey(f, 1, ref, key);
    }
    for (int32_t ref = 3; ref <= 60; ref += 7) DeleteRec(f, ref);
    for (int32_t ref = 1; ref < FileLen(f); ++ref) {
      Bytes buf(kLen);
      GetRec(f, ref, buf);
    }
    ASSERT_ISAM_OK() << c.what;
    CloseIsamFile(f);
    c.pass(Name());
    ASSERT_ISAM_OK() << c.what;
    OpenIsamFile(f, Name(), false);
    ASSERT_ISAM_OK() << c.what;
    ASSERT_GT(FileLen(f), 1) << c.what;
    for (int32_t ref = FileLen(f) - 1; ref >= 1; --ref) {
      EXPECT_EQ(Get(f, ref), OnDisk("BIRDS", ref, kLen)) << c.what << ", record " << ref;
    }
    CloseIsamFile(f);
    ASSERT_ISAM_OK() << c.what;
  }
}

// The cache never holds more than its budget, however large the file, and
// gives its memory back when the last data file closes and at IsamStop.
TEST_F(RecordCache, MemoryStaysWithinTheBudgetAndIsGivenBack) {
  StartWithCacheShape(kRecordCacheBlockBytes, kRecordCacheBlocks);  // blocks only
  constexpr int kBig = 100;
  const size_t budget = kRecordCacheBlockBytes * kRecordCacheBlocks;
  IsamFile f = CreateOpen(kBig, {});
  IsamFile other = CreateOpen(kLen, {}, "OTHER");
  const int32_t records = static_cast<int32_t>(3 * budget / kBig);
  for (int32_t i = 0; i < records; ++i) {
    TestRecord rec(kBig, i);
    int32_t ref = 0;
    AddRec(f, ref, rec.data());
  }
  ASSERT_ISAM_OK();
  for (int32_t ref = 1; ref <= records; ref += 3) {
    TestRecord rec(kBig);
    GetRec(f, ref, rec.data());
    ASSERT_EQ(rec.Value(), ref - 1);
  }
  Get(other, 0);
  EXPECT_LE(RecordCacheCounts().memory, budget);
  EXPECT_GT(RecordCacheCounts().memory, budget / 2);
  EXPECT_LE(RecordCacheCounts().held, kRecordCacheBlocks);
  CloseIsamFile(f);
  EXPECT_GT(RecordCacheCounts().memory, 0u);  // the other file is still open
  CloseIsamFile(other);
  EXPECT_EQ(RecordCacheCounts().memory, 0u);
  EXPECT_EQ(RecordCacheCounts().held, 0u);

  OpenIsamFile(f, Name(), false);
  Get(f, 1, kBig);
  EXPECT_GT(RecordCacheCounts().memory, 0u);
  IsamStop();
  EXPECT_EQ(RecordCacheCounts().memory, 0u);
}

// The maps of a data file and its index are made by the first reads and let
// go at the close and at the engine's stop; records added past the first map
// are read through a larger one.
TEST_F(RecordCache, MapsGrowWithTheFileAndAreLetGo) {
  IsamFile f = CreateOpen(kLen, {{5, true}});
  std::map<int32_t, Bytes> model;
  std::mt19937 random(5);
  auto add = [&](int count) {
    for (int i = 0; i < count; ++i) {
      Bytes rec = RandomRecord(random, kLen);
      int32_t ref = 0;
      AddRec(f, ref, rec);
      char key[8];
      std::snprintf(key, sizeof key, "%05d", static_cast<int>(random() % 1000));
      AddKey(f, 1, ref, key);
      model[ref] = rec;
    }
    ASSERT_ISAM_OK();
  };
  add(150);
  const RecordCacheCounters before = RecordCacheCounts();
  // A few reads (an opening that adds one record, say) make no map.
  for (int32_t ref = 1; ref <= 10; ++ref) ASSERT_EQ(Get(f, ref), model[ref]);
  EXPECT_EQ(RecordCacheCounts().mapped, 0u);
  for (const auto& [ref, rec] : model) ASSERT_EQ(Get(f, ref), rec);
  const size_t first_map = RecordCacheCounts().mapped;
  EXPECT_GT(first_map, 0u);
  EXPECT_GT(RecordCacheCounts().mapped_reads, before.mapped_reads);
  // Past the first map's room (the file's length and 1 MB): mapped again.
  add(static_cast<int>((size_t{1} << 20) / kLen) + 100);
  for (const auto& [ref, rec] : model) ASSERT_EQ(Get(f, ref), rec) << "record " << ref;
  EXPECT_GT(RecordCacheCounts().mapped, first_map);
  // A walk of the index reads its pages through the index file's map.
  CloseIsamFile(f);
  EXPECT_EQ(RecordCacheCounts().mapped, 0u);
  OpenIsamFile(f, Name(), false);
  ClearKey(f, 1);
  int32_t ref = 0;
  IsamKeyStr key;
  int32_t walked = 0;
  for (NextKey(f, 1, ref, key); IsamOK; NextKey(f, 1, ref, key)) ++walked;
  EXPECT_EQ(walked, static_cast<int32_t>(model.size()));
  EXPECT_GT(RecordCacheCounts().mapped, 0u);
  IsamStop();
  EXPECT_EQ(RecordCacheCounts().mapped, 0u);
}

// A record longer than a few blocks is read from the file in one call: going
// through a small cache block by block made each such read hundreds of calls
// (a damaged file with a huge record length took seconds to walk). Changes to
// it still reach what later reads see.
TEST_F(RecordCache, LongRecordsAreReadPastTheCache) {
  StartWithCacheShape(64, 8);
  constexpr int kLong = 20000;
  IsamFile f = CreateOpen(kLong, {});
  for (int32_t i = 0; i < 3; ++i) {
    TestRecord rec(kLong, i);
    int32_t ref = 0;
    AddRec(f, ref, rec.data());
  }
  ASSERT_ISAM_OK();
  const uint64_t reads_before = RecordCacheCounts().reads;
  for (int32_t ref = 1; ref <= 3; ++ref) {
    TestRecord rec(kLong);
    GetRec(f, ref, rec.data());
    ASSERT_ISAM_OK();
    EXPECT_EQ(rec.Value(), ref - 1);
  }
  EXPECT_EQ(RecordCacheCounts().reads, reads_before);
  TestRecord changed(kLong, 77);
  PutRec(f, 2, changed.data());
  ASSERT_ISAM_OK();
  TestRecord back(kLong);
  GetRec(f, 2, back.data());
  EXPECT_EQ(back.Value(), 77);
  CloseIsamFile(f);
  ASSERT_ISAM_OK();
}

}  // namespace
}  // namespace quillo::engine::test

namespace quillo::engine::test {
namespace {

// Another program cuts the data file short while it is mapped: a read of the
// bytes that are gone gives the short-read error, the process goes on, and
// what is left of the file still reads.
TEST_F(RecordCache, AFileCutShortUnderItsMapGivesAnErrorNotADeadProcess) {
  map_bytes_ = IsamOptions{}.data_map_bytes;
  StartWithCacheShape(kRecordCacheBlockBytes, kRecordCacheBlocks);
  IsamFile f = CreateOpen(kLen, {});
  std::mt19937 random(11);
  std::map<int32_t, Bytes> model;
  for (int i = 0; i < 3000; ++i) {
    Bytes rec = RandomRecord(random, kLen);
    int32_t ref = 0;
    AddRec(f, ref, rec);
    model[ref] = rec;
  }
  ASSERT_ISAM_OK();
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& [ref, rec] : model) ASSERT_EQ(Get(f, ref), rec);
  }
  const uint64_t mapped_reads = RecordCacheCounts().mapped_reads;
  ASSERT_EQ(Get(f, 2900), model[2900]);
  ASSERT_GT(RecordCacheCounts().mapped_reads, mapped_reads) << "the reads must use the map";

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(::truncate(File("BIRDS.DAT").c_str(), 8192) == 0 ? 0 : 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  for (int32_t ref : {2900, 1500, 2900}) {
    Bytes rec(kLen);
    GetRec(f, ref, rec);
    EXPECT_ISAM_ERROR(kErrShortRead);
  }
  EXPECT_EQ(Get(f, 3), model[3]);
  CloseIsamFile(f);
}

}  // namespace
}  // namespace quillo::engine::test

namespace quillo::engine::test {
namespace {

// Adds `count` records whose first field after the link is their number.
void AddNumberedRecords(IsamFile f, int count, int len) {
  constexpr int kBlock = 500;
  std::vector<uint8_t> block;
  std::vector<int32_t> refs(kBlock);
  for (int done = 0; done < count; done += kBlock) {
    const int n = std::min(kBlock, count - done);
    block.assign(static_cast<size_t>(n) * static_cast<size_t>(len), 0);
    for (int i = 0; i < n; ++i) {
      const auto number = Le32(done + i + 1);
      std::copy(number.begin(), number.end(), block.begin() + i * len + 4);
    }
    ASSERT_EQ(AddRecs(f, block, std::span<int32_t>(refs.data(), static_cast<size_t>(n))), n);
  }
}

int32_t NumberIn(const Bytes& rec) {
  return static_cast<int32_t>(rec[4] | rec[5] << 8 | rec[6] << 16 | rec[7] << 24);
}

// Reads scattered over the file read one block each, even where two fall
// close together by chance: on a file the OS does not hold, reading 64 KB
// ahead costs as much as six or seven single blocks. A walk forward in small
// steps reads ahead, also right after scattered reads.
TEST_F(RecordCache, OnlyWalksForwardInSmallStepsReadAhead) {
  StartWithCacheShape(4096, 512);
  IsamFile f = CreateOpen(kLen, {});
  constexpr int kRecords = 60000;  // 2.2 MB, 542 blocks
  ASSERT_NO_FATAL_FAILURE(AddNumberedRecords(f, kRecords, kLen));
  CloseIsamFile(f);
  OpenIsamFile(f, Name(), false);
  ASSERT_ISAM_OK();

  RecordCacheCounters before = RecordCacheCounts();
  for (int i = 0; i < 100; ++i) {
    // Far apart, and each followed by one about 5 KB further on.
    const int32_t ref = 1 + (i * 7919) % (kRecords - 200);
    for (int32_t r : {ref, ref + 150}) ASSERT_EQ(NumberIn(Get(f, r)), r);
  }
  RecordCacheCounters after = RecordCacheCounts();
  ASSERT_EQ(after.evictions, before.evictions);
  EXPECT_EQ(after.held - before.held, after.reads - before.reads)
      << "a scattered read brought in more than its own block";

  // Every 20th record of 3,000 (740 bytes apart, 28 blocks).
  before = after;
  for (int32_t r = 30000; r < 33000; r += 20) ASSERT_EQ(NumberIn(Get(f, r)), r);
  after = RecordCacheCounts();
  EXPECT_LT(after.reads - before.reads, 10u) << "the walk did not read ahead";
  CloseIsamFile(f);
  ASSERT_ISAM_OK();
}

// Drops the file's pages from the operating system's cache; false when some
// stay (a file system that keeps them, as a memory-backed one does).
bool DropFromSystemCache(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  ::fdatasync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  const off_t size = ::lseek(fd, 0, SEEK_END);
  bool dropped = size > 0;
  if (void* map = ::mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_SHARED, fd, 0);
      map != MAP_FAILED) {
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((static_cast<size_t>(size) + page - 1) / page);
    if (::mincore(map, static_cast<size_t>(size), resident.data()) == 0) {
      for (unsigned char r : resident) dropped = dropped && !(r & 1);
    } else {
      dropped = false;
    }
    ::munmap(map, static_cast<size_t>(size));
  } else {
    dropped = false;
  }
  // And the system must say so when a read would wait for the disk.
  char byte;
  iovec part{&byte, 1};
  dropped = dropped && ::preadv2(fd, &part, 1, size / 2, RWF_NOWAIT) < 0 && errno == EAGAIN;
  ::close(fd);
  return dropped;
}

// A lookup in a file the OS no longer holds asks the disk for the records of
// each leaf at once; whatever it asks, every record read is the file's, with
// keys added and removed between the reads and the file dropped again and
// again. Records of about a page each, a key's records some 160 KB apart,
// so no read ahead of ours or of the system's brings in the next one.
TEST_F(RecordCache, ColdWalksAskForTheLeafsRecordsAheadAndReadTheFile) {
  constexpr int kPageLen = 4000;
  IsamFile f = CreateOpen(kPageLen, {{4, true}});
  constexpr int kRecords = 2000;  // 8 MB
  ASSERT_NO_FATAL_FAILURE(AddNumberedRecords(f, kRecords, kPageLen));
  std::multimap<std::string, int32_t> model;
  auto key_of = [](int32_t ref) {
    char key[8];
    std::snprintf(key, sizeof key, "%04d", (ref * 37) % 40);
    return std::string(key);
  };
  for (int32_t ref = 1; ref <= kRecords; ++ref) {
    AddKey(f, 1, ref, key_of(ref));
    model.emplace(key_of(ref), ref);
  }
  ASSERT_ISAM_OK();
  CloseIsamFile(f);
  ASSERT_ISAM_OK();
  const bool cold = DropFromSystemCache(File("BIRDS.DAT"));
  OpenIsamFile(f, Name(), false);
  ASSERT_ISAM_OK();

  const RecordCacheCounters before = RecordCacheCounts();
  std::mt19937 random(45);
  for (int round = 0; round < 12; ++round) {
    const std::string wanted = key_of(static_cast<int32_t>(random() % kRecords) + 1);
    int32_t ref = 0;
    FindKey(f, 1, ref, wanted);
    ASSERT_ISAM_OK();
    IsamKeyStr key = wanted;
    size_t seen = 0;
    while (IsamOK && key == wanted) {
      ASSERT_EQ(NumberIn(Get(f, ref, kPageLen)), ref) << "round " << round;
      ++seen;
      if (round % 3 == 1 && seen % 7 == 0) {
        // A change while walking: the walk finds its place again.
        const int32_t other = static_cast<int32_t>(random() % kRecords) + 1;
        const std::string other_key = key_of(other);
        auto range = model.equal_range(other_key);
        auto it = std::find_if(range.first, range.second, [&](auto& e) { return e.second == other; });
        if (it != range.second && other != ref) {
          DeleteKey(f, 1, other, other_key);
          model.erase(it);
        } else if (it == range.second) {
          AddKey(f, 1, other, other_key);
          model.emplace(other_key, other);
        }
        ASSERT_ISAM_OK();
      }
      NextKey(f, 1, ref, key);
    }
    if (!IsamOK) {
      ASSERT_EQ(IsamError, kErrNoNextKey);
    }
    if (round % 3 != 1) {
      EXPECT_EQ(seen, model.count(wanted)) << "round " << round;
    }
    if (round % 3 == 2) {
      CloseIsamFile(f);
      DropFromSystemCache(File("BIRDS.DAT"));
      OpenIsamFile(f, Name(), false);
      ASSERT_ISAM_OK();
    }
  }
  const RecordCacheCounters after = RecordCacheCounts();
  CloseIsamFile(f);
  ASSERT_ISAM_OK();
  if (!cold) GTEST_SKIP() << "the system kept the file's pages; nothing was read cold";
  EXPECT_GT(after.waited, before.waited);
  EXPECT_GT(after.asked_ahead, before.asked_ahead);
}

}  // namespace
}  // namespace quillo::engine::test
