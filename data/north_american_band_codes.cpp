/*
 * Converts banding rows to banders' codes and hands them, with `world`, to the core band-code
 * builder.
 */
#include "data/north_american_band_codes.h"

namespace quillo::data {

NorthAmericanBandCodeLines MakeNorthAmericanBandCodeLines(const SpeciesList& world,
                                                          const std::vector<BandingCode>& banding) {
  return quillo::MakeNorthAmericanBandCodeLines(world, BandersCodesOf(banding));
}

}  // namespace quillo::data
