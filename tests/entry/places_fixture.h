#pragma once
#include <functional>
// A small places table and a places editor with scripted dialogs.
#include <deque>
#include <memory>
#include <set>
#include <string>

#include "core/app_state.h"
#include "core/files/places_file.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/rules/place_helpers.h"
#include "core/rules/place_levels.h"
#include "entry/places_editor.h"
#include "tests/support/scripted_nation_picker.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo::test {

class PlacesFixture {
 public:
  PlacesFixture() {
    for (int slot = 1; slot <= kPlaceSlots; ++slot) state.Places[slot] = EmptyPlace();
    for (int k = 1; k <= kStateCount; ++k) state.StateNames[k] = "State " + std::to_string(k);
    state.StateNames[20] = "Massachusetts";
    state.StateNames[33] = "Nunavut";
    state.StateNames[3] = "Arizona";
    state.DataDir = dir.path();
    ui.FormsReady = true;
  }

  // Adds a place at `level` as the editor would (lowest free number, level
  // sorted) and returns its number.
  int Put(int level, const std::string& name, int parent = 0, int32_t note = 0) {
    int number = LowestUnusedPlaceNumber(state.Places, level);
    int slot = LevelFirstSlot(level) + FilledSlotCount(state.Places, level);
    PlaceRecType place = EmptyPlace();
    place.place_number = static_cast<int16_t>(number);
    place.name = name;
    place.parent = static_cast<int16_t>(parent);
    place.note_number = note;
    state.Places[slot] = place;
    SortLevel(state.Places, level);
    return number;
  }

  const PlaceRecType& Place(int number) const {
    return state.Places[FindPlace(state.Places, number)];
  }

  // Whether "PLACES.QLO" holds the table as it stands, byte for byte.
  bool FileHoldsTable() const {
    std::string bytes;
    return ReadWholeFile(dir / file_names::kPlaces, bytes) &&
           bytes == PlacesFileBytes(state.Places);
  }

  PlacesEditor& Editor() {
    if (!editor) {
      PlacesEditorHooks hooks;
      hooks.GetPlaceName = [this](const std::string& initial) {
        asked_names.push_back(initial);
        std::string answer = names.empty() ? std::string() : names.front();
        if (!names.empty()) names.pop_front();
        return answer;
      };
      hooks.ShowPlaceLinkage = [this] { linkage_shown.push_back(state.LinkChain); };
      hooks.SightingsNamePlace = [this](int n) {
        if (sightings_unknown) return PlaceUse::kUnknown;
        return sighted.count(n) ? PlaceUse::kUsed : PlaceUse::kUnused;
      };
      hooks.EditFieldNote = [this](int32_t& note, bool& deleted, const std::string& title) {
        note_titles.push_back(title);
        if (note == 0) note = next_note;
        deleted = delete_note;
      };
      hooks.AcceptChoice = accept;
      editor = std::make_unique<PlacesEditor>(state, ui, picker, hooks);
      editor->Open();
    }
    return *editor;
  }

  // Shows the place's page and selects its cell.
  void Select(int number) {
    PlacesEditor& e = Editor();
    int slot = FindPlace(state.Places, number);
    e.ChangeTab(LevelOfSlot(slot) - 1);  // also shows places Put since
    int k = slot - e.PageStart() + 1;
    e.SelectCell(PlacesEditor::ColumnOfPosition(k), PlacesEditor::RowOfPosition(k));
  }

  TempDir dir;
  AppState state;
  ScriptedUi ui;
  ScriptedNationPicker picker;
  std::unique_ptr<PlacesEditor> editor;

  std::deque<std::string> names;
  std::vector<std::string> asked_names;
  // The caller's own check of a chosen place (none when empty); set before Editor().
  std::function<bool(int place_number)> accept;
  std::vector<PlaceChainType> linkage_shown;
  std::set<int> sighted;
  bool sightings_unknown = false;
  std::vector<std::string> note_titles;
  int32_t next_note = 77;
  bool delete_note = false;
};

}  // namespace quillo::test
