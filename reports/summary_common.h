#pragma once
// What the state, world and county summaries share: the pass over the
// sighting file, the count lines with their dot leaders, the criteria line
// of the world and county titles, the one fixed sort order of their lines
// and the writing of their temporary text files.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/files/sighting_record.h"
#include "core/rules/dates.h"
#include "core/rules/record_criteria.h"
#include "reports/bird_columns.h"

namespace quillo {

class SightingFile;
class StoppableWork;
class UiServices;
struct AppState;
struct PrintOptType;
struct ReportInput;

// Every live record of a sighting file, one after the other. The summaries
// count distinct species per column, which does not depend on the order the
// records come in, so they read the file in record order: one straight pass
// instead of an index walk that jumps about the data file.
class SummarySightings {
 public:
  virtual ~SummarySightings() = default;
  // The next record; false at the end, or with `error` set when the file
  // cannot be read.
  virtual bool Next(SightingRecType& record, std::string& error) = 0;
};

// The open sighting file in record order; records on the free chain are
// passed over.
// With `work`, the pass asks it every so many records whether the user
// stopped it (Cancel on the busy window): it then ends with `error` saying
// that nothing was printed, and Stopped() says why.
class SightingFileScan : public SummarySightings {
 public:
  explicit SightingFileScan(SightingFile& sightings, StoppableWork* work = nullptr);
  bool Next(SightingRecType& record, std::string& error) override;
  bool Stopped() const { return stopped_; }

 private:
  SightingFile& sightings_;
  StoppableWork* work_;
  int64_t read_ = 0;
  bool stopped_ = false;
  int32_t next_ = 1;
  int32_t last_ = -1;
};

// Sightings held in memory (tests and benchmarks).
class SightingVector : public SummarySightings {
 public:
  explicit SightingVector(std::vector<SightingRecType> records) : records_(std::move(records)) {}
  bool Next(SightingRecType& record, std::string& error) override;
  // Fails the read of record `n` (1-based) with `error`.
  void FailAt(size_t n, std::string error) {
    fail_at_ = n;
    fail_error_ = std::move(error);
  }

 private:
  std::vector<SightingRecType> records_;
  size_t at_ = 0;
  size_t fail_at_ = 0;
  std::string fail_error_;
};

// What the three summaries test each record against: the date range or the
// season (also one that wraps the year end), then the criteria.
struct SummaryTest {
  int kind = 16;
  ReportCritType criteria;
  DateCodeType date_from = 0;
  DateCodeType date_to = 0;
  std::vector<int16_t> places;  // the place criterion's places (unused by the summaries)
  bool Passes(const SightingRecType& record) const;
};

// The records of a world or county pass that meet `test`, each handed to
// `tick` with its species' column; `species_total` gets the number of
// species counted. False with `error` set when the file fails or a counted
// record's species is not in the list (nothing is to be printed then).
template <typename Tick>
bool TickCountedRecords(const SpeciesColumns& species, SummarySightings& sightings,
                        const SummaryTest& test, int& species_total, std::string& error,
                        Tick tick) {
  std::vector<bool> counted(species.Count(), false);
  SightingRecType record;
  while (sightings.Next(record, error)) {
    if (!test.Passes(record)) continue;
    const int column = species.Column(record.species);
    if (column < 0) {
      error = "Unexpected end of MCL - WSum";
      return false;
    }
    counted[column] = true;
    tick(record, column);
  }
  species_total = static_cast<int>(std::count(counted.begin(), counted.end(), true));
  return error.empty();
}

// The test of a run: the criteria and the data set's date range.
SummaryTest MakeSummaryTest(const AppState& state, const ReportCritType& criteria, int kind);

// A name, filler dots up to `width` when it is shorter, 5 - d dots for a
// count of d digits, "." and the count: "Canada.............105".
std::string CountLine(const std::string& name, size_t width, int count);

// The criteria line under the world and county titles.
std::string SummaryCriteriaText(const ReportCritType& criteria);

// The fixed order of summary lines: Windows-1252 capitals compared byte by
// byte, whatever the locale; lines equal so are kept in byte order.
bool SummaryLineBefore(const std::string& a, const std::string& b);
void SortSummaryLines(std::vector<std::string>& lines);

// Writes `lines` (CR LF after each) as `file`, replacing an earlier one only
// when complete. False with `error` naming the file and the cause; no partial
// file is left behind.
bool WriteSummaryFile(const std::filesystem::path& file, const std::vector<std::string>& lines,
                      std::string& error);

// The report engine with the program's devices, the kind's viewer installed.
using SummaryPrint =
    std::function<bool(int kind, const ReportInput& input, const PrintOptType& options,
                       int32_t count, const std::string& title1, const std::string& title2)>;

// What the world and county passes say when the file fails.
struct SummaryPassTexts {
  std::string working;  // what the busy window says meanwhile
  std::string open_failed;
  std::string close_failed;  // said, and the run goes on
};

// The pass of a world or county summary: opens the sighting file, hands
// `count` its records and closes the file on every path, with the busy
// window up meanwhile. False after a message when the file cannot be opened,
// holds no record, or `count` stops with an error.
bool CountSummarySightings(SightingFile& sightings, UiServices& ui, const SummaryPassTexts& texts,
                           const std::function<bool(SummarySightings&, std::string&)>& count);

// Writes `lines` as `file` and hands it to `print`, before any destination,
// so the viewer, the printer, the preview and a text file all read this
// run's counts. False after a message naming the file when it could not be
// written (nothing is printed); `print_failed` is said when `print` answers
// false.
bool WriteAndPrintSummary(UiServices& ui, const std::filesystem::path& file,
                          const std::vector<std::string>& lines, const std::string& what,
                          const SummaryPrint& print, int kind, const PrintOptType& options,
                          int32_t count, const std::string& title1, const std::string& title2,
                          const std::string& print_failed);

}  // namespace quillo
