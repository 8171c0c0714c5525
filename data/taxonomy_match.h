#pragma once
// How the species of a data set's master checklist go on in a newer
// taxonomy. The same bird is the new species with the same species code
// (when the taxonomy the checklist was made from is known) or else the same
// scientific name; failing both, the master checklist update itself still
// matches by English name. The English-name changes the update applies
// before its match come from here.
#include <string>
#include <vector>

#include "checklists/master_update.h"
#include "data/taxonomy.h"

namespace quillo::data {

// A species of the checklist being replaced, as its file holds it
// (Windows-1252).
struct ListedSpecies {
  std::string english;
  std::string genus;
  std::string epithet;
  bool north_american = false;
  bool has_sightings = false;
  bool on_checklist = false;  // on one of the data set's checklists
};

enum class Continuation {
  kNone,             // no new species by code, scientific or English name
  kSameCode,         // the species code of its row in the older taxonomy
  kSameScientific,   // the same genus and epithet
  kSameEnglishOnly,  // only the English name is found: the update takes it
};

struct SpeciesContinuation {
  Continuation how = Continuation::kNone;
  const TaxonomySpecies* species = nullptr;  // of the new taxonomy
};

// For each of `listed`, the species of `fresh` it goes on as. `made_from`
// (may be null) is the taxonomy the checklist was made from: a listed
// species is found there by its scientific name, else its English name, and
// its species code followed into `fresh`.
std::vector<SpeciesContinuation> FollowSpecies(const std::vector<ListedSpecies>& listed,
                                               const Taxonomy& fresh, const Taxonomy* made_from);

// The English names that change while the bird stays (by code or scientific
// name): species with sightings first, then those on a checklist, then the
// rest, each group in list order, so that a table cut to what the update
// reads keeps the changes its match needs.
std::vector<NameChange> NameChangesFor(const std::vector<ListedSpecies>& listed,
                                       const std::vector<SpeciesContinuation>& continuations);

// "Genus epithet" of a species as the master checklist holds it.
std::string ScientificName(const std::string& genus, const std::string& epithet);

}  // namespace quillo::data
