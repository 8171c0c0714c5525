/*
 * Keeps each level's block of slots in name order and finds free place numbers in it.
 * PlaceNameCompare upper-cases both names as Windows-1252 and compares them byte by byte.
 * LevelSort stable-sorts a clamped slot range with that comparison. SortLevel sorts only the
 * packed run of filled slots that FilledSlotCount measures. LowestUnusedPlaceNumber draws a new
 * number from the level's own slot range.
 */
#include "core/rules/place_levels.h"

#include <algorithm>
#include <vector>

#include "core/text/cp1252.h"

namespace quillo {

const std::array<const char*, kPlaceLevels + 1> PlaceLevelNames = {
    "", "Sites", "Cities", "Counties", "States", "Nations", "Continents"};

int PlaceNameCompare(const PlaceRecType& a, const PlaceRecType& b) {
  std::string upper_a = UpperCp1252(a.name);
  std::string upper_b = UpperCp1252(b.name);
  size_t common = std::min(upper_a.size(), upper_b.size());
  for (size_t i = 0; i < common; ++i) {
    // Bytes are compared unsigned, so characters above 127 sort after ASCII; on a common prefix
    // the shorter name comes first, e.g. "ISLA" before "ISLAND".
    auto x = static_cast<unsigned char>(upper_a[i]);
    auto y = static_cast<unsigned char>(upper_b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (upper_a.size() == upper_b.size()) return 0;
  return upper_a.size() < upper_b.size() ? -1 : 1;
}

void LevelSort(PlaceTableType& places, int first_slot, int last_slot) {
  // Clamped to slots 1..kPlaceSlots; a range of one slot, or one whose first slot is past its
  // last, is left untouched.
  first_slot = std::max(first_slot, 1);
  last_slot = std::min(last_slot, kPlaceSlots);
  if (first_slot >= last_slot) return;
  std::stable_sort(
      places.begin() + first_slot, places.begin() + last_slot + 1,
      [](const PlaceRecType& a, const PlaceRecType& b) { return PlaceNameCompare(a, b) < 0; });
}

void SortLevel(PlaceTableType& places, int level) {
  int first = LevelFirstSlot(level);
  // With no filled slots, last is first - 1 and LevelSort returns at once.
  LevelSort(places, first, first + FilledSlotCount(places, level) - 1);
}

int FilledSlotCount(const PlaceTableType& places, int level) {
  int count = 0;
  for (int slot = LevelFirstSlot(level); slot <= LevelLastSlot(level); ++slot) {
    // Counting stops at the first empty slot, so a filled slot after a gap is neither counted nor
    // sorted.
    if (places[slot].Empty()) break;
    ++count;
  }
  return count;
}

int LowestUnusedPlaceNumber(const PlaceTableType& places, int level) {
  int first = LevelFirstSlot(level);
  int last = LevelLastSlot(level);
  // One flag per number of the level's range; numbers outside it are ignored. For a level at slots
  // 100..199 holding 100, 101 and 103, the result is 102.
  std::vector<bool> used(last - first + 1, false);
  for (int slot = first; slot <= last; ++slot) {
    int number = places[slot].place_number;
    if (number >= first && number <= last) used[number - first] = true;
  }
  for (int number = first; number <= last; ++number)
    if (!used[number - first]) return number;
  return 0;
}

}  // namespace quillo
