#pragma once
// One sighting: the 111-byte record of "SIGHTING.DAT", little-endian, packed.
//
//   offset  size  field
//        0     4  link         engine's free-chain link; 0 in a live record
//        4     2  species      species number of the master checklist
//        6     4  note_number  field note, 0 = none
//       10     4  date         date code (dates.h)
//       14     2  place        place number
//       16     3  nation       short string: length byte + 2 characters
//       19     1  dir          direction within the nation (CountryDirType)
//       20     4  regions      region set (ContSetType bits)
//       24     4  reserved     kept as read
//       28    81  comment      short string: length byte + 80 characters
//      109     2  quantity     unsigned
//
// The program pads the comment's unused room with zeros; records lifted from
// an older data set carry blanks there, and keep them when rewritten.
#include <cstdint>
#include <string>

#include "core/rules/dates.h"
#include "core/rules/regions.h"

namespace quillo {

constexpr size_t kSightingRecSize = 111;
constexpr size_t kCommentMax = 80;

struct SightingRecType {
  int32_t link = 0;  // the engine's free-chain link; 0 in every live record
  int16_t species = 0;
  int32_t note_number = 0;  // field note, 0 = none
  DateCodeType date = 0;
  int16_t place = 0;
  std::string nation = "..";  // NationCodeType, at most 2 characters
  CountryDirType dir = kNoDir;
  ContSetType regions = 0;
  int32_t reserved = 0;
  std::string comment;  // at most 80 characters
  uint16_t quantity = 0;
  // The comment's unused room holds blanks rather than zeros.
  bool comment_blank_padded = false;

  bool operator==(const SightingRecType&) const = default;
};

void PackSighting(const SightingRecType& record, uint8_t* out);
SightingRecType UnpackSighting(const uint8_t* in);
// The species and the date of a packed record, the rest left unread.
int16_t PackedSightingSpecies(const uint8_t* in);
DateCodeType PackedSightingDate(const uint8_t* in);
// Whether the length bytes of the packed record's nation and comment stay
// within their fields, as every writer of the record leaves them.
bool PackedSightingLengthsFit(const uint8_t* in);

// The three keys of the sighting file.
enum SightingKey : int { kSpeciesKey = 1, kPlaceKey = 2, kDateKey = 3 };
constexpr int kSpeciesKeyLength = 5, kPlaceKeyLength = 4, kDateKeyLength = 6;

// The key text of index 1 (species, 5 characters), 2 (place, 4) or 3 (date,
// 6), right-aligned with blanks so byte order is numeric order. Any other
// index leaves `key` as it is.
void BuildSightingKey(const SightingRecType& record, int key_number, std::string& key);

}  // namespace quillo
