/*
 * Checks the nation source table and the nation and state name lists built from the ISO 3166
 * country and subdivision files. The table test needs no files: it counts the sources, rejects
 * repeated codes, and requires each code to belong to a region and to carry an ISO code or a name.
 * The tests that read the installed ISO lists skip when those lists cannot be read. The remaining
 * tests feed in empty or altered lists and check the error text.
 */
#include "data/nation_codes.h"

#include <gtest/gtest.h>

#include <set>

#include "core/rules/regions.h"
#include "core/text/cp1252.h"
#include "data/state_names.h"

namespace quillo::data {
namespace {

// True when any of the fifteen region predicates accepts the code, so a source code that no region
// knows fails the table test.
bool InSomeRegion(const std::string& code) {
  return IsWestPalNation(code) || IsAsiaNation(code) || IsCentralAmericaNation(code) ||
         IsWestIndiesNation(code) || IsNorthAmericaNation(code) || IsSouthAmericaNation(code) ||
         IsAfricaNation(code) || IsEurasiaNation(code) || IsAustralasiaNation(code) ||
         IsSouthPolarNation(code) || IsAtlanticNation(code) || IsPacificNation(code) ||
         IsIndianOceanNation(code) || IsOceanicNation(code) || IsAouNation(code);
}

TEST(NationCodes, FillTheNationTableWithCodesTheRegionsKnow) {
  const auto& sources = NationSources();
  EXPECT_EQ(sources.size(), 253u);
  std::set<std::string> codes;
  for (const auto& source : sources) {
    // insert's second member is false when the code is already in the set, so a repeat is reported
    // with its code.
    EXPECT_TRUE(codes.insert(source.code).second) << "twice: " << source.code;
    EXPECT_TRUE(InSomeRegion(source.code)) << source.code;
    // Each field is tested through its first character, so the row passes if either string is
    // non-empty.
    EXPECT_TRUE(*source.iso || *source.name) << source.code << " has neither ISO code nor name";
  }
}

// The error text is dropped; a false result only tells the callers to skip.
bool ReadInstalledCountries(IsoCountries& countries) {
  std::string error;
  return ReadIsoCountries(DefaultIsoCodesFolder() / "iso_3166-1.json", countries, &error);
}

TEST(NationCodes, NamesFromTheInstalledIsoList) {
  IsoCountries countries;
  if (!ReadInstalledCountries(countries)) GTEST_SKIP() << "iso-codes is not installed";
  std::vector<NationName> nations;
  std::string error;
  ASSERT_TRUE(BuildNationNames(countries, nations, &error)) << error;
  ASSERT_EQ(nations.size(), 253u);
  std::map<std::string, std::string> by_code;
  for (const auto& nation : nations) {
    EXPECT_LE(nation.name.size(), kNationNameLimit) << nation.name;
    // Later lookups use operator[], so a code missing from the list reads as an empty name and its
    // EXPECT_EQ fails, showing that code.
    by_code[nation.code] = nation.name;
  }
  // Names the program looks for, and ISO names under codes that differ.
  const std::pair<const char*, const char*> expected[] = {
      {"US", "United States"},
      {"UH", "US-Hawaii"},
      {"CA", "Canada"},
      {"NZ", "New Zealand"},
      {"BM", "Bermuda"},
      {"ZP", "Galapagos"},
      {"MD", "Madeira Islands"},
      {"MK", "Moluccas"},
      {"CX", "Christmas Islands"},
      {"FK", "Falkland Islands"},
      {"RE", "Reunion"},
      {"MU", "Mauritius"},
      {"KH", "Cambodia (Kampuch)"},
      {"ZR", "Congo (Dem. Rep.)"},
      {"YU", "Yugo(Serb,Kos,Mon)"},
      {"HV", "Burkina Faso"},
      {"ER", "Eritrea"},
      {"RS", "Russia"},
      {"GG", "Georgia"},
      {"MX", "Mexico"},
      {"BO", "Bolivia"},
  };
  for (const auto& [code, name] : expected) EXPECT_EQ(by_code[code], name) << code;
  // Each neighbouring pair is compared after UpperCp1252, so letter case does not affect the
  // order. Strict less-than also fails on two equal names.
  for (size_t i = 1; i < nations.size(); ++i) {
    EXPECT_LT(UpperCp1252(nations[i - 1].name), UpperCp1252(nations[i].name))
        << "not in name order";
  }
}

TEST(NationCodes, AMissingIsoCodeIsNamed) {
  IsoCountries countries;
  std::vector<NationName> nations;
  std::string error;
  // With an empty country list the first ISO code looked up is absent, and the error says it "has
  // no code".
  EXPECT_FALSE(BuildNationNames(countries, nations, &error));
  EXPECT_NE(error.find("has no code"), std::string::npos) << error;
}

TEST(NationCodes, ALongIsoNameWithoutAShortOneIsRefused) {
  IsoCountries countries;
  for (const auto& source : NationSources()) {
    // Only sources with an ISO code get an entry, each named "Name " plus its code and with an
    // empty third field.
    if (*source.iso)
      countries[source.iso] = IsoCountry{source.iso, "Name " + std::string(source.iso), ""};
  }
  // Only MX gets a common name long enough to be refused, so the error must name MX.
  countries["MX"].common_name = "United Mexican States of America";
  std::vector<NationName> nations;
  std::string error;
  EXPECT_FALSE(BuildNationNames(countries, nations, &error));
  EXPECT_NE(error.find("of nation MX is longer"), std::string::npos) << error;
}

TEST(StateNames, FromTheInstalledSubdivisionList) {
  IsoSubdivisions subdivisions;
  std::string error;
  if (!ReadIsoSubdivisions(DefaultIsoCodesFolder() / "iso_3166-2.json", subdivisions, &error)) {
    GTEST_SKIP() << "iso-codes is not installed";
  }
  std::vector<std::string> names;
  ASSERT_TRUE(BuildStateNames(subdivisions, names, &error)) << error;
  // The fixed indexes pin the order: Alabama first, Hawaii at 13, then later entries through
  // Nunavut as the 64th.
  ASSERT_EQ(names.size(), 64u);
  for (const auto& name : names) EXPECT_LE(name.size(), kStateNameLimit) << name;
  EXPECT_EQ(names[0], "Alabama");
  EXPECT_EQ(names[13], "Hawaii");
  EXPECT_EQ(names[37], "Newfoundland");
  EXPECT_EQ(names[48], "Quebec");
  EXPECT_EQ(names[63], "Nunavut");
}

TEST(StateNames, AMissingSubdivisionIsNamed) {
  std::vector<std::string> names;
  std::string error;
  // With no subdivisions the first code looked up, US-AL, is the one the error names.
  EXPECT_FALSE(BuildStateNames({}, names, &error));
  EXPECT_EQ(error, "The ISO subdivision list has no US-AL.");
}

}  // namespace
}  // namespace quillo::data
