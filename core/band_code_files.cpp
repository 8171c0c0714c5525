/*
 * Reads the North American band-code and selection text files and the world code and shared-code
 * files into lists, and writes the two North American files back. Each loader finds its file by
 * case-insensitive lookup, splits it into lines and passes them to a parser, and ParseCodeLine
 * holds the line rules that the code-line parsers share. The world selection loader also builds a
 * first-letter index into its list and sets the loaded flags in AppState. LoadDataSetBandCodes
 * runs the loaders in order for a data set and calls the checklist builder when a world list comes
 * back empty.
 */
#include "core/band_code_files.h"

#include "core/file_lookup.h"
#include "core/safe_replace.h"
#include "core/taxon_lists.h"
#include "core/text_helpers.h"
#include "core/text_lines.h"

namespace quillo {
namespace {

constexpr size_t kLineMax = 45;  // a line is taken up to its 45th character

bool IsLetter(char ch) {
  return ch >= 'a' && ch <= 'z';
}

enum class LineKind { kSkipped, kBad, kGood };

// One code line: four lower-case letters, a blank, blanks, the name.
// `selection` marks the first line of a "BANDSEL.QLO" group.
LineKind ParseCodeLine(const std::string& full_line, bool selection, std::string& code,
                       std::string& name) {
  // Only the first 45 characters count; a shorter line is kept whole.
  std::string line = full_line.substr(0, kLineMax);
  if (line.empty() || line == " ") return LineKind::kSkipped;
  if (selection && line[0] == '-') return LineKind::kSkipped;
  size_t i = 0;
  while (i + 1 < line.size() && line[i] == ' ') ++i;
  // The blank-skipping loop stops at the last character at most, so line[i] is in range; fewer
  // than four characters from i cannot hold a code, e.g. "  ab" leaves 2.
  if (line[i] == '*' || line.size() - i <= 3) return LineKind::kSkipped;
  // Safe to index four places, since at least four characters remain from i.
  for (size_t k = i; k < i + 4; ++k)
    if (!IsLetter(line[k])) return LineKind::kBad;
  // A bare code with no name is skipped, not reported.
  if (line.size() == i + 4) return LineKind::kSkipped;
  if (line[i + 4] != ' ') return LineKind::kBad;
  if (line.size() == i + 5) return LineKind::kSkipped;
  size_t j = i + 5;
  while (j < line.size() && line[j] == ' ') ++j;
  // Names under three characters are skipped: "abcd  xy" has j 6, size 8, and 8 - 6 = 2.
  if (line.size() - j < 3) return LineKind::kSkipped;
  code = line.substr(i, 4);
  std::string rest = line.substr(j);
  if (selection) {
    name = TrimBlanks(rest).substr(0, 28);
  } else {
    // The search starts at 1, so a leading '*' stays in the name; a later '*' begins a note that
    // is cut off, e.g. "Blue Jay *rare" gives "Blue Jay".
    size_t comment = rest.find('*', 1);
    if (comment != std::string::npos) rest.resize(comment);
    name = TrimTrailingBlanks(rest.substr(0, 36));
  }
  return LineKind::kGood;
}

// A name line of a "BANDSEL.QLO" group; a line starting with "-" is no name.
std::string SelectionName(const std::string& full_line) {
  std::string line = full_line.substr(0, kLineMax);
  // This reads back the "-" that SaveBandSelCodes writes for a missing name.
  if (!line.empty() && line[0] == '-') return "";
  return TrimBlanks(line).substr(0, 28);
}

std::optional<std::vector<std::string>> ReadLines(
    const std::optional<std::filesystem::path>& file) {
  std::string contents;
  // A missing path and a failed read both give nullopt; the reason is not kept.
  if (!file || !ReadWholeFile(*file, contents, nullptr)) return std::nullopt;
  return SplitLines(contents);
}

std::string FolderFile(const std::filesystem::path& folder, const char* name) {
  return (folder / name).string();
}

}  // namespace

std::vector<BandCodeNodeType> ParseBandCodes(const std::vector<std::string>& lines,
                                             UiServices* report_bad_lines) {
  std::vector<BandCodeNodeType> list;
  for (const std::string& line : lines) {
    BandCodeNodeType node;
    LineKind kind = ParseCodeLine(line, false, node.code, node.name);
    if (kind == LineKind::kGood) list.push_back(node);
    // Bad lines are reported only when a UiServices is given; the world parser passes none.
    if (kind == LineKind::kBad && report_bad_lines) report_bad_lines->ShowInfo("BAD " + line);
  }
  return list;
}

std::vector<BandSelNodeType> ParseBandSelCodes(const std::vector<std::string>& lines,
                                               UiServices& ui) {
  std::vector<BandSelNodeType> list;
  for (size_t i = 0; i < lines.size(); ++i) {
    BandSelNodeType node;
    LineKind kind = ParseCodeLine(lines[i], true, node.code, node.name1);
    if (kind == LineKind::kBad) ui.ShowInfo("BAD " + lines[i]);
    if (kind != LineKind::kGood) continue;
    // The two lines after a good code line are its other names in any case.
    if (++i < lines.size()) node.name2 = SelectionName(lines[i]);
    // Each ++i uses up a line, so the loop goes on after the group; at the end of the file the
    // missing names stay empty.
    if (++i < lines.size()) node.name3 = SelectionName(lines[i]);
    list.push_back(node);
  }
  return list;
}

std::vector<BandCodeNodeType> ParseWorldBandCodes(const std::vector<std::string>& lines) {
  // The title line and the blank line the builder writes come first.
  if (lines.size() <= 2) return {};
  return ParseBandCodes(std::vector<std::string>(lines.begin() + 2, lines.end()), nullptr);
}

std::vector<WorldSelNodeType> ParseWorldSelCodes(const std::vector<std::string>& lines) {
  std::vector<WorldSelNodeType> list;
  // count holds the lines since the last "-"; group_first is the list position of the latest line
  // in that run that starts with a letter.
  int count = 0;
  int group_first = -1;
  auto close_group = [&] {
    // The whole run's line count goes on that node, e.g. a code line and two blanked lines before
    // "-" give it 3.
    if (group_first >= 0) list[group_first].count = static_cast<int16_t>(count);
    count = 0;
    group_first = -1;
  };
  // The first three lines are heading lines and are skipped.
  for (size_t i = 3; i < lines.size(); ++i) {
    std::string line = lines[i].substr(0, kLineMax);
    if (!line.empty() && line[0] == '-') {
      close_group();
      continue;
    }
    ++count;
    WorldSelNodeType node;
    // The name starts at column 5 and runs up to 36 characters; a node from a line not starting
    // with a letter keeps an empty code.
    node.name = line.size() > 5 ? line.substr(5, 36) : "";
    if (!line.empty() && IsLetter(line[0])) {
      node.code = line.substr(0, 4);
      group_first = static_cast<int>(list.size());
    }
    list.push_back(node);
  }
  // The builder writes no "-" after the last group; it still has its count.
  close_group();
  return list;
}

WorldSelIndexType BuildWorldSelIndex(const std::vector<WorldSelNodeType>& list) {
  WorldSelIndexType index;
  index.fill(-1);
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string& code = list[i].code;
    if (code.empty() || !IsLetter(code[0])) continue;
    int& entry = index[code[0] - 'a'];
    // Only the first position for each letter is kept, so the entry for 'c' is where the codes
    // beginning with 'c' start; -1 means none.
    if (entry < 0) entry = static_cast<int>(i);
  }
  return index;
}

std::vector<BandCodeNodeType> LoadBandCodes(const AppState& state, UiServices& ui) {
  // The program folder is tried first, then the data-set folder; the message names the
  // program-folder path.
  auto lines = ReadLines(FindFileNoCase(state.ProgDir, "BANDCODE.QLO"));
  if (!lines) lines = ReadLines(FindFileNoCase(state.DataDir, "BANDCODE.QLO"));
  if (!lines) {
    ui.ShowInfo("Band Code file " + FolderFile(state.ProgDir, "BANDCODE.QLO") + " missing...");
    return {};
  }
  return ParseBandCodes(*lines, &ui);
}

std::vector<BandSelNodeType> LoadBandSelCodes(const AppState& state, UiServices& ui) {
  auto lines = ReadLines(FindFileNoCase(state.ProgDir, "BANDSEL.QLO"));
  if (!lines) {
    ui.ShowInfo("Bandcode selection file " + FolderFile(state.ProgDir, "BANDSEL.QLO") +
                " missing...");
    return {};
  }
  return ParseBandSelCodes(*lines, ui);
}

std::vector<BandCodeNodeType> LoadWorldBandCodes(AppState& state, UiServices&) {
  auto lines = ReadLines(FindFileNoCase(state.DataDir, "WLDCODE.QLO"));
  if (!lines) return {};
  // The flag is set once the file is read, even when no line parses.
  state.WorldCodesLoaded = true;
  return ParseWorldBandCodes(*lines);
}

std::vector<WorldSelNodeType> LoadWorldSelCodes(AppState& state, UiServices&) {
  auto lines = ReadLines(FindFileNoCase(state.DataDir, "WORLDSEL.QLO"));
  if (!lines) return {};
  std::vector<WorldSelNodeType> list = ParseWorldSelCodes(*lines);
  // Index and flag change only when the file was read; otherwise they keep the reset values from
  // LoadDataSetBandCodes.
  state.WorldSelIndex = BuildWorldSelIndex(list);
  state.WorldSelLoaded = true;
  return list;
}

bool SaveBandCodes(const std::filesystem::path& folder, const std::vector<BandCodeNodeType>& list,
                   std::string* error) {
  std::vector<std::string> lines;
  for (const BandCodeNodeType& node : list) lines.push_back(node.code + " " + node.name);
  // FileInFolder keeps an existing file's letter case, else writes folder/name.
  return ReplaceFileSafely(FileInFolder(folder, "BANDCODE.QLO"), JoinLinesCrlf(lines), error);
}

bool SaveBandSelCodes(const std::filesystem::path& folder, const std::vector<BandSelNodeType>& list,
                      std::string* error) {
  std::vector<std::string> lines;
  for (const BandSelNodeType& node : list) {
    lines.push_back(node.code + " " + node.name1);
    // An empty name becomes "-" so that every group keeps exactly three lines.
    lines.push_back(node.name2.empty() ? "-" : node.name2);
    lines.push_back(node.name3.empty() ? "-" : node.name3);
  }
  return ReplaceFileSafely(FileInFolder(folder, "BANDSEL.QLO"), JoinLinesCrlf(lines), error);
}

void LoadDataSetBandCodes(AppState& state, UiServices& ui, const ChecklistServices& checklists) {
  state.BandCodeList.clear();
  state.BandSelList.clear();
  if (MasterHasNASpecies(state)) {
    state.BandCodeList = LoadBandCodes(state, ui);
    state.BandSelList = LoadBandSelCodes(state, ui);
  }
  // The loaders set these only on success, so they are reset first.
  state.WorldCodesLoaded = state.WorldSelLoaded = false;
  state.WorldSelIndex.fill(-1);
  state.WorldCodeList = LoadWorldBandCodes(state, ui);
  state.WorldSelList = LoadWorldSelCodes(state, ui);
  // An empty list counts as missing even when its file exists, and the builder runs only when one
  // is set.
  if ((state.WorldCodeList.empty() || state.WorldSelList.empty()) &&
      checklists.BuildBandCodeFiles) {
    // The builder loads both lists again itself.
    checklists.BuildBandCodeFiles(state, ui);
  }
}

}  // namespace quillo
