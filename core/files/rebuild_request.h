#pragma once
// "REBUILD.NOW" in a data-set folder asks the next opening to rebuild the
// sighting file's indexes. Its text says who asked, so that the opening can
// say why it rebuilds:
//
//   text                             left by
//   "RESTORED FROM A BACKUP"         a restore, which put a backup's files in place
//   "MASTER CHECKLIST RENUMBERED"    a renumbering of the master checklist
//   "IMPORT UNDONE"                  the undoing of an import cut short, which
//                                    took its records out of the data file
//   anything else (" " CR LF)        a master-checklist update (or an older
//                                    program's update or renumbering)
//
// All texts end in CR LF; the file is read by nothing but the opening.
#include <filesystem>

namespace quillo {

inline constexpr char kRebuildAfterUpdateText[] = " \r\n";
inline constexpr char kRebuildAfterRestoreText[] = "RESTORED FROM A BACKUP\r\n";
inline constexpr char kRebuildAfterRenumberText[] = "MASTER CHECKLIST RENUMBERED\r\n";
inline constexpr char kRebuildAfterImportText[] = "IMPORT UNDONE\r\n";

enum class RebuildReason { kMasterChecklistUpdate, kRestore, kRenumber, kImport };

// Why the request at `request` was left. One that cannot be read (or is no
// regular file) counts as the update's, the older form of the request.
RebuildReason ReadRebuildReason(const std::filesystem::path& request);

}  // namespace quillo
