#include "data/north_american_band_codes.h"

#include <QString>

#include "core/text/cp1252.h"

namespace quillo::data {

NorthAmericanBandCodeLines MakeNorthAmericanBandCodeLines(const SpeciesList& world,
                                                          const std::vector<BandingCode>& banding) {
  std::vector<BandersCode> banders;
  banders.reserve(banding.size());
  for (const auto& entry : banding)
    banders.push_back({entry.code, ToCp1252(QString::fromUtf8(entry.common)), entry.scientific});
  return quillo::MakeNorthAmericanBandCodeLines(world, banders);
}

}  // namespace quillo::data
