/*
 * Converts listing criteria to and from the fixed 192-byte block laid out in the header. It also
 * reads the older 179-byte block by rebuilding it as a current block and decoding that. Pack and
 * Unpack use the same offsets field by field, so any change must be made in both. SetListCritRange
 * fills a date range's derived year and month-day fields from the two date codes.
 */
#include "core/rules/listing_criteria.h"

#include <algorithm>
#include <cstring>

#include "core/text/bytes.h"

namespace quillo {

void PackListCrit(const ListCritType& c, uint8_t* out) {
  // Zeroing first leaves the unused room of each short string and the two reserved bytes at 190
  // and 191 written as 0.
  std::memset(out, 0, kListCritSize);
  out[0] = c.species_set;
  PutI16(out + 1, c.species);
  PutShortString(out + 3, 36, c.species_name);
  out[40] = c.place_set;
  PutI16(out + 41, c.place);
  PutShortString(out + 43, 30, c.place_name);
  out[74] = c.zlist;
  out[75] = c.nation_place;
  out[76] = c.special_area;
  out[77] = c.area_code;
  PutShortString(out + 78, 2, c.nation_code);
  out[81] = c.date_set;
  PutI32(out + 82, c.date_from);
  PutShortString(out + 86, 10, c.from_text);
  PutI32(out + 97, c.date_to);
  PutShortString(out + 101, 10, c.to_text);
  PutI32(out + 112, c.start_year);
  PutI32(out + 116, c.end_year);
  PutI32(out + 120, c.start_month_day);
  PutI32(out + 124, c.end_month_day);
  out[128] = c.attributes_set;
  // The six two-character codes are copied raw, with no length byte. The count at 141 tells how
  // many of them are in use.
  std::memcpy(out + 129, c.attributes.chars.data(), 12);
  PutI16(out + 141, c.attribute_count);
  out[143] = c.key_word_set;
  PutShortString(out + 144, 40, c.key_word);
  out[185] = c.first;
  out[186] = c.first_chrono;
  out[187] = c.first_last;
  out[188] = c.seasonal;
  out[189] = c.wraps;
}

ListCritType UnpackListCrit(const uint8_t* in) {
  ListCritType c;
  c.species_set = in[0] != 0;
  c.species = GetI16(in + 1);
  c.species_name = GetShortString(in + 3, 36);
  c.place_set = in[40] != 0;
  c.place = GetI16(in + 41);
  c.place_name = GetShortString(in + 43, 30);
  c.zlist = in[74] != 0;
  c.nation_place = in[75] != 0;
  c.special_area = in[76] != 0;
  c.area_code = in[77];
  c.nation_code = GetShortString(in + 78, 2);
  c.date_set = in[81] != 0;
  c.date_from = GetI32(in + 82);
  c.from_text = GetShortString(in + 86, 10);
  c.date_to = GetI32(in + 97);
  c.to_text = GetShortString(in + 101, 10);
  c.start_year = GetI32(in + 112);
  c.end_year = GetI32(in + 116);
  c.start_month_day = GetI32(in + 120);
  c.end_month_day = GetI32(in + 124);
  c.attributes_set = in[128] != 0;
  std::memcpy(c.attributes.chars.data(), in + 129, 12);
  // Six codes at most: a damaged count must not reach past them.
  c.attribute_count = std::clamp<int16_t>(GetI16(in + 141), 0, 6);
  c.key_word_set = in[143] != 0;
  c.key_word = GetShortString(in + 144, 40);
  c.first = in[185] != 0;
  c.first_chrono = in[186] != 0;
  c.first_last = in[187] != 0;
  c.seasonal = in[188] != 0;
  c.wraps = in[189] != 0;
  return c;
}

ListCritType UnpackOldListCrit(const uint8_t* in) {
  // The current block up to the place name, the rest 12 bytes back.
  uint8_t block[kListCritSize] = {};
  // Bytes 0 to 42 share the current layout, up to and including the place number.
  std::memcpy(block, in, 43);
  // The name is read with its old 18-character room and written again with the current
  // 30-character room and a new length byte.
  PutShortString(block + 43, 30, GetShortString(in + 43, 18));
  constexpr size_t kWidened = 74 - 62;
  // Old bytes 62 to 177 land at 74 to 189. The old reserved byte at 178 is left out, and the new
  // reserved bytes stay zero from the initializer.
  std::memcpy(block + 74, in + 62, kOldListCritSize - 62 - 1);  // not the reserved byte
  // Checks that the shifted copy ends exactly where the two reserved bytes begin: 178 + 12 = 190.
  static_assert(kOldListCritSize - 1 + kWidened == kListCritSize - 2);
  return UnpackListCrit(block);
}

void SetListCritRange(ListCritType& c, const DateRecType& from, const DateRecType& to) {
  c.date_from = from.date_code;
  // Cut to 10 characters so the text fits its string[10] room in the packed block.
  c.from_text = from.date_text.substr(0, 10);
  c.date_to = to.date_code;
  c.to_text = to.date_text.substr(0, 10);
  // The year index is the code divided by 10000 and the month-day is the remainder. For example, a
  // code of 1230305 gives a year index of 123 and a month-day of 305.
  c.start_year = from.date_code / 10000;
  c.end_year = to.date_code / 10000;
  c.start_month_day = from.date_code % 10000;
  c.end_month_day = to.date_code % 10000;
}

}  // namespace quillo
