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

TEST_F(BenchStores, SqliteSeeksOncePerSpeciesOnlyWhereTheEngineDoes) {
  BenchContext context(2000, dir_.path());
  auto store = context.NewStore(StoreKind::kSqliteWal, "plans");
  ASSERT_TRUE(store->Create() && store->BulkAdd(context.rows(), IndexUpkeep::kBatched))
      << store->error;
  auto& sqlite = static_cast<SqliteStore&>(*store);
  // The plans must hold with the planner's statistics as without them.
  for (bool analyzed : {false, true}) {
    if (analyzed) {
      ASSERT_TRUE(sqlite.Analyze()) << sqlite.error;
    }
    const std::string seek = sqlite.QueryPlan(DistinctWay::kSeekEach);
    EXPECT_NE(seek.find("SEARCH sighting USING COVERING INDEX sighting_species (species>?)"),
              std::string::npos)
        << seek;
    EXPECT_EQ(seek.find("SCAN sighting"), std::string::npos) << seek;
    const std::string walk = sqlite.QueryPlan(DistinctWay::kWalkIndex);
    EXPECT_NE(walk.find("SCAN sighting USING COVERING INDEX sighting_species"), std::string::npos)
        << walk;
  }
  ASSERT_TRUE(sqlite.Close()) << sqlite.error;
}

}  // namespace
}  // namespace quillo::bench
