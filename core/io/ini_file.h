#pragma once
// An INI file read and written by the rules of the Windows profile calls, so
// that files written by earlier versions read the same and ours read there:
// section and key names match without regard to case, values are taken as
// written (blanks around them and one pair of enclosing quotes removed), and
// a write changes only its own line, keeping every other section, key and
// comment where it was. Lines are written with CR LF.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillo {

class IniFile {
 public:
  IniFile() = default;
  explicit IniFile(const std::string& text);

  // A missing file reads as an empty one; false when it exists but cannot be
  // read.
  bool Load(const std::filesystem::path& file, std::string* error);
  // Replaces the file whole, keeping its previous copy.
  bool Save(const std::filesystem::path& file, std::string* error) const;
  std::string Text() const;

  std::optional<std::string> Value(const std::string& section, const std::string& key) const;
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& default_value) const;
  // A value that is not a whole 32-bit number (decimal, or hex after "$" or
  // "0x") gives the default.
  int32_t ReadInteger(const std::string& section, const std::string& key,
                      int32_t default_value) const;
  // A number other than 0 is true.
  bool ReadBool(const std::string& section, const std::string& key, bool default_value) const;

  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int32_t value);
  void WriteBool(const std::string& section, const std::string& key, bool value);

 private:
  // Line index of the section's header, or -1.
  int FindSection(const std::string& section) const;
  // Line index of the key within the section starting after `header`, or -1.
  int FindKey(int header, const std::string& key) const;

  std::vector<std::string> lines_;
};

// Parses a whole integer as the profile reader does; nothing when it is not one.
std::optional<int32_t> ParseIniInteger(const std::string& text);

}  // namespace quillo
