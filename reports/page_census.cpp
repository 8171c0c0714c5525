/*
 * Reads a binary census file of fixed-size rows and prints it page by page on a report canvas.
 * Type 0 rows carry a family and its Latin name, type 1 rows a species number and thirteen counts,
 * other types a line of thirteen totals. The column helpers decide how many of the twelve columns
 * a report kind counts and what their heads read. The constructor opens the file and records any
 * failure; the caller calls PrintPage while it returns true, and each call resumes the rows, then
 * the closing lines.
 */
#include "reports/page_census.h"

#include <algorithm>
#include <cstdio>

#include "core/rules/dates.h"
#include "core/text/bytes.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"

namespace quillo {

// Type 0 holds two 36-long short strings at bytes 1 and 38; type 1 holds a 16-bit species at byte
// 1 with counts from byte 3; other types have counts from byte 1, thirteen of four bytes each.
CensusRowType UnpackCensusRow(const uint8_t* p) {
  CensusRowType row;
  row.type = p[0];
  if (row.type == 0) {
    row.family = GetShortString(p + 1, 36);
    row.latin = GetShortString(p + 38, 36);
  } else {
    const uint8_t* counts = p + (row.type == 1 ? 3 : 1);
    if (row.type == 1) row.species = GetI16(p + 1);
    for (size_t i = 0; i < 13; ++i) row.counts[i] = GetI32(counts + 4 * i);
  }
  return row;
}

void PackCensusRow(const CensusRowType& row, uint8_t* p) {
  // Bytes a type leaves unused are zero, so the row round-trips through UnpackCensusRow.
  std::fill(p, p + kCensusRowSize, 0);
  p[0] = row.type;
  if (row.type == 0) {
    PutShortString(p + 1, 36, row.family);
    PutShortString(p + 38, 36, row.latin);
    return;
  }
  if (row.type == 1) PutI16(p + 1, row.species);
  uint8_t* counts = p + (row.type == 1 ? 3 : 1);
  for (size_t i = 0; i < 13; ++i) PutI32(counts + 4 * i, row.counts[i]);
}

int CensusCountedColumns(int kind, const CensusInfo& info) {
  // Kind 11 counts its day columns, kind 10 at most ten, the rest up to twelve; kind 10 with
  // counted_columns 15 counts 10.
  if (kind == 11) return std::clamp(info.day_count, 0, 12);
  return std::clamp(info.counted_columns, 0, kind == 10 ? 10 : 12);
}

bool CensusColumnCounted(int kind, const CensusInfo& info, int column) {
  return column >= 1 && column <= CensusCountedColumns(kind, info);
}

std::array<std::string, 12> SetCensusMonths(const std::array<std::string, 12>& labels,
                                            int start_month) {
  if (start_month < 1 || start_month > 12) start_month = 1;
  std::array<std::string, 12> out;
  // The labels rotate to start at the given month: with start_month 4, out[0] is labels[3] and
  // out[9] is labels[0].
  for (size_t i = 0; i < 12; ++i) out[i] = labels[(static_cast<size_t>(start_month) - 1 + i) % 12];
  return out;
}

std::array<std::string, 12> CensusColumnHeads(int kind, const CensusInfo& info) {
  std::array<std::string, 12> heads;
  heads.fill("-");
  const auto counted = static_cast<size_t>(CensusCountedColumns(kind, info));
  // Kind 8 rotates month labels, kind 9 uses its labels as they stand, kind 10 prints two-digit
  // years (a first year of 98 makes the fourth head 01), and any other kind keeps all dashes.
  if (kind == 8 || kind == 9) {
    const auto labels =
        kind == 8 ? SetCensusMonths(info.col_labels, info.start_month) : info.col_labels;
    std::copy_n(labels.begin(), counted, heads.begin());
  } else if (kind == 10) {
    const int year2 = Year2FromYearsSince1930(info.start_year_index);
    for (size_t i = 0; i < counted; ++i) {
      char text[4];
      std::snprintf(text, sizeof text, "%02d", (year2 + static_cast<int>(i)) % 100);
      heads[i] = text;
    }
  }
  return heads;
}

CensusPages::CensusPages(AppState& state, const ReportRun& run, const std::filesystem::path& file,
                         const CensusInfo& info)
    : run_(run), file_(file), info_(info) {
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    if (!node->record.IsFamily())
      names_[node->record.species_number] = TrimBlanks(node->record.english_name);
  in_.open(file, std::ios::binary);
  // With the stream not open, PrintPage returns false at once.
  if (!in_) failure_ = "Could not open " + PathText(file) + " to print the census.";
  // The clamp keeps PrintHeaderExtra's index into days within twelve.
  info_.day_count = std::clamp(info_.day_count, 0, 12);
}

void CensusPages::SetCensusTabs(ReportCanvas& canvas, Justify justify) const {
  canvas.ClearTabs();
  // One label tab, then thirteen boxed columns: twelve counts and the total.
  canvas.SetTab(canvas.SectionLeft(),
                justify == Justify::kCenter ? Justify::kCenter : Justify::kLeft, 2, 4);
  for (int i = 0; i < 13; ++i) {
    TabStop tab;
    tab.left = kAfterPrevious;
    tab.justify = justify == Justify::kCenter ? Justify::kCenter : Justify::kRight;
    tab.width = 0.4;
    tab.margin_percent = 4;
    tab.box_left = tab.box_right = tab.box_top = tab.box_bottom = true;
    canvas.SetTab(tab);
  }
}

void CensusPages::PrintHeaderExtra(ReportCanvas& canvas) {
  SetCensusTabs(canvas, Justify::kCenter);
  std::string line = "\t ";
  if (run_.kind == 11) {
    for (int i = 0; i < info_.day_count; ++i)
      line += "\t" + std::to_string(info_.days[static_cast<size_t>(i)]) + " ";
    for (int i = info_.day_count; i < 12; ++i) line += "\t-";
  } else {
    for (const std::string& head : CensusColumnHeads(run_.kind, info_)) line += "\t" + head;
  }
  canvas.PrintLn(line + "\tTotal");
  canvas.NewLine();
}

std::string CensusPages::CountText(int column, int32_t value, bool totals) const {
  // Columns a kind does not use print a dash.
  if (column < 12 && !CensusColumnCounted(run_.kind, info_, column + 1)) return "-     ";
  // In dots mode a species cell shows only whether it was counted; totals show the number, with
  // zero as a dot.
  if (run_.kind == 11 && info_.dots) {
    if (totals) return value == 0 ? "." : std::to_string(value);
    return value != 0 ? "X   " : ".   ";
  }
  return std::to_string(value);
}

bool CensusPages::ReadRow(CensusRowType& row) {
  uint8_t bytes[kCensusRowSize];
  if (!in_.read(reinterpret_cast<char*>(bytes), kCensusRowSize)) {
    // Ending with no bytes read is the normal end of the file; a partial row or a bad stream stops
    // the report.
    if (in_.gcount() != 0 || in_.bad())
      failure_ = PathText(file_) + " ends in part of a census row; the report stopped.";
    return false;
  }
  row = UnpackCensusRow(bytes);
  return true;
}

bool CensusPages::PrintPage(ReportCanvas& canvas) {
  if (!in_.is_open()) return false;
  canvas.SetBold(false);
  canvas.SetItalic(false);
  SetCensusTabs(canvas, Justify::kRight);
  // The room check comes before each read, so no row is read and then lost at a page break.
  while (end_step_ == 0 && canvas.LinesLeft() > 0) {
    CensusRowType row;
    if (!ReadRow(row)) {
      // After a read failure the closing lines are not printed.
      if (!failure_.empty()) return false;
      end_step_ = 1;
      break;
    }
    if (row.type == 0) {
      canvas.ClearTabs();
      canvas.SetTab(canvas.SectionLeft(), Justify::kLeft, 4, 4);
      std::string text = "\t" + OneLineText(row.family);
      if (!row.latin.empty()) text += "  ~  " + OneLineText(row.latin);
      canvas.PrintLn(text);
      SetCensusTabs(canvas, Justify::kRight);
    } else if (row.type == 1) {
      auto name = names_.find(row.species);
      std::string text =
          "\t    " + (name != names_.end() ? OneLineText(name->second)
                                           : "Species " + std::to_string(row.species));
      for (int i = 0; i < 13; ++i)
        text += "\t" + CountText(i, row.counts[static_cast<size_t>(i)], false);
      canvas.PrintLn(text);
    } else {
      canvas.ClearTabs();
      // The blank line before totals is skipped when it would leave no line for them.
      if (canvas.LinesLeft() > 1) canvas.NewLine();
      SetCensusTabs(canvas, Justify::kRight);
      std::string text = "\tTotals";
      for (int i = 0; i < 13; ++i)
        text += "\t" + CountText(i, row.counts[static_cast<size_t>(i)], true);
      canvas.PrintLn(text);
    }
  }
  // Step 1 prints a blank line, step 2 the species totals, step 3 the species count; a full page
  // stops here and the next call resumes at the same step.
  while (end_step_ >= 1 && end_step_ <= 3 && canvas.LinesLeft() > 0) {
    if (end_step_ == 1) {
      canvas.NewLine();
    } else if (end_step_ == 2) {
      std::string text = "\tSpecies Totals";
      const int used = CensusCountedColumns(run_.kind, info_);
      for (int i = 0; i < 12; ++i)
        text +=
            i < used ? "\t" + std::to_string(info_.column_species[static_cast<size_t>(i)]) : "\t-";
      canvas.PrintLn(text);
      if (canvas.LinesLeft() > 1) canvas.NewLine();
    } else {
      canvas.PrintLn("\t" + std::to_string(info_.species_count) + " Total Species");
    }
    ++end_step_;
  }
  if (end_step_ == 4) {
    // Closing the stream makes any further PrintPage return false at its first check.
    in_.close();
    return false;
  }
  return true;
}

}  // namespace quillo
