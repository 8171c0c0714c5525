/*
 * Keeps the list of kinds of unfinished work, each a marker file name paired with a resolver, and
 * runs them on a data-set folder. ResolvePendingOperations first refuses a folder that is being
 * lifted, using the text DataSetHeldText builds from who holds it. ResolvePendingMarkers then
 * calls each kind's resolver in list order wherever its marker is found, collects the notices, and
 * stops at the first failure. WorkUnderWay walks the same list, adding the restore's staging
 * folder, to say whether a folder still has work open.
 */
#include "core/files/pending_operations.h"

#include "core/files/data_set_lift.h"
#include "core/files/import_run.h"
#include "core/files/restore_record.h"
#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/text/path_text.h"
#include "core/ui/ui_services.h"

namespace quillo {

namespace {

// The marker, or what is left of its first write when that was cut off.
bool MarkerFound(const std::filesystem::path& folder, const std::string& marker) {
  // Both lookups ignore case, so a marker written with other capitals is still found.
  return FindFileNoCase(folder, marker) || FindFileNoCase(folder, TemporaryFor(marker).string());
}

}  // namespace

std::vector<PendingOperation>& PendingOperations() {
  // A function-local static, so the list is built on first use with the two built-in kinds first.
  // The lift's resolver takes the notice by pointer; the import's takes it by reference and
  // ignores the UI.
  static std::vector<PendingOperation> operations{
      {kLiftMarker, [](const std::filesystem::path& data_dir, UiServices& ui,
                       std::string& notice) { return ResolveLiftMarker(data_dir, ui, &notice); }},
      {file_names::kImportMarker,
       [](const std::filesystem::path& data_dir, UiServices&, std::string& notice) {
         return ResolveImportMarker(data_dir, notice);
       }}};
  return operations;
}

void RegisterPendingOperation(PendingOperation operation) {
  // A marker already in the list has its resolver replaced where it stands, so it keeps its place
  // in the resolving order.
  for (PendingOperation& known : PendingOperations()) {
    if (known.marker == operation.marker) {
      known = std::move(operation);
      return;
    }
  }
  // A new marker goes to the end and is resolved after every earlier kind.
  PendingOperations().push_back(std::move(operation));
}

std::string DataSetHeldText(const std::filesystem::path& data_dir, const std::string& what_then) {
  const std::string set = "The data set " + PathText(data_dir);
  // A restore under way holds its staging folder too, which a restore cut
  // short leaves unheld.
  if (DataSetBeingRestored(data_dir)) {
    return set + " is being restored from a backup by the restore program.\n\r" + what_then +
           " once the restore has finished.";
  }
  // Who holds it alone comes first: no other program holds it then.
  const DataSetHolders holders = DataSetHoldersOf(data_dir);
  if (holders.converter && holders.converting) {
    return set + " is being converted by the converter.\n\r" + what_then +
           " once the conversion has finished.";
  }
  if (holders.converter) {
    return set + " is open in the converter.\n\r" + what_then +
           " once the converter has been closed.";
  }
  // The restorer gets this message only when it is the sole holder. When quillo holds the data set
  // as well, the quillo message below is chosen instead.
  if (holders.restorer && holders.alone) {
    return set +
           " is held by the restore program, which is about to restore it from a backup.\n\r" +
           what_then + " once the restore program has finished with it.";
  }
  if (holders.quillo) {
    return set + " is open in Quillo.\n\r" + what_then + " once it is no longer open in Quillo.";
  }
  if (holders.restorer) {
    return set + " is open in the restore program.\n\r" + what_then +
           " once the restore program has been closed.";
  }
  if (holders.archiver) {
    return set + " is being backed up by the Quillo Backup Archiver.\n\r" + what_then +
           " once the backup has finished.";
  }
  // A program that does not say its name, or one that has just let go.
  return set + " is in use by another Quillo program.\n\r" + what_then +
         " once that program has finished with it.";
}

bool ResolvePendingOperations(const std::filesystem::path& data_dir, UiServices& ui,
                              std::vector<std::string>* notices) {
  // Checked before any marker is resolved, so a folder another program is lifting is left
  // untouched.
  if (DataSetBeingLifted(data_dir)) {
    // In front of the start's windows, as the start's other messages are.
    ui.ShowInfo(DataSetHeldText(data_dir, "Open it again"));
    return false;
  }
  return ResolvePendingMarkers(data_dir, ui, notices);
}

bool ResolvePendingMarkers(const std::filesystem::path& data_dir, UiServices& ui,
                           std::vector<std::string>* notices) {
  for (const PendingOperation& operation : PendingOperations()) {
    if (!MarkerFound(data_dir, operation.marker)) continue;
    std::string notice;
    // A notice is passed on even when its resolver failed, so the user still learns what was done
    // before the failure.
    const bool resolved = operation.resolve(data_dir, ui, notice);
    if (!notice.empty()) {
      if (notices) {
        notices->push_back(std::move(notice));
      } else {
        ui.ShowInfo(notice);
      }
    }
    // Kinds later in the list are not tried after a failure, and lift staging is not cleared.
    if (!resolved) return false;
  }
  // Reached only when every marker found has been resolved.
  RemoveEmptyLiftStaging(data_dir);
  return true;
}

bool WorkUnderWay(const std::filesystem::path& folder) {
  for (const PendingOperation& operation : PendingOperations())
    if (MarkerFound(folder, operation.marker)) return true;
  std::error_code ec;
  // The error_code overload, so an unreadable folder counts as no restore under way instead of
  // throwing.
  return std::filesystem::is_directory(folder / file_names::kRestoreStaging, ec);
}

}  // namespace quillo
