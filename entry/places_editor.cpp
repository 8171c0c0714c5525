/*
 * Drives the places window over state.Places, where each level has its own block of slots, packed
 * from its start, and shown as one page. The editor keeps a page of cells filled from the current
 * level, a number-to-slot index rebuilt whenever the table may have changed, a type-ahead search
 * over the cells' upper-cased names, and a linking mode that sets a place's parent to one chosen
 * on a higher page. Every change goes through TableChanged, which saves, rebuilds the index and
 * refills the page, in that order. Hooks supply name entry, note editing, sighting checks and the
 * linkage display; an unset hook skips its step, except the sighting check, which then searches
 * the sighting file itself.
 */
#include "entry/places_editor.h"

#include <algorithm>
#include <utility>

#include "core/files/places_file.h"
#include "core/files/states.h"
#include "core/rules/geography.h"
#include "core/rules/place_helpers.h"
#include "core/rules/place_linkage.h"
#include "core/rules/regions.h"
#include "core/rules/zlist.h"
#include "core/text/cp1252.h"
#include "core/text/text_helpers.h"
#include "entry/field_note_editor.h"
#include "entry/name_entry.h"

namespace quillo {

namespace {

constexpr char kLinkUpward[] = "Can't link to this page - you must link upward!";
constexpr char kStateRequired[] = "Please assign to a STATE or Place linked to a STATE";

// A letter of Windows-1252 once upper-cased: A-Z, the accented capitals and
// the capitals of the 0x80 row.
bool IsUpperLetter(unsigned char ch) {
  if (ch >= 'A' && ch <= 'Z') return true;
  if (ch == 0x8A || ch == 0x8C || ch == 0x8E || ch == 0x9F) return true;
  return ch >= 0xC0 && ch != 0xD7 && ch != 0xF7 && ch != 0xDF;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  // An empty prefix matches every text, and a text shorter than the prefix never matches.
  return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::function<void(int32_t&, bool&, const std::string&)> PlaceNoteEditor(
    AppState& state, UiServices& ui, FieldNoteView& view, const ReportServices* reports) {
  // The function keeps references to state, ui and view, so they must outlive it.
  return [&state, &ui, &view, reports](int32_t& note_number, bool& deleted,
                                       const std::string& title) {
    bool clear = false, created = false;
    int32_t number = note_number;
    // The editor works on a copy: the caller's number changes only after a note that was not
    // cleared.
    EditFieldNote(state, ui, view, number, clear, created, title, std::string(), nullptr, reports);
    deleted = clear;
    if (!clear) note_number = number;
  };
}

bool IsStatesOnlyNation(const std::string& name) {
  return name == "United States" || name == "US-Hawaii" || name == "Canada";
}

std::string LinkTargetRefusal(const PlaceRecType& target, int target_slot, int link_level) {
  // Links go upward only, whatever page the target was chosen on.
  if (LevelOfSlot(target_slot) <= link_level) return kLinkUpward;
  if (!target.name.empty() && target.name[0] == '[')
    return "Can't link to special \"[xxxx]\" type continents";
  if (target.name == kZListPlaceName) return "Can't link to Z-LIST special Place";
  // Only states may hang directly under these nations.
  if (link_level != 4 && IsStatesOnlyNation(target.name)) return kStateRequired;
  return std::string();
}

PlacesEditor::PlacesEditor(AppState& state, UiServices& ui, NationPicker& nations,
                           PlacesEditorHooks hooks)
    : state_(state), ui_(ui), nations_(nations), hooks_(std::move(hooks)), cells_(450) {
  // The saved start page is a tab index 0-5; clamped and plus one it is a level 1-6.
  level_ = std::clamp<int>(state_.Options.PlaceSelectPage, 0, 5) + 1;
  // The index comes before the page, since the filter test walks parents through it.
  RebuildSlotIndex();
  FillPlacesPage();
}

void PlacesEditor::Open() {
  // Each opening starts with no current place, no typed text and no link left from before.
  state_.CurPlace = 0;
  ClearSearch();
  EndLink();
  // Other windows may have changed the table since the last opening.
  RebuildSlotIndex();
  level_ = std::clamp<int>(state_.Options.PlaceSelectPage, 0, 5) + 1;
  selected_column_ = selected_row_ = 0;
  FillPlacesPage();
}

void PlacesEditor::OpenAt(int place_number) {
  Open();
  const int slot = SlotOfNumber(place_number);
  const int level = LevelOfSlot(slot);
  // A number with no slot leaves the opening as Open made it.
  if (level == 0) return;
  // The start page option stays: only this opening shows the place's page.
  if (level != level_) {
    level_ = level;
    FillPlacesPage();
  }
  SelectSlot(slot);
}

void PlacesEditor::Close() {
  // Closing in the middle of a link cancels it, with its message.
  if (linking_) CancelLink();
  ClearSearch();
  // Each change was written as it was made; one whose save failed is tried
  // again now.
  if (state_.PlacesChanged) SaveTable();
}

void PlacesEditor::SaveTable() {
  // A save that failed (the user cancelled its retry) stays pending: the
  // table is saved again at the close, the data-set switch or the program's
  // end.
  if (SavePlaces(state_, ui_)) state_.PlacesChanged = false;
  // The state index is rebuilt even after a failed save, so it follows the table in memory.
  BuildStateIndex(state_);
}

// ---- The page ----

void PlacesEditor::RebuildSlotIndex() {
  // Zero stands for no slot.
  slot_of_number_.fill(0);
  // As FindPlace: the first slot at or above the number's own level block.
  for (int slot = kPlaceSlots; slot >= 1; --slot) {
    int n = state_.Places[slot].place_number;
    // Numbers outside 1..kPlaceSlots are left out; SlotOfNumber searches for them.
    if (n < 1 || n > kPlaceSlots) continue;
    if (slot >= LevelFirstSlot(LevelOfSlot(n))) slot_of_number_[n] = static_cast<int16_t>(slot);
  }
}

int PlacesEditor::SlotOfNumber(int n) const {
  if (n >= 1 && n <= kPlaceSlots) return slot_of_number_[n];
  // Numbers outside the array are searched for each time instead of being looked up.
  return FindPlace(state_.Places, n);
}

bool PlacesEditor::UnderFilter(int slot) const {
  // With a filter on, a continent slot is never shown as inside it.
  if (slot < 1 || slot > LevelLastSlot(5)) return false;
  // The slot's own chain upward, one place a level; a loop in a damaged
  // table ends after six steps.
  for (int steps = 0; slot != 0 && steps < kPlaceLevels; ++steps) {
    if (state_.Places[slot].place_number == state_.PlaceFindNumber) return true;
    // The walk also ends when a parent has no slot, which makes slot zero.
    slot = SlotOfNumber(state_.Places[slot].parent);
  }
  return false;
}

void PlacesEditor::FillPlacesPage() {
  if (level_ < 1 || level_ > kPlaceLevels) {
    ui_.ShowMess("Bad page in LoadPlacesGrid");
    return;
  }
  const int first = PageStart();
  filled_ = FilledSlotCount(state_.Places, level_);
  const int size = PageSize();
  for (int k = 0; k < static_cast<int>(cells_.size()); ++k) {
    PlaceCell& cell = cells_[static_cast<size_t>(k)];
    // Each cell is reset first, so cells past the filled places or the page size show empty.
    cell = PlaceCell{};
    if (k >= size || k >= filled_) continue;
    const PlaceRecType& place = state_.Places[first + k];
    cell.filled = true;
    // "! " marks a place with a field note; two blanks keep the names aligned.
    cell.text = (place.note_number != 0 ? "! " : "  ") + place.name;
    // Upper-cased once here, so each typed character compares against it without converting again.
    cell.upper_name = UpperCp1252(place.name);
    cell.in_filter = !FilterOn() || UnderFilter(first + k);
  }
  ++page_revision_;
}

const PlaceCell& PlacesEditor::Cell(int column, int row) const {
  static const PlaceCell kNone;
  // An out-of-range cell gets a shared empty cell rather than an index past cells_.
  if (column < 0 || column >= kColumns || row < 0 || row >= kRows) return kNone;
  return cells_[static_cast<size_t>(CellOffset(column, row))];
}

int PlacesEditor::SlotAt(int column, int row) const {
  if (column < 0 || column >= kColumns || row < 0 || row >= kRows) return 0;
  int offset = CellOffset(column, row);
  // A cell inside the page but past the filled places answers 0, the empty-cell answer callers
  // test for.
  if (offset >= filled_ || offset >= PageSize()) return 0;
  return PageStart() + offset;
}

void PlacesEditor::SelectCell(int column, int row) {
  selected_column_ = std::clamp(column, 0, kColumns - 1);
  selected_row_ = std::clamp(row, 0, kRows - 1);
}

void PlacesEditor::UserSelectCell(int column, int row) {
  // Clicking the cell already selected keeps the typed text.
  if (column == selected_column_ && row == selected_row_) return;
  SelectCell(column, row);
  ClearSearch();
}

void PlacesEditor::SelectSlot(int slot) {
  // Positions are 1-based: the page's first slot is position 1; a slot off this page leaves the
  // selection as it was.
  int k = slot - PageStart() + 1;
  if (k < 1 || k > PageSize()) return;
  SelectCell(ColumnOfPosition(k), RowOfPosition(k));
}

std::string PlacesEditor::ChainText(int slot) const {
  PlaceChainType chain = MakePlaceChain(state_.Places, slot);
  std::string text;
  bool named = false;
  for (int level = 1; level <= kPlaceLevels; ++level) {
    if (chain[level] != 0) {
      if (named) text += " - ";
      text += state_.Places[chain[level]].name;
      named = true;
    } else {
      // With only levels 1 and 4 named the text is "Site - [] - [] - State - [] - []"; an empty
      // level before the first name gives " [] - " instead.
      text += named ? " - []" : " [] - ";
    }
  }
  return text;
}

std::string PlacesEditor::Caption() const {
  if (linking_)
    return "LINKING  ~  " + link_name_ + " ~ Double-click the target Place or press Enter on it";
  std::string caption = std::string("Places ::: ") + PlaceLevelNames[level_];
  int slot = SelectedSlot();
  // With an empty cell selected the caption shows only the page and the filter text.
  if (slot == 0) return caption + state_.PlaceFindText;
  return caption + " ::: " + ChainText(slot) + state_.PlaceFindText +
         " ::: " + std::to_string(state_.Places[slot].place_number);
}

void PlacesEditor::TableChanged() {
  // The highlight moves to the place added or renamed; what was typed
  // before no longer names it.
  ClearSearch();
  state_.PlacesChanged = true;
  // Written at once, so that what the table shows is what is stored, even
  // should the program be killed or the power go while the window is open.
  SaveTable();
  // Add and Edit sort the level, which can move slots, so the index is rebuilt before the page is
  // filled.
  RebuildSlotIndex();
  FillPlacesPage();
}

// ---- Pages ----

bool PlacesEditor::ChangeTab(int tab) {
  if (tab < 0 || tab >= kPlaceLevels) {
    ui_.ShowMess("Error - PlacePageSet - " + std::to_string(tab));
    return false;
  }
  // While linking, the linked place's own page and lower pages stay closed.
  if (linking_ && tab + 1 <= link_level_) {
    ui_.ShowMess(kLinkUpward);
    return false;
  }
  level_ = tab + 1;
  ClearSearch();
  selected_column_ = selected_row_ = 0;
  // The page chosen becomes the start page for later openings.
  state_.Options.PlaceSelectPage = static_cast<uint8_t>(tab);
  FillPlacesPage();
  return true;
}

void PlacesEditor::NextPage() {
  // Level 6 gives tab 0, wrapping to the site page; level 1 gives tab 1, the city page.
  ChangeTab(level_ % kPlaceLevels);
}

void PlacesEditor::PreviousPage() {
  // Level 1 gives tab 5, the continent page; level 3 gives tab 1, the city page.
  ChangeTab((level_ + kPlaceLevels - 2) % kPlaceLevels);
}

// ---- Choosing ----

PlacesOutcome PlacesEditor::Choose() {
  if (search_unmatched_) {
    // The highlighted place is not the one typed: choosing it would record
    // a sighting at a place the user never meant.
    RefuseUnmatched();
    return PlacesOutcome::kStay;
  }
  int slot = SelectedSlot();
  if (slot == 0) {
    // An empty cell is highlighted: OK and Enter say why nothing happens.
    const std::string page = PlaceLevelNames[level_];
    if (filled_ == 0) {
      ui_.ShowMess("The " + page +
                   " page has no places yet.\n\rChoose a place on another page, "
                   "or add one with Add.");
    } else {
      ui_.ShowMess(
          "No place is highlighted.\n\rChoose a place: click it, or type the start "
          "of its name.");
    }
    return PlacesOutcome::kStay;
  }
  if (linking_) {
    // In linking mode the choice is the link's target and the window stays open.
    ChooseLinkTarget(slot);
    return PlacesOutcome::kStay;
  }
  const PlaceRecType& place = state_.Places[slot];
  if (hooks_.AcceptChoice && !hooks_.AcceptChoice(place.place_number)) {
    // The next name typed starts a search of its own, not one behind the
    // name refused.
    ClearSearch();
    state_.CurPlace = 0;
    return PlacesOutcome::kStay;
  }
  state_.CurPlace = place.place_number;
  // Browsing, criteria and the Z-LIST may take any place.
  if (!state_.EntryBusy && !state_.PlacesFromEditor) return PlacesOutcome::kCloseOk;
  if (IsContinentName(place.name)) {
    ui_.ShowInfo(
        "Can't assign sightings to a Continent. Choose a Nation or lower.\n\rAdd a Nation, if "
        "necessary.\n\rFor US or Canada, choose a State or lower.");
  } else if (place.name == kZListPlaceName) {
    ui_.ShowMess("Can't assign to Z-LIST special Place");
  } else if (IsStatesOnlyNation(place.name)) {
    ui_.ShowMess(kStateRequired);
  } else {
    return PlacesOutcome::kCloseOk;
  }
  // A refused place leaves the window open with nothing chosen and no typed text.
  ClearSearch();
  state_.CurPlace = 0;
  return PlacesOutcome::kStay;
}

PlacesOutcome PlacesEditor::Cancel() {
  if (linking_) {
    CancelLink();
    return PlacesOutcome::kStay;
  }
  state_.CurPlace = 0;
  return PlacesOutcome::kCloseCancel;
}

PlacesOutcome PlacesEditor::Escape() {
  // The first Esc clears the typed text; only a second one cancels.
  if (!search_.empty()) {
    ClearSearch();
    return PlacesOutcome::kStay;
  }
  return Cancel();
}

// ---- Add, rename, delete ----

bool PlacesEditor::BlankPlaceName(const std::string& name) {
  if (!TrimBlanks(name).empty()) return false;
  ui_.ShowMess(BlankPlaceNameMessage());
  return true;
}

void PlacesEditor::Add() {
  const int first = PageStart();
  // The level is packed from its first slot, so a full page means no free slot for the new place.
  if (filled_ >= PageSize()) {
    ui_.ShowMess("This table full - can't add.");
    return;
  }
  const int number = LowestUnusedPlaceNumber(state_.Places, level_);
  if (number == 0) {
    // Every number is taken by a slot that is not packed with the others.
    ui_.ShowMess("This table full - can't add.");
    return;
  }
  std::string name, code;
  // The nation page takes a name and code from the nation picker instead of typed text.
  if (level_ == 5) {
    std::string continent = "Eurasia";
    if (!nations_.SelectNation(continent, code, name)) return;
    // A nation already on the page is refused.
    if (IsNationPlace(state_, name)) {
      ui_.ShowMess(name + " is already in the table");
      return;
    }
  } else {
    name = hooks_.GetPlaceName ? hooks_.GetPlaceName(std::string()) : std::string();
    // The name is cut to the table's length before any check, so the checks see what is stored.
    name = name.substr(0, kPlaceNameMax);
    if (name.empty()) return;
    if (BlankPlaceName(name)) return;
    // Kept as a comment is: a letter left out at an end (an emoji) leaves
    // no blank behind.
    name = TrimBlanks(name);
    if (level_ == 4 && IsStateName(state_, name)) {
      // A system state name is refused, except Nunavut when the state page does not hold it yet.
      bool nunavut_missing = true;
      for (int slot = first; slot < first + filled_; ++slot)
        if (state_.Places[slot].name == "Nunavut") nunavut_missing = false;
      if (!(name == "Nunavut" && nunavut_missing)) {
        ui_.ShowMess("This system-defined state is already in the table");
        return;
      }
    }
    // The whole level block is checked, not just its filled part.
    for (int slot = first; slot <= LevelLastSlot(level_); ++slot) {
      if (!state_.Places[slot].Empty() && state_.Places[slot].name == name) {
        ui_.ShowMess("There is already a Place by that name in this table");
        return;
      }
    }
  }
  // The new place goes after the last filled one; sorting then moves it, so it is found again by
  // number.
  const int slot = first + filled_;
  PlaceRecType place = EmptyPlace();
  place.place_number = static_cast<int16_t>(number);
  place.note_number = 0;
  place.name = name;
  place.parent = 0;
  state_.Places[slot] = place;
  // A new nation is linked to its continent by the code the picker returned.
  if (level_ == 5) AutoLinkContinent(state_, ui_, slot, code);
  SortLevel(state_.Places, level_);
  TableChanged();
  SelectSlot(SlotOfNumber(number));
  // A city, county or state added during a link is remembered, so that CompleteLink can remind the
  // user to link it.
  if (linking_ && level_ < 5) {
    added_during_link_ = name;
    added_during_link_flag_ = true;
  }
}

void PlacesEditor::Edit() {
  if (filled_ == 0) return;
  const int slot = SelectedSlot();
  if (slot == 0) return;
  PlaceRecType& place = state_.Places[slot];
  // Continents, nations and system states are not renamed here.
  if (level_ == 6) {
    ui_.ShowMess("Can't edit Continent Places");
    return;
  }
  if (level_ == 5) {
    ui_.ShowMess("Can't edit Nations");
    return;
  }
  if (level_ == 4 && IsStateName(state_, place.name)) {
    ui_.ShowMess("Can't edit system defined State");
    return;
  }
  std::string name = hooks_.GetPlaceName ? hooks_.GetPlaceName(place.name) : std::string();
  name = name.substr(0, kPlaceNameMax);
  if (name.empty() || BlankPlaceName(name)) return;
  name = TrimBlanks(name);
  const int number = place.place_number;
  // The trips at this place follow the new name; a trip log that cannot be
  // rewritten keeps the old one, so no trip loses its place.
  std::string error;
  // The trip log is rewritten before the table changes, so a failure leaves both with the old
  // name.
  if (name != place.name &&
      !RenamePlaceInTrips(state_.DataDir, number, place.name, name, &error, state_.SaveFileCalls)) {
    ui_.ShowMess(error + "\n\rThe trips at " + place.name + " could not take the new name, so " +
                 place.name + " keeps its name.");
    return;
  }
  place.name = name;
  // The rename can move the place within its level, so it is found again by number.
  SortLevel(state_.Places, level_);
  TableChanged();
  SelectSlot(SlotOfNumber(number));
}

void PlacesEditor::Delete() {
  const int slot = SelectedSlot();
  if (slot == 0) return;
  // A copy, because the slots below shift over this one.
  const PlaceRecType place = state_.Places[slot];
  if (IsContinentName(place.name) || (level_ == 4 && IsStateName(state_, place.name))) {
    ui_.ShowMess("Can't delete a system defined continent or state");
    return;
  }
  if (level_ == 5 && IsStatesOnlyNation(place.name)) {
    ui_.ShowMess("Can't delete a system-defined nation (US, CA, US-HI)");
    return;
  }
  bool has_children = false;
  // Children are looked for across every level, by parent number.
  for (int other = 1; other <= kPlaceSlots; ++other)
    if (!state_.Places[other].Empty() && state_.Places[other].parent == place.place_number)
      has_children = true;
  if (has_children) {
    ui_.ConfirmNoDefault = true;
    if (!ui_.Confirm("Other Places linked to this one - OK to DELETE?")) return;
  }
  PlaceUse sightings = hooks_.SightingsNamePlace
                           ? hooks_.SightingsNamePlace(place.place_number)
                           : SightingsNamePlace(state_, ui_, place.place_number);
  // An unknown answer stops the delete as a used place would.
  if (sightings == PlaceUse::kUnknown) return;
  if (sightings == PlaceUse::kUsed) {
    ui_.ShowMess("Sightings assigned to this Place - can't delete it.");
    return;
  }
  // Checklist slots are numbered from 1.
  for (int k = 1; k <= kCheckSlotCount; ++k) {
    if (state_.CheckSlots[k].place_number != 0 &&
        state_.CheckSlots[k].place_number == place.place_number) {
      ui_.ShowMess("This Place used as Checklist - can't delete it.");
      return;
    }
  }
  // The next Add at this level takes the number back, so whatever still
  // names it would quietly name the new place.
  std::string warning;
  const int trips = TripsNamingPlace(state_.DataDir, place.place_number);
  if (trips == 1) warning += "1 trip of the Trip Log names this Place.\n\r";
  if (trips > 1) warning += std::to_string(trips) + " trips of the Trip Log name this Place.\n\r";
  if (place.note_number != 0) warning += "Its Field Note will belong to no Place.\n\r";
  // The closing line about the number is added only when there was something to warn of.
  if (!warning.empty()) warning += "Its number goes to the next Place added here.\n\r\n\r";
  ui_.ConfirmNoDefault = true;
  if (!ui_.Confirm(warning + "OK to DELETE " + place.name + "?")) return;

  // Children are unlinked, with parent 0, not deleted.
  for (int other = 1; other <= kPlaceSlots; ++other)
    if (!state_.Places[other].Empty() && state_.Places[other].parent == place.place_number)
      state_.Places[other].parent = 0;
  const int last = PageStart() + filled_ - 1;
  // The block stays packed: deleting slot first+2 of 5 filled moves first+3 and first+4 down one
  // and clears first+4.
  for (int s = slot; s < last; ++s) state_.Places[s] = state_.Places[s + 1];
  state_.Places[last] = PlaceRecType{};  // number, note, name and parent all cleared
  if (state_.PlaceFindNumber == place.place_number) {
    // The filter must not pass to the next place that takes the number.
    state_.PlaceFindNumber = 0;
    state_.PlaceFindText.clear();
  }
  TableChanged();
}

// ---- Show, note, filter ----

void PlacesEditor::See() {
  const int slot = SelectedSlot();
  if (slot == 0) return;
  // The current place and its chain are set for the linkage display the hook shows.
  state_.CurPlace = state_.Places[slot].place_number;
  PlaceChain(state_, slot);
  if (hooks_.ShowPlaceLinkage) hooks_.ShowPlaceLinkage();
}

void PlacesEditor::Note() {
  const int slot = SelectedSlot();
  if (slot == 0) {
    ui_.ShowMess(" That Place is empty - Field Note");
    return;
  }
  if (!hooks_.EditFieldNote) return;
  PlaceRecType& place = state_.Places[slot];
  state_.CurPlace = place.place_number;
  state_.NotePlace = 0;  // a place's note has no species
  int32_t note = place.note_number;
  bool deleted = false;
  hooks_.EditFieldNote(note, deleted, place.name);
  // A deleted note leaves the place with note number 0; the table is saved even when nothing
  // changed.
  place.note_number = deleted ? 0 : note;
  TableChanged();
}

void PlacesEditor::Filter() {
  const int slot = SelectedSlot();
  if (slot == 0) return;
  const PlaceRecType& place = state_.Places[slot];
  if (level_ == 1) {
    ui_.ShowMess("Can't filter with a Site");
    return;
  }
  if (!place.name.empty() && place.name[0] == '[') {
    ui_.ShowMess("Can't filter on \"[...]\" special Places");
    return;
  }
  // Filtering on the place already filtered turns the filter off.
  if (state_.PlaceFindNumber == place.place_number) {
    state_.PlaceFindNumber = 0;
    state_.PlaceFindText.clear();
  } else {
    state_.PlaceFindNumber = place.place_number;
    // The filter text shown in the caption is cut to 22 characters.
    state_.PlaceFindText = ("  ! " + place.name).substr(0, 22);
    if (place.name == "North America") {
      ui_.ShowMess("Filtering on AOU North America");
      ui_.ShowMess("To filter on ABA North America select US or Canada");
    }
  }
  FillPlacesPage();
}

// ---- Type-ahead ----

bool PlacesEditor::TypeCharacter(unsigned char ch) {
  // Upper-cased so it compares with the cells' cached upper-case names.
  const unsigned char upper = UpperCp1252(ch);
  const bool accepted = IsUpperLetter(upper) || (upper >= '0' && upper <= '9') || upper == ' ' ||
                        upper == '\'' || upper == '-' || upper == '.';
  if (!accepted) return false;
  // Past kSearchMax a character is accepted but not added; the search runs again all the same.
  if (static_cast<int>(search_.size()) < kSearchMax) search_ += static_cast<char>(upper);
  Search();
  return true;
}

void PlacesEditor::Backspace() {
  if (!search_.empty()) search_.pop_back();
  Search();
}

void PlacesEditor::Search() {
  // Only the page's own cells are looked at: their names are upper-cased
  // once, when the page is filled.
  const int run = std::min(filled_, PageSize());
  for (int k = 1; k <= run; ++k) {
    if (StartsWith(cells_[static_cast<size_t>(k - 1)].upper_name, search_)) {
      SelectCell(ColumnOfPosition(k), RowOfPosition(k));
      search_unmatched_ = false;
      return;
    }
  }
  // An empty search counts as matched; after it is cleared with Backspace, the first cell is
  // selected.
  search_unmatched_ = !search_.empty();
}

std::string PlacesEditor::NoMatchText() const {
  static constexpr std::array<const char*, kPlaceLevels + 1> kOnePlace = {
      "", "site", "city", "county", "state", "nation", "continent"};
  if (!search_unmatched_) return std::string();
  // Indexed by level; the empty entry at 0 is never used.
  return std::string("No ") + kOnePlace[static_cast<size_t>(level_)] + " begins with " + search_;
}

int PlacesEditor::MatchOnOtherPage() const {
  if (search_.empty()) return 0;
  for (int level = 1; level <= kPlaceLevels; ++level) {
    // A link goes upward only: the pages it may not show offer nothing.
    if (level == level_ || (linking_ && level <= link_level_)) continue;
    const int first = LevelFirstSlot(level);
    const int filled = FilledSlotCount(state_.Places, level);
    // The first match in level order and slot order is the one offered.
    for (int slot = first; slot < first + filled; ++slot)
      if (StartsWith(UpperCp1252(state_.Places[slot].name), search_)) return slot;
  }
  return 0;
}

void PlacesEditor::RefuseUnmatched() {
  const std::string none = NoMatchText() + ".";
  const int other = MatchOnOtherPage();
  if (other == 0) {
    ui_.ShowMess(none + "\n\rBackspace or Esc clears the typed text.");
    return;
  }
  const int level = LevelOfSlot(other);
  const std::string page = PlaceLevelNames[static_cast<size_t>(level)];
  if (!ui_.Confirm(none + "\n\r" + state_.Places[other].name + " on the " + page +
                   " page does.\n\rShow the " + page + " page?"))
    return;
  const std::string typed = search_;
  // ChangeTab clears the typed text, so it is saved first, put back, and searched again on the new
  // page.
  if (!ChangeTab(level - 1)) return;
  search_ = typed;
  Search();
}

// ---- Linking ----

void PlacesEditor::Link() {
  StartLink();
}

bool PlacesEditor::WarnRelink(const PlaceRecType& place) {
  const int parent_slot = SlotOfNumber(place.parent);
  const std::string parent_name = parent_slot != 0 ? state_.Places[parent_slot].name : "";
  ui_.ShowAttention("\n\rW A R N I N G\n\r\n\r" + place.name + " is already linked to \n\r" +
                    parent_name +
                    "\n\r\n\rChanging this linkage will change the\n\rmeaning of any sighting "
                    "records linked to\n\r" +
                    place.name + "\n\r\n\rThe next message will ask permission to link.");
  ui_.ConfirmNoDefault = true;
  return ui_.Confirm("OK to change linkage?");
}

void PlacesEditor::StartLink() {
  if (linking_) return;
  const int slot = SelectedSlot();
  if (slot == 0) return;
  const PlaceRecType& place = state_.Places[slot];
  if (place.name == kZListPlaceName) {
    ui_.ShowMess("Can't link this place");
    return;
  }
  // A place that already has a parent is relinked only after the warning and a yes.
  if (place.parent != 0 && !WarnRelink(place)) return;
  if (level_ == 6) {
    ui_.ShowMess("You can't link a Continent - what would you link it to?");
    return;
  }
  link_number_ = place.place_number;
  link_level_ = level_;
  link_name_ = place.name;
  added_during_link_.clear();
  added_during_link_flag_ = false;
  linking_ = true;
  ui_.ShowAttention("\n\rYou are LINKING " + link_name_ +
                    "\n\r\n\rGo to the target Place you want to link " + link_name_ +
                    " to.\n\r\n\r(If you need to add the target Place, use Add to do so.)\n\r\n\r"
                    "Then double-click the target Place, or highlight it and press Enter."
                    "\n\r\n\rThe linkage operation will then "
                    "be complete.");
  // The current place stays cleared until a target is chosen.
  state_.CurPlace = 0;
  // ChangeTab takes a tab index, so passing the level shows the page one level up.
  ChangeTab(level_);  // one level up
}

void PlacesEditor::ChooseLinkTarget(int slot) {
  const PlaceRecType& target = state_.Places[slot];
  state_.CurPlace = target.place_number;
  const std::string refusal = LinkTargetRefusal(target, slot, link_level_);
  if (!refusal.empty()) {
    ui_.ShowMess(refusal);  // the link goes on: another target may be chosen
  } else {
    CompleteLink();
  }
}

void PlacesEditor::CompleteLink() {
  // Saved before EndLink clears the link fields.
  const std::string added = added_during_link_flag_ ? added_during_link_ : std::string();
  const bool was_added = added_during_link_flag_;
  const int16_t link_number = link_number_;
  EndLink();
  const int link_slot = SlotOfNumber(link_number);
  // CurPlace holds the target's number set by ChooseLinkTarget; the linked place is found again by
  // number, since an Add during the link may have moved slots.
  if (state_.CurPlace > 0 && link_slot != 0) {
    state_.Places[link_slot].parent = state_.CurPlace;
    TableChanged();
  }
  // The chain is built for the linked place so the linkage display shows the result.
  PlaceChain(state_, link_slot);
  if (hooks_.ShowPlaceLinkage) hooks_.ShowPlaceLinkage();
  if (was_added) ui_.ShowMess("Now click Link to link the target Place you just added - " + added);
}

void PlacesEditor::CancelLink() {
  state_.CurPlace = 0;
  EndLink();
  ui_.ShowMess("Linkage operation canceled");
}

void PlacesEditor::EndLink() {
  // Every link field is cleared, so a later StartLink begins afresh.
  linking_ = false;
  link_number_ = 0;
  link_level_ = 0;
  link_name_.clear();
  added_during_link_.clear();
  added_during_link_flag_ = false;
}

}  // namespace quillo
