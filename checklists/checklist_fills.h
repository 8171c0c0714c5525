#pragma once
// The members, endemics and seen marks of a checklist computed from what the
// data set already holds: the 64 state and province bits of each species, its
// ABA-area flag, the endemic list, the range data and the sighting file.
// Each fill takes the checklist's bit number b (1..15) and works on the
// membership, seen and endemic words of the species.
#include <cstdint>
#include <string>

#include "core/app_state.h"
#include "core/files/sighting_file.h"
#include "core/ui/ui_services.h"

namespace quillo {

// The 13 Canadian province codes.
bool IsCanadaProvinceCode(const std::string& code);

// The index 1..64 of the state or province whose place slot is the place's.
bool StateIndexOfPlace(const AppState& state, int place_number, int& state_index);

// Membership bit b for every World node that has one of the state bits set
// (bit i - 1 of `states` stands for state i).
void FillFromStateBits(AppState& state, uint64_t states, int b);
// The state bits of every state place whose code passes `take`.
uint64_t StatesWhere(const AppState& state, bool (*take)(const std::string& code));
uint64_t StateBitOf(int state_index);

// In the World and North America lists: membership bit b for every species
// with the ABA-area flag; with range data also endemic bit b for those the
// endemic list names for the ABA area.
void FillFromAbaFlag(AppState& state, int b);

// Lookups in the endemic list by exact English name.
bool IsAbaEndemic(const AppState& state, const std::string& name);
bool IsHawaiiEndemic(const AppState& state, const std::string& name);
bool IsCaliforniaEndemic(const AppState& state, const std::string& name);
bool IsUsEndemic(const AppState& state, const std::string& name);
// In both lists: endemic bit b for members of b that the lookup names.
void MarkHawaiiEndemics(AppState& state, int b);
void MarkCaliforniaEndemics(AppState& state, int b);
void MarkUsEndemics(AppState& state, int b);

// Region fills from the range data, by region index 0..14 ("[Asia]",
// "[Oceanic]", "[Central America]", "[Europe, West Pal]", "[West Indies]",
// "Africa", "Atlantic Ocean", "Australasia", "Eurasia", "Indian Ocean",
// "Pacific Ocean", "South America", "North America", "South Polar", "[AOU]").
int RegionFillIndex(const std::string& place_name);  // -1 when none

struct RangeCellType {
  int row = 0;
  int column = 0;
  bool operator==(const RangeCellType&) const = default;
};
// The cells of a region's nations, in table order with the region's rules;
// false (after the messages) when a code has no cell.
bool RegionCells(const AppState& state, UiServices& ui, int region,
                 std::vector<RangeCellType>& cells);
bool IsRegionEndemic(const RangeBitmapType& bitmap, int region,
                     const std::vector<RangeCellType>& cells);
// False when the region's codes could not all be found (nothing changed).
bool FillRegionFromRanges(AppState& state, UiServices& ui, int region, int b);

// The nation's code and cell in the range nation array; false after a message.
bool RangeNationPosition(const AppState& state, UiServices& ui, int place_number, std::string& code,
                         int& row, int& column);
bool IsNationEndemic(const RangeBitmapType& bitmap, int row, int column);
void FillNationFromRanges(AppState& state, int b, int row, int column);

// The "Z-LIST" checklist of nations or of states; they also set the code
// list (ZListCodes). True when at least one entry was usable.
bool FillZListNations(AppState& state, UiServices& ui, int b);
bool FillZListStates(AppState& state, UiServices& ui, int b);

// The seen bits b of an area checklist (region bit `area` of the sighting's
// region set) and of the Z-LIST checklist (kind 0 nations, 1 states). The
// new bits replace the old ones only after the whole walk over the sighting
// file succeeded; false (old bits kept) otherwise.
bool SetAreaSighted(AppState& state, UiServices& ui, SightingFile& sightings, int area, int b);
bool SetZSights(AppState& state, UiServices& ui, SightingFile& sightings, int b, int kind);

// Copies a checklist's marks from the World list to the North America list.
void CopyMarksToNAList(AppState& state);

}  // namespace quillo
