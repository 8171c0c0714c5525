// The shapes the tree takes at its turning points: root split, shift into a
// neighbour, split beside a full neighbour, borrow, merge, and the last entry.
#include <cstdio>

#include "tests/engine/engine_fixture.h"
#include "tests/engine/tree_checker.h"

namespace quillo::engine::test {
namespace {

using Shape = std::vector<std::vector<int>>;

class TreeStructure : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    f_ = CreateOpen(24, {{5, false}});
  }
  void TearDown() override {
    if (f_ != IsamFile::Nil) {
      EXPECT_EQ(CheckIndex(f_, 1), "");
      CloseIsamFile(f_);
    }
    EngineTest::TearDown();
  }
  static std::string Key(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%05d", value);
    return text;
  }
  void Add(int value) {
    AddKey(f_, 1, value, Key(value));
    ASSERT_ISAM_OK();
  }
  void Remove(int value) {
    DeleteKey(f_, 1, value, Key(value));
    ASSERT_ISAM_OK();
  }
  // Keys 10, 20, ... 630: a root over two leaves of 31.
  void BuildTwoLeaves() {
    for (int i = 1; i <= 63; ++i) Add(i * 10);
    ASSERT_EQ(TreeShape(f_, 1), (Shape{{1}, {31, 31}}));
  }
  IsamFile f_ = IsamFile::Nil;
};

TEST_F(TreeStructure, RootSplitsAtTheSixtyThirdKey) {
  for (int i = 1; i <= 62; ++i) Add(i);
  EXPECT_EQ(TreeShape(f_, 1), (Shape{{62}}));
  EXPECT_EQ(IndexLastPage(f_, 1), 1);
  Add(63);
  EXPECT_EQ(TreeShape(f_, 1), (Shape{{1}, {31, 31}}));
  EXPECT_EQ(IndexLastPage(f_, 1), 3);
}

TEST_F(TreeStructure, FullLeafShiftsIntoItsNeighbourBeforeSplitting) {
  BuildTwoLeaves();
  for (int i = 64; i <= 72; ++i) Add(i * 10);     // right leaf: 40
  for (int i = 1; i <= 31; ++i) Add(i * 10 + 5);  // left leaf: 62, full
  ASSERT_EQ(TreeShape(f_, 1), (Shape{{1}, {62, 40}}));
  Add(1);
  // 62 + pending + separator + 40 = 104: 52 stay, 51 move, one goes up.
  EXPECT_EQ(TreeShape(f_, 1), (Shape{{1}, {52, 51}}));
  EXPECT_EQ(IndexLastPage(f_, 1), 3);
}

TEST_F(TreeStructure, FullLeafShiftsIntoItsLeftNeighbourWhenLast) {
  BuildTwoLeaves();
  for (int i = 64; i <= 94; ++i) Add(i * 10);  // right leaf (the last child): 62
  ASSERT_EQ(TreeShape(f_, 1), (Shape{{1}, {31, 62}}));
  Add(10000);
  EXPECT_EQ(TreeShape(f_, 1), (Shape{{1}, {47, 47}}));
  EXPECT_EQ(IndexLastPage(f_, 1), 3);
}

TEST_F(TreeStructure, FullLeafSplitsWhenTheTriedNeighbourIsFull) {
  BuildTwoLeaves();
  for (int i = 64; i <= 94; ++i) Add(i * 10);     // right: 62
  for (int i = 1; i <= 31; ++i) Add(i * 10 + 5);  // left: 62
  ASSERT_EQ(TreeShape(f_, 1), (Shape{{1}, {62, 62}}));
  Add(1);
  EXPECT_EQ(TreeShape(f_, 1), (Shape{{2}, {31, 31, 62}}));
  // Fill the middle leaf (165 to 315); its right neighbour is full, its left
  // one has room, but only the right one is tried: the leaf splits.
  for (int j = 0; j <= 30; ++j) Add(161 + 5 * j);
  ASSERT_EQ(TreeShape(f_, 1), (Shape{{2}, {31, 62, 62}}));
  Add(312);
  EXPECT_EQ(TreeShape(f_, 1), (Shape{{3}, {31, 31, 31, 62}}));
}

TEST_F(TreeStructure, UnderflowBorrowsFromARichNeighbour) {
  BuildTwoLeaves();
  for (int i = 64; i <= 66; ++i) Add(i * 10);  // right: 34
  ASSERT_EQ(TreeShape(f_, 1), (Shape{{1}, {31, 34}}));
  Remove(10);
  EXPECT_EQ(TreeShape(f_, 1), (Shape{{1}, {32, 32}}));  // k = 2
}

TEST_F(TreeStructure, UnderflowBorrowsFromTheLeftWhenLast) {
  BuildTwoLeaves();
  for (int i = 1; i <= 3; ++i) Add(i * 10 + 5);  // left: 34
  Remove(630);
  EXPECT_EQ(TreeShape(f_, 1), (Shape{{1}, {32, 32}}));
}

TEST_F(TreeStructure, UnderflowMergesWithAPoorNeighbourAndTheRootShrinks) {
  BuildTwoLeaves();
  Remove(10);
  EXPECT_EQ(TreeShape(f_, 1), (Shape{{62}}));
  // The two released pages wait on the free chain and are used first.
  Add(10);
  Add(11);
  EXPECT_EQ(TreeShape(f_, 1), (Shape{{1}, {32, 31}}));
  EXPECT_EQ(IndexLastPage(f_, 1), 3);
}

TEST_F(TreeStructure, RemovingAnInnerEntryTakesItsPredecessor) {
  BuildTwoLeaves();
  Remove(320);  // the root's only entry
  EXPECT_EQ(TreeShape(f_, 1), (Shape{{62}}));
  int32_t ref = 0;
  FindKey(f_, 1, ref, Key(310));
  EXPECT_ISAM_OK();
}

TEST_F(TreeStructure, RemovingTheLastEntryEmptiesTheIndex) {
  Add(5);
  Remove(5);
  EXPECT_EQ(TreeShape(f_, 1), Shape{});
  EXPECT_EQ(UsedKeys(f_, 1), 0);
  int32_t ref = 0;
  IsamKeyStr key;
  NextKey(f_, 1, ref, key);
  EXPECT_ISAM_ERROR(kErrNoNextKey);
  Add(6);
  EXPECT_EQ(IndexLastPage(f_, 1), 1);  // the released root page comes back
}

}  // namespace
}  // namespace quillo::engine::test
