#pragma once
// The program's nation codes and their names. Most codes are ISO 3166 codes
// and take their names from the iso-codes package; some stand for an older
// code, an island group or a part of a nation and carry a name of our own.
// The set of codes is the set the region tables know, so every nation falls
// in some region.
#include <string>
#include <vector>

#include "data/iso_codes.h"

namespace quillo::data {

struct NationSource {
  const char* code;  // the program's code
  const char* iso;   // the ISO 3166-1 code it stands for; "" for our own
  const char* name;  // the name to use; "" takes the ISO name
};

// All 253 of them, ordered by code.
const std::vector<NationSource>& NationSources();

// At most this many characters, so that a name picked in the nation
// selection comes back whole and its code stays in its column.
constexpr size_t kNationNameLimit = 18;

struct NationName {
  std::string code;
  std::string name;  // Windows-1252
};

// The nation table, ordered by name. False with a message when an ISO code
// of the table is missing from `countries` or an ISO name does not fit
// kNationNameLimit (the name table here then needs a short name for it).
bool BuildNationNames(const IsoCountries& countries, std::vector<NationName>& nations,
                      std::string* error);

}  // namespace quillo::data
