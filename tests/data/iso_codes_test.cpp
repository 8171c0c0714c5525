/*
 * Checks that ISO 3166 country and subdivision lists parse from JSON into maps keyed by code, and
 * that bad text or a missing file is refused with an error naming both the file and the fault.
 */
#include "data/iso_codes.h"

#include <gtest/gtest.h>

#include <ostream>

namespace quillo::data {
namespace {

// BO carries common_name, so UsualName gives it; RE has neither common_name nor alpha_3, so its
// name is used, with the JSON escape read back as UTF-8 bytes.
TEST(IsoCodes, ReadsCountriesWithTheirCommonNames) {
  IsoCountries countries;
  std::string error;
  ASSERT_TRUE(ParseIsoCountries(R"({"3166-1": [
      {"alpha_2": "BO", "alpha_3": "BOL", "name": "Bolivia, Plurinational State of",
       "common_name": "Bolivia"},
      {"alpha_2": "RE", "name": "R\u00e9union"}]})",
                                "c.json", countries, &error))
      << error;
  ASSERT_EQ(countries.size(), 2u);
  EXPECT_EQ(countries["BO"].UsualName(), "Bolivia");
  EXPECT_EQ(countries["RE"].UsualName(), "R\xC3\xA9union");
}

TEST(IsoCodes, ReadsSubdivisions) {
  IsoSubdivisions subdivisions;
  std::string error;
  ASSERT_TRUE(
      ParseIsoSubdivisions(R"({"3166-2": [{"code": "US-AK", "name": "Alaska", "type": "State"}]})",
                           "s.json", subdivisions, &error))
      << error;
  EXPECT_EQ(subdivisions["US-AK"].name, "Alaska");
  EXPECT_EQ(subdivisions["US-AK"].type, "State");
}

// One refused input: message_part must appear in the error, and name labels the case.
struct BadJson {
  const char* name;
  QByteArray json;
  std::string message_part;
};

// Lets gtest print a failing case by its name alone.
void PrintTo(const BadJson& c, std::ostream* os) {
  *os << c.name;
}

class IsoCodesRefuse : public testing::TestWithParam<BadJson> {};

TEST_P(IsoCodesRefuse, NamingTheFile) {
  IsoCountries countries;
  std::string error;
  EXPECT_FALSE(ParseIsoCountries(GetParam().json, "c.json", countries, &error));
  EXPECT_NE(error.find("c.json"), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().message_part), std::string::npos) << error;
}

// The last lambda makes each case's name its label, e.g.
// Cases/IsoCodesRefuse.NamingTheFile/NoCode.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsoCodesRefuse,
    testing::Values(BadJson{"NotJson", "{\"3166-1\": [", "not readable as JSON"},
                    BadJson{"WrongList", R"({"3166-2": []})", "\"3166-1\" is missing"},
                    BadJson{"NoCode", R"({"3166-1": [{"name": "X"}]})", "entry 1 lacks"}),
    [](const auto& info) { return info.param.name; });

// A path that cannot be read still gives an error holding the file name.
TEST(IsoCodes, MissingFileIsNamed) {
  IsoCountries countries;
  std::string error;
  EXPECT_FALSE(ReadIsoCountries("/nonexistent/iso_3166-1.json", countries, &error));
  EXPECT_NE(error.find("iso_3166-1.json"), std::string::npos) << error;
}

}  // namespace
}  // namespace quillo::data
