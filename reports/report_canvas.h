#pragma once
// The report canvas: a page of lines, tabs and columns measured in inches,
// recorded as a display list (PageImage) that a printer, a PDF writer, the
// page file or the preview replays. Line height follows from the font size
// by a fixed rule and text widths come from the font's own metrics, so the
// page breaks never depend on the screen or printer.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quillo {

struct PageFont {
  std::string name;  // as the options name it ("Times New Roman")
  double size = 10;  // points
  bool bold = false;
  bool italic = false;
  bool operator==(const PageFont&) const = default;
  auto operator<=>(const PageFont&) const = default;
};

struct TextItem {
  double x = 0, y = 0;  // inches from the page's top left; y is the baseline
  uint16_t font = 0;    // index into PageImage::fonts
  std::string text;     // Windows-1252
  bool operator==(const TextItem&) const = default;
};

struct LineItem {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double width = 0.01;  // inches
  bool operator==(const LineItem&) const = default;
};

struct PageImage {
  int number = 0;
  double width = 8.5, height = 11;  // inches
  std::vector<PageFont> fonts;
  std::vector<LineItem> lines;
  std::vector<TextItem> texts;
  bool operator==(const PageImage&) const = default;
  // The page's text as printed lines, top to bottom, items of one baseline
  // joined left to right with blanks between (for text exports and tests).
  std::vector<std::string> TextLines() const;
};

// Installed fonts for the names the options use: Times New Roman and other
// serif faces map to Liberation Serif, Arial and the sans faces to Liberation
// Sans, Courier New and other fixed faces to Liberation Mono.
std::string InstalledFontFamily(const std::string& name);
// The face that text in the font `name` is really printed in, as this system
// names it: a stored "Times New Roman" is shown as the face it prints in.
std::string PrintedFontFamily(const std::string& name);
bool IsFixedPitchFont(const std::string& name);

// The height in inches of a printed line in a font of `size` points: lines
// are 1.2 times the font size apart. A line's baseline lies this share of
// its height below its top.
double LineHeightOf(double size);
inline constexpr double kBaselineShare = 0.8;

enum class Justify : uint8_t { kLeft, kCenter, kRight };

inline constexpr double kAfterPrevious = -1;

struct TabStop {
  double left = 0;  // from the page's left edge (before the column shift)
  Justify justify = Justify::kLeft;
  double width = 0;
  double margin_percent = 0;
  bool box_left = false, box_right = false, box_top = false, box_bottom = false;
};

class TextMeasure;

class ReportCanvas {
 public:
  ReportCanvas();
  ~ReportCanvas();

  void SetPageSize(double width, double height);
  double PageWidth() const { return page_width_; }
  double PageHeight() const { return page_height_; }
  void SetMargins(double left, double right, double top, double bottom);
  double MarginTop() const { return margin_top_; }
  double MarginBottom() const { return margin_bottom_; }
  void SetMarginTop(double top) { margin_top_ = top; }
  void SetMarginBottom(double bottom) { margin_bottom_ = bottom; }
  double SectionLeft() const { return margin_left_; }
  double SectionRight() const { return page_width_ - margin_right_; }
  double SectionTop() const { return margin_top_; }
  double SectionBottom() const { return page_height_ - margin_bottom_; }

  // Starts an empty page; the font, tabs and columns carry over.
  void BeginPage(int number);
  PageImage TakePage();
  int PageNumber() const { return page_.number; }

  void SetFont(const std::string& name, double size);
  void SetBold(bool on) { font_.bold = on; }
  void SetItalic(bool on) { font_.italic = on; }
  const PageFont& Font() const { return font_; }
  double LineHeight() const;
  double TextWidth(const std::string& text) const;

  void ClearTabs();
  void SetTab(const TabStop& tab);
  void SetTab(double left, Justify justify, double width, double margin_percent = 0);
  double TabWidth() const;  // of the tab the next text goes into

  void SetColumns(int count, double gap);
  void ClearColumns() { SetColumns(1, 0); }
  double ColumnWidth() const;
  int Column() const { return column_; }

  // Back to the first line of the first column.
  void Home();
  // Prints text; each tab character moves to the next tab stop, and every
  // other control character prints as a blank. A stored text that may hold
  // tabs goes in through OneLineText, so that it keeps its column.
  void Print(const std::string& text);
  void PrintLn(const std::string& text) {
    Print(text);
    NewLine();
  }
  // The text in the next tab, cut to fit the tab's width; control
  // characters print as blanks.
  void PrintTab(const std::string& text);
  // To the next line, the next column when the column is full; past the last
  // column's last line nothing more fits on the page.
  void NewLine();
  int LineNum() const { return line_; }
  int LinesPerColumn() const;
  int LinesLeft() const;
  int LinesLeftOnPage() const;

  // Text at a baseline of the page (header and footer).
  void PrintAt(double x, double baseline, const std::string& text, Justify justify);
  void Rule(double x1, double y1, double x2, double y2, double width);

 private:
  double ColumnShift() const;
  double Baseline() const;
  void PlaceInTab(const TabStop& tab, const std::string& text);
  uint16_t FontIndex();

  double page_width_ = 8.5, page_height_ = 11;
  double margin_left_ = 0.5, margin_right_ = 0.5, margin_top_ = 0.5, margin_bottom_ = 0.5;
  PageFont font_{"Times New Roman", 10, false, false};
  std::vector<TabStop> tabs_;
  int tab_index_ = -1;
  double cursor_x_ = 0;
  int columns_ = 1;
  double column_gap_ = 0;
  int column_ = 0;
  int line_ = 1;
  PageImage page_;
  std::unique_ptr<TextMeasure> measure_;
};

}  // namespace quillo
