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

NationRecType UnpackNation(const uint8_t* bytes) {
  NationRecType nation;
  nation.code = GetShortString(bytes, 2);
  nation.name = GetShortString(bytes + 3, kNationNameMax);
  std::copy(bytes, bytes + kNationRecSize, nation.image.begin());
  return nation;
}

void PackNation(const NationRecType& nation, uint8_t* bytes) {
  if (bytes != nation.image.data()) std::copy(nation.image.begin(), nation.image.end(), bytes);
  KeepOrPutShortString(bytes, 2, nation.code);
  KeepOrPutShortString(bytes + 3, kNationNameMax, nation.name);
}

}  // namespace quillo
