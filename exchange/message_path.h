#pragma once
// Paths go into messages, which hold Windows-1252 text; file names here are
// UTF-8.
#include <filesystem>
#include <string>

namespace quillo {

std::string MessagePath(const std::filesystem::path& path);
// A path as the folder boxes show it: no trailing "/" (except the root).
std::string FolderText(const std::filesystem::path& path);
// The last folder name of a path: one trailing "/" dropped, then what
// follows the last "/" ("/home/ann/ZEPHA/" -> "ZEPHA"); a path without "/"
// is returned whole.
std::string LastFolderName(const std::string& path);

}  // namespace quillo
