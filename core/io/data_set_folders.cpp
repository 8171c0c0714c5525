/*
 * Decides which folders are data sets and lists them. IsDataSetFolder requires a directory that
 * holds both the master checklist and the places table, in any case. DataSetFolderNames applies
 * that test, or the caller's extra test, to each entry of the program folder.
 */
#include "core/io/data_set_folders.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "core/io/file_lookup.h"
#include "core/io/file_names.h"

namespace quillo {

namespace fs = std::filesystem;

bool DataSetNameCharacter(unsigned char ch) {
  if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) return true;
  // The '\0' test is needed because strchr finds the string's terminator and would otherwise
  // accept it.
  return ch != '\0' && std::strchr(kDataSetNameSigns, ch) != nullptr;
}

bool IsDataSetFolder(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return false;
  return FindFileNoCase(folder, file_names::kMaster).has_value() &&
         FindFileNoCase(folder, file_names::kPlaces).has_value();
}

std::vector<std::string> DataSetFolderNames(const fs::path& prog_dir,
                                            const std::function<bool(const fs::path&)>& also) {
  std::vector<std::string> found;
  std::error_code ec;
  // A listing error ends the loop, and the names found so far are still returned, sorted.
  for (fs::directory_iterator it(prog_dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name == "." || name == "..") continue;
    std::error_code kind;
    // `also` is asked only about directories. If is_directory fails, its error leaves the entry
    // refused.
    if (IsDataSetFolder(it->path()) || (also && it->is_directory(kind) && also(it->path())))
      found.push_back(name);
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace quillo
