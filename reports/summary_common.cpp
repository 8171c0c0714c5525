/*
 * Gives the world and county passes their shared machinery. CountSummarySightings opens the
 * sighting file and hands a SightingFileScan to the caller's count, which pulls records through
 * Next until it answers false; once opened, the file is closed whatever the count's outcome. The
 * caller's lines, built with CountLine and ordered by SortSummaryLines, go to
 * WriteAndPrintSummary, which writes them before printing. SightingVector can stand in for the
 * scan with records held in memory.
 */
#include "reports/summary_common.h"

#include <algorithm>
#include <array>

#include "core/app_state.h"
#include "core/files/sighting_file.h"
#include "core/io/safe_replace.h"
#include "core/text/cp1252.h"
#include "core/ui/ui_services.h"
#include "core/ui/wait_stop.h"
#include "engine/isam.h"
#include "reports/checklist_report.h"
#include "reports/report_output.h"

namespace quillo {

// The date test runs first; a record must pass both it and the criteria.
bool SummaryTest::Passes(const SightingRecType& record) const {
  return ReportDateMatches(record.date, criteria, date_from, date_to) &&
         RecordMeetsCriteria(record, criteria, kind, places);
}

// The places stay empty, and the date range comes from the app state rather than from the
// criteria.
SummaryTest MakeSummaryTest(const AppState& state, const ReportCritType& criteria, int kind) {
  SummaryTest test;
  test.kind = kind;
  test.criteria = criteria;
  test.date_from = state.DateFrom;
  test.date_to = state.DateTo;
  return test;
}

namespace {
// The pass asks whether it was stopped once this many records were read, so
// the asking costs nothing beside the reading.
constexpr int64_t kRecordsBetweenStopChecks = 2048;
}  // namespace

SightingFileScan::SightingFileScan(SightingFile& sightings, StoppableWork* work)
    : sightings_(sightings), work_(work) {}

bool SightingFileScan::Next(SightingRecType& record, std::string& error) {
  // read_ is counted up after the test, so the first call asks, then every 2048th: calls 1, 2049,
  // 4097 and so on. A stop ends the pass with no record.
  if (work_ && read_++ % kRecordsBetweenStopChecks == 0 && work_->Stopped()) {
    stopped_ = true;
    error = kNothingPrinted;
    return false;
  }
  const engine::IsamFile file = sightings_.SightFile();
  // The last record number is fixed on the first call as FileLen less one; numbering starts at 1,
  // so the pass reads records 1 through that number.
  if (last_ < 0) {
    last_ = engine::FileLen(file) - 1;
    if (!engine::IsamOK) {
      error = "The sighting file " + sightings_.SightFileName() + " cannot be read (error " +
              std::to_string(engine::IsamError) + ").";
      return false;
    }
  }
  std::array<uint8_t, kSightingRecSize> bytes{};
  while (next_ <= last_) {
    const int32_t ref = next_++;
    engine::GetRec(file, ref, bytes);
    if (!engine::IsamOK) {
      error = "Record " + std::to_string(ref) + " of the sighting file " +
              sightings_.SightFileName() + " cannot be read (error " +
              std::to_string(engine::IsamError) + ").";
      return false;
    }
    record = UnpackSighting(bytes.data());
    if (record.link == 0) return true;  // not on the free chain
  }
  // Past the last record: false with `error` untouched, the plain end of the file.
  return false;
}

bool SightingVector::Next(SightingRecType& record, std::string& error) {
  if (at_ >= records_.size()) return false;
  // A fail_at_ of 0 means no failure. at_ is not advanced, so every later call fails the same way.
  if (fail_at_ != 0 && at_ + 1 == fail_at_) {
    error = fail_error_;
    return false;
  }
  record = records_[at_++];
  return true;
}

// Name "Canada", width 18 and count 105 give 12 filler dots, 2 more for the three digits, then "."
// and "105". A name at or over `width` gets no filler.
std::string CountLine(const std::string& name, size_t width, int count) {
  const std::string digits = std::to_string(count);
  std::string line = name;
  if (line.size() < width) line.append(width - line.size(), '.');
  if (digits.size() < 5) line.append(5 - digits.size(), '.');
  return line + "." + digits;
}

std::string SummaryCriteriaText(const ReportCritType& c) {
  // The date part is never empty, so every later part is joined to it with " ~ ".
  std::string text = c.date_set ? c.start_text + " to " + c.end_text : "All Dates";
  if (c.date_set && c.seasonal) text += " Seasonal";
  auto add = [&text](const std::string& part) { text += text.empty() ? part : " ~ " + part; };
  if (c.attributes_set) {
    std::string codes;
    // At most six attribute codes, each after "/", are joined and the result is cut to 18
    // characters.
    for (int k = 1; k <= std::clamp<int>(c.attribute_count, 0, 6); ++k)
      codes += "/" + c.attributes.Code(k);
    add(codes.substr(0, 18));
  }
  if (c.key_word_set) add(c.key_word);
  return text;
}

// "abc" sorts before "ABD" because C precedes D; "Ab" and "AB" match in capitals and length, so
// plain bytes decide and "AB" comes first.
bool SummaryLineBefore(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = UpperCp1252(static_cast<unsigned char>(a[i]));
    const unsigned char y = UpperCp1252(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

void SortSummaryLines(std::vector<std::string>& lines) {
  std::sort(lines.begin(), lines.end(), SummaryLineBefore);
}

bool WriteSummaryFile(const std::filesystem::path& file, const std::vector<std::string>& lines,
                      std::string& error) {
  // Read back by the report engine and the text-file copy, which take either
  // line end; CR LF keeps the file readable by the user's other programs.
  ReplaceOptions options;
  // No backup of the previous summary file is kept.
  options.keep_backup = false;
  const ReplaceResult result = ReplaceFile(
      file,
      [&lines](const ByteSink& sink) {
        for (const std::string& line : lines) {
          sink(line);
          sink("\r\n");
        }
        return true;
      },
      options);
  if (!result.saved) error = result.error;
  return result.saved;
}

bool CountSummarySightings(SightingFile& sightings, UiServices& ui, const SummaryPassTexts& texts,
                           const std::function<bool(SummarySightings&, std::string&)>& count) {
  ui.WaitOn(texts.working);
  // The count only reads: Cancel (or Esc) on the busy window stops it.
  StoppableWork work(ui, texts.working);
  if (!sightings.OpenSF()) {
    ui.WaitOff();
    ui.ShowMess(texts.open_failed);
    return false;
  }
  std::string error;
  bool counted = false;
  // An empty file gets its own message, and `count` is never called.
  if (engine::UsedRecs(sightings.SightFile()) <= 0) {
    error = "The Sighting File is empty";
  } else {
    SightingFileScan scan(sightings, &work);
    counted = count(scan, error);
  }
  // Closed on every path, also when the count stopped.
  const bool closed = sightings.CloseSF();
  ui.WaitOff();
  // A failed count shows only its own error; a failed close is then not reported.
  if (!counted) {
    ui.ShowMess(error);
    return false;
  }
  if (!closed) ui.ShowMess(texts.close_failed);
  return true;
}

bool WriteAndPrintSummary(UiServices& ui, const std::filesystem::path& file,
                          const std::vector<std::string>& lines, const std::string& what,
                          const SummaryPrint& print, int kind, const PrintOptType& options,
                          int32_t count, const std::string& title1, const std::string& title2,
                          const std::string& print_failed) {
  std::string error;
  if (!WriteSummaryFile(file, lines, error)) {
    ui.ShowMess("The " + what + " could not be written; nothing was printed.\n\r" + error);
    return false;
  }
  ReportInput input;
  input.file = file;
  // A print failure is reported but still answers true, since the file was written.
  if (!print(kind, input, options, count, title1, title2)) ui.ShowMess(print_failed);
  return true;
}

}  // namespace quillo
