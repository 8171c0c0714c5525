/*
 * Finds a file in a folder regardless of ASCII letter case, trying the exact path first and then
 * scanning the folder's entries.
 */
#include "core/file_lookup.h"

#include <system_error>

namespace quillo {

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Only A to Z are folded; any other byte must match exactly.
    auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 0x20 : c; };
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::optional<std::filesystem::path> FindFileNoCase(const std::filesystem::path& folder,
                                                    const std::string& name) {
  std::error_code error;
  std::filesystem::path exact = folder / name;
  if (std::filesystem::exists(exact, error)) return exact;
  // Any iteration error ends the scan with nullopt; the first match in directory order wins.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (EqualNoCase(it->path().filename().string(), name)) return it->path();
  }
  return std::nullopt;
}

std::filesystem::path FileInFolder(const std::filesystem::path& folder, const std::string& name) {
  // For a file that does not exist yet, the name is used as given.
  return FindFileNoCase(folder, name).value_or(folder / name);
}

}  // namespace quillo
