#pragma once
// The long attribute and key-word lists: plain text files of one entry a
// line, kept sorted alphabetically, with no fixed length. Also the line
// reading the small tables share.
#include <filesystem>
#include <string>
#include <vector>

namespace quillo {

class UiServices;

// The lines of `name` in `folder` (found whatever its case); false when the
// file is missing or cannot be read.
bool LoadTextFileLines(const std::filesystem::path& folder, const std::string& name,
                       std::vector<std::string>& lines);

// Alphabetical as a sorted list box shows it: letter case aside first.
bool LongListLess(const std::string& a, const std::string& b);
// Puts `text` into the sorted `lines`; returns its position.
size_t InsertSorted(std::vector<std::string>& lines, const std::string& text);
// The first line whose first character is `letter` in either case; -1 when
// none (or when `letter` is not A-Z).
int FirstLineStartingWith(const std::vector<std::string>& lines, char letter);
// Where the selection goes after line `deleted` was removed: the same place,
// or the new last line; -1 when the list is empty.
int SelectionAfterDelete(int deleted, size_t count);

// Rewrites a long list (CR LF lines, through the safe replace); a failure is
// told through `ui`, naming the file.
bool SaveLongList(UiServices& ui, const std::filesystem::path& folder, const std::string& name,
                  const std::vector<std::string>& lines);

// One long list file as a dialog keeps it: loaded sorted, and saved again
// after every change.
class LongList {
 public:
  LongList(UiServices& ui, std::filesystem::path folder, std::string name)
      : ui_(ui), folder_(std::move(folder)), name_(std::move(name)) {}
  // The file's lines, sorted; empty when the file is missing.
  void Load();
  // Adds a line and saves; returns its position.
  int Add(const std::string& line);
  // Deletes line `row` (when there is one) and saves; returns the line to
  // select next, -1 when the list is empty.
  int Delete(int row);
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  UiServices& ui_;
  std::filesystem::path folder_;
  std::string name_;
  std::vector<std::string> lines_;
};

}  // namespace quillo
