#pragma once
// The checklist report on screen (kinds 3 to 7): the marked entries of the
// species list and the accidentals in rows, two columns of 24 a page, the
// statistics beside them, and the moves through the rows.
#include <string>
#include <vector>

#include "core/app_state.h"
#include "reports/page_checklist.h"

namespace quillo {

class ColumnReport {
 public:
  static constexpr int kRowsPerColumn = 24;
  static constexpr int kRowsPerPage = 48;

  // The rows of a report: every marked entry of the list, a heading directly
  // after a heading replacing it, then the accidentals under their own
  // heading. The table holds as many rows as the report has.
  ColumnReport(const AppState& state, int kind, const ChecklistInput& input);

  // The entries are numbered from 1; RowEnd is one past the last.
  int RowEnd() const { return static_cast<int>(rows_.size()) + 1; }
  int TopRow() const { return top_; }
  // The first row of the last page, which ends on the last entry.
  int LastTop() const { return RowEnd() > kRowsPerPage + 1 ? RowEnd() - kRowsPerPage : 1; }
  int SpeciesRows() const { return species_rows_; }
  int HeadingRows() const { return heading_rows_; }

  // The text of a cell (column 0 or 1, row 0 to 23); empty past the end.
  // `bold` tells a heading.
  std::string CellText(int column, int row, bool* bold = nullptr) const;
  // The entry a cell shows; 0 when none.
  int EntryAt(int column, int row) const;
  std::string Statistics() const;

  // The moves; each answers whether the view moved.
  bool Up(int rows);
  bool Down(int rows);
  // Page Down and the arrow down of the keys and the wheel: refused on the last page.
  bool DownFromKeys(int rows);
  bool ToStart();
  bool ToLastPage();
  // The scroll bar's thumb: at most LastTop.
  bool Thumb(int position);
  // A click on a filled cell makes its entry the top row, even past LastTop.
  bool Click(int column, int row);

  // The window's caption from the report's two title lines.
  static std::string Caption(int kind, const std::string& title1, const std::string& title2);

 private:
  struct Row {
    const MasterRecType* entry;
    bool heading;
  };
  std::string SpeciesMark(const MasterRecType& entry) const;

  const AppState& state_;
  int kind_;
  int cl_bit_;
  char endemics_char_;
  bool accidentals_ = false;
  MasterRecType accidental_heading_;
  std::vector<Row> rows_;
  int species_rows_ = 0;
  int heading_rows_ = 0;
  int top_ = 1;
};

}  // namespace quillo
