#pragma once
// The rules of the listing criteria dialog ("Select Listing Criteria"): each
// criterion's button and the text its panel shows, the date buttons (Normal,
// This Year, Last Year, Seasonal), the firsts modes, criteria from a trip or
// a stored set-up, and what List hands to the selection. The pickers it
// opens are hooks the program fills with its windows and tests with scripts.
#include <cstdint>
#include <functional>
#include <string>

#include "core/app_state.h"
#include "core/rules/listing_criteria.h"
#include "core/ui/ui_services.h"
#include "entry/trip_file.h"

namespace quillo {

// The four exclusive date buttons.
enum class DateButtonType { kNormal, kThisYear, kLastYear, kSeasonal };
// The four exclusive mode radio buttons.
enum class FirstsModeType { kNormal, kFirst, kFirstChrono, kFirstLast };
// Where a date entry was started: the Date Range button or a date panel.
enum class DateClickType { kButton, kFromPanel, kToPanel };

// One marker per criterion: 1 while not set, 0 once set, 2 while it is the
// key of the listing on show. The overall marker is 2 while nothing is set.
struct CriterionMarks {
  uint8_t overall = 2;
  uint8_t species = 1, date = 1, place = 1, first = 1, first_last = 1, attributes = 1, key_word = 1,
          first_chrono = 1;
  bool operator==(const CriterionMarks&) const = default;
};

// A stored listing set-up as the dialog stores and loads it.
struct StoredListingSetup {
  std::string name;
  ListCritType criteria;
  DateRecType from_rec, to_rec;  // zeroed when no range is set
  bool this_year = false;
  bool last_year = false;
};

struct ListCriteriaHooks {
  // The date entry dialog (mode 1 start, 2 end); true when a date was taken.
  std::function<bool(DateCodeType& code, DateRecType& record, uint8_t mode)> GetDateEntry;
  // The places table: the place number chosen, 0 when none.
  std::function<int()> PickPlace;
  // The Places Z-LIST window.
  std::function<void()> ShowZList;
  std::function<std::string()> PickAttributes;
  std::function<std::string()> PickKeyWord;
  std::function<std::string(int16_t species)> SelectSubspecies;
  // The trip log in select mode: true with `trip` when one was chosen.
  std::function<bool(TripRecType& trip)> ShowTripLog;
  // The Sequence dialog; false when it was cancelled.
  std::function<bool(ListSequenceType& sequence)> AskSequence;
  // The stored listings: the name to store under (empty: cancelled), the
  // store itself and the load; unset while stored listings are not there.
  // The store sets `replaced` when it replaced a set-up of that name, which
  // it has told the user.
  std::function<std::string()> GetListingName;
  std::function<bool(const StoredListingSetup& setup, bool& replaced)> StoreListing;
  std::function<bool(StoredListingSetup& setup)> LoadListing;
  // Makes the listing of the criteria as they stand.
  std::function<void()> BuildListing;
  // The main window's species pick starts (AbortButton enabled, WorldButton
  // disabled, the pick labels shown, the list focused) and ends.
  std::function<void()> StartSpeciesPick;
  std::function<void()> EndSpeciesPick;
  // The dialog puts the keyboard focus back on the Date Range button.
  std::function<void()> ParkPointer;
};

class ListCriteria {
 public:
  ListCriteria(AppState& state, UiServices& ui, ListCriteriaHooks hooks = {});
  ListCriteriaHooks& Hooks() { return hooks_; }

  // What the dialog shows.
  const ListCritType& Crit() const { return state_.ListCrit; }
  const CriterionMarks& Marks() const { return marks_; }
  CriterionMarks& Marks() { return marks_; }
  const std::string& SpeciesPanel() const { return species_panel_; }
  const std::string& FromPanel() const { return from_panel_; }
  const std::string& ToPanel() const { return to_panel_; }
  const std::string& PlacePanel() const { return place_panel_; }
  const std::string& AttPanel() const { return att_panel_; }
  const std::string& KeyPanel() const { return key_panel_; }
  const std::string& KeyHint() const { return key_hint_; }
  // "to", or "///" on yellow while the range is a season.
  std::string DateLabel() const { return Crit().seasonal ? "///" : "to"; }
  DateButtonType DateButton() const { return date_button_; }
  FirstsModeType FirstsMode() const { return firsts_mode_; }
  bool SubspeciesEnabled() const { return subspecies_enabled_; }
  bool NormalDateMode() const { return normal_date_mode_; }
  bool CritDialogQuit() const { return crit_dialog_quit_; }

  // The dialog's handlers.
  void FormActivate();
  // True when the dialog is to close: a species pick in the main list began.
  bool SpeciesButtonClick();
  void SSBtnClick();
  void KeyWordButtonClick();
  void AttButtonClick();
  void PlaceButtonClick();
  void DateButtonClick(DateClickType click);
  void ThisYrBtnClick() { SetListingYearRange(false); }
  void LstYrBtnClick() { SetListingYearRange(true); }
  void SeasonBtnClick();
  void NormalBtnClick();
  void SetFirstsMode(FirstsModeType mode);
  void LoadBtnClick();
  void StoreBtnClick();
  void TripBtnClick();
  // True when a listing was made; false when the Sequence dialog was cancelled.
  bool OKButtonClick();
  void ClearButtonClick() { ClearListingCriteria(); }
  // Quit and Esc: the next opening starts cleared.
  void CancelButtonClick() { crit_dialog_quit_ = true; }
  // The dialog closes: the criteria go unless a species pick is under way.
  void FormClose();

  void ClearListingCriteria();
  void ClearDates();
  // A key word as the Key Word button takes it (also the subspecies and a trip's).
  void ApplyKeyWord(const std::string& word);
  // The stored set-up's rules: false (nothing changed) when its place
  // number no longer names a place of the stored name.
  bool ApplyStoredListing(const StoredListingSetup& setup);
  // The criteria of a trip, replacing all others.
  void ApplyTrip(const TripRecType& trip);
  // The species picked in the main list (null: none).
  void TakeSpecies(const SpeciesNode* node);

 private:
  void SetListingYearRange(bool last_year);
  void ShowDates();
  void SetRangeFields();
  void ClearPlace();
  void Park();

  AppState& state_;
  UiServices& ui_;
  ListCriteriaHooks hooks_;
  CriterionMarks marks_;
  std::string species_panel_, from_panel_, to_panel_, place_panel_, att_panel_, key_panel_,
      key_hint_;
  DateButtonType date_button_ = DateButtonType::kNormal;
  FirstsModeType firsts_mode_ = FirstsModeType::kNormal;
  bool subspecies_enabled_ = false;
  bool normal_date_mode_ = true;
  bool crit_dialog_quit_ = true;
};

// " Jan 05 '98": how a date panel shows a date record.
std::string DatePanelText(const DateRecType& date);

// The questions of a Date Range click, shared by the listing and report
// criteria: a To-panel click needs a start first (told); a From-panel click
// with an end set asks only the start, a To-panel click only the end. Each
// answer shows in its panel text. A range `accepted` refuses (it tells the
// user why) is asked again: the date just asked, the other one kept.
// kStopped: nothing asked; kCancelled: a question was cancelled (the caller
// puts back the range there was, or clears the dates when there was none).
enum class DateRangeEntry { kEntered, kStopped, kCancelled };

// What a Date Range click may change, kept so that Esc during a re-entry
// puts back the range that was there; only a first entry cancelled leaves
// none (the caller's criteria block is kept by the caller).
class KeptDateRange {
 public:
  KeptDateRange(AppState& state, std::string& from_panel, std::string& to_panel,
                DateButtonType& button, bool& normal_date_mode);
  void Restore() const;

 private:
  AppState& state_;
  std::string& from_panel_;
  std::string& to_panel_;
  DateButtonType& button_;
  bool& normal_date_mode_;
  DateCodeType date_from_, date_to_;
  DateRecType from_rec_, to_rec_;
  std::string from_text_, to_text_;
  DateButtonType kept_button_;
  bool kept_normal_date_mode_;
};
DateRangeEntry AskDateRange(
    AppState& state, UiServices& ui,
    const std::function<bool(DateCodeType& code, DateRecType& record, uint8_t mode)>& get_date,
    DateClickType click, std::string& from_panel, std::string& to_panel,
    const std::function<bool()>& accepted);

}  // namespace quillo
