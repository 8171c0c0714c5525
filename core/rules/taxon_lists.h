#pragma once
// The active species list: the World, North America or Checklist Mode list,
// the index from species number to node over it, the counts of the caption
// and the small questions asked of the master checklist.
#include <array>
#include <string>

#include "core/app_state.h"
#include "core/ui/ui_services.h"

namespace quillo {

// Latin headings that are family rows but not families.
extern const std::array<const char*, 5> SubfamilyHeadings;
bool IsSubfamilyHeader(const std::string& text);

// Rebuilds the index over ListHead..ListTail. The Fix buttons are not
// touched: each entry takes their state afresh, and the commands that must
// release them (listings, reports) do so themselves.
void BuildMasterIndex(AppState& state);

// The node of the active list that carries species number k. A number the
// list lacks means the sighting file and the master checklist do not belong
// together: after the messages the program ends (see program_end.h) and the
// result is null, so the caller abandons its operation.
SpeciesNode* FindMasterRecord(AppState& state, UiServices& ui, int k);

// The node `count` nodes before `node`, stopping at the head.
SpeciesNode* MoveBack(SpeciesNode* node, int count);

// Make the World or the Checklist Mode list the active list (the lists'
// part; the main window redraws itself afterwards).
void SetWorldMode(AppState& state);
void SetChecklistMode(AppState& state);
// The lists' part of the main window's Switch button.
void SetNorthAmericaMode(AppState& state);
// Bracket a scan that looks up World species numbers in any mode.
void UseWorldIndex(AppState& state);
void RestoreModeIndex(AppState& state);

// Recounts species, seen species and the invoked checklist's counts.
void RefreshCounts(AppState& state);
// The number of defined checklist slots: those before the first empty one.
int CountChecklists(const AppState& state);
// The master checklist covers North America ("Wood Duck" or "Bald Eagle").
bool MasterHasNASpecies(const AppState& state);

}  // namespace quillo
