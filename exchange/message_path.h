#pragma once
// Folder paths as the backup and restore windows keep them. A path goes into
// a message or a window through core/text/path_text.h.
#include <filesystem>
#include <string>

namespace quillo {

// A path as the folder boxes keep it: no trailing "/" (except the root).
std::string FolderText(const std::filesystem::path& path);
// The last folder name of a path: one trailing "/" dropped, then what
// follows the last "/" ("/home/ann/ZEPHA/" -> "ZEPHA"); a path without "/"
// is returned whole.
std::string LastFolderName(const std::string& path);

}  // namespace quillo
