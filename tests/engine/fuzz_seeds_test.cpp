// The fuzzers start from files our engine made; if their harness could not
// open and walk those, every mutation would stop at the open and the fuzzing
// would test nothing. Each seed must open (but those of damaged files that
// the open must refuse), and its walk must reach every index entry, also
// after the changes script, beside a companion log and after a maintenance
// pass.
#include <gtest/gtest.h>

#include "bench/fuzz/fuzz_harness.h"
#include "bench/fuzz/seed_inputs.h"
#include "engine/isam.h"
#include "tests/support/temp_dir.h"

namespace quillo::fuzz {
namespace {

class FuzzSeeds : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngineForFuzzing();
    seeds_ = MakeSeedInputs(dir_ / "work");
  }
  void TearDown() override {
    if (engine::IsamStarted) engine::IsamStop();
  }
  quillo::test::TempDir dir_;
  SeedInputs seeds_;
};

TEST_F(FuzzSeeds, EverySeedOpensAndIsWalkedWhole) {
  ASSERT_FALSE(seeds_.open_walk.empty());
  for (const SeedInput& seed : seeds_.open_walk) {
    WalkResult walked = OpenAndWalk(seed.bytes);
    EXPECT_EQ(walked.opened, seed.opens) << seed.name;
    if (seed.opens) {
      EXPECT_EQ(walked.entries, seed.entries) << seed.name;
    }
  }
}

TEST_F(FuzzSeeds, ChangedFilesOpenAgain) {
  for (const SeedInput& seed : seeds_.changes) {
    EXPECT_EQ(OpenAndChange(seed.bytes).opened, seed.opens) << seed.name;
  }
}

TEST_F(FuzzSeeds, EveryPassLeavesAFileThatOpens) {
  ASSERT_FALSE(seeds_.rebuild.empty());
  for (const SeedInput& seed : seeds_.rebuild) {
    WalkResult walked = RebuildAndWalk(seed.bytes);
    EXPECT_TRUE(walked.opened) << seed.name;
    if (seed.entries >= 0) {
      EXPECT_EQ(walked.entries, seed.entries) << seed.name;
    }
  }
}

TEST_F(FuzzSeeds, CompanionLogsReplayOntoTheSoundFile) {
  ASSERT_FALSE(seeds_.companion.empty());
  for (const SeedInput& seed : seeds_.companion) {
    WalkResult walked = ReplayCompanion(seed.bytes);
    EXPECT_TRUE(walked.opened) << seed.name;
    EXPECT_EQ(walked.entries, seed.entries) << seed.name;
  }
}

}  // namespace
}  // namespace quillo::fuzz
