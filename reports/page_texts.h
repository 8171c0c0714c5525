#pragma once
// Page bodies that print lines: a field note (kind 17), the duplicate
// records (12), the trip log (19), and the line reader the summary pages
// share.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "reports/page_frame.h"

namespace quillo {

// Reads a text file line by line (CR LF or LF ends); a read that fails
// before the end names the file in Failure().
class TextLineReader {
 public:
  bool Open(const std::filesystem::path& file);
  // False at the end or on a failure.
  bool Next(std::string& line);
  bool AtEnd();
  void Close() { in_.close(); }
  const std::string& Failure() const { return failure_; }

 private:
  std::filesystem::path file_;
  std::ifstream in_;
  std::string failure_;
};

// The printed lines of a field note whose lines start `left` inches from
// the page's edge in the canvas's font: tabs turned into blanks, and a line
// wider than the room left to the right margin wrapped at its blanks.
std::vector<std::string> PrintedNoteLines(const ReportCanvas& canvas,
                                          const std::vector<std::string>& lines, double left);

class NoteLinesPages : public PageBody {
 public:
  explicit NoteLinesPages(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  bool PrintPage(ReportCanvas& canvas) override;

 private:
  std::vector<std::string> lines_;
  bool wrapped_ = false;
  size_t next_ = 0;
};

class TextFilePages : public PageBody {
 public:
  // `trip_rules`: lines beginning with "-" print as a 4-inch rule.
  TextFilePages(const std::filesystem::path& file, bool trip_rules);
  bool PrintPage(ReportCanvas& canvas) override;

 private:
  TextLineReader reader_;
  bool trip_rules_;
  bool opened_ = false;
  bool rule_pending_ = false;
};

}  // namespace quillo
