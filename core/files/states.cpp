/*
 * Reads and writes the program folder's state-name file and relates places to the states and
 * provinces. LoadStateNames fills StateNames[1..64]; BuildStateIndex then matches those names
 * against the level-4 place slots into StatePlaces. StateAbbrev and BuildStatePlaceList depend on
 * both steps having run, and give ".." or nothing before then. StateCodeOfPlace compares names
 * directly and needs only the names. SplitBitIndex places a state number in a 64-bit set kept as 8
 * bytes.
 */
#include "core/files/states.h"

#include <system_error>

#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/io/text_lines.h"
#include "core/rules/place_helpers.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"

namespace quillo {

bool LoadStateNames(AppState& state, UiServices& ui) {
  std::optional<std::filesystem::path> file = FindFileNoCase(state.ProgDir, file_names::kStates);
  std::string contents;
  std::string error;
  if (!file) {
    // Missing, or only out of reach (a folder that cannot be searched, say):
    // the user needs to know which.
    if (std::string why = UnreachableReason(state.ProgDir / file_names::kStates); !why.empty()) {
      ui.ShowInfo("Failed reading STATES.QLO\n\r" + why);
      return false;
    }
    ui.ShowInfo("Missing Required File STATES.QLO");
    return false;
  }
  if (!ReadWholeFile(*file, contents, &error)) {
    ui.ShowInfo("Failed reading STATES.QLO\n\r" + error);
    return false;
  }
  std::vector<std::string> lines = SplitLines(contents);
  // Blank lines at the end are no names.
  while (lines.size() > static_cast<size_t>(kStateCount) && TrimBlanks(lines.back()).empty())
    lines.pop_back();
  if (lines.size() > static_cast<size_t>(kStateCount)) {
    // A line too many, wherever it is, puts every name after it under the
    // wrong state; which one it is cannot be told.
    ui.ShowInfo("STATES.QLO holds " + std::to_string(lines.size()) +
                " lines where its 64 state and province names belong, so the names cannot be "
                "matched to their states.\n\r" +
                PathText(*file) + "\n\rRestore the file from the installation - terminating.");
    return false;
  }
  // Index 0 is never filled. A short file leaves the missing states as "", and each name is cut to
  // kStateNameMax.
  for (int k = 1; k <= kStateCount; ++k) {
    state.StateNames[k] =
        k <= static_cast<int>(lines.size()) ? lines[k - 1].substr(0, kStateNameMax) : "";
  }
  // A short file is still accepted: the user only gets this message.
  if (lines.size() < static_cast<size_t>(kStateCount)) {
    ui.ShowInfo("STATES.QLO holds only " + std::to_string(lines.size()) +
                " of the 64 state and province names.");
  }
  return true;
}

bool SaveStateNames(const std::filesystem::path& prog_dir, const StateNamesType& names,
                    std::string* error) {
  std::vector<std::string> lines;
  // Names are cut to the same length as on loading, so saving and loading again gives the same
  // names.
  for (int k = 1; k <= kStateCount; ++k) lines.push_back(names[k].substr(0, kStateNameMax));
  return SaveTextLines(prog_dir, file_names::kStates, lines, error);
}

std::string StateAbbrev(const AppState& state, int slot) {
  if (slot <= 0 || slot > kPlaceSlots || state.Places[slot].Empty()) return "..";
  // The loop follows parent links while the slot stays in 1..1350, so a slot at 1351 or above is
  // kept as it is. A failed FindPlace gives 0, which then yields "..".
  for (int steps = 0; slot > 0 && slot < 1351; ++steps) {
    if (steps > 64) return "..";  // a loop of links in a damaged file
    slot = FindPlace(state.Places, state.Places[slot].parent);
  }
  std::string code = "..";
  if (LevelOfSlot(slot) == 4) {
    for (int k = 1; k <= kStateCount; ++k)
      if (state.StatePlaces[k] == slot) code = StateCodes[k];
  }
  return code;
}

void BuildStateIndex(AppState& state) {
  state.StatePlaces.fill(0);
  for (int slot = LevelFirstSlot(4); slot <= LevelLastSlot(4); ++slot) {
    if (state.Places[slot].Empty()) continue;
    for (int k = 1; k <= kStateCount; ++k) {
      // A later slot with the same name overwrites an earlier one for that k.
      if (state.Places[slot].name == state.StateNames[k])
        state.StatePlaces[k] = static_cast<int16_t>(slot);
    }
  }
}

bool StateCodeOfPlace(const AppState& state, int place_number, std::string& code) {
  code = "..";
  int slot = FindPlace(state.Places, place_number);
  if (slot == 0) return false;
  for (int k = 1; k <= kStateCount; ++k) {
    // Unlike StateAbbrev, parents and level are ignored: a place at any level whose own name
    // equals a state name gets that state's code.
    if (state.StateNames[k] == state.Places[slot].name) {
      code = StateCodes[k];
      return true;
    }
  }
  return false;
}

int StateCodeIndex(const std::string& code) {
  int index = 0;
  for (int k = 1; k <= kStateCount; ++k)
    if (code == StateCodes[k]) index = k;
  return index;
}

std::vector<StatePlaceNodeType> BuildStatePlaceList(const AppState& state) {
  std::vector<StatePlaceNodeType> list;
  // Each slot walks its own parent chain.
  for (int slot = 1; slot <= 1800; ++slot) {
    std::string code = StateAbbrev(state, slot);
    if (code != "..") {
      list.push_back({static_cast<int16_t>(slot), static_cast<int16_t>(StateCodeIndex(code))});
    }
  }
  return list;
}

bool SplitBitIndex(UiServices& ui, int n, int& bit, int& byte) {
  if (n < 1 || n > kStateCount) {
    ui.ShowMess("GetPos invalid state number");
    return false;
  }
  // For example, n=8 gives byte 1 and remainder 0, so bit 8 becomes 7. n=9 gives byte 1, remainder
  // 1, so byte 2 and bit 0. n=1 gives byte 1, bit 0.
  byte = n / 8;
  bit = n % 8;
  if (bit != 0) {
    ++byte;
  } else {
    bit = 8;
  }
  --bit;
  return true;
}

}  // namespace quillo
