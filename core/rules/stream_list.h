#pragma once
// The record stream in memory (AppState::Stream): sightings recorded while
// streaming is on, each with its species and place names, and the field
// notes that travel with them. Writing, reading and importing streams are
// the data exchange's; this is the list and the rules on it.
#include <cstdint>
#include <span>
#include <string>

#include "core/app_state.h"
#include "core/files/stream_record.h"
#include "core/ui/ui_services.h"

namespace quillo {

// The size of a note record as the stream carries it.
constexpr size_t kStreamNoteSize = 7508;

// Appends the sighting with its species' English name and its place's name
// in this data set.
bool AppendSightingToStream(AppState& state, const SightingRecType& record);
bool AppendStreamRecord(AppState& state, const StreamRecType& record);
// `note` is a note record as the note file stores it (note number at offset
// 4); it is kept padded to 7,508 bytes with its link word 0.
bool AppendStreamNote(AppState& state, std::span<const uint8_t> note);
// The first note of that number; null when none.
const StreamNoteNode* FindStreamNote(const AppState& state, int32_t note_number);

// Whether the node holds this sighting: every field but the link word and
// the quantity, so a quantity edited in a listing still finds its copy.
bool SameStreamRecord(const SightingRecType& record, const StreamRecType& node);
// Follows an edit (`new_record`) or deletion of a listed record into the
// first stream record that is the same as `old_record`.
void SyncStreamRecord(AppState& state, const SightingRecType& old_record,
                      const SightingRecType& new_record, bool remove);

// Whether the record can live in this data set; its species and place
// numbers become this data set's. With `ask`, what is missing is said.
bool ValidateStreamRecord(AppState& state, UiServices& ui, StreamRecType& record, bool ask);
// Every record, with a question after each tenth bad one; `stopped` when the
// user did not go on.
bool ValidateStream(AppState& state, UiServices& ui, bool& stopped);

// Empties both lists and ends streaming.
void ClearStream(AppState& state);

// A stream file's name: an extension within the last four characters is
// replaced by "STR", else ".STR" is appended. The name is never cut.
std::string AddStrExtension(const std::string& name);

}  // namespace quillo
