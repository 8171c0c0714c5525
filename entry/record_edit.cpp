/*
 * Implements the sighting record editor. The constructor copies the record into a working copy,
 * resets the caller's flags and builds the panel texts. Each Edit method opens one dialog through
 * a hook, changes the working copy only when that dialog is accepted, and sets its own flag plus
 * EditChanged. EditSightingRecord runs the editor in the window and copies the working copy back
 * only on Finished. A cancelled run leaves the record as it was, though the flags still show the
 * edits made before cancelling.
 */
#include "entry/record_edit.h"

#include "core/files/states.h"
#include "core/rules/geography.h"
#include "core/rules/place_helpers.h"

namespace quillo {
namespace {

// Walks the World list to the first species node (not a family) with this number. When none
// matches, the text falls back to "Species " and the number, e.g. "Species 412".
std::string SpeciesName(const AppState& state, int number) {
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    if (!node->record.IsFamily() && node->record.species_number == number)
      return node->record.english_name;
  return "Species " + std::to_string(number);
}

}  // namespace

// Only blanks and tabs are skipped. An empty or all-blank comment has no first character, so it is
// not a modifier.
bool IsCommentModifier(const std::string& comment) {
  const size_t first = comment.find_first_not_of(" \t");
  return first != std::string::npos && (comment[first] == '+' || comment[first] == '-');
}

// FindPlace gives a slot above 0 when the place is found. Otherwise the name is empty and the code
// is "..", so an unknown place reads " - .. - " and then the nation.
std::string RecordPlaceText(const AppState& state, int place_number, const std::string& nation) {
  const int slot = FindPlace(state.Places, place_number);
  const std::string name = slot > 0 ? state.Places[slot].name : std::string();
  const std::string code = slot > 0 ? StateAbbrev(state, slot) : std::string("..");
  return name + " - " + code + " - " + nation;
}

RecordEditor::RecordEditor(AppState& state, UiServices& ui, NationPicker& nations,
                           SavedSpecies& saved, RecordEditHooks hooks,
                           const SightingRecType& record, RecordEditFlags& flags)
    : state_(state),
      ui_(ui),
      nations_(nations),
      saved_(saved),
      hooks_(std::move(hooks)),
      working_(record),
      flags_(flags) {
  // The flags belong to the caller and are reset here, so each editing run starts with nothing
  // marked.
  flags_ = RecordEditFlags{};
  species_text_ = "  " + SpeciesName(state_, working_.species);
  place_text_ = "  " + RecordPlaceText(state_, working_.place, working_.nation);
  comment_text_ = working_.comment;
}

std::string RecordEditor::DateText() const {
  return "  " + FormatLongDate(working_.date);
}

void RecordEditor::EditSpecies() {
  if (saved_.List().Empty()) {
    ui_.ShowMess(
        "No species in species edit list - go to Main Screen and\r\nuse \"Utilities/Save Species "
        "for Edit\" - or Ctrl-F3");
    return;
  }
  SavedSpeciesEntry chosen{"", working_.species};
  if (!saved_.PickSavedSpecies(chosen)) return;
  // The list outlives the data set it was made in: use only what this
  // master checklist still names so.
  const SpeciesNode* node = CheckSavedSpecies(state_, ui_, chosen);
  if (!node) return;
  working_.species = node->record.species_number;
  species_text_ = node->record.english_name;
  flags_.EditSpecies = true;
  flags_.EditChanged = true;
}

void RecordEditor::EditDate() {
  if (!hooks_.GetDateEntry) return;
  // The dialog gets the packed code and its unpacked form, but only the code is read back into the
  // record.
  DateCodeType code = working_.date;
  DateRecType record = UnpackDate(working_.date);
  if (!hooks_.GetDateEntry(code, record, kEditDateMode)) return;
  working_.date = code;
  flags_.EditDate = true;
  flags_.EditChanged = true;
}

void RecordEditor::EditPlace() {
  if (!hooks_.ShowPlacesTable) return;
  // Cleared first, so a 0 after the table closes means it was left without a choice.
  state_.CurPlace = 0;
  // The table applies its rules for a sighting's place while this is set.
  state_.PlacesFromEditor = true;
  hooks_.ShowPlacesTable(state_);
  // Cleared at once, so later uses of the places table do not apply the sighting rules.
  state_.PlacesFromEditor = false;
  const int place = state_.CurPlace;
  if (place == 0) return;
  // Worked out apart, so a place that fails leaves the record as it was.
  ContSetType regions = working_.regions;
  std::string nation = working_.nation;
  CountryDirType dir = working_.dir;
  if (!BuildConts(state_, ui_, nations_, regions, place, nation, dir)) {
    ui_.ShowMess("No Nation in Place linkage -- cancelled.");
    return;
  }
  working_.regions = regions;
  working_.dir = dir;
  // Narrowed to 16 bits, the width the record stores.
  working_.place = static_cast<int16_t>(place);
  working_.nation = nation;
  place_text_ = "  " + RecordPlaceText(state_, place, nation);
  flags_.EditPlace = true;
  flags_.EditChanged = true;
}

void RecordEditor::EditCommentAndQuantity(bool quantity_first) {
  if (!hooks_.GetComment) return;
  std::string comment = working_.comment;
  uint16_t quantity = working_.quantity;
  if (!hooks_.GetComment(comment, quantity, working_.species, quantity_first)) return;
  // The comment is cut to kCommentMax characters before it is judged as a modifier.
  comment = comment.substr(0, kCommentMax);
  // A modifier does not go into the working copy. It goes to EditCommentText for the caller to
  // apply, and the record keeps its old comment. A plain comment replaces the old one and clears
  // EditComment, so the last accepted comment decides the flag.
  if (IsCommentModifier(comment)) {
    flags_.EditComment = true;
    flags_.EditCommentText = comment;
  } else {
    flags_.EditComment = false;
    working_.comment = comment;
  }
  // The panel shows what was typed, modifier or not.
  comment_text_ = comment;
  working_.quantity = quantity;
  // Set for every accepted dialog, even when the quantity is unchanged.
  flags_.EditQuantity = true;
  flags_.EditChanged = true;
}

bool EditSightingRecord(AppState& state, UiServices& ui, NationPicker& nations, SavedSpecies& saved,
                        const RecordEditHooks& hooks, RecordEditWindow& window,
                        SightingRecType& record, RecordEditFlags& flags) {
  RecordEditor editor(state, ui, nations, saved, hooks, record, flags);
  if (!window.Run(editor)) return false;
  record = editor.Working();
  return true;
}

}  // namespace quillo
