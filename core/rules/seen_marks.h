#pragma once
// The seen marks of the master checklist are not stored with the sightings:
// they are recomputed from the sighting file's species index, which runs in
// the same ascending order as the World list, in one pass.
#include <string>

#include "core/app_state.h"
#include "core/files/sighting_file.h"
#include "core/ui/ui_services.h"

namespace quillo {

// The "*" seen mark of every species. A sighting whose species the World
// list lacks is reported and skipped. False when the sighting file could not
// be opened or closed (the program then ends). With `empty_notice`, the
// notice of a sighting file without records goes there, for a message that
// says more, instead of into a box of its own.
bool SetSighted(AppState& state, UiServices& ui, SightingFile& sightings,
                std::string* empty_notice = nullptr);

// The seen-in-checklist bit of checklist slot `k` (1..15), or of every
// defined slot (16 and above), and the seen-in-ABA-area byte of every species.
bool SetSubListSighted(AppState& state, UiServices& ui, SightingFile& sightings, int k);

// A data set without sightings: no seen mark, no seen-in-checklist bit and
// no seen-in-ABA-area byte in any list, and the counts to match. A master
// checklist copied from another data set carries that one's marks.
void ClearSeenMarks(AppState& state);

// The ABA-area flag of every World and North America node from its state
// and province bits; `without_hawaii`: Hawaii's bit does not count. A family
// row gets the flag when a species of the family has it.
void RecomputeAbaFlags(AppState& state, bool without_hawaii);

// Bit 0 of the seen-in-checklist and endemic words := the invoked
// checklist's bit, in all three lists.
void SelectChecklistBits(AppState& state);

// The work bit (bit 0 of the checklist-slot word) of the active list.
void ClearSelectBits(AppState& state);
// Flips it; with `invoked_only`, species off the invoked checklist lose it.
void InvertSelectBits(AppState& state, bool invoked_only);
void SelectABAOnly(AppState& state);

}  // namespace quillo
