#include "core/rules/place_helpers.h"

#include "core/text/text_helpers.h"

namespace quillo {

int FindPlace(const PlaceTableType& places, int n) {
  if (n == 0) return 0;
  // Start at the block of n's level: a lookup never scans the levels below.
  int start = n < 0 ? 1 : LevelFirstSlot(n > kPlaceSlots ? 6 : LevelOfSlot(n));
  for (int slot = start; slot <= kPlaceSlots; ++slot)
    if (places[slot].place_number == n) return slot;
  return 0;
}

std::string PlaceNameOfNumber(const AppState& state, int n) {
  const int slot = FindPlace(state.Places, n);
  return slot ? TrimTrailingBlanks(state.Places[static_cast<size_t>(slot)].name) : std::string();
}

PlaceChainType MakePlaceChain(const PlaceTableType& places, int slot) {
  PlaceChainType chain{};
  // A damaged file could link a place to itself or downward; a chain holds
  // at most one place a level, so more steps than levels means a loop.
  for (int steps = 0; slot > 0 && slot <= kPlaceSlots && steps < 64; ++steps) {
    chain[LevelOfSlot(slot)] = static_cast<int16_t>(slot);
    slot = FindPlace(places, places[slot].parent);
  }
  return chain;
}

void PlaceChain(AppState& state, int slot) {
  state.LinkChain = MakePlaceChain(state.Places, slot);
}

void ListPlaceChain(AppState& state, int slot) {
  state.ReportPlaceChain = MakePlaceChain(state.Places, slot);
}

bool NationCodeOfPlace(const AppState& state, int slot, std::string& code) {
  if (LevelOfSlot(slot) != 5) return false;
  const std::string& name = state.Places[slot].name;
  for (const NationRecType& nation : state.NationTable) {
    if (nation.name == name) {
      code = nation.code;
      return true;
    }
  }
  return false;
}

std::string PlaceNationCode(const AppState& state, int slot) {
  std::string code = "..";
  if (slot <= 0 || slot > 2250) return code;
  for (int steps = 0; slot != 0 && LevelOfSlot(slot) != 5; ++steps) {
    if (steps > 64) return code;  // a loop of links in a damaged file
    slot = FindPlace(state.Places, state.Places[slot].parent);
  }
  if (slot == 0) return code;
  NationCodeOfPlace(state, slot, code);
  return code;
}

int FixlinkNumber(int old_number) {
  if (old_number >= 1 && old_number <= 80) return old_number;
  if (old_number >= 81 && old_number <= 160) return old_number + 371;
  if (old_number >= 161 && old_number <= 240) return old_number + 740;
  if (old_number >= 241 && old_number <= 320) return old_number + 1110;
  if (old_number >= 321 && old_number <= 400) return old_number + 1480;
  if (old_number >= 401 && old_number <= 420) return old_number + 1850;
  return 0;
}

int Fixlink(UiServices& ui, int old_number, const std::string& context) {
  if (int number = FixlinkNumber(old_number); number != 0) return number;
  ui.ShowInfo("Failed Places Fixlink " + std::to_string(old_number) + " " + context);
  return 0;
}

}  // namespace quillo
