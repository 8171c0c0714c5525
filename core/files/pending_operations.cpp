#include "core/files/pending_operations.h"

#include "core/files/data_set_lift.h"
#include "core/io/file_lookup.h"
#include "core/io/safe_replace.h"
#include "core/ui/ui_services.h"

namespace quillo {

std::vector<PendingOperation>& PendingOperations() {
  static std::vector<PendingOperation> operations{{kLiftMarker, ResolveLiftMarker}};
  return operations;
}

void RegisterPendingOperation(PendingOperation operation) {
  for (PendingOperation& known : PendingOperations()) {
    if (known.marker == operation.marker) {
      known = std::move(operation);
      return;
    }
  }
  PendingOperations().push_back(std::move(operation));
}

bool ResolvePendingOperations(const std::filesystem::path& data_dir, UiServices& ui) {
  if (DataSetBeingLifted(data_dir)) {
    ui.ShowMess("The data set " + data_dir.string() +
                " is being converted by lifton.\n\rOpen it again once the conversion has "
                "finished.");
    return false;
  }
  return ResolvePendingMarkers(data_dir, ui);
}

bool ResolvePendingMarkers(const std::filesystem::path& data_dir, UiServices& ui) {
  for (const PendingOperation& operation : PendingOperations()) {
    // A marker whose first write was cut off left only its temporary file.
    if (!FindFileNoCase(data_dir, operation.marker) &&
        !FindFileNoCase(data_dir, TemporaryFor(operation.marker).string()))
      continue;
    if (!operation.resolve(data_dir, ui)) return false;
  }
  return true;
}

}  // namespace quillo
