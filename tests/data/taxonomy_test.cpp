/*
 * Tests the step that turns taxonomy CSV rows into family headings, each holding its species.
 * Parse prepends a fixed header, runs ParseCsv, and then runs TaxonomyFromTable, stopping at the
 * first failure. The tests cover grouping by runs of FAMILY, attaching issf rows to the species
 * named in REPORT_AS, building subspecies text, converting names to Windows-1252, and splitting
 * family names. A parameterised suite checks that each bad row is refused with a message that
 * names its line and, for repeats, the earlier line.
 */
#include "data/taxonomy.h"

#include <gtest/gtest.h>

#include <ostream>

namespace quillo::data {
namespace {

const char* const kHeader =
    "TAXON_ORDER,CATEGORY,SPECIES_CODE,TAXON_CONCEPT_ID,PRIMARY_COM_NAME,SCI_NAME,ORDER,FAMILY,"
    "SPECIES_GROUP,REPORT_AS\n";

// The error pointer may be null when a test only needs the result.
bool Parse(const std::string& rows, Taxonomy& taxonomy, std::string* error = nullptr) {
  CsvTable table;
  if (!ParseCsv(std::string(kHeader) + rows, "tax.csv", table, error)) return false;
  return TaxonomyFromTable(table, "tax.csv", taxonomy, error);
}

TEST(Taxonomy, GroupsSpeciesUnderFamilyHeadingsAndSkipsOtherCategories) {
  Taxonomy taxonomy;
  std::string error;
  ASSERT_TRUE(
      Parse("10,species,snogoo,,Snow Goose,Anser caerulescens,Anseriformes,"
            "\"Anatidae (Ducks, Geese, and Waterfowl)\",Waterfowl,\n"
            "11,slash,y1,,Snow/Ross's Goose,Anser caerulescens/rossii,Anseriformes,"
            "\"Anatidae (Ducks, Geese, and Waterfowl)\",Waterfowl,\n"
            "12,species,mallar3,,Mallard,Anas platyrhynchos,Anseriformes,"
            "\"Anatidae (Ducks, Geese, and Waterfowl)\",Waterfowl,\n"
            "13,issf,mallar1,,Mallard (Northern),Anas platyrhynchos platyrhynchos,Anseriformes,"
            "\"Anatidae (Ducks, Geese, and Waterfowl)\",Waterfowl,mallar3\n"
            "20,species,rocpig,,Rock Pigeon,Columba livia,Columbiformes,"
            "Columbidae (Pigeons and Doves),Pigeons and Doves,\n",
            taxonomy, &error))
      << error;
  // The slash row is skipped and the issf row becomes a subspecies, leaving Snow Goose, Mallard
  // and Rock Pigeon: three species under two headings.
  ASSERT_EQ(taxonomy.families.size(), 2u);
  const auto& ducks = taxonomy.families[0];
  EXPECT_EQ(ducks.order, "Anseriformes");
  // The FAMILY field is split at its parenthesis: the Latin name comes before it and the English
  // name from inside it.
  EXPECT_EQ(ducks.latin, "Anatidae");
  EXPECT_EQ(ducks.english, "Ducks, Geese, and Waterfowl");
  ASSERT_EQ(ducks.species.size(), 2u);
  EXPECT_EQ(ducks.species[0].english, "Snow Goose");
  EXPECT_EQ(ducks.species[1].genus, "Anas");
  EXPECT_EQ(ducks.species[1].epithet, "platyrhynchos");
  EXPECT_EQ(ducks.species[1].scientific, "Anas platyrhynchos");
  EXPECT_EQ(taxonomy.families[1].english, "Pigeons and Doves");
  EXPECT_EQ(taxonomy.SpeciesCount(), 3u);
  // The issf row reports as mallar3, so it joins Mallard. Its text is the SCI_NAME past "Anas
  // platyrhynchos", followed by the parenthesised label "Northern".
  EXPECT_EQ(ducks.species[1].subspecies, (std::vector<std::string>{"platyrhynchos (Northern)"}));
}

TEST(Taxonomy, SubspeciesGroupsJoinTheSpeciesTheyReportAs) {
  Taxonomy taxonomy;
  std::string error;
  ASSERT_TRUE(
      Parse("10,species,darjun,,Dark-eyed Junco,Junco hyemalis,Passeriformes,F,,\n"
            "11,species,other,,Other Bird,Junco other,Passeriformes,F,,\n"
            "12,issf,dj1,,Dark-eyed Junco (Oregon),Junco hyemalis [oreganus Group],"
            "Passeriformes,F,,darjun\n"
            "13,issf,dj2,,Dark-eyed Junco (caniceps),Junco hyemalis caniceps,"
            "Passeriformes,F,,darjun\n"
            "14,issf,x,,Lost Bird (x),Nowhere lost x,Passeriformes,F,,nosuch\n",
            taxonomy, &error))
      << error;
  const auto& species = taxonomy.families[0].species;
  // Both darjun rows attach in file order. The caniceps row's label equals its scientific part, so
  // it appears once. The row reporting as nosuch still lets parsing succeed and adds nothing to
  // Other Bird.
  EXPECT_EQ(species[0].subspecies,
            (std::vector<std::string>{"oreganus Group (Oregon)", "caniceps"}));
  EXPECT_TRUE(species[1].subspecies.empty());
}

TEST(Taxonomy, SubspeciesTextFitsAListLine) {
  struct Case {
    const char *english, *scientific, *text;
  };
  // Each case strips the species name "Rhea pennata" from SCI_NAME and appends the English label
  // in parentheses unless the label repeats that part. In the third case, "pennata (A Very Long
  // Group Label Indeed)" would be 40 characters.
  const Case cases[] = {
      {"Lesser Rhea (Puna)", "Rhea pennata tarapacensis/garleppi", "tarapacensis/garleppi (Puna)"},
      {"Brown Tinamou (castaneus)", "Crypturellus obsoletus castaneus", "castaneus"},
      // The label would pass 36 characters: the scientific part alone.
      {"Rhea (A Very Long Group Label Indeed)", "Rhea pennata pennata", "pennata"},
      // A SCI_NAME under another species name: its third word on.
      {"Rhea (x)", "Other name tarapacensis", "tarapacensis (x)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SubspeciesText("Rhea pennata", c.english, c.scientific), c.text);
}

TEST(Taxonomy, NamesBecomeWindows1252) {
  Taxonomy taxonomy;
  ASSERT_TRUE(
      Parse("1,species,x,,R\xC3\xBCppell's Vulture,Gyps rueppelli,Accipitriformes,"
            "\"Accipitridae (Hawks, Eagles, and Kites)\",,\n",
            taxonomy));
  // The two-byte UTF-8 sequence in the name is stored as its single Windows-1252 byte.
  EXPECT_EQ(taxonomy.families[0].species[0].english, "R\xFCppell's Vulture");
}

TEST(Taxonomy, AFamilyThatComesBackGetsAHeadingAgain) {
  Taxonomy taxonomy;
  ASSERT_TRUE(
      Parse("1,species,a,,A Bird,Aa bb,O,F1 (One),,\n"
            "2,species,b,,B Bird,Bb cc,O,F2 (Two),,\n"
            "3,species,c,,C Bird,Cc dd,O,F1 (One),,\n",
            taxonomy));
  // Families are grouped by consecutive rows and never merged, so F1, F2, F1 gives three headings,
  // the last again F1.
  ASSERT_EQ(taxonomy.families.size(), 3u);
  EXPECT_EQ(taxonomy.families[2].latin, "F1");
}

TEST(Taxonomy, SplitFamilyName) {
  struct Case {
    std::string field, latin, english;
  } cases[] = {
      {"Anatidae (Ducks, Geese, and Waterfowl)", "Anatidae", "Ducks, Geese, and Waterfowl"},
      {"Sapayoidae", "Sapayoidae", "Sapayoidae"},
      {"Odd (unclosed", "Odd (unclosed", "Odd (unclosed"},
  };
  for (const auto& c : cases) {
    std::string latin, english;
    SplitFamilyName(c.field, latin, english);
    EXPECT_EQ(latin, c.latin) << c.field;
    EXPECT_EQ(english, c.english) << c.field;
  }
}

struct BadCase {
  const char* name;
  std::string rows;
  std::string message_part;
};

// Lets gtest print a failing parameter by its name instead of by its raw bytes.
void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.name;
}

class TaxonomyRefuses : public testing::TestWithParam<BadCase> {};

// Each case must be refused, and its error must contain message_part.
TEST_P(TaxonomyRefuses, NamingTheLine) {
  Taxonomy taxonomy;
  std::string error;
  EXPECT_FALSE(Parse(GetParam().rows, taxonomy, &error));
  EXPECT_NE(error.find(GetParam().message_part), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TaxonomyRefuses,
    testing::Values(
        BadCase{"OrderNotANumber", "x,species,a,,A,Aa bb,O,F,,\n", "line 2: TAXON_ORDER \"x\""},
        BadCase{"OrderBackwards", "5,species,a,,A,Aa bb,O,F,,\n4,species,b,,B,Bb cc,O,F,,\n",
                "line 3: TAXON_ORDER 4 is not above"},
        BadCase{"OneWordName", "1,species,a,,A,Aa,O,F,,\n", "line 2: SCI_NAME \"Aa\""},
        BadCase{"ThreeWordName", "1,species,a,,A,Aa bb cc,O,F,,\n", "SCI_NAME \"Aa bb cc\""},
        BadCase{"LongEnglishName",
                "1,species,a,,Abcdefghij Abcdefghij Abcdefghij Abcdefg,Aa bb,O,F,,\n",
                "longer than 36"},
        BadCase{"LongGenus", "1,species,a,,A,Abcdefghijabcdefghijabcde bb,O,F,,\n",
                "longer than 24"},
        BadCase{"EmptyFamily", "1,species,a,,A,Aa bb,O,,,\n", "line 2: FAMILY is empty"},
        BadCase{"NoSpecies", "1,slash,a,,A/B,Aa bb/cc,O,F,,\n", "no row of CATEGORY"},
        // A name or code given to two species would carry one bird's
        // sightings under the other's name: both rows are named.
        BadCase{"RepeatedSpeciesCode",
                "1,species,cacgoo1,,Cackling Goose,Branta hutchinsii,O,F,,\n"
                "2,species,cangoo,,Canada Goose,Branta canadensis,O,F,,\n"
                "3,species,cacgoo1,,Black Brant,Branta nigricans,O,F,,\n",
                "line 4: SPECIES_CODE \"cacgoo1\" of Black Brant is also on line 2 (Cackling "
                "Goose)"},
        BadCase{"RepeatedScientificName",
                "1,species,a,,A Bird,Aa bb,O,F,,\n2,species,b,,B Bird,Aa bb,O,F,,\n",
                "line 3: SCI_NAME \"Aa bb\" of B Bird is also on line 2 (A Bird)"},
        BadCase{"RepeatedEnglishName",
                "1,species,a,,A Bird,Aa bb,O,F,,\n2,species,b,,A Bird,Bb cc,O,F2,,\n",
                "line 3: PRIMARY_COM_NAME \"A Bird\" of Bb cc is also on line 2 (Aa bb)"},
        // Names a reader takes for one: letter case and blanks apart, each
        // spelling is named.
        BadCase{"EnglishNameInOtherCaseAndBlanks",
                "1,species,wooduc,,Wood Duck,Aix sponsa,O,F,,\n"
                "2,species,mutswa,,\"  WOOD   DUCK \",Cygnus olor,O,F2,,\n",
                "line 3: PRIMARY_COM_NAME \"  WOOD   DUCK \" of Cygnus olor is also on line 2 "
                "(Aix sponsa) as \"Wood Duck\", the same name but for letter case or blanks"},
        BadCase{"EnglishNameWithAccentInOtherCase",
                "1,species,a,,\"\xC3\xA9meraude\",Aa bb,O,F,,\n"
                "2,species,b,,\"\xC3\x89MERAUDE\",Bb cc,O,F,,\n",
                "line 3: PRIMARY_COM_NAME"},
        BadCase{"ScientificNameInOtherCase",
                "1,species,a,,A Bird,Aix sponsa,O,F,,\n2,species,b,,B Bird,AIX Sponsa,O,F,,\n",
                "line 3: SCI_NAME \"AIX Sponsa\" of B Bird is also on line 2 (A Bird) as \"Aix "
                "sponsa\""}),
    [](const auto& info) { return info.param.name; });

// The header lacks several columns, yet the error names PRIMARY_COM_NAME, so that column is looked
// for before SPECIES_CODE and SCI_NAME.
TEST(Taxonomy, MissingColumnIsNamed) {
  CsvTable table;
  ASSERT_TRUE(ParseCsv("TAXON_ORDER,CATEGORY\n1,species\n", "tax.csv", table, nullptr));
  Taxonomy taxonomy;
  std::string error;
  EXPECT_FALSE(TaxonomyFromTable(table, "tax.csv", taxonomy, &error));
  // The message starts with the file name given to TaxonomyFromTable.
  EXPECT_EQ(error, "tax.csv: the column PRIMARY_COM_NAME is missing.");
}

}  // namespace
}  // namespace quillo::data
