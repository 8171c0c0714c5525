#pragma once
// One record of a record stream: a sighting with the names of its species
// and place in the data set it was recorded in, so another data set can find
// its own numbers for them. 183 bytes, little-endian, packed; a stream file
// is these records one after another without a header.
//
//   offset  size  field
//        0   111  sighting      a SightingRecType; its link word is 0
//      111    37  species_name  short string: length byte + 36 characters
//      148    31  place_name    short string: length byte + 30 characters
//      179     4  unused        written as 0, ignored when read
#include <cstdint>
#include <string>

#include "core/files/sighting_record.h"

namespace quillo {

constexpr size_t kStreamRecSize = 183;
constexpr size_t kStreamPlaceNameMax = 30;

struct StreamRecType {
  SightingRecType sighting;
  std::string species_name;  // at most 36
  std::string place_name;    // at most 30

  bool operator==(const StreamRecType&) const = default;
};

// The last four bytes were an in-memory list pointer; they are written as
// zeros so no memory contents ever reach a file.
void PackStreamRecord(const StreamRecType& record, uint8_t* out);
StreamRecType UnpackStreamRecord(const uint8_t* in);
// Whether every length byte of the packed record (nation, comment, species
// and place names) stays within its field.
bool PackedStreamRecordLengthsFit(const uint8_t* in);

}  // namespace quillo
