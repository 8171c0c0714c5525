/*
 * Matches each species of a checklist about to be replaced to a species of a newer taxonomy, and
 * lists the English names that change along the way. TaxonomyIndex maps each name form of a
 * taxonomy to its species row. FollowSpecies builds one index for the new taxonomy and one for the
 * taxonomy the checklist was made from, then tries species code, scientific name and English name,
 * in that order. NameChangesFor pairs FollowSpecies' result with the same listed vector, index by
 * index. The species pointers returned point into the new taxonomy's rows, so that taxonomy must
 * outlive them.
 */
#include "data/taxonomy_match.h"

#include <unordered_map>

namespace quillo::data {

namespace {

// The species of a taxonomy by one of their names; the first of a name
// counts, as in the update's own match.
struct TaxonomyIndex {
  // A name seen twice keeps its first row, because emplace never replaces an existing key. Species
  // without a code are left out of by_code, so an empty code never matches.
  std::unordered_map<std::string, const TaxonomySpecies*> by_scientific, by_english, by_code;

  // The maps hold pointers into the taxonomy's own vectors, so the index is valid only while that
  // taxonomy lives unchanged.
  explicit TaxonomyIndex(const Taxonomy& taxonomy) {
    for (const TaxonomyFamily& family : taxonomy.families) {
      for (const TaxonomySpecies& species : family.species) {
        by_scientific.emplace(ScientificName(species.genus, species.epithet), &species);
        by_english.emplace(species.english, &species);
        if (!species.code.empty()) by_code.emplace(species.code, &species);
      }
    }
  }
  static const TaxonomySpecies* Find(
      const std::unordered_map<std::string, const TaxonomySpecies*>& names,
      const std::string& name) {
    auto found = names.find(name);
    return found == names.end() ? nullptr : found->second;
  }
};

}  // namespace

// Joins genus and epithet with one space: "Turdus" and "migratorius" give "Turdus migratorius".
// This exact form is the key of by_scientific, so lookups must build it here too.
std::string ScientificName(const std::string& genus, const std::string& epithet) {
  return genus + " " + epithet;
}

std::vector<SpeciesContinuation> FollowSpecies(const std::vector<ListedSpecies>& listed,
                                               const Taxonomy& fresh, const Taxonomy* made_from) {
  // With no made_from, `before` indexes this empty taxonomy, so no old row is found and the code
  // step is skipped. It is declared first so that it outlives `before`.
  const Taxonomy unknown;
  const TaxonomyIndex now(fresh);
  const TaxonomyIndex before(made_from ? *made_from : unknown);
  std::vector<SpeciesContinuation> continuations;
  continuations.reserve(listed.size());
  for (const ListedSpecies& species : listed) {
    const std::string scientific = ScientificName(species.genus, species.epithet);
    SpeciesContinuation continuation;
    // The old row is found by scientific name, else by English name. Only its code is used, which
    // follows the bird through a rename in the new taxonomy.
    const TaxonomySpecies* old_row = TaxonomyIndex::Find(before.by_scientific, scientific);
    if (!old_row) old_row = TaxonomyIndex::Find(before.by_english, species.english);
    if (old_row && !old_row->code.empty()) {
      continuation.species = TaxonomyIndex::Find(now.by_code, old_row->code);
      if (continuation.species) continuation.how = Continuation::kSameCode;
    }
    // Each later step runs only when the earlier ones found nothing, so `how` records the first
    // that matched. With no match, `how` stays kNone and `species` stays null.
    if (!continuation.species) {
      continuation.species = TaxonomyIndex::Find(now.by_scientific, scientific);
      if (continuation.species) continuation.how = Continuation::kSameScientific;
    }
    if (!continuation.species) {
      continuation.species = TaxonomyIndex::Find(now.by_english, species.english);
      if (continuation.species) continuation.how = Continuation::kSameEnglishOnly;
    }
    continuations.push_back(continuation);
  }
  return continuations;
}

std::vector<NameChange> NameChangesFor(const std::vector<ListedSpecies>& listed,
                                       const std::vector<SpeciesContinuation>& continuations) {
  std::vector<NameChange> groups[3];
  // Stops at the shorter of the two vectors.
  for (size_t i = 0; i < listed.size() && i < continuations.size(); ++i) {
    const SpeciesContinuation& continuation = continuations[i];
    // An English-only match was found by the same English name, so it is never a name change;
    // kNone has no species to compare.
    if (continuation.how != Continuation::kSameCode &&
        continuation.how != Continuation::kSameScientific)
      continue;
    if (continuation.species->english == listed[i].english) continue;
    // A species with sightings goes to group 0 even when it is also on a checklist. Without
    // sightings but on a checklist, it goes to group 1; otherwise to group 2.
    const int group = listed[i].has_sightings ? 0 : listed[i].on_checklist ? 1 : 2;
    groups[group].emplace_back(listed[i].english, continuation.species->english);
  }
  std::vector<NameChange> changes;
  // Groups are joined in order 0, 1, 2, each keeping its list order.
  for (auto& group : groups) changes.insert(changes.end(), group.begin(), group.end());
  return changes;
}

}  // namespace quillo::data
