/*
 * Looks files up by name without regard to ASCII case, and tells an unreadable path from a missing
 * one. FileInFolder builds on FindFileNoCase, so a write replaces an existing file of different
 * case instead of adding a second file beside it.
 */
#include "core/io/file_lookup.h"

#include <system_error>

#include "core/text/path_text.h"
#include "core/text/text_helpers.h"

namespace quillo {

bool EqualNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && AsciiLower(a) == AsciiLower(b);
}

std::optional<std::filesystem::path> FindFileNoCase(const std::filesystem::path& folder,
                                                    const std::string& name) {
  std::error_code error;
  std::filesystem::path exact = folder / name;
  // Trying the exact spelling first avoids listing the folder when the name matches as given.
  if (std::filesystem::exists(exact, error)) return exact;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (EqualNoCase(it->path().filename().string(), name)) return it->path();
  }
  return std::nullopt;
}

std::string UnreachableReason(const std::filesystem::path& path) {
  std::error_code error;
  (void)std::filesystem::status(path, error);
  // A missing path counts the same as one that exists: both give empty text.
  if (!error || error == std::errc::no_such_file_or_directory) return std::string();
  return "Cannot read " + PathText(path) + ": " + error.message();
}

std::filesystem::path FileInFolder(const std::filesystem::path& folder, const std::string& name) {
  return FindFileNoCase(folder, name).value_or(folder / name);
}

}  // namespace quillo
