/*
 * Installs the user guide file and its pictures folder into a program folder, copying only files
 * that are not there yet. CopyIfMissing handles one file through a temporary name.
 * InstallUserGuide requires the guide, then copies each regular file of the pictures folder when
 * that folder exists, and stops at the first failure; `installed` keeps whatever was copied before
 * it.
 */
#include "data/user_guide.h"

#include <system_error>

namespace quillo::data {
namespace fs = std::filesystem;

namespace {

// Always returns false, so callers can return its result directly. The message is written only
// when `error` is non-null.
bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// Copies `from` to `to` unless `to` exists; a failed copy leaves no part.
bool CopyIfMissing(const fs::path& from, const fs::path& to, const std::string& name,
                   std::vector<std::string>* installed, std::string* error) {
  std::error_code ec;
  if (fs::exists(to, ec)) return true;
  // The copy goes to "<name>.part" and is then renamed into place, so the final name only ever
  // holds a whole file. overwrite_existing lets a part left by an earlier failed run be replaced.
  const fs::path part = to.parent_path() / (to.filename().string() + ".part");
  fs::copy_file(from, part, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(part, to, ec);
  if (ec) {
    fs::remove(part, ec);
    return Fail(error, "Cannot install the user guide's " + to.string() + ": " + ec.message());
  }
  if (installed) installed->push_back(name);
  return true;
}

}  // namespace

bool InstallUserGuide(const fs::path& prog_dir, const fs::path& source,
                      std::vector<std::string>* installed, std::string* error) {
  std::error_code ec;
  const fs::path guide = source / kUserGuideFile;
  if (!fs::is_regular_file(guide, ec))
    return Fail(error, "The user guide " + guide.string() + " is missing.");
  if (!CopyIfMissing(guide, prog_dir / kUserGuideFile, kUserGuideFile, installed, error))
    return false;
  const fs::path pictures = source / kUserGuidePictures;
  // A source without the pictures folder still succeeds with the guide alone.
  if (!fs::is_directory(pictures, ec)) return true;
  fs::create_directories(prog_dir / kUserGuidePictures, ec);
  if (ec)
    return Fail(error, "Cannot make the folder " + (prog_dir / kUserGuidePictures).string() + ": " +
                           ec.message());
  // Subfolders are skipped. Each name keeps the folder prefix, so `installed` holds paths relative
  // to prog_dir. A folder that cannot be opened leaves ec set and the loop empty, which the check
  // after the loop reports.
  for (const fs::directory_entry& entry : fs::directory_iterator(pictures, ec)) {
    if (!entry.is_regular_file()) continue;
    const std::string name =
        std::string(kUserGuidePictures) + "/" + entry.path().filename().string();
    if (!CopyIfMissing(entry.path(), prog_dir / name, name, installed, error)) return false;
  }
  if (ec) return Fail(error, "Cannot read the folder " + pictures.string() + ": " + ec.message());
  return true;
}

}  // namespace quillo::data
