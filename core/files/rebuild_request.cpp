#include "core/files/rebuild_request.h"

#include <string>
#include <string_view>

#include "core/io/safe_replace.h"

namespace quillo {

RebuildReason ReadRebuildReason(const std::filesystem::path& request) {
  std::string text;
  if (!ReadWholeFile(request, text)) return RebuildReason::kMasterChecklistUpdate;
  const std::string_view restore = kRebuildAfterRestoreText;
  // The text without its line end, in case an editor changed that.
  const std::string_view mark = restore.substr(0, restore.find('\r'));
  return std::string_view(text).substr(0, mark.size()) == mark
             ? RebuildReason::kRestore
             : RebuildReason::kMasterChecklistUpdate;
}

}  // namespace quillo
