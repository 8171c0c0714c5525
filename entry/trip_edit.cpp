/*
 * Runs the trip edit dialog's buttons against a working copy of a trip record. Each click asks
 * through a hook and changes the copy only when the answer differs, setting changed_; EditTrip
 * shows the view modally and writes the caller's trip only when Result accepts. The free helpers
 * check date order, trim descriptions, shorten grid dates and turn a picked place number into a
 * trip's place.
 */
#include "entry/trip_edit.h"

#include "core/rules/place_helpers.h"
#include "core/text/text_helpers.h"

namespace quillo {

namespace {

constexpr char kZListPlace[] = "Z-LIST";

}  // namespace

// Returns true when the dates are refused; equal start and end pass. The second message tells the
// user how to try again, worded for adding or for editing.
bool RefuseEndBeforeStart(UiServices& ui, DateCodeType start, DateCodeType end, bool adding) {
  if (end >= start) return false;
  ui.ShowMess("Ending date EARLIER than starting date - cancelled");
  ui.ShowMess(FormatLongDate(start) + " to " + FormatLongDate(end) +
              (adding ? "\n\rThe trip was not added. Click Add to enter it again, with the first "
                        "day before the last."
                      : "\n\rThe trip keeps its dates. Click Date Range to enter them again, with "
                        "the first day before the last."));
  return true;
}

std::string TripDescriptionFromEdit(const std::string& text) {
  // Trimmed before it is cut, so leading blanks never use up the limit.
  return TrimBlanks(text).substr(0, kTripDescriptionMax);
}

std::string TripGridDate(DateCodeType code) {
  std::string text = FormatLongDate(code);  // "Dec  8, 2000"
  // Example: "Dec  8, 2000" (12 characters) gives "Dec  8, " + "00" = "Dec  8, 00". Text of any
  // other length is returned unchanged.
  return text.size() == 12 ? text.substr(0, 8) + text.substr(10) : text;
}

bool TripPlaceFromPick(const AppState& state, UiServices& ui, int place_number, int16_t& number,
                       std::string& name) {
  if (place_number == 0) {
    number = 0;
    name = kNoTripPlace;
    return true;
  }
  // Slot 0 is taken as "not found", so this table's usable slots start at 1.
  int slot = FindPlace(state.Places, place_number);
  if (slot == 0) {
    ui.ShowMess("Place " + std::to_string(place_number) +
                " is not in the places table -- operation cancelled");
    return false;
  }
  const std::string& place_name = state.Places[static_cast<size_t>(slot)].name;
  if (TrimBlanks(place_name) == kZListPlace) {
    ui.ShowMess("Can't use Z-LIST in a trip -- operation cancelled");
    return false;
  }
  number = static_cast<int16_t>(place_number);
  name = place_name.substr(0, kTripPlaceNameMax);
  return true;
}

TripEditor::TripEditor(const AppState& state, UiServices& ui, const TripDialogHooks& hooks,
                       const TripRecType& trip)
    : state_(state), ui_(ui), hooks_(hooks), copy_(trip) {}

void TripEditor::PlaceBtnClick() {
  if (!hooks_.PickPlace) return;
  const int picked = hooks_.PickPlace();
  // Leaving the places table chooses no place. That is how a trip becomes a
  // date range only, but a table left by Escape must not take the place
  // away unasked.
  if (picked == 0) {
    // No place chosen while the trip already has none changes nothing. Otherwise removing the
    // place needs a confirmation that has no default answer.
    if (copy_.place_number == 0) return;
    ui_.ConfirmNoDefault = true;
    if (!ui_.Confirm("No place was chosen.\n\rMake this trip a date range only, without " +
                     TrimBlanks(copy_.place_name) + "?"))
      return;
  }
  int16_t number = copy_.place_number;
  std::string name = copy_.place_name;
  if (!TripPlaceFromPick(state_, ui_, picked, number, name)) return;
  // Picking the place the trip already has leaves changed_ unset.
  if (number == copy_.place_number && name == copy_.place_name) return;
  copy_.place_number = number;
  copy_.place_name = name;
  changed_ = true;
}

void TripEditor::DateBtnClick() {
  if (!hooks_.GetDateEntry) return;
  DateCodeType start = copy_.start_date, end = copy_.end_date;
  DateRecType start_rec = copy_.start_rec, end_rec = copy_.end_rec;
  // Both dates are asked on local copies, so cancelling either one leaves the trip's dates
  // untouched.
  if (!hooks_.GetDateEntry(start, start_rec, 4) || !hooks_.GetDateEntry(end, end_rec, 4)) {
    ui_.ShowMess("Operation cancelled");
    return;
  }
  if (RefuseEndBeforeStart(ui_, start, end, false)) return;
  copy_.start_date = start;
  copy_.end_date = end;
  // The date records are rebuilt from the accepted codes, not taken from the dialog's records, so
  // code and record stay in agreement.
  copy_.start_rec = UnpackDate(start);
  copy_.end_rec = UnpackDate(end);
  changed_ = true;
}

void TripEditor::KeyWordBtnClick() {
  if (!hooks_.PickKeyWord) return;
  // Cut to the limit before comparing, so an over-long answer equal to the stored word after the
  // cut changes nothing.
  const std::string picked = hooks_.PickKeyWord().substr(0, kTripKeyWordMax);
  // Leaving the key-word table without a choice is the way to remove the
  // trip's key word; left by Escape, it is asked first.
  if (picked.empty()) {
    if (copy_.key_word.empty()) return;
    ui_.ConfirmNoDefault = true;
    if (!ui_.Confirm("No key word was chosen.\n\rRemove the key word " +
                     TrimBlanks(copy_.key_word) + " from this trip?"))
      return;
  }
  // The same key word again leaves changed_ unset.
  if (picked == copy_.key_word) return;
  copy_.key_word = picked;
  changed_ = true;
}

void TripEditor::DescriptionBtnClick() {
  if (!hooks_.GetTripDescription) return;
  const std::string description =
      hooks_.GetTripDescription(copy_.description).substr(0, kTripDescriptionMax);
  if (description == copy_.description) return;
  copy_.description = description;
  changed_ = true;
}

bool TripEditor::Result(TripRecType& trip) const {
  // Nothing is returned when nothing changed, or when the copy has no start date.
  if (!changed_ || copy_.start_date == 0) return false;
  trip = copy_;
  return true;
}

bool EditTrip(const AppState& state, UiServices& ui, const TripDialogHooks& hooks,
              TripEditView& view, TripRecType& trip) {
  // The editor works on its own copy; `trip` is overwritten only when Result returns true.
  TripEditor editor(state, ui, hooks, trip);
  view.ShowModal(editor);
  return editor.Result(trip);
}

}  // namespace quillo
