#pragma once
// The order of a level: its filled slots are packed at the start of the
// level's block and sorted by name without regard to case.
#include <array>

#include "core/files/place_types.h"

namespace quillo {

// "Sites" .. "Continents", by level 1..6; entry 0 is empty.
extern const std::array<const char*, kPlaceLevels + 1> PlaceLevelNames;

// -1, 0 or 1: the names in Windows-1252 upper case, a shorter prefix first.
int PlaceNameCompare(const PlaceRecType& a, const PlaceRecType& b);
// Sorts slots first_slot..last_slot by name (equal names keep their order).
void LevelSort(PlaceTableType& places, int first_slot, int last_slot);
// Sorts the filled slots at the start of `level`.
void SortLevel(PlaceTableType& places, int level);

// Filled slots at the start of `level` (the editor keeps them packed).
int FilledSlotCount(const PlaceTableType& places, int level);
// The lowest place number of `level` that no slot holds; 0 when all are used.
int LowestUnusedPlaceNumber(const PlaceTableType& places, int level);

}  // namespace quillo
