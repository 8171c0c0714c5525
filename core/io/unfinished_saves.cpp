/*
 * Finds and deletes the temporary files that a cut-short safe save leaves, and lists the data-set
 * files the programs write whole. A name counts as a leftover when it ends in the temporary ending
 * and the part before it equals, in any letter case, one of the given files or that file's backup
 * name. RemoveUnfinishedSaves first collects such regular files during the folder walk and deletes
 * them only afterwards. It then syncs the folder once, and only when something was deleted.
 */
#include "core/io/unfinished_saves.h"

#include <system_error>

#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/text/path_text.h"

namespace quillo {

namespace fs = std::filesystem;

bool IsUnfinishedSaveOf(const std::string& name, const std::vector<std::string>& files) {
  // The ending is the writer's own, never changed by a copy from elsewhere.
  const std::string ending = TemporaryFor(fs::path()).string();
  // With `<=`, a name made of the ending alone, with nothing before it, is never counted as a
  // leftover.
  if (name.size() <= ending.size() ||
      name.compare(name.size() - ending.size(), ending.size(), ending) != 0)
    return false;
  const std::string saved = name.substr(0, name.size() - ending.size());
  for (const std::string& file : files) {
    // Both the file and its backup copy are matched. For example, with "A.DAT" in `files`, "a.dat"
    // followed by the ending matches, and so does the backup name of "A.DAT" followed by the
    // ending.
    if (EqualNoCase(saved, file) || EqualNoCase(saved, BackupPathFor(file).string())) return true;
  }
  return false;
}

std::vector<std::string> RemoveUnfinishedSaves(const fs::path& folder,
                                               const std::vector<std::string>& files) {
  std::vector<std::string> removed;
  std::error_code code;
  fs::directory_iterator entries(folder, code);
  // A folder that is missing or cannot be read gives an empty list, not an error.
  if (code) return removed;
  // Deleting is kept out of the walk: the standard leaves it unspecified whether an open
  // directory_iterator sees entries removed during iteration.
  std::vector<fs::path> leftovers;
  for (const fs::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (!IsUnfinishedSaveOf(name, files)) continue;
    // A folder or a link under such a name is not the writer's: it stands in
    // the way, and the writer says so when it meets it.
    std::error_code kind;
    // symlink_status does not follow a link, so a link to a regular file is skipped too. Any error
    // in reading the kind also skips the entry.
    if (!fs::is_regular_file(entry.symlink_status(kind)) || kind) continue;
    leftovers.push_back(entry.path());
  }
  for (const fs::path& leftover : leftovers) {
    // A file that will not go is left in place and not listed. A successful remove clears `code`
    // again.
    if (fs::remove(leftover, code) && !code) removed.push_back(leftover.filename().string());
  }
  if (!removed.empty()) SyncFolder(folder);
  return removed;
}

std::vector<std::string> DataSetFilesWrittenWhole() {
  namespace names = file_names;
  // A fixed list of file_names constants. The letter case of these names does not limit what is
  // found, because IsUnfinishedSaveOf compares without regard to case.
  return {names::kMaster,
          names::kPlaces,
          names::kOldPlaces,
          names::kChecklists,
          names::kPrintPrefs,
          names::kStoredListings,
          names::kTrips,
          names::kTripsBeforeSort,
          names::kTripLogText,
          names::kWorldCodes,
          names::kWorldSel,
          names::kIsoNations,
          names::kBandCodes,
          names::kBandSel,
          names::kFamilyTrack,
          names::kSubspeciesText,
          names::kSubspeciesMissed,
          names::kSixData,
          names::kRegionCheck,
          names::kZFile,
          names::kAttributes,
          names::kAttributeList,
          names::kKeyWords,
          names::kKeyWordList,
          names::kStreamListing,
          names::kSubFileUpdate,
          names::kMasterUpdate,
          names::kRebuildNow,
          names::kMaintenanceMarker,
          names::kImportMarker,
          names::kNoteAwaitingSighting,
          names::kSightingDataCopy,
          names::kSightingIndexCopy,
          names::kMasterNew,
          names::kCertifyPlaces,
          names::kUpdateExceptions,
          names::kReportPageFile,
          names::kDuplicateList,
          names::kChecklistExceptions,
          names::kMasterMismatch,
          names::kRangesMismatch,
          names::kNationListFile,
          names::kNoteScanFile};
}

}  // namespace quillo
