#pragma once
// The restorer's report to quillo, which started it: every folder the
// restorer restored into during the run, not only the one it was started on
// (its exit code speaks of that one alone). Quillo names the file and the
// run on the restorer's command line, removes any file of that name before
// the start, and reads and removes it once the restorer has ended; the
// restorer rewrites it whole (safe replace) after each restore that changed
// a folder, so that it is current whenever the restorer ends.
//
// "RESTORER.END", text, CR LF line ends:
//
//   line      holds
//   1         "QUILLO RESTORER REPORT"
//   2         "RUN " + the run quillo gave on the command line
//   3, ...    "RESTORED " + folder   the last restore that changed it succeeded
//             "FAILED " + folder     the last restore that may have changed it failed
//
// Folders are absolute paths with "%" written "%25", CR "%0D" and LF "%0A",
// one line each, in the order of their last change. A report of another run,
// or with any other line, is no report of this run and is ignored.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/io/safe_replace.h"

namespace quillo {

struct ReportedFolder {
  std::filesystem::path folder;
  bool restored = false;  // false: the restore that may have changed it failed
  bool operator==(const ReportedFolder&) const = default;
};

struct RestorerReport {
  std::string run;
  std::vector<ReportedFolder> folders;
};

// The command line's asking for a report: after the data-set folder, this
// word, the report file and the run.
inline constexpr char kReportArgument[] = "--report";

struct ReportRequest {
  std::filesystem::path file;
  std::string run;
};

// A new run: the process, the time and random bits, so that a report left
// by an earlier run or written by anything else never matches it.
std::string NewRestorerRun();

// Whether `a` and `b` name one folder, however spelled.
bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b);

// Notes the folder's last change, in place of an earlier one of the same
// folder (however spelled), at the end of the list.
void NoteReportedFolder(RestorerReport& report, const std::filesystem::path& folder, bool restored);

std::string RestorerReportText(const RestorerReport& report);
// The report of `run` in `text`; nothing when it is another run's or not a
// report.
std::optional<RestorerReport> ParseRestorerReport(const std::string& text, const std::string& run);

// Writes the report whole as `file`.
ReplaceResult WriteRestorerReport(const std::filesystem::path& file, const RestorerReport& report,
                                  const ReplaceFileCalls* calls = nullptr);
// Reads the report of `run` from `file` and removes the file, whatever it
// held; nothing when it is missing, unreadable or not the report of `run`.
std::optional<RestorerReport> TakeRestorerReport(const std::filesystem::path& file,
                                                 const std::string& run);

}  // namespace quillo
