// The report as a rich-text document. Each page of the report is a section
// of its own size; each printed line a paragraph of exactly the line's
// height, its columns on tab stops (left, right or centred as the page has
// them), or a table row where the page draws boxes (the census), so the
// boxes come out as cell borders. Rules across the page are paragraph
// borders. Text stays in Windows-1252, as the document says.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "reports/page_documents.h"
#include "reports/page_lines.h"
#include "reports/report_canvas.h"

namespace quillo {

namespace fs = std::filesystem;

namespace {

long Twips(double inches) {
  return std::lround(inches * 1440);
}

std::string Number(long value) {
  return std::to_string(value);
}

// Blanks next to other blanks go as fixed spaces: some word processors
// widen a run of ordinary ones.
void AppendEscaped(std::string& rtf, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ' ' &&
        ((i > 0 && text[i - 1] == ' ') || (i + 1 < text.size() && text[i + 1] == ' '))) {
      rtf += "\\~";
    } else if (c == '\\' || c == '{' || c == '}') {
      rtf += '\\';
      rtf += static_cast<char>(c);
    } else if (c >= 128) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\'%02x", c);
      rtf += hex;
    } else if (c >= 32) {
      rtf += static_cast<char>(c);
    }
  }
}

// The font table's number of each face the pages name.
class FontTable {
 public:
  int Of(const std::string& name) {
    auto it = numbers_.find(name);
    if (it != numbers_.end()) return it->second;
    const int number = static_cast<int>(numbers_.size());
    numbers_.emplace(name, number);
    return number;
  }
  std::string Rtf() const {
    std::vector<std::pair<int, std::string>> fonts;
    for (const auto& [name, number] : numbers_) fonts.emplace_back(number, name);
    std::sort(fonts.begin(), fonts.end());
    std::string table = "{\\fonttbl";
    for (const auto& [number, name] : fonts) {
      const std::string installed = InstalledFontFamily(name);
      const char* family = installed == "Liberation Mono"   ? "\\fmodern"
                           : installed == "Liberation Sans" ? "\\fswiss"
                                                            : "\\froman";
      table += "{\\f" + Number(number) + family + "\\fcharset0 ";
      AppendEscaped(table, name);
      table += ";}";
    }
    return table + "}";
  }

 private:
  std::map<std::string, int> numbers_;
};

class RtfPage {
 public:
  RtfPage(const PageImage& page, FontTable& fonts, std::string& rtf)
      : page_(page), fonts_(fonts), rtf_(rtf), rows_(PageRows(page)) {}

  void Write(bool first) {
    Margins();
    if (!first) rtf_ += "\\sect\r\n";
    rtf_ += "\\sectd\\sbkpage\\pgwsxn" + Number(Twips(page_.width)) + "\\pghsxn" +
            Number(Twips(page_.height)) + (page_.width > page_.height ? "\\lndscpsxn" : "") +
            "\\marglsxn" + Number(Twips(left_)) + "\\margrsxn" + Number(Twips(right_)) +
            "\\margtsxn" + Number(Twips(top_)) + "\\margbsxn" + Number(Twips(bottom_)) + "\r\n";
    cursor_ = Twips(top_);
    for (const PageRow& row : rows_) {
      if (row.rule)
        Rule(row);
      else if (row.Boxed())
        TableRow(row);
      else
        TabbedLine(row);
    }
  }

 private:
  // The section's margins hold what the page prints, with room to spare at
  // the bottom so that a word processor never pushes the last line over.
  void Margins() {
    double lowest = page_.width, highest = 0, top = page_.height, bottom = 0;
    for (const PageRow& row : rows_) {
      top = std::min(top, row.top);
      bottom = std::max(bottom, row.top + row.height);
      if (row.rule) {
        lowest = std::min(lowest, row.rule_left);
        highest = std::max(highest, row.rule_right);
      }
      for (const PageCell& cell : row.cells) {
        lowest = std::min(lowest, cell.boxed ? cell.box_left : cell.left);
        highest = std::max(highest, cell.boxed ? cell.box_right : cell.right);
      }
    }
    if (rows_.empty()) lowest = top = 0.5, highest = page_.width - 0.5, bottom = top;
    auto down = [](double inches) { return std::floor(inches * 20) / 20; };
    left_ = std::clamp(down(lowest), 0.0, 1.0);
    right_ = std::clamp(down(page_.width - highest - 0.02), 0.0, 1.0);
    top_ = std::clamp(down(top), 0.0, 1.0);
    bottom_ = std::clamp(down(page_.height - bottom - 0.15), 0.0, 1.0);
  }

  // Space before a paragraph that starts at `top`, in twips.
  long SpaceTo(double top) { return std::max(0L, Twips(top) - cursor_); }

  // The cell's runs without the blanks at either end: the cell stands
  // where its visible text does.
  void Runs(const PageCell& cell) {
    size_t first = 0, last = cell.runs.size();
    while (first < last && cell.runs[first].text.find_first_not_of(' ') == std::string::npos)
      ++first;
    while (last > first && cell.runs[last - 1].text.find_first_not_of(' ') == std::string::npos)
      --last;
    for (size_t i = first; i < last; ++i) {
      const PageRun& run = cell.runs[i];
      std::string text = run.text;
      if (i == last - 1) text.erase(text.find_last_not_of(' ') + 1);
      if (i == first) text.erase(0, text.find_first_not_of(' '));
      const PageFont font = run.font < page_.fonts.size() ? page_.fonts[run.font] : PageFont{};
      rtf_ += "{\\f" + Number(fonts_.Of(font.name)) + "\\fs" + Number(std::lround(font.size * 2)) +
              (font.bold ? "\\b" : "\\b0") + (font.italic ? "\\i" : "\\i0") + " ";
      AppendEscaped(rtf_, text);
      rtf_ += "}";
    }
  }

  std::string ExactHeight(long twips) {
    return "\\sl-" + Number(std::max(1L, twips)) + "\\slmult0";
  }

  void TabbedLine(const PageRow& row) {
    const long space = SpaceTo(row.top);
    const long height = Twips(row.height);
    rtf_ += "\\pard\\plain\\nowidctlpar\\sb" + Number(space) + ExactHeight(height);
    std::vector<bool> tabbed;
    for (size_t i = 0; i < row.cells.size(); ++i) {
      const PageCell& cell = row.cells[i];
      const double at = cell.align == CellAlign::kRight    ? cell.text_right
                        : cell.align == CellAlign::kCenter ? (cell.text_left + cell.text_right) / 2
                                                           : cell.text_left;
      const long stop = Twips(at - left_);
      // Text at the margin needs no tab to get there.
      tabbed.push_back(i > 0 || cell.align != CellAlign::kLeft || stop > 5);
      if (!tabbed.back()) continue;
      if (cell.align == CellAlign::kRight) rtf_ += "\\tqr";
      if (cell.align == CellAlign::kCenter) rtf_ += "\\tqc";
      rtf_ += "\\tx" + Number(stop);
    }
    rtf_ += " ";
    for (size_t i = 0; i < row.cells.size(); ++i) {
      if (tabbed[i]) rtf_ += "\\tab ";
      Runs(row.cells[i]);
    }
    rtf_ += "\\par\r\n";
    cursor_ += space + height;
  }

  void TableRow(const PageRow& row) {
    const long space = SpaceTo(row.top);
    // A gap of less than a point is left to the rows after it.
    if (space >= 20) {
      rtf_ += "\\pard\\plain\\nowidctlpar" + ExactHeight(space) + "\\fs2\\par\r\n";
      cursor_ += space;
    }
    const long height = Twips(row.height);
    std::vector<RowSlot> parts = row.Slots(left_, page_.width - right_);
    while (!parts.empty() && parts.back().cell < 0) parts.pop_back();
    if (parts.empty()) return;
    rtf_ += "\\trowd\\trgaph0\\trleft" + Number(Twips(parts.front().start - left_)) + "\\trrh-" +
            Number(height);
    for (const RowSlot& slot : parts) {
      if (slot.cell >= 0) {
        const PageCell& cell = row.cells[static_cast<size_t>(slot.cell)];
        const std::string pen = "\\brdrs\\brdrw10";
        if (cell.rule_top) rtf_ += "\\clbrdrt" + pen;
        if (cell.rule_left) rtf_ += "\\clbrdrl" + pen;
        if (cell.rule_bottom) rtf_ += "\\clbrdrb" + pen;
        if (cell.rule_right) rtf_ += "\\clbrdrr" + pen;
      }
      rtf_ += "\\cellx" + Number(Twips(slot.end - left_));
    }
    rtf_ += "\r\n";
    for (const RowSlot& slot : parts) {
      rtf_ += "\\pard\\plain\\intbl\\nowidctlpar" + ExactHeight(height);
      if (slot.cell >= 0) {
        const PageCell& cell = row.cells[static_cast<size_t>(slot.cell)];
        const double from = cell.boxed ? cell.box_left : slot.start;
        const double to = cell.boxed ? cell.box_right : slot.end;
        if (cell.align == CellAlign::kRight)
          rtf_ += "\\qr\\ri" + Number(std::max(0L, Twips(to - cell.text_right)));
        else if (cell.align == CellAlign::kCenter)
          rtf_ += "\\qc";
        else
          rtf_ += "\\ql\\li" + Number(std::max(0L, Twips(cell.text_left - from)));
        rtf_ += " ";
        Runs(cell);
      } else {
        rtf_ += " ";
      }
      rtf_ += "\\cell\r\n";
    }
    rtf_ += "\\row\r\n";
    cursor_ += height;
  }

  // An empty paragraph a point high with the rule as its bottom border.
  void Rule(const PageRow& row) {
    constexpr long kHeight = 20;
    const long pen = std::max(1L, Twips(row.height));
    const long space = std::max(0L, Twips(row.top) - kHeight - cursor_);
    rtf_ += "\\pard\\plain\\nowidctlpar\\sb" + Number(space) + ExactHeight(kHeight) + "\\li" +
            Number(Twips(row.rule_left - left_)) + "\\ri" +
            Number(Twips(page_.width - right_ - row.rule_right)) + "\\brdrb\\brdrs\\brdrw" +
            Number(std::min(75L, pen)) + "\\brsp0\\fs2\\par\r\n";
    cursor_ += space + kHeight + pen;
  }

  const PageImage& page_;
  FontTable& fonts_;
  std::string& rtf_;
  std::vector<PageRow> rows_;
  double left_ = 0.5, right_ = 0.5, top_ = 0.5, bottom_ = 0.5;
  long cursor_ = 0;  // twips from the page's top to the end of what is written
};

}  // namespace

bool PageFileToRtf(const fs::path& page_file, const fs::path& out, std::string& error,
                   const DocumentProgress& progress, const fs::path& staging) {
  // The font table at the document's head names every face of the pages.
  FontTable fonts;
  double width = 8.5, height = 11;
  bool first = true;
  return WritePageDocument(
      page_file, out, error,
      [&](const PageImage& page) {
        if (first) width = page.width, height = page.height;
        first = false;
        for (const PageFont& font : page.fonts) fonts.Of(font.name);
      },
      [&] {
        if (first) fonts.Of("Times New Roman");
        return "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033" + fonts.Rtf() +
               "\r\n{\\info{\\title Quillo Report}}\r\n\\paperw" + Number(Twips(width)) +
               "\\paperh" + Number(Twips(height)) + "\r\n";
      },
      [&](const PageImage& page, int index) {
        std::string rtf;
        RtfPage(page, fonts, rtf).Write(index == 0);
        return rtf;
      },
      "}\r\n", progress, staging);
}

}  // namespace quillo
