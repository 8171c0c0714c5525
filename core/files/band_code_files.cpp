#include "core/files/band_code_files.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/io/text_lines.h"
#include "core/rules/taxon_lists.h"
#include "core/text/cp1252.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"

namespace quillo {
namespace {

constexpr size_t kLineMax = 45;        // a line is taken up to its 45th character
constexpr size_t kSharedNameMax = 28;  // a file_names::kBandSel name is read up to 28 characters
constexpr size_t kSharedNamesPerCode = 3;

const char kNotice[] = "made by Quillo from the master checklist of this data set";
const char kBandersNotice[] = " and the banders' codes";

bool IsSeparator(char ch) {
  return ch == ' ' || ch == '-';
}

// The first four characters compared as strings, as the sorter did.
bool CodeBefore(const std::string& a, const std::string& b) {
  return a.compare(0, 4, b, 0, 4) < 0;
}

bool IsPlainCode(const std::string& code) {
  if (code.size() != 4) return false;
  for (char c : code) {
    if (c < 'a' || c > 'z') return false;
  }
  return true;
}

bool IsLetter(char ch) {
  return ch >= 'a' && ch <= 'z';
}

enum class LineKind { kSkipped, kBad, kGood };

// One code line: four lower-case letters, a blank, blanks, the name.
// `selection` marks the first line of a "BANDSEL.QLO" group.
LineKind ParseCodeLine(const std::string& full_line, bool selection, std::string& code,
                       std::string& name) {
  std::string line = full_line.substr(0, kLineMax);
  if (line.empty() || line == " ") return LineKind::kSkipped;
  if (selection && line[0] == '-') return LineKind::kSkipped;
  size_t i = 0;
  while (i + 1 < line.size() && line[i] == ' ') ++i;
  if (line[i] == '*' || line.size() - i <= 3) return LineKind::kSkipped;
  for (size_t k = i; k < i + 4; ++k)
    if (!IsLetter(line[k])) return LineKind::kBad;
  if (line.size() == i + 4) return LineKind::kSkipped;
  if (line[i + 4] != ' ') return LineKind::kBad;
  if (line.size() == i + 5) return LineKind::kSkipped;
  size_t j = i + 5;
  while (j < line.size() && line[j] == ' ') ++j;
  if (line.size() - j < 3) return LineKind::kSkipped;
  code = line.substr(i, 4);
  std::string rest = line.substr(j);
  if (selection) {
    name = TrimBlanks(rest).substr(0, 28);
  } else {
    size_t comment = rest.find('*', 1);
    if (comment != std::string::npos) rest.resize(comment);
    name = TrimTrailingBlanks(rest.substr(0, 36));
  }
  return LineKind::kGood;
}

// A name line of a "BANDSEL.QLO" group; a line starting with "-" is no name.
std::string SelectionName(const std::string& full_line) {
  std::string line = full_line.substr(0, kLineMax);
  if (!line.empty() && line[0] == '-') return "";
  return TrimBlanks(line).substr(0, 28);
}

std::optional<std::vector<std::string>> ReadLines(
    const std::optional<std::filesystem::path>& file) {
  std::string contents;
  if (!file || !ReadWholeFile(*file, contents, nullptr)) return std::nullopt;
  return SplitLines(contents);
}

// The lines of `name` in `folder`; nothing when it is missing, and then
// `why` says why when it is there but cannot be read.
std::optional<std::vector<std::string>> ReadLinesOrWhy(const std::filesystem::path& folder,
                                                       const char* name, std::string& why) {
  std::optional<std::filesystem::path> file = FindFileNoCase(folder, name);
  if (!file) {
    why = UnreachableReason(folder / name);
    return std::nullopt;
  }
  std::string contents;
  if (!ReadWholeFile(*file, contents, &why)) return std::nullopt;
  return SplitLines(contents);
}

std::string FolderFile(const std::filesystem::path& folder, const char* name) {
  return PathText(folder / name);
}

}  // namespace

std::vector<BandCodeNodeType> ParseBandCodes(const std::vector<std::string>& lines,
                                             UiServices* report_bad_lines) {
  std::vector<BandCodeNodeType> list;
  for (const std::string& line : lines) {
    BandCodeNodeType node;
    LineKind kind = ParseCodeLine(line, false, node.code, node.name);
    if (kind == LineKind::kGood) list.push_back(node);
    if (kind == LineKind::kBad && report_bad_lines)
      report_bad_lines->ShowInfo("BAD " + line.substr(0, kLineMax));
  }
  return list;
}

std::vector<BandSelNodeType> ParseBandSelCodes(const std::vector<std::string>& lines,
                                               UiServices& ui) {
  std::vector<BandSelNodeType> list;
  for (size_t i = 0; i < lines.size(); ++i) {
    BandSelNodeType node;
    LineKind kind = ParseCodeLine(lines[i], true, node.code, node.name1);
    if (kind == LineKind::kBad) ui.ShowInfo("BAD " + lines[i].substr(0, kLineMax));
    if (kind != LineKind::kGood) continue;
    // The two lines after a good code line are its other names in any case.
    if (++i < lines.size()) node.name2 = SelectionName(lines[i]);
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
  int count = 0;
  int group_first = -1;
  auto close_group = [&] {
    if (group_first >= 0) list[group_first].count = static_cast<int16_t>(count);
    count = 0;
    group_first = -1;
  };
  for (size_t i = 3; i < lines.size(); ++i) {
    std::string line = lines[i].substr(0, kLineMax);
    if (!line.empty() && line[0] == '-') {
      close_group();
      continue;
    }
    ++count;
    WorldSelNodeType node;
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
    if (entry < 0) entry = static_cast<int>(i);
  }
  return index;
}

std::vector<BandCodeNodeType> LoadBandCodes(const AppState& state, UiServices& ui) {
  std::string why;
  auto lines = ReadLinesOrWhy(state.ProgDir, file_names::kBandCodes, why);
  if (!why.empty()) {
    ui.ShowInfo("Band Code file " + FolderFile(state.ProgDir, file_names::kBandCodes) +
                " cannot be read.\n\r" + why);
    return {};
  }
  if (!lines) lines = ReadLinesOrWhy(state.DataDir, file_names::kBandCodes, why);
  if (!why.empty()) {
    ui.ShowInfo("Band Code file " + FolderFile(state.DataDir, file_names::kBandCodes) +
                " cannot be read.\n\r" + why);
    return {};
  }
  if (!lines) {
    ui.ShowInfo("Band Code file " + FolderFile(state.ProgDir, file_names::kBandCodes) +
                " missing...");
    return {};
  }
  return ParseBandCodes(*lines, &ui);
}

std::vector<BandSelNodeType> LoadBandSelCodes(const AppState& state, UiServices& ui) {
  std::string why;
  auto lines = ReadLinesOrWhy(state.ProgDir, file_names::kBandSel, why);
  if (!why.empty()) {
    ui.ShowInfo("Bandcode selection file " + FolderFile(state.ProgDir, file_names::kBandSel) +
                " cannot be read.\n\r" + why);
    return {};
  }
  if (!lines) {
    ui.ShowInfo("Bandcode selection file " + FolderFile(state.ProgDir, file_names::kBandSel) +
                " missing...");
    return {};
  }
  return ParseBandSelCodes(*lines, ui);
}

std::vector<BandCodeNodeType> LoadWorldBandCodes(AppState& state, UiServices&) {
  auto lines = ReadLines(FindFileNoCase(state.DataDir, file_names::kWorldCodes));
  if (!lines) return {};
  state.WorldCodesLoaded = true;
  return ParseWorldBandCodes(*lines);
}

std::vector<WorldSelNodeType> LoadWorldSelCodes(AppState& state, UiServices&) {
  auto lines = ReadLines(FindFileNoCase(state.DataDir, file_names::kWorldSel));
  if (!lines) return {};
  std::vector<WorldSelNodeType> list = ParseWorldSelCodes(*lines);
  state.WorldSelIndex = BuildWorldSelIndex(list);
  state.WorldSelLoaded = true;
  return list;
}

bool SaveBandCodes(const std::filesystem::path& folder, const std::vector<BandCodeNodeType>& list,
                   std::string* error) {
  std::vector<std::string> lines;
  for (const BandCodeNodeType& node : list) lines.push_back(node.code + " " + node.name);
  return SaveTextLines(folder, file_names::kBandCodes, lines, error);
}

bool SaveBandSelCodes(const std::filesystem::path& folder, const std::vector<BandSelNodeType>& list,
                      std::string* error) {
  std::vector<std::string> lines;
  for (const BandSelNodeType& node : list) {
    lines.push_back(node.code + " " + node.name1);
    lines.push_back(node.name2.empty() ? "-" : node.name2);
    lines.push_back(node.name3.empty() ? "-" : node.name3);
  }
  return SaveTextLines(folder, file_names::kBandSel, lines, error);
}

std::string MakeBandCode(const std::string& full_name) {
  std::string name = TrimBlanks(full_name.substr(0, 36));
  int separators = static_cast<int>(std::count_if(name.begin(), name.end(), IsSeparator));
  // Names written with a leading apostrophe (some Hawaiian names) lose it and
  // the next apostrophe that is not a possessive.
  if (!name.empty() && name[0] == '\'') {
    name.erase(0, 1);
    for (size_t i = 0; i < name.size(); ++i) {
      if (name[i] == '\'' && !(i + 1 < name.size() && name[i + 1] == 's')) {
        name.erase(i, 1);
        break;
      }
    }
  }
  std::string code;
  // Appends the character at 0-based `index` when there is one.
  auto append = [&](size_t index) {
    if (index < name.size() && code.size() < 4) code.push_back(name[index]);
  };
  // The index of the first separator at or after `from`, or npos.
  auto separator_from = [&](size_t from) {
    for (size_t i = from; i < name.size(); ++i)
      if (IsSeparator(name[i])) return i;
    return std::string::npos;
  };

  if (separators == 0) {
    code = name.substr(0, 4);
  } else if (separators == 1) {
    append(0);
    append(1);
    size_t at = separator_from(2);
    if (at != std::string::npos) {
      append(at + 1);
      append(at + 2);
    }
  } else if (separators == 2) {
    append(0);
    size_t first = separator_from(1);
    if (first != std::string::npos) {
      size_t w = first + 1;
      size_t second = separator_from(first + 1);
      if (second != std::string::npos) {
        if (name[second] == '-') {
          append(1);
          append(w);
          append(second + 1);
        } else {
          append(w);
          append(second + 1);
          append(second + 2);
        }
      }
    }
  } else {
    // Three separators: the first letter of every word; more: of the first four.
    append(0);
    int taken = 0;
    for (size_t i = 0; i < name.size() && taken < 3; ++i) {
      if (IsSeparator(name[i])) {
        append(i + 1);
        ++taken;
      }
    }
  }
  return code;
}

std::string MakeFreeBandCode(const std::string& full_name,
                             const std::function<bool(const std::string&)>& taken,
                             const std::string& genus) {
  // Letters with accents as the plain ones (Rüppell's), so that the code is
  // four letters a band search takes.
  std::string name;
  for (QChar ch : FromCp1252(full_name).normalized(QString::NormalizationForm_D))
    if (ch.unicode() < 0x80) name.push_back(static_cast<char>(ch.unicode()));
  // The rule reads no name with an apostrophe after its first letter
  // (D'Arnaud's Barbet, I'iwi); without its apostrophes it does.
  if (name.size() > 1 && name[1] == '\'') std::erase(name, '\'');
  std::string code = AsciiLower(MakeBandCode(name));
  auto not_letter = [](char ch) { return ch < 'a' || ch > 'z'; };
  // A name of fewer than four letters (Emu, Kea) is completed with the first
  // letters of its genus: a band code has four.
  if (code.size() < 4 && !code.empty() && std::none_of(code.begin(), code.end(), not_letter)) {
    for (char ch : AsciiLower(genus))
      if (code.size() < 4 && !not_letter(ch)) code.push_back(ch);
  }
  if (!taken(code)) return code;
  // Another bird holds it: later letters of the last word take the place of
  // the code's last letter, then of its last two; then any letters.
  std::string lower = AsciiLower(TrimBlanks(name.substr(0, 36)));
  const size_t separator = lower.find_last_of(" -");
  std::string word = lower.substr(separator == std::string::npos ? 0 : separator + 1);
  std::erase_if(word, not_letter);
  if (code.size() != 4) return {};
  const std::string three = code.substr(0, 3), two = code.substr(0, 2);
  std::vector<std::string> candidates;
  for (size_t i = 1; i < word.size(); ++i) candidates.push_back(three + word[i]);
  for (size_t i = 1; i < word.size(); ++i)
    for (size_t j = i + 1; j < word.size(); ++j) candidates.push_back(two + word[i] + word[j]);
  for (char last = 'a'; last <= 'z'; ++last) candidates.push_back(three + last);
  for (char third = 'a'; third <= 'z'; ++third)
    for (char last = 'a'; last <= 'z'; ++last) candidates.push_back(two + third + last);
  for (const std::string& candidate : candidates) {
    if (std::none_of(candidate.begin(), candidate.end(), not_letter) && !taken(candidate))
      return candidate;
  }
  return {};
}

namespace {

// The codes a bird made from its name must not take: the banders' codes, and
// the codes the rule makes of their birds' names (CAGO of Canada Goose, whose
// code is CANG): a birder who types those means their bird.
std::function<bool(const std::string&)> CodesOfOtherBirds(const BandersAssignment& assignment,
                                                          const std::vector<BandersCode>& banders) {
  auto made = std::make_shared<std::set<std::string>>();
  for (const BandersCode& entry : banders)
    made->insert(AsciiLower(MakeBandCode(AsciiLower(entry.english))));
  return [&assignment, made](const std::string& code) {
    return assignment.IsBandersCode(code) || made->contains(code);
  };
}

}  // namespace

BandCodeLines MakeWorldBandCodeLines(const SpeciesList& world,
                                     const std::vector<BandersCode>& banders) {
  const BandersAssignment assignment(world, banders, false);
  const auto taken = CodesOfOtherBirds(assignment, banders);
  std::vector<std::string> entries;
  if (!assignment.IsBandersCode("jagp")) entries.push_back("jagp java green-pigeon");
  for (SpeciesNode* node = world.head(); node; node = node->next) {
    const MasterRecType& record = node->record;
    if (record.IsFamily()) continue;
    const std::string name = AsciiLower(record.english_name.substr(0, 36));
    // The banders' codes of the bird; else one made from its name that no
    // banders' bird holds, so that every bird carries a code.
    std::vector<std::string> codes = assignment.CodesOf(node);
    if (codes.empty()) codes.push_back(MakeFreeBandCode(name, taken, record.genus));
    for (const std::string& code : codes)
      if (!code.empty()) entries.push_back(code + " " + name);
  }
  // Equal codes keep master-checklist order.
  std::stable_sort(entries.begin(), entries.end(), CodeBefore);

  const std::string notice = std::string(kNotice) + (banders.empty() ? "" : kBandersNotice);
  BandCodeLines out;
  out.codes = {"World Band Code File - " + notice, " "};
  out.codes.insert(out.codes.end(), entries.begin(), entries.end());

  out.shared = {"World Exception Band Code File", notice, " "};
  // Runs of lines with the same first four characters, the heading lines
  // included (their codes never repeat); a "-" line after each run but the
  // last one of the file.
  size_t run_start = 0;
  for (size_t i = 1; i <= out.codes.size(); ++i) {
    bool same = i < out.codes.size() && out.codes[i].compare(0, 4, out.codes[run_start], 0, 4) == 0;
    if (same) continue;
    if (i - run_start > 1) {
      out.shared.push_back(out.codes[run_start]);
      for (size_t k = run_start + 1; k < i; ++k) {
        std::string line = out.codes[k];
        line.replace(0, std::min<size_t>(4, line.size()),
                     std::string(std::min<size_t>(4, line.size()), ' '));
        out.shared.push_back(line);
      }
      if (i < out.codes.size()) out.shared.push_back("-");
    }
    run_start = i;
  }
  return out;
}

BandCodeLines MakeNorthAmericanBandCodeLines(const SpeciesList& world,
                                             const std::vector<BandersCode>& banders) {
  const BandersAssignment assignment(world, banders, true);
  BandCodeLines lines;
  lines.codes.push_back("* North American band codes, one code and English name a line");
  lines.shared.push_back("* Band codes that several North American species share");
  std::map<std::string, std::vector<std::string>> names_of_code;
  std::vector<std::string> code_order;
  const auto taken = CodesOfOtherBirds(assignment, banders);
  for (SpeciesNode* node = world.head(); node; node = node->next) {
    const MasterRecType& record = node->record;
    if (record.IsFamily() || !record.aba_species) continue;
    std::vector<std::string> codes = assignment.CodesOf(node);
    // A code made from the name is never one the banders give another bird:
    // a band search for theirs must find theirs alone.
    if (codes.empty()) codes.push_back(MakeFreeBandCode(record.english_name, taken, record.genus));
    for (const std::string& code : codes) {
      if (!IsPlainCode(code)) continue;
      lines.codes.push_back(code + " " + record.english_name);
      auto& names = names_of_code[code];
      if (names.empty()) code_order.push_back(code);
      names.push_back(record.english_name);
    }
  }
  for (const auto& code : code_order) {
    std::vector<std::string> names;
    for (const auto& name : names_of_code[code]) {
      if (name.size() <= kSharedNameMax && names.size() < kSharedNamesPerCode)
        names.push_back(name);
    }
    if (names_of_code[code].size() < 2 || names.size() < 2) continue;
    lines.shared.push_back(code + " " + names[0]);
    lines.shared.push_back(names[1]);
    lines.shared.push_back(names.size() > 2 ? names[2] : "-");
  }
  return lines;
}

bool SaveNorthAmericanBandCodeFiles(const std::filesystem::path& folder, const BandCodeLines& lines,
                                    std::string* error) {
  return SaveTextLines(folder, file_names::kBandCodes, lines.codes, error) &&
         SaveTextLines(folder, file_names::kBandSel, lines.shared, error);
}

bool SaveWorldBandCodeFiles(const std::filesystem::path& folder, const BandCodeLines& lines,
                            std::string* error, std::string* failed_file) {
  for (const auto& [name, file_lines] : {std::pair{file_names::kWorldCodes, &lines.codes},
                                         std::pair{file_names::kWorldSel, &lines.shared}}) {
    if (!SaveTextLines(folder, name, *file_lines, error)) {
      if (failed_file) *failed_file = name;
      return false;
    }
  }
  return true;
}

void LoadDataSetBandCodes(AppState& state, UiServices& ui, const ChecklistServices& checklists) {
  // Loaded only when there is something to look up in them; a master
  // without North American species has none, and never keeps the lists of
  // the data set opened before it.
  state.BandCodeList.clear();
  state.BandSelList.clear();
  if (MasterHasNASpecies(state)) {
    state.BandCodeList = LoadBandCodes(state, ui);
    state.BandSelList = LoadBandSelCodes(state, ui);
  }
  state.WorldCodesLoaded = state.WorldSelLoaded = false;
  state.WorldSelIndex.fill(-1);
  state.WorldCodeList = LoadWorldBandCodes(state, ui);
  state.WorldSelList = LoadWorldSelCodes(state, ui);
  if ((state.WorldCodeList.empty() || state.WorldSelList.empty()) &&
      checklists.BuildBandCodeFiles) {
    // The builder loads both lists again itself.
    checklists.BuildBandCodeFiles(state, ui);
  }
}

}  // namespace quillo
