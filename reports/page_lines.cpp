#include "reports/page_lines.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "core/text/cp1252.h"
#include "reports/report_fonts.h"

namespace quillo {

namespace {

// Positions on the page come from one measure, so what lines up on the page
// lines up to well within these.
constexpr double kSameLine = 1e-4;   // baselines of one line
constexpr double kTouching = 0.005;  // a run that follows the one before it
constexpr double kAligned = 1e-4;    // edges that line up from line to line
constexpr double kOnEdge = 0.005;    // a rule along a line's top or bottom

struct MeasuredItem {
  const TextItem* item;
  double right;
};

struct Rule {
  const LineItem* line;
  bool used = false;
  bool Vertical() const { return std::abs(line->x1 - line->x2) < kSameLine; }
  bool Horizontal() const { return std::abs(line->y1 - line->y2) < kSameLine; }
  double Left() const { return std::min(line->x1, line->x2); }
  double Right() const { return std::max(line->x1, line->x2); }
  double Top() const { return std::min(line->y1, line->y2); }
  double Bottom() const { return std::max(line->y1, line->y2); }
};

// Whether `rule` is a horizontal one at `y` along [left, right].
bool Along(const Rule& rule, double y, double left, double right) {
  return rule.Horizontal() && std::abs(rule.Top() - y) < kOnEdge && rule.Left() <= left + kOnEdge &&
         rule.Right() >= right - kOnEdge;
}

bool RuleAlong(const std::vector<Rule>& rules, double y, double left, double right) {
  return std::any_of(rules.begin(), rules.end(),
                     [&](const Rule& rule) { return Along(rule, y, left, right); });
}

// RuleAlong, and every such rule is taken (the bottom of one box and the top
// of the one below are drawn twice).
bool TakeRuleAlong(std::vector<Rule>& rules, double y, double left, double right) {
  bool found = false;
  for (Rule& rule : rules)
    if (Along(rule, y, left, right)) rule.used = found = true;
  return found;
}

// The boxes of a line: its cells that sit between two vertical rules next
// to each other, and the empty boxes it draws.
void FindBoxes(PageRow& row, std::vector<Rule>& rules) {
  const double middle = row.top + row.height / 2;
  const double bottom = row.top + row.height;
  std::vector<std::pair<double, Rule*>> edges;
  for (Rule& rule : rules)
    if (rule.Vertical() && rule.Top() <= middle && rule.Bottom() >= middle)
      edges.emplace_back(rule.Left(), &rule);
  if (edges.empty()) return;
  std::sort(edges.begin(), edges.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<double> xs;
  for (const auto& edge : edges)
    if (xs.empty() || edge.first - xs.back() > kSameLine) xs.push_back(edge.first);
  auto use_edges_at = [&](double x) {
    for (auto& edge : edges)
      if (std::abs(edge.first - x) <= kSameLine) edge.second->used = true;
  };
  auto close_box = [&](PageCell& cell, double left, double right) {
    cell.boxed = true;
    cell.box_left = left;
    cell.box_right = right;
    cell.rule_left = cell.rule_right = true;
    use_edges_at(left);
    use_edges_at(right);
    cell.rule_top = TakeRuleAlong(rules, row.top, left, right);
    cell.rule_bottom = TakeRuleAlong(rules, bottom, left, right);
  };
  std::vector<bool> filled(xs.size(), false);
  for (PageCell& cell : row.cells) {
    // The nearest edges on both sides, with no other edge between them.
    size_t k = xs.size();
    for (size_t i = 0; i + 1 < xs.size(); ++i)
      if (xs[i] <= cell.left + kTouching && xs[i + 1] >= cell.right - kTouching) k = i;
    if (k == xs.size() || filled[k]) continue;
    filled[k] = true;
    close_box(cell, xs[k], xs[k + 1]);
  }
  // Boxes drawn with nothing in them, known by a rule along their top or
  // bottom.
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    if (filled[i]) continue;
    if (!RuleAlong(rules, row.top, xs[i], xs[i + 1]) && !RuleAlong(rules, bottom, xs[i], xs[i + 1]))
      continue;
    PageCell empty;
    empty.left = empty.right = empty.text_left = empty.text_right = xs[i];
    close_box(empty, xs[i], xs[i + 1]);
    row.cells.push_back(empty);
  }
  std::sort(row.cells.begin(), row.cells.end(), [](const PageCell& a, const PageCell& b) {
    return (a.boxed ? a.box_left : a.left) < (b.boxed ? b.box_left : b.left);
  });
}

// A boxed cell stands where its text sits in the box.
void AlignInBox(PageCell& cell) {
  if (cell.runs.empty()) return;
  const double before = cell.left - cell.box_left;
  const double after = cell.box_right - cell.right;
  if (std::abs(before - after) < 2 * kAligned)
    cell.align = CellAlign::kCenter;
  else if (after < before)
    cell.align = CellAlign::kRight;
}

// How a free cell stands is read off the cells that line up with it: the
// cells starting where it starts, from more than one end, make a column of
// left-aligned text; those ending where it ends, from more than one start, a
// right-aligned one (counts); those centred where it is, a centred one. The
// larger column wins, a left one on a tie. Edges are compared on a grid
// finer than any two texts of a page stand apart.
void AlignFreeCells(std::vector<PageRow>& rows) {
  using Key = long long;
  auto key = [](double x) { return static_cast<Key>(std::llround(x / kAligned)); };
  struct Column {
    int cells = 0;
    std::set<Key> other_ends;  // of the cells in it
    int Weight() const { return other_ends.size() > 1 ? cells : 0; }
  };
  std::map<Key, Column> lefts, rights, middles;
  for (const PageRow& row : rows)
    for (const PageCell& cell : row.cells) {
      if (cell.boxed) continue;
      const Key left = key(cell.left), right = key(cell.right);
      const Key middle = key((cell.left + cell.right) / 2);
      ++lefts[left].cells;
      lefts[left].other_ends.insert(right);
      ++rights[right].cells;
      rights[right].other_ends.insert(left);
      ++middles[middle].cells;
      middles[middle].other_ends.insert(left);
    }
  for (PageRow& row : rows)
    for (PageCell& cell : row.cells) {
      if (cell.boxed) continue;
      const int left = lefts[key(cell.left)].Weight();
      const int right = rights[key(cell.right)].Weight();
      const int middle = middles[key((cell.left + cell.right) / 2)].Weight();
      cell.align = right > left && right >= middle ? CellAlign::kRight
                   : middle > left                 ? CellAlign::kCenter
                                                   : CellAlign::kLeft;
    }
}

}  // namespace

std::string PageCell::Text() const {
  std::string text;
  for (const PageRun& run : runs) text += run.text;
  return text;
}

bool PageRow::Boxed() const {
  return std::any_of(cells.begin(), cells.end(), [](const PageCell& c) { return c.boxed; });
}

std::vector<RowSlot> PageRow::Slots(double origin, double page_right) const {
  std::vector<RowSlot> parts;
  if (cells.empty()) return parts;
  const size_t n = cells.size();
  auto start_fixed = [&](size_t i) { return cells[i].boxed || cells[i].align == CellAlign::kLeft; };
  auto end_fixed = [&](size_t i) { return cells[i].boxed || cells[i].align == CellAlign::kRight; };
  auto fixed_start = [&](size_t i) { return cells[i].boxed ? cells[i].box_left : cells[i].left; };
  auto fixed_end = [&](size_t i) { return cells[i].boxed ? cells[i].box_right : cells[i].right; };
  std::vector<double> lo(n), hi(n);
  lo[0] = start_fixed(0) ? fixed_start(0) : std::min(origin, cells[0].left);
  for (size_t i = 0; i + 1 < n; ++i) {
    double end, start;
    if (end_fixed(i) && start_fixed(i + 1)) {
      start = fixed_start(i + 1);
      end = std::min(fixed_end(i), start);
    } else if (end_fixed(i)) {
      end = start = fixed_end(i);
    } else if (start_fixed(i + 1)) {
      end = start = fixed_start(i + 1);
    } else {
      const double gap_from = cells[i].right, gap_to = cells[i + 1].left;
      end = start = gap_from < gap_to ? (gap_from + gap_to) / 2 : gap_to;
    }
    hi[i] = std::max(end, lo[i]);
    lo[i + 1] = std::max(start, hi[i]);
  }
  hi[n - 1] = end_fixed(n - 1) ? fixed_end(n - 1) : std::max(cells[n - 1].right, page_right);
  hi[n - 1] = std::max(hi[n - 1], lo[n - 1]);
  double at = origin;
  auto blank_to = [&](double x) {
    if (x > at + kSameLine) parts.push_back({at, x, -1});
    at = std::max(at, x);
  };
  for (size_t i = 0; i < n; ++i) {
    double from = lo[i], to = hi[i];
    const PageCell& cell = cells[i];
    if (!cell.boxed && cell.align == CellAlign::kCenter) {
      // Centred in a stretch as wide on both sides of its middle.
      const double middle = (cell.left + cell.right) / 2;
      const double half = std::min(middle - from, to - middle);
      if (half >= (cell.right - cell.left) / 2) {
        from = middle - half;
        to = middle + half;
      }
    }
    blank_to(from);
    parts.push_back({std::max(at, from), std::max(at, to), static_cast<int>(i)});
    at = std::max(at, to);
  }
  return parts;
}

std::vector<PageRow> PageRows(const PageImage& page) {
  // Measured as the canvas measured them when it placed them.
  std::vector<QFontMetricsF> metrics;
  for (const PageFont& font : page.fonts) metrics.emplace_back(ReportFont(font));
  const QFontMetricsF plain(ReportFont(PageFont{}));
  std::vector<MeasuredItem> items;
  for (const TextItem& item : page.texts) {
    const QFontMetricsF& measure = item.font < metrics.size() ? metrics[item.font] : plain;
    items.push_back(
        {&item, item.x + measure.horizontalAdvance(FromCp1252(item.text)) / kFontUnitsPerInch});
  }
  std::stable_sort(items.begin(), items.end(), [](const MeasuredItem& a, const MeasuredItem& b) {
    if (std::abs(a.item->y - b.item->y) > kSameLine) return a.item->y < b.item->y;
    return a.item->x < b.item->x;
  });
  std::vector<Rule> rules;
  for (const LineItem& line : page.lines) rules.push_back({&line});

  std::vector<PageRow> rows;
  for (size_t first = 0; first < items.size();) {
    size_t last = first;
    while (last < items.size() && std::abs(items[last].item->y - items[first].item->y) <= kSameLine)
      ++last;
    PageRow row;
    row.baseline = items[first].item->y;
    row.size = 0;
    for (size_t i = first; i < last; ++i) {
      const TextItem& item = *items[i].item;
      if (item.font < page.fonts.size()) row.size = std::max(row.size, page.fonts[item.font].size);
      PageCell* cell = row.cells.empty() ? nullptr : &row.cells.back();
      if (cell && item.x < cell->right + kTouching) {
        // Printed on from where the text before it ended, or over it (a
        // place name longer than its column): one cell, a blank between
        // texts that collide.
        if (item.x < cell->right - kTouching && !cell->Text().ends_with(' ') &&
            !item.text.starts_with(' '))
          cell->runs.push_back({item.font, " "});
        cell->runs.push_back({item.font, item.text});
        cell->right = std::max(cell->right, items[i].right);
        continue;
      }
      PageCell next;
      next.left = item.x;
      next.right = items[i].right;
      next.runs.push_back({item.font, item.text});
      row.cells.push_back(next);
    }
    for (PageCell& cell : row.cells) {
      // The blanks at either end of a cell's text move its visible edges.
      auto blanks = [&](const PageRun& run, size_t count) {
        const QFontMetricsF& measure = run.font < metrics.size() ? metrics[run.font] : plain;
        return measure.horizontalAdvance(QString(static_cast<qsizetype>(count), ' ')) /
               kFontUnitsPerInch;
      };
      cell.text_left = cell.left;
      for (const PageRun& run : cell.runs) {
        const size_t first = run.text.find_first_not_of(' ');
        cell.text_left += blanks(run, first == std::string::npos ? run.text.size() : first);
        if (first != std::string::npos) break;
      }
      cell.text_right = cell.right;
      for (auto run = cell.runs.rbegin(); run != cell.runs.rend(); ++run) {
        const size_t last = run->text.find_last_not_of(' ');
        cell.text_right -= blanks(
            *run, last == std::string::npos ? run->text.size() : run->text.size() - 1 - last);
        if (last != std::string::npos) break;
      }
      if (cell.text_right < cell.text_left) cell.text_left = cell.text_right = cell.left;
    }
    if (row.size <= 0) row.size = 10;
    row.height = LineHeightOf(row.size);
    row.top = row.baseline - kBaselineShare * row.height;
    rows.push_back(std::move(row));
    first = last;
  }
  for (PageRow& row : rows) {
    FindBoxes(row, rules);
    for (PageCell& cell : row.cells)
      if (cell.boxed) AlignInBox(cell);
  }
  AlignFreeCells(rows);
  // Rules no box took: the rules under the titles and over the footer, the
  // trip log's dividers.
  for (const Rule& rule : rules) {
    if (rule.used || !rule.Horizontal()) continue;
    PageRow row;
    row.rule = true;
    row.height = std::max(rule.line->width, 0.005);
    row.top = rule.Top() - row.height / 2;
    row.baseline = rule.Top();
    row.rule_left = rule.Left();
    row.rule_right = rule.Right();
    rows.push_back(row);
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const PageRow& a, const PageRow& b) { return a.top < b.top; });
  return rows;
}

}  // namespace quillo
