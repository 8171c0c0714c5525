#pragma once
// A page of the page file read back as the lines a reader sees: each printed
// line a row of cells at their places on the page, with their fonts, the
// boxes drawn around them and the rules between the lines. The RTF and HTML
// writers lay their documents out from it, so a file reads like the page.
#include <cstdint>
#include <string>
#include <vector>

#include "reports/report_canvas.h"

namespace quillo {

// A piece of text in one font of the page (an index into PageImage::fonts).
struct PageRun {
  uint16_t font = 0;
  std::string text;  // Windows-1252
  bool operator==(const PageRun&) const = default;
};

// How a cell's text stands: at its left edge (the usual tab), flush right
// (counts), or centred (the titles and the census column heads). The page
// file keeps positions only: a cell in a box stands where its text sits in
// the box; any other is read off the column of cells of the page that line
// up with it (start together, end together from different starts, or
// centre together).
enum class CellAlign : uint8_t { kLeft, kRight, kCenter };

// What one tab of the page printed: runs that follow each other without a
// gap (a Latin name in italics and the plain place after it are one cell).
struct PageCell {
  double left = 0, right = 0;  // the text's extent, inches from the page's left edge
  // Where its first and last characters other than blanks stand.
  double text_left = 0, text_right = 0;
  CellAlign align = CellAlign::kLeft;
  // A cell drawn in a box (the census): the box's edges and which of its
  // sides have a rule. An empty box is a cell without runs.
  bool boxed = false;
  double box_left = 0, box_right = 0;
  bool rule_left = false, rule_right = false, rule_top = false, rule_bottom = false;
  std::vector<PageRun> runs;
  std::string Text() const;
};

// A stretch of a row across the page: a cell, or a blank between cells.
struct RowSlot {
  double start = 0, end = 0;  // inches from the page's left edge
  int cell = -1;              // index into PageRow::cells, -1 for a blank
};

// A printed line, or a rule across the page that no box owns.
struct PageRow {
  bool rule = false;
  double top = 0;     // inches from the page's top
  double height = 0;  // the line's height (the rule's pen width)
  double baseline = 0;
  double size = 10;  // points: the largest font on the line
  std::vector<PageCell> cells;
  double rule_left = 0, rule_right = 0;  // a rule's extent
  bool Boxed() const;
  // The row cut into slots from `origin` (or the first cell, when it
  // starts further left) to its last cell: each cell gets the stretch its
  // text needs at its place, with the room the line leaves it; a last cell
  // that is not right-aligned reaches to `page_right`.
  std::vector<RowSlot> Slots(double origin, double page_right) const;
};

// The page's rows, top to bottom.
std::vector<PageRow> PageRows(const PageImage& page);

}  // namespace quillo
