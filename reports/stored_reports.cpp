/*
 * Keeps stored report set-ups in a file of fixed-size records, each held as its raw bytes in
 * `StoredReportFile` and unpacked only when it is loaded. Reading splits the file into whole
 * records and a tail that is written back as it was; writing joins them again and replaces the
 * file through `ReplaceFileSafely`. `StoreReport`, `DeleteStoredReport` and `LoadStoredReport`
 * each read the file afresh, change the record list and rewrite it whole. Unpacking refuses a
 * record whose kind is not a storable report, or whose day count is out of range. Old 314-byte
 * set-ups are repacked by the converter.
 */
#include "reports/stored_reports.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "core/io/safe_replace.h"
#include "core/text/bytes.h"
#include "core/text/path_text.h"
#include "reports/stored_setup_names.h"

namespace quillo {

namespace {
// Record layout: a 37-byte name, one kind byte, the criteria block from 38 up to 211, two 48-byte
// date records, a 16-bit checklist place at 307, and two flag bytes.
constexpr size_t kNameOffset = 0;
constexpr size_t kKindOffset = 37;
constexpr size_t kCritOffset = 38;
constexpr size_t kFromDateOffset = 211;
constexpr size_t kToDateOffset = 259;
constexpr size_t kChecklistPlaceOffset = 307;
constexpr size_t kThisYearOffset = 309;
constexpr size_t kLastYearOffset = 310;
// For this kind the criteria's `end` holds a day count, which must be 1 to 12.
constexpr int kDayCountKind = 11;

const uint8_t* Bytes(const std::string& record) {
  return reinterpret_cast<const uint8_t*>(record.data());
}
}  // namespace

// Kinds 3 to 11, 13, 14, 16 and 20; kind 12 and every other value are refused when unpacked.
bool IsStorableReportKind(int kind) {
  return (kind >= 3 && kind <= 11) || kind == 13 || kind == 14 || kind == 16 || kind == 20;
}

void PackStoredReport(const StoredReportType& r, uint8_t* out) {
  // Zero fill leaves every byte not written below, such as the rest of the name field, as zero.
  std::fill(out, out + kStoredReportSize, uint8_t{0});
  PutShortString(out + kNameOffset, 36, r.name);
  out[kKindOffset] = r.kind;
  // Unlike the listing set-ups, both date records are packed whatever `date_set` holds.
  PackReportCrit(r.criteria, out + kCritOffset);
  PackDateRec(r.from_date, out + kFromDateOffset);
  PackDateRec(r.to_date, out + kToDateOffset);
  PutI16(out + kChecklistPlaceOffset, r.checklist_place);
  out[kThisYearOffset] = r.this_year;
  out[kLastYearOffset] = r.last_year;
}

// The name and kind are read before any check, so the refusal message can name the set-up; a bad
// kind stops before the rest is unpacked.
std::optional<StoredReportType> UnpackStoredReport(const uint8_t* in, std::string* error) {
  StoredReportType r;
  r.name = GetShortString(in + kNameOffset, 36);
  r.kind = in[kKindOffset];
  auto refuse = [&](const std::string& why) -> std::optional<StoredReportType> {
    if (error) *error = "The stored report \"" + r.name + "\" is damaged: " + why;
    return std::nullopt;
  };
  if (!IsStorableReportKind(r.kind))
    return refuse("its report kind " + std::to_string(r.kind) + " is not one of the reports.");
  r.criteria = UnpackReportCrit(in + kCritOffset);
  r.from_date = UnpackDateRec(in + kFromDateOffset);
  r.to_date = UnpackDateRec(in + kToDateOffset);
  r.checklist_place = GetI16(in + kChecklistPlaceOffset);
  r.this_year = in[kThisYearOffset] != 0;
  r.last_year = in[kLastYearOffset] != 0;
  // Checked only for kind 11 with a date range: an `end` of 13 or of 0 is refused.
  if (r.kind == kDayCountKind && r.criteria.date_set && (r.criteria.end < 1 || r.criteria.end > 12))
    return refuse("its day count " + std::to_string(r.criteria.end) + " is not 1 to 12.");
  return r;
}

// The old criteria block ends 24 bytes earlier, so the dates, place and flags sit at 187, 235,
// 283, 285 and 286.
StoredReportType UnpackOldStoredReport(const uint8_t* in) {
  StoredReportType r;
  r.name = GetShortString(in, 36);
  r.kind = in[37];
  r.criteria = UnpackOldReportCrit(in + 38);
  r.from_date = UnpackDateRec(in + 187);
  r.to_date = UnpackDateRec(in + 235);
  r.checklist_place = GetI16(in + 283);
  r.this_year = in[285] != 0;
  r.last_year = in[286] != 0;
  return r;
}

bool ConvertOldStoredReports(std::string_view old_bytes, std::string& out, std::string& error,
                             const std::string& file_name) {
  if (old_bytes.size() % kOldStoredReportSize != 0) {
    error = file_name + " is not a whole number of " + std::to_string(kOldStoredReportSize) +
            "-byte records (" + std::to_string(old_bytes.size()) + " bytes).";
    return false;
  }
  const size_t count = old_bytes.size() / kOldStoredReportSize;
  out.assign(count * kStoredReportSize, '\0');
  // Old records are repacked without the kind check; a bad kind is refused only when that set-up
  // is loaded.
  for (size_t k = 0; k < count; ++k)
    PackStoredReport(UnpackOldStoredReport(reinterpret_cast<const uint8_t*>(old_bytes.data()) +
                                           k * kOldStoredReportSize),
                     reinterpret_cast<uint8_t*>(out.data()) + k * kStoredReportSize);
  return true;
}

// The name is read straight from the raw bytes, so finding or listing a set-up never needs a full
// unpack.
std::string StoredReportFile::NameAt(size_t k) const {
  return GetShortString(Bytes(records[k]) + kNameOffset, 36);
}

// Exact match, case included; the first match wins, and -1 means none.
int StoredReportFile::Find(const std::string& name) const {
  for (size_t k = 0; k < records.size(); ++k)
    if (NameAt(k) == name) return static_cast<int>(k);
  return -1;
}

std::vector<std::string> StoredReportFile::SortedNames() const {
  std::vector<std::string> names;
  for (size_t k = 0; k < records.size(); ++k) names.push_back(NameAt(k));
  // `std::sort` on strings orders by character code, so case changes the order.
  std::sort(names.begin(), names.end());
  return names;
}

std::filesystem::path StoredReportsPath(const std::filesystem::path& folder) {
  return folder / kStoredReportsFileName;
}

StoredReportsRead ReadStoredReports(const std::filesystem::path& folder, StoredReportFile& file,
                                    std::string* error) {
  file.records.clear();
  const auto path = StoredReportsPath(folder);
  std::error_code ec;
  // A missing file is not an error; if `exists` itself fails, it is also treated as no file.
  if (!std::filesystem::exists(path, ec)) return StoredReportsRead::kNoFile;
  std::string contents;
  if (!ReadWholeFile(path, contents, error)) return StoredReportsRead::kFailed;
  // An empty file is removed and reported as no file, so Load says nothing is stored.
  if (contents.empty()) {
    // An emptied store: nothing to keep.
    std::filesystem::remove(path, ec);
    return StoredReportsRead::kNoFile;
  }
  // Only whole records go into the list; a partial end is kept in `tail` for `WriteStoredReports`.
  const size_t whole = contents.size() / kStoredReportSize;
  for (size_t k = 0; k < whole; ++k)
    file.records.push_back(contents.substr(k * kStoredReportSize, kStoredReportSize));
  file.tail = contents.substr(whole * kStoredReportSize);
  return StoredReportsRead::kRead;
}

std::string StoredReportsTailMessage(const std::filesystem::path& folder,
                                     const StoredReportFile& file) {
  if (file.tail.empty()) return {};
  return PathText(StoredReportsPath(folder)) + " ends in a partial report set-up of " +
         std::to_string(file.tail.size()) + " bytes; it is kept as it is.";
}

bool WriteStoredReports(const std::filesystem::path& folder, const StoredReportFile& file,
                        std::string* error) {
  std::string contents;
  contents.reserve(file.records.size() * kStoredReportSize);
  for (const auto& record : file.records) contents += record;
  // The tail goes back after the records, so a damaged end survives every rewrite.
  contents += file.tail;
  // The previous file is kept as "REPORTS.BKP", as the stored listings keep
  // theirs.
  return ReplaceFileSafely(StoredReportsPath(folder), contents, error);
}

namespace {

// Reads the file for one command and tells the user of a damaged end once.
StoredReportsRead ReadForCommand(const std::filesystem::path& folder, StoredReportFile& file,
                                 UiServices& ui) {
  std::string error;
  const StoredReportsRead read = ReadStoredReports(folder, file, &error);
  if (read == StoredReportsRead::kFailed) ui.ShowMess(error);
  if (read == StoredReportsRead::kRead && !file.tail.empty())
    ui.ShowMess(StoredReportsTailMessage(folder, file));
  return read;
}

}  // namespace

bool StoreReport(const std::filesystem::path& folder, const StoredReportType& report,
                 UiServices& ui, bool* replaced_out) {
  StoredReportFile file;
  std::string error;
  // No file reads as an empty list, so the first store creates the file.
  if (ReadForCommand(folder, file, ui) == StoredReportsRead::kFailed) return false;
  std::string record(kStoredReportSize, '\0');
  PackStoredReport(report, reinterpret_cast<uint8_t*>(record.data()));
  // The name is cut to 36 characters, the most the name field holds, so a longer name still finds
  // its stored record.
  const int found = file.Find(report.name.substr(0, 36));
  bool replaced = false;
  if (found >= 0) {
    if (!ui.Confirm("A report by that name is already stored - OVERWRITE?")) {
      ui.ShowMess("Report not stored - duplicate");
      return false;
    }
    // An overwritten set-up keeps its place in the file.
    file.records[found] = record;
    replaced = true;
  } else {
    // The limit applies only to a new name; a replacement is allowed at any count.
    if (file.records.size() >= kMaxStoredReports) {
      ui.ShowMess("Report not stored - " + std::to_string(kMaxStoredReports) +
                  " reports are stored already. Delete one first.");
      return false;
    }
    file.records.push_back(record);
  }
  if (!WriteStoredReports(folder, file, &error)) {
    ui.ShowMess(error);
    return false;
  }
  // The replacement is announced only after the write has succeeded.
  if (replaced) ui.ShowMess("Stored report replaced");
  if (replaced_out) *replaced_out = replaced;
  return true;
}

bool DeleteStoredReport(const std::filesystem::path& folder, const std::string& name,
                        UiServices& ui) {
  StoredReportFile file;
  std::string error;
  if (ReadForCommand(folder, file, ui) == StoredReportsRead::kFailed) return false;
  // No confirmation here, and no message when the name is absent.
  const int found = file.Find(name);
  if (found < 0) return false;
  file.records.erase(file.records.begin() + found);
  if (!WriteStoredReports(folder, file, &error)) {
    ui.ShowMess(error);
    return false;
  }
  return true;
}

bool LoadStoredReport(const std::filesystem::path& folder, StoredReportPicker& picker,
                      UiServices& ui, StoredReportType& report) {
  StoredReportFile file;
  std::string error;
  switch (ReadForCommand(folder, file, ui)) {
    case StoredReportsRead::kFailed:
      return false;
    case StoredReportsRead::kNoFile:
      ui.ShowMess(kNoReportsStored);
      return false;
    case StoredReportsRead::kRead:
      // A file of a damaged end alone holds no set-up to choose.
      if (file.records.empty()) {
        ui.ShowMess(kNoReportsStored);
        return false;
      }
      break;
  }
  // Handed to the picker for its Delete: a copy is written first, and `file` changes only when
  // that write succeeds, so later lookups see what is on disk.
  auto remove = [&](const std::string& name) {
    const int found = file.Find(name);
    if (found < 0) return false;
    ui.ConfirmNoDefault = true;
    if (!ui.Confirm(StoredSetupDeleteQuestion("report", name))) return false;
    StoredReportFile after = file;
    after.records.erase(after.records.begin() + found);
    if (!WriteStoredReports(folder, after, &error)) {
      ui.ShowMess(error);
      return false;
    }
    file = std::move(after);
    return true;
  };
  const auto chosen = picker.Pick(file.SortedNames(), remove);
  if (!chosen) return false;
  // Cut to 36 characters, as stored names are.
  const int found = file.Find(chosen->substr(0, 36));
  if (found < 0) return false;
  // Validation happens only here, for the one set-up chosen.
  auto unpacked = UnpackStoredReport(Bytes(file.records[found]), &error);
  if (!unpacked) {
    ui.ShowMess(error);
    return false;
  }
  report = std::move(*unpacked);
  return true;
}

}  // namespace quillo
