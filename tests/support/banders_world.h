#pragma once
// A made-up world list with the banders' codes of some of its birds, shaped
// like what a full taxonomy meets: codes the name rule never makes (two
// geese whose names make the same code), a code the rule makes for another
// bird, a code the rule makes for the banders' bird and a world bird alike, a
// bird the list names under an older genus, and one whose name the rule
// cannot read. None of the birds is North American.
#include <string>
#include <vector>

#include "core/files/banders_codes.h"
#include "core/rules/taxon_list.h"

namespace quillo::test {

inline SpeciesList BandersWorld() {
  struct Bird {
    const char* english;
    const char* genus;
    const char* epithet;
  };
  const Bird birds[] = {
      {"Cackle Goose", "Branta", "cacklensis"},          // rule: cago
      {"Canyon Goose", "Branta", "canyonensis"},         // rule: cago
      {"Greater Owlet", "Glaucidium", "majus"},          // rule: grow
      {"Grey Oliveback", "Nesocharis", "griseus"},       // rule: grol
      {"Northern Crake", "Porzana", "borealis"},         // rule: nocr
      {"Northern Crow", "Corvus", "borealis"},           // rule: nocr
      {"Mossy Owlet", "Taenioptynx", "muscosus"},        // rule: moow
      {"A'ula", "Loxops", "ulae"},                       // no rule code
      {"Great Blue Heron", "Ardea", "herodias"},         // rule: gbhe
      {"Green-backed Heron", "Butorides", "virescens"},  // rule: gbhe
  };
  SpeciesList world;
  MasterRecType family;
  family.english_name = "Birds";
  world.Append(family, 1);
  int16_t number = 0;
  for (const Bird& bird : birds) {
    MasterRecType record;
    record.species_number = ++number;
    record.english_name = bird.english;
    record.genus = bird.genus;
    record.epithet = bird.epithet;
    world.Append(record, static_cast<int16_t>(world.size() + 1));
  }
  return world;
}

inline std::vector<BandersCode> BandersOfTheWorld() {
  return {
      {"cakg", "Cackle Goose", "Branta cacklensis"},
      {"cyng", "Canyon Goose", "Branta canyonensis"},
      {"grol", "Greater Owlet", "Glaucidium majus"},
      {"nocr", "Northern Crake", "Porzana borealis"},
      {"mowl", "Mossy Owlet", "Glaucidium muscosum"},  // an older genus
      {"aula", "A'ula", "Loxops ulae"},
      {"jagp", "Jade Grouse-pigeon", "Nullus nullus"},  // a bird the master lacks
  };
}

}  // namespace quillo::test
