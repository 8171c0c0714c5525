#include "core/files/maintenance_marker.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <system_error>

#include "core/files/rebuild_request.h"
#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/text/path_text.h"
#include "core/ui/ui_services.h"
#include "core/ui/wait_meter_pass.h"
#include "core/ui/wait_stages.h"

namespace quillo {

namespace fs = std::filesystem;

namespace {

struct OperationName {
  MaintenanceOperation operation;
  const char* name;
  const char* title;
};
constexpr OperationName kOperations[] = {
    {MaintenanceOperation::kRenumber, "RENUMBER", "Renumber Master Checklist"},
    {MaintenanceOperation::kUpdate, "UPDATE", "Update Master Checklist"},
    {MaintenanceOperation::kCertify, "CERTIFY", "Certify Data Set Quality"},
    {MaintenanceOperation::kMassPlace, "MASSPLACE", "Mass Place Change"},
    {MaintenanceOperation::kScan, "SCAN", "Nation / Continent Scan"},
};

const OperationName& NameOf(MaintenanceOperation operation) {
  for (const OperationName& entry : kOperations)
    if (entry.operation == operation) return entry;
  return kOperations[0];
}

// Renumbering and the update replace the master checklist; the others change
// the sighting file only.
bool ChangesMaster(MaintenanceOperation operation) {
  return operation == MaintenanceOperation::kRenumber || operation == MaintenanceOperation::kUpdate;
}
constexpr char kStartedName[] = "STARTED";
constexpr char kCopiedName[] = "COPIED";
constexpr char kNamesChangedLine[] = "NAMES=CHANGED";
constexpr char kSightingsDoneName[] = "SIGHTINGS-DONE";

ReplaceOptions NoBackup() {
  ReplaceOptions options;
  options.keep_backup = false;
  return options;
}

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

// The only files a run may list as its own: a damaged or foreign marker can
// never make the roll-back delete anything else.
bool MayBeCreatedByRun(const std::string& name) {
  return name == file_names::kMasterNew || name == file_names::kSubFileUpdate ||
         name == file_names::kRebuildNow;
}

bool RemoveIfPresent(const fs::path& file, std::string* error) {
  std::error_code code;
  fs::remove(file, code);
  if (!code) return true;
  SetError(error, "Cannot delete " + PathText(file) + ": " + code.message());
  return false;
}

bool RenameOver(const fs::path& from, const fs::path& to, std::string* error) {
  std::error_code code;
  fs::rename(from, to, code);
  if (!code) return true;
  SetError(error,
           "Cannot rename " + PathText(from) + " to " + PathText(to) + ": " + code.message());
  return false;
}

std::string OperationTitle(MaintenanceOperation operation) {
  return NameOf(operation).title;
}

// The work files of a run that are deleted once it is over either way.
bool RemoveWorkFiles(const fs::path& folder, std::string* error) {
  bool ok = true;
  for (const char* name :
       {file_names::kSightingDataCopy, file_names::kSightingIndexCopy, file_names::kMasterNew}) {
    fs::path file = folder / name;
    fs::path temporary = file;
    temporary += ".new~";
    ok = RemoveIfPresent(file, error) && ok;
    ok = RemoveIfPresent(temporary, error) && ok;
  }
  // A marker cut off while it was written never took effect: the run stopped
  // before the step it would have marked.
  return RemoveIfPresent(TemporaryFor(folder / file_names::kMaintenanceMarker), error) && ok;
}

bool RollBack(const fs::path& folder, const MaintenanceMarker& marker, std::string* error) {
  for (const std::string& name : marker.created) {
    if (!MayBeCreatedByRun(name)) continue;
    if (!RemoveIfPresent(folder / name, error)) return false;
  }
  const std::string sightings = file_names::kSightings;
  const fs::path data = FileInFolder(folder, sightings + file_names::kDataExtension);
  const fs::path index = FileInFolder(folder, sightings + file_names::kIndexExtension);
  // A copy already put back by an earlier attempt is simply gone.
  if (fs::exists(folder / file_names::kSightingDataCopy) &&
      !RenameOver(folder / file_names::kSightingDataCopy, data, error))
    return false;
  if (fs::exists(folder / file_names::kSightingIndexCopy) &&
      !RenameOver(folder / file_names::kSightingIndexCopy, index, error))
    return false;
  SyncFolder(folder);
  if (!RemoveWorkFiles(folder, error)) return false;
  if (!RemoveIfPresent(folder / file_names::kMaintenanceMarker, error)) return false;
  SyncFolder(folder);
  return true;
}

// A run of the sighting file alone had written everything and rebuilt the
// indexes: only its copies remain to be dealt with.
bool FinishSightingRun(const fs::path& folder, const MaintenanceMarker& marker,
                       std::string* error) {
  if (marker.operation == MaintenanceOperation::kCertify &&
      fs::exists(folder / file_names::kSightingDataCopy) &&
      !RenameOver(folder / file_names::kSightingDataCopy,
                  folder / file_names::kCertifiedSightingsKept, error))
    return false;
  if (!RemoveWorkFiles(folder, error)) return false;
  if (!RemoveIfPresent(folder / file_names::kMaintenanceMarker, error)) return false;
  SyncFolder(folder);
  return true;
}

// The account of a certification says that the deletions it lists for the
// run that was undone do not stand. False with `error` when it could not.
bool NoteUndoneCertification(const fs::path& folder, std::string* error) {
  const fs::path account = folder / file_names::kCertifyExceptions;
  // Only a missing account needs no note; whatever else stands there, the
  // append names it when it cannot be written.
  std::error_code code;
  if (!fs::exists(account, code) && !code) return true;
  // CR LF like the rest of the file, which is read in any text viewer.
  return AppendToFile(account,
                      "*** The certification above did not finish: it was undone, and none of "
                      "the records it lists were deleted. ***\r\n",
                      error);
}

bool RollForward(const fs::path& folder, const MaintenanceMarker& marker, std::string* error) {
  if (!ChangesMaster(marker.operation)) return FinishSightingRun(folder, marker, error);
  if (fs::exists(folder / file_names::kMasterNew) && !SwapInNewMaster(folder, error)) return false;
  // The indexes still carry the old species numbers until they are rebuilt.
  if (!FindFileNoCase(folder, file_names::kRebuildNow) &&
      !ReplaceFileSafely(folder / file_names::kRebuildNow, RebuildRequestText(marker.operation),
                         error, NoBackup()))
    return false;
  if (marker.operation == MaintenanceOperation::kUpdate) {
    if (auto update = FindFileNoCase(folder, file_names::kMasterUpdate);
        update && !RemoveIfPresent(*update, error))
      return false;
    // The world band codes name the old list's birds; the next opening makes
    // them again from the new one when they are missing.
    for (const char* name : {file_names::kWorldCodes, file_names::kWorldSel}) {
      if (auto file = FindFileNoCase(folder, name); file && !RemoveIfPresent(*file, error))
        return false;
    }
  }
  // The subspecies file is keyed by the old species numbers; it is built
  // again on its next use.
  const std::string subspecies = file_names::kSubspecies;
  for (const char* extension : {file_names::kDataExtension, file_names::kIndexExtension}) {
    if (auto file = FindFileNoCase(folder, subspecies + extension);
        file && !RemoveIfPresent(*file, error))
      return false;
  }
  if (!RemoveWorkFiles(folder, error)) return false;
  if (!RemoveIfPresent(folder / file_names::kMaintenanceMarker, error)) return false;
  SyncFolder(folder);
  return true;
}

}  // namespace

std::string MaintenanceMarkerText(const MaintenanceMarker& marker) {
  std::string text = "OPERATION=";
  text += NameOf(marker.operation).name;
  text += "\nPHASE=";
  text += marker.phase == MaintenancePhase::kStarted  ? kStartedName
          : marker.phase == MaintenancePhase::kCopied ? kCopiedName
                                                      : kSightingsDoneName;
  text += "\n";
  for (const std::string& name : marker.created) text += "CREATED=" + name + "\n";
  if (marker.names_changed) text += std::string(kNamesChangedLine) + "\n";
  return text;
}

bool ParseMaintenanceMarker(const std::string& text, MaintenanceMarker& marker) {
  MaintenanceMarker read;
  bool has_operation = false;
  bool has_phase = false;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string name = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    if (name == "OPERATION") {
      for (const OperationName& entry : kOperations) {
        if (value == entry.name) {
          read.operation = entry.operation;
          has_operation = true;
        }
      }
      if (!has_operation) return false;
    } else if (name == "PHASE") {
      if (value == kStartedName) {
        read.phase = MaintenancePhase::kStarted;
      } else if (value == kCopiedName) {
        read.phase = MaintenancePhase::kCopied;
      } else if (value == kSightingsDoneName) {
        read.phase = MaintenancePhase::kSightingsDone;
      } else {
        return false;
      }
      has_phase = true;
    } else if (name == "CREATED") {
      read.created.push_back(value);
    } else if (line == kNamesChangedLine) {
      read.names_changed = true;
    }
  }
  if (!has_operation || !has_phase) return false;
  marker = std::move(read);
  return true;
}

const char* RebuildRequestText(MaintenanceOperation operation) {
  return operation == MaintenanceOperation::kRenumber ? kRebuildAfterRenumberText
                                                      : kRebuildAfterUpdateText;
}

bool WriteMaintenanceMarker(const fs::path& folder, const MaintenanceMarker& marker,
                            std::string* error) {
  return ReplaceFileSafely(folder / file_names::kMaintenanceMarker, MaintenanceMarkerText(marker),
                           error, NoBackup());
}

bool CopyFileDurably(const fs::path& from, const fs::path& to, std::string* error,
                     const std::function<void(uint64_t copied)>& progress) {
  // A megabyte at a time: a sighting file of a million records is copied
  // without being held whole, and the meter moves as it goes.
  constexpr size_t kPart = size_t{1} << 20;
  std::string read_error;
  uint64_t copied = 0;
  const ReplaceResult result = ReplaceFile(
      to,
      [&](const ByteSink& sink) {
        return ReadFileInParts(
            from, kPart,
            [&](std::string_view part) {
              sink(part);
              copied += part.size();
              if (progress) progress(copied);
              return true;
            },
            &read_error);
      },
      NoBackup());
  if (result.saved) return true;
  if (error) *error = result.failed_step == ReplaceStep::kAbandoned ? read_error : result.error;
  return false;
}

bool CopySightingFileForRun(const fs::path& folder, UiServices& ui, std::string* error) {
  const std::string sightings = file_names::kSightings;
  const fs::path data = FileInFolder(folder, sightings + file_names::kDataExtension);
  const fs::path index = FileInFolder(folder, sightings + file_names::kIndexExtension);
  auto size_of = [](const fs::path& file) {
    std::error_code code;
    const uintmax_t size = fs::file_size(file, code);
    return code ? uintmax_t{0} : size;
  };
  const uintmax_t data_size = size_of(data);
  const uintmax_t index_size = size_of(index);
  ui.WaitStage(wait_stages::kCopySightings);
  WaitMeterPass meter(ui, static_cast<int64_t>(data_size + index_size));
  return CopyFileDurably(data, folder / file_names::kSightingDataCopy, error,
                         [&](uint64_t copied) { meter.Step(static_cast<int64_t>(copied)); }) &&
         CopyFileDurably(
             index, folder / file_names::kSightingIndexCopy, error,
             [&](uint64_t copied) { meter.Step(static_cast<int64_t>(data_size + copied)); });
}

bool SwapInNewMaster(const fs::path& folder, std::string* error) {
  const fs::path fresh = folder / file_names::kMasterNew;
  const fs::path master = FileInFolder(folder, file_names::kMaster);
  if (fs::exists(master)) {
    // The old master stays whole under its own name until the new one is
    // renamed over it; the backup copy is made beside it first.
    const fs::path backup = FileInFolder(folder, file_names::kMasterBackup);
    fs::path temporary = backup;
    temporary += ".new~";
    RemoveIfPresent(temporary, nullptr);
    if (::link(master.c_str(), temporary.c_str()) != 0) {
      if (!CopyFileDurably(master, temporary, error)) return false;
    }
    if (!RenameOver(temporary, backup, error)) return false;
  }
  if (!RenameOver(fresh, master, error)) return false;
  SyncFolder(folder);
  return true;
}

namespace {

struct Resolved {
  MaintenanceResolution result = MaintenanceResolution::kNone;
  MaintenanceOperation operation = MaintenanceOperation::kRenumber;
  bool names_changed = false;
  // An update undone while its "MASTER.UPD" waits: it can be run again.
  bool update_waiting = false;
  std::string error;
  bool unreadable = false;
  // An undone certification whose account could not say so.
  std::string account_error;
  // No marker, but the copies of a run that was making them.
  bool copying_cut = false;
};

Resolved Resolve(const fs::path& data_dir) {
  Resolved resolved;
  const fs::path marker_file = data_dir / file_names::kMaintenanceMarker;
  std::error_code code;
  if (!fs::exists(marker_file, code)) {
    // Copies left by a run that died before its marker was written: it was
    // copying the sighting file and had changed nothing.
    for (const char* name : {file_names::kSightingDataCopy, file_names::kSightingIndexCopy}) {
      if (fs::exists(data_dir / name, code) || fs::exists(TemporaryFor(data_dir / name), code))
        resolved.copying_cut = true;
    }
    RemoveWorkFiles(data_dir, &resolved.error);
    return resolved;
  }
  std::string text;
  MaintenanceMarker marker;
  if (!ReadWholeFile(marker_file, text, &resolved.error) || !ParseMaintenanceMarker(text, marker)) {
    if (resolved.error.empty()) resolved.error = "The file is not a maintenance marker.";
    resolved.unreadable = true;
    resolved.result = MaintenanceResolution::kFailed;
    return resolved;
  }
  resolved.operation = marker.operation;
  resolved.names_changed = marker.names_changed;
  if (marker.phase == MaintenancePhase::kStarted) {
    // Nothing of the sighting file was changed yet: copies, if any, are
    // only half made and never put back.
    resolved.result =
        RemoveWorkFiles(data_dir, &resolved.error) && RemoveIfPresent(marker_file, &resolved.error)
            ? MaintenanceResolution::kRolledBack
            : MaintenanceResolution::kFailed;
    SyncFolder(data_dir);
  } else if (marker.phase == MaintenancePhase::kCopied) {
    resolved.result = RollBack(data_dir, marker, &resolved.error)
                          ? MaintenanceResolution::kRolledBack
                          : MaintenanceResolution::kFailed;
    if (resolved.result == MaintenanceResolution::kRolledBack &&
        marker.operation == MaintenanceOperation::kCertify)
      NoteUndoneCertification(data_dir, &resolved.account_error);
  } else {
    resolved.result = RollForward(data_dir, marker, &resolved.error)
                          ? MaintenanceResolution::kRolledForward
                          : MaintenanceResolution::kFailed;
  }
  resolved.update_waiting = resolved.result == MaintenanceResolution::kRolledBack &&
                            marker.operation == MaintenanceOperation::kUpdate &&
                            FindFileNoCase(data_dir, file_names::kMasterUpdate).has_value();
  return resolved;
}

}  // namespace

MaintenanceResolution ResolveMaintenanceMarkerQuietly(const fs::path& data_dir,
                                                      std::string* error) {
  Resolved resolved = Resolve(data_dir);
  if (error) *error = resolved.error.empty() ? resolved.account_error : resolved.error;
  return resolved.result;
}

namespace {

// An update undone: its name changes, saved first, stay; the sightings and
// their numbers do not change until a run finishes.
std::string UpdateUndoneNotice(const Resolved& resolved) {
  std::string text = "The last " + OperationTitle(resolved.operation) + " was cut short.\n\r";
  if (resolved.names_changed) {
    text +=
        "Its English-name changes are in the master checklist; the sightings and the species "
        "numbering are as they were before it.";
  } else {
    text +=
        "Nothing was changed: the sightings and the master checklist are as they were before it.";
  }
  if (resolved.update_waiting) {
    text +=
        "\n\rUtilities > Update Master Checklist (from update file) runs it again while "
        "MASTER.UPD is in the data-set folder.";
  }
  return text;
}

// What the resolution did, in one message; empty when there is nothing to
// say. `then_rebuilt`: the caller goes on to rebuild the indexes and says so
// itself.
std::string ResolutionNotice(const Resolved& resolved, bool then_rebuilt) {
  const std::string title = OperationTitle(resolved.operation);
  switch (resolved.result) {
    case MaintenanceResolution::kRolledBack: {
      if (resolved.operation == MaintenanceOperation::kUpdate) return UpdateUndoneNotice(resolved);
      // Each run puts back only what it changed.
      std::string text =
          "The last " + title + " did not finish.\n\rNothing was changed: " +
          (ChangesMaster(resolved.operation)
               ? "the sightings and the master checklist are as they were before it."
               : "the sighting file (SIGHTING.DAT and its indexes, SIGHTING.IX) is as it was "
                 "before it.") +
          "\n\rRun it again to make its changes.";
      if (!resolved.account_error.empty())
        text += "\n\r" + resolved.account_error +
                "\n\rThe note that the certification was undone could not be added to its "
                "account.";
      return text;
    }
    case MaintenanceResolution::kRolledForward:
      if (!ChangesMaster(resolved.operation)) {
        return "The last " + title +
               " was interrupted after all of its changes were made.\n\rIts work copies have "
               "now been removed.";
      }
      return "The last " + title +
             " was interrupted after every sighting was rewritten.\n\rIt has now been finished" +
             (then_rebuilt ? std::string(".")
                           : std::string("; the sighting file's indexes are rebuilt next."));
    default:
      return {};
  }
}

}  // namespace

MaintenanceResolution ResolveMaintenanceMarker(const fs::path& data_dir, UiServices& ui,
                                               std::string* notice) {
  Resolved resolved = Resolve(data_dir);
  const std::string title = OperationTitle(resolved.operation);
  switch (resolved.result) {
    case MaintenanceResolution::kNone:
      if (!resolved.error.empty()) ui.ShowInfo(resolved.error);
      // Every run marks its start before it copies, so copies with no marker
      // were left by a run of an earlier Quillo, which was not an update (an
      // update always marked its start).
      if (resolved.copying_cut && resolved.error.empty() && notice) {
        *notice =
            "Quillo was stopped while a Renumber Master Checklist, Mass Place Change, Certify "
            "Data Set Quality or Nation / Continent Scan was copying the sighting file, before "
            "it changed anything.\n\rNothing was changed, and its copy was removed: run it "
            "again.";
      }
      break;
    case MaintenanceResolution::kRolledBack:
    case MaintenanceResolution::kRolledForward:
      if (notice) {
        *notice = ResolutionNotice(resolved, true);
      } else {
        ui.ShowInfo(ResolutionNotice(resolved, false));
      }
      break;
    case MaintenanceResolution::kFailed:
      if (resolved.unreadable) {
        ui.ShowInfo("MAINTAIN.RUN of " + PathText(data_dir) +
                    " cannot be read, so an interrupted master checklist maintenance cannot be "
                    "put right.\n\r" +
                    resolved.error + "\n\rRestore the data set from a backup.");
      } else {
        ui.ShowInfo("The last " + title + " was interrupted, and putting it right failed:\n\r" +
                    resolved.error + "\n\rQuillo will try again at the next start.");
      }
      break;
  }
  return resolved.result;
}

}  // namespace quillo
