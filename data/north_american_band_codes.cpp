#include "data/north_american_band_codes.h"

#include <map>

namespace quillo::data {

NorthAmericanBandCodeLines MakeNorthAmericanBandCodeLines(const SpeciesList& world,
                                                          const std::vector<BandingCode>& banding) {
  std::map<std::string, std::string> code_of_scientific;
  for (const auto& entry : banding) code_of_scientific.emplace(entry.scientific, entry.code);
  return quillo::MakeNorthAmericanBandCodeLines(world, code_of_scientific);
}

}  // namespace quillo::data
