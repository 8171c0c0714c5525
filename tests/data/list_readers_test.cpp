/*
 * Checks the readers that turn parsed CSV tables into bird lists: the North American checklist
 * filtered by its status columns, banding codes taken from the column after SP, and the taxonomy
 * used to note what banders' birds became. Each reader takes a table ParseCsv already filled. On
 * failure it returns false with an error of the form "file: ...", naming the missing column.
 */
#include <gtest/gtest.h>

#include "data/banding_codes.h"
#include "data/nacc_list.h"
#include "data/taxonomy.h"

namespace quillo::data {
namespace {

// Smew, marked under status_accidental, Hawaiian Goose, marked under status_hawaiian, and the
// subspecies row are left out. Rock Pigeon, marked only under status_introduced, and Wood Duck,
// with empty quoted fields, stay, both by their species column.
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

// Without status_accidental the reader fails, and the message gives that column's exact name.
TEST(NorthAmericanList, MissingStatusColumnIsNamed) {
  CsvTable table;
  ASSERT_TRUE(ParseCsv("rank,species\nspecies,Aix sponsa\n", "nacc.csv", table, nullptr));
  std::set<std::string> names;
  std::string error;
  EXPECT_FALSE(NorthAmericanFromTable(table, "nacc.csv", names, &error));
  EXPECT_EQ(error, "nacc.csv: the column status_accidental is missing.");
}

// WODU and BAEA are kept, lowercased. UNDU, marked + under SP, and the two-letter OU are dropped.
// The * under CONF does not exclude BAEA, and the CRLF line ends parse.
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

// SP is the last column, so nothing can follow it and the table is refused.
TEST(BandingCodes, MarkerColumnWithNothingAfterItIsRefused) {
  CsvTable table;
  ASSERT_TRUE(
      ParseCsv("COMMONNAME,SCINAME,SP\r\nWood Duck,Aix sponsa,\r\n", "band.csv", table, nullptr));
  std::vector<BandingCode> codes;
  std::string error;
  EXPECT_FALSE(BandingCodesFromTable(table, "band.csv", codes, &error));
  EXPECT_EQ(error, "band.csv: no four-letter code column follows the column SP.");
}

// A banders' bird the taxonomy holds under neither name became what the
// taxonomy's other rows say: the species of a slash "Mod/Mod Name" sharing
// the bird's name and epithet (a split, whatever genus it moved to), or the
// species of a subspecies group or form carrying its epithet (a lump).
TEST(BandingCodes, WhatASplitOrLumpedBirdBecame) {
  CsvTable table;
  ASSERT_TRUE(ParseCsv(
      "TAXON_ORDER,CATEGORY,SPECIES_CODE,TAXON_CONCEPT_ID,PRIMARY_COM_NAME,SCI_NAME,ORDER,FAMILY,"
      "SPECIES_GROUP,REPORT_AS\n"
      "1,species,eurgos,,Eurasian Goshawk,Astur gentilis,A,Accipitridae,,\n"
      "2,slash,y1,,Eurasian Sparrowhawk/Eurasian Goshawk,Accipiter nisus/Astur gentilis,A,"
      "Accipitridae,,\n"
      "3,species,amegos,,American Goshawk,Astur atricapillus,A,Accipitridae,,\n"
      "4,slash,y2,,Eurasian/American Goshawk,Astur gentilis/atricapillus,A,Accipitridae,,\n"
      "5,species,wcaeg,,Western Cattle-Egret,Ardea ibis,P,Ardeidae,,\n"
      "6,species,ecaeg,,Eastern Cattle-Egret,Ardea coromanda,P,Ardeidae,,\n"
      "7,slash,categr,,Western/Eastern Cattle-Egret,Ardea ibis/coromanda,P,Ardeidae,,\n"
      "8,species,redpol1,,Redpoll,Acanthis flammea,P,Fringillidae,,\n"
      "9,form,hoared,,Redpoll (Hoary),Acanthis flammea hornemanni/exilipes,P,Fringillidae,,"
      "redpol1\n"
      "10,issf,lesred1,,Redpoll (Lesser),Acanthis flammea cabaret,P,Fringillidae,,redpol1\n"
      "11,species,cangoo,,Canada Goose,Branta canadensis,A,Anatidae,,\n",
      "tax.csv", table, nullptr));
  Taxonomy taxonomy;
  std::string error;
  ASSERT_TRUE(TaxonomyFromTable(table, "tax.csv", taxonomy, &error)) << error;
  std::vector<BandersCode> banders = {
      {"nogo", "Northern Goshawk", "Accipiter gentilis"},
      {"caeg", "Cattle Egret", "Bubulcus ibis"},
      {"hore", "Hoary Redpoll", "Acanthis hornemanni"},
      {"lere", "Lesser Redpoll", "Acanthis cabaret"},
      {"core", "Common Redpoll", "Acanthis flammea"},  // held by its scientific name
      {"cago", "Canada Goose", "Branta canadensis"},
      {"ivgu", "Ivory Gull", "Pagophila eburnea", {"Old now"}},  // no row tells: nothing
      {"snow", "Snow Goshawk", "Accipiter nivalis"},  // a slash of its name lacks its epithet
  };
  // Fills each entry's now. For an entry the taxonomy holds by name, or one no row tells about,
  // now ends empty, so ivgu's "Old now" is cleared.
  NoteWhatBirdsBecame(taxonomy, banders);
  using Now = std::vector<std::string>;
  // The slash on row 4 shares Goshawk and the epithet gentilis, so nogo gets both of its species
  // in the slash's order, under Astur rather than Accipiter.
  EXPECT_EQ(banders[0].now, (Now{"Astur gentilis", "Astur atricapillus"}));
  // The slash on row 7 gives ibis and coromanda, now under Ardea.
  EXPECT_EQ(banders[1].now, (Now{"Ardea ibis", "Ardea coromanda"}));
  // The form on row 9 carries hornemanni and reports as redpol1, which is Acanthis flammea.
  EXPECT_EQ(banders[2].now, Now{"Acanthis flammea"});
  // The issf on row 10 carries cabaret and reports as the same species.
  EXPECT_EQ(banders[3].now, Now{"Acanthis flammea"});
  // core and cago are held under their scientific names, ivgu matches no row, and the Goshawk
  // slashes lack nivalis, so each ends empty.
  for (size_t i = 4; i < banders.size(); ++i) EXPECT_EQ(banders[i].now, Now{}) << banders[i].code;
}

}  // namespace
}  // namespace quillo::data
