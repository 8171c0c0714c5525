#pragma once
// The master checklist of a new data set, made from a taxonomy: a family
// heading before each family, species numbered in taxonomic order with room
// between them for species added later, and the North American flag.
#include <set>
#include <string>

#include "core/rules/taxon_list.h"
#include "data/taxonomy.h"

namespace quillo::data {

// The gap between the numbers of neighbouring species: 10 (the program adds
// a species between two others at the next free multiple of 5 or 10) as long
// as the numbers stay within 16 bits, smaller for very long lists.
int SpeciesNumberStep(size_t species_count);

// An English family heading cut to the 36 characters of the field, at a word
// boundary, without a dangling "and" or comma.
std::string FamilyHeading(const std::string& english);

// Appends the checklist to `world` (expected empty). A species whose
// scientific name is in `north_american` gets the North American flag and
// the state bits of every state and province but Hawaii: without range data
// the program cannot tell which states, and the flag is derived from those
// bits. A family heading gets the flag when one of its species has it.
// False with a message when the taxonomy has more species than 16-bit
// species numbers allow.
bool BuildMasterList(const Taxonomy& taxonomy, const std::set<std::string>& north_american,
                     SpeciesList& world, std::string* error);

}  // namespace quillo::data
