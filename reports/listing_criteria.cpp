/*
 * Keeps the listing criteria in the shared AppState's ListCrit and, beside each criterion, the
 * text its panel shows and a marker in marks_ (1 unset, 0 set). Each button handler fills one
 * criterion, often through a hook that opens a picker, and the Clear functions put criteria,
 * panels and markers back together. A date range is asked through AskDateRange, with a
 * KeptDateRange snapshot so that a cancelled entry can put the previous range back. OKButtonClick
 * derives the place's nation and area fields, settles the sequence and calls BuildListing; a
 * stored set-up or a trip replaces all criteria at once.
 */
#include "reports/listing_criteria.h"

#include <algorithm>

#include "core/rules/attributes.h"
#include "core/rules/place_helpers.h"
#include "core/rules/regions.h"
#include "core/rules/taxon_lists.h"
#include "core/rules/zlist.h"
#include "core/text/cp1252.h"
#include "reports/stored_setup_names.h"

namespace quillo {
namespace {

// Panel texts start with a blank, as every panel text built below does.
const char* const kAllText = " [ALL]";
const char* const kNoneText = " [NONE]";

// The last two decimal digits of a non-negative n, zero-padded: 5 gives "05", 1998 gives "98".
std::string TwoDigits(int n) {
  return std::string(1, static_cast<char>('0' + n / 10 % 10)) + static_cast<char>('0' + n % 10);
}

// The key word as its panel shows it: blanks as "_".
std::string KeyWordDisplay(const std::string& word) {
  std::string text = " " + word;
  // The replace starts after the added blank, so "NEST BUILDING" shows as " NEST_BUILDING".
  std::replace(text.begin() + 1, text.end(), ' ', '_');
  return text;
}

// Up to six codes, each after a "/", behind one blank: with count 2 and codes A and B the text is
// " /A/B"; a count outside 0..6 is clamped.
std::string AttributeDisplay(const ListCritType& c) {
  std::string text = " ";
  for (int k = 1; k <= std::clamp<int>(c.attribute_count, 0, 6); ++k)
    text += "/" + c.attributes.Code(k);
  return text;
}

}  // namespace

std::string DatePanelText(const DateRecType& date) {
  // Clamping keeps the index into MonthAbbrevs from 0 to 11 whatever month the record holds.
  const int month = std::clamp<int>(date.month, 1, 12);
  return std::string(" ") + MonthAbbrevs[month - 1] + " " + TwoDigits(date.day) + " '" +
         TwoDigits(date.year2);
}

DateRangeEntry AskDateRange(
    AppState& state, UiServices& ui,
    const std::function<bool(DateCodeType& code, DateRecType& record, uint8_t mode)>& get_date,
    DateClickType click, std::string& from_panel, std::string& to_panel,
    const std::function<bool()>& accepted) {
  for (;;) {
    // The end cannot be asked before a start exists, so nothing is asked and the caller changes
    // nothing.
    if (click == DateClickType::kToPanel && state.DateFrom == 0) {
      ui.ShowMess("You need a Start Date first . . .");
      return DateRangeEntry::kStopped;
    }
    if (!get_date) return DateRangeEntry::kStopped;
    // A To-panel click skips the start and asks only the end.
    if (click != DateClickType::kToPanel) {
      if (!get_date(state.DateFrom, state.FromDateRec, 1)) return DateRangeEntry::kCancelled;
      from_panel = DatePanelText(state.FromDateRec);
    }
    // The end is asked in every case but a From-panel click while an end is already set.
    if (!(click == DateClickType::kFromPanel && state.DateTo != 0)) {
      if (!get_date(state.DateTo, state.ToDateRec, 2)) return DateRangeEntry::kCancelled;
      to_panel = DatePanelText(state.ToDateRec);
    }
    if (accepted()) return DateRangeEntry::kEntered;
    // "re-enter": the date just asked is asked again, the other one kept (a
    // From-panel click asks the start again, any other the end).
    if (click != DateClickType::kFromPanel) click = DateClickType::kToPanel;
  }
}

// Holds references to the live fields and copies of their values as they are now; Restore writes
// the copies back through the references.
KeptDateRange::KeptDateRange(AppState& state, std::string& from_panel, std::string& to_panel,
                             DateButtonType& button, bool& normal_date_mode)
    : state_(state),
      from_panel_(from_panel),
      to_panel_(to_panel),
      button_(button),
      normal_date_mode_(normal_date_mode),
      date_from_(state.DateFrom),
      date_to_(state.DateTo),
      from_rec_(state.FromDateRec),
      to_rec_(state.ToDateRec),
      from_text_(from_panel),
      to_text_(to_panel),
      kept_button_(button),
      kept_normal_date_mode_(normal_date_mode) {}

void KeptDateRange::Restore() const {
  state_.DateFrom = date_from_;
  state_.DateTo = date_to_;
  state_.FromDateRec = from_rec_;
  state_.ToDateRec = to_rec_;
  from_panel_ = from_text_;
  to_panel_ = to_text_;
  button_ = kept_button_;
  normal_date_mode_ = kept_normal_date_mode_;
}

ListCriteria::ListCriteria(AppState& state, UiServices& ui, ListCriteriaHooks hooks)
    : state_(state), ui_(ui), hooks_(std::move(hooks)) {
  // Besides filling the panels, this starts every marker at unset; crit_dialog_quit_ also starts
  // true, so the first FormActivate clears once more and parks the focus.
  ClearListingCriteria();
}

void ListCriteria::Park() {
  if (hooks_.ParkPointer) hooks_.ParkPointer();
}

void ListCriteria::ClearDates() {
  ListCritType& c = state_.ListCrit;
  // Both the AppState date codes and records and the criteria's own copies are reset, so neither
  // side keeps an old range.
  state_.DateFrom = state_.DateTo = 0;
  state_.FromDateRec = state_.ToDateRec = DateRecType{};
  c.date_set = false;
  c.date_from = c.date_to = 0;
  c.from_text.clear();
  c.to_text.clear();
  c.start_year = c.end_year = c.start_month_day = c.end_month_day = 0;
  c.seasonal = c.wraps = false;
  from_panel_ = to_panel_ = kAllText;
  // Leaving the date button in Normal with normal mode on means a later Date Range click does not
  // clear anything.
  date_button_ = DateButtonType::kNormal;
  normal_date_mode_ = true;
  marks_.date = 1;
}

void ListCriteria::ClearPlace() {
  ListCritType& c = state_.ListCrit;
  c.place_set = c.zlist = c.nation_place = c.special_area = false;
  c.place = 0;
  c.place_name.clear();
  c.area_code = kNoAreaCode;
  // ".." is the same no-nation value OKButtonClick writes when the place has no nation code.
  c.nation_code = "..";
  state_.CurPlace = 0;
  place_panel_ = kAllText;
  marks_.place = 1;
}

void ListCriteria::ClearListingCriteria() {
  // The default block comes first; ClearDates and ClearPlace then set the fields whose cleared
  // value is not the default, such as area_code and nation_code, and marks_ is reset last.
  state_.ListCrit = ListCritType{};
  ClearDates();
  ClearPlace();
  species_panel_ = kAllText;
  att_panel_ = kNoneText;
  key_panel_ = key_hint_ = kNoneText;
  firsts_mode_ = FirstsModeType::kNormal;
  subspecies_enabled_ = false;
  marks_ = CriterionMarks{};
}

void ListCriteria::TakeSpecies(const SpeciesNode* node) {
  ListCritType& c = state_.ListCrit;
  // A family line or a null node counts as no species, which also disables the subspecies button.
  if (node && !node->record.IsFamily()) {
    c.species_set = true;
    c.species = node->record.species_number;
    c.species_name = node->record.english_name.substr(0, 36);
    species_panel_ = " " + c.species_name;
    marks_.species = 0;
    subspecies_enabled_ = true;
  } else {
    c.species_set = false;
    c.species = 0;
    c.species_name.clear();
    species_panel_ = kAllText;
    marks_.species = 1;
    subspecies_enabled_ = false;
  }
}

void ListCriteria::FormActivate() {
  subspecies_enabled_ = state_.ListCrit.species_set;
  // Back from a species pick in the main list: PickedNode was nulled when the pick began, so a
  // pick that chose nothing clears the species.
  if (state_.ListPickMode) {
    TakeSpecies(state_.PickedNode);
    state_.ListPickMode = false;
    state_.PickedNode = nullptr;
    if (hooks_.EndSpeciesPick) hooks_.EndSpeciesPick();
  }
  // Set by Quit or Esc (and at construction), so the dialog opens cleared.
  if (crit_dialog_quit_) {
    crit_dialog_quit_ = false;
    if (hooks_.EndSpeciesPick) hooks_.EndSpeciesPick();
    ClearListingCriteria();
    Park();
  }
}

bool ListCriteria::SpeciesButtonClick() {
  // Pick mode is set before the main window is handed the pick, and FormClose reads it to keep the
  // criteria while the dialog is closed.
  state_.ListPickMode = true;
  state_.PickedNode = nullptr;
  if (hooks_.StartSpeciesPick) hooks_.StartSpeciesPick();
  return true;
}

void ListCriteria::FormClose() {
  // While a species pick is under way the criteria must survive the close so FormActivate can add
  // the species.
  if (!state_.ListPickMode) ClearListingCriteria();
  subspecies_enabled_ = false;
}

void ListCriteria::ApplyKeyWord(const std::string& word) {
  ListCritType& c = state_.ListCrit;
  // Upper-cased in Windows-1252 and cut to 40 characters; an empty result clears the key word and
  // its panel.
  const std::string upper = UpperCp1252(word).substr(0, 40);
  if (upper.empty()) {
    c.key_word_set = false;
    c.key_word.clear();
    key_panel_ = key_hint_ = kNoneText;
    marks_.key_word = 1;
    return;
  }
  c.key_word_set = true;
  c.key_word = upper;
  key_panel_ = key_hint_ = KeyWordDisplay(upper);
  marks_.key_word = 0;
}

void ListCriteria::SSBtnClick() {
  if (!hooks_.SelectSubspecies || !state_.ListCrit.species_set) return;
  // The subspecies name is cut to 24 characters; an empty answer from the picker clears the key
  // word.
  ApplyKeyWord(hooks_.SelectSubspecies(state_.ListCrit.species).substr(0, 24));
}

void ListCriteria::KeyWordButtonClick() {
  if (hooks_.PickKeyWord) ApplyKeyWord(hooks_.PickKeyWord());
}

void ListCriteria::AttButtonClick() {
  ListCritType& c = state_.ListCrit;
  // Cleared before the picker opens, so a cancelled picker leaves no attributes.
  c.attributes_set = false;
  c.attributes = AttributeCodeList{};
  c.attribute_count = 0;
  att_panel_ = kNoneText;
  marks_.attributes = 1;
  if (!hooks_.PickAttributes) return;
  for (;;) {
    const std::string text = hooks_.PickAttributes().substr(0, 19);
    if (text.empty()) return;
    AttributeCodeList codes;
    int16_t count = 0;
    // Text that does not parse asks again; parsed text with no codes leaves the criterion cleared.
    if (!ParseAttributeCriteria(ui_, codes, text, count)) continue;
    if (count > 0) {
      c.attributes_set = true;
      c.attributes = codes;
      c.attribute_count = count;
      // The picker text was cut to 19 characters, so the panel with its blank holds at most 20.
      att_panel_ = (" " + text).substr(0, 20);
      marks_.attributes = 0;
    }
    return;
  }
}

void ListCriteria::PlaceButtonClick() {
  const int chosen = hooks_.PickPlace ? hooks_.PickPlace() : 0;
  state_.CurPlace = static_cast<int16_t>(chosen);
  const int slot = FindPlace(state_.Places, chosen);
  // A missing hook gives 0; a number not found in the Places table (slot 0) also clears the place.
  if (chosen == 0 || slot == 0) {
    ClearPlace();
    return;
  }
  ListCritType& c = state_.ListCrit;
  const std::string name = state_.Places[slot].name;
  bool zlist = false;
  if (name == "Z-LIST") {
    if (hooks_.ShowZList) hooks_.ShowZList();
    // The Z-LIST window was shown first so the user could fill it; still empty, or failing
    // CheckZList, the place is cleared.
    if (state_.ZList.empty()) {
      ui_.ShowMess(
          "Special Place List, Z-LIST, is empty\rTry again or use \"File/Places Z-LIST\" to add "
          "Places.");
      ClearPlace();
      return;
    }
    if (!CheckZList(state_, ui_)) {
      ClearPlace();
      return;
    }
    zlist = true;
  }
  // ClearPlace resets the nation, area and Z-LIST fields and CurPlace, so CurPlace is set again
  // after it.
  ClearPlace();
  state_.CurPlace = static_cast<int16_t>(chosen);
  c.place_set = true;
  c.zlist = zlist;
  c.place = static_cast<int16_t>(chosen);
  c.place_name = name.substr(0, 30);
  place_panel_ = " " + c.place_name;
  marks_.place = 0;
}

void ListCriteria::ShowDates() {
  // A zero date code shows " [ALL]" in its panel.
  from_panel_ = state_.DateFrom ? DatePanelText(state_.FromDateRec) : kAllText;
  to_panel_ = state_.DateTo ? DatePanelText(state_.ToDateRec) : kAllText;
}

void ListCriteria::SetRangeFields() {
  ListCritType& c = state_.ListCrit;
  SetListCritRange(c, state_.FromDateRec, state_.ToDateRec);
  // A season wraps the year end when its start comes later than its end: November 1 (1101) to
  // February 28 (228) gives 1101 > 228, so wraps is true.
  c.wraps = c.seasonal && c.start_month_day > c.end_month_day;
  c.date_set = true;
  marks_.date = 0;
  ShowDates();
}

void ListCriteria::DateButtonClick(DateClickType click) {
  // Snapshots of criteria, markers and range, taken before any button change, let a cancel put
  // everything back.
  const ListCritType criteria_before = state_.ListCrit;
  const CriterionMarks marks_before = marks_;
  const KeptDateRange range_before(state_, from_panel_, to_panel_, date_button_, normal_date_mode_);
  if (click == DateClickType::kButton && date_button_ != DateButtonType::kSeasonal) {
    // After This Year or Last Year (normal mode off) this clears the range; in Seasonal the
    // season's dates stay to be edited.
    NormalBtnClick();
  } else if (click != DateClickType::kButton && (date_button_ == DateButtonType::kThisYear ||
                                                 date_button_ == DateButtonType::kLastYear)) {
    // The year's range stays as the start of an ordinary one.
    date_button_ = DateButtonType::kNormal;
    normal_date_mode_ = true;
  }
  const auto later_end = [this] {
    // An end on the same day as the start is accepted; only an earlier end is refused, with both
    // dates shown.
    if (state_.DateTo >= state_.DateFrom) return true;
    const std::string range = state_.FromDateRec.date_text + " to " + state_.ToDateRec.date_text;
    ui_.ShowMess("Ending date EARLIER than starting date - re-enter");
    ui_.ShowMess(range);
    return false;
  };
  switch (
      AskDateRange(state_, ui_, hooks_.GetDateEntry, click, from_panel_, to_panel_, later_end)) {
    case DateRangeEntry::kStopped:
      return;
    case DateRangeEntry::kCancelled:
      // A range there before the click is put back whole; with none before, the partly entered
      // dates are cleared.
      if (criteria_before.date_set) {
        state_.ListCrit = criteria_before;
        marks_ = marks_before;
        range_before.Restore();
      } else {
        ClearDates();
      }
      Park();
      return;
    case DateRangeEntry::kEntered:
      break;
  }
  SetRangeFields();
  Park();
}

void ListCriteria::SetListingYearRange(bool last_year) {
  DateRecType today;
  MakeTodayRec(today);
  int year = today.year4;
  // When the previous year would fall below kFirstYear, kLastYear is used instead.
  if (last_year) year = year - 1 < kFirstYear ? kLastYear : year - 1;
  state_.FromDateRec = MakeDateRec(year, 1, 1);
  state_.ToDateRec = MakeDateRec(year, 12, 31);
  state_.DateFrom = state_.FromDateRec.date_code;
  state_.DateTo = state_.ToDateRec.date_code;
  // Seasonal is cleared before SetRangeFields so the year's range is computed as an ordinary one,
  // and wraps is forced off after it.
  state_.ListCrit.seasonal = false;
  SetRangeFields();
  state_.ListCrit.wraps = false;
  // With normal mode off, a later Date Range button click first clears this year range through
  // NormalBtnClick.
  normal_date_mode_ = false;
  date_button_ = last_year ? DateButtonType::kLastYear : DateButtonType::kThisYear;
}

void ListCriteria::SeasonBtnClick() {
  // Only the mode changes; dates already set stay as the season's start and end.
  state_.ListCrit.seasonal = true;
  normal_date_mode_ = false;
  date_button_ = DateButtonType::kSeasonal;
}

void ListCriteria::NormalBtnClick() {
  // Leaving This Year, Last Year or Seasonal clears the range; a range entered in normal mode
  // stays.
  if (!normal_date_mode_) ClearDates();
  state_.ListCrit.seasonal = false;
  state_.ListCrit.wraps = false;
  date_button_ = DateButtonType::kNormal;
}

void ListCriteria::SetFirstsMode(FirstsModeType mode) {
  ListCritType& c = state_.ListCrit;
  // All three flags and markers are cleared first so only the chosen mode's are set; kFirstLast
  // also sets first, though marks_.first stays unset.
  c.first = c.first_chrono = c.first_last = false;
  marks_.first = marks_.first_chrono = marks_.first_last = 1;
  firsts_mode_ = mode;
  switch (mode) {
    case FirstsModeType::kNormal:
      break;
    case FirstsModeType::kFirst:
      c.first = true;
      marks_.first = 0;
      break;
    case FirstsModeType::kFirstChrono:
      c.first_chrono = true;
      marks_.first_chrono = 0;
      break;
    case FirstsModeType::kFirstLast:
      c.first_last = c.first = true;
      marks_.first_last = 0;
      break;
  }
}

bool ListCriteria::OKButtonClick() {
  ListCritType& c = state_.ListCrit;
  const CriterionMarks& m = marks_;
  bool any = false;
  for (uint8_t mark : {m.species, m.date, m.place, m.first, m.first_last, m.attributes, m.key_word,
                       m.first_chrono})
    any = any || mark == 0 || mark == 2;
  marks_.overall = any ? 1 : 2;

  c.nation_code = "..";
  c.nation_place = c.special_area = false;
  c.area_code = kNoAreaCode;
  // Nation and area are derived afresh at each OK from the place as it stands; AreaIndex gets the
  // stored name when the place number is no longer in the table.
  if (c.place_set) {
    const int slot = FindPlace(state_.Places, c.place);
    std::string code;
    if (slot != 0 && NationCodeOfPlace(state_, slot, code)) {
      c.nation_place = true;
      c.nation_code = code;
    }
    c.area_code = static_cast<uint8_t>(AreaIndex(slot ? state_.Places[slot].name : c.place_name));
    c.special_area = c.area_code != kNoAreaCode;
  }
  if (c.first || c.first_chrono || c.first_last) {
    // Any firsts mode lists by species without asking for a sequence.
    state_.ListSequence = kBySpecies;
  } else {
    ListSequenceType sequence = state_.ListSequence;
    // No Sequence hook counts as a cancel: nothing is built and false is returned.
    if (!hooks_.AskSequence || !hooks_.AskSequence(sequence)) {
      Park();
      return false;
    }
    state_.ListSequence = sequence;
  }
  // February 29 belongs to a season that ends on February 28.
  if (c.seasonal && c.date_set && c.end_month_day == 228) c.end_month_day = 229;
  // With an end of February 29 (229) and a start of December 1 (1201), 229 < 1201 so the season
  // wraps.
  c.wraps = c.date_set && c.seasonal && c.end_month_day < c.start_month_day;
  if (hooks_.BuildListing) hooks_.BuildListing();
  Park();
  return true;
}

bool ListCriteria::ApplyStoredListing(const StoredListingSetup& setup) {
  const ListCritType& stored = setup.criteria;
  if (stored.place_set) {
    // Place numbers are reused: a number now naming another place would
    // list the wrong records.
    const int slot = FindPlace(state_.Places, stored.place);
    if (slot == 0 || state_.Places[slot].name != stored.place_name) {
      ui_.ShowMess("The stored place \"" + stored.place_name +
                   "\" is no longer in the Places table.\rListing Load canceled");
      return false;
    }
  }
  // Clearing happens only after the place check passes, so a refused set-up leaves the criteria
  // untouched.
  ClearListingCriteria();
  if (setup.from_rec.date_code != 0) {
    state_.FromDateRec = setup.from_rec;
    state_.ToDateRec = setup.to_rec;
    state_.DateFrom = stored.date_from;
    state_.DateTo = stored.date_to;
    marks_.date = 0;
  }
  // The stored block replaces the criteria whole; the panels and markers below are rebuilt from
  // it.
  state_.ListCrit = stored;
  ListCritType& c = state_.ListCrit;
  state_.CurPlace = c.place;
  if (setup.this_year || setup.last_year) {
    // A This Year or Last Year set-up takes its range from today's date, not from the stored
    // records.
    SetListingYearRange(setup.last_year);
  } else if (c.seasonal) {
    SeasonBtnClick();
  }
  place_panel_ = c.place_set ? " " + c.place_name : kAllText;
  marks_.place = c.place_set ? 0 : 1;
  if (setup.from_rec.date_code != 0 || setup.this_year || setup.last_year) {
    ShowDates();
  } else {
    from_panel_ = to_panel_ = "[ALL]";
  }
  att_panel_ = c.attributes_set ? AttributeDisplay(c) : kNoneText;
  marks_.attributes = c.attributes_set ? 0 : 1;
  if (c.key_word_set && !c.key_word.empty()) {
    // Reapplied so the key panel, hint and marker follow the stored word.
    ApplyKeyWord(c.key_word);
  } else {
    c.key_word_set = false;
    key_panel_ = kNoneText;
    key_hint_.clear();
  }
  // The checks run first_last, first_chrono, first, so a set-up with first and first_last both set
  // shows kFirstLast.
  firsts_mode_ = c.first_last     ? FirstsModeType::kFirstLast
                 : c.first_chrono ? FirstsModeType::kFirstChrono
                 : c.first        ? FirstsModeType::kFirst
                                  : FirstsModeType::kNormal;
  marks_.first = c.first ? 0 : 1;
  marks_.first_last = c.first_last ? 0 : 1;
  marks_.first_chrono = c.first_chrono ? 0 : 1;
  if (c.species_set) {
    const SpeciesNode* by_number = nullptr;
    const SpeciesNode* by_name = nullptr;
    for (const SpeciesNode* node = state_.WorldList.head(); node; node = node->next) {
      if (node->record.IsFamily()) continue;
      // Every node is scanned: by_number keeps the last match of the number, by_name the first
      // match of the name.
      if (node->record.species_number == c.species) by_number = node;
      if (!by_name && node->record.english_name == c.species_name) by_name = node;
    }
    if (!by_number || by_number->record.english_name != c.species_name) {
      ui_.ShowMess("Caution - Species name does not match number - invalid");
      // The species of the stored name, where it now lives; else none.
      by_number = by_name;
    }
    TakeSpecies(by_number);
    // A species found makes the listing run by date.
    if (by_number) state_.ListSequence = kByDate;
  }
  return true;
}

void ListCriteria::LoadBtnClick() {
  // The names asked and the messages said belong to the guide's part on
  // stored listings.
  GuideWorkScope work(ui_, "stored-listings");
  StoredListingSetup setup;
  // A cancelled choice needs no word; a load that failed has said why.
  if (!hooks_.LoadListing || !hooks_.LoadListing(setup)) return;
  ApplyStoredListing(setup);
}

void ListCriteria::StoreBtnClick() {
  GuideWorkScope work(ui_, "stored-listings");
  const ListCritType& c = state_.ListCrit;
  // A Z-LIST place is refused before any name is asked.
  if (c.place_set && c.place_name == "Z-LIST") {
    ui_.ShowMess("Can't store listings using Z-LIST as a Place.");
    return;
  }
  const std::string typed = hooks_.GetListingName ? hooks_.GetListingName() : std::string();
  if (typed.empty()) {
    ui_.ShowMess("Listing store canceled");
    return;
  }
  if (IsBlankSetupName(typed)) {
    ui_.ShowMess(BlankSetupNameMessage("listing"));
    return;
  }
  // The set-up is stored, and reported, under StoredSetupName's form of the typed name.
  const std::string name = StoredSetupName(typed);
  StoredListingSetup setup;
  setup.name = name;
  setup.criteria = c;
  // Without a range the records stay default, which a load reads as no range.
  if (c.date_set) {
    setup.from_rec = state_.FromDateRec;
    setup.to_rec = state_.ToDateRec;
  }
  // The year buttons are stored as flags so a load recomputes the range from its own today.
  setup.this_year = date_button_ == DateButtonType::kThisYear;
  setup.last_year = date_button_ == DateButtonType::kLastYear;
  bool replaced = false;
  if (!hooks_.StoreListing) {
    ui_.ShowMess("Listing store canceled");
    return;
  }
  // A store that did not happen has said why (a duplicate declined, a full
  // table, a file that could not be written): one message is enough.
  if (hooks_.StoreListing(setup, replaced) && !replaced)
    ui_.ShowInfo(name + " stored for future use");
}

void ListCriteria::ApplyTrip(const TripRecType& trip) {
  // Every criterion is cleared first; the trip then sets only its dates, its place and its key
  // word.
  ClearListingCriteria();
  ListCritType& c = state_.ListCrit;
  if (trip.start_date != 0) {
    state_.FromDateRec = trip.start_rec;
    state_.ToDateRec = trip.end_rec;
    state_.DateFrom = trip.start_date;
    state_.DateTo = trip.end_date;
    SetRangeFields();
  }
  const int slot = FindPlace(state_.Places, trip.place_number);
  // A place number of 0 or below, or one not in the Places table, leaves the place at [ALL].
  if (trip.place_number > 0 && slot != 0) {
    c.place_set = true;
    c.place = trip.place_number;
    c.place_name = state_.Places[slot].name.substr(0, 30);
    state_.CurPlace = trip.place_number;
    place_panel_ = " " + c.place_name;
    marks_.place = 0;
  }
  att_panel_ = kNoneText;
  // The trip's key word is cut to 18 characters; an empty one leaves [NONE].
  ApplyKeyWord(trip.key_word.substr(0, 18));
}

void ListCriteria::TripBtnClick() {
  TripRecType trip;
  if (!hooks_.ShowTripLog || !hooks_.ShowTripLog(trip)) return;
  // Nothing changes when the trip log is missing or closed without a choice.
  ApplyTrip(trip);
}

}  // namespace quillo
