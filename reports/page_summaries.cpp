/*
 * Prints three kinds of summary files onto report pages, reading them line by line. Each PrintPage
 * fills the page until no lines are left and returns true while the file has more. Lines starting
 * with "-" are headings, and the other lines split at their dot leaders into a name and a count.
 * The state and county pages hold a line that did not fit in carried_ for the next page. The state
 * summary also repeats its column headings at set page lines until an empty line ends its detail
 * part.
 */
#include "reports/page_summaries.h"

#include <array>

#include "core/text/text_helpers.h"

namespace quillo {

namespace {

std::string Cut(const std::string& text, size_t max) {
  return text.size() > max ? text.substr(0, max) : text;
}

// Tab offsets in inches from the section's left edge; name_width and heading are the third SetTab
// argument for the name and heading tabs.
struct SummaryTabs {
  double name, name_width, count, heading;
};

// Tab positions from the section's left edge by font size.
SummaryTabs WorldTabs(int size) {
  // Rows go by font size: size 11 takes the row for 12 and below.
  if (size <= 10) return {3.125, 0, 4.5, 1.375};
  if (size <= 12) return {3.0, 0, 4.625, 1.625};
  if (size <= 14) return {2.875, 0, 4.75, 1.875};
  if (size <= 16) return {2.75, 0, 4.875, 2.125};
  return {2.625, 0, 5.0, 2.375};
}

SummaryTabs CountyTabs(int size) {
  if (size <= 10) return {2.5, 2.0, 5.0, 1.375};
  if (size <= 12) return {2.0, 2.5, 4.9, 1.625};
  if (size <= 14) return {1.75, 3.0, 5.2, 1.7};
  if (size <= 16) return {1.5, 3.2, 5.3, 2.0};
  return {1.25, 3.8, 5.6, 2.4};
}

// A heading is centred when its fifth character is a blank or "A".
bool HeadingCentred(const std::string& heading) {
  return heading.size() >= 5 && (heading[4] == ' ' || heading[4] == 'A');
}

}  // namespace

// Drops the first two characters and two of the last three: "--ABC**!" gives "ABC!".
std::string SummaryHeadingText(const std::string& line) {
  std::string text = line.size() > 2 ? line.substr(2) : "";
  if (text.size() >= 3) text.erase(text.size() - 3, 2);
  return text;
}

void SplitSummaryLine(const std::string& line, size_t name_max, size_t count_max, std::string& name,
                      std::string& count) {
  // The name runs up to the first "..", and the count follows the last ".". "Texas .... 42" gives
  // "Texas " and " 42". A line without ".." is all name, and one without "." has no count.
  const size_t leaders = line.find("..");
  name = Cut(line.substr(0, leaders), name_max);
  const size_t last = line.rfind('.');
  count = last == std::string::npos ? "" : Cut(line.substr(last + 1), count_max);
}

StateSummaryPages::StateSummaryPages(const std::filesystem::path& file, bool plain, bool indent)
    : plain_(plain), indent_(indent ? std::string(10, ' ') : std::string()) {
  opened_ = reader_.Open(file);
  if (!opened_) {
    failure_ = reader_.Failure();
    return;
  }
  // Lines 1 to 5 are the file's head; 4 and 5 are the column headings.
  std::string line;
  // A short file leaves the headings it did not reach empty.
  for (int i = 1; i <= 5 && reader_.Next(line); ++i) {
    if (i == 4) heading1_ = line;
    if (i == 5) heading2_ = line;
  }
  if (!reader_.Failure().empty()) failure_ = reader_.Failure();
}

bool StateSummaryPages::PrintPage(ReportCanvas& canvas) {
  if (!opened_) return false;
  canvas.SetBold(true);
  canvas.ClearTabs();
  canvas.SetTab(canvas.SectionLeft(), Justify::kLeft, 7.5);
  // The headings repeat at the first body line and about a third and two
  // thirds down the page (line numbers counted with the three header lines).
  const int x = canvas.LinesLeft() / 3 + 4;
  const int y = 2 * x - 4;
  std::string line;
  while (canvas.LinesLeft() > 0) {
    if (carried_) {
      line = *carried_;
      carried_.reset();
    } else if (!reader_.Next(line)) {
      failure_ = reader_.Failure();
      reader_.Close();
      canvas.SetBold(false);
      return false;
    }
    if (!plain_) {
      if (line.empty()) {
        // The detail part ends: the rest prints plainly after its head.
        plain_ = true;
        std::string skipped;
        for (int i = 0; i < 3 && reader_.Next(skipped); ++i) {
        }
        break;
      }
      const int page_line = canvas.LineNum() + 3;
      if (page_line == 4 || page_line == x || page_line == y) {
        // The two headings and the line need three lines; otherwise the line waits for the next
        // page.
        if (canvas.LinesLeft() < 3) {
          carried_ = line;
          break;
        }
        canvas.PrintLn("\t" + indent_ + heading1_);
        canvas.PrintLn("\t" + indent_ + heading2_);
      }
    }
    canvas.PrintLn("\t" + indent_ + line);
  }
  canvas.SetBold(false);
  // Done only when no line is carried and the file is used up.
  if (!carried_ && reader_.AtEnd()) {
    reader_.Close();
    return false;
  }
  return true;
}

WorldSummaryPages::WorldSummaryPages(const std::filesystem::path& file) {
  opened_ = reader_.Open(file);
  if (!opened_) failure_ = reader_.Failure();
}

bool WorldSummaryPages::PrintPage(ReportCanvas& canvas) {
  if (!opened_) return false;
  const SummaryTabs tabs = WorldTabs(static_cast<int>(canvas.Font().size));
  const double left = canvas.SectionLeft();
  std::string line;
  while (canvas.LinesLeft() > 0) {
    if (!reader_.Next(line)) {
      failure_ = reader_.Failure();
      return false;
    }
    canvas.ClearTabs();
    if (!line.empty() && line[0] == '-') {
      const std::string heading = SummaryHeadingText(line);
      if (HeadingCentred(heading))
        canvas.SetTab(left + tabs.name, Justify::kCenter, tabs.heading);
      else
        canvas.SetTab(left + tabs.name, Justify::kLeft, 0);
      canvas.PrintLn("\t" + heading);
      continue;
    }
    canvas.SetTab(left + tabs.name, Justify::kLeft, 0);
    canvas.SetTab(left + tabs.count, Justify::kRight, 0);
    std::string name, count;
    // Name and count are each cut to 28 characters.
    SplitSummaryLine(line, 28, 28, name, count);
    canvas.PrintLn("\t" + OneLineText(name) + "\t" + count);
  }
  return !reader_.AtEnd();
}

CountySummaryPages::CountySummaryPages(const std::filesystem::path& file) {
  opened_ = reader_.Open(file);
  if (!opened_) failure_ = reader_.Failure();
}

bool CountySummaryPages::PrintPage(ReportCanvas& canvas) {
  if (!opened_) return false;
  const SummaryTabs tabs = CountyTabs(static_cast<int>(canvas.Font().size));
  const double left = canvas.SectionLeft();
  std::string line;
  while (canvas.LinesLeft() > 0) {
    if (carried_) {
      line = *carried_;
      carried_.reset();
    } else if (!reader_.Next(line)) {
      failure_ = reader_.Failure();
      return false;
    }
    canvas.ClearTabs();
    canvas.SetTab(left + tabs.name, Justify::kLeft, tabs.name_width);
    canvas.SetTab(left + tabs.count, Justify::kRight, 0);
    if (!line.empty() && line[0] == '-') {
      // A heading takes its empty line before and, ending its line, one after.
      if (canvas.LinesLeft() < 3) {
        carried_ = line;
        return true;
      }
      canvas.NewLine();
      const std::string heading = SummaryHeadingText(line);
      canvas.ClearTabs();
      if (HeadingCentred(heading))
        canvas.SetTab(left + tabs.name + 0.6, Justify::kCenter, tabs.heading);
      else
        canvas.SetTab(left + tabs.name, Justify::kLeft, 0);
      // A heading containing "TICKS" does not end its line, so what prints next continues on it.
      if (heading.find("TICKS") != std::string::npos) {
        canvas.Print("\t" + heading);
      } else {
        canvas.PrintLn("\t" + heading);
        canvas.NewLine();
      }
      continue;
    }
    std::string name, count;
    SplitSummaryLine(line, 80, 5, name, count);
    name += " ";
    while (name.size() + 2 <= 80) name += ". ";
    canvas.PrintTab(Cut(name, 80));
    canvas.PrintLn("\t" + count);
  }
  // A carried heading still needs a page even when the file is used up.
  return carried_.has_value() || !reader_.AtEnd();
}

}  // namespace quillo
