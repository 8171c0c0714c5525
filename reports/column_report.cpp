/*
 * Lays out the checklist report on screen. The constructor flattens the marked entries of the
 * species list, then the accidentals, into a row table numbered from 1. The cell, statistics and
 * move methods all read that table through top_, the entry shown in the first cell of the first
 * column. EntryAt turns a cell into an entry number, which CellText and Click both use, and the
 * moves change only top_. Rows point into the list's nodes, so the list must outlive the report.
 */
#include "reports/column_report.h"

#include <algorithm>
#include <unordered_map>

#include "core/text/text_helpers.h"
#include "reports/checklist_report.h"

namespace quillo {

ColumnReport::ColumnReport(const AppState& state, int kind, const ChecklistInput& input)
    : state_(state), kind_(kind), cl_bit_(input.cl_bit), endemics_char_(input.endemics_char) {
  accidental_heading_.english_name = "////  ----- ACCIDENTALS -----  ////";
  accidental_heading_.genus = "ORDER";
  accidental_heading_.epithet = "FAMILY";
  // Every species of the list goes into this map, marked or not, so an accidental can be shown
  // even when the walk left it unmarked. Headings stay out because accidentals are looked up by
  // species number.
  std::unordered_map<int16_t, const MasterRecType*> by_number;
  for (const SpeciesNode* node = input.first; node; node = node->next) {
    const MasterRecType& r = node->record;
    if (!r.IsFamily()) by_number.emplace(r.species_number, &r);
    if (!(r.checklist_bits & kReportMark)) continue;
    if (r.IsFamily()) {
      // Two headings never stand one after the other: the later one stays.
      if (!rows_.empty() && rows_.back().heading) {
        // The earlier heading had no marked species under it, so it is overwritten rather than
        // counted, and heading_rows_ is left as it was.
        rows_.back().entry = &r;
        continue;
      }
      rows_.push_back({&r, true});
      ++heading_rows_;
    } else {
      rows_.push_back({&r, false});
      ++species_rows_;
    }
  }
  // The accidentals heading is a row but is not counted in heading_rows_, so kind 6's family count
  // leaves it out.
  if (!input.accidentals.empty()) {
    accidentals_ = true;
    rows_.push_back({&accidental_heading_, true});
    for (int16_t species : input.accidentals) {
      auto found = by_number.find(species);
      // An accidental whose number is not in the list is dropped and gets no row.
      if (found == by_number.end()) continue;
      rows_.push_back({found->second, false});
      ++species_rows_;
    }
  }
}

// Builds the four-character lead of a species cell. Kinds 6 and 7 always get four blanks. In kind
// 5, a species endemic to the area gets endemics_char_ in the last place whether seen or not. For
// example, with '+' an unseen endemic gives "   +" and one seen in the area gives " ''+".
std::string ColumnReport::SpeciesMark(const MasterRecType& entry) const {
  const bool seen = entry.seen_mark == '*';
  std::string mark = "    ";
  if (kind_ == 5) {
    if ((entry.seen_in_checklist >> cl_bit_) & 1)
      mark = " '' ";
    else if (seen)
      mark = " '  ";
    if ((entry.endemic_bits >> cl_bit_) & 1) mark[3] = endemics_char_;
  } else if (kind_ == 4) {
    if (entry.aba_seen)
      mark = " '' ";
    else if (seen)
      mark = " '  ";
  } else if (kind_ == 3) {
    if (seen) mark = " '  ";
  }
  return mark;
}

int ColumnReport::EntryAt(int column, int row) const {
  // The second column continues the first. With top_ 1, column 1, row 3 gives entry 1 + 24 + 3 =
  // 28. Anything at or past RowEnd is 0, an empty cell.
  const int entry = top_ + column * kRowsPerColumn + row;
  return entry >= RowEnd() ? 0 : entry;
}

std::string ColumnReport::CellText(int column, int row, bool* bold) const {
  if (bold) *bold = false;
  const int entry = EntryAt(column, row);
  if (entry == 0) return "";
  // Entries count from 1, so entry n is rows_[n-1].
  const Row& r = rows_[static_cast<size_t>(entry - 1)];
  if (r.heading) {
    if (bold) *bold = true;
    // Headings get a leading blank and at most 37 characters. Species get the four-character lead
    // and at most 40, so no cell passes 44 characters.
    return " " + r.entry->english_name.substr(0, 37);
  }
  return SpeciesMark(*r.entry) + r.entry->english_name.substr(0, 40);
}

std::string ColumnReport::Statistics() const {
  switch (kind_) {
    case 6: {
      std::string text = std::to_string(species_rows_) + "\nSeen\n\n" +
                         std::to_string(heading_rows_) + "\nFamilies";
      if (accidentals_) text += "\nincl. ACC.";
      return text;
    }
    case 7:
      return std::to_string(species_rows_) + "\nNot Seen";
    case 3:
      // Kinds 3-5 take their counts from the app state rather than from the rows, since their rows
      // list every checklist entry, seen or not.
      return std::to_string(state_.SeenCount) + "\nSeen\nin world";
    case 4:
      return std::to_string(state_.NASeenCount) + "\nSeen\nin ABA";
    case 5:
      return std::to_string(state_.CLSeenCount) + "\nSeen in\nCL area";
    default:
      return "";
  }
}

bool ColumnReport::Up(int rows) {
  // Refused only at the first row; a step larger than the rows above stops at 1.
  if (top_ == 1) return false;
  top_ = std::max(1, top_ - rows);
  return true;
}

bool ColumnReport::Down(int rows) {
  if (top_ == LastTop()) return false;
  const int before = top_;
  // Moves one row at a time up to the last entry, not up to LastTop. With 60 rows (RowEnd 61,
  // LastTop 13), Down(48) from 1 lands on 49.
  for (int k = 0; k < rows && top_ + 1 < RowEnd(); ++k) ++top_;
  return top_ != before;
}

bool ColumnReport::DownFromKeys(int rows) {
  // The keys stop once the top is at or past LastTop, which Down alone does only at LastTop
  // exactly.
  if (top_ >= LastTop()) return false;
  return Down(rows);
}

bool ColumnReport::ToStart() {
  const bool moved = top_ != 1;
  top_ = 1;
  return moved;
}

bool ColumnReport::ToLastPage() {
  const bool moved = top_ != LastTop();
  top_ = LastTop();
  return moved;
}

bool ColumnReport::Thumb(int position) {
  // Positions outside 1..LastTop are pulled in; for example, 0 becomes 1.
  const int top = std::clamp(position, 1, LastTop());
  const bool moved = top != top_;
  top_ = top;
  return moved;
}

bool ColumnReport::Click(int column, int row) {
  const int entry = EntryAt(column, row);
  if (entry == 0) return false;
  top_ = entry;
  return true;
}

// For kinds 6 and 7, the first line loses its first 13 or 16 characters, and all of it when
// shorter. The second line loses five characters when it starts with 'F' and has 'm' fourth. Other
// kinds join both lines unchanged with one blank.
std::string ColumnReport::Caption(int kind, const std::string& title1, const std::string& title2) {
  std::string first = title1;
  std::string second = title2;
  if (kind == 6 || kind == 7) {
    first = TrimBlanks(first.size() > (kind == 6 ? 13u : 16u) ? first.substr(kind == 6 ? 13 : 16)
                                                              : std::string());
    if (second.size() >= 4 && second[0] == 'F' && second[3] == 'm') second = second.substr(5);
    second = TrimBlanks(second);
  }
  return first + " " + second;
}

}  // namespace quillo
