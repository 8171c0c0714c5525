// The checklist report's rows on screen: headings, accidentals, marks, the
// statistics, the moves through the rows and the caption.
#include "reports/column_report.h"

#include <gtest/gtest.h>

#include "reports/checklist_report.h"

namespace quillo {
namespace {

// A number of 0 makes a heading entry with genus "ORDER" and epithet "FAMILY"; any other number
// makes a species. `marked` sets kReportMark, and an unmarked species ("Unmarked" below) gets no
// row in the kind 6 report.
MasterRecType Entry(int number, const std::string& name, bool marked) {
  MasterRecType r;
  r.species_number = static_cast<int16_t>(number);
  r.english_name = name;
  r.genus = number ? "Genus" : "ORDER";
  r.epithet = number ? "epithet" : "FAMILY";
  r.checklist_bits = marked ? kReportMark : 0;
  return r;
}

// Of the two headings in a row, only the second ("Dabbling Ducks") gets a row. Rows come from
// Dabbling Ducks, Mallard, Teal, Hawks, Kite, the accidentals heading and Vagrant.
TEST(ColumnReport, HeadingsAccidentalsMarksAndStatistics) {
  AppState state;
  SpeciesList list;
  int line = 0;
  list.Append(Entry(0, "Ducks", true), ++line);
  list.Append(Entry(0, "Dabbling Ducks", true), ++line);  // a subfamily heading
  MasterRecType mallard = Entry(10, "Mallard", true);
  mallard.seen_mark = '*';
  mallard.aba_seen = 1;
  list.Append(mallard, ++line);
  MasterRecType teal = Entry(11, "Teal", true);
  teal.seen_mark = '*';
  teal.seen_in_checklist = 1 << 2;
  teal.endemic_bits = 1 << 2;
  list.Append(teal, ++line);
  list.Append(Entry(12, "Unmarked", false), ++line);
  list.Append(Entry(0, "Hawks", true), ++line);
  list.Append(Entry(20, "Kite", true), ++line);
  list.Append(Entry(30, "Vagrant", false), ++line);
  ChecklistInput input;
  input.first = list.head();
  input.cl_bit = 2;
  input.endemics_char = '#';
  input.accidentals = {30};

  // Vagrant is unmarked but listed in input.accidentals, so it still appears, under the
  // accidentals heading and after the checklist rows.
  ColumnReport seen(state, 6, input);
  // RowEnd is one past the last row and rows count from 1, so seven rows give 8; the second test
  // shows the same with count + 1.
  EXPECT_EQ(seen.RowEnd(), 8);  // 2 headings, 3 species, the accidentals heading, 1 accidental
  bool bold = false;
  EXPECT_EQ(seen.CellText(0, 0, &bold), " Dabbling Ducks");
  EXPECT_TRUE(bold);
  EXPECT_EQ(seen.CellText(0, 1, &bold), "    Mallard");
  EXPECT_FALSE(bold);
  EXPECT_EQ(seen.CellText(0, 5), " ////  ----- ACCIDENTALS -----  ////");
  EXPECT_EQ(seen.CellText(0, 6), "    Vagrant");
  // A row past the end reads as empty text instead of failing.
  EXPECT_EQ(seen.CellText(0, 7), "");
  EXPECT_EQ(seen.Statistics(), "4\nSeen\n\n2\nFamilies\nincl. ACC.");

  // With no accidentals, the reports below have neither the heading nor its statistics line.
  input.accidentals.clear();
  struct Case {
    int kind;
    const char* mallard;
    const char* teal;
    const char* stats;
  };
  // The statistics of kinds 3, 4 and 5 are these AppState counters (7, 5, 3), not counts made from
  // the list.
  state.SeenCount = 7;
  state.NASeenCount = 5;
  state.CLSeenCount = 3;
  // Kind 4 doubles Mallard's mark because aba_seen is set. Kind 5 doubles Teal's because
  // seen_in_checklist has bit 2, which is input.cl_bit. Teal's endemic bit 2 adds
  // input.endemics_char '#'. Kind 7 shows no marks.
  const Case cases[] = {
      {3, " '  Mallard", " '  Teal", "7\nSeen\nin world"},
      {4, " '' Mallard", " '  Teal", "5\nSeen\nin ABA"},
      {5, " '  Mallard", " ''#Teal", "3\nSeen in\nCL area"},
      {7, "    Mallard", "    Teal", "3\nNot Seen"},
  };
  for (const Case& c : cases) {
    ColumnReport report(state, c.kind, input);
    EXPECT_EQ(report.CellText(0, 1), c.mallard) << c.kind;
    EXPECT_EQ(report.CellText(0, 2), c.teal) << c.kind;
    EXPECT_EQ(report.Statistics(), c.stats) << c.kind;
  }
}

TEST(ColumnReport, MovesThroughManyRowsAndNone) {
  AppState state;
  SpeciesList list;
  // More rows than the old fixed table of 10,200 held.
  const int count = 11200;
  // The line number passed to Append is 0 for every entry here; the rows still number 1 to count.
  for (int k = 1; k <= count; ++k) list.Append(Entry(k, "Bird " + std::to_string(k), true), 0);
  ChecklistInput input;
  input.first = list.head();
  ColumnReport report(state, 7, input);
  EXPECT_EQ(report.RowEnd(), count + 1);
  // A page holds 48 rows, two columns of 24, so the last top is 11200 - 47 = 11153.
  EXPECT_EQ(report.LastTop(), count - 47);  // the last page ends on the last entry
  // Column 1, row 23 is 24 + 23 = 47 rows below the top, so from top row 1 it shows entry 48.
  EXPECT_EQ(report.CellText(1, 23), "    Bird 48");
  // Up at the first row returns false, so nothing moved.
  EXPECT_FALSE(report.Up(1));
  EXPECT_TRUE(report.Down(48));
  EXPECT_EQ(report.TopRow(), 49);
  // Up(100) from row 49 stops at row 1 instead of going below it, and still returns true.
  EXPECT_TRUE(report.Up(100));
  EXPECT_EQ(report.TopRow(), 1);
  EXPECT_TRUE(report.ToLastPage());
  EXPECT_EQ(report.TopRow(), report.LastTop());
  EXPECT_EQ(report.CellText(1, 23), "    Bird 11200");
  EXPECT_FALSE(report.DownFromKeys(1));
  EXPECT_FALSE(report.Down(48));
  // A click makes its entry the top, even past the last page.
  EXPECT_TRUE(report.Click(1, 0));
  EXPECT_EQ(report.TopRow(), report.LastTop() + 24);
  EXPECT_FALSE(report.DownFromKeys(1));
  // A thumb position past the end is held to LastTop.
  EXPECT_TRUE(report.Thumb(count * 2));
  EXPECT_EQ(report.TopRow(), report.LastTop());
  EXPECT_TRUE(report.Thumb(5));
  EXPECT_EQ(report.TopRow(), 5);
  // A page down that starts just before the last page may end past it.
  report.Thumb(report.LastTop() - 1);
  // From LastTop - 1, Down(48) moves the full 48 rows, to LastTop + 47, without being held to
  // LastTop.
  EXPECT_TRUE(report.Down(48));
  EXPECT_EQ(report.TopRow(), report.LastTop() + 47);

  SpeciesList few;
  for (int k = 1; k <= 48; ++k) few.Append(Entry(k, "B", true), 0);
  input.first = few.head();
  ColumnReport small(state, 7, input);
  // Exactly one page of entries: the last top is the first row and no move down is possible.
  EXPECT_EQ(small.LastTop(), 1);
  EXPECT_FALSE(small.Down(1));
  EXPECT_FALSE(small.DownFromKeys(48));

  // A null first entry gives a report with no rows: RowEnd 1, empty cells, and moves and clicks
  // that return false.
  input.first = nullptr;
  ColumnReport empty(state, 6, input);
  EXPECT_EQ(empty.RowEnd(), 1);
  EXPECT_EQ(empty.CellText(0, 0), "");
  EXPECT_FALSE(empty.Down(48));
  EXPECT_FALSE(empty.Click(0, 0));
}

TEST(ColumnReport, Captions) {
  // Kinds 6 and 7 keep the place from the title, without its leading words or the date's "From",
  // and trim the blanks. Kind 3 joins both texts whole with one space.
  EXPECT_EQ(ColumnReport::Caption(6, "SPECIES SEEN  Texas ", "From 01/01/2004 to 12/31/2004"),
            "Texas 01/01/2004 to 12/31/2004");
  EXPECT_EQ(ColumnReport::Caption(7, "SPECIES NOT SEEN Mexico", " All dates "), "Mexico All dates");
  EXPECT_EQ(ColumnReport::Caption(3, "CHECKLIST", "World Checklist - 10 species"),
            "CHECKLIST World Checklist - 10 species");
}

}  // namespace
}  // namespace quillo
