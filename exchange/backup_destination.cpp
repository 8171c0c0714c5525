/*
 * Decides whether a folder lies inside the data set and picks a default backup destination outside
 * it. Both paths go through Resolved, which makes them absolute with symbolic links resolved, so
 * InsideDataSet can compare them component by component.
 */
#include "exchange/backup_destination.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "core/text/path_text.h"
#include "exchange/message_path.h"

namespace quillo {

namespace fs = std::filesystem;

namespace {

// The folder as the file system resolves it, without a trailing "/"; empty
// when it cannot be resolved.
fs::path Resolved(const fs::path& folder) {
  if (folder.empty()) return {};
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(fs::absolute(folder, error), error);
  if (error) return {};
  return FolderText(resolved);
}

}  // namespace

bool InsideDataSet(const fs::path& folder, const fs::path& data_set) {
  const fs::path data = Resolved(data_set), candidate = Resolved(folder);
  if (data.empty() || candidate.empty()) return false;
  // Compares whole components: with data set /d/birds, /d/birds/old is inside and /d/birds2 is
  // not. A candidate shorter than the data set leaves data unfinished and gives false.
  auto [data_end, candidate_at] =
      std::mismatch(data.begin(), data.end(), candidate.begin(), candidate.end());
  return data_end == data.end();
}

fs::path UserHomeFolder() {
  // An empty HOME counts as unset.
  if (const char* variable = std::getenv("HOME"); variable && *variable) return variable;
  if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) return user->pw_dir;
  return {};
}

fs::path DefaultDestinationOutside(const fs::path& data_set, const fs::path& home) {
  std::error_code error;
  if (!home.empty() && fs::is_directory(home, error) && !InsideDataSet(home, data_set))
    return FolderText(home);
  if (data_set.empty()) return {};
  // FolderText drops a trailing "/" first, so "/d/birds/" gives the parent "/d" rather than
  // "/d/birds".
  return FolderText(fs::absolute(FolderText(data_set), error).parent_path());
}

std::string InsideDataSetText(const fs::path& destination, const fs::path& data_set) {
  return "The backup file cannot be stored in " + PathText(FolderText(destination)) +
         ": that folder is inside the data set " + PathText(FolderText(data_set)) +
         " being backed up, and a backup kept there is lost with the data set.\n\rPlease "
         "choose a destination folder outside the data set.";
}

}  // namespace quillo
