#pragma once
// The Journal: the sightings entered since the data set was opened, in the
// order they were entered.
#include <cstdint>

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
// Freed when another data set is opened.
void ClearJournal(AppState& state);

// The entry values around commands that change them for a while.
void SaveEntryState(AppState& state);
void RestoreEntryState(AppState& state);

}  // namespace quillo
