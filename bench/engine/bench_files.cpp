/*
 * Works on the file lists that stores report: it sums their sizes, copies them flat into one
 * folder, and writes out and drops their cached pages before a cold read.
 */
#include "bench/engine/bench_files.h"

#include <fcntl.h>
#include <unistd.h>

namespace quillo::bench {

int64_t TotalSize(const std::vector<std::filesystem::path>& files) {
  int64_t total = 0;
  std::error_code ignored;
  for (const auto& file : files) {
    auto size = std::filesystem::file_size(file, ignored);
    // A missing or unreadable file adds nothing to the total.
    if (!ignored) total += static_cast<int64_t>(size);
  }
  return total;
}

void CopyFilesTo(const std::vector<std::filesystem::path>& files,
                 const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  for (const auto& file : files) {
    // Only the file name is kept, so two files with the same name from different folders end up as
    // one.
    std::filesystem::copy_file(file, folder / file.filename(),
                               std::filesystem::copy_options::overwrite_existing);
  }
}

void EvictFromCache(const std::vector<std::filesystem::path>& files) {
  for (const auto& file : files) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    // A file that cannot be opened is skipped.
    if (fd < 0) continue;
    ::fdatasync(fd);  // dirty pages cannot be dropped
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  }
}

}  // namespace quillo::bench
