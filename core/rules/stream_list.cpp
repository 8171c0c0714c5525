/*
 * Keeps the sighting stream in state.Stream. Its records carry their species and place names so
 * they can be matched into another data set, and its notes are tied to records by note number.
 * Before anything is appended (one sighting, one note or a batch read from a file),
 * ClaimLiveNoteNumber and FreeNoteNumbers move any clashing older number to a free one, so
 * unrelated notes never share a number. SyncStreamRecord follows edits and deletions of sightings,
 * ValidateStream maps names back to this data set's species and place numbers, and ClearStream
 * empties everything. The Changed callback is told when the record list becomes non-empty or
 * empty, and on every clear.
 */
#include "core/rules/stream_list.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "core/rules/place_helpers.h"
#include "core/rules/place_levels.h"
#include "core/text/bytes.h"
#include "core/text/path_text.h"
#include "core/ui/wait_meter_pass.h"
#include "core/ui/wait_stages.h"

namespace quillo {
namespace {

// The callback is optional; callers invoke this only on an empty/non-empty change of the records.
void TellChanged(AppState& state) {
  if (state.Stream.Changed) state.Stream.Changed();
}

// The link is zeroed on every record kept in the stream, and Changed fires only for the first
// record.
void PushRecord(AppState& state, StreamRecType record) {
  record.sighting.link = 0;
  const bool was_empty = state.Stream.records.empty();
  state.Stream.records.push_back(std::move(record));
  if (was_empty) TellChanged(state);
}

// Looks in MasterIndex first, then walks the World list, skipping family rows. Returns an empty
// name when neither has the species. The result is cut to kEnglishNameMax.
std::string SpeciesNameOf(const AppState& state, int species) {
  auto found = state.MasterIndex.find(static_cast<int16_t>(species));
  if (found != state.MasterIndex.end() && found->second != nullptr)
    return found->second->record.english_name.substr(0, kEnglishNameMax);
  // The active list may be a checklist that lacks the species; the World
  // list has every one.
  for (const SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    if (node->record.species_number == species && !node->record.IsFamily())
      return node->record.english_name.substr(0, kEnglishNameMax);
  return {};
}

std::string PlaceNameOf(const AppState& state, int place) {
  int slot = FindPlace(state.Places, place);
  // FindPlace gives slot 0 for an unknown place number, and such a record gets an empty place
  // name.
  if (slot == 0) return {};
  return state.Places[slot].name.substr(0, kStreamPlaceNameMax);
}

// The names are attached because ValidateStreamRecord later finds the species and place by name
// rather than by number.
StreamRecType NamedRecord(const AppState& state, const SightingRecType& record) {
  StreamRecType stream;
  stream.sighting = record;
  stream.sighting.link = 0;
  stream.species_name = SpeciesNameOf(state, record.species);
  stream.place_name = PlaceNameOf(state, record.place);
  return stream;
}

// Free note numbers from kFirstMovedNoteNumber up, past every number in use.
class FreeNoteNumbers {
 public:
  // Every number in use, whether in records, in notes or live for the open data set, is reserved
  // before any is handed out.
  explicit FreeNoteNumbers(const RecordStream& stream) {
    for (size_t k = 0; k < stream.records.size(); ++k) used_.insert(stream.records.NoteNumber(k));
    for (const StreamNoteNode& note : stream.notes) used_.insert(note.number);
    used_.insert(stream.LiveNoteNumbers.begin(), stream.LiveNoteNumbers.end());
  }
  bool Used(int32_t number) const { return used_.count(number) != 0; }
  void Use(int32_t number) { used_.insert(number); }
  // Returns the first unused number at or above the last one given, starting at
  // kFirstMovedNoteNumber, and reserves it. If K and K+1 are taken, Take gives K+2 and next starts
  // from K+3.
  int32_t Take() {
    while (used_.count(next_)) ++next_;
    used_.insert(next_);
    return next_++;
  }

 private:
  std::set<int32_t> used_;
  int32_t next_ = kFirstMovedNoteNumber;
};

// The number lives both in the node and in bytes 4..7 of the note, where MakeNoteNode and the
// batch reader read it from, so the two must change together.
void SetNoteNumber(StreamNoteNode& node, int32_t number) {
  node.number = number;
  PutI32(node.note.data() + 4, number);
}

// The live note numbers belong to the data set open now; opening another
// makes the earlier ones ordinary numbers that may be moved.
void FollowDataSet(AppState& state) {
  const std::string here = state.DataDir.string();
  if (state.Stream.LiveDataDir == here) return;
  state.Stream.LiveNoteNumbers.clear();
  state.Stream.LiveDataDir = here;
}

// A sighting of this data set brings `number`: whatever else in the stream
// has it moves to a free number first.
void ClaimLiveNoteNumber(AppState& state, int32_t number) {
  // 0 means no note. A number already live for this data set moves nothing. Otherwise every record
  // and note holding it moves together to one free number, so an older note keeps its records. For
  // example, a note 5 read from a file moves when this data set's sighting with note 5 is
  // appended.
  if (number == 0) return;
  FollowDataSet(state);
  RecordStream& stream = state.Stream;
  if (stream.LiveNoteNumbers.count(number)) return;
  bool used = std::any_of(stream.notes.begin(), stream.notes.end(),
                          [number](const StreamNoteNode& n) { return n.number == number; });
  for (size_t k = 0; !used && k < stream.records.size(); ++k)
    used = stream.records.NoteNumber(k) == number;
  if (used) {
    FreeNoteNumbers free_numbers(stream);
    const int32_t moved = free_numbers.Take();
    for (size_t k = 0; k < stream.records.size(); ++k)
      if (stream.records.NoteNumber(k) == number) stream.records.SetNoteNumber(k, moved);
    for (StreamNoteNode& note : stream.notes)
      if (note.number == number) SetNoteNumber(note, moved);
  }
  stream.LiveNoteNumbers.insert(number);
}

// The note is cut or padded with zeros to kStreamNoteSize, and its first four bytes are zeroed
// before the number is read from bytes 4..7.
StreamNoteNode MakeNoteNode(std::span<const uint8_t> note) {
  StreamNoteNode node;
  node.note.assign(note.begin(), note.begin() + std::min(note.size(), kStreamNoteSize));
  node.note.resize(kStreamNoteSize, 0);
  PutI32(node.note.data(), 0);
  node.number = GetI32(node.note.data() + 4);
  return node;
}

// A nation lies above the place in its chain, or the place is a nation.
bool SlotHasNation(const AppState& state, int slot) {
  const PlaceChainType chain = MakePlaceChain(state.Places, slot);
  // Entry 5 of the place chain is non-zero, or the slot itself is at level 6.
  return chain[5] != 0 || LevelOfSlot(slot) == 6;
}

// The level of a streamed place number: 1..5 by range, anything else 6.
int StreamPlaceLevel(int place) {
  // A number outside the slot ranges of levels 1..5 is taken as level 6.
  if (place >= 1 && place <= LevelLastSlot(5)) return LevelOfSlot(place);
  return 6;
}

}  // namespace

// Unlike AppendSightingToStream, this claims no note number and leaves the stream untouched.
StreamRecType MakeStreamRecord(const AppState& state, const SightingRecType& record) {
  return NamedRecord(state, record);
}

bool AppendSightingToStream(AppState& state, const SightingRecType& record) {
  // The claim must come first, so that an older entry with this note number is moved before the
  // new record joins it.
  ClaimLiveNoteNumber(state, record.note_number);
  PushRecord(state, NamedRecord(state, record));
  return true;
}

bool AppendStreamRecord(AppState& state, const StreamRecType& record) {
  PushRecord(state, record);
  return true;
}

bool AppendStreamNote(AppState& state, std::span<const uint8_t> note) {
  StreamNoteNode node = MakeNoteNode(note);
  ClaimLiveNoteNumber(state, node.number);
  // A note with the same non-zero number replaces the one held. Notes numbered 0 are always
  // appended.
  for (StreamNoteNode& held : state.Stream.notes) {
    if (node.number != 0 && held.number == node.number) {
      held = std::move(node);
      return true;
    }
  }
  state.Stream.notes.push_back(std::move(node));
  return true;
}

void AppendStreamBatch(AppState& state, StreamRecords records,
                       std::vector<std::vector<uint8_t>> notes) {
  FreeNoteNumbers free_numbers(state.Stream);
  std::vector<StreamNoteNode> nodes;
  nodes.reserve(notes.size());
  std::map<int32_t, std::vector<size_t>> notes_of;  // number -> note positions, in file order
  for (auto& note : notes) {
    // The batch's bytes are taken over, not copied: a stream may carry
    // thousands of notes.
    StreamNoteNode node;
    node.note = std::move(note);
    node.note.resize(kStreamNoteSize, 0);
    PutI32(node.note.data(), 0);
    node.number = GetI32(node.note.data() + 4);
    nodes.push_back(std::move(node));
    // Notes sharing a number are kept in file order, so that the n-th record with that number
    // pairs with the n-th note.
    notes_of[nodes.back().number].push_back(nodes.size() - 1);
  }
  // (number in the file, note position or -1) -> number in the stream.
  std::map<std::pair<int32_t, long>, int32_t> given;
  // Every (number, note position) pair gets one stream number. The file's own number is kept while
  // nothing in the stream uses it; otherwise a free one is taken.
  auto number_for = [&](int32_t number, long position) {
    auto [it, fresh] = given.try_emplace({number, position}, 0);
    if (!fresh) return it->second;
    if (!free_numbers.Used(number)) {
      free_numbers.Use(number);
      it->second = number;
    } else {
      it->second = free_numbers.Take();
    }
    return it->second;
  };
  std::map<int32_t, size_t> seen;  // number -> records met so far
  for (size_t k = 0; k < records.size(); ++k) {
    const int32_t number = records.NoteNumber(k);
    if (number == 0) continue;
    // Suppose there are two notes 7 at positions p0 and p1, and three records with 7. The records
    // get positions p0, p1, and then p0 again, since there are no more notes. The first pair keeps
    // 7, the second gets a free number, and the third reuses 7. Records with no note of their
    // number all share position -1.
    const size_t occurrence = seen[number]++;
    long position = -1;
    if (auto found = notes_of.find(number); found != notes_of.end())
      position =
          static_cast<long>(found->second[occurrence < found->second.size() ? occurrence : 0]);
    records.SetNoteNumber(k, number_for(number, position));
  }
  // A note no record names is kept too: reading loses nothing.
  for (size_t k = 0; k < nodes.size(); ++k)
    SetNoteNumber(nodes[k], number_for(nodes[k].number, static_cast<long>(k)));
  const bool was_empty = state.Stream.records.empty();
  // Packed records carry a link word of 0 already.
  state.Stream.records.Append(std::move(records));
  for (StreamNoteNode& node : nodes) state.Stream.notes.push_back(std::move(node));
  // Changed fires only when the batch fills a stream that was empty.
  if (was_empty && !state.Stream.records.empty()) TellChanged(state);
}

// A linear search that returns the first note with the number, or null.
const StreamNoteNode* FindStreamNote(const AppState& state, int32_t note_number) {
  for (const StreamNoteNode& node : state.Stream.notes)
    if (node.number == note_number) return &node;
  return nullptr;
}

std::unordered_map<int32_t, const StreamNoteNode*> IndexStreamNotes(const AppState& state) {
  std::unordered_map<int32_t, const StreamNoteNode*> index;
  index.reserve(state.Stream.notes.size());
  // try_emplace keeps the first note of a duplicated number, which agrees with FindStreamNote.
  for (const StreamNoteNode& node : state.Stream.notes) index.try_emplace(node.number, &node);
  return index;
}

bool SameStreamRecord(const SightingRecType& record, const StreamRecType& node) {
  const SightingRecType& s = node.sighting;
  // Every sighting field except the link is compared. The names carried in the stream record are
  // not compared.
  return s.species == record.species && s.note_number == record.note_number &&
         s.date == record.date && s.place == record.place && s.nation == record.nation &&
         s.dir == record.dir && s.regions == record.regions && s.reserved == record.reserved &&
         s.comment == record.comment;
}

void SyncStreamRecord(AppState& state, const SightingRecType& old_record,
                      const SightingRecType& new_record, bool remove) {
  auto& records = state.Stream.records;
  auto it = std::find_if(records.begin(), records.end(), [&](const StreamRecType& node) {
    return SameStreamRecord(old_record, node);
  });
  // Only the first matching record follows the change; with no match, nothing happens.
  if (it == records.end()) return;
  const size_t found = it.index();
  if (!remove) ClaimLiveNoteNumber(state, new_record.note_number);
  if (remove) {
    records.erase(found);
    // Removing the last record tells Changed.
    if (records.empty()) TellChanged(state);
    return;
  }
  // The replacement gets fresh names from the open data set.
  records.Set(found, NamedRecord(state, new_record));
}

std::string StreamRecordDamage(const SightingRecType& record) {
  const int32_t code = record.date;
  // The date code is years * 10000 + month * 100 + day. For example, 250615 gives year index 25,
  // June, day 15, and the day is then checked against DaysInMonth for that year.
  const int years = code / 10000, month = code / 100 % 100, day = code % 100;
  if (code < 0 || years > kLastYear - kFirstYear || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(month, Year2FromYearsSince1930(years)))
    return "its date is not a day of " + std::to_string(kFirstYear) + " to " +
           std::to_string(kLastYear);
  if (record.dir != kNoDir && record.dir != kWesternDir && record.dir != kEasternDir)
    return "its part of the nation is " + std::to_string(static_cast<int>(record.dir));
  // The region set holds regions 0..19, so any bit from 20 up is damage.
  if ((record.regions >> 20) != 0) return "its region set names regions that do not exist";
  return {};
}

StreamNameIndex BuildStreamNameIndex(const AppState& state) {
  StreamNameIndex index;
  // Species come from the active list; if two share an English name, the first one is kept.
  for (SpeciesNode* node = state.ListHead; node != nullptr; node = node->next)
    if (!node->record.IsFamily()) index.species.try_emplace(node->record.english_name, node);
  index.has_nation.assign(static_cast<size_t>(kPlaceSlots) + 1, false);
  for (int level = 1; level <= 6; ++level)
    for (int slot = LevelFirstSlot(level); slot <= LevelLastSlot(level); ++slot) {
      const PlaceRecType& place = state.Places[slot];
      if (place.place_number == 0) continue;
      // Places are keyed by level and name, so equal names at different levels stay apart; empty
      // slots (number 0) are skipped.
      index.place_slots.try_emplace({level, place.name}, slot);
      index.has_nation[static_cast<size_t>(slot)] = SlotHasNation(state, slot);
    }
  return index;
}

bool ValidateStreamRecord(AppState& state, UiServices& ui, StreamRecType& record, bool ask,
                          const StreamNameIndex* index, SpeciesNode** species_node) {
  SightingRecType& sighting = record.sighting;
  // A damaged record keeps its numbers and is never looked up.
  const std::string damage = StreamRecordDamage(sighting);
  if (!damage.empty()) {
    // A damaged record is named and changed no further.
    if (ask)
      ui.ShowMess("Damaged stream record - " + record.species_name + "\n\rsighting at " +
                  record.place_name + ":\n\r" + damage);
    return false;
  }
  SpeciesNode* found_node = nullptr;
  if (index != nullptr) {
    auto found = index->species.find(record.species_name);
    if (found != index->species.end()) found_node = found->second;
  } else {
    for (SpeciesNode* node = state.ListHead; node != nullptr; node = node->next) {
      // A family heading is not a species a sighting can name.
      if (!node->record.IsFamily() && node->record.english_name == record.species_name) {
        found_node = node;
        break;
      }
    }
  }
  const bool species_found = found_node != nullptr;
  // The species number and, below, the place number are rewritten whenever found, even when the
  // record turns out invalid.
  if (species_found) sighting.species = found_node->record.species_number;
  if (species_node != nullptr) *species_node = found_node;

  // The level comes from the record's old place number, so the place name must exist at that same
  // level in this data set.
  const int level = StreamPlaceLevel(sighting.place);
  int found_slot = 0;
  if (index != nullptr) {
    auto found = index->place_slots.find({level, record.place_name});
    if (found != index->place_slots.end()) found_slot = found->second;
  } else {
    for (int slot = LevelFirstSlot(level); slot <= LevelLastSlot(level); ++slot) {
      const PlaceRecType& place = state.Places[slot];
      if (place.place_number != 0 && place.name == record.place_name) {
        found_slot = slot;
        break;
      }
    }
  }
  bool place_found = found_slot != 0;
  if (place_found) sighting.place = state.Places[found_slot].place_number;

  // Starts true so that an unknown place produces only the place message, not a nation message as
  // well.
  bool nation_found = true;
  if (place_found) {
    nation_found = index != nullptr ? index->has_nation[static_cast<size_t>(found_slot)]
                                    : SlotHasNation(state, found_slot);
  }
  const bool no_regions = sighting.regions == 0;
  // A record with no regions counts as having no place, and the message below names only the
  // missing continent.
  if (no_regions) place_found = false;

  const bool valid = species_found && place_found && nation_found;
  if (!valid && ask) {
    const std::string& species = record.species_name;
    const std::string& place = record.place_name;
    if (no_regions) {
      ui.ShowMess("No continent assigned - " + species + "\n\rsighting at " + place);
    } else {
      if (!place_found)
        ui.ShowMess("No Place " + place + " in " + PlaceLevelNames[level] + "\n\rfor " + species +
                    " sighting");
      if (!species_found) ui.ShowMess("No species " + species + "\n\rfor sighting at " + place);
      if (!nation_found)
        ui.ShowMess("No nation assigned - " + species + "\n\rsighting at " + place);
    }
  }
  return valid;
}

bool ValidateStream(AppState& state, UiServices& ui, bool& stopped,
                    std::vector<SpeciesNode*>* species_nodes) {
  stopped = false;
  if (species_nodes) species_nodes->clear();
  if (state.Stream.records.empty()) {
    ui.ShowMess("Sighting Stream Empty");
    return false;
  }
  // The wait window is opened and closed here only when no caller has one showing.
  const bool wait_here = !ui.BusyShown();
  if (wait_here) ui.WaitOn(wait_stages::kCheckStream);
  bool all_valid = true;
  int bad = 0;
  {
    WaitMeterPass meter(ui, static_cast<int64_t>(state.Stream.records.size()),
                        wait_stages::kCheckStream, "record", "records");
    const StreamNameIndex index = BuildStreamNameIndex(state);
    if (species_nodes) species_nodes->reserve(state.Stream.records.size());
    int64_t checked = 0;
    StreamRecords& records = state.Stream.records;
    for (size_t k = 0; k < records.size(); ++k) {
      // The check gives the record this data set's species and place
      // numbers; they are kept.
      StreamRecType record = records[k];
      SpeciesNode* node = nullptr;
      const bool valid = ValidateStreamRecord(state, ui, record, true, &index, &node);
      records.Set(k, record);
      // species_nodes runs parallel to the records, with null for each invalid one.
      if (species_nodes) species_nodes->push_back(valid ? node : nullptr);
      meter.Step(++checked);
      if (valid) continue;
      all_valid = false;
      // After every tenth bad record the user may stop. The remaining records are then left
      // unchecked, stopped is set, and species_nodes is shorter than the record list.
      if (++bad % 10 == 0 && !ui.Confirm("10 bad records. Do you want to continue checking?")) {
        stopped = true;
        break;
      }
    }
  }
  if (wait_here) ui.WaitOff();
  return all_valid;
}

void ClearStream(AppState& state) {
  state.Stream.notes.clear();
  // Last, so that what the notes held goes back to the system with the
  // records' block.
  state.Stream.records.clear();
  state.Stream.StreamSource.clear();
  state.Stream.SourceFiles.clear();
  state.Stream.LiveNoteNumbers.clear();
  state.Stream.LiveDataDir.clear();
  state.Stream.Streaming = false;
  // Changed is told even when the stream was already empty.
  TellChanged(state);
}

std::string StrExtensionQuestion(const std::string& name) {
  const std::string named = AddStrExtension(name);
  const std::string file = PathText(std::filesystem::path(named).filename());
  std::string question = "Name doesn't have required .STR extension.\n\r";
  // For "TRIP", the result "TRIP.STR" is just the name with ".STR" added, so the first wording is
  // used.
  if (named == name + ".STR") return question + "OK to add \".STR\" and save it as " + file + "?";
  // What AddStrExtension takes off: the dot and what follows it.
  const std::string replaced = name.substr(named.size() - 4);
  return question + "OK to save it as " + file + ", with \".STR\" in place of \"" +
         PathText(std::filesystem::path(replaced)) + "\"?";
}

std::string AddStrExtension(const std::string& name) {
  std::string result = name;
  // Only a dot among the last four characters counts as an extension: "MY.TRIP" becomes
  // "MY.TRIP.STR", while "A.B" becomes "A.STR". A name already ending in ".STR" comes back
  // unchanged.
  const size_t tail_start = result.size() > 4 ? result.size() - 4 : 0;
  const size_t dot = result.rfind('.');
  if (dot != std::string::npos && dot >= tail_start) {
    result.erase(dot + 1);
  } else {
    result += '.';
  }
  return result + "STR";
}

}  // namespace quillo
