#pragma once
// The North American band-code files of the program folder: "BANDCODE.QLO"
// (one code and English name a line) and "BANDSEL.QLO" (codes that several
// species share: a code line with the first name, then two lines with the
// other names or "-").
#include <string>
#include <vector>

#include "core/taxon_list.h"
#include "data/banding_codes.h"

namespace quillo::data {

struct NorthAmericanBandCodeLines {
  std::vector<std::string> codes;
  std::vector<std::string> shared;
};

// For the species of `world` with the North American flag. A species takes
// its code from `banding` (joined by scientific name) when listed there,
// else the code the program forms from its English name. Codes that are not
// four plain letters are left out (the program would report such a line as
// bad). Codes held by two or three species go to the shared file as well;
// names longer than that file's 28 characters cannot be found from it and
// are left out of it.
NorthAmericanBandCodeLines MakeNorthAmericanBandCodeLines(const SpeciesList& world,
                                                          const std::vector<BandingCode>& banding);

}  // namespace quillo::data
