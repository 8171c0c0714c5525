#pragma once
// The nation table's names: most come from the iso-codes package through the
// ISO code of each of our codes (core/files/nation_codes.h); the others carry
// a name of our own. The set of codes is the set the region tables know, so
// every nation falls in some region.
#include <string>
#include <vector>

#include "core/files/nation_codes.h"
#include "data/iso_codes.h"

namespace quillo::data {

using quillo::NationSource;
using quillo::NationSources;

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
