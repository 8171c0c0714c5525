#pragma once
// The record stream in memory (AppState::Stream): sightings recorded while
// streaming is on, each with its species and place names, and the field
// notes that travel with them. Writing, reading and importing streams are
// the data exchange's; this is the list and the rules on it.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/app_state.h"
#include "core/files/stream_record.h"
#include "core/files/stream_records.h"
#include "core/ui/ui_services.h"

namespace quillo {

// The size of a note record as the stream carries it.
constexpr size_t kStreamNoteSize = 7508;
// Notes moved off a clashing number get one from here up: a data set's own
// note numbers stop at 99,999, so a moved note never meets a live one again.
constexpr int32_t kFirstMovedNoteNumber = 100000;

// Appends the sighting with its species' English name and its place's name
// in this data set.
bool AppendSightingToStream(AppState& state, const SightingRecType& record);
// The stream record of a sighting of this data set: the record with its
// link word 0, its species' English name and its place's name.
StreamRecType MakeStreamRecord(const AppState& state, const SightingRecType& record);
bool AppendStreamRecord(AppState& state, const StreamRecType& record);
// A note of a sighting of this data set: `note` is a note record as the note
// file stores it (note number at offset 4); it is kept padded to 7,508 bytes
// with its link word 0. A note of the same number recorded here before is
// replaced (an edited note); one from elsewhere is moved to a free number.
bool AppendStreamNote(AppState& state, std::span<const uint8_t> note);
// Records and notes read from one stream file. The k-th record with a note
// number takes the k-th note of that number (the first when there are fewer),
// and a number the stream already uses is replaced by a free one in the
// batch's records and notes alike, so no record ever meets another's note.
// The records join the stream as their block is: an empty stream takes it
// over whole.
void AppendStreamBatch(AppState& state, StreamRecords records,
                       std::vector<std::vector<uint8_t>> notes);
// The note of that number; null when none.
const StreamNoteNode* FindStreamNote(const AppState& state, int32_t note_number);
// The notes by number, for finding many: built once, it answers as
// FindStreamNote does while the stream does not change.
std::unordered_map<int32_t, const StreamNoteNode*> IndexStreamNotes(const AppState& state);

// Whether the node holds this sighting: every field but the link word and
// the quantity, so a quantity edited in a listing still finds its copy.
bool SameStreamRecord(const SightingRecType& record, const StreamRecType& node);
// Follows an edit (`new_record`) or deletion of a listed record into the
// first stream record that is the same as `old_record`.
void SyncStreamRecord(AppState& state, const SightingRecType& old_record,
                      const SightingRecType& new_record, bool remove);

// Why a record read from a file cannot be a sighting (a date outside the
// calendar or 1930-2029, a country part other than 0, 3 or 4, regions above
// 19); empty when it can.
std::string StreamRecordDamage(const SightingRecType& record);

// The species of the active list and the places, by name, for checking many
// records: built once, it answers as the walks of ValidateStreamRecord do
// (the first species or slot of that name).
struct StreamNameIndex {
  std::unordered_map<std::string, SpeciesNode*> species;
  std::map<std::pair<int, std::string>, int> place_slots;  // (level, name) -> slot
  std::vector<bool> has_nation;  // by slot: a nation lies above the place, or it is one
};
StreamNameIndex BuildStreamNameIndex(const AppState& state);

// Whether the record can live in this data set; its species and place
// numbers become this data set's. With `ask`, what is missing or damaged is
// said. `index` (may be null) speeds up the lookups; `species_node` gets the
// species' node when it was found.
bool ValidateStreamRecord(AppState& state, UiServices& ui, StreamRecType& record, bool ask,
                          const StreamNameIndex* index = nullptr,
                          SpeciesNode** species_node = nullptr);
// Every record, with a question after each tenth bad one; `stopped` when the
// user did not go on. The busy window's meter goes over the records.
// `species_nodes` (when given) gets each record's species node, in stream
// order, null for a record that failed.
bool ValidateStream(AppState& state, UiServices& ui, bool& stopped,
                    std::vector<SpeciesNode*>* species_nodes = nullptr);

// Empties both lists, gives their memory back to the system and ends
// streaming.
void ClearStream(AppState& state);

// A stream file's name: an extension within the last four characters is
// replaced by "STR", else ".STR" is appended. The name is never cut.
std::string AddStrExtension(const std::string& name);
// The question asked before a stream file's name is given ".STR": the file
// it names, and whether ".STR" is added or takes another extension's place.
std::string StrExtensionQuestion(const std::string& name);

}  // namespace quillo
