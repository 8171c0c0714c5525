/*
 * Reads a version 4 or 5 data set so it can be converted. The version is judged only by the size
 * of the places file, found by a name match that ignores case. The sighting file is loaded whole,
 * and its live records are those that the header's chain of deleted records does not reach.
 * Version 4 places are moved into version 5 slots one record at a time, in file order, with
 * NextPlaceSlot carrying the previous number and slot from one record to the next.
 */
#include "tools/lifton/old_data_set.h"

#include <cstring>

#include "core/files/place_types.h"
#include "core/io/file_lookup.h"
#include "core/io/safe_replace.h"
#include "core/rules/place_helpers.h"
#include "core/text/bytes.h"
#include "core/text/path_text.h"
#include "tools/lifton/record_conversions.h"

namespace quillo::lifton {
namespace fs = std::filesystem;

// Sizes are matched exactly, so one byte too many or too few gives kNotADataSet. Version 4 accepts
// 1 to 420 whole 27-byte records, which is 27 to 11,340 bytes.
DataSetVersion DetectDataSetVersion(const fs::path& folder) {
  const auto places = FindFileNoCase(folder, "PLACES.QLO");
  if (!places) return DataSetVersion::kNotADataSet;
  std::error_code ec;
  // A directory named PLACES.QLO, or a failed status query, also counts as no data set.
  if (!fs::is_regular_file(*places, ec)) return DataSetVersion::kNotADataSet;
  const uintmax_t size = fs::file_size(*places, ec);
  if (ec) return DataSetVersion::kNotADataSet;
  if (size == kOldPlacesFileSize) return DataSetVersion::kVersion5;
  if (size == kPlacesFileSize) return DataSetVersion::kVersion6;
  if (size > 0 && size <= 420 * kOldPlaceRecSize && size % kOldPlaceRecSize == 0)
    return DataSetVersion::kVersion4;
  return DataSetVersion::kNotADataSet;
}

// `out` is cleared first, so `live` never keeps numbers from an earlier call.
bool ReadOldSightingFile(const fs::path& file, OldSightingFile& out, std::string& error) {
  out = {};
  if (!ReadWholeFile(file, out.bytes, &error)) return false;
  const size_t size = out.bytes.size();
  // At least the header record must be present; for example, 760 bytes is 10 records, numbered 0
  // to 9.
  if (size < kOldSightingRecSize || size % kOldSightingRecSize != 0) {
    error = PathText(file) + " is not a whole number of 76-byte records (" + std::to_string(size) +
            " bytes).";
    return false;
  }
  const auto* header = reinterpret_cast<const uint8_t*>(out.bytes.data());
  // The header's word at offset 12 holds the record size, so files with another layout are refused
  // here.
  if (GetI32(header + 12) != static_cast<int32_t>(kOldSightingRecSize)) {
    error = PathText(file) +
            " does not say it holds 76-byte records; it is not a version 4 or 5 "
            "sighting file.";
    return false;
  }
  const int32_t last = static_cast<int32_t>(size / kOldSightingRecSize) - 1;
  std::vector<bool> deleted(static_cast<size_t>(last) + 1, false);
  // The chain ends at -1; a link out of range or back into the chain ends it too.
  for (int32_t next = GetI32(header); next >= 1 && next <= last && !deleted[next];
       next = GetI32(out.Record(next))) {
    deleted[next] = true;
  }
  out.live.reserve(last);
  for (int32_t number = 1; number <= last; ++number)
    if (!deleted[number]) out.live.push_back(number);
  return true;
}

// The level boundaries are tested from the highest down, so a jump across several levels takes the
// highest one crossed. For example, a previous number of 50 and a number of 200 cross 160 first in
// the table and give slot 901. A previous number of 80 and a number of 81 give slot 451.
int NextPlaceSlot(int number, int previous_number, int previous_slot) {
  constexpr int kLastOfLevel[] = {400, 320, 240, 160, 80};
  constexpr int kFirstSlotAfter[] = {2251, 1801, 1351, 901, 451};
  for (size_t i = 0; i < std::size(kLastOfLevel); ++i)
    if (previous_number <= kLastOfLevel[i] && number > kLastOfLevel[i]) return kFirstSlotAfter[i];
  return previous_slot + 1;
}

bool LiftVersion4Places(const std::string& old_bytes, Version4Places& out, std::string& error) {
  out = {};
  const size_t count = old_bytes.size() / kOldPlaceRecSize;
  if (old_bytes.size() % kOldPlaceRecSize != 0 || count > 420) {
    error = "Failed Places Import - Num recs = " + std::to_string(count);
    return false;
  }
  out.version5_bytes.assign(kOldPlacesFileSize, '\0');
  auto* slots = reinterpret_cast<uint8_t*>(out.version5_bytes.data());
  // With these starting values, a first place numbered 1 to 80 lands in slot 1.
  int previous_number = 1;
  int previous_slot = 0;
  for (size_t i = 0; i < count; ++i) {
    const auto* in = reinterpret_cast<const uint8_t*>(old_bytes.data()) + i * kOldPlaceRecSize;
    const int number = GetI16(in);
    // Empty records are skipped without moving the slot on.
    if (number <= 0) continue;
    const std::string name = GetShortString(in + 6, 18);
    const int slot = NextPlaceSlot(number, previous_number, previous_slot);
    // The previous number and slot advance even when the place fails below, so the places after it
    // keep their slots.
    previous_number = number;
    previous_slot = slot;
    const int new_number = FixlinkNumber(number);
    if (new_number == 0 || slot < 1 || slot > kPlaceSlots) {
      out.failed.push_back(std::to_string(number) + " " + name);
      continue;
    }
    // Slot k starts at byte (k−1)×27 of the 2350-slot image.
    uint8_t* place = slots + (slot - 1) * kOldPlaceRecSize;
    PutI16(place, static_cast<int16_t>(new_number));
    std::memcpy(place + 2, in + 2, 4);
    PutShortString(place + 6, 18, name);
    const int parent = GetI16(in + 25);
    int new_parent = 0;
    // A parent with no new number is listed as failed and written as 0. Only places numbered below
    // 401 with no parent are reported as not linked.
    if (parent != 0) {
      new_parent = FixlinkNumber(parent);
      if (new_parent == 0) out.failed.push_back(std::to_string(parent) + " " + name);
    } else if (number < 401 && name != "Z-LIST") {
      out.not_linked.push_back(name);
    }
    PutI16(place + 25, static_cast<int16_t>(new_parent));
  }
  // Failed and unlinked places still return true; the caller reads the two lists.
  return true;
}

}  // namespace quillo::lifton
