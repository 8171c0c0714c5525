#pragma once
// "REPORTS.STO" of the data-set folder: report set-ups stored under a name,
// 311-byte records in the order they were stored, at most 100.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/rules/dates.h"
#include "core/rules/record_criteria.h"
#include "core/ui/ui_services.h"

namespace quillo {

constexpr size_t kStoredReportSize = 311;
constexpr size_t kMaxStoredReports = 100;
constexpr const char* kStoredReportsFileName = "REPORTS.STO";

// What Load says before anything is stored, with the way to store one.
inline constexpr char kNoReportsStored[] =
    "You have no reports stored - set up the report and click Store to keep it under a name; "
    "Load then brings it back.";

struct StoredReportType {
  std::string name;  // up to 36 characters; compared exactly
  uint8_t kind = 6;
  ReportCritType criteria;
  DateRecType from_date;  // empty unless the criteria carry dates
  DateRecType to_date;    // kind 11: its day field holds the day count
  int16_t checklist_place = 0;
  bool this_year = false;
  bool last_year = false;

  bool operator==(const StoredReportType&) const = default;
};

// The kinds a set-up can be stored for: 3..11, 13, 14, 16 and 20.
bool IsStorableReportKind(int kind);

void PackStoredReport(const StoredReportType& report, uint8_t* out);
// Unpacks one record. A record whose kind is not a storable one, or whose
// kind-11 day count lies outside 1..12, is refused: the answer is empty and
// `error` names the field. Lengths and counts are clamped as the criteria's
// unpacking does.
std::optional<StoredReportType> UnpackStoredReport(const uint8_t* in, std::string* error);

// Version 4 and 5 data sets kept 287-byte set-ups: the name (0, 37 bytes),
// the kind (37), the older 149-byte criteria block (38, kOldReportCritSize),
// the two date records (187, 235), the invoked checklist's place (283) and
// the two flags (285, 286). Read as stored: the kind is checked when the
// converted set-up is loaded.
constexpr size_t kOldStoredReportSize = 287;
StoredReportType UnpackOldStoredReport(const uint8_t* in);
// A whole old "REPORTS.STO" in the current layout, for the data-set
// converter. False, with `error` naming `file_name`, when the old bytes are
// not a whole number of set-ups.
bool ConvertOldStoredReports(std::string_view old_bytes, std::string& out, std::string& error,
                             const std::string& file_name = kStoredReportsFileName);

// The records of the file as they are stored, each kept whole so that a
// rewrite keeps records it cannot interpret byte for byte.
struct StoredReportFile {
  std::vector<std::string> records;  // kStoredReportSize bytes each
  // Bytes after the last whole record: a damaged end, written back as it
  // was so that a rewrite never drops what may yet be recovered.
  std::string tail;

  std::string NameAt(size_t k) const;
  // The first record of that name, or -1.
  int Find(const std::string& name) const;
  // The names, sorted, as the selection list shows them.
  std::vector<std::string> SortedNames() const;
};

std::filesystem::path StoredReportsPath(const std::filesystem::path& folder);

enum class StoredReportsRead { kRead, kNoFile, kFailed };
// Reads every record of the file, however many it holds, and keeps the
// bytes of a trailing partial record in `tail`. An empty file is deleted, as
// an emptied store leaves it, and answers kNoFile; a file shorter than one
// record is kept and answers kRead with no record.
StoredReportsRead ReadStoredReports(const std::filesystem::path& folder, StoredReportFile& file,
                                    std::string* error);
// What the user is told of a file that ends in a partial record; empty when
// it does not.
std::string StoredReportsTailMessage(const std::filesystem::path& folder,
                                     const StoredReportFile& file);
// Rewrites the file whole through the safe replace, its damaged tail last;
// the previous file is kept as "REPORTS.BKP".
bool WriteStoredReports(const std::filesystem::path& folder, const StoredReportFile& file,
                        std::string* error);

// Stores `report` under its name: asks before overwriting a record of that
// name, refuses a new name when the file holds 100 set-ups. True when the
// file now holds it; every refusal and failure is told to the user, and so
// is a replacement (`replaced` then set: the caller says nothing more).
bool StoreReport(const std::filesystem::path& folder, const StoredReportType& report,
                 UiServices& ui, bool* replaced = nullptr);
// Removes the first record of that name and rewrites the file at once.
bool DeleteStoredReport(const std::filesystem::path& folder, const std::string& name,
                        UiServices& ui);

// The selection dialog's part: shows the sorted names and answers the chosen
// one, or nothing on Cancel. `remove` is called for Delete, asks the user
// first and answers whether the name went.
class StoredReportPicker {
 public:
  virtual ~StoredReportPicker() = default;
  virtual std::optional<std::string> Pick(
      std::vector<std::string> names, const std::function<bool(const std::string&)>& remove) = 0;
};

// Load mode: lets the user choose a stored set-up. False with a message when
// there is none, the file cannot be read, the user cancels or the chosen
// record is damaged.
bool LoadStoredReport(const std::filesystem::path& folder, StoredReportPicker& picker,
                      UiServices& ui, StoredReportType& report);

}  // namespace quillo
