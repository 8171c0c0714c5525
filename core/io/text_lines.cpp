/*
 * Splits text into lines and joins lines back with CR LF, and saves line files through
 * ReplaceFileSafely at the name FileInFolder finds in the folder. EscapedValue and UnescapedValue
 * are inverses for record values: a backslash becomes two, and LF and CR become "\n" and "\r", so
 * a value always fits on one line.
 */
#include "core/io/text_lines.h"

#include "core/io/file_lookup.h"
#include "core/io/safe_replace.h"
#include "core/text/typed_text.h"

namespace quillo {

std::vector<std::string> SplitLines(const std::string& contents) {
  std::vector<std::string> lines;
  size_t start = 0;
  // The loop ends at the size, so "a\nb\n" gives "a" and "b" with no empty third line, and empty
  // contents gives no lines at all.
  while (start < contents.size()) {
    size_t end = contents.find('\n', start);
    if (end == std::string::npos) end = contents.size();
    std::string line = contents.substr(start, end - start);
    // Only one CR is taken off each line, so "a\r\r\n" reads back as "a\r"; a last line with no LF
    // also loses a final CR.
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

bool SaveEntryLines(const std::filesystem::path& folder, const std::string& name,
                    const std::vector<std::string>& entries, std::string* error) {
  // An entry that held a line break would come back as two.
  std::vector<std::string> lines;
  lines.reserve(entries.size());
  for (const std::string& entry : entries) lines.push_back(LineBreaksAsBlanks(entry));
  return SaveTextLines(folder, name, lines, error);
}

std::string EscapedValue(const std::string& value) {
  std::string text;
  for (char c : value) {
    if (c == '\\') {
      text += "\\\\";
    } else if (c == '\n') {
      text += "\\n";
    } else if (c == '\r') {
      text += "\\r";
    } else {
      text += c;
    }
  }
  return text;
}

bool UnescapedValue(const std::string& text, std::string& value) {
  value.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      value += text[i];
      continue;
    }
    // A backslash at the very end has nothing after it and is refused; so is any other character
    // after one, such as "\t". On refusal `value` keeps what was decoded before that point.
    if (++i == text.size()) return false;
    switch (text[i]) {
      case '\\':
        value += '\\';
        break;
      case 'n':
        value += '\n';
        break;
      case 'r':
        value += '\r';
        break;
      default:
        return false;
    }
  }
  return true;
}

}  // namespace quillo
