/*
 * Model behind the trip log window, built on the trip file. Load reads the file, builds one Row
 * per trip that has a start date with that trip's index into trips_, and purges trips without a
 * start date by a rewrite. Add, Edit, Delete, Note and Sort each change a copy of trips_, write it
 * whole through Rewrite, and only then call Load(false) to refill the rows from the file. The
 * current sort is kept in AppState per data folder, with column 5 meaning unsorted. TripLogText,
 * CompareTrips and TripSortText are the helpers for printing and sorting.
 */
#include "entry/trip_log.h"

#include <algorithm>

#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/io/text_lines.h"
#include "core/rules/place_helpers.h"
#include "core/text/cp1252.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"
#include "entry/field_notes.h"

namespace quillo {

namespace {

constexpr char kDataChanged[] = "Data changed. You MAY need to re-sort the Trip Log";
// Longest title or subtitle handed to the field-note editor for a new note.
constexpr size_t kNoteHeaderMax = 80;

// Pads with blanks only. Longer text is kept whole, so it pushes the columns after it to the
// right.
std::string PadTo(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// Compares the CP1252 upper-cased texts by plain string order, so case is ignored.
int CompareText(const std::string& a, const std::string& b) {
  const std::string ua = UpperCp1252(a), ub = UpperCp1252(b);
  return ua < ub ? -1 : (ua > ub ? 1 : 0);
}

int CompareNumbers(DateCodeType a, DateCodeType b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

// The criteria's date range as it was; put back when an Add ends, however it
// ends, since only a chosen trip sets the criteria's dates.
class CriteriaDatesKept {
 public:
  // Snapshot taken at the start of Add. The destructor restores the criteria's dates on every
  // return from Add, whether it succeeded or was cancelled.
  explicit CriteriaDatesKept(AppState& state)
      : state_(state),
        from_rec_(state.FromDateRec),
        to_rec_(state.ToDateRec),
        from_(state.DateFrom),
        to_(state.DateTo) {}
  ~CriteriaDatesKept() {
    state_.FromDateRec = from_rec_;
    state_.ToDateRec = to_rec_;
    state_.DateFrom = from_;
    state_.DateTo = to_;
  }

 private:
  AppState& state_;
  DateRecType from_rec_, to_rec_;
  DateCodeType from_, to_;
};

}  // namespace

const char* const TripLog::kHeaders[TripLog::kColumns] = {"  Place", "  Start Date", "  End Date",
                                                          "  Key Word", "  Description"};

// Lines begin with one empty line. A trip with start date 0 gets no description or place line, but
// its note lines and the rule still follow.
std::vector<std::string> TripLogText(
    const std::vector<TripRecType>& trips,
    const std::function<bool(int32_t note, std::vector<std::string>& lines)>& read_note) {
  std::vector<std::string> lines{""};
  for (const TripRecType& trip : trips) {
    if (trip.start_date != 0) {
      // An empty description prints as "[No description] ", with a trailing blank.
      lines.push_back(trip.description.empty() ? "[No description] " : trip.description);
      // Four blanks, then the place padded to 35, each date to 15 and the key word to 21. For
      // example, a 5-character place is followed by 30 blanks.
      lines.push_back("    " + PadTo(trip.place_name, 35) +
                      PadTo(FormatLongDate(trip.start_date), 15) +
                      PadTo(FormatLongDate(trip.end_date), 15) + PadTo(trip.key_word, 21));
    }
    std::vector<std::string> note;
    // Note lines come only when a reader is given and the note number is positive. All-blank note
    // lines are dropped.
    if (read_note && trip.note_number > 0 && read_note(trip.note_number, note))
      for (const std::string& line : note)
        if (!TrimBlanks(line).empty()) lines.push_back("   ----  " + line);
    lines.push_back(std::string(39, '-'));
  }
  // One line of the file each, whatever a description or note line holds.
  for (std::string& line : lines) line = OneLineText(line);
  return lines;
}

std::function<bool(int32_t note, std::vector<std::string>& lines)> TripNoteReader(AppState& state,
                                                                                  UiServices& ui) {
  // The function holds `state` and `ui` by reference, so it must not be called after either is
  // gone. Each call opens the note file and closes it again before the result is checked.
  return [&state, &ui](int32_t number, std::vector<std::string>& lines) {
    if (!NoteFileExists(state.DataDir)) return false;
    NoteFile file(ui, state.DataDir);
    if (!file.OpenNoteFile()) return false;
    NoteRecType note;
    uint16_t count = 0;
    bool read = file.ReadFieldNote(note, number, count);
    file.CloseNoteFile();
    if (!read) return false;
    // Only the first `count` lines of the note are kept, and never more than kNoteLines.
    lines.assign(note.lines.begin(), note.lines.begin() + std::min<size_t>(count, kNoteLines));
    return true;
  };
}

// Swapping the operands gives descending order. Dates compare as their numeric codes, and an
// unknown column compares equal.
int CompareTrips(const TripRecType& a, const TripRecType& b, int column, bool reverse) {
  const TripRecType& x = reverse ? b : a;
  const TripRecType& y = reverse ? a : b;
  switch (column) {
    case 0:
      return CompareText(x.place_name, y.place_name);
    case 1:
      return CompareNumbers(x.start_date, y.start_date);
    case 2:
      return CompareNumbers(x.end_date, y.end_date);
    case 3:
      return CompareText(x.key_word, y.key_word);
    case 4:
      return CompareText(x.description, y.description);
    default:
      return 0;
  }
}

std::string TripSortText(int column) {
  static const char* const kNames[] = {"Place", "Start Date", "End Date", "Key Word",
                                       "Description"};
  // Column 5, or any value outside 0..4, names no sort.
  if (column < 0 || column > 4) return "Unsorted";
  return std::string("Sorted by ") + kNames[column];
}

TripLog::TripLog(AppState& state, UiServices& ui, TripLogHooks hooks, const FixedEntry& fixed,
                 bool from_menu)
    : state_(state), ui_(ui), hooks_(std::move(hooks)), fixed_(fixed), from_menu_(from_menu) {}

// The offer is made only when at least one Fix button is set. The answer decides whether Activate
// runs Add and whether Add takes the fixed values.
void TripLog::Open() {
  fill_from_fix_ = false;
  if (fixed_.date || fixed_.place || fixed_.comment)
    fill_from_fix_ = ui_.Confirm("Build Trip Record from current Fixed Place/Date?");
  chosen_row_ = 0;
  Load(true);
}

void TripLog::Activate() {
  if (fill_from_fix_) Add();
}

// With no file the grid has 22 rows. Otherwise the count is the listed trips plus the header row,
// but never under 19 while 16 or fewer trips are listed. For example, 10 trips give 19 rows and 30
// give 31.
int TripLog::RowCount() const {
  if (no_file_) return kEmptyRows;
  int listed = ListedCount();
  return listed <= kMinimumRows - 3 ? kMinimumRows : listed + 1;
}

// Rows are 1-based because row 0 is the header. Anything outside 1..ListedCount() gives null, and
// callers treat that as nothing selected.
const TripLog::Row* TripLog::RowAt(int row) const {
  if (row < 1 || row > ListedCount()) return nullptr;
  return &rows_[static_cast<size_t>(row - 1)];
}

std::string TripLog::Cell(int row, int column) const {
  const Row* r = RowAt(row);
  if (!r || column < 0 || column >= kColumns) return std::string();
  return r->cells[column];
}

bool TripLog::PlaceMissing(int row) const {
  const Row* r = RowAt(row);
  return r && r->place_missing;
}

// A date-range-only trip (place 0) always counts as named. A number FindPlace does not find (slot
// 0) counts as missing.
bool TripLog::PlaceStillNamed(const TripRecType& trip) const {
  if (trip.place_number == 0) return true;
  int slot = FindPlace(state_.Places, trip.place_number);
  if (slot == 0) return false;
  // A deleted place's number goes to the next place added at its level, so
  // the number alone would quietly move the trip to another place.
  return TripPlaceNamesMatch(trip.place_name, state_.Places[static_cast<size_t>(slot)].name);
}

// The revision is bumped before anything else, so even a load that finds no file counts as a
// refill. An unusable file still gives rows; it is only marked read-only.
void TripLog::Load(bool report) {
  ++revision_;
  rows_.clear();
  trips_.clear();
  read_only_ = false;
  TripFileContents contents = ReadTripFile(state_.DataDir);
  if (contents.state == TripFileState::kMissing) {
    no_file_ = true;
    return;
  }
  no_file_ = false;
  trips_ = std::move(contents.trips);
  if (contents.state == TripFileState::kUnusable) {
    read_only_ = true;
    if (report)
      ui_.ShowMess(contents.error + "\n\rThe trip log is shown, but it cannot be changed until " +
                   "the file is mended.");
  }
  std::vector<TripRecType> kept;
  std::vector<std::string> missing_places;
  for (size_t i = 0; i < trips_.size(); ++i) {
    const TripRecType& trip = trips_[i];
    // Trips with start date 0 get no row. They are announced only when the file can be rewritten,
    // because only then are they purged.
    if (trip.start_date == 0) {
      if (!read_only_)
        ui_.ShowInfo("Record with description \"" + trip.description +
                     "\" deleted because of deleted Place or Date");
      continue;
    }
    kept.push_back(trip);
    Row row;
    row.position = i;
    row.place_missing = !PlaceStillNamed(trip);
    if (row.place_missing)
      missing_places.push_back("\"" + trip.description + "\" at " + TrimBlanks(trip.place_name));
    row.cells[0] = trip.place_name;
    row.cells[1] = TripGridDate(trip.start_date);
    row.cells[2] = TripGridDate(trip.end_date);
    row.cells[3] = trip.key_word;
    // A trip with a field note shows "@ " before its description.
    row.cells[4] = (trip.note_number > 0 ? "@ " : "") + trip.description;
    rows_.push_back(std::move(row));
  }
  if (report && !missing_places.empty()) {
    std::string text = missing_places.size() == 1
                           ? "This trip names a place that is no longer in the places table:"
                           : "These trips name places that are no longer in the places table:";
    for (const std::string& line : missing_places) text += "\n\r   " + line;
    text += "\n\rThey are kept as they are -- use Edit to choose their place.";
    ui_.ShowInfo(text);
  }
  if (!read_only_ && kept.size() != trips_.size()) {
    // Purge the trips without a start date; the rows then match the file.
    std::string error;
    if (!WriteTripFile(state_.DataDir, kept, &error, {}, state_.SaveFileCalls)) {
      ui_.ShowMess(error);
      return;
    }
    trips_ = std::move(kept);
    // The kept trips are in the same order as the rows, so row i is now trip i.
    for (size_t i = 0; i < rows_.size(); ++i) rows_[i].position = i;
    // Purging every trip renames the file away, so the log is then empty.
    if (trips_.empty()) no_file_ = true;
  }
}

// An empty backup path selects the default backup name.
bool TripLog::Rewrite(const std::vector<TripRecType>& trips, const std::filesystem::path& backup) {
  std::string error;
  if (!WriteTripFile(state_.DataDir, trips, &error, backup, state_.SaveFileCalls)) {
    // The rewrite goes to a new file first: a failed one changed nothing.
    ui_.ShowMess(error + "\n\rNothing was stored: the trip log is as it was.");
    return false;
  }
  return true;
}

bool TripLog::RefuseReadOnly() {
  if (!read_only_) return false;
  ui_.ShowMess(PathText(TripFilePath(state_.DataDir)) +
               " could not be read whole, so the trip log cannot be changed.");
  return true;
}

// Marks this data set's log as unsorted (column 5). The next Sort by the old column is then not
// skipped as already done.
void TripLog::DataChanged() {
  if (state_.TripSortDataDir == state_.DataDir) state_.TripSortColumn = 5;
  ui_.ShowMess(kDataChanged);
}

void TripLog::Add() {
  if (RefuseReadOnly()) return;
  CriteriaDatesKept criteria(state_);
  TripRecType trip;
  // 1. The place.
  int picked = 0;
  // The fixed place is used only when the offer was accepted and Place was fixed. Without a
  // picker, `picked` stays 0, which makes a date-range-only trip.
  if (fill_from_fix_ && fixed_.place)
    picked = fixed_.place_number;
  else if (hooks_.PickPlace)
    picked = hooks_.PickPlace();
  if (!TripPlaceFromPick(state_, ui_, picked, trip.place_number, trip.place_name)) return;
  // 2. The dates.
  if (fill_from_fix_ && fixed_.date) {
    // A fixed date becomes both the first and the last day.
    trip.start_date = trip.end_date = fixed_.date_code;
    trip.start_rec = trip.end_rec = fixed_.date_rec;
  } else {
    // The date dialogs start from the criteria's current range.
    DateCodeType start = state_.DateFrom, end = state_.DateTo;
    DateRecType start_rec = state_.FromDateRec, end_rec = state_.ToDateRec;
    // Having no date dialog counts the same as cancelling it. Because of this check, the second
    // call can rely on the hook being set.
    if (!hooks_.GetDateEntry || !hooks_.GetDateEntry(start, start_rec, 1)) {
      ui_.ShowMess("Operation cancelled");
      return;
    }
    // The end date's ditto repeats the start just entered.
    state_.FromDateRec = start_rec;
    state_.DateFrom = start;
    if (!hooks_.GetDateEntry(end, end_rec, 2)) {
      ui_.ShowMess("Operation cancelled");
      return;
    }
    if (RefuseEndBeforeStart(ui_, start, end, true)) return;
    trip.start_date = start;
    trip.end_date = end;
    trip.start_rec = start_rec;
    trip.end_rec = end_rec;
  }
  // 3. Key word and description.
  if (hooks_.PickKeyWord) trip.key_word = hooks_.PickKeyWord().substr(0, kTripKeyWordMax);
  if (hooks_.GetTripDescription)
    trip.description = hooks_.GetTripDescription("").substr(0, kTripDescriptionMax);
  trip.note_number = 0;
  // 4. Appended, shown and selected.
  std::vector<TripRecType> trips = trips_;
  trips.push_back(trip);
  if (!Rewrite(trips)) return;
  Load(false);
  selected_row_ = ListedCount();
  DataChanged();
}

void TripLog::Edit() {
  const Row* row = RowAt(selected_row_);
  if (!row || RefuseReadOnly() || !hooks_.EditTrip) return;
  // The edit works on a copy; a false answer from the hook leaves the log as it was.
  TripRecType trip = trips_[row->position];
  if (!hooks_.EditTrip(trip)) return;
  std::vector<TripRecType> trips = trips_;
  trips[row->position] = trip;
  if (!Rewrite(trips)) return;
  Load(false);
  DataChanged();
}

void TripLog::Delete() {
  const Row* row = RowAt(selected_row_);
  if (no_file_ || !row || RefuseReadOnly()) return;
  // Set just before the deletion question.
  ui_.ConfirmNoDefault = true;
  // The description in quotes: one cut at its 48 characters ends mid-word,
  // and the question mark is not taken for part of it.
  const std::string& description = trips_[row->position].description;
  if (!ui_.Confirm(
          "OK to DELETE trip | " +
          (description.empty() ? std::string("[No description]") : "\"" + description + "\"") +
          "?"))
    return;
  std::vector<TripRecType> trips = trips_;
  trips.erase(trips.begin() + static_cast<std::ptrdiff_t>(row->position));
  if (!Rewrite(trips)) return;
  Load(false);
  // If the deleted row was the last one, the selection moves up to the new last row, and never
  // below 1.
  if (selected_row_ > ListedCount()) selected_row_ = std::max(1, ListedCount());
}

void TripLog::Note() {
  const Row* row = RowAt(selected_row_);
  if (!row || RefuseReadOnly() || !hooks_.EditFieldNote) return;
  const size_t position = row->position;
  const TripRecType& trip = trips_[position];
  std::string title, subtitle;
  // Only a trip without a note gets a header for the new note, built from its row. For example,
  // "Marsh, Dec  8, 00 - Dec  9, 00; BIRDS", cut to 80 characters.
  if (trip.note_number <= 0) {
    title = row->cells[4].substr(0, kNoteHeaderMax);
    subtitle = (row->cells[0] + ", " + row->cells[1] + " - " + row->cells[2] + "; " + row->cells[3])
                   .substr(0, kNoteHeaderMax);
  }
  int32_t note = trip.note_number > 0 ? trip.note_number : 0;
  bool clear_note = false;
  hooks_.EditFieldNote(note, clear_note, title, subtitle);
  // Clearing stores 0. Without clearing, a note number that is still 0 or less means no note was
  // stored, and nothing changes.
  if (clear_note)
    note = 0;
  else if (note <= 0)
    return;
  // The record keeps note numbers in a signed 16-bit field, so larger numbers are refused rather
  // than cut.
  if (note > kTripNoteNumberMax) {
    ui_.ShowMess("Field note " + std::to_string(note) +
                 " can't be kept with this trip: a trip holds note numbers up to " +
                 std::to_string(kTripNoteNumberMax) +
                 ".\n\rThe note stays in the field-note file under its number.");
    return;
  }
  // An unchanged number needs no rewrite.
  if (note == trips_[position].note_number) return;
  std::vector<TripRecType> trips = trips_;
  trips[position].note_number = static_cast<int16_t>(note);
  if (!Rewrite(trips)) return;
  Load(false);
}

bool TripLog::Select() {
  const Row* row = RowAt(selected_row_);
  if (!row) return false;
  // A trip whose place has gone cannot be chosen; Edit must give it a place first.
  if (row->place_missing) {
    ui_.ShowMess("The place of this trip is no longer in the places table -- use Edit to " +
                 std::string("choose its place."));
    return false;
  }
  // The message is shown, but the row is still chosen.
  if (from_menu_) ui_.ShowInfo("Select trip records only from report or listing dialogs.");
  chosen_row_ = selected_row_;
  return true;
}

void TripLog::Sort(int column, bool reverse) {
  if (no_file_ || column < 0 || column > 4) return;
  // Asking again for the sort this data set already has does nothing.
  if (state_.TripSortDataDir == state_.DataDir && column == state_.TripSortColumn &&
      reverse == state_.TripSortReverse)
    return;
  if (RefuseReadOnly()) return;
  std::vector<TripRecType> sorted = trips_;
  // stable_sort keeps trips that compare equal in their file order. The sort's backup goes to its
  // own name, TRIPS.OLD.
  std::stable_sort(sorted.begin(), sorted.end(), [&](const TripRecType& a, const TripRecType& b) {
    return CompareTrips(a, b, column, reverse) < 0;
  });
  if (!Rewrite(sorted, TripSortBackupPath(state_.DataDir))) return;
  // The sort is recorded only after the sorted file was written.
  state_.TripSortColumn = column;
  state_.TripSortReverse = reverse;
  state_.TripSortDataDir = state_.DataDir;
  Load(false);
}

void TripLog::Print() {
  if (no_file_) return;
  // The question is asked only when a note reader exists; otherwise an empty reader prints no
  // notes.
  bool notes = hooks_.ReadNoteLines && ui_.Confirm("Include Trip Field Notes?");
  std::vector<std::string> lines =
      TripLogText(trips_, notes ? hooks_.ReadNoteLines : decltype(hooks_.ReadNoteLines)());
  const std::filesystem::path file = state_.DataDir / file_names::kTripLogText;
  std::string error;
  ReplaceOptions options;
  // The text file is written without a backup.
  options.keep_backup = false;
  options.calls = state_.SaveFileCalls;
  // Read back by the report engine, which takes CR LF lines like every text
  // file of a data set.
  if (!ReplaceFileSafely(file, JoinLinesCrlf(lines), &error, options)) {
    ui_.ShowMess(error);
    return;
  }
  // A sort recorded for another data folder does not apply here, so the log prints as unsorted.
  const int column = state_.TripSortDataDir == state_.DataDir ? state_.TripSortColumn : 5;
  // The print hook's answer is not used; without the hook, the user is told where the file is.
  if (hooks_.PrintTripLog) {
    hooks_.PrintTripLog(TripSortText(column));
    return;
  }
  ui_.ShowInfo("The trip log (" + TripSortText(column) + ") was written to " + PathText(file));
}

bool TripLog::Chosen(TripRecType& trip) const {
  // Nothing was chosen while chosen_row_ is 0, which Open sets.
  const Row* row = RowAt(chosen_row_);
  if (!row) return false;
  trip = trips_[row->position];
  return true;
}

}  // namespace quillo
