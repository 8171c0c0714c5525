/*
 * Holds the state and province code and region-group tables and converts the 24-byte nation
 * records of "ISONAT.DAT" to and from NationRecType. Unpacking keeps the whole record image, and
 * packing writes that image back before the code and name, so bytes outside the two strings come
 * through a round trip unchanged.
 */
#include "core/files/reference_types.h"

#include "core/text/bytes.h"
#include "core/text/record_image.h"

namespace quillo {

const std::array<const char*, kStateCount + 1> StateCodes = {
    "",   "AL", "AK", "AB", "AZ", "AR", "BC", "CA", "CO", "CT", "DE", "DC", "FL",
    "GA", "HI", "ID", "IL", "IN", "IA", "KS", "KY", "LA", "ME", "MB", "MD", "MA",
    "MI", "MN", "MS", "MO", "MT", "NE", "NV", "NB", "NH", "NJ", "NM", "NY", "NF",
    "NC", "ND", "NT", "NS", "OH", "OK", "ON", "OR", "PA", "PE", "PQ", "RI", "SK",
    "SC", "SD", "TN", "TX", "UT", "VT", "VA", "WA", "WV", "WI", "WY", "YT", "NU"};

// In the order of StateCodes.
const std::array<uint8_t, kStateCount + 1> StateGroups = {
    0,  8,  3, 3,  6,  7,  3, 4, 5, 9,  9, 9, 8,   // AL .. FL
    8,  0,  5, 10, 10, 10, 7, 8, 7, 9,  2, 9, 9,   // GA .. MA
    10, 10, 8, 10, 5,  10, 6, 1, 9, 9,  6, 9, 1,   // MI .. NF
    8,  10, 3, 1,  10, 7,  2, 4, 9, 1,  1, 9, 2,   // NC .. SK
    8,  10, 8, 7,  5,  9,  8, 4, 9, 10, 5, 3, 2};  // SC .. NU

NationRecType UnpackNation(const uint8_t* bytes) {
  NationRecType nation;
  // The code is a short string of at most 2 at offset 0, taking 3 bytes; the name of up to 20
  // follows at offset 3 and fills the rest: 3 + 21 = 24.
  nation.code = GetShortString(bytes, 2);
  nation.name = GetShortString(bytes + 3, kNationNameMax);
  std::copy(bytes, bytes + kNationRecSize, nation.image.begin());
  return nation;
}

void PackNation(const NationRecType& nation, uint8_t* bytes) {
  // Skipped when packing into the record's own image, which would copy the buffer onto itself.
  if (bytes != nation.image.data()) std::copy(nation.image.begin(), nation.image.end(), bytes);
  KeepOrPutShortString(bytes, 2, nation.code);
  KeepOrPutShortString(bytes + 3, kNationNameMax, nation.name);
}

}  // namespace quillo
