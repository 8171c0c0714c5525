#include <gtest/gtest.h>

#include "data/banding_codes.h"
#include "data/nacc_list.h"

namespace quillo::data {
namespace {

TEST(NorthAmericanList, LeavesOutAccidentalsAndHawaiianSpecies) {
  CsvTable table;
  ASSERT_TRUE(ParseCsv(
      "id,rank,common_name,french_name,order,family,subfamily,genus,species,annotation,"
      "status_accidental,status_hawaiian,status_introduced,status_nonbreeding,status_extinct,"
      "status_misplaced\n"
      "1,species,Wood Duck,,Anseriformes,Anatidae,,Aix,Aix "
      "sponsa,\"\",\"\",\"\",\"\",\"\",\"\",\"\"\n"
      "2,species,Hawaiian Goose,,Anseriformes,Anatidae,,Branta,Branta sandvicensis,,,H,,,,\n"
      "3,species,Smew,,Anseriformes,Anatidae,,Mergellus,Mergellus albellus,,A,,,,,\n"
      "4,species,Rock Pigeon,,Columbiformes,Columbidae,,Columba,Columba livia,,,,I,,,\n"
      "5,subspecies,Odd,,X,Y,,Z,Zz yy,,,,,,,\n",
      "nacc.csv", table, nullptr));
  std::set<std::string> names;
  std::string error;
  ASSERT_TRUE(NorthAmericanFromTable(table, "nacc.csv", names, &error)) << error;
  EXPECT_EQ(names, (std::set<std::string>{"Aix sponsa", "Columba livia"}));
}

TEST(NorthAmericanList, MissingStatusColumnIsNamed) {
  CsvTable table;
  ASSERT_TRUE(ParseCsv("rank,species\nspecies,Aix sponsa\n", "nacc.csv", table, nullptr));
  std::set<std::string> names;
  std::string error;
  EXPECT_FALSE(NorthAmericanFromTable(table, "nacc.csv", names, &error));
  EXPECT_EQ(error, "nacc.csv: the column status_accidental is missing.");
}

TEST(BandingCodes, SpeciesRowsWithFourLetterCodesInLowerCase) {
  CsvTable table;
  // The code is the column after SP; its heading is not read.
  ASSERT_TRUE(
      ParseCsv("SP,CODE,CONF,COMMONNAME,SCINAME,CODE6,CONF6\r\n"
               ",WODU,,Wood Duck,Aix sponsa,AIXSPO,\r\n"
               "+,UNDU,,unidentified duck,Anatinae sp.,ANATSP\r\n"
               ",OU,,Ou,Psittirostra psittacea,PSIPSI\r\n"
               ",BAEA,*,Bald Eagle,Haliaeetus leucocephalus,HALLEU,\r\n",
               "band.csv", table, nullptr));
  std::vector<BandingCode> codes;
  std::string error;
  ASSERT_TRUE(BandingCodesFromTable(table, "band.csv", codes, &error)) << error;
  ASSERT_EQ(codes.size(), 2u);
  EXPECT_EQ(codes[0].code, "wodu");
  EXPECT_EQ(codes[0].common, "Wood Duck");
  EXPECT_EQ(codes[0].scientific, "Aix sponsa");
  EXPECT_EQ(codes[1].code, "baea");
}

TEST(BandingCodes, MarkerColumnWithNothingAfterItIsRefused) {
  CsvTable table;
  ASSERT_TRUE(
      ParseCsv("COMMONNAME,SCINAME,SP\r\nWood Duck,Aix sponsa,\r\n", "band.csv", table, nullptr));
  std::vector<BandingCode> codes;
  std::string error;
  EXPECT_FALSE(BandingCodesFromTable(table, "band.csv", codes, &error));
  EXPECT_EQ(error, "band.csv: no four-letter code column follows the column SP.");
}

}  // namespace
}  // namespace quillo::data
