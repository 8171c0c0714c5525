#pragma once
// Reading a version 4 or 5 data set: which version a folder holds, its
// sighting file with the live records, and the version 4 places lifted to
// the version 5 slots (record layouts: record_conversions.h).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quillo::lifton {

enum class DataSetVersion { kVersion4 = 0, kVersion5 = 1, kVersion6 = 2, kNotADataSet = 3 };

// By the exact size of "PLACES.QLO": 63,450 bytes (2350 old slots) is
// version 5; a whole number of 27-byte records up to 420 of them is version
// 4; 91,650 bytes (2350 current slots) is version 6, with or without
// "SIXDATA.QLO"; anything else, or no places file, is not a data set.
DataSetVersion DetectDataSetVersion(const std::filesystem::path& folder);

// An old "SIGHTING.DAT": whole 76-byte records, record 0 the header, which
// says 76-byte records. Live records are those the header's chain of
// deleted records does not reach, so a damaged link word in a live record
// loses nothing.
struct OldSightingFile {
  std::string bytes;
  std::vector<int32_t> live;  // record numbers, in file order
  const uint8_t* Record(int32_t number) const {
    return reinterpret_cast<const uint8_t*>(bytes.data()) + static_cast<size_t>(number) * 76;
  }
};
bool ReadOldSightingFile(const std::filesystem::path& file, OldSightingFile& out,
                         std::string& error);

// Places of a version 4 set (27-byte records, at most 420) lifted to the
// 2350 slots of version 5 with their numbers and parents renumbered.
// `not_linked` gets the names of places without a parent (Z-LIST excepted)
// and `failed` the numbers that have no new one.
struct Version4Places {
  std::string version5_bytes;  // 2350 × 27
  std::vector<std::string> not_linked;
  std::vector<std::string> failed;
};
bool LiftVersion4Places(const std::string& old_bytes, Version4Places& out, std::string& error);

// The slot (1 to 2350) of the next version 4 place: a new level starts at its
// first slot (451, 901, 1351, 1801, 2251), else the slot after the previous.
int NextPlaceSlot(int number, int previous_number, int previous_slot);

}  // namespace quillo::lifton
