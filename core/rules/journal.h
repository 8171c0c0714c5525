#pragma once
// The Journal: the sightings entered since the data set was opened, in the
// order they were entered.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/app_state.h"
#include "core/files/sighting_record.h"

namespace quillo {

// Appends the record written under `record_number`.
void AppendToJournal(AppState& state, int32_t record_number, const SightingRecType& record);
// Whether the Journal holds a sighting of the same species, place and date.
bool IsInJournal(const AppState& state, const SightingRecType& record);
// Whether `record`, read back under a Journal node's number, is still the
// sighting the node was made for: a live record of the same species, place
// and date. A deleted record or one reused for another sighting is not.
bool JournalNodeMatches(const JournalNodeType& node, const SightingRecType& record);
// A live sighting rewritten in place, under the same record number, by a
// bulk change of the sighting file: its species, place and date before and
// after.
struct RewrittenSighting {
  int32_t record_number = 0;
  JournalNodeType before, after;
};
RewrittenSighting MakeRewrittenSighting(int32_t record_number, const SightingRecType& before,
                                        const SightingRecType& after);
// The Journal entries made for rewritten sightings follow them to their new
// species, place and date, in the order given; entries that no longer matched
// a sighting before are left as they are. One pass over the Journal, however
// many sightings were rewritten.
void FollowRewrittenSightings(AppState& state, std::vector<RewrittenSighting> rewritten);
// Every sighting's species number was replaced through `new_numbers` (old
// number -> new one): the Journal's entries take the same numbers.
void RenumberJournalSpecies(AppState& state,
                            const std::unordered_map<int16_t, int16_t>& new_numbers);
// Freed when another data set is opened.
void ClearJournal(AppState& state);

// The entry values around commands that change them for a while.
void SaveEntryState(AppState& state);
void RestoreEntryState(AppState& state);

}  // namespace quillo
