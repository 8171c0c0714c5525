#pragma once
// Files of the stores under test: folders, copies, sizes, and evicting them
// from the operating system's cache so that an open is really cold.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace quillo::bench {

int64_t TotalSize(const std::vector<std::filesystem::path>& files);
// Copies the files into `folder`, replacing what is there.
void CopyFilesTo(const std::vector<std::filesystem::path>& files,
                 const std::filesystem::path& folder);
// Writes the files' cached pages to disk and asks the kernel to drop them, so
// the next read of them goes to the disk.
void EvictFromCache(const std::vector<std::filesystem::path>& files);

}  // namespace quillo::bench
