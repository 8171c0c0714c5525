#pragma once
// The rules of the trip edit window ("Edit a Trip") and of the description
// dialog ("Trip Description"): both work on a trip in memory; the trip log
// writes the result to the file. The windows (TTripEditForm, TDescEditForm)
// only show this and forward their buttons.
#include <cstdint>
#include <functional>
#include <string>

#include "core/app_state.h"
#include "core/ui/ui_services.h"
#include "entry/trip_file.h"

namespace quillo {

// The dialogs of other parts of the program that trips open. An empty member
// is a dialog not available in this build; its step then acts as cancelled.
struct TripDialogHooks {
  // The places table as a picker: the place number chosen, 0 when cancelled
  // (the trip edit then asks before it makes the trip a date range only).
  std::function<int()> PickPlace;
  // The date entry dialog in `mode` (1 start, 2 end, 4 a trip's date); false
  // when cancelled, leaving `code` and `rec` as they were.
  std::function<bool(DateCodeType& code, DateRecType& rec, int mode)> GetDateEntry;
  // The key-word table: the key word chosen, empty when none was (the trip
  // edit then asks before it removes the trip's key word).
  std::function<std::string()> PickKeyWord;
  // The description dialog: the new description, given the current one
  // (handed back unchanged when the dialog was left with Escape).
  std::function<std::string(const std::string& current)> GetTripDescription;
};

// What the description dialog hands back from its edit's text: trimmed of
// blanks and tabs at both ends, at most 48 characters.
std::string TripDescriptionFromEdit(const std::string& text);

// A date as the trip log's grid shows it: the long date with the century
// digits left out ("Dec  8, 00").
std::string TripGridDate(DateCodeType code);

// Turns a place number the places table handed back into a trip's place:
// 0 gives a date range only ("[None]"). The "Z-LIST" place, or a number the
// table no longer holds, is refused with a message (false; nothing set).
bool TripPlaceFromPick(const AppState& state, UiServices& ui, int place_number, int16_t& number,
                       std::string& name);

// A last day before the first refuses the trip's dates: the two messages,
// the second showing the two days as entered and what to do next. `adding`:
// the trip was being added (it is not), else edited (it keeps its dates).
// True when refused.
bool RefuseEndBeforeStart(UiServices& ui, DateCodeType start, DateCodeType end, bool adding);

class TripEditor {
 public:
  TripEditor(const AppState& state, UiServices& ui, const TripDialogHooks& hooks,
             const TripRecType& trip);

  const TripRecType& Copy() const { return copy_; }
  bool Changed() const { return changed_; }

  // The five read-only edits.
  std::string PlaceText() const { return copy_.place_name; }
  std::string StartDateText() const { return FormatLongDate(copy_.start_date); }
  std::string EndDateText() const { return FormatLongDate(copy_.end_date); }
  std::string KeyWordText() const { return copy_.key_word; }
  std::string DescriptionText() const { return copy_.description; }

  void PlaceBtnClick();
  void DateBtnClick();
  void KeyWordBtnClick();
  void DescriptionBtnClick();
  // Buttons whose dialog this build has.
  bool PlaceAvailable() const { return static_cast<bool>(hooks_.PickPlace); }
  bool DateAvailable() const { return static_cast<bool>(hooks_.GetDateEntry); }
  bool KeyWordAvailable() const { return static_cast<bool>(hooks_.PickKeyWord); }
  bool DescriptionAvailable() const { return static_cast<bool>(hooks_.GetTripDescription); }

  // Cancel, Escape and the close box drop every change; OK keeps them.
  void CancelBtnClick() { changed_ = false; }

  // EditTrip's answer: true (and `trip` overwritten) when something changed
  // and the trip still has a start date.
  bool Result(TripRecType& trip) const;

 private:
  const AppState& state_;
  UiServices& ui_;
  const TripDialogHooks& hooks_;
  TripRecType copy_;
  bool changed_ = false;
};

// Shows the trip edit window modally; the window library supplies it.
class TripEditView {
 public:
  virtual ~TripEditView() = default;
  virtual void ShowModal(TripEditor& editor) = 0;
};

bool EditTrip(const AppState& state, UiServices& ui, const TripDialogHooks& hooks,
              TripEditView& view, TripRecType& trip);

}  // namespace quillo
