#include "platform/program_folder.h"

#include <cstdlib>

#include "core/io/file_lookup.h"
#include "core/io/file_names.h"

namespace quillo {

std::filesystem::path FindProgramFolder(const std::filesystem::path& executable_folder) {
  if (const char* home = std::getenv("QUILLO_HOME"); home && *home) return home;
  if (FindFileNoCase(executable_folder, file_names::kStates)) return executable_folder;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
    return std::filesystem::path(data) / "quillo";
  const char* user_home = std::getenv("HOME");
  return std::filesystem::path(user_home ? user_home : ".") / ".local" / "share" / "quillo";
}

}  // namespace quillo
