#include "core/files/sighting_start.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

#include "core/files/checklist_slots.h"
#include "core/files/options.h"
#include "core/files/places_file.h"
#include "core/files/sighting_check.h"
#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/text_lines.h"
#include "core/rules/dates.h"
#include "core/rules/place_helpers.h"
#include "core/rules/seen_marks.h"
#include "core/rules/taxon_lists.h"
#include "core/text/bytes.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"
#include "core/ui/ui_services.h"
#include "core/ui/wait_meter_pass.h"
#include "core/ui/wait_stages.h"
#include "core/ui/wait_stop.h"

namespace quillo {

namespace fs = std::filesystem;
using engine::IsamError;
using engine::IsamOK;

namespace {

constexpr int kPageBuffers = 24;

std::string DataFileName(const SightingFile& sightings) {
  return sightings.SightFileName() + file_names::kDataExtension;
}
std::string IndexFileName(const SightingFile& sightings) {
  return sightings.SightFileName() + file_names::kIndexExtension;
}
std::string SavFileName(const SightingFile& sightings) {
  return sightings.SightFileName() + file_names::kSavedExtension;
}
std::string MarkerFileName(const SightingFile& sightings) {
  return sightings.SightFileName() + file_names::kRebuildMarkerExtension;
}
bool Exists(const std::string& file) {
  std::error_code code;
  return fs::exists(file, code);
}
// What stands under a sighting file's name when it is not a file: a folder,
// a pipe, a device or a link that loops. Empty for a file, or for nothing
// (a missing file, a link to nothing), which the opening handles as missing.
std::string NotAFileText(const std::string& file) {
  std::error_code code;
  const fs::file_status entry = fs::symlink_status(file, code);
  if (code || entry.type() == fs::file_type::not_found) return {};
  const fs::file_status target = fs::status(file, code);
  if (code) return PathText(file) + " cannot be opened (" + code.message() + ")";
  switch (target.type()) {
    case fs::file_type::regular:
    case fs::file_type::not_found:
      return {};
    case fs::file_type::directory:
      return PathText(file) + " is a folder, not a file";
    default:
      return PathText(file) + " is not a regular file";
  }
}
// The progress hook of every pass: drives the meter and keeps the last
// record read, for the report when the pass fails. It runs for every record
// of every pass, so the record is kept as its bytes and read only for that
// report.
//
// One meter covers the whole of a reindex: its first phase reads every
// record for its keys (told by the key builder, called for each index of
// each record), then each index is written with the records walked again
// (told by the engine's hook, by index). A full rebuild copies every record
// first (the hook, index 0). Each phase counts as one walk of the records,
// and the busy window names each as it comes.
class RebuildProgress {
 public:
  RebuildProgress(UiServices& ui, int64_t records, bool copies_first)
      : ui_(ui), records_(std::max<int64_t>(records, 1)), sort_phase_(copies_first ? 1 : 0) {
    ui_.WaitMeterTotal = records_ * (sort_phase_ + 1 + kSightingKeys);
    NamePhase(0);
    engine::IsamProgressHook = [this](uint16_t key_nr, int32_t records_read, int32_t,
                                      std::span<uint8_t> rec, uint16_t len) {
      const int64_t phase = key_nr == 0 ? 0 : sort_phase_ + key_nr;
      NamePhase(phase);
      ui_.SetWaitMeter(phase * records_ + std::min<int64_t>(records_read, records_));
      LastRebuildCount = records_read;
      if (len >= kSightingRecSize && rec.size() >= kSightingRecSize) {
        std::copy_n(rec.begin(), kSightingRecSize, last_record_.begin());
        have_record_ = true;
      }
    };
  }
  ~RebuildProgress() { engine::IsamProgressHook = nullptr; }

  // The sighting file's key builder, which also moves the meter through the
  // phase that reads the records for their keys.
  engine::IsamBuildKey KeyBuilder() {
    return [this](std::span<uint8_t> rec, int16_t key_nr, engine::IsamKeyStr& key) {
      if (key_nr == 1) {
        if (keys_read_ == 0) NamePhase(sort_phase_);
        ++keys_read_;
        ui_.SetWaitMeter(sort_phase_ * records_ + std::min(keys_read_, records_));
      }
      BuildSightingKey(UnpackSighting(rec.data()), key_nr, key);
    };
  }

  SightingRecType LastRebuildRecord() const {
    return have_record_ ? UnpackSighting(last_record_.data()) : SightingRecType{};
  }

  int32_t LastRebuildCount = 0;

 private:
  static constexpr int64_t kSightingKeys = 3;

  // The phases in order: the copy (a full rebuild only), the read for the
  // keys, then one an index.
  void NamePhase(int64_t phase) {
    if (phase == named_phase_) return;
    named_phase_ = phase;
    static constexpr const char* kIndexes[] = {wait_stages::kRebuildSpeciesIndex,
                                               wait_stages::kRebuildPlaceIndex,
                                               wait_stages::kRebuildDateIndex};
    if (phase < sort_phase_) {
      ui_.WaitStage(wait_stages::kRebuildCopyRecords);
    } else if (phase == sort_phase_) {
      ui_.WaitStage(wait_stages::kRebuildReadKeys);
    } else if (phase - sort_phase_ <= kSightingKeys) {
      ui_.WaitStage(kIndexes[phase - sort_phase_ - 1]);
    }
  }
  int64_t named_phase_ = -1;
  UiServices& ui_;
  int64_t records_;
  int64_t sort_phase_;
  int64_t keys_read_ = 0;
  std::array<uint8_t, kSightingRecSize> last_record_{};
  bool have_record_ = false;
};

// The report of a pass that failed: one line with the reason, what to do for
// a full disk, and the closing line.
void ReportPassFailure(UiServices& ui, const SightingFile& sightings, const std::string& prefix,
                       int error) {
  std::string reason;
  switch (error) {
    case 9900:
    case 9904:
      reason = "internal error (see the User's Guide, Chapter 12: When something goes wrong).";
      break;
    case 9901:
      reason = "too many open files.";
      break;
    case 9903:
      reason = "missing Sighting File.";
      break;
    case 10075:
      reason = "insufficient disk space.";
      break;
    case engine::kErrSavExists:
      // Said in full: the user has to move a file by hand.
      reason = "Failed -- " + SavFileName(sightings) + " already exists beside " +
               DataFileName(sightings) +
               " and was not left by an unfinished rebuild of it, so it may be older than the "
               "data file.\n\rMove SIGHTING.SAV into another folder (keep it: it may hold "
               "sightings) and start Quillo again.";
      break;
    default:
      break;
  }
  ui.ShowInfo(prefix + reason + " " + std::to_string(error));
  if (error == 10075) ui.ShowInfo("Rebuild needs free disk space = to SIGHTING.DAT");
  ui.ShowInfo("Quillo terminating until condition corrected.");
}

void ReportLastRecord(UiServices& ui, const RebuildProgress& progress) {
  const SightingRecType last = progress.LastRebuildRecord();
  ui.ShowInfo("Record " + std::to_string(progress.LastRebuildCount).substr(0, 8) + " " +
              last.comment + " Place = " + std::to_string(last.place) +
              " Bird = " + std::to_string(last.species));
}

bool IndexPass(UiServices& ui, SightingFile& sightings, const std::string& prefix,
               bool last_record_line, int* failed_with = nullptr) {
  // The indexes are rewritten in place: the busy window says it cannot stop.
  UnstoppableWork unstoppable(ui);
  RebuildProgress progress(ui, sightings.CountSightingRecords(), false);
  ui.ShowWaitMeter(true);
  sightings.EngineCalls().Reindex(sightings.SightFileName(), 3, SightKeyDescr(),
                                  progress.KeyBuilder());
  const int error = IsamOK ? 0 : IsamError;
  ui.ShowWaitMeter(false);
  if (error == 0) return true;
  if (failed_with) {
    *failed_with = error;
    return false;
  }
  ReportPassFailure(ui, sightings, prefix, error);
  if (last_record_line) ReportLastRecord(ui, progress);
  return false;
}

// Gives a data file found under another spelling the name the engine opens.
bool UseExactName(UiServices& ui, const fs::path& folder, const std::string& name) {
  std::optional<fs::path> found = FindFileNoCase(folder, name);
  if (!found || found->filename() == name) return true;
  std::error_code code;
  fs::rename(*found, folder / name, code);
  if (!code) return true;
  ui.ShowInfo("Could not rename " + PathText(*found) + " to " + PathText(name) + ": " +
              code.message());
  return false;
}

// The text of an opening refused for damage, naming the file and the fault.
std::string DamageText(const SightingFile& sightings, int error) {
  const std::string data = DataFileName(sightings);
  const std::string index = IndexFileName(sightings);
  switch (error) {
    case engine::kErrBrokenChain:
      return "The sighting file " + data + " with " + index +
             " is damaged: an index page, a chain of free records or pages, or a header count "
             "is wrong (error 10170).";
    case engine::kErrPageLenNotWhole:
      return "The header of " + index +
             " is damaged: its page length does not fit its keys (error 10120).";
    case engine::kErrHeaderKeyLen:
      return "The header of " + index + " is damaged: a key length is out of range (error 10121).";
    case engine::kErrHeaderItemsPerPage:
      return "The header of " + index +
             " is damaged: its number of keys per page is wrong (error 10122).";
    case engine::kErrHeaderTooManyKeys:
      return "The header of " + data +
             " is damaged: it claims more than 100 indexes (error 10060).";
    case engine::kErrDataHeaderMismatch:
      return "The header of " + data +
             " is damaged: its record length does not fit the file (error 10215).";
    default:
      return {};
  }
}

// The rebuild question names what the opening found: a missing index file,
// a file the last run left open (its changed flag set), changes that could
// not be replayed, or damage.
std::string RepairQuestion(const SightingFile& sightings, int error) {
  if (error == engine::kErrNotClosedProperly) {
    if (!Exists(IndexFileName(sightings))) return "Missing Sighting File indexes - OK to rebuild?";
    if (engine::IsamFileLeftChanged(sightings.SightFileName()))
      return "Sighting File was not closed properly - OK to rebuild its indexes?";
  }
  if (error == engine::kErrLogReplay)
    return "Unfinished Sighting File changes could not be completed - OK to rebuild?";
  return "Damaged Sighting File - OK to rebuild?";
}

bool DataHeaderDamaged(int error) {
  return error == engine::kErrHeaderTooManyKeys || error == engine::kErrDataHeaderMismatch;
}

// Open refusals the rebuild answers: a file left changed, damaged or cut short.
bool RepairableOpenError(int error) {
  switch (error) {
    case engine::kErrNotClosedProperly:
    case engine::kErrLogReplay:
    case engine::kErrBrokenChain:
    case engine::kErrPageLenNotWhole:
    case engine::kErrHeaderKeyLen:
    case engine::kErrHeaderItemsPerPage:
    case engine::kErrHeaderTooManyKeys:
    case engine::kErrDataHeaderMismatch:
    case engine::kErrShortRead:
      return true;
    default:
      return false;
  }
}

// A reindex that fails with one of these leaves the full rebuild to try:
// the data file itself, not only its indexes, is at fault.
bool FullRebuildAnswers(int error) {
  return RepairableOpenError(error) || error == engine::kErrRecordOutOfRange ||
         error == engine::kErrBadSectionChain;
}

int64_t SizeOf(const std::string& file) {
  std::error_code code;
  const auto size = fs::file_size(file, code);
  return code ? -1 : static_cast<int64_t>(size);
}

// What is wrong with the data file's header, read as it lies on disk; empty
// when nothing is. The counts must describe a file of 111-byte records as
// long as the file is.
std::string DataHeaderFault(const std::string& data) {
  const int64_t size = SizeOf(data);
  if (size < 0) return {};
  if (size == 0) return data + " is empty (0 bytes).";
  if (size < 21) return data + " is shorter than its header (" + std::to_string(size) + " bytes).";
  std::array<uint8_t, 21> h{};
  std::ifstream in(data, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(h.data()), h.size())) return {};
  const int32_t first_free = GetI32(h.data());
  const int32_t free_count = GetI32(h.data() + 4);
  const int32_t last = GetI32(h.data() + 8);
  const int32_t rec_len = GetI32(h.data() + 12);
  const std::string header = "The header of " + data + " is damaged: ";
  if (rec_len != static_cast<int32_t>(kSightingRecSize)) {
    return header + "it gives the record length " + std::to_string(rec_len) + ", not 111.";
  }
  if (last < 0) return header + "its last record number is " + std::to_string(last) + ".";
  if (free_count < 0 || free_count > last) {
    return header + "it counts " + std::to_string(free_count) + " deleted records of " +
           std::to_string(last) + ", which is impossible.";
  }
  if (first_free != -1 && (first_free < 1 || first_free > last)) {
    return header + "its first deleted record is " + std::to_string(first_free) +
           ", outside records 1 to " + std::to_string(last) + ".";
  }
  const int64_t held = size / static_cast<int64_t>(kSightingRecSize) - 1;
  if (held != last) {
    return header + "it counts " + WithThousands(last) + " record slots, but the file holds " +
           WithThousands(held) + ".";
  }
  return {};
}

// Whether the header counts the live records the file holds: a program that
// died after a delete, before it wrote its header back, leaves one deleted
// record more than the header knows of. The reindex would take that header
// as it is; only the full rebuild counts afresh, and it must see the file
// as the killed program left it. Reads every record's first word.
std::string DataCountFault(const std::string& data) {
  std::ifstream in(data, std::ios::binary);
  std::array<uint8_t, 21> h{};
  if (!in.read(reinterpret_cast<char*>(h.data()), h.size())) return {};
  const int64_t counted = int64_t{GetI32(h.data() + 8)} - GetI32(h.data() + 4);
  in.seekg(static_cast<std::streamoff>(kSightingRecSize));
  std::vector<char> block(kSightingRecSize * 8192);
  int64_t live = 0;
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const auto records = static_cast<size_t>(in.gcount()) / kSightingRecSize;
    for (size_t r = 0; r < records; ++r) {
      if (GetI32(reinterpret_cast<const uint8_t*>(block.data()) + r * kSightingRecSize) == 0) {
        ++live;
      }
    }
  }
  if (live == counted) return {};
  return "The header of " + data + " is damaged: it counts " + std::to_string(counted) +
         " sightings, but the file holds " + std::to_string(live) + ".";
}

// Why the opening was refused, naming the file at fault; `data_at_fault`
// tells that the data file's header needs the full rebuild.
std::string OpenFailureText(const SightingFile& sightings, int error, bool& data_at_fault) {
  const std::string data = DataFileName(sightings);
  const std::string index = IndexFileName(sightings);
  std::string fault = DataHeaderFault(data);
  if (fault.empty()) fault = DataCountFault(data);
  data_at_fault = DataHeaderDamaged(error) || !fault.empty();
  if (!fault.empty()) return fault + " (error " + std::to_string(error) + ")";
  // Left neither open nor without its index file: the open found the first
  // page of an index unreadable or damaged.
  if (error == engine::kErrNotClosedProperly && Exists(index) &&
      !engine::IsamFileLeftChanged(sightings.SightFileName())) {
    return "The index file " + index +
           " cannot be read, or the first page of one of its indexes is damaged (error 10010).";
  }
  if (error == engine::kErrShortRead) {
    const int64_t size = SizeOf(index);
    return "The index file " + index + " is " +
           (size == 0 ? std::string("empty (0 bytes)")
                      : "cut short (" + std::to_string(size) + " bytes)") +
           " (error 10070).";
  }
  return DamageText(sightings, error);
}

// The data file holds something to rebuild from; else says so and why, and
// that nothing was changed.
bool CanRebuildData(AppState& state, UiServices& ui, const SightingFile& sightings) {
  std::string why;
  if (SightingDataRebuildable(DataFileName(sightings), why)) return true;
  ui.ShowInfo("The sighting file cannot be rebuilt: " + why +
              "\n\rNothing was changed. Copy SIGHTING.DAT and SIGHTING.IX from a backup into " +
              PathText(state.DataDir) + ".");
  return false;
}

// Opens the sighting file, checks it whole, and repairs what it finds: one
// offer, then a reindex, which keeps every record where it is, and when the
// file is still refused or still differs, the full rebuild, which counts the
// records afresh. The check runs at every opening, not only after a run that
// did not end properly: a file closed properly can still hold damaged index
// pages, which the open does not read and a later walk would meet halfway or
// follow to the wrong records.
DataInitResult OpenAndRepair(AppState& state, UiServices& ui, SightingFile& sightings,
                             bool& repaired, bool rebuild_expected) {
  enum { kNothing, kReindexed, kRebuilt } done = kNothing;
  // A rebuild the opening makes anyway needs no question, and what the
  // first look finds is what it answers, not damage.
  bool agreed = rebuild_expected;
  for (;;) {
    std::string fault;
    bool data_at_fault = false;
    int open_error = 0;
    if (!sightings.OpenSF()) {
      const int error = IsamError;
      open_error = error;
      if (!RepairableOpenError(error)) {
        if (error == engine::kErrNoMemoryDescriptors || error == engine::kErrNoMemoryOpen) {
          ui.ShowInfo("Insufficient memory to run Quillo - terminating");
        } else {
          ui.ShowInfo("Internal error - DataInit - terminating - " + std::to_string(error));
        }
        return DataInitResult::kFailed;
      }
      fault = OpenFailureText(sightings, error, data_at_fault);
    } else {
      ui.WaitOn(wait_stages::kCheckSightings);
      std::optional<WaitMeterPass> pass;
      const SightingCheckResult checked =
          CheckSightingFileWhole(sightings, [&ui, &pass](int64_t done, int64_t total) {
            if (!pass) pass.emplace(ui, total);
            pass->Step(done);
          });
      pass.reset();
      ui.WaitOff();
      if (!sightings.CloseSF()) {
        ui.ShowInfo("Unable to Close sighting file - DataInit");
        return DataInitResult::kFailed;
      }
      // The engine looks at the head of the free chain only when an add
      // takes it: a damaged one is found here, not by the first sighting.
      const std::string header_fault = DataHeaderFault(DataFileName(sightings));
      if (checked.sound && header_fault.empty()) return DataInitResult::kReady;
      fault = checked.sound ? header_fault
                            : "The sighting file does not pass its check: " + checked.fault;
      data_at_fault = checked.header_wrong || !header_fault.empty();
    }
    if (done == kRebuilt) {
      // A fresh copy that is still refused: nothing more can be done here.
      ui.ShowInfo(fault);
      ui.ShowInfo(
          "The sighting file could not be repaired.\n\rCopy SIGHTING.DAT and SIGHTING.IX "
          "from a backup into " +
          PathText(state.DataDir) + ".");
      return DataInitResult::kFailed;
    }
    if (!fault.empty() && (!agreed || done != kNothing)) ui.ShowInfo(fault);
    if (data_at_fault && !CanRebuildData(state, ui, sightings)) return DataInitResult::kFailed;
    if (!agreed) {
      const std::string question = open_error != 0 ? RepairQuestion(sightings, open_error)
                                                   : "Damaged Sighting File - OK to rebuild?";
      if (!ui.Confirm(question)) {
        ui.ShowInfo("Terminating while you find SIGHTING.DAT and .IX");
        return DataInitResult::kDeclined;
      }
      agreed = true;
    }
    repaired = true;
    if (done == kNothing && !data_at_fault) {
      int failed_with = 0;
      ui.WaitOn(wait_stages::kRebuildIndexes);
      const bool indexed = IndexPass(ui, sightings, "Rebuild failed - ", true, &failed_with);
      ui.WaitOff();
      done = kReindexed;
      if (indexed) continue;
      if (!FullRebuildAnswers(failed_with)) {
        ReportPassFailure(ui, sightings, "Rebuild failed - ", failed_with);
        return DataInitResult::kFailed;
      }
    }
    if (!CanRebuildData(state, ui, sightings)) return DataInitResult::kFailed;
    ui.WaitOn(wait_stages::kRebuildIndexes);
    const bool rebuilt = RunFullRebuild(state, ui, sightings);
    ui.WaitOff();
    if (!rebuilt) return DataInitResult::kFailed;
    done = kRebuilt;
  }
}

// The question before the sites, cities and counties are cleared says what
// they are: in a data set just added, those of the data set it was copied
// from (for a first one, the sample's made-up places), not the user's own.
std::string ClearPlacesQuestion(const AppState& state) {
  std::array<int, 4> count{};
  std::vector<std::string> examples;
  for (int level = 1; level <= 3; ++level) {
    for (int slot = LevelFirstSlot(level); slot <= LevelLastSlot(level); ++slot) {
      const PlaceRecType& place = state.Places[slot];
      if (place.Empty()) continue;
      ++count[level];
      if (examples.size() < 3) examples.push_back("\"" + TrimBlanks(place.name) + "\"");
    }
  }
  std::string text = "Should I also CLEAR the Sites, Cities, and Counties Places?\n\r\n\r";
  if (count[1] + count[2] + count[3] == 0)
    return text + "The places table holds no sites, cities or counties.";
  text += "The places table holds " + CountedText(count[1], "site", "sites") + ", " +
          CountedText(count[2], "city", "cities") + " and " +
          CountedText(count[3], "county", "counties") + ", such as " + JoinedWithAnd(examples);
  return text +
         ".\n\rIn a data set just added they are the places of the data set it was copied "
         "from, not yet your own.\n\rYes clears them and the checklist slots; No keeps them. "
         "States, nations and continents stay either way.";
}

}  // namespace

bool SightingDataRebuildable(const std::string& data_file, std::string& why) {
  std::error_code code;
  const auto size = fs::file_size(data_file, code);
  if (code) {
    why = data_file + " cannot be read (" + code.message() + ").";
    return false;
  }
  if (size < kSightingRecSize) {
    why = data_file + " is shorter than its header record.";
    return false;
  }
  std::array<uint8_t, 16> header{};
  std::ifstream in(data_file, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) {
    why = data_file + " cannot be read.";
    return false;
  }
  const int32_t rec_len = GetI32(header.data() + 12);
  if (rec_len != static_cast<int32_t>(kSightingRecSize) && size % kSightingRecSize != 0) {
    why = data_file + " does not hold sighting records (its length " + std::to_string(size) +
          " does not fit 111-byte records, and its header gives the record length " +
          std::to_string(rec_len) + ").";
    return false;
  }
  return true;
}

DataInitResult DataInit(AppState& state, UiServices& ui, SightingFile& sightings,
                        const DataInitHooks& hooks, DataInitRequest* request) {
  if (engine::IsamStart(0, kPageBuffers) == 0 && IsamError != engine::kErrAlreadyStarted) {
    ui.ShowInfo("Insufficient Memory to run Quillo (Page Stack)");
    return DataInitResult::kFailed;
  }
  const fs::path folder = fs::path(sightings.SightFileName()).parent_path();
  const std::string stem = fs::path(sightings.SightFileName()).filename().string();
  for (const char* extension :
       {file_names::kDataExtension, file_names::kIndexExtension, file_names::kSavedExtension}) {
    if (!UseExactName(ui, folder, stem + extension)) return DataInitResult::kFailed;
  }

  // Such an entry is neither opened (a pipe would wait for ever) nor taken
  // for a damaged or missing file: a rebuild or a new file would go over it.
  for (const std::string& file :
       {DataFileName(sightings), IndexFileName(sightings), SavFileName(sightings)}) {
    const std::string not_a_file = NotAFileText(file);
    if (not_a_file.empty()) continue;
    ui.ShowInfo("The sighting file cannot be opened: " + not_a_file +
                ".\n\rNothing was changed. Move it aside and start Quillo again - terminating.");
    return DataInitResult::kFailed;
  }

  auto remark = [&] {
    if (hooks.Remark) hooks.Remark();
  };
  const bool has_data = Exists(DataFileName(sightings));
  const bool has_sav = Exists(SavFileName(sightings));
  // The marker vouches only for a SIGHTING.SAV beside it: alone, it is what a
  // rebuild killed at its very end leaves, and it goes.
  if (!has_sav && Exists(MarkerFileName(sightings))) {
    std::error_code code;
    fs::remove(MarkerFileName(sightings), code);
  }
  // A rebuild that was killed: the old data file is in SIGHTING.SAV (with or
  // without an unfinished copy beside it). It is taken up again, never taken
  // for a missing sighting file.
  const bool resume_rebuild = has_sav && (!has_data || Exists(MarkerFileName(sightings)));
  if (resume_rebuild) {
    ui.ShowInfo("The last rebuild of the sighting file did not finish.\n\r" +
                SavFileName(sightings) +
                " holds the sighting records; the rebuild is now taken up again from it.");
    ui.WaitOn(wait_stages::kRebuildIndexes);
    const bool rebuilt = RunFullRebuild(state, ui, sightings);
    ui.WaitOff();
    if (!rebuilt) return DataInitResult::kFailed;
    if (request) request->rebuilt = true;
    remark();
  } else if (!has_data) {
    // No sighting: the marks its master checklist came with (a new data
    // set's is a copy of another's) belong to none.
    ClearSeenMarks(state);
    if (hooks.MarksCleared) hooks.MarksCleared();
    // The questions of a new data set's first opening.
    GuideWorkScope work(ui, "new-data-set");
    if (state.SwitchingDataSet) {
      ui.ShowMess(
          "If this is a new data set, you need to\r\ncreate a new Sighting File at the next "
          "prompt.");
    }
    if (!ui.Confirm("Sighting File missing. Create new (EMPTY) Sighting File?")) {
      ui.ShowInfo("Terminating while you find SIGHTING.DAT and .IX");
      return DataInitResult::kDeclined;
    }
    if (state.SwitchingDataSet && hooks.CreateNoteFile && !hooks.CreateNoteFile()) {
      ui.ShowMess("Failed creating new Note file.");
    }
    if (!sightings.CreateSightingFile()) {
      ui.ShowInfo("Didn't create new SIGHTING.DAT - terminating...");
      return DataInitResult::kFailed;
    }
    // Clearing places is not undone: No is the safe answer.
    ui.ConfirmNoDefault = true;
    if (ui.Confirm(ClearPlacesQuestion(state))) {
      for (int slot = 1; slot <= LevelLastSlot(3); ++slot) state.Places[slot] = EmptyPlace();
      for (int k = 1; k <= kCheckSlotCount; ++k) state.CheckSlots[k] = CheckSlotType{};
      state.PlacesChanged = true;
      // The cleared slots would otherwise name places that are gone.
      SaveChecklists(state, ui);
    }
    if (SavePlaces(state, ui)) state.PlacesChanged = false;
    if (hooks.PlacesSaved) hooks.PlacesSaved();
    remark();
  }

  if (request && request->rebuild_first && has_data && !resume_rebuild) {
    int failed_with = 0;
    ui.WaitOn(wait_stages::kRebuildIndexes);
    const bool indexed = IndexPass(ui, sightings, "Rebuild failed - ", true, &failed_with);
    ui.WaitOff();
    if (indexed) request->rebuilt = true;
  }

  bool repaired = false;
  const DataInitResult opened =
      OpenAndRepair(state, ui, sightings, repaired, request && request->indexes_to_rebuild);
  if (opened == DataInitResult::kReady && repaired) remark();
  if (request) request->rebuilt = request->rebuilt || repaired;
  return opened;
}

bool RebuildSightingIndexes(AppState&, UiServices& ui, SightingFile& sightings) {
  return IndexPass(ui, sightings, "Rebuild failed - ", true);
}

bool BuildNewIndexes(AppState&, UiServices& ui, SightingFile& sightings) {
  return IndexPass(ui, sightings, "Build New Indexes - ", false);
}

bool RunFullRebuild(AppState&, UiServices& ui, SightingFile& sightings) {
  UnstoppableWork unstoppable(ui);
  RebuildProgress progress(ui, sightings.CountSightingRecords(), true);
  ui.ShowWaitMeter(true);
  sightings.EngineCalls().Rebuild(sightings.SightFileName(), 3, SightKeyDescr(),
                                  progress.KeyBuilder());
  const int error = IsamOK ? 0 : IsamError;
  ui.ShowWaitMeter(false);
  if (error == 0) return true;
  ReportPassFailure(ui, sightings, "Rebuild failed - ", error);
  ReportLastRecord(ui, progress);
  return false;
}

bool RebuildSightingFile(AppState& state, UiServices& ui, SightingFile& sightings,
                         bool journal_empty, const std::function<void()>& before_rebuild,
                         bool* succeeded) {
  if (succeeded) *succeeded = false;
  if (!ui.Confirm(
          "This routine does a complete rebuild of the Sighting File.\n\rIt should be used only "
          "in unusual circumstances. Proceed?")) {
    return false;
  }
  if (!journal_empty &&
      !ui.Confirm(
          "There is a Journal.  This routine will close Quillo when it's finished.\n\rAre you "
          "sure you want to proceed?")) {
    return false;
  }
  if (before_rebuild) before_rebuild();
  // A failed rebuild leaves the settings saying the run did not end
  // properly, so the next start repairs and re-marks.
  if (!RunFullRebuild(state, ui, sightings)) return true;
  if (succeeded) *succeeded = true;
  ui.ShowInfo("Quillo MUST now terminate.");
  state.Options.ProperExit = true;
  // A proper end: the next start goes by the preference.
  state.Options.DataSetOnImproperExit.clear();
  SaveOptions(state, ui);
  return true;
}

std::string BuildDuplicateKey(const SightingRecType& record, bool with_comment) {
  std::string key = RightAligned(record.species, 5) + RightAligned(record.place, 4) +
                    RightAligned(record.date, 6);
  if (with_comment) {
    int64_t sum = 0;
    for (unsigned char c : record.comment) sum += c;
    key += RightAligned(static_cast<int>(sum), 6);
  }
  std::replace(key.begin(), key.end(), ' ', '0');
  return key;
}

std::string FormatDuplicateHeader(AppState& state, const std::string& key) {
  const int species = std::stoi(key.substr(0, 5));
  const int place = std::stoi(key.substr(5, 4));
  const DateCodeType date = std::stoi(key.substr(9, 6));
  std::string name = "Species " + std::to_string(species);
  UseWorldIndex(state);
  if (auto found = state.MasterIndex.find(static_cast<int16_t>(species));
      found != state.MasterIndex.end()) {
    name = found->second->record.english_name;
  }
  RestoreModeIndex(state);
  const int slot = FindPlace(state.Places, place);
  const std::string place_name =
      slot > 0 ? TrimBlanks(state.Places[slot].name) : "Place " + std::to_string(place);
  return TrimBlanks(name) + " ~ " + place_name + " ~ " + FormatLongDate(date);
}

DuplicateCheckResult DuplicateCheck(AppState& state, UiServices& ui, SightingFile& sightings,
                                    const DuplicateCheckHooks& hooks) {
  DuplicateCheckResult result;
  // Cancel leaves before anything is read or written.
  const YesNoCancel comments = ui.ConfirmOrCancel("Have Comments participate in duplicate check?");
  if (comments == YesNoCancel::kCancel) return result;
  const bool with_comment = comments == YesNoCancel::kYes;
  const fs::path report = state.DataDir / file_names::kDuplicateList;
  ui.WaitOn(wait_stages::kFindDuplicates);
  if (!sightings.OpenSF()) {
    ui.WaitOff();
    ui.ShowMess("Failed Open SF Make New Indexe");
    return result;
  }
  struct Entry {
    std::string key;
    int32_t ref = 0;
    std::string comment;
  };
  std::vector<Entry> entries;
  sightings.CountSightingRecords();
  ui.ShowWaitMeter(true);
  // The species index lists every live record once.
  engine::IsamFile f = sightings.SightFile();
  engine::ClearKey(f, kSpeciesKey);
  int32_t ref = 0;
  engine::IsamKeyStr key;
  std::array<uint8_t, kSightingRecSize> bytes{};
  bool read_ok = true;
  for (;;) {
    engine::NextKey(f, kSpeciesKey, ref, key);
    if (!IsamOK) {
      read_ok = IsamError == engine::kErrNoNextKey;
      break;
    }
    engine::GetRec(f, ref, bytes);
    if (!IsamOK) {
      read_ok = false;
      break;
    }
    const SightingRecType record = UnpackSighting(bytes.data());
    entries.push_back({BuildDuplicateKey(record, with_comment), ref, record.comment});
    ui.SetWaitMeter(static_cast<int64_t>(entries.size()));
  }
  const int read_error = IsamError;
  sightings.CloseSF();
  ui.ShowWaitMeter(false);
  ui.WaitOff();
  if (!read_ok) {
    ui.ShowMess("Failed reading Sighting File - Duplicate Check " + std::to_string(read_error));
    return result;
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.key != b.key ? a.key < b.key : a.ref < b.ref;
  });

  auto record_line = [](const std::string& comment) { return ("------ " + comment).substr(0, 87); };
  std::vector<std::string> lines;
  bool in_group = false;
  for (size_t i = 0; i < entries.size(); ++i) {
    ++result.checked;
    if (i > 0 && entries[i].key == entries[i - 1].key) {
      ++result.pairs;
      if (!in_group) {
        lines.push_back(FormatDuplicateHeader(state, entries[i].key));
        lines.push_back(record_line(entries[i - 1].comment));
        in_group = true;
      }
      lines.push_back(record_line(entries[i].comment));
    } else {
      in_group = false;
    }
  }
  std::string error;
  if (!SaveTextLines(state.DataDir, file_names::kDuplicateList, lines, &error)) {
    ui.ShowMess(error);
    return result;
  }
  result.ok = true;
  ui.ShowMess(WithThousands(result.checked) + " records checked");
  ui.ShowMess(WithThousands(result.pairs) + " duplicate record pairs found");
  if (result.pairs == 0) return result;
  ui.ShowMess("Duplicates are listed in " + PathText(report));
  if (ui.Confirm("Do you wish to view the duplicates now?")) {
    const std::string why =
        hooks.ViewTextFile ? hooks.ViewTextFile(report.string()) : "no text viewer is set up";
    if (why.empty()) return result;
    ui.ShowMess("The text viewer failed to open " + PathText(report) + ": " + why);
  }
  if (ui.Confirm("Do you want to print the duplicates now?")) {
    if (hooks.PrintTextFile) {
      hooks.PrintTextFile(report.string(), "DUPLICATE RECORDS");
      return result;
    }
    ui.ShowMess("Printing is not available yet.");
  }
  ui.ShowMess("Load " + PathText(report) + " into a text editor");
  return result;
}

}  // namespace quillo
