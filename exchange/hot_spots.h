#pragma once
// The hot spots offered for associations: "eBirdLocs.qlo" in the program
// folder, 118-byte records, little-endian, packed, no header:
//
//   offset  size  field
//        0    61  description     length byte + 60, shifted (below)
//       61    21  latitude_text   length byte + 20
//       82    21  longitude_text  length byte + 20
//      103     4  state           length byte + 3; ".." when none
//      107     3  nation          length byte + 2
//      110     8  location_id     length byte + 7
//
// The description's characters are stored shifted by an amount that
// depends on their position (ShiftDescription); the other fields are plain.
// The program-folder builder writes the file from a hot-spot CSV, or empty.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quillo {

inline constexpr char kHotSpotsFile[] = "eBirdLocs.qlo";
constexpr size_t kHotSpotRecSize = 118;

struct HotSpotRecType {
  std::string description;  // plain text, at most 60
  std::string latitude_text;
  std::string longitude_text;
  std::string state = "..";
  std::string nation = "..";
  std::string location_id;

  bool operator==(const HotSpotRecType&) const = default;
};

std::string ShiftDescription(const std::string& plain);
std::string UnscrambleDescription(const std::string& shifted);

void PackHotSpot(const HotSpotRecType& record, uint8_t* out);
HotSpotRecType UnpackHotSpot(const uint8_t* in);

// The whole file; false with `error` naming the file when it is missing,
// unreadable or not a whole number of records.
bool ReadHotSpots(const std::filesystem::path& prog_dir, std::vector<HotSpotRecType>& spots,
                  std::string* error);
bool WriteHotSpots(const std::filesystem::path& prog_dir, const std::vector<HotSpotRecType>& spots,
                   std::string* error);

// The hot spots of a place: those of its state when it has one, else those
// of its nation; none when it has neither.
std::vector<HotSpotRecType> HotSpotsFor(const std::vector<HotSpotRecType>& spots,
                                        const std::string& state, const std::string& nation);

}  // namespace quillo
