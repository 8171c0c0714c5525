/*
 * Checks the chronological sort of record references by date code. It covers stable ascending
 * order, the signed three-way compare, and failure when the output list holds more nodes than were
 * given to the sorter.
 */
#include "core/rules/chrono_sort.h"

#include <gtest/gtest.h>

#include "tests/support/scripted_ui.h"

namespace quillo {
namespace {

TEST(ChronoSort, DatesAscendAndEqualDatesKeepTheirOrder) {
  // Date codes: (year - 1930) * 10000 + month * 100 + day.
  ChronoList list = {{11, 750315, 1}, {12, 20101, 2}, {13, 750315, 3},
                     {14, 991231, 4}, {15, 20101, 5}, {16, 750315, 6}};
  test::ScriptedUi ui;
  ASSERT_TRUE(SortChronologically(list, ui));
  std::vector<int32_t> refs;
  for (const ChronoNode& node : list) {
    refs.push_back(node.record_ref);
    // Every node keeps the date and the carried field of its own record.
    EXPECT_EQ(node.carried, node.record_ref - 10);
  }
  // The two 20101 nodes (1 January 1932) come first, then the three 750315 nodes in their given
  // order, then 991231.
  EXPECT_EQ(refs, (std::vector<int32_t>{12, 15, 11, 13, 16, 14}));
  EXPECT_TRUE(ui.shown.empty());
}

TEST(ChronoSort, CompareIsSignedAndSymmetric) {
  ChronoNode early{1, 0, 0}, late{2, 991231, 0}, negative{3, -5, 0};
  // The compare gives only -1, 0 or 1, and a negative code sorts before 0.
  EXPECT_EQ(CompareChronoDates(early, late), -1);
  EXPECT_EQ(CompareChronoDates(late, early), 1);
  EXPECT_EQ(CompareChronoDates(late, late), 0);
  EXPECT_EQ(CompareChronoDates(negative, early), -1);
}

TEST(ChronoSort, AListLongerThanWhatWasSortedIsReported) {
  ChronoList given = {{2, 30, 0}, {1, 10, 0}};
  ChronoSorter sorter;
  sorter.ChronoSortInput(given);
  ChronoList longer = given;
  longer.push_back({9, 5, 0});
  test::ScriptedUi ui;
  // The sorter held two nodes. They overwrite the first two places in sorted order, the third node
  // stays as it was, and failure is reported.
  EXPECT_FALSE(sorter.ChronoSortOutput(longer, ui));
  EXPECT_EQ(ui.LastText(), "Failure, output, ChronoSort");
  EXPECT_EQ(longer, (ChronoList{{1, 10, 0}, {2, 30, 0}, {9, 5, 0}}));
}

}  // namespace
}  // namespace quillo
