/*
 * Loads a long list from a text file found whatever its case, keeps its lines in case-blind
 * alphabetical order, and writes the whole list back after each add or delete. LongList holds the
 * lines: Load sorts what was read with LongListLess, Add places a line with InsertSorted so no
 * resort is needed, and Delete picks the next selection with SelectionAfterDelete. A failed save
 * is reported through the UI, while the list in memory keeps the change.
 */
#include "entry/long_list.h"

#include <algorithm>

#include "core/io/file_lookup.h"
#include "core/io/safe_replace.h"
#include "core/io/text_lines.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"
#include "core/text/typed_text.h"
#include "core/ui/ui_services.h"

namespace quillo {

bool LoadTextFileLines(const std::filesystem::path& folder, const std::string& name,
                       std::vector<std::string>& lines) {
  // Cleared first, so a missing or unreadable file leaves the caller an empty list rather than an
  // earlier one.
  lines.clear();
  auto path = FindFileNoCase(folder, name);
  std::string contents;
  if (!path || !ReadWholeFile(*path, contents)) return false;
  lines = SplitLines(contents);
  return true;
}

bool LongListLess(const std::string& a, const std::string& b) {
  std::string lower_a = AsciiLower(a), lower_b = AsciiLower(b);
  if (lower_a != lower_b) return lower_a < lower_b;
  // Lines that differ only in case fall back to byte order, so "ABC" sorts before "abc" and equal
  // lowered texts still get a fixed order.
  return a < b;
}

size_t InsertSorted(std::vector<std::string>& lines, const std::string& text) {
  // upper_bound puts the new line after any line that compares equal, so a duplicate goes behind
  // its twin.
  auto at = std::upper_bound(lines.begin(), lines.end(), text, LongListLess);
  const size_t position = static_cast<size_t>(at - lines.begin());
  lines.insert(at, text);
  return position;
}

int FirstLineStartingWith(const std::vector<std::string>& lines, char letter) {
  if (!IsAsciiLetter(letter)) return -1;
  const std::string wanted = AsciiLower(std::string(1, letter));
  for (size_t k = 0; k < lines.size(); ++k) {
    if (!lines[k].empty() && AsciiLower(lines[k].substr(0, 1)) == wanted) {
      return static_cast<int>(k);
    }
  }
  return -1;
}

int SelectionAfterDelete(int deleted, size_t count) {
  if (count == 0) return -1;
  // Deleting row 4 of 5 leaves a count of 4, so the selection becomes 3, the new last line.
  return std::min(deleted, static_cast<int>(count) - 1);
}

bool SaveLongList(UiServices& ui, const std::filesystem::path& folder, const std::string& name,
                  const std::vector<std::string>& lines) {
  std::string error;
  if (SaveEntryLines(folder, name, lines, &error)) return true;
  ui.ShowMess("Failed writing " + PathText(folder / name) + "\n\r" + error);
  return false;
}

void LongList::Load() {
  LoadTextFileLines(folder_, name_, lines_);
  // The file may not be in this order, so it is sorted once on load; every later insert keeps the
  // order.
  std::stable_sort(lines_.begin(), lines_.end(), LongListLess);
}

int LongList::Add(const std::string& line) {
  // One line of the file, whoever hands the text over.
  size_t at = InsertSorted(lines_, OneLineCp1252(line));
  // A failed save is only reported; the line stays in the list and its position is still returned.
  SaveLongList(ui_, folder_, name_, lines_);
  return static_cast<int>(at);
}

int LongList::Delete(int row) {
  // A row outside the list changes nothing, saves nothing and comes back as given.
  if (row < 0 || row >= static_cast<int>(lines_.size())) return row;
  lines_.erase(lines_.begin() + row);
  SaveLongList(ui_, folder_, name_, lines_);
  return SelectionAfterDelete(row, lines_.size());
}

}  // namespace quillo
