// The report as a web page: each page of the report a sheet of its size,
// each printed line a one-row table at the line's height whose cells stand
// where the page has its columns (left, right or centred, the census boxes
// as cell borders), bold and italics as <b> and <i>. Rules across the page
// are lines of their own. Written as well-formed XHTML in UTF-8.
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "core/text/cp1252.h"
#include "reports/page_documents.h"
#include "reports/page_lines.h"
#include "reports/report_canvas.h"

namespace quillo {

namespace fs = std::filesystem;

namespace {

// Lengths in CSS pixels, 96 to the inch in every browser; Qt's rich text
// knows no inches.
double Pixels(double inches) {
  return inches * 96;
}

std::string Px(double inches) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2fpx", std::abs(inches) < 5e-5 ? 0.0 : Pixels(inches));
  return text;
}

std::string WholePixels(double inches) {
  return std::to_string(std::lround(Pixels(inches)));
}

std::string Escaped(const std::string& cp1252) {
  return FromCp1252(cp1252).toHtmlEscaped().toStdString();
}

// One style class a face and size of the pages; bold and italics are tags.
class FontClasses {
 public:
  int Of(const PageFont& font) {
    const auto key = std::make_pair(font.name, font.size);
    auto it = numbers_.find(key);
    if (it != numbers_.end()) return it->second;
    const int number = static_cast<int>(numbers_.size());
    numbers_.emplace(key, number);
    return number;
  }
  std::string Css() const {
    std::string css;
    for (const auto& [key, number] : numbers_) {
      const std::string installed = InstalledFontFamily(key.first);
      const char* generic = installed == "Liberation Mono"   ? "monospace"
                            : installed == "Liberation Sans" ? "sans-serif"
                                                             : "serif";
      char size[32];
      std::snprintf(size, sizeof size, "%.1fpt", key.second);
      css += ".f" + std::to_string(number) + " { font-family: \"" + Escaped(key.first) + "\", \"" +
             installed + "\", " + generic + "; font-size: " + size + "; }\n";
    }
    return css;
  }

 private:
  std::map<std::pair<std::string, double>, int> numbers_;
};

// A line is a block of the line's height holding a one-row table; its cells
// are the line's height too, the line spacing that of the page.
const char kStyle[] =
    "body { background-color: #e8e8e8; margin: 0; padding: 24px 0; }\n"
    ".page { position: relative; background-color: #fff; margin: 0 auto 24px; overflow: hidden; "
    "box-shadow: 0 0 4px #888; }\n"
    ".line { overflow: visible; white-space: nowrap; }\n"
    ".line table { border-collapse: collapse; table-layout: fixed; border-spacing: 0; "
    "margin: 0; }\n"
    ".line td { box-sizing: border-box; padding: 0; white-space: pre; overflow: visible; "
    "line-height: 120%; vertical-align: bottom; }\n"
    ".rule { height: 0; border-top-style: solid; border-top-color: #000; }\n"
    "@page { margin: 0; }\n"
    "@media print { body { background-color: #fff; padding: 0; } "
    ".page { margin: 0; box-shadow: none; page-break-after: always; } }\n";

class HtmlPage {
 public:
  HtmlPage(const PageImage& page, FontClasses& fonts, std::string& html)
      : page_(page), fonts_(fonts), html_(html) {}

  void Write() {
    html_ += "<div class=\"page\" style=\"width: " + Px(page_.width) +
             "; height: " + Px(page_.height) + ";\">\n";
    for (const PageRow& row : PageRows(page_)) {
      if (row.rule)
        Rule(row);
      else
        Line(row);
    }
    html_ += "</div>\n";
  }

 private:
  void Runs(const PageCell& cell) {
    for (const PageRun& run : cell.runs) {
      const PageFont font = run.font < page_.fonts.size() ? page_.fonts[run.font] : PageFont{};
      std::string text = "<span class=\"f" + std::to_string(fonts_.Of(font)) + "\">" +
                         Escaped(run.text) + "</span>";
      if (font.italic) text = "<i>" + text + "</i>";
      if (font.bold) text = "<b>" + text + "</b>";
      html_ += text;
    }
  }

  // Each line starts where the page has it: the margin above it is what
  // is left from the line before (less than nothing where they overlap).
  std::string MarginTo(double top) { return "margin-top: " + Px(top - cursor_) + ";"; }

  void Line(const PageRow& row) {
    std::vector<RowSlot> parts = row.Slots(0, page_.width);
    while (!parts.empty() && parts.back().cell < 0) parts.pop_back();
    if (parts.empty()) return;
    char size[32];
    std::snprintf(size, sizeof size, "%.1fpt", row.size);
    const double width = parts.back().end - parts.front().start;
    html_ += "<div class=\"line\" style=\"" + MarginTo(row.top) + " height: " + Px(row.height) +
             "; font-size: " + size + ";\"><table cellspacing=\"0\" cellpadding=\"0\" width=\"" +
             WholePixels(width) + "\" style=\"width: " + Px(width) + ";\"><tr>";
    for (const RowSlot& part : parts) {
      const std::string td = "<td width=\"" + WholePixels(part.end - part.start) + "\"";
      std::string style = "width: " + Px(part.end - part.start) + ";";
      if (part.cell < 0) {
        html_ += td + " style=\"" + style + "\"></td>";
        continue;
      }
      const PageCell& cell = row.cells[static_cast<size_t>(part.cell)];
      const double from = cell.boxed ? cell.box_left : part.start;
      const double to = cell.boxed ? cell.box_right : part.end;
      if (cell.align == CellAlign::kRight)
        style += " text-align: right; padding-right: " + Px(std::max(0.0, to - cell.right)) + ";";
      else if (cell.align == CellAlign::kCenter)
        style += " text-align: center;";
      else
        style += " text-align: left; padding-left: " + Px(std::max(0.0, cell.left - from)) + ";";
      const char* pen = " 1px solid #000;";
      if (cell.rule_left) style += std::string(" border-left:") + pen;
      if (cell.rule_right) style += std::string(" border-right:") + pen;
      if (cell.rule_top) style += std::string(" border-top:") + pen;
      if (cell.rule_bottom) style += std::string(" border-bottom:") + pen;
      html_ += td + " style=\"" + style + "\">";
      Runs(cell);
      html_ += "</td>";
    }
    html_ += "</tr></table></div>\n";
    cursor_ = row.top + row.height;
  }

  void Rule(const PageRow& row) {
    html_ += "<div class=\"rule\" style=\"" + MarginTo(row.top) +
             " margin-left: " + Px(row.rule_left) +
             "; width: " + Px(row.rule_right - row.rule_left) +
             "; border-top-width: " + Px(std::max(row.height, 0.0105)) + ";\"></div>\n";
    cursor_ = row.top + row.height;
  }

  const PageImage& page_;
  FontClasses& fonts_;
  std::string& html_;
  double cursor_ = 0;  // inches from the page's top to the end of what is written
};

}  // namespace

bool PageFileToHtml(const fs::path& page_file, const fs::path& out, std::string& error,
                    const DocumentProgress& progress, const fs::path& staging) {
  // The style sheet names every face and size of the pages.
  FontClasses fonts;
  return WritePageDocument(
      page_file, out, error,
      [&](const PageImage& page) {
        for (const PageFont& font : page.fonts) fonts.Of(font);
      },
      [&] {
        return "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\" />\n"
               "<title>Quillo Report</title>\n<style>\n" +
               std::string(kStyle) + fonts.Css() + "</style>\n</head>\n<body>\n";
      },
      [&](const PageImage& page, int) {
        std::string html;
        HtmlPage(page, fonts, html).Write();
        return html;
      },
      "</body>\n</html>\n", progress, staging);
}

}  // namespace quillo
