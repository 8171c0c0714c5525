/*
 * Writes and reads the restorer's report file and its parts. Folder names are escaped so each fits
 * on one line, and unescaped again on reading. Each run gets a word of its own, so a report is
 * taken only when it names that run. Each folder is kept once, at its latest place in the list.
 * Reading the file always removes it, so a report is never seen twice.
 */
#include "exchange/restorer_report.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>

#include "core/io/text_lines.h"
#include "core/text/path_text.h"

namespace quillo {

namespace fs = std::filesystem;

namespace {

constexpr char kHeading[] = "QUILLO RESTORER REPORT";
constexpr char kRunWord[] = "RUN ";
constexpr char kRestoredWord[] = "RESTORED ";
constexpr char kFailedWord[] = "FAILED ";

// A folder name may hold any byte but NUL; one line must hold it whole.
std::string EscapedFolder(const std::string& folder) {
  // Only "%", CR and LF change. Every other byte, a space or non-ASCII byte included, is kept as
  // it is.
  std::string text;
  for (char c : folder) {
    if (c == '%') {
      text += "%25";
    } else if (c == '\r') {
      text += "%0D";
    } else if (c == '\n') {
      text += "%0A";
    } else {
      text += c;
    }
  }
  return text;
}

std::optional<std::string> UnescapedFolder(const std::string& text) {
  std::string folder;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      folder += text[i];
      continue;
    }
    // Near the end of the text this takes fewer than two characters, so a "%" at the very end
    // fails to match and refuses the line. Lowercase codes are refused too.
    const std::string code = text.substr(i + 1, 2);
    if (code == "25") {
      folder += '%';
    } else if (code == "0D") {
      folder += '\r';
    } else if (code == "0A") {
      folder += '\n';
    } else {
      return std::nullopt;
    }
    // Skips the two code characters; the loop's own step then moves past the "%".
    i += 2;
  }
  // A folder that is empty or not absolute makes the whole line, and so the whole report, invalid.
  if (folder.empty() || folder.front() != '/') return std::nullopt;
  return folder;
}

}  // namespace

bool SameFolder(const fs::path& a, const fs::path& b) {
  // Equal spellings need no file-system call. Otherwise `equivalent` compares what is on disk, and
  // any error from it, such as a missing path, counts as not the same folder.
  if (a == b) return true;
  std::error_code error;
  return fs::equivalent(a, b, error);
}

std::string NewRestorerRun() {
  std::random_device random;
  const auto now = std::chrono::system_clock::now().time_since_epoch().count();
  char text[80];
  // The process id in decimal, the clock count in hex, then two random 32-bit values as 8 hex
  // digits each.
  std::snprintf(text, sizeof text, "%ld-%llx-%08x%08x", static_cast<long>(::getpid()),
                static_cast<unsigned long long>(now), random(), random());
  return text;
}

void NoteReportedFolder(RestorerReport& report, const fs::path& folder, bool restored) {
  std::vector<ReportedFolder>& folders = report.folders;
  for (auto it = folders.begin(); it != folders.end(); ++it) {
    // Only the first match is taken out. This is enough because every entry is added through this
    // function, so a folder is listed at most once.
    if (SameFolder(it->folder, folder)) {
      folders.erase(it);
      break;
    }
  }
  std::error_code error;
  fs::path absolute = fs::absolute(folder, error);
  // If `absolute` fails, the folder is kept as given, without normalizing.
  if (!error) absolute = absolute.lexically_normal();
  // Drops a trailing separator: "/data/set/" normalizes with an empty file name and becomes
  // "/data/set". "/" has no relative part and stays as it is.
  if (!absolute.has_filename() && absolute.has_relative_path()) absolute = absolute.parent_path();
  folders.push_back({error ? folder : absolute, restored});
}

std::string RestorerReportText(const RestorerReport& report) {
  std::vector<std::string> lines = {kHeading, kRunWord + report.run};
  for (const ReportedFolder& entry : report.folders)
    lines.push_back((entry.restored ? kRestoredWord : kFailedWord) +
                    EscapedFolder(entry.folder.string()));
  return JoinLinesCrlf(lines);
}

std::optional<RestorerReport> ParseRestorerReport(const std::string& text, const std::string& run) {
  const std::vector<std::string> lines = SplitLines(text);
  // An empty run never matches, so a report without a run word is always refused.
  if (run.empty() || lines.size() < 2 || lines[0] != kHeading || lines[1] != kRunWord + run)
    return std::nullopt;
  RestorerReport report;
  report.run = run;
  for (size_t i = 2; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    bool restored = false;
    std::string rest;
    if (line.rfind(kRestoredWord, 0) == 0) {
      restored = true;
      // `sizeof` counts the NUL, so minus 1 gives the word's length: 9 for "RESTORED ", 7 for
      // "FAILED ".
      rest = line.substr(sizeof kRestoredWord - 1);
    } else if (line.rfind(kFailedWord, 0) == 0) {
      rest = line.substr(sizeof kFailedWord - 1);
    } else {
      // One unknown line makes the whole report invalid rather than being skipped.
      return std::nullopt;
    }
    std::optional<std::string> folder = UnescapedFolder(rest);
    if (!folder) return std::nullopt;
    report.folders.push_back({*folder, restored});
  }
  return report;
}

ReplaceResult WriteRestorerReport(const fs::path& file, const RestorerReport& report,
                                  const ReplaceFileCalls* calls) {
  ReplaceOptions options;
  options.keep_backup = false;  // a report of the run under way only
  options.calls = calls;
  return ReplaceFile(file, RestorerReportText(report), options);
}

std::optional<RestorerReport> TakeRestorerReport(const fs::path& file, const std::string& run) {
  std::string text;
  std::error_code error;
  const bool read = fs::is_regular_file(file, error) && ReadWholeFile(file, text);
  // `symlink_status` removes a link itself, never its target. A directory of that name is left
  // alone. The file goes even when it was unreadable or another run's.
  if (!fs::is_directory(fs::symlink_status(file, error))) fs::remove(file, error);
  if (!read) return std::nullopt;
  return ParseRestorerReport(text, run);
}

}  // namespace quillo
