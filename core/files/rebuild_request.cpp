#include "core/files/rebuild_request.h"

#include <string>
#include <string_view>

#include "core/io/safe_replace.h"

namespace quillo {

namespace {

// Whether `text` begins with `request`'s text without its line end, in case
// an editor changed that.
bool Says(std::string_view text, std::string_view request) {
  const std::string_view mark = request.substr(0, request.find('\r'));
  return text.substr(0, mark.size()) == mark;
}

}  // namespace

RebuildReason ReadRebuildReason(const std::filesystem::path& request) {
  std::string text;
  if (!ReadWholeFile(request, text)) return RebuildReason::kMasterChecklistUpdate;
  if (Says(text, kRebuildAfterRestoreText)) return RebuildReason::kRestore;
  if (Says(text, kRebuildAfterRenumberText)) return RebuildReason::kRenumber;
  if (Says(text, kRebuildAfterImportText)) return RebuildReason::kImport;
  return RebuildReason::kMasterChecklistUpdate;
}

}  // namespace quillo
