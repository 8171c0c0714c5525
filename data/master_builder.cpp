/*
 * Turns a taxonomy into a master checklist held in `world`. Each family becomes a heading record
 * followed by one record per species, and species are numbered in taxonomic order with a fixed gap
 * between them. SpeciesNumberStep picks that gap from the species count, and FamilyHeading fits
 * the family's English name to its field. BuildMasterList refuses a taxonomy too large for 16-bit
 * numbers before it appends anything.
 */
#include "data/master_builder.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace quillo::data {

namespace {

// The highest species number allowed, so that every number fits the int16_t species_number field.
constexpr int kLargestSpeciesNumber = 32000;
// State 14 of the state table is Hawaii, which does not count for the
// North American list.
constexpr int kHawaiiState = 14;

}  // namespace

// Integer division rounds down, so step × count never passes 32000 while count ≤ 32000. For
// example, 3200 species give 10 and 5000 species give 6, while 64000 would give 0, which is
// clamped to 1. An empty taxonomy gets 10, which also keeps the division away from zero.
int SpeciesNumberStep(size_t species_count) {
  if (species_count == 0) return 10;
  size_t step = kLargestSpeciesNumber / species_count;
  return static_cast<int>(std::clamp<size_t>(step, 1, 10));
}

// Adds whole words while the joined text still fits kEnglishNameMax. If even the first word is too
// long, it cuts hard at the limit instead. For example, "Tits, Chickadees and Titmice", if too
// long, stops at "Tits, Chickadees and" and is then trimmed to "Tits, Chickadees".
std::string FamilyHeading(const std::string& english) {
  if (english.size() <= kEnglishNameMax) return english;
  std::istringstream words(english);
  std::string word, heading;
  while (words >> word) {
    std::string longer = heading.empty() ? word : heading + " " + word;
    if (longer.size() > kEnglishNameMax) break;
    heading = longer;
  }
  if (heading.empty()) return english.substr(0, kEnglishNameMax);
  if (heading.ends_with(" and")) heading.resize(heading.size() - 4);
  while (!heading.empty() && (heading.back() == ',' || heading.back() == ' ')) heading.pop_back();
  return heading;
}

bool BuildMasterList(const Taxonomy& taxonomy, const std::set<std::string>& north_american,
                     SpeciesList& world, std::string* error) {
  const size_t species_count = taxonomy.SpeciesCount();
  if (species_count > static_cast<size_t>(kLargestSpeciesNumber)) {
    if (error) {
      *error = "The taxonomy holds " + std::to_string(species_count) +
               " species; a master checklist has room for " +
               std::to_string(kLargestSpeciesNumber) + ".";
    }
    return false;
  }
  const int step = SpeciesNumberStep(species_count);
  int number = 0;
  int16_t line = 1;
  for (const auto& family : taxonomy.families) {
    MasterRecType heading;
    heading.english_name = FamilyHeading(family.english);
    // A heading reuses the species fields: the order name goes in genus and the family's Latin
    // name goes in epithet.
    heading.genus = family.order;
    heading.epithet = family.latin;
    for (const auto& species : family.species) {
      // The heading is flagged when any one of its species is in the set.
      if (north_american.count(species.scientific)) heading.aba_species = 1;
    }
    world.Append(heading, ++line);

    for (const auto& species : family.species) {
      // Numbering runs on across families without restarting. With a step of 10, the species get
      // 10, 20, 30 and so on.
      number += step;
      MasterRecType record;
      record.species_number = static_cast<int16_t>(number);
      record.english_name = species.english;
      record.genus = species.genus;
      record.epithet = species.epithet;
      if (north_american.count(species.scientific)) {
        record.aba_species = 1;
        // Sets every low state bit except bit 13, which belongs to state 14 when state 1 is bit 0,
        // and sets every high bit. Species not in the set keep the record's default bits.
        record.state_bits_low = 0xFFFFFFFFu & ~(1u << (kHawaiiState - 1));
        record.state_bits_high = 0xFFFFFFFFu;
      }
      world.Append(record, ++line);
    }
  }
  return true;
}

}  // namespace quillo::data
