/*
 * Lays out report text, measured in inches, as a page image. ReportCanvas tracks a current line,
 * column and tab index. Print and PrintTab add text items at the current line's baseline, shifted
 * right by the column, and NewLine moves on to the next line or column. BeginPage and TakePage
 * start a page and hand over the finished one. Widths come from TextMeasure, which builds a
 * QFontMetricsF once for each PageFont. Each page lists every font it uses once, and its text
 * items refer to a font by index; option font names are mapped to Liberation faces before any Qt
 * font is made.
 */
#include "reports/report_canvas.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

#include "core/text/cp1252.h"
#include "core/text/text_helpers.h"
#include "reports/report_fonts.h"

namespace quillo {

std::string InstalledFontFamily(const std::string& name) {
  std::string lower;
  // The name is trimmed and lowercased, then matched by substring: "Courier New" gives Liberation
  // Mono and "Microsoft Sans Serif" gives Liberation Sans. An empty or unmatched name gives
  // Liberation Serif.
  for (char c : TrimBlanks(name))
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto has = [&](const char* part) { return lower.find(part) != std::string::npos; };
  if (has("courier") || has("mono") || has("consol") || has("fixed") || has("lucida console"))
    return "Liberation Mono";
  if (has("arial") || has("sans") || has("helvet") || has("verdana") || has("tahoma"))
    return "Liberation Sans";
  return "Liberation Serif";
}

std::string PrintedFontFamily(const std::string& name) {
  return QFontInfo(ReportFont(PageFont{name, 10, false, false})).family().toStdString();
}

double LineHeightOf(double size) {
  // Example: 10 points gives 10 × 1.2 / 72 ≈ 0.1667 inch.
  return size * 1.2 / 72.0;
}

bool IsFixedPitchFont(const std::string& name) {
  QFont font(QString::fromStdString(InstalledFontFamily(name)));
  return QFontInfo(font).fixedPitch();
}

QFont ReportFont(const PageFont& face) {
  QFont font(QString::fromStdString(InstalledFontFamily(face.name)));
  // The size is turned from points into font units and is never less than 1 unit.
  font.setPixelSize(
      std::max(1, static_cast<int>(std::lround(face.size / 72.0 * kFontUnitsPerInch))));
  font.setBold(face.bold);
  font.setItalic(face.italic);
  // With no hinting and no kerning, a measured width is the plain sum of the glyph advances at
  // this size.
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setKerning(false);
  return font;
}

// Font metrics are made once per font of a run.
class TextMeasure {
 public:
  // The metrics for a face are built on its first use and reused after that; advances in font
  // units are divided back into inches.
  double Width(const PageFont& face, const std::string& text) {
    auto it = metrics_.find(face);
    if (it == metrics_.end()) it = metrics_.emplace(face, QFontMetricsF(ReportFont(face))).first;
    return it->second.horizontalAdvance(FromCp1252(text)) / kFontUnitsPerInch;
  }

 private:
  std::map<PageFont, QFontMetricsF> metrics_;
};

std::vector<std::string> PageImage::TextLines() const {
  std::vector<const TextItem*> items;
  for (const TextItem& item : texts) items.push_back(&item);
  // Baselines within 1e-6 inch count as equal and are ordered by x; the stable sort keeps items
  // with the same place in the order they were added.
  std::stable_sort(items.begin(), items.end(), [](const TextItem* a, const TextItem* b) {
    if (std::abs(a->y - b->y) > 1e-6) return a->y < b->y;
    return a->x < b->x;
  });
  std::vector<std::string> lines;
  double last_y = -1;
  for (const TextItem* item : items) {
    // A new line starts when the baseline differs from the current line's first item by more than
    // 1e-6.
    if (lines.empty() || std::abs(item->y - last_y) > 1e-6) {
      lines.push_back(item->text);
      last_y = item->y;
    } else {
      lines.back() += " " + item->text;
    }
  }
  return lines;
}

ReportCanvas::ReportCanvas() : measure_(std::make_unique<TextMeasure>()) {}
ReportCanvas::~ReportCanvas() = default;

void ReportCanvas::SetPageSize(double width, double height) {
  page_width_ = width;
  page_height_ = height;
}

void ReportCanvas::SetMargins(double left, double right, double top, double bottom) {
  margin_left_ = left;
  margin_right_ = right;
  margin_top_ = top;
  margin_bottom_ = bottom;
}

void ReportCanvas::BeginPage(int number) {
  page_ = PageImage{};
  page_.number = number;
  page_.width = page_width_;
  page_.height = page_height_;
  Home();
}

PageImage ReportCanvas::TakePage() {
  // The canvas is left with an empty page that keeps the number.
  PageImage page = std::move(page_);
  page_ = PageImage{};
  page_.number = page.number;
  return page;
}

void ReportCanvas::SetFont(const std::string& name, double size) {
  font_.name = name;
  // A size of zero or below falls back to 10 points.
  font_.size = size > 0 ? size : 10;
}

double ReportCanvas::LineHeight() const {
  return LineHeightOf(font_.size);
}

double ReportCanvas::TextWidth(const std::string& text) const {
  return measure_->Width(font_, text);
}

void ReportCanvas::ClearTabs() {
  tabs_.clear();
  tab_index_ = -1;
}

void ReportCanvas::SetTab(const TabStop& tab) {
  TabStop stop = tab;
  // kAfterPrevious puts the stop where the last stop ends, or at the section's left when there is
  // none. Example: last stop left 1, width 2 gives 3.
  if (stop.left == kAfterPrevious)
    stop.left = tabs_.empty() ? SectionLeft() : tabs_.back().left + tabs_.back().width;
  tabs_.push_back(stop);
}

void ReportCanvas::SetTab(double left, Justify justify, double width, double margin_percent) {
  TabStop tab;
  tab.left = left;
  tab.justify = justify;
  tab.width = width;
  tab.margin_percent = margin_percent;
  SetTab(tab);
}

double ReportCanvas::TabWidth() const {
  // tab_index_ is -1 before any tab, so the next stop is stop 0; past the last stop the whole
  // column width is returned.
  const size_t next = static_cast<size_t>(tab_index_ + 1);
  if (next < tabs_.size()) return tabs_[next].width;
  return ColumnWidth();
}

void ReportCanvas::SetColumns(int count, double gap) {
  columns_ = std::max(1, count);
  // A single column ignores the gap.
  column_gap_ = columns_ > 1 ? gap : 0;
  column_ = 0;
  cursor_x_ = SectionLeft();
}

double ReportCanvas::ColumnWidth() const {
  // Example: a 7.5-inch section with 3 columns and a 0.25 gap gives (7.5 − 0.5) / 3 ≈ 2.333
  // inches.
  const double width = SectionRight() - SectionLeft() - column_gap_ * (columns_ - 1);
  return std::max(0.0, width / columns_);
}

double ReportCanvas::ColumnShift() const {
  return column_ * (ColumnWidth() + column_gap_);
}

void ReportCanvas::Home() {
  line_ = 1;
  column_ = 0;
  tab_index_ = -1;
  cursor_x_ = SectionLeft();
}

int ReportCanvas::LinesPerColumn() const {
  const double room = SectionBottom() - SectionTop();
  // The 1e-9 stops floor from losing a line when the division rounds just below a whole number.
  // Example: 10 inches of room at 0.1667 inch per line gives 60 lines.
  return std::max(0, static_cast<int>(std::floor(room / LineHeight() + 1e-9)));
}

int ReportCanvas::LinesLeft() const {
  // line_ runs from 1 to LinesPerColumn() + 1; the last value means the column is full, which
  // gives 0.
  return std::max(0, LinesPerColumn() - line_ + 1);
}

int ReportCanvas::LinesLeftOnPage() const {
  // Whole columns still to the right of the current one count too.
  return LinesLeft() + (columns_ - 1 - column_) * LinesPerColumn();
}

double ReportCanvas::Baseline() const {
  return SectionTop() + (line_ - 1) * LineHeight() + LineHeight() * kBaselineShare;
}

uint16_t ReportCanvas::FontIndex() {
  // Each distinct font is appended once, so the same font always keeps the same index on a page.
  for (size_t i = 0; i < page_.fonts.size(); ++i)
    if (page_.fonts[i] == font_) return static_cast<uint16_t>(i);
  page_.fonts.push_back(font_);
  return static_cast<uint16_t>(page_.fonts.size() - 1);
}

void ReportCanvas::PrintAt(double x, double baseline, const std::string& text, Justify justify) {
  if (text.empty()) return;
  const std::string shown = OneLineText(text);
  const double width = TextWidth(shown);
  // For right or center justification, x names the text's right end or center.
  if (justify == Justify::kRight) x -= width;
  if (justify == Justify::kCenter) x -= width / 2;
  page_.texts.push_back(TextItem{x, baseline, FontIndex(), shown});
}

void ReportCanvas::Rule(double x1, double y1, double x2, double y2, double width) {
  page_.lines.push_back(LineItem{x1, y1, x2, y2, width});
}

void ReportCanvas::PlaceInTab(const TabStop& tab, const std::string& text) {
  const double left = tab.left + ColumnShift();
  // The margin is a share of the tab's width kept clear on each side; centered text ignores it.
  const double margin = tab.width * tab.margin_percent / 100.0;
  const double top = SectionTop() + (line_ - 1) * LineHeight();
  const double bottom = top + LineHeight();
  const double right = left + tab.width;
  constexpr double kBoxPen = 0.01;
  if (tab.box_left) Rule(left, top, left, bottom, kBoxPen);
  if (tab.box_right) Rule(right, top, right, bottom, kBoxPen);
  if (tab.box_top) Rule(left, top, right, top, kBoxPen);
  if (tab.box_bottom) Rule(left, bottom, right, bottom, kBoxPen);
  const double width = TextWidth(text);
  double x = left + margin;
  if (tab.justify == Justify::kRight) x = right - margin - width;
  if (tab.justify == Justify::kCenter) x = left + (tab.width - width) / 2;
  if (!text.empty()) page_.texts.push_back(TextItem{x, Baseline(), FontIndex(), text});
  // After left-justified text the cursor follows the text; after other text it moves to the tab's
  // right edge.
  cursor_x_ = tab.justify == Justify::kLeft ? x + width : right;
}

void ReportCanvas::Print(const std::string& text) {
  if (LinesLeft() == 0) return;  // the page is full: nothing prints below it
  size_t start = 0;
  bool in_tab = false;
  for (;;) {
    const size_t tab = text.find('\t', start);
    // A tab moves to the next stop; any other control character a stored
    // text holds is printed as a blank.
    const std::string part =
        OneLineText(text.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    // Text before the first tab prints at the cursor, never left of the column's edge. After each
    // tab the text goes into the next stop, where an empty part still draws the stop's box lines.
    // Past the last stop, text prints at the cursor.
    if (in_tab && tab_index_ >= 0 && static_cast<size_t>(tab_index_) < tabs_.size()) {
      PlaceInTab(tabs_[static_cast<size_t>(tab_index_)], part);
    } else if (!part.empty()) {
      const double x = std::max(cursor_x_, SectionLeft() + ColumnShift());
      page_.texts.push_back(TextItem{x, Baseline(), FontIndex(), part});
      cursor_x_ = x + TextWidth(part);
    }
    if (tab == std::string::npos) break;
    ++tab_index_;
    in_tab = true;
    start = tab + 1;
  }
}

void ReportCanvas::PrintTab(const std::string& text) {
  if (LinesLeft() == 0) return;
  ++tab_index_;
  // Past the last stop, the text prints at the cursor without being cut.
  if (static_cast<size_t>(tab_index_) >= tabs_.size()) {
    Print(text);
    return;
  }
  const TabStop& tab = tabs_[static_cast<size_t>(tab_index_)];
  // The room leaves out the margin on both sides, and characters come off the end until the text
  // fits. Example: width 2 with a 10% margin leaves 1.6 inches.
  const double room = tab.width * (1 - 2 * tab.margin_percent / 100.0);
  std::string cut = OneLineText(text);
  while (!cut.empty() && TextWidth(cut) > room + 1e-9) cut.pop_back();
  PlaceInTab(tab, cut);
}

void ReportCanvas::NewLine() {
  tab_index_ = -1;
  // line_ stops at LinesPerColumn() + 1. It moves to a new column only when one is left, so in the
  // last column it stays past the end and LinesLeft() becomes 0.
  if (line_ <= LinesPerColumn()) ++line_;
  if (line_ > LinesPerColumn() && column_ < columns_ - 1) {
    ++column_;
    line_ = 1;
  }
  cursor_x_ = SectionLeft() + ColumnShift();
}

}  // namespace quillo
