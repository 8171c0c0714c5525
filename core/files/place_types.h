#pragma once
// The places table: 2350 slots in six levels, each level a fixed block of
// slots that is at the same time the range of its place numbers. A place
// number is a stable identifier; a slot is only a position, because the
// filled slots of a level are kept packed and sorted by name.
#include <array>
#include <cstdint>
#include <string>

namespace quillo {

constexpr int kPlaceSlots = 2350;
constexpr int kPlaceLevels = 6;
constexpr size_t kPlaceRecSize = 39;
constexpr size_t kPlaceNameMax = 30;
constexpr size_t kPlacesFileSize = kPlaceSlots * kPlaceRecSize;  // 91,650
// The version-5 file: the same slots as 27-byte records with 18-char names.
constexpr size_t kOldPlaceRecSize = 27;
constexpr size_t kOldPlacesFileSize = kPlaceSlots * kOldPlaceRecSize;  // 63,450

// First and last slot of level 1 (sites) .. 6 (continents and areas).
constexpr int LevelFirstSlot(int level) {
  return level >= 6 ? 2251 : (level - 1) * 450 + 1;
}
constexpr int LevelLastSlot(int level) {
  return level >= 6 ? 2350 : level * 450;
}
// The level a slot or place number belongs to; 0 outside 1..2350.
constexpr int LevelOfSlot(int slot) {
  if (slot < 1 || slot > kPlaceSlots) return 0;
  return slot > 2250 ? 6 : (slot - 1) / 450 + 1;
}

// One slot of the table and one record of "PLACES.QLO", little-endian,
// packed; the file is the 2350 records in slot order, no header.
//
//   offset  size  field
//        0     2  place_number  0: the slot is empty
//        2     4  note_number   field note, 0 = none
//        6    31  name          length byte + 30 characters, unused room blanks
//                               (files of older versions may hold zeros there)
//       37     2  parent        parent place number, 0 = not linked
//
// A version-5 record (27 bytes) has the same fields with an 18-character
// name: number at 0, note at 2, name at 6 (19 bytes), parent at 25.
struct PlaceRecType {
  int16_t place_number = 0;  // 0: the slot is empty
  int32_t note_number = 0;   // field note of the place, 0 = none
  std::string name;          // at most 30 characters
  int16_t parent = 0;        // parent place number, 0 = not linked
  // The bytes the record was read with (see record_image.h).
  std::array<uint8_t, kPlaceRecSize> image{};

  bool Empty() const { return place_number == 0; }
};

// What an empty slot holds when the program makes one: number 0, note 0, a
// name of 30 blanks, parent 0.
PlaceRecType EmptyPlace();

PlaceRecType UnpackPlace(const uint8_t* bytes);
void PackPlace(const PlaceRecType& place, uint8_t* bytes);

// Indexed by slot 1..2350; entry 0 is never used.
using PlaceTableType = std::array<PlaceRecType, kPlaceSlots + 1>;

// The slot of the place of each level (1..6) on the upward chain of a place,
// 0 where the chain has none; entry 0 is never used.
using PlaceChainType = std::array<int16_t, kPlaceLevels + 1>;

}  // namespace quillo
