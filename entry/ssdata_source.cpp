/*
 * Scrambles and unscrambles subspecies text lines, parses species and subspecies lines, and moves
 * the source between the program folder and a data-set folder. ConvertSubspeciesSource reads the
 * scrambled source, cuts each line to 255 and unscrambles it, then writes the plain file;
 * WriteSubspeciesSource scrambles plain lines and writes the source. Both write through
 * ReplaceFileSafely with no backup.
 */
#include "entry/ssdata_source.h"

#include <algorithm>

#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/io/text_lines.h"
#include "core/text/text_helpers.h"
#include "core/ui/ui_services.h"

namespace quillo {

namespace {

constexpr int kOffsetStart = 4;
constexpr int kOffsetStep = 1;
constexpr int kOffsetLimit = 9;
constexpr int kOffsetReset = 5;

// The offset depends only on the byte's position, so unscrambling with direction -1 undoes
// scrambling. Example: the first byte 'A' (65) gets offset 5 and becomes 70; unscrambling
// subtracts 5 and gives 65 again.
std::string ShiftLine(const std::string& text, int direction) {
  std::string shifted = text;
  int offset = kOffsetStart;
  for (char& ch : shifted) {
    offset = offset > kOffsetLimit ? kOffsetReset : offset + kOffsetStep;
    // The added 256 keeps the sum non-negative before %: unscrambling byte 3 with offset 5 gives 3
    // - 5 + 256 = 254.
    ch = static_cast<char>((static_cast<unsigned char>(ch) + direction * offset + 256) % 256);
  }
  return shifted;
}

// Both files are made again from their origin whenever needed.
ReplaceOptions NoBackup() {
  ReplaceOptions options;
  options.keep_backup = false;
  return options;
}

}  // namespace

std::string ScrambleLine(const std::string& text) {
  return ShiftLine(text, 1);
}

std::string UnscrambleLine(const std::string& text) {
  return ShiftLine(text, -1);
}

// Only the second character is tested. A line shorter than 2 characters counts as a subspecies
// line.
bool IsSpeciesLine(const std::string& line) {
  return line.size() >= 2 && line[1] == 'o';
}

std::string LineSpeciesName(const std::string& line) {
  if (line.size() <= 2) return "";
  std::string name = line.substr(2);
  const size_t two_blanks = name.find("  ");
  // Without two blanks in a row, the whole rest of the line is the name.
  if (two_blanks != std::string::npos) name.resize(two_blanks);
  return TrimBlanks(name);
}

std::string LineScientificName(const std::string& line) {
  if (line.size() <= 2) return "";
  // The search starts at index 2, past the blank and the "o". Words end at a blank or tab; words
  // after the second are ignored, and fewer than two words give an empty result.
  const size_t two_blanks = line.find("  ", 2);
  if (two_blanks == std::string::npos) return "";
  std::string words[2];
  size_t at = two_blanks;
  for (std::string& word : words) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string::npos) return "";
    // When no separator follows, find_first_of gives npos, and min turns it into the line's end.
    const size_t end = std::min(line.find_first_of(" \t", at), line.size());
    word = line.substr(at, end - at);
    at = end;
  }
  return words[0] + " " + words[1];
}

std::string LineSubspeciesText(const std::string& line) {
  // Skipping 9 characters drops the "    ssp. " prefix that SubspeciesSourceLine writes. A line of
  // 9 characters or fewer gives empty text.
  return line.size() < 10 ? std::string() : line.substr(9);
}

std::string SpeciesSourceLine(const std::string& english, const std::string& scientific) {
  // LineSpeciesName and LineScientificName read this line back as the same two parts, provided the
  // English name holds no two blanks in a row.
  return " o" + english + "  " + scientific;
}

std::string SubspeciesSourceLine(const std::string& text) {
  return "    ssp. " + text;
}

bool WriteSubspeciesSource(const std::filesystem::path& prog_dir,
                           const std::vector<std::string>& plain_lines, std::string* error) {
  std::vector<std::string> scrambled;
  scrambled.reserve(plain_lines.size());
  for (const auto& line : plain_lines) scrambled.push_back(ScrambleLine(line));
  return ReplaceFileSafely(FileInFolder(prog_dir, file_names::kSubspeciesSource),
                           JoinLinesCrlf(scrambled), error, NoBackup());
}

bool ConvertSubspeciesSource(const std::filesystem::path& prog_dir,
                             const std::filesystem::path& data_dir, UiServices& ui) {
  std::string contents, error;
  if (!ReadWholeFile(FileInFolder(prog_dir, file_names::kSubspeciesSource), contents, &error)) {
    ui.ShowMess("I/O error converting the subspecies source: " + error);
    return false;
  }
  std::vector<std::string> lines = SplitLines(contents);
  for (auto& line : lines) {
    // Lines are cut before unscrambling. Scrambling keeps the length, so the 255 limit is the same
    // for plain and scrambled lines.
    if (line.size() > kSubspeciesLineMax) line.resize(kSubspeciesLineMax);
    line = UnscrambleLine(line);
  }
  if (!ReplaceFileSafely(FileInFolder(data_dir, file_names::kSubspeciesText), JoinLinesCrlf(lines),
                         &error, NoBackup())) {
    ui.ShowMess("I/O error converting the subspecies source: " + error);
    return false;
  }
  return true;
}

}  // namespace quillo
