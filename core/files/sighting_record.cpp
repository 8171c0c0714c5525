/*
 * Converts sighting records between their in-memory form and the packed 111-byte layout, reads the
 * species or date straight from packed bytes, and builds the three index keys. UnpackSighting
 * notes whether the comment's unused room held blanks, and PackSighting writes them back, so an
 * unchanged record repacks to the same bytes.
 */
#include "core/files/sighting_record.h"

#include <algorithm>

#include "core/text/bytes.h"
#include "core/text/text_helpers.h"

namespace quillo {
namespace {
// Each offset is the previous one plus its field's size: nation takes 3 bytes at 16, the comment
// 81 at 28, so quantity ends at 109 + 2 = 111.
enum : size_t {
  kLink = 0,
  kSpecies = 4,
  kNote = 6,
  kDate = 10,
  kPlace = 14,
  kNation = 16,
  kDir = 19,
  kRegions = 20,
  kReserved = 24,
  kComment = 28,
  kQuantity = 109,
};

}  // namespace

void PackSighting(const SightingRecType& r, uint8_t* out) {
  PutI32(out + kLink, r.link);
  PutI16(out + kSpecies, r.species);
  PutI32(out + kNote, r.note_number);
  PutI32(out + kDate, r.date);
  PutI16(out + kPlace, r.place);
  PutShortString(out + kNation, 2, r.nation);
  out[kDir] = r.dir;
  PutU32(out + kRegions, r.regions);
  PutI32(out + kReserved, r.reserved);
  if (r.comment_blank_padded)
    PutBlankPaddedShortString(out + kComment, kCommentMax, r.comment);
  else
    PutShortString(out + kComment, kCommentMax, r.comment);
  PutU16(out + kQuantity, r.quantity);
}

SightingRecType UnpackSighting(const uint8_t* in) {
  SightingRecType r;
  r.link = GetI32(in + kLink);
  r.species = GetI16(in + kSpecies);
  r.note_number = GetI32(in + kNote);
  r.date = GetI32(in + kDate);
  r.place = GetI16(in + kPlace);
  r.nation = GetShortString(in + kNation, 2);
  r.dir = static_cast<CountryDirType>(in[kDir]);
  r.regions = GetU32(in + kRegions);
  r.reserved = GetI32(in + kReserved);
  r.comment = GetShortString(in + kComment, kCommentMax);
  r.quantity = GetU16(in + kQuantity);
  // For the comment "abc" the unused room runs from byte 32 up to 109.
  const uint8_t* unused = in + kComment + 1 + r.comment.size();
  const uint8_t* end = in + kComment + 1 + kCommentMax;
  // An 80-character comment leaves no unused room and counts as not blank-padded.
  r.comment_blank_padded =
      unused != end && std::all_of(unused, end, [](uint8_t byte) { return byte == ' '; });
  return r;
}

int16_t PackedSightingSpecies(const uint8_t* in) {
  return GetI16(in + kSpecies);
}

DateCodeType PackedSightingDate(const uint8_t* in) {
  return GetI32(in + kDate);
}

bool PackedSightingLengthsFit(const uint8_t* in) {
  return in[kNation] <= 2 && in[kComment] <= kCommentMax;
}

void BuildSightingKey(const SightingRecType& r, int key_number, std::string& key) {
  switch (key_number) {
    case kSpeciesKey:
      key = RightAligned(r.species, kSpeciesKeyLength);
      break;
    case kPlaceKey:
      key = RightAligned(r.place, kPlaceKeyLength);
      break;
    case kDateKey:
      key = RightAligned(r.date, kDateKeyLength);
      break;
    // Any other key number leaves `key` unchanged.
    default:
      break;
  }
}

}  // namespace quillo
