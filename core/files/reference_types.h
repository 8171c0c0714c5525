#pragma once
// The small reference tables beside the places: states and provinces,
// nations, the nations with range data and the checklist slots.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quillo {

constexpr int kStateCount = 64;
constexpr size_t kStateNameMax = 17;

// The 50 US states, the District of Columbia and 13 Canadian provinces and
// territories, alphabetical by name except "NU"; entry 0 is never used.
extern const std::array<const char*, kStateCount + 1> StateCodes;

// The region group 0..10 of each state and province, for the status and
// summary windows: 0 Hawaii, 1 Eastern Canada, 2 Central Canada, 3 Western
// Canada and Alaska, 4 Pacific, 5 Rocky Mountain, 6 South West, 7 South
// Central, 8 South East, 9 North East, 10 North Central.
extern const std::array<uint8_t, kStateCount + 1> StateGroups;

using StateNamesType = std::array<std::string, kStateCount + 1>;
using StatePlacesType = std::array<int16_t, kStateCount + 1>;

// One record of "ISONAT.DAT": a two-letter code and a name of up to 20.
constexpr size_t kNationRecSize = 24;
constexpr size_t kNationNameMax = 20;
constexpr int kNationRecords = 253;
struct NationRecType {
  std::string code;  // "US"; ".." means none
  std::string name;
  std::array<uint8_t, kNationRecSize> image{};
};
NationRecType UnpackNation(const uint8_t* bytes);
void PackNation(const NationRecType& nation, uint8_t* bytes);

// "WMARRAY.QLO": 320 nation codes, 40 rows of 8; entry 0 is never used.
constexpr int kRangeNationCodes = 320;
using RangeNationCodesType = std::array<std::string, kRangeNationCodes + 1>;

// One species of the range data ("RANGES.LST"): its names and the 40-byte
// bitmap of the nations it occurs in (byte row - 1, bit column - 1 of the
// cell of the nation in the range nation array).
constexpr int kRangeRows = 40;
constexpr int kRangeColumns = 8;
using RangeBitmapType = std::array<uint8_t, kRangeRows>;
struct RangeNodeType {
  std::string english_name;     // at most 36
  std::string scientific_name;  // at most 34
  RangeBitmapType bitmap{};
  uint8_t substituted = 0;  // 1 once a rename has been applied
};

// One record of "CHKLIST.QLO".
constexpr int kCheckSlotCount = 15;
constexpr size_t kCheckSlotSize = 4;
struct CheckSlotType {
  int16_t place_number = 0;  // the checklist's area; 0 = empty slot
  int16_t bit = 0;           // its bit in the checklist bit words
  bool operator==(const CheckSlotType&) const = default;
};
// Indexed by slot 1..15; entry 0 is never used.
using CheckSlotsType = std::array<CheckSlotType, kCheckSlotCount + 1>;

// A place that lies in a state or province, with the state's index 1..64.
struct StatePlaceNodeType {
  int16_t slot = 0;
  int16_t state_index = 0;
  bool operator==(const StatePlaceNodeType&) const = default;
};

// One entry of the ABA-area endemics table ("EABA.QLO"): a species name of
// up to 30 characters and the three markers of its line.
constexpr size_t kAbaAreaNameMax = 30;
struct AbaAreaEntry {
  std::string name;
  bool california = false;     // "=": endemic to California
  bool hawaii = false;         // "*": endemic to Hawaii (so not to the ABA area)
  bool united_states = false;  // ";": endemic to the United States
  bool operator==(const AbaAreaEntry&) const = default;
};
// In file order; it grows with the file.
using AbaAreaListType = std::vector<AbaAreaEntry>;

// An entry of the Z-LIST: the place name as it was when added, and its number.
struct ZListEntry {
  std::string name;
  int16_t place_number = 0;
};

}  // namespace quillo
