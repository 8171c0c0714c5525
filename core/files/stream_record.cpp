/*
 * Converts the 183-byte stream record to and from its fixed offsets: the sighting first, then the
 * two names as short strings, then zero fill.
 */
#include "core/files/stream_record.h"

#include <cstring>

#include "core/files/master_record.h"
#include "core/text/bytes.h"

namespace quillo {
namespace {
enum : size_t { kSighting = 0, kSpeciesName = 111, kPlaceName = 148, kUnused = 179 };
}  // namespace

void PackStreamRecord(const StreamRecType& record, uint8_t* out) {
  // The copy leaves the caller's record untouched while the link is cleared before packing.
  SightingRecType sighting = record.sighting;
  sighting.link = 0;
  PackSighting(sighting, out + kSighting);
  PutShortString(out + kSpeciesName, kEnglishNameMax, record.species_name);
  PutShortString(out + kPlaceName, kStreamPlaceNameMax, record.place_name);
  // This zero-fills the last 4 bytes (183 - 179).
  std::memset(out + kUnused, 0, kStreamRecSize - kUnused);
}

StreamRecType UnpackStreamRecord(const uint8_t* in) {
  StreamRecType record;
  record.sighting = UnpackSighting(in + kSighting);
  record.species_name = GetShortString(in + kSpeciesName, kEnglishNameMax);
  record.place_name = GetShortString(in + kPlaceName, kStreamPlaceNameMax);
  return record;
}

// Only the length bytes are checked, not the characters.
bool PackedStreamRecordLengthsFit(const uint8_t* in) {
  return PackedSightingLengthsFit(in + kSighting) && in[kSpeciesName] <= kEnglishNameMax &&
         in[kPlaceName] <= kStreamPlaceNameMax;
}

}  // namespace quillo
