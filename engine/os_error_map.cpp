/*
 * Turns a failed file step's OS error number into an engine error code, in two stages: KindOf
 * first sorts the error into a failure kind, checking the file's folder for a missing file, then
 * EngineErrorFor picks the code that kind has for that step. Any kind a step does not list becomes
 * kErrOs.
 */
#include "engine/os_error_map.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "engine/isam_errors.h"

namespace quillo::engine {
namespace {

enum class FailureKind {
  kFileNotFound,
  kPathNotFound,
  kTooManyOpenFiles,
  kInvalidHandle,
  kAccessRefused,  // the file is held by another opener (advisory lock refused)
  kOther,
};

// A bare file name has an empty parent and counts as having its folder; a failed check counts as
// no folder.
bool ParentFolderExists(const std::string& path) {
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (parent.empty()) return true;
  std::error_code ignored;
  return std::filesystem::is_directory(parent, ignored);
}

FailureKind KindOf(int os_error, const std::string& path) {
  switch (os_error) {
    case ENOENT:
      // For example, "data/x.dat" with no folder "data" gives kPathNotFound, but with the folder
      // there it gives kFileNotFound.
      return ParentFolderExists(path) ? FailureKind::kFileNotFound : FailureKind::kPathNotFound;
    case ENOTDIR:
      return FailureKind::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return FailureKind::kTooManyOpenFiles;
    case EBADF:
      return FailureKind::kInvalidHandle;
    case EWOULDBLOCK:
      return FailureKind::kAccessRefused;
    default:
      return FailureKind::kOther;  // EACCES, EROFS, EIO, ENOSPC, ...
  }
}

}  // namespace

int EngineErrorFor(FileStep step, int os_error, const std::string& path) {
  const FailureKind kind = KindOf(os_error, path);
  switch (step) {
    case FileStep::kOpen:
      switch (kind) {
        case FailureKind::kFileNotFound:
          return kErrFileNotFound;
        case FailureKind::kPathNotFound:
          return kErrPathNotFound;
        case FailureKind::kTooManyOpenFiles:
          return kErrTooManyOpenFiles;
        case FailureKind::kAccessRefused:
          return kErrAccessRefused;
        default:
          return kErrOs;
      }
    // A create reports only a missing folder or too many open files; a missing file or a refused
    // lock becomes kErrOs.
    case FileStep::kCreate:
      switch (kind) {
        case FailureKind::kPathNotFound:
          return kErrPathNotFound;
        case FailureKind::kTooManyOpenFiles:
          return kErrTooManyOpenFiles;
        default:
          return kErrOs;
      }
    case FileStep::kDeleteOrRename:
      switch (kind) {
        case FailureKind::kFileNotFound:
          return kErrFileNotFound;
        case FailureKind::kPathNotFound:
          return kErrPathNotFound;
        default:
          return kErrOs;
      }
    case FileStep::kReadWrite:
      return kind == FailureKind::kInvalidHandle ? kErrInvalidHandle : kErrOs;
  }
  // Reached only for a step value outside the listed ones.
  return kErrOs;
}

}  // namespace quillo::engine
