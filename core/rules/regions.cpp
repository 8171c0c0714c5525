/*
 * Works out which of the 20 regions a place counts for from its two-letter nation code, its state
 * code and its side of the Urals, using fixed tables of codes separated by blanks. It also maps
 * region and area names to their positions for the place dialogs. CodeInList is the one lookup
 * behind every Is...Nation test and IsCanadianStateCode. RegionSetOf combines those tests with a
 * few direct code and state checks into a bit set, and RegionNationCodes splits a table back into
 * codes. The name tables are read-only and are used apart from the lookups.
 */
#include "core/rules/regions.h"

#include <algorithm>
#include <string_view>

namespace quillo {
namespace {

// Each table is a list of two-letter codes separated by blanks, in the order
// the tables have always had (duplicates are harmless).
constexpr std::string_view WestPalCodes =
    "AL DZ AD AT AM ZB AZ BH BL BE BA BG IC RT CY CZ DK EG EN FO FI FR GG DE GI GR HU IS IQ IE "
    "IL IT JO KW LV LB LY LI LN LU ME MD MT DV MC MA NL NO OM PL PT QA RO RS W_ SM SA SK SI ES "
    "SJ SE CH SY TN TR UR AE GB EH YU";
constexpr std::string_view AsiaCodes =
    "YE AI BD BT IB BN BU CN S_ TP SW KH HK IN ID LA MO MY NP PH SG LK TA TW TH VN AF BH CN N_ "
    "CY IR IQ IL JP JO KZ GZ KP KR KW LB MN OM PK QA RS E_ SA SY ZS TR TM AE BK GG ZB AM";
constexpr std::string_view CentralAmericaCodes = "BZ CR SV GT HN NI PA";
constexpr std::string_view WestIndiesCodes =
    "BS BB VG KY CU DM DO GD GP HT JM MS MQ PR LC VC TC VI";
// Holds every Central America and West Indies code, so a nation in either of those tables also
// gets kNorthAmerica in RegionSetOf.
constexpr std::string_view NorthAmericaCodes =
    "US CA BZ CR SV GT HN NI PA MX BS BB VG KY CU DM DO GD GP HT JM MS MQ PR LC VC TC VI PM GL";
constexpr std::string_view SouthAmericaCodes = "AR AN BO BR CL CO EC GF GY PY PE SR TT UY VE";
constexpr std::string_view AfricaCodes =
    "AO BJ BW BI CM CF TD CG DJ GQ ET GA GM GH GN GW CI KE LS LR MW ML MR MZ NA NE NG RW ST SN "
    "SL RA SO ZA SD SZ TZ TG UG HV ZR ZM ZW DZ IC EG LY MA TN EH ER DB CV";
constexpr std::string_view EurasiaCodes =
    "AF AL AD AT AM ZB BH BL BE BA BG RT CY CZ DK EN FI FR GG DE GI GR SW HU IR IQ IE IL IT JP "
    "JO KZ GZ KP KR KW LV LB LI LN LU ME MT DV MC MN NL NO OM PK PL PT QA RO RS SM SA SK SI ES "
    "SE CH SY ZS TR TM UR AE GB BK YU AI BD BT IB BN BU CN KH HK IN ID LA SS MO MY NP PH TP SG "
    "LK TA TW TH VN YE IS SJ";
constexpr std::string_view AustralasiaCodes = "AU PG TS RL MK CS";
constexpr std::string_view SouthPolarCodes = "AA ZO";
constexpr std::string_view AtlanticCodes = "ZC ZH ZT AZ FK MD FO BM";
constexpr std::string_view PacificCodes =
    "AS CT CK IP FJ PF ZP GU JT KI RM FM MI NR NC NU NF PU PN WS SB TK TO TV VU WK WF UH NZ GS";
constexpr std::string_view IndianOceanCodes = "RZ ZI CC MG SC KM MU RE MV CX";
// "ZP" stands twice here, so RegionNationCodes(kOceanic) lists it twice.
constexpr std::string_view OceanicCodes =
    "BM GL FK ZC ZH ZT FO IS GS AS CT CK IP FJ PF ZP GU JT KI RM FM MI NR NC NU NF PU PN WS SB "
    "TK TO TV VU WK WF UH ZP DB KM MG MU RE RZ SC ZI";
constexpr std::string_view AouCodes =
    "US CA BZ CR SV GT HN NI PA MX BS BB VG KY CU DM DO GD GP HT JM MS MQ PR LC VC TC VI PM BM "
    "UH";
// These are state and province codes: IsCanadianStateCode is given the state code, never the
// nation code.
constexpr std::string_view CanadianStateCodes = "AB BC MB NB NF NT NS ON PE PQ SK NU YT";

// Exact match of the code's first two characters against the table.
bool CodeInList(const std::string& code, std::string_view table) {
  // Only the first two characters count, so "USA" matches the table's "US". A code shorter than
  // two characters never matches.
  std::string_view two = std::string_view(code).substr(0, 2);
  if (two.size() != 2) return false;
  // Steps by 3 because each code is two characters plus one blank. The last code has no trailing
  // blank, and at + 2 <= size still reaches it.
  for (size_t at = 0; at + 2 <= table.size(); at += 3)
    if (table.substr(at, 2) == two) return true;
  return false;
}

}  // namespace

// Filled once at static initialisation: ContBits[i] is 1 << i, so ContBits[kWestPal] is 128. It
// covers regions 0..18 only, so kAouArea (19) has no entry.
const std::array<ContSetType, 19> ContBits = [] {
  std::array<ContSetType, 19> bits{};
  for (int i = 0; i < 19; ++i) bits[i] = 1u << i;
  return bits;
}();

bool IsWestPalNation(const std::string& code) {
  return CodeInList(code, WestPalCodes);
}
bool IsAsiaNation(const std::string& code) {
  return CodeInList(code, AsiaCodes);
}
bool IsCentralAmericaNation(const std::string& code) {
  return CodeInList(code, CentralAmericaCodes);
}
bool IsWestIndiesNation(const std::string& code) {
  return CodeInList(code, WestIndiesCodes);
}
bool IsNorthAmericaNation(const std::string& code) {
  return CodeInList(code, NorthAmericaCodes);
}
bool IsSouthAmericaNation(const std::string& code) {
  return CodeInList(code, SouthAmericaCodes);
}
bool IsAfricaNation(const std::string& code) {
  return CodeInList(code, AfricaCodes);
}
bool IsEurasiaNation(const std::string& code) {
  return CodeInList(code, EurasiaCodes);
}
bool IsAustralasiaNation(const std::string& code) {
  return CodeInList(code, AustralasiaCodes);
}
bool IsSouthPolarNation(const std::string& code) {
  return CodeInList(code, SouthPolarCodes);
}
bool IsAtlanticNation(const std::string& code) {
  return CodeInList(code, AtlanticCodes);
}
bool IsPacificNation(const std::string& code) {
  return CodeInList(code, PacificCodes);
}
bool IsIndianOceanNation(const std::string& code) {
  return CodeInList(code, IndianOceanCodes);
}
bool IsOceanicNation(const std::string& code) {
  return CodeInList(code, OceanicCodes);
}
bool IsAouNation(const std::string& code) {
  return CodeInList(code, AouCodes);
}
// Codes come out in table order, duplicates included: Asia yields "CN" twice.
std::vector<std::string> RegionNationCodes(Region region) {
  std::string_view table;
  switch (region) {
    case kAsia:
      table = AsiaCodes;
      break;
    case kOceanic:
      table = OceanicCodes;
      break;
    case kCentralAmerica:
      table = CentralAmericaCodes;
      break;
    case kWestPal:
      table = WestPalCodes;
      break;
    case kWestIndies:
      table = WestIndiesCodes;
      break;
    case kNorthAmerica:
      table = NorthAmericaCodes;
      break;
    case kSouthAmerica:
      table = SouthAmericaCodes;
      break;
    case kAfrica:
      table = AfricaCodes;
      break;
    case kEurasia:
      table = EurasiaCodes;
      break;
    case kAustralasia:
      table = AustralasiaCodes;
      break;
    case kSouthPolar:
      table = SouthPolarCodes;
      break;
    case kAtlantic:
      table = AtlanticCodes;
      break;
    case kPacific:
      table = PacificCodes;
      break;
    case kIndianOcean:
      table = IndianOceanCodes;
      break;
    case kAouArea:
      table = AouCodes;
      break;
    // kAbaArea, kCanada, kUsStates, kLower48 and kMexico have no table: the empty view gives an
    // empty vector.
    default:
      break;
  }
  std::vector<std::string> codes;
  for (size_t at = 0; at + 2 <= table.size(); at += 3) codes.emplace_back(table.substr(at, 2));
  return codes;
}

bool IsCanadianStateCode(const std::string& state) {
  return CodeInList(state, CanadianStateCodes);
}

// Each region is tested on its own, so a place can fall in several. For nation "US", state "HI":
// ABA area (0), US states (2), Pacific (10), North America (13) and AOU (19), which gives the set
// 533509. Lower 48 is left out because of "HI".
ContSetType RegionSetOf(const std::string& code, const std::string& state, CountryDirType dir) {
  ContSetType set = 0;
  auto add_if = [&set](bool condition, int region) {
    if (condition) Include(set, region);
  };
  add_if(code == "CA" || code == "US" || (code == "PM" && state != "HI"), kAbaArea);
  add_if(code == "CA", kCanada);
  // Any state code other than "..", empty or a Canadian one counts, whatever the nation code.
  add_if(code == "UH" || (state != ".." && !state.empty() && !IsCanadianStateCode(state)),
         kUsStates);
  add_if(code == "US" && state != "HI" && state != "AK", kLower48);
  add_if(IsWestIndiesNation(code), kWestIndies);
  add_if(code == "MX", kMexico);
  add_if(IsCentralAmericaNation(code), kCentralAmerica);
  // "RS" stands in both the West Pal and the Asia tables, and only the Ural side chooses between
  // them. With kNoDir it gets neither, though the Eurasia table still adds kEurasia.
  add_if(IsWestPalNation(code) && (code != "RS" || dir == kWesternDir), kWestPal);
  add_if(IsAsiaNation(code) && (code != "RS" || dir == kEasternDir), kAsia);
  add_if(IsAtlanticNation(code), kAtlantic);
  // A state of "HI" adds Pacific here and AOU below, whatever the nation code.
  add_if(state == "HI" || IsPacificNation(code), kPacific);
  add_if(IsIndianOceanNation(code), kIndianOcean);
  add_if(IsOceanicNation(code), kOceanic);
  add_if(IsNorthAmericaNation(code), kNorthAmerica);
  add_if(IsSouthAmericaNation(code), kSouthAmerica);
  add_if(IsAfricaNation(code), kAfrica);
  add_if(IsAustralasiaNation(code), kAustralasia);
  add_if(IsEurasiaNation(code), kEurasia);
  add_if(IsSouthPolarNation(code), kSouthPolar);
  add_if(state == "HI" || IsAouNation(code), kAouArea);
  return set;
}

// Twenty names: the nine unbracketed ones and the bracketed areas. IsContinentName accepts either
// kind.
const std::array<const char*, 20> ContinentNames = {"Africa",
                                                    "Atlantic Ocean",
                                                    "Australasia",
                                                    "Eurasia",
                                                    "Indian Ocean",
                                                    "North America",
                                                    "Pacific Ocean",
                                                    "South America",
                                                    "South Polar",
                                                    "[ABA Area]",
                                                    "[Asia]",
                                                    "[Canada]",
                                                    "[Central America]",
                                                    "[Europe, West Pal]",
                                                    "[Lower 48]",
                                                    "[Mexico]",
                                                    "[Oceanic]",
                                                    "[US]",
                                                    "[West Indies]",
                                                    "[AOU]"};

// 19 names, without "[Mexico]", in an order unlike the Region enum and ContinentNames. A position
// here is not a region number.
const std::array<const char*, 19> AreaNames = {
    "[Asia]",        "[Central America]", "[Europe, West Pal]", "[Oceanic]",     "[West Indies]",
    "Africa",        "Atlantic Ocean",    "Australasia",        "Eurasia",       "Indian Ocean",
    "Pacific Ocean", "South America",     "South Polar",        "North America", "[ABA Area]",
    "[US]",          "[Canada]",          "[Lower 48]",         "[AOU]"};

bool IsContinentName(const std::string& name) {
  return std::find(ContinentNames.begin(), ContinentNames.end(), name) != ContinentNames.end();
}

// kAreas has an order of its own. "[Mexico]" gives 6, while any unlisted name, such as "Africa",
// gives 11.
int AreaIndex(const std::string& name) {
  static const char* const kAreas[11] = {"[ABA Area]",
                                         "[Asia]",
                                         "[Canada]",
                                         "[Central America]",
                                         "[Europe, West Pal]",
                                         "[Lower 48]",
                                         "[Mexico]",
                                         "[Oceanic]",
                                         "[US]",
                                         "[West Indies]",
                                         "[AOU]"};
  for (int i = 0; i < 11; ++i)
    if (name == kAreas[i]) return i;
  return 11;
}

// Counts from 1, so that 0 can mean absent: "[Asia]" gives 1, "[AOU]" gives 19 and "[Mexico]"
// gives 0.
int AreaNameIndex(const std::string& name) {
  for (size_t i = 0; i < AreaNames.size(); ++i)
    if (name == AreaNames[i]) return static_cast<int>(i) + 1;
  return 0;
}

}  // namespace quillo
