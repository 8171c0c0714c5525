#pragma once
// US states and Canadian provinces: "STATES.QLO" of the program folder (one
// name a line, in the order of StateCodes) and the helpers that relate places
// to states.
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/ui/ui_services.h"

namespace quillo {

// Reads the 64 state names; false (after a message) when the file is missing
// or unreadable. A file of fewer lines is reported and its names used.
bool LoadStateNames(AppState& state, UiServices& ui);
// Writes the 64 names, one a line, for a new program folder.
bool SaveStateNames(const std::filesystem::path& prog_dir, const StateNamesType& names,
                    std::string* error);

// The code of the state or province above `slot` (a state slot gives its
// own); ".." when there is none.
std::string StateAbbrev(const AppState& state, int slot);
// StatePlaces[k]: the state slot named StateNames[k] exactly, 0 when none.
void BuildStateIndex(AppState& state);
// True with the code when the place's own name is a state name.
bool StateCodeOfPlace(const AppState& state, int place_number, std::string& code);
// The last index of `code` in StateCodes; 0 when absent.
int StateCodeIndex(const std::string& code);
// Every slot 1..1800 that lies in a state or province, with the state's index.
std::vector<StatePlaceNodeType> BuildStatePlaceList(const AppState& state);

// Element n (1..64) of a 64-bit set kept as 8 bytes: byte 1..8, bit 0..7.
// False (with a message) for a number outside 1..64, which has no place.
bool SplitBitIndex(UiServices& ui, int n, int& bit, int& byte);

}  // namespace quillo
