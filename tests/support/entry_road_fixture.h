/*
 * Builds a throwaway data set for sighting-entry tests and tears it down again. SetUp starts the
 * engine, fills every place slot, adds two nations and one state, and loads a six-record World
 * list into both species lists before creating the sighting file. ScriptedSightingDialogs plays
 * back queued answers in place of the entry dialogs and records each call with what the entry code
 * passed in. Tests can then check both the stored records and the dialog traffic. Records,
 * FindByKey and NoteExists reopen the files on their own, so call them only while the entry code
 * has the sighting file closed.
 */
#pragma once
// A small data set in a temporary folder for sighting entry: places from a
// site up to a continent, a few species in the World and North America
// lists, an empty sighting file, and the engine running.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/files/sighting_file.h"
#include "core/files/states.h"
#include "core/io/file_names.h"
#include "core/rules/place_helpers.h"
#include "core/rules/taxon_lists.h"
#include "engine/isam.h"
#include "entry/field_notes.h"
#include "entry/sighting_dialogs.h"
#include "tests/support/scripted_nation_picker.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo::test {

// The dialogs of sighting entry answered from queues; an empty queue
// cancels. Every call is recorded.
struct ScriptedSightingDialogs {
  // With accept false the date dialog returns false and that answer is used up. With accept true
  // it gives this date, which defaults to the fields below.
  struct DateAnswer {
    bool accept = true;
    int year = 2025, month = 3, day = 12;
  };
  std::deque<DateAnswer> dates;
  std::deque<int> places;  // 0: Cancel; -1: closes with nothing chosen
  struct CommentAnswer {
    bool accept = true;
    std::string comment;
    uint16_t quantity = 1;
  };
  std::deque<CommentAnswer> comments;
  // A note stored with these lines when the editor opens on note 0.
  std::vector<std::string> note_lines = {"A note"};

  std::vector<std::string> calls;  // "date", "places", "comment", "note"
  // Each of these five lists gains one entry per GetComment call, so index k of each describes the
  // same call.
  std::vector<size_t> comment_capacities;
  std::vector<std::string> comment_inputs;
  std::vector<bool> qty_focus_seen;
  std::vector<int> note_species_seen;
  std::vector<std::string> note_headers;
  // One entry per ShowPlacesTable call, holding the EntryBusy state seen at that moment.
  std::vector<bool> entry_busy_at_places;

  SightingDialogs Make(AppState& state, UiServices& ui, NationPicker& nations) {
    SightingDialogs d;
    d.Nations = &nations;
    d.GetDateEntry = [this](DateCodeType& code, DateRecType& record, uint8_t) {
      calls.push_back("date");
      // A refusal pops its answer, but an empty queue refuses without popping, so later calls keep
      // refusing.
      if (dates.empty() || !dates.front().accept) {
        if (!dates.empty()) dates.pop_front();
        return false;
      }
      DateAnswer a = dates.front();
      dates.pop_front();
      record = MakeDateRec(a.year, a.month, a.day);
      // The code is taken from the record MakeDateRec built, so code and record always agree.
      code = record.date_code;
      return true;
    };
    d.ShowPlacesTable = [this, &state] {
      calls.push_back("places");
      entry_busy_at_places.push_back(state.EntryBusy);
      int answer = places.empty() ? 0 : places.front();
      if (!places.empty()) places.pop_front();
      // Answer 2 sets CurPlace to 2 and returns true. Answer -1 sets CurPlace to 0 and still
      // returns true. Answer 0, or an empty queue, sets CurPlace to 0 and returns false.
      state.CurPlace = static_cast<int16_t>(answer > 0 ? answer : 0);
      return answer != 0;
    };
    d.GetComment = [this, &state](std::string& comment, size_t capacity, uint16_t& quantity) {
      calls.push_back("comment");
      comment_capacities.push_back(capacity);
      // Captured before any answer is applied, so tests see what the entry code passed in.
      comment_inputs.push_back(comment);
      qty_focus_seen.push_back(state.QtyFocusRequest);
      note_species_seen.push_back(state.NoteSpecies);
      if (comments.empty() || !comments.front().accept) {
        if (!comments.empty()) comments.pop_front();
        return false;
      }
      // Cut to the capacity the caller gave, so with capacity 5 the comment "Flock of ten" comes
      // back as "Flock".
      comment = comments.front().comment.substr(0, capacity);
      quantity = comments.front().quantity;
      comments.pop_front();
      return true;
    };
    d.EditFieldNote = [this, &state, &ui](int32_t& number, const std::string& title,
                                          const std::string& subtitle) {
      calls.push_back("note");
      note_headers.push_back(title + " | " + subtitle);
      // If the record already has a note, only the header is recorded and nothing is written.
      if (number != 0) return;
      NoteFile notes(ui, state.DataDir);
      // The note file is created the first time it is needed, so a test starts with none.
      if (!NoteFileExists(state.DataDir)) notes.CreateNoteFile();
      if (!notes.OpenNoteFile()) return;
      NoteRecType note;
      for (size_t k = 0; k < note_lines.size(); ++k) note.lines[k] = note_lines[k];
      // The number changes only if the write succeeds; otherwise the record keeps note 0.
      if (notes.WriteFieldNote(note)) number = note.number;
      notes.CloseNoteFile();
    };
    return d;
  }
};

class EntryRoadFixture : public ::testing::Test {
 protected:
  // Place numbers.
  static constexpr int kBackyard = 1, kCancun = 2, kLoose = 3, kHarris = 901, kTexas = 1351,
                       kUnitedStates = 1801, kMexico = 1802, kNorthAmericaPlace = 2251;

  void SetUp() override {
    // A result of 0 or less stops SetUp here, and the test then fails without running.
    ASSERT_GT(engine::IsamStart(0, 24), 0);
    ui.FormsReady = true;
    state.ProgDir = dir.path();
    state.DataDir = dir / "SET";
    std::filesystem::create_directories(state.DataDir);
    // Every slot is cleared first, so only the eight slots filled below hold places.
    for (int slot = 1; slot <= kPlaceSlots; ++slot) state.Places[slot] = EmptyPlace();
    // Levels are packed and sorted by name; numbers need not follow slots.
    Place(1, kBackyard, "Backyard", kHarris);
    Place(2, kCancun, "Cancun", kMexico);
    // This place has parent 0 and sits under no country or continent.
    Place(3, kLoose, "Loose End", 0);
    Place(901, kHarris, "Harris", kTexas);
    Place(1351, kTexas, "Texas", kUnitedStates);
    Place(1801, kMexico, "Mexico", kNorthAmericaPlace);
    Place(1802, kUnitedStates, "United States", kNorthAmericaPlace);
    Place(2251, kNorthAmericaPlace, "North America", 0);
    for (auto [code, name] : {std::pair{"US", "United States"}, std::pair{"MX", "Mexico"}}) {
      NationRecType nation;
      nation.code = code;
      nation.name = name;
      state.NationTable.push_back(nation);
    }
    state.StateNames[StateCodeIndex("TX")] = "Texas";
    // Runs after the state name is stored, so the index includes Texas.
    BuildStateIndex(state);

    int line = 0;
    for (const MasterRecType& record :
         {Family("Ducks"), Species(10, "Mallard"), Species(20, "Gadwall"),
          Species(30, "Common Pochard", false), Family("Hawks"), Species(40, "Bald Eagle")}) {
      // World line numbers run from 1 in the order shown. The NA list is appended with 0 instead.
      state.WorldList.Append(record, static_cast<int16_t>(++line));
      // Families always go to the NA list too. Common Pochard, with aba_species 0, is left out.
      if (record.IsFamily() || record.aba_species) state.NAList.Append(record, 0);
    }
    SetWorldMode(state);
    RefreshCounts(state);
    // Created once the state is complete, and left closed for the test to open.
    ASSERT_TRUE(sightings.CreateSightingFile());
  }
  void TearDown() override {
    // The file is closed before the engine stops.
    sightings.CloseSF();
    engine::IsamStop();
  }

  void Place(int slot, int number, const std::string& name, int parent) {
    PlaceRecType& place = state.Places[slot];
    place.place_number = static_cast<int16_t>(number);
    place.name = name;
    place.parent = static_cast<int16_t>(parent);
  }
  static MasterRecType Species(int number, const std::string& name, bool north_american = true) {
    MasterRecType record;
    record.species_number = static_cast<int16_t>(number);
    record.english_name = name;
    record.genus = "Genus";
    record.epithet = "epithet";
    record.aba_species = north_american ? 1 : 0;
    return record;
  }
  static MasterRecType Family(const std::string& name) {
    MasterRecType record;
    record.english_name = name;
    record.genus = "ORDER";
    record.epithet = "FAMILY";
    return record;
  }
  // Walks whichever list ListHead points to and returns null when the number is not there.
  // WorldNode below always walks the World list.
  SpeciesNode* Node(int species) {
    for (SpeciesNode* node = state.ListHead; node; node = node->next)
      if (node->record.species_number == species) return node;
    return nullptr;
  }
  SpeciesNode* WorldNode(int species) {
    for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
      if (node->record.species_number == species) return node;
    return nullptr;
  }

  // Every record of the sighting file in record-number order.
  std::vector<SightingRecType> Records() {
    std::vector<SightingRecType> records;
    EXPECT_TRUE(sightings.OpenSF());
    const int32_t last = engine::FileLen(sightings.SightFile());
    // Starts at record 1, so record 0 is never read, and stops before FileLen.
    for (int32_t ref = 1; ref < last; ++ref) {
      uint8_t bytes[kSightingRecSize];
      engine::GetRec(sightings.SightFile(), ref, bytes);
      // Only records that read without error and whose first four bytes are zero are unpacked; all
      // others are skipped.
      if (engine::IsamOK && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 0)
        records.push_back(UnpackSighting(bytes));
    }
    sightings.CloseSF();
    return records;
  }
  // Whether the note file holds note `number`.
  bool NoteExists(int32_t number) {
    if (!NoteFileExists(state.DataDir)) return false;
    ScriptedUi quiet;  // a missing note is reported; that is not the test's business
    NoteFile notes(quiet, state.DataDir);
    if (!notes.OpenNoteFile()) return false;
    NoteRecType note;
    uint16_t count = 0;
    // Only whether the note was found matters here, so the count read back is not used.
    const bool found = notes.ReadFieldNote(note, number, count);
    notes.CloseNoteFile();
    return found;
  }

  // The record numbers index `key` finds for the record's key text.
  std::vector<int32_t> FindByKey(int key, const SightingRecType& record) {
    std::string text;
    // The key text comes from the same routine that builds the file's keys, so it matches what is
    // stored.
    BuildSightingKey(record, key, text);
    std::vector<int32_t> found;
    EXPECT_TRUE(sightings.OpenSF());
    int32_t ref = 0;
    engine::IsamKeyStr k = text;
    engine::FindKey(sightings.SightFile(), key, ref, k);
    // Collects record numbers while the key equals the text exactly, and stops at the first
    // different key or engine error.
    while (engine::IsamOK && k == text) {
      found.push_back(ref);
      engine::NextKey(sightings.SightFile(), key, ref, k);
    }
    sightings.CloseSF();
    return found;
  }

  TempDir dir;
  AppState state;
  ScriptedUi ui;
  ScriptedNationPicker nations;
  // Declared after dir, so the temporary folder exists before this path is built from it.
  SightingFile sightings{ui, (dir / "SET" / file_names::kSightings).string()};
};

}  // namespace quillo::test
