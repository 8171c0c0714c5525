#include "checklists/band_codes.h"

#include <algorithm>
#include <system_error>

#include "core/band_code_files.h"
#include "core/file_lookup.h"
#include "core/master_file.h"
#include "core/safe_replace.h"
#include "core/text_lines.h"

namespace quillo {
namespace {

const char kNotice[] = "made by Quillo from the master checklist of this data set";

bool IsSeparator(char ch) {
  return ch == ' ' || ch == '-';
}

std::string TrimBlanksAndTabs(const std::string& text) {
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return "";
  size_t end = text.find_last_not_of(" \t");
  return text.substr(start, end - start + 1);
}

std::string AsciiLower(std::string text) {
  for (char& ch : text)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + ('a' - 'A'));
  return text;
}

// The first four characters compared as strings, as the sorter did.
bool CodeBefore(const std::string& a, const std::string& b) {
  return a.compare(0, 4, b, 0, 4) < 0;
}

}  // namespace

std::string MakeBandCode(const std::string& full_name) {
  std::string name = TrimBlanksAndTabs(full_name.substr(0, 36));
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

WorldBandCodeLines MakeWorldBandCodeLines(const SpeciesList& world) {
  std::vector<std::string> entries = {"jagp java green-pigeon"};
  for (SpeciesNode* node = world.head(); node; node = node->next) {
    const MasterRecType& record = node->record;
    if (record.IsFamily()) continue;
    if (record.english_name.size() > 1 && record.english_name[1] == '\'') continue;
    std::string name = AsciiLower(record.english_name.substr(0, 36));
    entries.push_back(MakeBandCode(name) + " " + name);
  }
  // Equal codes keep master-checklist order.
  std::stable_sort(entries.begin(), entries.end(), CodeBefore);

  WorldBandCodeLines out;
  out.codes = {std::string("World Band Code File - ") + kNotice, " "};
  out.codes.insert(out.codes.end(), entries.begin(), entries.end());

  out.shared = {"World Exception Band Code File", kNotice, " "};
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

namespace {

bool WriteTextFile(AppState& state, UiServices& ui, const char* name,
                   const std::vector<std::string>& lines) {
  std::string error;
  if (ReplaceFileSafely(FileInFolder(state.DataDir, name), JoinLinesCrlf(lines), &error))
    return true;
  ui.ShowInfo(std::string("Failed writing ") + name + "\n\r" + error);
  return false;
}

// Fixes the one master-checklist name that older files spell with two blanks.
void FixCrestedBarbet(AppState& state) {
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next) {
    if (node->record.IsFamily() || node->record.english_name != "Crested  Barbet") continue;
    int16_t number = node->record.species_number;
    node->record.english_name = "Crested Barbet";
    // The other lists hold copies of the World entry.
    for (SpeciesList* copies : {&state.NAList, &state.CLList}) {
      for (SpeciesNode* copy = copies->head(); copy; copy = copy->next)
        if (copy->record.species_number == number) copy->record.english_name = "Crested Barbet";
    }
    state.MasterChanged = true;
    return;
  }
}

}  // namespace

bool BuildBandCodeFiles(AppState& state, UiServices& ui) {
  ui.WaitOn();
  FixCrestedBarbet(state);
  if (state.MasterChanged) {
    state.MasterDirty = true;
    SaveMasterIfChanged(state, ui);
    ui.WaitOn();
  }
  // Built from the World list in memory, which is what "MASTER.QLO" holds
  // after the save above (and the newer copy if that save was cancelled).
  WorldBandCodeLines lines = MakeWorldBandCodeLines(state.WorldList);
  bool written = WriteTextFile(state, ui, "WLDCODE.QLO", lines.codes) &&
                 WriteTextFile(state, ui, "WORLDSEL.QLO", lines.shared);
  // An older build's work file is of no further use.
  if (auto work = FindFileNoCase(state.DataDir, "WCODE.QLO")) {
    std::error_code ignored;
    std::filesystem::remove(*work, ignored);
  }
  ui.WaitOff();
  state.WorldCodesLoaded = state.WorldSelLoaded = false;
  state.WorldSelIndex.fill(-1);
  state.WorldCodeList = LoadWorldBandCodes(state, ui);
  state.WorldSelList = LoadWorldSelCodes(state, ui);
  return written;
}

}  // namespace quillo
