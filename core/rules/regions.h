#pragma once
// The regions a place or sighting counts for, and the fixed tables of nation
// codes behind them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quillo {

// A set of the regions 0..19, stored in 4 bytes (bit n = region n).
using ContSetType = uint32_t;
// The part of a nation split by the Urals.
enum CountryDirType : uint8_t { kNoDir = 0, kWesternDir = 3, kEasternDir = 4 };

enum Region : int {
  kAbaArea = 0,
  kCanada = 1,
  kUsStates = 2,
  kLower48 = 3,
  kWestIndies = 4,
  kMexico = 5,
  kCentralAmerica = 6,
  kWestPal = 7,
  kAsia = 8,
  kAtlantic = 9,
  kPacific = 10,
  kIndianOcean = 11,
  kOceanic = 12,
  kNorthAmerica = 13,
  kSouthAmerica = 14,
  kAfrica = 15,
  kAustralasia = 16,
  kEurasia = 17,
  kSouthPolar = 18,
  kAouArea = 19,
};

inline bool InSet(ContSetType set, int region) {
  return region >= 0 && region < 32 && ((set >> region) & 1u);
}
inline void Include(ContSetType& set, int region) {
  set |= (1u << region);
}

// The values 1, 2, 4, ... of regions 0..18, as other code tests them.
extern const std::array<ContSetType, 19> ContBits;

bool IsWestPalNation(const std::string& code);
bool IsAsiaNation(const std::string& code);
bool IsCentralAmericaNation(const std::string& code);
bool IsWestIndiesNation(const std::string& code);
bool IsNorthAmericaNation(const std::string& code);
bool IsSouthAmericaNation(const std::string& code);
bool IsAfricaNation(const std::string& code);
bool IsEurasiaNation(const std::string& code);
bool IsAustralasiaNation(const std::string& code);
bool IsSouthPolarNation(const std::string& code);
bool IsAtlanticNation(const std::string& code);
bool IsPacificNation(const std::string& code);
bool IsIndianOceanNation(const std::string& code);
bool IsOceanicNation(const std::string& code);
bool IsAouNation(const std::string& code);

// The nation codes of a region in their table order (Asia, Oceanic, Central
// America, West Pal, West Indies, North America, South America, Africa,
// Eurasia, Australasia, South Polar, Atlantic, Pacific, Indian Ocean, AOU);
// empty for the areas that have no table of their own.
std::vector<std::string> RegionNationCodes(Region region);

// The Canadian state and province codes (not "US states").
bool IsCanadianStateCode(const std::string& state);

// The region set of a place from its nation code, its state code (".." for
// none) and the part of a nation split by the Urals.
ContSetType RegionSetOf(const std::string& nation_code, const std::string& state_code,
                        CountryDirType dir);

// Continents and areas: numbered from 1 as the place dialogs show them.
extern const std::array<const char*, 20> ContinentNames;
extern const std::array<const char*, 19> AreaNames;
bool IsContinentName(const std::string& name);
// "[ABA Area]" 0 ... "[AOU]" 10; any other name 11.
int AreaIndex(const std::string& name);
// The position (1..19) of a name in AreaNames; 0 when absent.
int AreaNameIndex(const std::string& name);

}  // namespace quillo
