/*
 * Folder paths as text: FolderText drops one trailing "/" unless the path is only "/", and
 * LastFolderName takes what follows a path string's last "/".
 */
#include "exchange/message_path.h"

namespace quillo {

std::string FolderText(const std::filesystem::path& path) {
  std::string text = path.string();
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::string LastFolderName(const std::string& path) {
  std::string text = path;
  if (!text.empty() && text.back() == '/') text.pop_back();
  size_t slash = text.rfind('/');
  return slash == std::string::npos ? text : text.substr(slash + 1);
}

}  // namespace quillo
