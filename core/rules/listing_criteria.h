#pragma once
// The listing criteria block: which records a listing shows (species, place
// or the Places Z-LIST, a date range or a season, attributes, a key word, the
// firsts modes). It is stored whole inside the stored listing set-ups, so its
// 192-byte layout is a file format: packed, little-endian, Booleans one byte,
// short strings a length byte and their room.
//
//   offset  size  field
//        0     1  species criterion set
//        1     2  species number (0 = none)
//        3    37  species English name, string[36]
//       40     1  place criterion set
//       41     2  place number (a number, never a slot of the places table)
//       43    31  place name, string[30]; "Z-LIST" for the Places Z-LIST
//       74     1  the place is the Z-LIST
//       75     1  the place is a nation with a two-letter code   (set at List)
//       76     1  the place is a special area (region code < 11) (set at List)
//       77     1  region code of the place name, 0..10, 11 = none (set at List)
//       78     3  nation code of the place, string[2]; ".." = none (set at List)
//       81     1  date criterion set
//       82     4  start date code
//       86    11  start date text, string[10]
//       97     4  end date code
//      101    11  end date text, string[10]
//      112     4  start year index: start date div 10000
//      116     4  end year index
//      120     4  start month * 100 + day
//      124     4  end month * 100 + day
//      128     1  attribute criterion set
//      129    12  six attribute codes of two characters ("NO", "OR" among them)
//      141     2  number of attribute codes, 0..6
//      143     1  key-word criterion set
//      144    41  key word, string[40], upper case
//      185     1  First Sightings (also set for First + Last)
//      186     1  First Sightings Chrono.
//      187     1  First + Last
//      188     1  seasonal: the range is a season repeated over its years
//      189     1  the season wraps the year end
//      190     2  reserved, written 0
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/rules/attributes.h"
#include "core/rules/dates.h"

namespace quillo {

constexpr size_t kListCritSize = 192;
// Region code of a place name that is no special area.
constexpr uint8_t kNoAreaCode = 11;

struct ListCritType {
  bool species_set = false;
  int16_t species = 0;
  std::string species_name;  // at most 36
  bool place_set = false;
  int16_t place = 0;
  std::string place_name;  // at most 30
  bool zlist = false;
  bool nation_place = false;
  bool special_area = false;
  uint8_t area_code = kNoAreaCode;
  std::string nation_code = "..";
  bool date_set = false;
  DateCodeType date_from = 0;
  std::string from_text;  // the date record's text, "3/5/2005"
  DateCodeType date_to = 0;
  std::string to_text;
  int32_t start_year = 0;
  int32_t end_year = 0;
  int32_t start_month_day = 0;
  int32_t end_month_day = 0;
  bool attributes_set = false;
  AttributeCodeList attributes;
  int16_t attribute_count = 0;
  bool key_word_set = false;
  std::string key_word;  // at most 40, upper case
  bool first = false;
  bool first_chrono = false;
  bool first_last = false;
  bool seasonal = false;
  bool wraps = false;

  bool operator==(const ListCritType&) const = default;
};

void PackListCrit(const ListCritType& criteria, uint8_t* out);
// A damaged Boolean byte (not 0 or 1) reads as set; a damaged string length
// is clamped to its room.
ListCritType UnpackListCrit(const uint8_t* in);

// The block as version 4 and 5 data sets stored it: 179 bytes, the same
// fields in the same order with the place name a string[18], so that every
// field after it sits 12 bytes earlier (zlist at 62 ... the firsts modes and
// the season at 173..177, one reserved byte at 178). Read for the data-set
// converter with the same clamping as the current block.
constexpr size_t kOldListCritSize = 179;
ListCritType UnpackOldListCrit(const uint8_t* in);

// Sets the year indexes and month-days of a date range from its two codes.
void SetListCritRange(ListCritType& criteria, const DateRecType& from, const DateRecType& to);

// The order of a listing: the index its walk follows.
enum ListSequenceType : uint8_t { kBySpecies = 0, kByDate = 1, kByPlace = 2 };

}  // namespace quillo
