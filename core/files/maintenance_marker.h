#pragma once
// "MAINTAIN.RUN" of the data-set folder: written by a maintenance run that
// changes many sightings at once (renumbering, the master checklist update,
// certification, the mass place change, the nation / continent scan), so
// that a run cut short by a crash or a failure is either undone or finished,
// never left half-way. Plain text, one
// "NAME=value" a line (LF), written whole through ReplaceFile:
//
//   OPERATION=RENUMBER | UPDATE | CERTIFY | MASSPLACE | SCAN
//   PHASE=STARTED | COPIED | SIGHTINGS-DONE
//   CREATED=<file name>        one line per file the run creates
//   NAMES=CHANGED              an update whose English-name changes are saved
//
// The update writes STARTED when it begins, before its name changes (which
// it keeps, whatever comes after): a run cut short then is over, with its
// sightings untouched, and the next opening says so.
// The run: the sighting file is copied to "SIGHTING.MDT"/"SIGHTING.MIX", the
// marker is written (COPIED), the new master goes to "MASTER.NEW" (and the
// other created files), the sightings are rewritten, the marker becomes
// SIGHTINGS-DONE, "MASTER.NEW" replaces "MASTER.QLO" (the old one kept as
// "MASTER.BKP"), and the copies, the created work files and the marker go.
// Certification, the mass place change and the scan leave the master alone:
// their marker becomes SIGHTINGS-DONE once the sighting file is written and
// its indexes rebuilt, and finishing only removes the copies (certification
// keeps its copy of "SIGHTING.DAT" as "SIGHTING.CRT").
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quillo {

class UiServices;

enum class MaintenanceOperation { kRenumber, kUpdate, kCertify, kMassPlace, kScan };
enum class MaintenancePhase { kStarted, kCopied, kSightingsDone };

struct MaintenanceMarker {
  MaintenanceOperation operation = MaintenanceOperation::kRenumber;
  MaintenancePhase phase = MaintenancePhase::kCopied;
  // Files of the data-set folder this run created (names only); a roll-back
  // deletes them.
  std::vector<std::string> created;
  // The update's English-name changes are in "MASTER.QLO"; they stay when
  // the run is undone.
  bool names_changed = false;
  bool operator==(const MaintenanceMarker&) const = default;
};

std::string MaintenanceMarkerText(const MaintenanceMarker& marker);
// False when the text is not a marker (unknown operation or phase).
bool ParseMaintenanceMarker(const std::string& text, MaintenanceMarker& marker);
// The text of the "REBUILD.NOW" that a run of `operation` leaves, which
// says who asked for the rebuild (rebuild_request.h).
const char* RebuildRequestText(MaintenanceOperation operation);
bool WriteMaintenanceMarker(const std::filesystem::path& folder, const MaintenanceMarker& marker,
                            std::string* error);

// Copies `from` to `to` through a temporary file flushed to disk. False with
// `error` naming the file. `progress` is told the bytes copied so far after
// each part.
bool CopyFileDurably(const std::filesystem::path& from, const std::filesystem::path& to,
                     std::string* error, const std::function<void(uint64_t copied)>& progress = {});
// The sighting file's data and index copied to the run's copies
// ("SIGHTING.MDT", "SIGHTING.MIX") before a run's first write, the busy
// window naming the stage and its meter moving over the bytes of both.
// False with `error` naming the file.
bool CopySightingFileForRun(const std::filesystem::path& folder, UiServices& ui,
                            std::string* error);
// "MASTER.NEW" becomes "MASTER.QLO", the previous master "MASTER.BKP". Each
// step is one rename, so a crash leaves either master in place. True when
// "MASTER.NEW" no longer exists afterwards.
bool SwapInNewMaster(const std::filesystem::path& folder, std::string* error);

enum class MaintenanceResolution {
  kNone,           // no marker: nothing was under way
  kRolledBack,     // a run that had not finished its sightings was undone
  kRolledForward,  // a run whose sightings were done was finished
  kFailed,         // the marker could not be resolved; the data set must not open
};

// Puts right a run that a crash or a failure left behind: one only started
// loses its marker and any copies; before the sightings were done, the
// copies go back and the run's files are deleted;
// after, the new master is put in place, "REBUILD.NOW" is ensured (the
// opening then rebuilds the indexes) and the work files go. Stray copies
// without a marker are deleted. Called before the master checklist and the
// places are loaded. `ui` gets the message that says what happened; with
// `notice`, a successful resolution's message goes there instead, without
// the word about the rebuild (the opening rebuilds and says so itself), and
// only a failure is shown. Copies found without a marker are those of a run
// stopped while it made them: `notice` then says so too.
MaintenanceResolution ResolveMaintenanceMarker(const std::filesystem::path& data_dir,
                                               UiServices& ui, std::string* notice = nullptr);
// The same without messages: `error` says why it failed.
MaintenanceResolution ResolveMaintenanceMarkerQuietly(const std::filesystem::path& data_dir,
                                                      std::string* error);

}  // namespace quillo
