#include "reports/page_texts.h"

#include "core/text/line_wrap.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"

namespace quillo {

bool TextLineReader::Open(const std::filesystem::path& file) {
  file_ = file;
  in_.open(file, std::ios::binary);
  if (!in_) {
    failure_ = "Could not open " + PathText(file) + " to print it.";
    return false;
  }
  return true;
}

bool TextLineReader::AtEnd() {
  return !in_.is_open() || in_.peek() == std::char_traits<char>::eof();
}

bool TextLineReader::Next(std::string& line) {
  if (!in_.is_open()) return false;
  if (!std::getline(in_, line)) {
    if (in_.bad()) failure_ = "Reading " + PathText(file_) + " failed; the report stopped.";
    return false;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// A note line's own line end (older notes carry one) is not a character of
// the line; a break or control byte inside it prints as a blank.
namespace {
std::string WithoutTrailingLineEnds(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return line;
}
}  // namespace

std::vector<std::string> PrintedNoteLines(const ReportCanvas& canvas,
                                          const std::vector<std::string>& lines, double left) {
  const double room = canvas.SectionRight() - left;
  auto fits = [&](const std::string& text) { return canvas.TextWidth(text) <= room + 1e-9; };
  std::vector<std::string> printed;
  for (const std::string& line : lines)
    for (std::string& part :
         WrapAtBlanks(OneLineText(ExpandTabs(WithoutTrailingLineEnds(line))), fits))
      printed.push_back(std::move(part));
  return printed;
}

bool NoteLinesPages::PrintPage(ReportCanvas& canvas) {
  const double left = canvas.SectionLeft() + 1.5;
  if (!wrapped_) {
    lines_ = PrintedNoteLines(canvas, lines_, left);
    wrapped_ = true;
  }
  canvas.ClearTabs();
  canvas.SetTab(left, Justify::kLeft, 0);
  while (next_ < lines_.size() && canvas.LinesLeft() > 0) {
    canvas.PrintLn("\t" + lines_[next_]);
    ++next_;
  }
  return next_ < lines_.size();
}

TextFilePages::TextFilePages(const std::filesystem::path& file, bool trip_rules)
    : trip_rules_(trip_rules) {
  opened_ = reader_.Open(file);
  if (!opened_) failure_ = reader_.Failure();
}

bool TextFilePages::PrintPage(ReportCanvas& canvas) {
  if (!opened_) return false;
  const double left = canvas.SectionLeft() + 1;
  auto plain_tab = [&] {
    canvas.ClearTabs();
    canvas.SetTab(left, Justify::kLeft, 0);
  };
  plain_tab();
  std::string line;
  while (canvas.LinesLeft() > 0) {
    if (rule_pending_) {
      // The second line of a rule: a tab with only its top line drawn.
      canvas.ClearTabs();
      TabStop tab;
      tab.left = left;
      tab.width = 4;
      tab.box_top = true;
      canvas.SetTab(tab);
      canvas.PrintLn("\t ");
      plain_tab();
      rule_pending_ = false;
      continue;
    }
    if (!reader_.Next(line)) {
      failure_ = reader_.Failure();
      reader_.Close();
      return false;
    }
    if (trip_rules_ && !line.empty() && line[0] == '-') {
      canvas.PrintLn("\t ");
      rule_pending_ = true;
      continue;
    }
    // The file's own tabs are blanks to the next stop: a tab of the canvas
    // past its last stop would be lost.
    canvas.PrintLn("\t" + ExpandTabs(line));
  }
  if (!rule_pending_ && reader_.AtEnd()) {
    reader_.Close();
    return false;
  }
  return true;
}

}  // namespace quillo
