/*
 * Tests the builders that turn source lists into the program's tables: master-list numbering and
 * family headings, the continent of each nation, the place table linked by name, North American
 * band codes with their shared-code lines, and the jump and alias tables. Most tests build a small
 * world with TwoFamilies or NorthAmericanWorld, run one builder, and check the result, some
 * reading it back through the program's own parsers with a ScriptedUi that must show nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "checklists/band_codes.h"
#include "core/files/band_code_files.h"
#include "core/rules/place_helpers.h"
#include "core/rules/place_levels.h"
#include "core/rules/regions.h"
#include "data/jump_table_files.h"
#include "data/master_builder.h"
#include "data/north_american_band_codes.h"
#include "data/place_builder.h"
#include "tests/support/scripted_ui.h"

namespace quillo::data {
namespace {

// The expected steps equal 32000 divided by the species count, rounded down and capped at 10, so
// count × step never passes 32000: 3200 × 10 = 32000 keeps step 10, 3201 drops to 9 (28809) and
// 11145 to 2 (22290).
TEST(MasterBuilder, NumberStepKeepsNumbersIn16Bits) {
  const std::pair<size_t, int> cases[] = {{1, 10},   {612, 10},  {3200, 10},
                                          {3201, 9}, {11145, 2}, {32000, 1}};
  for (const auto& [count, step] : cases) EXPECT_EQ(SpeciesNumberStep(count), step) << count;
}

// Each expected heading is whole words from the start of the name with no dangling comma or "and":
// the 37-character Vireos name loses ", and Erpornis" to become 23 characters, and no result here
// is longer than 32.
TEST(MasterBuilder, FamilyHeadingsFitTheField) {
  const std::pair<std::string, std::string> cases[] = {
      {"Ducks, Geese, and Waterfowl", "Ducks, Geese, and Waterfowl"},
      {"Vireos, Shrike-Babblers, and Erpornis", "Vireos, Shrike-Babblers"},
      {"Tit Berrypecker and Crested Berrypecker", "Tit Berrypecker and Crested"},
      {"Tree-Babblers, Scimitar-Babblers, and Allies", "Tree-Babblers, Scimitar-Babblers"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(FamilyHeading(in), out);
}

// The first family holds two species of one genus and the second holds one, so numbering must run
// through a family and carry on past a new heading.
Taxonomy TwoFamilies() {
  Taxonomy taxonomy;
  taxonomy.families.push_back(
      {"Anseriformes",
       "Anatidae",
       "Ducks, Geese, and Waterfowl",
       {{"Wood Duck", "Aix", "sponsa", "Aix sponsa", {}, ""},
        {"Mandarin Duck", "Aix", "galericulata", "Aix galericulata", {}, ""}}});
  taxonomy.families.push_back(
      {"Struthioniformes",
       "Struthionidae",
       "Ostriches",
       {{"Common Ostrich", "Struthio", "camelus", "Struthio camelus", {}, ""}}});
  return taxonomy;
}

// Only Aix sponsa is on the North American list: five nodes, a heading before each family, species
// numbered 10, 20, 30 across the family break, and the North American flag on both the species and
// its heading.
TEST(MasterBuilder, HeadingsNumbersAndTheNorthAmericanFlag) {
  SpeciesList world;
  std::string error;
  ASSERT_TRUE(BuildMasterList(TwoFamilies(), {"Aix sponsa"}, world, &error)) << error;
  ASSERT_EQ(world.size(), 5);
  SpeciesNode* node = world.head();
  EXPECT_TRUE(node->record.IsFamily());
  EXPECT_EQ(node->record.english_name, "Ducks, Geese, and Waterfowl");
  EXPECT_EQ(node->record.genus, "Anseriformes");
  EXPECT_EQ(node->record.epithet, "Anatidae");
  EXPECT_EQ(node->record.aba_species, 1);
  node = node->next;
  EXPECT_EQ(node->record.species_number, 10);
  EXPECT_EQ(node->record.aba_species, 1);
  EXPECT_EQ(node->record.state_bits_low & (1u << 13), 0u) << "Hawaii's bit stays clear";
  // With the check above: every low state bit except bit 13 is set for the North American species,
  // while the Mandarin Duck below gets none.
  EXPECT_EQ(node->record.state_bits_low | (1u << 13), 0xFFFFFFFFu);
  node = node->next;
  EXPECT_EQ(node->record.species_number, 20);
  EXPECT_EQ(node->record.aba_species, 0);
  EXPECT_EQ(node->record.state_bits_low, 0u);
  node = node->next;
  EXPECT_TRUE(node->record.IsFamily());
  EXPECT_EQ(node->record.aba_species, 0) << "no North American ostrich";
  EXPECT_EQ(node->next->record.species_number, 30);
}

TEST(PlaceBuilder, NationsGoUnderTheirContinent) {
  const std::pair<const char*, const char*> cases[] = {
      {"US", "North America"}, {"EG", "Africa"},        {"BM", "Atlantic Ocean"},
      {"NZ", "Pacific Ocean"}, {"ZP", "Pacific Ocean"}, {"MK", "Australasia"},
      {"MU", "Indian Ocean"},  {"GB", "Eurasia"},       {"AA", "South Polar"},
      {"W_", "Eurasia"},       {"BR", "South America"}, {"MD", "Atlantic Ocean"},
  };
  for (const auto& [code, continent] : cases) EXPECT_EQ(ContinentOfNation(code), continent) << code;
}

std::vector<std::string> StateNames() {
  std::vector<std::string> names;
  for (int k = 1; k <= 64; ++k) names.push_back("State " + std::to_string(k));
  return names;
}

// Each local place gives its level, its name, and its parent's level and name; the builder turns
// that name into the parent's place number. Zeta County comes first in the input though it is
// Alpha Marsh's parent, and Cloud Forest hangs straight from a nation.
TEST(PlaceBuilder, LinksLocalPlacesByName) {
  std::vector<NationName> nations = {
      {"US", "United States"}, {"CA", "Canada"}, {"CR", "Costa Rica"}};
  std::vector<LocalPlace> locals = {{3, "Zeta County", 4, "State 22"},
                                    {1, "Alpha Marsh", 3, "Zeta County"},
                                    {1, "Cloud Forest", 5, "Costa Rica"}};
  PlaceTableType places;
  std::string error;
  ASSERT_TRUE(BuildPlaces(nations, StateNames(), locals, places, &error)) << error;
  EXPECT_EQ(places[1].name, "Alpha Marsh");
  EXPECT_EQ(places[1].place_number, 1);
  // The parent is stored as a number, here 901, which the next checks show is Zeta County's slot
  // and number.
  EXPECT_EQ(places[1].parent, 901);
  EXPECT_EQ(places[2].name, "Cloud Forest");
  EXPECT_EQ(places[901].name, "Zeta County");
  EXPECT_EQ(places[3].place_number, 0);
  // Costa Rica's number is not fixed by the test, so FindPlace turns the stored parent number into
  // the slot to read.
  int costa_rica = places[2].parent;
  EXPECT_EQ(places[FindPlace(places, costa_rica)].name, "Costa Rica");
}

// The place that stands for the Z-LIST in criteria: on the continents' page in
// name order, numbered after the continents so that theirs stay as they were.
TEST(PlaceBuilder, MakesTheZListPlaceAfterTheContinents) {
  PlaceTableType places;
  std::string error;
  ASSERT_TRUE(
      BuildPlaces({{"US", "United States"}, {"CA", "Canada"}}, StateNames(), {}, places, &error))
      << error;
  int zlist = 0, previous = 0;
  for (int slot = 2251; slot <= 2350 && !places[slot].Empty(); ++slot) {
    if (places[slot].name == "Z-LIST") zlist = slot;
    if (previous != 0) {
      EXPECT_LE(PlaceNameCompare(places[previous], places[slot]), 0) << slot;
    }
    previous = slot;
  }
  ASSERT_NE(zlist, 0);
  // Continents take numbers from 2251 in ContinentNames order, so with N continents they hold 2251
  // to 2250 + N and Z-LIST gets 2251 + N, although its slot follows name order on the page.
  EXPECT_EQ(places[zlist].place_number, 2251 + static_cast<int>(ContinentNames.size()));
  EXPECT_EQ(places[zlist].parent, 0);
  EXPECT_EQ(places[FindPlace(places, 2251)].name, "Africa");
}

// An unknown parent name fails the build and the error quotes that name; the second call shows an
// empty state list is refused as well.
TEST(PlaceBuilder, RefusesAMissingParent) {
  std::vector<NationName> nations = {{"US", "United States"}, {"CA", "Canada"}};
  PlaceTableType places;
  std::string error;
  EXPECT_FALSE(BuildPlaces(nations, StateNames(), {{1, "Lost", 2, "Nowhere"}}, places, &error));
  EXPECT_NE(error.find("\"Nowhere\""), std::string::npos) << error;
  EXPECT_FALSE(BuildPlaces(nations, {}, {}, places, &error));
}

// A one-family world: a heading flagged North American, then each bird numbered 10, 20, 30 and so
// on, flagged North American, with its scientific name split at the first space into genus and
// epithet.
SpeciesList NorthAmericanWorld(const std::vector<std::pair<std::string, std::string>>& birds) {
  SpeciesList world;
  MasterRecType heading;
  heading.english_name = "Family";
  heading.aba_species = 1;
  world.Append(heading, 1);
  int16_t number = 0;
  for (const auto& [english, scientific] : birds) {
    MasterRecType record;
    record.species_number = number += 10;
    record.english_name = english;
    record.genus = scientific.substr(0, scientific.find(' '));
    record.epithet = scientific.substr(scientific.find(' ') + 1);
    record.aba_species = 1;
    world.Append(record, 1);
  }
  return world;
}

// Wood Duck takes its code from the banders' list; the two geese both get "cago" by rule, so it
// appears twice among the codes and once in the shared lines naming both birds.
TEST(NorthAmericanBandCodes, ListedCodesFirstThenRuleMadeAndSharedOnes) {
  SpeciesList world = NorthAmericanWorld({{"Wood Duck", "Aix sponsa"},
                                          {"Cackling Goose", "Branta hutchinsii"},
                                          {"Canada Goose", "Branta canadensis"},
                                          {"Ou", "Psittirostra psittacea"}});
  std::vector<BandingCode> banding = {{"wodu", "Wood Duck", "Aix sponsa"}};
  auto lines = MakeNorthAmericanBandCodeLines(world, banding);
  test::ScriptedUi ui;
  auto codes = ParseBandCodes(lines.codes, &ui);
  auto shared = ParseBandSelCodes(lines.shared, ui);
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
  ASSERT_EQ(codes.size(), 3u) << "the two-letter name gives no four-letter code";
  EXPECT_EQ(codes[0].code, "wodu");
  EXPECT_EQ(codes[1].code, "cago");
  EXPECT_EQ(codes[2].code, "cago");
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_EQ(shared[0].code, "cago");
  EXPECT_EQ(shared[0].name1, "Cackling Goose");
  EXPECT_EQ(shared[0].name2, "Canada Goose");
  EXPECT_EQ(shared[0].name3, "");
}

// A code made from a name skips any code the banders' list gives another bird and takes the next
// free one. The list is matched by English name: Northern Goshawk keeps "nogo" though its genus
// differs, Western Flycatcher keeps "wefl" though its scientific name is Pacific-slope's, and
// "sngo" stays reserved for Snow Goshawk though the world lacks it.
TEST(NorthAmericanBandCodes, ACodeMadeFromANameNeverTakesTheBandersCodeOfAnotherBird) {
  SpeciesList world = NorthAmericanWorld({{"American Goshawk", "Astur atricapillus"},
                                          {"Northern Goshawk", "Astur gentilis"},
                                          {"Pacific-slope Flycatcher", "Empidonax difficilis"},
                                          {"Western Flycatcher", "Empidonax occidentalis"},
                                          {"Snow Goose", "Anser caerulescens"},
                                          {"American Goldfinch", "Spinus tristis"}});
  std::vector<BandingCode> banding = {
      {"amgo", "American Goldfinch", "Spinus tristis"},
      // The list names the goshawk under its older genus.
      {"nogo", "Northern Goshawk", "Accipiter gentilis"},
      // Split since the list was made: the list's Western Flycatcher has the
      // scientific name the checklist now gives Pacific-slope. The code,
      // made from the name, goes to the bird that kept the name; the other
      // takes the code made from its own.
      {"wefl", "Western Flycatcher", "Empidonax difficilis"},
      // A bird the checklist does not hold still keeps its code.
      {"sngo", "Snow Goshawk", "Nowhere nivalis"}};
  auto lines = MakeNorthAmericanBandCodeLines(world, banding);
  test::ScriptedUi ui;
  std::vector<std::pair<std::string, std::string>> given;
  for (const auto& node : ParseBandCodes(lines.codes, &ui))
    given.emplace_back(node.code, node.name);
  EXPECT_EQ(given, (std::vector<std::pair<std::string, std::string>>{
                       // The goshawk's and the goose's names make the goldfinch's and the
                       // listed goshawk's codes: they take the next free codes of their names.
                       {"amgs", "American Goshawk"},
                       {"nogo", "Northern Goshawk"},
                       {"psfl", "Pacific-slope Flycatcher"},
                       {"wefl", "Western Flycatcher"},
                       {"sngs", "Snow Goose"},
                       {"amgo", "American Goldfinch"}}));
  EXPECT_TRUE(ParseBandSelCodes(lines.shared, ui).empty());
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
}

// The taxonomic table lists only the heading NorthAmericanWorld flags, at full length; the
// alphabetic table uses short forms and also holds group names the builder supplies, such as
// Blackbirds.
TEST(JumpTables, EveryEntryFindsItsFamilyAndTheAliasFilesHaveTheirSize) {
  SpeciesList world = NorthAmericanWorld({{"Wood Duck", "Aix sponsa"}});
  world.head()->record.english_name = "Ducks, Geese, and Waterfowl";
  MasterRecType other;
  other.english_name = "Sandpipers and Allies";
  world.Append(other, 3);
  // Names longer than the tables' 19 characters are written in whole words
  // that the jump's search still finds the family by.
  other.english_name = "African and New World Parrots";
  world.Append(other, 3);
  other.english_name = "Yellow-breasted Chat";  // no shorter form: cut when read
  world.Append(other, 3);
  JumpTables tables = MakeJumpTables(world);
  EXPECT_EQ(tables.taxonomic, (std::vector<std::string>{"Ducks, Geese, and Waterfowl"}));
  EXPECT_NE(std::find(tables.alphabetic.begin(), tables.alphabetic.end(), "Ducks"),
            tables.alphabetic.end());
  EXPECT_NE(std::find(tables.alphabetic.begin(), tables.alphabetic.end(), "Blackbirds"),
            tables.alphabetic.end());
  EXPECT_EQ(tables.world_a_to_l, (std::vector<std::string>{"Ducks"}));
  // The world tables split by the first letter of the short form: "African and New World Parrots"
  // becomes "New World Parrots" and so lands in M to Z, and "Sandpipers and Allies" loses its
  // trailing words.
  EXPECT_EQ(tables.world_m_to_z,
            (std::vector<std::string>{"New World Parrots", "Sandpipers", "Yellow-breasted Chat"}));
  EXPECT_EQ(AliasFileBytes(tables.aliases).size(), 30u * 38u);
  EXPECT_EQ(WorldAliasFileBytes(tables.world_aliases).size(), 47u * 51u);
  // The positions whose searched text the program sets itself carry the
  // group names that text belongs to.
  EXPECT_EQ(tables.aliases[1].picked, "Sparrows");
  EXPECT_EQ(tables.aliases[17].picked, "Terns");
  EXPECT_EQ(tables.aliases[18].picked, "Warblers");
  EXPECT_EQ(tables.aliases[24].picked, "Grosbeaks");
  EXPECT_EQ(tables.aliases[28].picked, "Juncos");
  EXPECT_EQ(tables.aliases[29].picked, "Towhees");
  std::string bytes = AliasFileBytes(tables.aliases);
  // An alias record starts with a length byte (10 for "Blackbirds") and its text, and a second
  // length-prefixed text starts at byte 19, so the first record pairs Blackbirds with Troupials.
  EXPECT_EQ(bytes[0], 10);
  EXPECT_EQ(bytes.substr(1, 10), "Blackbirds");
  EXPECT_EQ(bytes.substr(19, 10), std::string("\x09Troupials"));
}

// Family i has i species, so size ranks the families plainly: the 50-entry taxonomic table keeps
// families 071 to 120 in order, and the 100-entry alphabetic table keeps Family 120 and the
// supplied Towhees but drops Family 001.
TEST(JumpTables, WhenTheyOverflowTheLargestFamiliesStay) {
  // 120 families "Family 001".."Family 120"; family i has i species, all North American.
  SpeciesList world;
  for (int i = 1; i <= 120; ++i) {
    MasterRecType heading;
    char name[16];
    std::snprintf(name, sizeof name, "Family %03d", i);
    heading.english_name = name;
    heading.aba_species = 1;
    world.Append(heading, 1);
    for (int k = 0; k < i; ++k) {
      MasterRecType record;
      record.species_number = 1;
      record.english_name = "Bird";
      record.aba_species = 1;
      world.Append(record, 1);
    }
  }
  JumpTables tables = MakeJumpTables(world);
  ASSERT_EQ(tables.taxonomic.size(), 50u);
  EXPECT_EQ(tables.taxonomic.front(), "Family 071");
  EXPECT_EQ(tables.taxonomic.back(), "Family 120");
  ASSERT_EQ(tables.alphabetic.size(), 100u);
  EXPECT_EQ(std::count(tables.alphabetic.begin(), tables.alphabetic.end(), "Family 120"), 1);
  EXPECT_EQ(std::count(tables.alphabetic.begin(), tables.alphabetic.end(), "Towhees"), 1);
  EXPECT_EQ(std::count(tables.alphabetic.begin(), tables.alphabetic.end(), "Family 001"), 0);
  // Every name starts with F, so all fall in A to L, whose 100 entries keep the largest families,
  // 021 to 120, and leave M to Z empty.
  ASSERT_EQ(tables.world_a_to_l.size(), 100u);
  EXPECT_EQ(tables.world_a_to_l.front(), "Family 021");
  EXPECT_TRUE(tables.world_m_to_z.empty());
}

}  // namespace
}  // namespace quillo::data
