#pragma once
// The rules of the trip log window ("Quillo Trip Log"): listing the trips of
// "TRIPS.QLO", adding, editing, deleting, annotating, sorting and printing
// them, and choosing one for a listing's or report's criteria. The window
// (TTripForm) shows the rows this model fills and forwards its buttons.
//
// Every change is made to a copy of the trips read, written whole through
// WriteTripFile, and only then shown; a failed write changes nothing. Rows
// know the file position of their trip, so a trip that could not be purged
// never puts a row out of step with the file.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/ui/ui_services.h"
#include "entry/trip_edit.h"
#include "entry/trip_file.h"

namespace quillo {

struct ReportServices;

// The main window's Fix buttons and what they hold when the log opens.
struct FixedEntry {
  bool date = false;
  bool place = false;
  bool comment = false;
  int16_t place_number = 0;  // the current place
  DateCodeType date_code = 0;
  DateRecType date_rec;
};

struct TripLogHooks : TripDialogHooks {
  // The trip edit window: true when the trip was changed.
  std::function<bool(TripRecType& trip)> EditTrip;
  // The field-note editor: `note` in (0 = a new note with `title` and
  // `subtitle` as its header) and out (the new note's number when one was
  // stored); `clear_note` out: the trip's note is to be cleared.
  std::function<void(int32_t& note, bool& clear_note, const std::string& title,
                     const std::string& subtitle)>
      EditFieldNote;
  // The lines of a field note, for the printed log; false when unreadable.
  std::function<bool(int32_t note, std::vector<std::string>& lines)> ReadNoteLines;
  // The print of a trip's field note from its editor (null: not offered).
  const ReportServices* NoteReports = nullptr;
  // Prints the "TRIPLOG" text through the report engine under `sort_text`;
  // false when the print options were cancelled.
  std::function<bool(const std::string& sort_text)> PrintTripLog;
};

// The text file "TRIPLOG" that Print writes: an empty line, then for each
// trip with a start date its description, its place, dates and key word,
// its note lines when `read_note` is given, and a rule.
std::vector<std::string> TripLogText(
    const std::vector<TripRecType>& trips,
    const std::function<bool(int32_t note, std::vector<std::string>& lines)>& read_note);

// Reads trip notes for the printed log from the data set's field-note file.
std::function<bool(int32_t note, std::vector<std::string>& lines)> TripNoteReader(AppState& state,
                                                                                  UiServices& ui);

// -1, 0 or 1: `a` against `b` by sort column 0..4; `reverse` exchanges them.
int CompareTrips(const TripRecType& a, const TripRecType& b, int column, bool reverse);

// The sort text of the printed log for a sort column ("Unsorted" for 5).
std::string TripSortText(int column);

class TripLog {
 public:
  static constexpr int kColumns = 5;
  static constexpr int kEmptyRows = 22;
  static constexpr int kMinimumRows = 19;
  static const char* const kHeaders[kColumns];

  TripLog(AppState& state, UiServices& ui, TripLogHooks hooks, const FixedEntry& fixed,
          bool from_menu);

  // Before the window shows: the offer to build a trip from the Fix
  // buttons, then the first load, which reports what it finds.
  void Open();
  // When the window is first shown: the offered Add, when accepted.
  void Activate();

  // The grid: rows counted with the header row, as the window has them.
  int RowCount() const;
  int ListedCount() const { return static_cast<int>(rows_.size()); }
  // Row 1 is the first trip; empty text beyond the listed rows.
  std::string Cell(int row, int column) const;
  // The trip's place is no longer in the places table under its name.
  bool PlaceMissing(int row) const;
  bool NoFile() const { return no_file_; }
  // The file could not be read whole: shown, never rewritten.
  bool ReadOnly() const { return read_only_; }
  // Bumped whenever the rows are filled again.
  uint64_t Revision() const { return revision_; }

  int SelectedRow() const { return selected_row_; }
  void SelectRow(int row) { selected_row_ = row; }
  int ChosenRow() const { return chosen_row_; }

  // Which buttons do something (a button without its dialog is disabled).
  // Add needs the date dialog unless the Fix buttons give the date.
  bool AddAvailable() const {
    return static_cast<bool>(hooks_.GetDateEntry) || (fill_from_fix_ && fixed_.date);
  }
  bool EditAvailable() const { return static_cast<bool>(hooks_.EditTrip); }
  bool NoteAvailable() const { return static_cast<bool>(hooks_.EditFieldNote); }

  void Add();
  void Edit();
  void Delete();
  void Note();
  // Select and double click: true when the window closes with the trip.
  bool Select();
  void Sort(int column, bool reverse);
  void Print();

  // After the window closed: the chosen trip, when one was.
  bool Chosen(TripRecType& trip) const;

 private:
  struct Row {
    size_t position = 0;  // in trips_, which is the file
    bool place_missing = false;
    std::string cells[kColumns];
  };

  void Load(bool report);
  bool Rewrite(const std::vector<TripRecType>& trips, const std::filesystem::path& backup = {});
  const Row* RowAt(int row) const;
  bool RefuseReadOnly();
  bool PlaceStillNamed(const TripRecType& trip) const;
  void DataChanged();

  AppState& state_;
  UiServices& ui_;
  TripLogHooks hooks_;
  FixedEntry fixed_;
  bool from_menu_ = false;
  bool fill_from_fix_ = false;

  std::vector<TripRecType> trips_;  // as the file holds them
  std::vector<Row> rows_;
  bool no_file_ = false;
  bool read_only_ = false;
  int selected_row_ = 1;
  int chosen_row_ = 0;
  uint64_t revision_ = 0;
};

}  // namespace quillo
