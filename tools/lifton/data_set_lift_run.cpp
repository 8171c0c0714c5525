/*
 * Converts an old version 4 or 5 data set into the current one, without windows, in an order the
 * caller keeps. ReadOldSet fills sightings_, version_ and places_v5_, lifting version 4 places as
 * it goes. ScanCommentQuantities and Stage then work from those members. Stage writes and checks
 * every new file in the staging folder beside the set, and Swap moves the replaced files aside and
 * the new ones in. Each failure leaves its text in error_ and returns false. Step() hands each
 * staged file and each swap stage to after_step.
 */
#include "tools/lifton/data_set_lift_run.h"

#include <algorithm>
#include <set>

#include "core/files/place_types.h"
#include "core/files/sighting_block_adder.h"
#include "core/files/sighting_file.h"
#include "core/io/file_lookup.h"
#include "core/io/safe_replace.h"
#include "core/rules/place_helpers.h"
#include "core/text/bytes.h"
#include "core/text/cp1252.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"
#include "core/ui/ui_services.h"
#include "reports/stored_listings.h"
#include "reports/stored_reports.h"

namespace quillo::lifton {
namespace fs = std::filesystem;

namespace {

// Files of the old set that are converted rather than copied.
bool ConvertedHere(const std::string& upper_name) {
  // Names are compared upper-cased, so callers pass UpperCp1252 of the file name; any name
  // beginning "LIFTON." also counts as converted and is never copied.
  static const std::set<std::string> names = {"PLACES.QLO",  "SIGHTING.DAT", "SIGHTING.IX",
                                              "TRIPS.QLO",   "REPORTS.STO",  "LISTINGS.STO",
                                              "CHKLIST.QLO", "SIXDATA.QLO"};
  // rfind with position 0 is a prefix test: it only matches at the start of the name.
  return names.count(upper_name) > 0 || upper_name.rfind("LIFTON.", 0) == 0;
}

// Files of the current set that the converted set replaces even when it has
// no file of the same name.
bool ReplacedByLift(const std::string& upper_name, bool old_notes) {
  // Prefix tests, so every file of these families goes, e.g. "SIGHTING.IX" as well as
  // "SIGHTING.DAT".
  for (const char* stem : {"MASTER.", "PLACES.", "SIGHTING.", "CHKLIST.", "TRIPS."})
    if (upper_name.rfind(stem, 0) == 0) return true;
  // The old notes are converted by the next opening, which refuses a set
  // that holds both kinds of note file.
  if (old_notes && upper_name.rfind("FNOTES.", 0) == 0) return true;
  return upper_name == "REPORTS.STO" || upper_name == "LISTINGS.STO";
}

// A missing file is not an error: true with present false. Only a file that exists but cannot be
// read gives false, with error set.
bool ReadOptional(const fs::path& folder, const std::string& name, std::string& bytes,
                  bool& present, std::string& error) {
  present = false;
  const auto file = FindFileNoCase(folder, name);
  if (!file) return true;
  present = true;
  return ReadWholeFile(*file, bytes, &error);
}

}  // namespace

// The result indexes QuantityCounts::buckets. E.g. 250 gives 3 and 1500 gives 4; 0 matches no
// range and falls to 5 with anything above 10,000.
int QuantityBucket(uint16_t quantity) {
  if (quantity == 1) return 0;
  if (quantity >= 2 && quantity <= 10) return 1;
  if (quantity >= 11 && quantity <= 100) return 2;
  if (quantity >= 101 && quantity <= 1000) return 3;
  if (quantity >= 1001 && quantity <= 10000) return 4;
  return 5;
}

// staged_ is built from data_dir_, the member, not the moved-from argument. This works because
// data_dir_ is declared before staged_ and so is initialised first.
DataSetLiftRun::DataSetLiftRun(UiServices& ui, fs::path data_dir, fs::path old_dir)
    : ui_(ui),
      data_dir_(std::move(data_dir)),
      old_dir_(std::move(old_dir)),
      staged_(data_dir_ / kLiftStagingFolder) {}

bool DataSetLiftRun::ReadOldSet() {
  // The checks run in order: version, then MASTER.QLO, then SIGHTING.DAT, each naming the folder
  // in error_ when it refuses.
  version_ = DetectDataSetVersion(old_dir_);
  if (version_ != DataSetVersion::kVersion4 && version_ != DataSetVersion::kVersion5) {
    error_ = PathText(old_dir_) + " does not hold a version 4 or 5 data set.";
    return false;
  }
  if (!FindFileNoCase(old_dir_, "MASTER.QLO")) {
    error_ = PathText(old_dir_) + " holds no MASTER.QLO.";
    return false;
  }
  const auto sighting = FindFileNoCase(old_dir_, "SIGHTING.DAT");
  if (!sighting) {
    error_ = PathText(old_dir_) + " holds no SIGHTING.DAT.";
    return false;
  }
  if (!ReadOldSightingFile(*sighting, sightings_, error_)) return false;
  std::string places;
  if (!ReadWholeFile(*FindFileNoCase(old_dir_, "PLACES.QLO"), places, &error_)) return false;
  // Cleared so that reading the set again does not repeat the earlier reports.
  place_reports_.clear();
  // Version 5 places bytes are kept as read; version 4 bytes go through LiftVersion4Places, and
  // its failed and unlinked names become report lines.
  if (version_ == DataSetVersion::kVersion5) {
    places_v5_ = std::move(places);
    return true;
  }
  Version4Places lifted;
  if (!LiftVersion4Places(places, lifted, error_)) return false;
  places_v5_ = std::move(lifted.version5_bytes);
  for (const std::string& failed : lifted.failed)
    place_reports_.push_back("Failed Places Fixlink " + failed);
  for (const std::string& name : lifted.not_linked)
    place_reports_.push_back("Place " + name + " not linked.");
  return true;
}

QuantityCounts DataSetLiftRun::ScanCommentQuantities(const ScanProgress& progress) {
  QuantityCounts counts;
  const int64_t total = LiveCount();
  for (int32_t number : sightings_.live) {
    // The comment is read from byte 27 of the old record, at most kOldCommentMax characters.
    const std::string comment = GetShortString(sightings_.Record(number) + 27, kOldCommentMax);
    const CommentQuantity quantity = ReadCommentQuantity(comment);
    // Every scanned record lands in exactly one bucket, whatever its reading.
    ++counts.buckets[QuantityBucket(quantity.quantity)];
    // A comment goes into at most one list: an unreadable number goes to invalid, otherwise above
    // 1,000 goes to large. E.g. "1500 ..." counts in bucket 4 and in large.
    if (quantity.reading == QuantityReading::kTooLong ||
        quantity.reading == QuantityReading::kInvalid)
      counts.invalid.Add(comment);
    else if (quantity.quantity > 1000)
      counts.large.Add(comment);
    ++counts.live;
    // Reported after each record; a false answer ends the scan, with counts.live then holding only
    // the records scanned.
    if (progress && !progress(counts.live, total)) break;
  }
  return counts;
}

bool DataSetLiftRun::DataSetHasSightings() const {
  const auto file = FindFileNoCase(data_dir_, "SIGHTING.DAT");
  std::error_code ec;
  // The error_code overload of file_size returns the largest value on failure, which would pass
  // the size test, so ec must be checked as well.
  return file && fs::file_size(*file, ec) >= 112 && !ec;
}

bool DataSetLiftRun::StageFile(const std::string& name, const std::string& bytes) {
  ReplaceOptions options;
  // Staged files need no backup, since the staging folder is made afresh by Stage.
  options.keep_backup = false;
  if (!ReplaceFileSafely(staged_ / name, bytes, &error_, options)) return false;
  Step();
  return true;
}

bool DataSetLiftRun::CopyOtherFiles() {
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(old_dir_, ec)) {
    const std::string name = entry.path().filename().string();
    // Subfolders and the files converted elsewhere are skipped.
    if (!entry.is_regular_file(ec) || ConvertedHere(UpperCp1252(name))) continue;
    // Names holding a line break are neither copied here nor moved by Swap.
    if (name.find('\n') != std::string::npos) continue;
    std::string bytes;
    if (!ReadWholeFile(entry.path(), bytes, &error_)) return false;
    if (!StageFile(name, bytes)) return false;
  }
  // A read error ends the loop above quietly through ec, so it is reported here, after any files
  // already staged.
  if (ec) {
    error_ = "Could not read the folder " + PathText(old_dir_) + ": " + ec.message();
    return false;
  }
  return true;
}

bool DataSetLiftRun::BuildSightingFile(const QuantityOptions& options,
                                       const LiftProgress& progress) {
  SightingFile file(ui_, (staged_ / "SIGHTING").string());
  const int64_t total = LiveCount();
  if (!file.CreateSightingFile() || !file.BeginSightingAdds(total)) {
    error_ = "The new sighting file could not be made in " + PathText(staged_) + ".";
    return false;
  }
  std::set<int> unmapped;
  // The records go in blocks of 64 KB; the progress moves as each block is
  // stored, and the first record refused ends the lift (tags are the old
  // record numbers).
  int64_t done = 0;
  // Stays -1 unless the refused hook runs, and that hook's tag is what the error message shows.
  int64_t refused = -1;
  SightingBlockAdder::Hooks hooks;
  hooks.stored = [&](int64_t, int32_t, const SightingRecType&) {
    ++done;
    if (progress) progress(done, total);
  };
  // Records the old record number and answers false, which ends the adding.
  hooks.refused = [&](int64_t tag, const SightingRecType&) {
    refused = tag;
    return false;
  };
  SightingBlockAdder adder(file, std::move(hooks));
  for (int32_t number : sightings_.live) {
    SightingRecType record = ConvertSightingRecord(sightings_.Record(number), options);
    // Version 4 place numbers are renumbered with FixlinkNumber. A result of 0 stores place 0 and
    // reports the old number once, since the set keeps each number a single time.
    if (version_ == DataSetVersion::kVersion4) {
      const int mapped = FixlinkNumber(record.place);
      if (mapped == 0) unmapped.insert(record.place);
      record.place = static_cast<int16_t>(mapped);
    }
    // The old record number is the tag, so a refusal can name the record.
    if (!adder.Add(record, number)) break;
  }
  // Flush stores the last partial block and fails if any block was refused; the file is closed
  // before the error returns.
  if (!adder.Flush()) {
    file.CloseSF();
    error_ = "Sighting record " + std::to_string(refused) + " could not be added to " +
             PathText(staged_) + "/SIGHTING.DAT.";
    return false;
  }
  if (!file.CloseSF()) {
    error_ = "The new sighting file in " + PathText(staged_) + " could not be closed.";
    return false;
  }
  // Reported only when the file was built, in ascending order because std::set keeps them sorted.
  for (int place : unmapped)
    place_reports_.push_back("Failed Places Fixlink " + std::to_string(place));
  Step();
  return true;
}

bool DataSetLiftRun::CheckStaged() {
  // Reopens the staged file and counts its records, so any record lost while adding is caught: the
  // count must equal LiveCount().
  SightingFile file(ui_, (staged_ / "SIGHTING").string());
  if (!file.OpenSF()) {
    error_ = "The new sighting file in " + PathText(staged_) + " does not open.";
    return false;
  }
  const int64_t count = file.CountSightingRecords();
  file.CloseSF();
  if (count != LiveCount()) {
    error_ = "The new sighting file holds " + WithThousands(count) + " records instead of " +
             WithThousands(LiveCount()) + ".";
    return false;
  }
  std::error_code ec;
  // PLACES.QLO must have exactly its fixed size, and a size read failure also refuses.
  if (fs::file_size(staged_ / "PLACES.QLO", ec) != kPlacesFileSize || ec) {
    error_ = "The new PLACES.QLO is not 91,650 bytes.";
    return false;
  }
  // Each of these files must be a whole number of records; e.g. a TRIPS.QLO of 418 bytes passes
  // and 420 fails. A file that was not staged is skipped.
  const std::pair<const char*, size_t> sizes[] = {{"TRIPS.QLO", 209},
                                                  {"REPORTS.STO", kStoredReportSize},
                                                  {"LISTINGS.STO", kStoredListingSize},
                                                  {"CHKLIST.QLO", kChecklistSlotFileSize}};
  for (const auto& [name, record] : sizes) {
    if (!fs::exists(staged_ / name)) continue;
    if (fs::file_size(staged_ / name, ec) % record != 0 || ec) {
      error_ = std::string("The new ") + name + " is not a whole number of records.";
      return false;
    }
  }
  return true;
}

bool DataSetLiftRun::Stage(const QuantityOptions& options, const LiftProgress& progress) {
  // The marker goes down before the staging folder is touched, so a run cut short at any later
  // point leaves it behind.
  if (!WriteLiftStagingMarker(data_dir_, error_)) return false;
  std::error_code ec;
  // Leftovers of an earlier staging are removed first, so create_directory can succeed.
  fs::remove_all(staged_, ec);
  if (!fs::create_directory(staged_, ec)) {
    error_ = "Could not make the folder " + PathText(staged_) + ": " + ec.message();
    return false;
  }
  Step();
  std::string converted;
  if (!CopyOtherFiles()) return false;
  // places_v5_ already holds version 5 bytes, so both old versions take this one conversion.
  if (!ConvertPlacesBytes(places_v5_, converted, error_) || !StageFile("PLACES.QLO", converted))
    return false;
  // The checklist file is always staged empty; the old CHKLIST.QLO is neither copied nor
  // converted.
  if (!StageFile("CHKLIST.QLO", EmptyChecklistFileBytes())) return false;
  struct Conversion {
    const char* name;
    // Old bytes in, converted bytes out, an error text, and the file's name.
    bool (*convert)(std::string_view, std::string&, std::string&, const std::string&);
  };
  const Conversion conversions[] = {{"TRIPS.QLO", ConvertTripsBytes},
                                    {"REPORTS.STO", ConvertOldStoredReports},
                                    {"LISTINGS.STO", ConvertOldStoredListings}};
  for (const Conversion& conversion : conversions) {
    std::string old_bytes;
    bool present = false;
    if (!ReadOptional(old_dir_, conversion.name, old_bytes, present, error_)) return false;
    if (!present) continue;
    if (!conversion.convert(old_bytes, converted, error_, conversion.name)) return false;
    // The trip log has no file while it is empty.
    if (converted.empty() && std::string(conversion.name) == "TRIPS.QLO") continue;
    if (!StageFile(conversion.name, converted)) return false;
  }
  // The sighting file is built last, then CheckStaged checks every staged file together.
  if (!BuildSightingFile(options, progress)) return false;
  return CheckStaged();
}

void DataSetLiftRun::AbandonStaging() {
  // The caller says that the data set was not changed, in its own message.
  std::string said;
  // ResolveLiftMarker's own text is discarded.
  ResolveLiftMarker(data_dir_, ui_, &said);
}

bool DataSetLiftRun::Swap() {
  // Reset so that a second Swap does not append to the old lists.
  plan_ = {};
  plan_.keep_folder = FreeKeptFolderName(data_dir_);
  std::error_code ec;
  std::set<std::string> new_upper;
  for (const fs::directory_entry& entry : fs::directory_iterator(staged_, ec)) {
    plan_.new_files.push_back(entry.path().filename().string());
    new_upper.insert(UpperCp1252(plan_.new_files.back()));
  }
  // When the new set holds FLDNOTES.QLO, every current FNOTES.* file leaves too.
  const bool old_notes = new_upper.count("FLDNOTES.QLO") > 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(data_dir_, ec)) {
    const std::string name = entry.path().filename().string();
    const std::string upper = UpperCp1252(name);
    // Folders, including the kept and staging folders, and LIFTON.* files always stay.
    if (entry.is_directory(ec) || upper.rfind("LIFTON.", 0) == 0) continue;
    if (name.find('\n') != std::string::npos) continue;
    // A current file leaves if its family is replaced or the new set has a file of the same
    // upper-cased name, e.g. "Trips.qlo" against "TRIPS.QLO".
    if (ReplacedByLift(upper, old_notes) || new_upper.count(upper)) plan_.old_files.push_back(name);
  }
  std::sort(plan_.old_files.begin(), plan_.old_files.end());
  std::sort(plan_.new_files.begin(), plan_.new_files.end());
  // The swap marker records the whole plan before any file moves; RollLiftForward then does the
  // moves, calling after_step as it goes.
  if (!WriteLiftSwapMarker(data_dir_, plan_, error_)) return false;
  Step();
  return RollLiftForward(data_dir_, plan_, error_, after_step);
}

}  // namespace quillo::lifton
