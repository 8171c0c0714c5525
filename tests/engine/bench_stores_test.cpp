// The engine bench (bench/engine) sets our engine against SQLite line by line,
// and a line means something only when both stores do the same work and end
// with the same rows. Whichever way a store takes a large change, every index
// must still hold every row and every answer the workloads check must come
// out right; and SQLite's species query must seek once per species in the
// line where ours seeks, and walk its index in the line where ours walks.
#include <gtest/gtest.h>

#include <string>

#include "bench/engine/bench_context.h"
#include "bench/engine/engine_store.h"
#include "bench/engine/sqlite_store.h"
#include "engine/isam.h"
#include "tests/support/temp_dir.h"

namespace quillo::bench {
namespace {

// Enough rows that the engine's key batch gathers the whole load and the
// deletions of every tenth row both.
constexpr int kRows = 12000;

class BenchStores : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(StartEngine()); }
  void TearDown() override {
    if (engine::IsamStarted) engine::IsamStop();
  }
  quillo::test::TempDir dir_;
};

const char* NameOf(IndexUpkeep upkeep) {
  return upkeep == IndexUpkeep::kBatched ? "batched" : "one by one";
}

// Every answer the reading workloads check, from the store as it stands.
void ExpectWhole(SightingStore& store, const BenchContext& context, const std::string& what) {
  ASSERT_TRUE(store.Open()) << what << ": " << store.error;
  for (int key_number = 1; key_number <= 3; ++key_number) {
    EXPECT_EQ(store.WalkIndex(key_number, false), context.records())
        << what << ", index " << key_number << " " << store.error;
  }
  for (DistinctWay way : {DistinctWay::kSeekEach, DistinctWay::kWalkIndex}) {
    EXPECT_EQ(store.DistinctSpecies(way), context.DistinctSpecies())
        << what << (way == DistinctWay::kSeekEach ? ", seeking" : ", walking") << " "
        << store.error;
  }
  for (size_t i = 0; i < 20; ++i) {
    const int16_t species = context.species_queries()[i];
    EXPECT_EQ(store.FindSpecies(species), context.SightingsOf(species))
        << what << ", species " << species << " " << store.error;
  }
  for (int year : {1930, 1975, 2029}) {
    EXPECT_EQ(store.DateRange(DateCode(year, 1, 1), DateCode(year, 12, 31)),
              context.SightingsInYear(year))
        << what << ", year " << year << " " << store.error;
  }
  ASSERT_TRUE(store.Close()) << what << ": " << store.error;
}

TEST_F(BenchStores, EveryWayOfChangingLeavesEveryStoreWhole) {
  BenchContext context(kRows, dir_.path());
  // SQLite with each of its journals; the other configurations differ from
  // these in their cache and map only.
  for (StoreKind kind : {StoreKind::kEngine, StoreKind::kSqlite, StoreKind::kSqliteTruncate}) {
    for (IndexUpkeep upkeep : {IndexUpkeep::kOneByOne, IndexUpkeep::kBatched}) {
      const std::string what = std::string(bench::NameOf(kind)) + ", " + NameOf(upkeep);
      auto store = context.NewStore(kind, "changes");
      ASSERT_TRUE(store->Create() && store->BulkAdd(context.rows(), upkeep))
          << what << ": " << store->error;
      ExpectWhole(*store, context, what + ", added");
      // Twice on the same store, as the bench's rounds do: the second round
      // deletes the records the first one added.
      ASSERT_TRUE(store->Open()) << what << ": " << store->error;
      for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(store->DeleteAndAddAgain(context.rows(), context.victims(), upkeep))
            << what << ", round " << round << ": " << store->error;
      }
      ASSERT_TRUE(store->Close()) << what << ": " << store->error;
      ExpectWhole(*store, context, what + ", deleted and added again");
    }
  }
}

// SQLite seeks past a species' run only when ANALYZE has told it that the
// keys repeat, so the base store that the reading workloads query must be
// analyzed, and its species must repeat enough; checked at the bench's own
// size. Machine steps tell a walk, several for every entry, from seeks.
TEST_F(BenchStores, SqliteSeeksOncePerSpeciesOnlyWhereTheEngineDoes) {
  BenchContext context(100000, dir_.path());
  auto steps_of = [&](SightingStore* store, DistinctWay way) -> int64_t {
    auto* sqlite = static_cast<SqliteStore*>(store);
    if (!sqlite || !sqlite->Open()) return -1;
    const int64_t found = sqlite->DistinctSpecies(way);
    const int64_t steps = sqlite->MachineSteps();
    if (!sqlite->Close() || found != context.DistinctSpecies()) return -1;
    return steps;
  };
  // The same rows unanalyzed: SQLite steps through every entry for DISTINCT.
  auto bare = context.NewStore(StoreKind::kSqliteWal, "bare");
  ASSERT_TRUE(bare->Create() && bare->BulkAdd(context.rows(), IndexUpkeep::kBatched))
      << bare->error;
  const int64_t unanalyzed = steps_of(bare.get(), DistinctWay::kSeekEach);
  EXPECT_GE(unanalyzed, context.records());

  std::string error;
  SightingStore* base = context.Base(StoreKind::kSqliteWal, error);
  ASSERT_NE(base, nullptr) << error;
  const int64_t seeking = steps_of(base, DistinctWay::kSeekEach);
  const int64_t walking = steps_of(base, DistinctWay::kWalkIndex);
  EXPECT_GT(seeking, 0);
  EXPECT_LT(seeking, unanalyzed / 2);
  EXPECT_GE(walking, context.records());
}

}  // namespace
}  // namespace quillo::bench
