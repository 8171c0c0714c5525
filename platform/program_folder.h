#pragma once
// Where the programs find their program folder: $QUILLO_HOME when set; else
// the executable's own folder when it holds "STATES.QLO" (a portable
// install); else $XDG_DATA_HOME/quillo (~/.local/share/quillo).
#include <filesystem>

namespace quillo {

std::filesystem::path FindProgramFolder(const std::filesystem::path& executable_folder);

}  // namespace quillo
