/*
 * Reads and writes the hot-spot reference file in the program folder as a run of fixed-size
 * records, and picks out the spots of one state or nation. Each record is zeroed and then filled
 * with six fields at fixed offsets. The description is stored with each byte shifted forward by an
 * amount set by its position, and reading shifts it back. Reading refuses a file whose size is not
 * a whole number of records, and writing replaces the file whole without a backup.
 */
#include "exchange/hot_spots.h"

#include <cstring>

#include "core/io/safe_replace.h"
#include "core/text/bytes.h"
#include "core/text/path_text.h"

namespace quillo {
namespace {

// Each byte moves forward by 3 to 9 places, the amount set by its position.
uint8_t ShiftAt(size_t position) {
  // Position 0 gives 3 and position 6 gives 9, and position 7 starts again at 3.
  return static_cast<uint8_t>(3 + position % 7);
}

}  // namespace

std::string ShiftDescription(const std::string& plain) {
  std::string shifted = plain;
  for (size_t i = 0; i < shifted.size(); ++i) {
    // The addition is done on uint8_t, so it wraps modulo 256, and UnscrambleDescription's
    // subtraction gives back every byte exactly.
    shifted[i] = static_cast<char>(static_cast<uint8_t>(shifted[i]) + ShiftAt(i));
  }
  return shifted;
}

std::string UnscrambleDescription(const std::string& shifted) {
  std::string plain = shifted;
  for (size_t i = 0; i < plain.size(); ++i) {
    plain[i] = static_cast<char>(static_cast<uint8_t>(plain[i]) - ShiftAt(i));
  }
  return plain;
}

void PackHotSpot(const HotSpotRecType& record, uint8_t* out) {
  // Zeroing first leaves every byte not covered by a field at 0, so packing the same record gives
  // the same bytes.
  std::memset(out, 0, kHotSpotRecSize);
  // Each field starts one byte past the previous field's offset plus its width (0 + 60 + 1 = 61).
  // The description is cut to 60 characters before shifting, since shifting keeps the length.
  PutShortString(out + 0, 60, ShiftDescription(record.description.substr(0, 60)));
  PutShortString(out + 61, 20, record.latitude_text);
  PutShortString(out + 82, 20, record.longitude_text);
  PutShortString(out + 103, 3, record.state);
  PutShortString(out + 107, 2, record.nation);
  PutShortString(out + 110, 7, record.location_id);
}

HotSpotRecType UnpackHotSpot(const uint8_t* in) {
  HotSpotRecType record;
  record.description = UnscrambleDescription(GetShortString(in + 0, 60));
  record.latitude_text = GetShortString(in + 61, 20);
  record.longitude_text = GetShortString(in + 82, 20);
  record.state = GetShortString(in + 103, 3);
  record.nation = GetShortString(in + 107, 2);
  record.location_id = GetShortString(in + 110, 7);
  return record;
}

bool ReadHotSpots(const std::filesystem::path& prog_dir, std::vector<HotSpotRecType>& spots,
                  std::string* error) {
  // Cleared first, so `spots` is left empty on any failure.
  spots.clear();
  const auto file = prog_dir / kHotSpotsFile;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    if (error) *error = "The hot-spot file " + PathText(file) + " is missing.";
    return false;
  }
  std::string bytes;
  if (!ReadWholeFile(file, bytes, error)) return false;
  // A file one byte longer than a whole number of records is refused outright rather than read in
  // part.
  if (bytes.size() % kHotSpotRecSize != 0) {
    if (error) {
      *error = PathText(file) + " is damaged: its size " + std::to_string(bytes.size()) +
               " is not a whole number of " + std::to_string(kHotSpotRecSize) + "-byte records.";
    }
    return false;
  }
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  spots.reserve(bytes.size() / kHotSpotRecSize);
  for (size_t at = 0; at < bytes.size(); at += kHotSpotRecSize) {
    spots.push_back(UnpackHotSpot(data + at));
  }
  return true;
}

bool WriteHotSpots(const std::filesystem::path& prog_dir, const std::vector<HotSpotRecType>& spots,
                   std::string* error) {
  std::string bytes(spots.size() * kHotSpotRecSize, '\0');
  for (size_t i = 0; i < spots.size(); ++i) {
    PackHotSpot(spots[i], reinterpret_cast<uint8_t*>(bytes.data()) + i * kHotSpotRecSize);
  }
  ReplaceOptions options;
  options.keep_backup = false;  // a reference file the builder makes afresh
  return ReplaceFileSafely(prog_dir / kHotSpotsFile, bytes, error, options);
}

std::vector<HotSpotRecType> HotSpotsFor(const std::vector<HotSpotRecType>& spots,
                                        const std::string& state, const std::string& nation) {
  std::vector<HotSpotRecType> found;
  const bool by_state = state != ".." && !state.empty();
  // A state, when given, wins over the nation; ".." or empty means none, and with neither the
  // result is empty.
  const bool by_nation = !by_state && nation != ".." && !nation.empty();
  if (!by_state && !by_nation) return found;
  for (const auto& spot : spots) {
    if (by_state ? spot.state == state : spot.nation == nation) found.push_back(spot);
  }
  return found;
}

}  // namespace quillo
