#pragma once
// The names of the 50 US states, the District of Columbia and the 13
// Canadian provinces and territories, in the order of the program's state
// codes, from the iso-codes package's subdivision list.
#include <string>
#include <vector>

#include "data/iso_codes.h"

namespace quillo::data {

// A state name has room for this many characters.
constexpr size_t kStateNameLimit = 17;

// The program's 64 state codes in their fixed order (AL AK AB ... YT NU).
const std::vector<std::string>& ProgramStateCodes();

// The 64 names, entry 0 for state 1. Names longer than kStateNameLimit, and
// the two provinces whose program code is not the ISO one, get our own
// names. False with a message when a subdivision is missing.
bool BuildStateNames(const IsoSubdivisions& subdivisions, std::vector<std::string>& names,
                     std::string* error);

}  // namespace quillo::data
