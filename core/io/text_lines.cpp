#include "core/io/text_lines.h"

#include "core/io/file_lookup.h"
#include "core/io/safe_replace.h"

namespace quillo {

std::vector<std::string> SplitLines(const std::string& contents) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < contents.size()) {
    size_t end = contents.find('\n', start);
    if (end == std::string::npos) end = contents.size();
    std::string line = contents.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

std::string JoinLinesCrlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

bool SaveTextLines(const std::filesystem::path& folder, const std::string& name,
                   const std::vector<std::string>& lines, std::string* error) {
  return ReplaceFileSafely(FileInFolder(folder, name), JoinLinesCrlf(lines), error);
}

}  // namespace quillo
