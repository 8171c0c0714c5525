#pragma once
// Place associations: a site or city of the data set tied to an eBird hot
// spot, or given coordinates of its own. "ASSOCIAT.QLO" in the data-set
// folder holds them, 152-byte records, little-endian, packed, no header:
//
//   offset  size  field
//        0    31  place_name     length byte + 30 characters
//       31     2  place_number   i16; 0 marks a deleted entry
//       33     1  kind           0 Sites, 1 Cities
//       34     8  location_id    length byte + 7; empty for coordinates typed by hand
//       42    61  hot_spot_name  length byte + 60; the place name when typed by hand
//      103    13  latitude_text  length byte + 12
//      116     8  latitude       f64
//      124    13  longitude_text length byte + 12
//      137     8  longitude      f64
//      145     4  state          length byte + 3
//      149     3  nation         length byte + 2
//
// The file is read and written whole, sorted by place name in capitals; a
// rewrite keeps the previous file as "ASSOCIAT.BKP". There is no limit on
// the number of associations.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quillo {

class ReplaceFileCalls;

inline constexpr char kAssociationsFile[] = "ASSOCIAT.QLO";
constexpr size_t kAssocRecSize = 152;
// The most characters a latitude or longitude text holds.
constexpr int kCoordinateTextMax = 12;

struct AssocRecType {
  std::string place_name;  // at most 30
  int16_t place_number = 0;
  uint8_t kind = 0;           // 0 Sites, 1 Cities
  std::string location_id;    // at most 7; empty: coordinates typed by hand
  std::string hot_spot_name;  // at most 60
  std::string latitude_text;  // at most 12
  double latitude = 0;
  std::string longitude_text;  // at most 12
  double longitude = 0;
  std::string state = "..";   // at most 3
  std::string nation = "..";  // at most 2

  bool operator==(const AssocRecType&) const = default;
};

void PackAssociation(const AssocRecType& record, uint8_t* out);
AssocRecType UnpackAssociation(const uint8_t* in);

// The place kind an association may have: 0 for sites (1..450), 1 for
// cities (451..900), 2 for any larger place.
int AssociationKind(int place_number);

// Reads the data set's associations, sorted by place name; a missing file is
// an empty table. False with `error` naming the file when it cannot be read
// or is not a whole number of records.
bool LoadAssociations(const std::filesystem::path& data_dir, std::vector<AssocRecType>& table,
                      std::string* error);
// Writes every entry whose place number is not 0, sorted by place name,
// keeping the previous file as "ASSOCIAT.BKP". False with `error` when the
// file could not be replaced; the old file then stays as it was.
bool SaveAssociations(const std::filesystem::path& data_dir, std::vector<AssocRecType> table,
                      std::string* error, const ReplaceFileCalls* calls = nullptr);

// The first entry of a live place whose name and number both equal the
// given ones (the name compared exactly); null for an empty name or number 0.
const AssocRecType* FindAssociation(const std::vector<AssocRecType>& table, int place_number,
                                    const std::string& place_name);

// A latitude (-90..90) or longitude (-180..180) typed by hand: a decimal
// with "." and no exponent, not 0. False otherwise.
bool ParseManualCoordinate(const std::string& text, double limit, double& value);

}  // namespace quillo
