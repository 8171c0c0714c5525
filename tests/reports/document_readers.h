#pragma once
// Reads back the RTF and HTML documents written from a page file, as a
// word processor and a browser see their lines: per page, each line's cells
// (tab stops or table cells) with their text runs, bold and italics, how
// each cell is aligned and which box sides it has.
#include <QString>
#include <QXmlStreamReader>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/text/cp1252.h"

namespace quillo::test {

struct DocRun {
  std::string text;  // Windows-1252
  bool bold = false, italic = false;
};

struct DocCell {
  std::vector<DocRun> runs;
  char align = 'l';  // 'l', 'r' or 'c': the cell's tab stop or its paragraph
  long stop = -1;    // twips from the margin of the tab stop it stands on (RTF)
  // Where the cell's text is anchored, inches from the page's left edge:
  // its left edge, its right edge or its middle, as it is aligned.
  double at = -1;
  std::string borders;  // the box sides drawn: "t", "l", "b", "r"
  std::string Text() const {
    std::string text;
    for (const DocRun& run : runs) text += run.text;
    return text;
  }
  bool AllBold() const {
    for (const DocRun& run : runs)
      if (!run.bold) return false;
    return !runs.empty();
  }
};

struct DocLine {
  std::vector<DocCell> cells;
  bool table_row = false;
  long margin_left = 0;  // twips (RTF)
  // The line's texts trimmed of blanks, cell by cell.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const DocCell& cell : cells) {
      std::string text = cell.Text();
      const size_t first = text.find_first_not_of(' ');
      const size_t last = text.find_last_not_of(' ');
      texts.push_back(first == std::string::npos ? "" : text.substr(first, last - first + 1));
    }
    return texts;
  }
};

using DocPages = std::vector<std::vector<DocLine>>;

// The first line of the page whose first non-empty cell reads `text`.
inline const DocLine* LineStarting(const std::vector<DocLine>& page, const std::string& text) {
  for (const DocLine& line : page)
    for (const std::string& cell : line.Texts()) {
      if (cell.empty()) continue;
      if (cell == text) return &line;
      break;
    }
  return nullptr;
}

// The cell of a line that reads `text`, blanks around it aside.
inline const DocCell* CellReading(const DocLine& line, const std::string& text) {
  const std::vector<std::string> texts = line.Texts();
  for (size_t i = 0; i < texts.size(); ++i)
    if (texts[i] == text) return &line.cells[i];
  return nullptr;
}

// The texts of a line without its empty cells.
inline std::vector<std::string> Filled(const DocLine& line) {
  std::vector<std::string> texts;
  for (const std::string& text : line.Texts())
    if (!text.empty()) texts.push_back(text);
  return texts;
}

// The filled texts of the line that starts with `text`; none when there is
// no such line.
inline std::vector<std::string> FilledLine(const std::vector<DocLine>& page,
                                           const std::string& text) {
  const DocLine* line = LineStarting(page, text);
  return line ? Filled(*line) : std::vector<std::string>{};
}

inline DocPages ReadRtf(const std::string& rtf) {
  DocPages pages(1);
  struct Style {
    bool bold = false, italic = false;
    int skip = 0;  // inside a group that holds no text of the document
  };
  std::vector<Style> stack{Style{}};
  DocLine line;
  bool in_table = false;
  char align = 'l';
  char pending_kind = 'l';
  std::vector<std::pair<char, long>> stops;
  std::string pending_borders;
  std::vector<std::string> cell_borders;
  std::vector<long> cell_ends;
  long row_left = 0, indent_left = 0, indent_right = 0;
  long margin = 0;
  size_t cell_in_row = 0;
  auto cell = [&]() -> DocCell& {
    if (line.cells.empty()) line.cells.emplace_back();
    return line.cells.back();
  };
  auto add_text = [&](char c) {
    if (stack.back().skip) return;
    DocCell& current = cell();
    if (current.runs.empty() || current.runs.back().bold != stack.back().bold ||
        current.runs.back().italic != stack.back().italic)
      current.runs.push_back({"", stack.back().bold, stack.back().italic});
    current.runs.back().text += c;
  };
  auto end_line = [&] {
    bool any = false;
    for (const DocCell& c : line.cells)
      if (!c.Text().empty()) any = true;
    if (any || line.table_row) {
      line.margin_left = margin;
      pages.back().push_back(line);
    }
    line = DocLine{};
  };
  for (size_t i = 0; i < rtf.size();) {
    const char c = rtf[i];
    if (c == '{') {
      stack.push_back(stack.back());
      ++i;
      continue;
    }
    if (c == '}') {
      if (stack.size() > 1) stack.pop_back();
      ++i;
      continue;
    }
    if (c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c != '\\') {
      add_text(c);
      ++i;
      continue;
    }
    ++i;
    if (i >= rtf.size()) break;
    const char next = rtf[i];
    if (next == '\\' || next == '{' || next == '}') {
      add_text(next);
      ++i;
      continue;
    }
    if (next == '\'') {
      add_text(static_cast<char>(std::strtol(rtf.substr(i + 1, 2).c_str(), nullptr, 16)));
      i += 3;
      continue;
    }
    if (next == '~') {  // a fixed space
      add_text(' ');
      ++i;
      continue;
    }
    if (next == '*') {
      stack.back().skip = 1;
      ++i;
      continue;
    }
    if (!std::isalpha(static_cast<unsigned char>(next))) {
      ++i;
      continue;
    }
    std::string word;
    while (i < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[i]))) word += rtf[i++];
    std::string number;
    if (i < rtf.size() && (rtf[i] == '-' || std::isdigit(static_cast<unsigned char>(rtf[i])))) {
      number += rtf[i++];
      while (i < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[i]))) number += rtf[i++];
    }
    if (i < rtf.size() && rtf[i] == ' ') ++i;
    const bool has_number = !number.empty();
    const long value = has_number ? std::strtol(number.c_str(), nullptr, 10) : 1;
    Style& style = stack.back();
    if (word == "fonttbl" || word == "info" || word == "colortbl" || word == "stylesheet") {
      style.skip = 1;
    } else if (word == "plain") {
      style.bold = style.italic = false;
    } else if (word == "b") {
      style.bold = value != 0;
    } else if (word == "i") {
      style.italic = value != 0;
    } else if (word == "pard") {
      stops.clear();
      in_table = false;
      align = 'l';
      pending_kind = 'l';
      indent_left = indent_right = 0;
    } else if (word == "li") {
      indent_left = value;
    } else if (word == "ri") {
      indent_right = value;
    } else if (word == "trleft") {
      row_left = value;
    } else if (word == "intbl") {
      in_table = true;
    } else if (word == "ql" || word == "qr" || word == "qc") {
      align = word[1];
    } else if (word == "tqr" || word == "tqc") {
      pending_kind = word[2];
    } else if (word == "tx") {
      stops.emplace_back(pending_kind, value);
      pending_kind = 'l';
    } else if (word == "tab") {
      line.cells.emplace_back();
      line.cells.back().stop = -2;  // the stop is known at the end of the paragraph
    } else if (word == "par") {
      if (!in_table) {
        // Each cell a tab began stands on the next tab stop.
        size_t k = 0;
        for (DocCell& current : line.cells)
          if (current.stop == -2) {
            current.stop = k < stops.size() ? stops[k].second : -1;
            current.align = k < stops.size() ? stops[k].first : 'l';
            if (current.stop >= 0) current.at = (current.stop + margin) / 1440.0;
            ++k;
          } else if (current.stop == -1) {
            current.at = margin / 1440.0;  // at the margin, no tab before it
          }
        end_line();
      }
    } else if (word == "trowd") {
      cell_borders.clear();
      cell_ends.clear();
      row_left = 0;
      pending_borders.clear();
      cell_in_row = 0;
    } else if (word == "clbrdrt" || word == "clbrdrl" || word == "clbrdrb" || word == "clbrdrr") {
      pending_borders += word[6];
    } else if (word == "cellx") {
      cell_borders.push_back(pending_borders);
      cell_ends.push_back(value);
      pending_borders.clear();
    } else if (word == "cell") {
      DocCell& current = cell();
      current.align = align;
      if (cell_in_row < cell_borders.size()) {
        current.borders = cell_borders[cell_in_row];
        const long start = cell_in_row == 0 ? row_left : cell_ends[cell_in_row - 1];
        const long end = cell_ends[cell_in_row];
        const long anchor = align == 'r'   ? end - indent_right
                            : align == 'c' ? (start + end) / 2
                                           : start + indent_left;
        current.at = (anchor + margin) / 1440.0;
      }
      ++cell_in_row;
      line.cells.emplace_back();
    } else if (word == "row") {
      if (!line.cells.empty() && line.cells.back().runs.empty()) line.cells.pop_back();
      line.table_row = true;
      end_line();
      cell_in_row = 0;
    } else if (word == "sect") {
      pages.emplace_back();
    } else if (word == "marglsxn") {
      margin = value;
    }
  }
  return pages;
}

inline DocPages ReadHtml(const std::string& html, std::string* error = nullptr) {
  DocPages pages;
  QXmlStreamReader xml(QString::fromStdString(html));
  DocLine* line = nullptr;
  DocCell* cell = nullptr;
  int bold = 0, italic = 0;
  double x = 0;  // inches: where the next cell of the line starts
  auto inches = [](const QString& style, const QString& property) {
    const int at = style.indexOf(property + ": ");
    if (at < 0) return 0.0;
    const int from = at + static_cast<int>(property.size()) + 2;
    return style.mid(from, style.indexOf("px", from) - from).toDouble() / 96;  // CSS pixels
  };
  while (!xml.atEnd()) {
    const auto token = xml.readNext();
    const QString name = xml.name().toString();
    if (token == QXmlStreamReader::StartElement) {
      const QString kind = xml.attributes().value("class").toString();
      const QString style = xml.attributes().value("style").toString();
      if (name == "div" && kind == "page") {
        pages.emplace_back();
      } else if (name == "div" && kind == "line" && !pages.empty()) {
        pages.back().emplace_back();
        line = &pages.back().back();
        line->table_row = true;
      } else if (name == "table" && line) {
        x = 0;  // each line's table starts at the page's left edge
      } else if (name == "td" && line) {
        line->cells.emplace_back();
        cell = &line->cells.back();
        cell->align = style.contains("text-align: right")    ? 'r'
                      : style.contains("text-align: center") ? 'c'
                                                             : 'l';
        const double start = x;
        x += inches(style, "width");
        cell->at = cell->align == 'r'   ? x - inches(style, "padding-right")
                   : cell->align == 'c' ? (start + x) / 2
                                        : start + inches(style, "padding-left");
        for (const char* side : {"top", "left", "bottom", "right"})
          if (style.contains(QString("border-") + side + ":")) cell->borders += side[0];
      } else if (name == "b") {
        ++bold;
      } else if (name == "i") {
        ++italic;
      }
    } else if (token == QXmlStreamReader::EndElement) {
      if (name == "b") --bold;
      if (name == "i") --italic;
      if (name == "td") cell = nullptr;
    } else if (token == QXmlStreamReader::Characters && cell) {
      cell->runs.push_back({ToCp1252(xml.text().toString()), bold > 0, italic > 0});
    }
  }
  if (error && xml.hasError()) *error = xml.errorString().toStdString();
  return pages;
}

}  // namespace quillo::test
