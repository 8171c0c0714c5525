#pragma once
// The North American band-code files of the program folder: "BANDCODE.QLO"
// (one code and English name a line) and "BANDSEL.QLO" (codes that several
// species share: a code line with the first name, then two lines with the
// other names or "-").
#include <string>
#include <vector>

#include "core/files/band_code_files.h"
#include "core/rules/taxon_list.h"
#include "data/banding_codes.h"

namespace quillo::data {

using NorthAmericanBandCodeLines = BandCodeLines;

// The band-code files for `world`, each species with its code from the
// banding list where it is listed there (by English name, else by scientific
// name); the rules are those of quillo::MakeNorthAmericanBandCodeLines.
NorthAmericanBandCodeLines MakeNorthAmericanBandCodeLines(const SpeciesList& world,
                                                          const std::vector<BandingCode>& banding);

}  // namespace quillo::data
