/*
 * Reads, edits and writes INI settings as a list of lines, so comments, blank lines and keys it
 * does not know survive a save unchanged. A lookup finds the section header by name without regard
 * to case, then searches for the key only up to the next header. A write replaces the key's line,
 * adds the key after the section's last non-blank line, or appends a new section. Integers may be
 * decimal, or hex marked by "$" or "0x", with an optional sign. Save writes CRLF-joined lines
 * through ReplaceFileSafely.
 */
#include "core/io/ini_file.h"

#include <system_error>

#include "core/io/file_lookup.h"
#include "core/io/safe_replace.h"
#include "core/io/text_lines.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"

namespace quillo {
namespace {

bool IsSectionHeader(const std::string& line, std::string* name) {
  std::string trimmed = TrimBlanks(line);
  // Anything after ']' is ignored. For example, "[Main] ; note" gives the section "Main".
  if (trimmed.size() < 2 || trimmed.front() != '[') return false;
  size_t close = trimmed.find(']');
  if (close == std::string::npos) return false;
  if (name) *name = TrimBlanks(trimmed.substr(1, close - 1));
  return true;
}

bool IsComment(const std::string& line) {
  std::string trimmed = TrimLeadingBlanks(line);
  return !trimmed.empty() && trimmed.front() == ';';
}

// The key of a "key=value" line, trimmed; nothing for other lines.
std::optional<std::string> KeyOf(const std::string& line) {
  // A comment line is skipped even when it holds '=', so ";size=3" is not a key.
  if (IsComment(line)) return std::nullopt;
  size_t equals = line.find('=');
  if (equals == std::string::npos) return std::nullopt;
  return TrimBlanks(line.substr(0, equals));
}

int HexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<int32_t> ParseIniInteger(const std::string& raw) {
  std::string text = TrimBlanks(raw);
  size_t i = 0;
  bool negative = false;
  // The sign must come before the hex mark. "-$10" is read, but "$-10" fails at the digit test.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool hex = false;
  if (i < text.size() && text[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // Empty text, or a sign or hex mark with no digits after it, is not a number.
  if (i >= text.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    int digit = hex ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (digit < 0) return std::nullopt;
    value = value * (hex ? 16 : 10) + digit;
    // Checking after each digit keeps the value inside int64_t. The decimal bound is 2147483648,
    // so "-2147483648" can still be read.
    if (value > (hex ? 0xFFFFFFFFLL : 0x80000000LL)) return std::nullopt;
  }
  if (hex) {
    // Hex digits give the 32 bits as they stand.
    auto bits = static_cast<int32_t>(static_cast<uint32_t>(value));
    // The negation wraps in unsigned arithmetic: "-$1" gives 0xFFFFFFFF, which is -1, and
    // "$FFFFFFFF" is -1 as well.
    return negative ? static_cast<int32_t>(0u - static_cast<uint32_t>(bits)) : bits;
  }
  if (negative) return static_cast<int32_t>(-value);
  // 2147483648 passed the loop's bound but fits only when negative, so as a positive number it is
  // refused.
  if (value > 0x7FFFFFFF) return std::nullopt;
  return static_cast<int32_t>(value);
}

IniFile::IniFile(const std::string& text) : lines_(SplitLines(text)) {}

bool IniFile::Load(const std::filesystem::path& file, std::string* error) {
  lines_.clear();
  std::error_code code;
  if (!std::filesystem::exists(file, code)) {
    // Missing is an empty file; there but out of reach (a link loop, a
    // folder that may not be searched) is an error, so nothing is saved over it.
    if (!code || code == std::errc::no_such_file_or_directory) return true;
    if (error) *error = "Cannot read " + PathText(file) + ": " + code.message();
    return false;
  }
  std::string contents;
  if (!ReadWholeFile(file, contents, error)) return false;
  lines_ = SplitLines(contents);
  return true;
}

bool IniFile::Save(const std::filesystem::path& file, std::string* error) const {
  return ReplaceFileSafely(file, Text(), error);
}

std::string IniFile::Text() const {
  return JoinLinesCrlf(lines_);
}

int IniFile::FindSection(const std::string& section) const {
  std::string name;
  for (size_t i = 0; i < lines_.size(); ++i) {
    // Both names are trimmed before they are compared. The first matching header wins, and a later
    // header of the same name is never found.
    if (IsSectionHeader(lines_[i], &name) && EqualNoCase(name, TrimBlanks(section)))
      return static_cast<int>(i);
  }
  return -1;
}

int IniFile::FindKey(int header, const std::string& key) const {
  // Stopping at the next header keeps a key of a later section from being found. The first
  // matching line wins.
  for (size_t i = header + 1; i < lines_.size(); ++i) {
    if (IsSectionHeader(lines_[i], nullptr)) break;
    std::optional<std::string> name = KeyOf(lines_[i]);
    if (name && EqualNoCase(*name, TrimBlanks(key))) return static_cast<int>(i);
  }
  return -1;
}

std::optional<std::string> IniFile::Value(const std::string& section,
                                          const std::string& key) const {
  int header = FindSection(section);
  if (header < 0) return std::nullopt;
  int line = FindKey(header, key);
  if (line < 0) return std::nullopt;
  const std::string& text = lines_[line];
  // The value starts after the first '=', so "a=b=c" gives "b=c". A single matching pair of quotes
  // is removed: "'x'" gives x. A lone quote character is kept.
  std::string value = TrimBlanks(text.substr(text.find('=') + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& default_value) const {
  return Value(section, key).value_or(default_value);
}

int32_t IniFile::ReadInteger(const std::string& section, const std::string& key,
                             int32_t default_value) const {
  std::optional<std::string> value = Value(section, key);
  if (!value) return default_value;
  return ParseIniInteger(*value).value_or(default_value);
}

bool IniFile::ReadBool(const std::string& section, const std::string& key,
                       bool default_value) const {
  // Any non-zero integer reads as true. A value that does not parse gives the default.
  return ReadInteger(section, key, default_value ? 1 : 0) != 0;
}

void IniFile::WriteString(const std::string& section, const std::string& key,
                          const std::string& value) {
  // The key and value are written as given, untrimmed. A value wrapped in matching quotes
  // therefore reads back without them.
  std::string line = key + "=" + value;
  int header = FindSection(section);
  // A missing section is appended at the end of the file, with its header spelled as the caller
  // gave it.
  if (header < 0) {
    lines_.push_back("[" + section + "]");
    lines_.push_back(line);
    return;
  }
  int existing = FindKey(header, key);
  if (existing >= 0) {
    lines_[existing] = line;
    return;
  }
  // A new key goes after the section's last line that is not blank.
  size_t insert_at = header + 1;
  // For example, with the lines "[A]", "x=1", "", "[B]", the insert point becomes 2. The new key
  // lands before the blank line that separates the sections.
  for (size_t i = header + 1; i < lines_.size(); ++i) {
    if (IsSectionHeader(lines_[i], nullptr)) break;
    if (!TrimBlanks(lines_[i]).empty()) insert_at = i + 1;
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert_at), line);
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
  // std::to_string writes plain decimal, which ParseIniInteger reads back to the same value.
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

}  // namespace quillo
