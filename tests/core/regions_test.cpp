/*
 * Tests RegionSetOf, which turns a nation code, a state code and a direction into a region bit
 * set. It also tests the nation predicates that read a code's first two characters, and the
 * lookups from area names to indexes and continents.
 */
#include "core/rules/regions.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "tests/support/region_bits.h"

namespace quillo {
namespace {

using test::Bits;

// Each row gives a nation, a state ("..", where none applies) and a direction. Expected sets are
// built with Bits from bit indices. An unknown nation, or no nation at all, gives the empty set 0.
TEST(RegionSet, ByNationStateAndPart) {
  struct Case {
    const char* what;
    const char* nation;
    const char* state;
    CountryDirType dir;
    ContSetType expected;
  } cases[] = {
      {"Hawaii as a US state", "US", "HI", kNoDir, Bits({0, 2, 10, 13, 19})},
      {"Hawaii as a nation", "UH", "..", kNoDir, Bits({2, 10, 12, 19})},
      {"Alaska", "US", "AK", kNoDir, Bits({0, 2, 13, 19})},
      {"Texas", "US", "TX", kNoDir, Bits({0, 2, 3, 13, 19})},
      {"Ontario", "CA", "ON", kNoDir, Bits({0, 1, 13, 19})},
      {"Russia west", "RS", "..", kWesternDir, Bits({7, 17})},
      {"Russia east", "RS", "..", kEasternDir, Bits({8, 17})},
      {"Russia, part unknown", "RS", "..", kNoDir, Bits({17})},
      {"Japan", "JP", "..", kNoDir, Bits({8, 17})},
      {"Mexico", "MX", "..", kNoDir, Bits({5, 13, 19})},
      {"Jamaica", "JM", "..", kNoDir, Bits({4, 13, 19})},
      {"Costa Rica", "CR", "..", kNoDir, Bits({6, 13, 19})},
      {"Bermuda", "BM", "..", kNoDir, Bits({9, 12, 19})},
      {"St Pierre", "PM", "..", kNoDir, Bits({0, 13, 19})},
      {"Kenya", "KE", "..", kNoDir, Bits({15})},
      {"Australia", "AU", "..", kNoDir, Bits({16})},
      {"Antarctica", "AA", "..", kNoDir, Bits({18})},
      {"Brazil", "BR", "..", kNoDir, Bits({14})},
      {"Mauritius", "MU", "..", kNoDir, Bits({11, 12})},
      {"an unknown code", "QQ", "..", kNoDir, 0},
      {"no nation", "..", "..", kNoDir, 0},
  };
  // The streamed label names the failing row, since a table loop otherwise reports only the two
  // values.
  for (const Case& c : cases)
    EXPECT_EQ(RegionSetOf(c.nation, c.state, c.dir), c.expected) << c.what;
}

// Only the first two characters count. A longer code matches on its prefix, and a one-character or
// empty code matches nothing.
TEST(RegionTables, PredicatesUseTheFirstTwoCharacters) {
  EXPECT_TRUE(IsAsiaNation("CN"));
  EXPECT_TRUE(IsAsiaNation("CNX"));
  EXPECT_FALSE(IsAsiaNation("C"));
  EXPECT_FALSE(IsAsiaNation(""));
  EXPECT_TRUE(IsWestPalNation("W_"));
  EXPECT_TRUE(IsOceanicNation("ZP"));
  // UH fails the North America predicate but passes the AOU one.
  EXPECT_FALSE(IsNorthAmericaNation("UH"));
  EXPECT_TRUE(IsAouNation("UH"));
}

TEST(AreaNames, IndexesAndContinents) {
  EXPECT_EQ(AreaIndex("[ABA Area]"), 0);
  EXPECT_EQ(AreaIndex("[AOU]"), 10);
  EXPECT_EQ(AreaIndex("Africa"), 11);
  EXPECT_EQ(AreaNameIndex("[Asia]"), 1);
  EXPECT_EQ(AreaNameIndex("[West Indies]"), 5);
  EXPECT_EQ(AreaNameIndex("Z-LIST"), 0);
  EXPECT_TRUE(IsContinentName("South Polar"));
  // IsContinentName accepts South Polar but not the plain name Antarctica.
  EXPECT_FALSE(IsContinentName("Antarctica"));
  // Index 18 holds 1 << 18 (262144): the single bit at its own index.
  EXPECT_EQ(ContBits[18], 262144u);
}

}  // namespace
}  // namespace quillo
