#pragma once
// The sighting file as a whole: its start when a data set opens (made when
// missing, repaired when it cannot be opened, an interrupted rebuild taken up
// again), the index rebuild and full rebuild passes with their busy meter,
// and the duplicate check.
//
// "DUPLICAT.TXT" (data-set folder, CR LF text): for each group of records
// with the same species, place and date (and comment sum, on request) a
// header line "English name ~ place name ~ Mon DD, YYYY" followed by one line
// per record, "------ " and its comment, 87 characters at most.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/files/sighting_file.h"
#include "core/ui/ui_services.h"

namespace quillo {

// What the opening supplies for the parts of the start that lie outside the
// sighting file. Empty members are skipped.
struct DataInitHooks {
  // A switch to a data set without a sighting file also makes its note file.
  std::function<bool()> CreateNoteFile;
  // The places were saved after an empty sighting file was made: the places
  // table and the main list show them again.
  std::function<void()> PlacesSaved;
  // The seen and checklist marks are recomputed from the sighting file.
  std::function<void()> Remark;
  // A data set without a sighting file has had its marks cleared before
  // the first question about it: the main list shows it so.
  std::function<void()> MarksCleared;
};

// What the opening already knows before the sighting file is looked at.
struct DataInitRequest {
  // The indexes are to be rebuilt anyway (a rebuild request, a maintenance
  // run finished at this start, an improper end): a file that fails its
  // check or is refused for its indexes is repaired without a question and
  // without being called damaged.
  bool indexes_to_rebuild = false;
  // "REBUILD.NOW" asks for the indexes afresh: a master checklist update
  // leaves them under the old species numbers, which the check would take
  // for damage (and the master's coverage for numbers past its end). They
  // are built before the check; a pass that fails leaves the file to it.
  bool rebuild_first = false;
  // Set by DataInit when it rebuilt the indexes or the whole file.
  bool rebuilt = false;
};

enum class DataInitResult {
  kReady,     // the sighting file opens
  kDeclined,  // the user chose to stop; nothing was changed
  kFailed,    // the file could not be made usable; the messages are shown
};

// Starts the engine and makes sure the data set's sighting file opens. Ends
// with the file closed. Anything but kReady ends the program.
// Every opening checks the file whole against its indexes (sighting_check.h),
// however the last run ended. A file that is refused, or fails the check,
// gets a message naming the file and the fault and one rebuild offer; then
// a reindex, and while the file is still refused or still differs, the full
// rebuild, which counts the records afresh. A file with nothing to rebuild
// from is left as it is, with the message to copy it from a backup.
DataInitResult DataInit(AppState& state, UiServices& ui, SightingFile& sightings,
                        const DataInitHooks& hooks, DataInitRequest* request = nullptr);

// Builds the three indexes again from the data file. False after the failure
// report (the caller ends the program).
bool RebuildSightingIndexes(AppState& state, UiServices& ui, SightingFile& sightings);
// The same, for the utilities that leave the indexes to be built afresh.
bool BuildNewIndexes(AppState& state, UiServices& ui, SightingFile& sightings);
// Copies the data file without its deleted records and builds the indexes.
// False after the failure report.
bool RunFullRebuild(AppState& state, UiServices& ui, SightingFile& sightings);

// "Restructure Sighting File": the two questions, the full rebuild, and the
// settings written as at a proper exit only when it succeeded. Returns false
// when the user declined (nothing changed); true when the program must now
// end (after the rebuild, whether it succeeded or not).
// `before_rebuild` runs once the user agreed, before any record moves (the
// running journal is written from the records as they are). `succeeded`
// tells whether the rebuild worked.
bool RebuildSightingFile(AppState& state, UiServices& ui, SightingFile& sightings,
                         bool journal_empty, const std::function<void()>& before_rebuild = {},
                         bool* succeeded = nullptr);

// Whether a sighting data file whose header the engine refused can still be
// rebuilt: it holds its header record and its length fits 111-byte records
// (or its header says they are 111 bytes). `why` says what is wrong when not.
bool SightingDataRebuildable(const std::string& data_file, std::string& why);

// The duplicate check's key: species (5), place (4) and date (6) right-aligned,
// and with `with_comment` the sum of the comment's character codes (6); every
// blank becomes "0".
std::string BuildDuplicateKey(const SightingRecType& record, bool with_comment);
// The header line of a duplicate group from its key.
std::string FormatDuplicateHeader(AppState& state, const std::string& key);

// What the duplicate check hands to the desktop.
struct DuplicateCheckHooks {
  // Shows the text file; empty when it opened, else why not.
  std::function<std::string(const std::string& file)> ViewTextFile;
  // Prints the text file with the title given; false when the user cancelled.
  std::function<bool(const std::string& file, const std::string& title)> PrintTextFile;
};

struct DuplicateCheckResult {
  int64_t checked = 0;
  int64_t pairs = 0;
  bool ok = false;
};

// "Find Duplicate Records": reads the records in memory, sorted by key and
// record number; the sighting file and its indexes are only read.
DuplicateCheckResult DuplicateCheck(AppState& state, UiServices& ui, SightingFile& sightings,
                                    const DuplicateCheckHooks& hooks);

}  // namespace quillo
