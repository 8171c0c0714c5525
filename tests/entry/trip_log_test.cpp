// The trip log's rules: loading and what it reports, adding (with the date
// dialogs or from the Fix buttons), editing, deleting, notes, choosing a
// trip, sorting and the printed text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/io/safe_replace.h"
#include "core/io/text_lines.h"
#include "tests/entry/trip_fixture.h"
#include "tests/support/guide_section.h"

namespace quillo {
namespace {

using test::MakeTrip;

// Inheriting TripData makes its queues, state and UI members of the test, so each test fills them
// directly before an action.
class TripLogTest : public ::testing::Test, public test::TripData {
 protected:
  // Each Open destroys the previous log, builds one with fresh hooks, the given Fix-button entry
  // and the menu flag, and opens it. Anything done on opening, such as purges, reports or the
  // Fix-button question, has happened before Open returns.
  TripLog& Open(bool from_menu = false, FixedEntry fixed = {}) {
    log_ = std::make_unique<TripLog>(state, ui, Hooks(), fixed, from_menu);
    log_->Open();
    return *log_;
  }
  // Same as above, but with hooks the test has changed; the Fix-button entry is always empty.
  TripLog& Open(TripLogHooks hooks, bool from_menu = false) {
    log_ = std::make_unique<TripLog>(state, ui, std::move(hooks), FixedEntry{}, from_menu);
    log_->Open();
    return *log_;
  }
  // Rows are numbered from 1, and only the rows holding trips are read, not the empty rows after
  // them.
  std::vector<std::string> Column(int column) const {
    std::vector<std::string> out;
    for (int row = 1; row <= log_->ListedCount(); ++row) out.push_back(log_->Cell(row, column));
    return out;
  }
  // The file order matches no column's sort order either way, so every sort case below moves the
  // trips.
  std::vector<TripRecType> ThreeTrips() const {
    return {MakeTrip(2, "Jamaica Bay", 2004, 5, 1, 2004, 5, 9, "shorebirds", "Bay weekend"),
            MakeTrip(0, "[None]", 1998, 12, 8, 1998, 12, 8, "", "christmas count"),
            MakeTrip(1, "Central Park", 2010, 4, 20, 2010, 4, 20, "Warblers", "Anniversary")};
  }

  std::unique_ptr<TripLog> log_;
};

// With no trip file the grid shows 22 empty rows. Delete, Sort, Print and Edit do nothing and say
// nothing, and Select chooses nothing. Neither the trip file nor the printed text file is made.
TEST_F(TripLogTest, WithoutAFileTheLogIsEmptyAndOnlyAddWorks) {
  TripLog& log = Open();
  EXPECT_TRUE(log.NoFile());
  EXPECT_EQ(log.RowCount(), 22);
  EXPECT_EQ(log.Cell(1, 0), "");
  log.Delete();
  log.Sort(1, false);
  log.Print();
  log.Edit();
  EXPECT_FALSE(log.Select());
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "TRIPS.QLO"));
  EXPECT_FALSE(std::filesystem::exists(dir / "TRIPLOG"));
}

// Each pass rewrites the file and opens a new log. The cases pin 19 rows for 1 and for 16 trips,
// and one row more than the trips for 17 and for 30.
TEST_F(TripLogTest, RowCountsFollowTheListedTrips) {
  struct Case {
    int trips;
    int rows;
  };
  for (Case c : {Case{1, 19}, Case{16, 19}, Case{17, 18}, Case{30, 31}}) {
    std::vector<TripRecType> trips;
    for (int i = 0; i < c.trips; ++i)
      trips.push_back(MakeTrip(0, "[None]", 2001, 1, 1 + i, 2001, 2, 1, "", std::to_string(i)));
    WriteTrips(trips);
    EXPECT_EQ(Open().RowCount(), c.rows) << c.trips << " trips";
  }
}

// The note number on the first trip puts "@ " before its description. Dates show as month, the day
// padded to two places, and a two-digit year.
TEST_F(TripLogTest, RowsShowTheTrips) {
  std::vector<TripRecType> trips = ThreeTrips();
  trips[0].note_number = 12;
  WriteTrips(trips);
  TripLog& log = Open();
  EXPECT_EQ(Column(0), (std::vector<std::string>{"Jamaica Bay", "[None]", "Central Park"}));
  EXPECT_EQ(Column(1), (std::vector<std::string>{"May  1, 04", "Dec  8, 98", "Apr 20, 10"}));
  EXPECT_EQ(Column(2), (std::vector<std::string>{"May  9, 04", "Dec  8, 98", "Apr 20, 10"}));
  EXPECT_EQ(Column(3), (std::vector<std::string>{"shorebirds", "", "Warblers"}));
  EXPECT_EQ(Column(4),
            (std::vector<std::string>{"@ Bay weekend", "christmas count", "Anniversary"}));
  EXPECT_FALSE(log.PlaceMissing(1));
  EXPECT_TRUE(ui.shown.empty());
}

// A trip whose start date code is 0 is dropped on opening, the file is rewritten without it, and
// one message names its description. Row 2 then holds the third trip of the old file, so rows
// follow the rewritten list.
TEST_F(TripLogTest, TripsWithoutAStartDateArePurgedAndRowsKeepTheirTrips) {
  std::vector<TripRecType> trips = ThreeTrips();
  trips[1].start_date = 0;
  WriteTrips(trips);
  TripLog& log = Open();
  EXPECT_EQ(ui.Texts("info"),
            (std::vector<std::string>{"Record with description \"christmas count\" deleted because "
                                      "of deleted Place or Date"}));
  EXPECT_EQ(FileDescriptions(), (std::vector<std::string>{"Bay weekend", "Anniversary"}));
  log.SelectRow(2);
  ASSERT_TRUE(log.Select());
  TripRecType chosen;
  ASSERT_TRUE(log.Chosen(chosen));
  EXPECT_EQ(chosen.description, "Anniversary");
}

// Every file creation fails, so the purge cannot be written: there is one message, and the file
// still holds all three trips. The purged trip is still left out of the rows, and row 1 gives the
// trip shown there rather than the file's first record.
TEST_F(TripLogTest, APurgeThatCannotBeWrittenKeepsRowsOnTheirTrips) {
  struct FailingCreate : ReplaceFileCalls {
    int Create(const std::filesystem::path&) const override {
      errno = ENOSPC;
      return -1;
    }
  } failing;
  std::vector<TripRecType> trips = ThreeTrips();
  trips[0].start_date = 0;
  WriteTrips(trips);
  state.SaveFileCalls = &failing;
  TripLog& log = Open();
  EXPECT_EQ(ui.Texts("mess").size(), 1u);
  EXPECT_EQ(FileDescriptions().size(), 3u);
  log.SelectRow(1);
  ASSERT_TRUE(log.Select());
  TripRecType chosen;
  ASSERT_TRUE(log.Chosen(chosen));
  EXPECT_EQ(chosen.description, "christmas count");
}

// Place number 9 no longer exists, and number 7 now names Montauk Point, so the stored name no
// longer matches. Both trips stay in the file and in the list. One message reports each by its
// description and stored place name, and the file is not rewritten.
TEST_F(TripLogTest, TripsWhosePlaceWentAreKeptAndReported) {
  std::vector<TripRecType> trips = ThreeTrips();
  trips[0].place_number = 9;  // deleted from the table
  trips[2].place_number = 7;  // number given to "Montauk Point" since
  trips[2].place_name = "Central Park";
  WriteTrips(trips);
  const std::string before = [&] {
    std::string bytes;
    ReadWholeFile(dir / "TRIPS.QLO", bytes);
    return bytes;
  }();
  TripLog& log = Open();
  ASSERT_EQ(ui.Texts("info").size(), 1u);
  const std::string report = ui.Texts("info")[0];
  EXPECT_NE(report.find("\"Bay weekend\" at Jamaica Bay"), std::string::npos);
  EXPECT_NE(report.find("\"Anniversary\" at Central Park"), std::string::npos);
  EXPECT_EQ(log.ListedCount(), 3);
  EXPECT_TRUE(log.PlaceMissing(1));
  EXPECT_FALSE(log.PlaceMissing(2));
  EXPECT_TRUE(log.PlaceMissing(3));
  std::string after;
  ReadWholeFile(dir / "TRIPS.QLO", after);
  EXPECT_EQ(after, before);

  // Its place would be the wrong one, so it is not handed to criteria.
  log.SelectRow(3);
  // Selecting such a trip shows one message and leaves no chosen row.
  EXPECT_FALSE(log.Select());
  EXPECT_EQ(log.ChosenRow(), 0);
  EXPECT_EQ(ui.Texts("mess").size(), 1u);
}

// Lower case and a trailing blank still match place 1's name, so nothing is reported.
TEST_F(TripLogTest, PlaceNamesCompareWithoutCaseOrBlanks) {
  WriteTrips({MakeTrip(1, "central park ", 2001, 1, 1, 2001, 1, 2, "", "x")});
  EXPECT_FALSE(Open().PlaceMissing(1));
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(TripLogTest, AddAsksPlaceDatesKeyWordAndDescription) {
  // These criteria dates are what Add must restore after it borrows them for the date dialogs.
  state.FromDateRec = MakeDateRec(1990, 1, 1);
  state.DateFrom = state.FromDateRec.date_code;
  state.ToDateRec = MakeDateRec(1990, 12, 31);
  state.DateTo = state.ToDateRec.date_code;
  TripLog& log = Open();
  places = {2};
  dates = {MakeDateRec(2005, 3, 5), MakeDateRec(2005, 3, 7)};
  key_words = {"a key word longer than eighteen"};
  descriptions = {"Spring at the bay"};
  log.Add();

  ASSERT_EQ(FileTrips().size(), 1u);
  const TripRecType trip = FileTrips()[0];
  EXPECT_EQ(trip.place_number, 2);
  EXPECT_EQ(trip.place_name, "Jamaica Bay");
  EXPECT_EQ(trip.start_rec, MakeDateRec(2005, 3, 5));
  EXPECT_EQ(trip.end_date, MakeDateRec(2005, 3, 7).date_code);
  // The key word is cut to its 18 stored characters, trailing blank included.
  EXPECT_EQ(trip.key_word, "a key word longer ");
  EXPECT_EQ(trip.description, "Spring at the bay");
  EXPECT_EQ(trip.note_number, 0);
  // A new trip offers an empty current description.
  EXPECT_EQ(description_asked, (std::vector<std::string>{""}));
  // The start date is asked with mode 1 and the end date with mode 2.
  EXPECT_EQ(date_modes, (std::vector<int>{1, 2}));
  // The end date's ditto repeats the start just entered...
  EXPECT_EQ(from_during_date[1], MakeDateRec(2005, 3, 5).date_code);
  // ...but the criteria's dates are as they were once the trip is added.
  EXPECT_EQ(state.DateFrom, MakeDateRec(1990, 1, 1).date_code);
  EXPECT_EQ(state.FromDateRec, MakeDateRec(1990, 1, 1));
  EXPECT_EQ(state.DateTo, MakeDateRec(1990, 12, 31).date_code);
  EXPECT_FALSE(std::filesystem::exists(dir / "TRIPS.BKP"));  // the first trip has no backup
  EXPECT_FALSE(log.NoFile());
  EXPECT_EQ(log.SelectedRow(), 1);
  // One message suggesting a re-sort follows a successful add.
  EXPECT_EQ(ui.Texts("mess"),
            (std::vector<std::string>{"Data changed. You MAY need to re-sort the Trip Log"}));
}

// Cancelling the places table gives a trip with no place, stored as "[None]" with number 0. The
// new trip goes last and is selected, and the backup holds the three records from before the add.
TEST_F(TripLogTest, AddAppendsAndSelectsTheNewTrip) {
  WriteTrips(ThreeTrips());
  TripLog& log = Open();
  places = {0};  // the places table cancelled: a date range only
  dates = {MakeDateRec(2011, 1, 1), MakeDateRec(2011, 1, 2)};
  log.Add();
  EXPECT_EQ(FileTrips().size(), 4u);
  EXPECT_EQ(FileTrips()[3].place_name, "[None]");
  EXPECT_EQ(FileTrips()[3].place_number, 0);
  EXPECT_EQ(log.SelectedRow(), 4);
  EXPECT_EQ(std::filesystem::file_size(dir / "TRIPS.BKP"), 3 * kTripRecSize);
}

// A disk that fills up part way through the rewrite of an added trip: one
// message that names the disk's complaint and says nothing was stored, the
// file as it was; once there is room the next Add stores the trip.
TEST_F(TripLogTest, AnAddOnAFullDiskLeavesTheLogAsItWasAndTheNextAddIsStored) {
  // Lets 2 records and 10 bytes through and then fails with ENOSPC, so the four-record rewrite
  // breaks part way. A short write passes only the bytes that fit to the real write. room is
  // mutable because Write is const.
  struct FillingDisk : ReplaceFileCalls {
    mutable size_t room = 2 * kTripRecSize + 10;
    ssize_t Write(int fd, const char* data, size_t size) const override {
      if (room == 0) {
        errno = ENOSPC;
        return -1;
      }
      const ssize_t written = ReplaceFileCalls::Write(fd, data, std::min(size, room));
      if (written > 0) room -= static_cast<size_t>(written);
      return written;
    }
  } disk;
  auto bytes = [this] {
    std::ifstream in(dir / "TRIPS.QLO", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  WriteTrips(ThreeTrips());
  const std::string before = bytes();
  // From here on, every file write of the log goes through the filling disk.
  state.SaveFileCalls = &disk;
  TripLog& log = Open();
  places = {0};
  dates = {MakeDateRec(2011, 1, 1), MakeDateRec(2011, 1, 2)};
  log.Add();
  ASSERT_EQ(ui.shown.size(), 1u) << ui.LastText();
  EXPECT_NE(ui.shown[0].text.find(std::strerror(ENOSPC)), std::string::npos) << ui.LastText();
  EXPECT_NE(ui.shown[0].text.find("Nothing was stored"), std::string::npos) << ui.LastText();
  EXPECT_EQ(bytes(), before);
  // The list still shows three trips, so the failed trip was not kept in it either.
  EXPECT_EQ(log.ListedCount(), 3);
  // Counted after the failure, so the successful Add may add only the backup.
  const auto entries = std::distance(std::filesystem::directory_iterator(dir.path()), {});

  // A mebibyte of room lets the next rewrite finish.
  disk.room = size_t{1} << 20;
  ui.shown.clear();
  places = {0};
  dates = {MakeDateRec(2011, 1, 1), MakeDateRec(2011, 1, 2)};
  log.Add();
  EXPECT_EQ(FileTrips().size(), 4u);
  EXPECT_EQ(log.ListedCount(), 4);
  EXPECT_EQ(ui.Texts("mess"),
            (std::vector<std::string>{"Data changed. You MAY need to re-sort the Trip Log"}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), entries + 1)
      << "only the backup is new";
}

// Each case refuses at one step. Place 2251 is the Z-LIST, DateRecType{} is a cancelled date
// dialog, and the last pair ends a day before it starts. No case makes the file, and each leaves
// the criteria's from-date at 0, even after a start date was taken.
TEST_F(TripLogTest, AddStopsOnEveryRefusal) {
  struct Case {
    const char* what;
    std::deque<int> places;
    std::deque<DateRecType> dates;
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {"Z-LIST place", {2251}, {}, {"Can't use Z-LIST in a trip -- operation cancelled"}},
      {"start cancelled", {1}, {DateRecType{}}, {"Operation cancelled"}},
      {"end cancelled", {1}, {MakeDateRec(2005, 3, 5), DateRecType{}}, {"Operation cancelled"}},
      {"end before start",
       {1},
       {MakeDateRec(2005, 3, 5), MakeDateRec(2005, 3, 4)},
       {"Ending date EARLIER than starting date - cancelled",
        "Mar  5, 2005 to Mar  4, 2005\n\rThe trip was not added. Click Add to enter it again, "
        "with the first day before the last."}},
  };
  for (const Case& c : cases) {
    // The shown messages are cleared and the log reopened for each case, so each case is checked
    // on its own.
    ui.shown.clear();
    TripLog& log = Open();
    places = c.places;
    dates = c.dates;
    log.Add();
    EXPECT_EQ(ui.Texts("mess"), c.messages) << c.what;
    EXPECT_FALSE(std::filesystem::exists(dir / "TRIPS.QLO")) << c.what;
    EXPECT_EQ(state.DateFrom, 0) << c.what;
  }
}

// A last day before the first: the second message shows the two days and
// says what became of the trip and what to do; the guide's part on trips
// quotes both messages, of Add and of Edit.
TEST_F(TripLogTest, TheGuideTellsBothMessagesOfALastDayBeforeTheFirst) {
  TripLog& log = Open();
  places = {1};
  dates = {MakeDateRec(2025, 6, 12), MakeDateRec(2025, 6, 10)};
  log.Add();
  std::vector<std::string> said = ui.Texts("mess");
  ASSERT_EQ(said.size(), 2u);
  EXPECT_EQ(said[0], "Ending date EARLIER than starting date - cancelled");
  EXPECT_EQ(said[1],
            "Jun 12, 2025 to Jun 10, 2025\n\rThe trip was not added. Click Add to enter it "
            "again, with the first day before the last.");
  EXPECT_FALSE(std::filesystem::exists(dir / "TRIPS.QLO"));
  // Edit refuses the same days, and the trip keeps its own.
  ui.shown.clear();
  // The edited trip holds May dates, so its own dates cannot be confused with the refused June
  // days.
  TripRecType trip;
  trip.start_date = MakeDateRec(2025, 5, 1).date_code;
  trip.end_date = MakeDateRec(2025, 5, 2).date_code;
  TripDialogHooks edit_hooks;
  std::deque<DateRecType> edit_dates = {MakeDateRec(2025, 6, 12), MakeDateRec(2025, 6, 10)};
  // Every date dialog is accepted, so only the check that the first day comes before the last can
  // refuse.
  edit_hooks.GetDateEntry = [&edit_dates](DateCodeType& code, DateRecType& rec, int) {
    rec = edit_dates.front();
    edit_dates.pop_front();
    code = rec.date_code;
    return true;
  };
  TripEditor editor(state, ui, edit_hooks, trip);
  editor.DateBtnClick();
  // The refused range leaves the trip unchanged.
  EXPECT_FALSE(editor.Changed());
  const std::vector<std::string> edit_said = ui.Texts("mess");
  ASSERT_EQ(edit_said.size(), 2u);
  EXPECT_EQ(edit_said[1],
            "Jun 12, 2025 to Jun 10, 2025\n\rThe trip keeps its dates. Click Date Range to enter "
            "them again, with the first day before the last.");
  // The first line of Edit's message gives the same days as Add's, so only its text from "The trip
  // keeps" on is added to the texts looked up.
  said.push_back(edit_said[1].substr(edit_said[1].find("The trip keeps")));
  const std::string part = test::GuideSection("trips");
  // Each text is copied, so the replacements leave said as it was. The guide gives each message on
  // one line, so every "\n\r" becomes a blank before the search.
  for (std::string text : said) {
    for (size_t at = text.find("\n\r"); at != std::string::npos; at = text.find("\n\r"))
      text.replace(at, 2, " ");
    EXPECT_NE(part.find(text), std::string::npos) << text;
  }
}

TEST_F(TripLogTest, AddFromTheFixButtons) {
  FixedEntry fixed;
  // With both the date and place Fix buttons down, opening asks whether to build a trip from them.
  // Activate then builds it from place number 1351 and uses the fixed date as both first and last
  // day, without the place or date dialogs.
  fixed.date = fixed.place = true;
  fixed.place_number = 1351;
  fixed.date_rec = MakeDateRec(2005, 6, 1);
  fixed.date_code = fixed.date_rec.date_code;
  ui.answers = {true};
  descriptions = {"Fixed trip"};
  TripLog& log = Open(false, fixed);
  EXPECT_EQ(ui.Texts("confirm"),
            (std::vector<std::string>{"Build Trip Record from current Fixed Place/Date?"}));
  log.Activate();
  EXPECT_EQ(place_calls, 0);
  EXPECT_TRUE(date_modes.empty());
  ASSERT_EQ(FileTrips().size(), 1u);
  EXPECT_EQ(FileTrips()[0].place_name, "New York");
  EXPECT_EQ(FileTrips()[0].start_rec, fixed.date_rec);
  EXPECT_EQ(FileTrips()[0].end_rec, fixed.date_rec);

  // Declined, or no Fix button down: nothing is added on activation.
  ui.answers = {false};
  Open(false, fixed).Activate();
  FixedEntry none;
  Open(false, none).Activate();
  // The declined entry asks again, and with no Fix button down nothing is asked, so there are two
  // questions in all.
  EXPECT_EQ(ui.Texts("confirm").size(), 2u);
  EXPECT_EQ(FileTrips().size(), 1u);
}

TEST_F(TripLogTest, EditWritesTheChangedTripInItsPlace) {
  WriteTrips(ThreeTrips());
  TripLogHooks hooks = Hooks();
  int edits = 0;
  // The hook renames the trip but accepts only its first call, so the second change is made to the
  // trip yet refused, and the file keeps "Anniversary".
  hooks.EditTrip = [&](TripRecType& trip) {
    ++edits;
    trip.description = "Renamed";
    return edits == 1;  // the second edit is cancelled
  };
  TripLog& log = Open(hooks);
  log.SelectRow(2);
  log.Edit();
  EXPECT_EQ(FileDescriptions(),
            (std::vector<std::string>{"Bay weekend", "Renamed", "Anniversary"}));
  EXPECT_EQ(ui.Texts("mess"),
            (std::vector<std::string>{"Data changed. You MAY need to re-sort the Trip Log"}));
  log.SelectRow(3);
  log.Edit();
  EXPECT_EQ(FileDescriptions()[2], "Anniversary");
  log.SelectRow(5);  // an empty row
  log.Edit();
  // The empty row called no editor.
  EXPECT_EQ(edits, 2);
  // Leaving with Quit after an edit hands no trip to the caller.
  TripRecType trip;
  EXPECT_FALSE(log.Chosen(trip));
}

// Answering no keeps all three trips; no_default asks the UI to make No the default answer.
TEST_F(TripLogTest, DeleteAsksWithNoAsTheDefault) {
  WriteTrips(ThreeTrips());
  TripLog& log = Open();
  log.SelectRow(2);
  ui.answers = {false};
  log.Delete();
  ASSERT_EQ(ui.shown.size(), 1u);
  // The description in quotes, the question mark after them.
  EXPECT_EQ(ui.shown[0].text, "OK to DELETE trip | \"christmas count\"?");
  EXPECT_TRUE(ui.shown[0].no_default);
  EXPECT_EQ(FileTrips().size(), 3u);

  // The second Delete uses the row that is still selected.
  ui.answers = {true};
  log.Delete();
  EXPECT_EQ(FileDescriptions(), (std::vector<std::string>{"Bay weekend", "Anniversary"}));
  // The backup holds the file as it was before the delete.
  EXPECT_EQ(std::filesystem::file_size(dir / "TRIPS.BKP"), 3 * kTripRecSize);
  EXPECT_EQ(log.ListedCount(), 2);
}

// With the last trip gone the log returns to its no-file state of 22 empty rows, and the backup
// keeps the single record.
TEST_F(TripLogTest, DeletingTheOnlyTripRemovesTheFile) {
  WriteTrips({ThreeTrips()[0]});
  TripLog& log = Open();
  ui.answers = {true};
  log.Delete();
  EXPECT_FALSE(std::filesystem::exists(dir / "TRIPS.QLO"));
  EXPECT_EQ(std::filesystem::file_size(dir / "TRIPS.BKP"), kTripRecSize);
  EXPECT_TRUE(log.NoFile());
  EXPECT_EQ(log.RowCount(), 22);
}

TEST_F(TripLogTest, NotesAreMadeKeptAndCleared) {
  WriteTrips(ThreeTrips());
  TripLogHooks hooks = Hooks();
  struct Call {
    int32_t note_in;
    std::string title, subtitle;
  };
  std::vector<Call> calls;
  std::deque<std::pair<int32_t, bool>> results;  // note out, clear
  // The hook gets the current note number, a title and a subtitle, and answers a note number and
  // whether the note was cleared.
  hooks.EditFieldNote = [&](int32_t& note, bool& clear, const std::string& title,
                            const std::string& subtitle) {
    calls.push_back({note, title, subtitle});
    note = results.front().first;
    clear = results.front().second;
    results.pop_front();
  };
  TripLog& log = Open(hooks);
  log.SelectRow(1);

  results = {{77, false}};
  log.Note();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].note_in, 0);
  // For a trip without a note, the title is the description and the subtitle gives the place, the
  // dates and the key word.
  EXPECT_EQ(calls[0].title, "Bay weekend");
  EXPECT_EQ(calls[0].subtitle, "Jamaica Bay, May  1, 04 - May  9, 04; shorebirds");
  EXPECT_EQ(FileTrips()[0].note_number, 77);
  EXPECT_EQ(log.Cell(1, 4), "@ Bay weekend");

  results = {{77, false}};  // looked at, left as it was
  log.Note();
  EXPECT_EQ(calls[1].note_in, 77);
  // When a note already exists, the title passed is empty.
  EXPECT_EQ(calls[1].title, "");
  EXPECT_EQ(FileTrips()[0].note_number, 77);

  results = {{77, true}};  // deleted in the editor
  log.Note();
  // Clearing sets the number back to 0 and drops the "@ " mark.
  EXPECT_EQ(FileTrips()[0].note_number, 0);
  EXPECT_EQ(log.Cell(1, 4), "Bay weekend");

  // Quit after Note hands no trip to the caller.
  TripRecType trip;
  EXPECT_FALSE(log.Chosen(trip));
  EXPECT_TRUE(ui.shown.empty());
}

// The stored note field is 16 bits, so 32768 is one past what it holds. The message names the
// number and the limit 32767, and the missing backup shows that no rewrite began.
TEST_F(TripLogTest, ANoteNumberTheFileCannotHoldIsRefused) {
  WriteTrips(ThreeTrips());
  TripLogHooks hooks = Hooks();
  hooks.EditFieldNote = [](int32_t& note, bool& clear, const std::string&, const std::string&) {
    note = 32768;
    clear = false;
  };
  TripLog& log = Open(hooks);
  log.SelectRow(2);
  log.Note();
  ASSERT_EQ(ui.Texts("mess").size(), 1u);
  EXPECT_NE(ui.Texts("mess")[0].find("32768"), std::string::npos);
  EXPECT_NE(ui.Texts("mess")[0].find("32767"), std::string::npos);
  EXPECT_EQ(FileTrips()[1].note_number, 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "TRIPS.BKP"));
}

TEST_F(TripLogTest, SelectChoosesTheTripForTheCaller) {
  WriteTrips(ThreeTrips());
  TripLog& log = Open();
  // Row 8 lies past the three trips.
  log.SelectRow(8);  // empty
  EXPECT_FALSE(log.Select());
  log.SelectRow(3);
  EXPECT_TRUE(log.Select());
  TripRecType trip;
  ASSERT_TRUE(log.Chosen(trip));
  EXPECT_EQ(trip.description, "Anniversary");
  EXPECT_TRUE(ui.shown.empty());

  // Opened from the menu, Select still succeeds, but it says trips are chosen only from report or
  // listing dialogs.
  TripLog& from_menu = Open(true);
  from_menu.SelectRow(1);
  EXPECT_TRUE(from_menu.Select());
  EXPECT_EQ(ui.Texts("info"),
            (std::vector<std::string>{"Select trip records only from report or listing dialogs."}));
}

// Column 0 puts "[None]" last because '[' follows the capitals in ASCII. Column 3 puts "Warblers"
// after "shorebirds", so key words compare without case.
TEST_F(TripLogTest, EachColumnSortsBothWays) {
  struct Case {
    int column;
    bool reverse;
    std::vector<std::string> order;
  };
  const std::vector<Case> cases = {
      {0, false, {"Anniversary", "Bay weekend", "christmas count"}},  // Central, Jamaica, [None]
      {0, true, {"christmas count", "Bay weekend", "Anniversary"}},
      {1, false, {"christmas count", "Bay weekend", "Anniversary"}},
      {1, true, {"Anniversary", "Bay weekend", "christmas count"}},
      {2, true, {"Anniversary", "Bay weekend", "christmas count"}},
      {3, false, {"christmas count", "Bay weekend", "Anniversary"}},  // "", shorebirds, Warblers
      {3, true, {"Anniversary", "Bay weekend", "christmas count"}},
      {4, false, {"Anniversary", "Bay weekend", "christmas count"}},
      {4, true, {"christmas count", "Bay weekend", "Anniversary"}},
  };
  for (const Case& c : cases) {
    WriteTrips(ThreeTrips());
    // Clearing TripSortDataDir keeps the log from taking the fresh file for one it has already
    // sorted.
    state.TripSortDataDir.clear();
    TripLog& log = Open();
    log.Sort(c.column, c.reverse);
    EXPECT_EQ(FileDescriptions(), c.order) << c.column << (c.reverse ? " reversed" : "");
    EXPECT_EQ(Column(4), c.order);
  }
}

TEST_F(TripLogTest, TheFirstPlaceSortOfARunSortsAndARepeatDoesNothing) {
  WriteTrips(ThreeTrips());
  TripLog& log = Open();
  // The first place sort keeps the contents from before it as TRIPS.OLD; the repeated sort writes
  // nothing, so no TRIPS.OLD comes back.
  log.Sort(0, false);
  EXPECT_EQ(FileDescriptions()[0], "Anniversary");
  // The contents before the sort are kept.
  std::string before;
  ASSERT_TRUE(ReadWholeFile(dir / "TRIPS.OLD", before));
  EXPECT_EQ(before.size(), 3 * kTripRecSize);

  std::filesystem::remove(dir / "TRIPS.OLD");
  log.Sort(0, false);
  EXPECT_FALSE(std::filesystem::exists(dir / "TRIPS.OLD"));

  // After an Add the log may be out of order, so the same button sorts again.
  places = {0};
  dates = {MakeDateRec(1950, 1, 1), MakeDateRec(1950, 1, 1)};
  descriptions = {"Early"};
  log.Add();
  log.Sort(0, false);
  EXPECT_TRUE(std::filesystem::exists(dir / "TRIPS.OLD"));

  // Another data set's log is not taken to be sorted.
  test::TempDir other;
  std::filesystem::copy_file(dir / "TRIPS.QLO", other / "TRIPS.QLO");
  // The copied log sits in a new data directory, so the sort recorded for the old directory does
  // not apply to it.
  state.DataDir = other.path();
  TripLog& second = Open();
  second.Sort(0, false);
  EXPECT_TRUE(std::filesystem::exists(other / "TRIPS.OLD"));
}

// Blank and empty note lines are left out, and each kept line follows "   ----  ". An empty
// description prints as "[No description] ". Each trip ends with a dashed line, and every line
// ends in CR LF.
TEST_F(TripLogTest, PrintWritesTheTripLogText) {
  std::vector<TripRecType> trips = ThreeTrips();
  trips[0].note_number = 5;
  trips[1].description = "";
  WriteTrips(trips);
  TripLogHooks hooks = Hooks();
  hooks.ReadNoteLines = [](int32_t note, std::vector<std::string>& lines) {
    if (note != 5) return false;
    lines = {"Bay weekend", "   ", "Low tide at 7.", ""};
    return true;
  };
  std::vector<std::string> printed;
  hooks.PrintTripLog = [&](const std::string& sort_text) {
    printed.push_back(sort_text);
    return true;
  };
  TripLog& log = Open(hooks);
  ui.answers = {true};
  log.Print();
  EXPECT_EQ(ui.Texts("confirm"), (std::vector<std::string>{"Include Trip Field Notes?"}));
  // Before any sort, the text handed to the printer is "Unsorted".
  EXPECT_EQ(printed, (std::vector<std::string>{"Unsorted"}));
  std::string text;
  ASSERT_TRUE(ReadWholeFile(dir / "TRIPLOG", text));
  const std::string expected =
      "\r\n"
      "Bay weekend\r\n"
      "    Jamaica Bay                        May  1, 2004   May  9, 2004   shorebirds           "
      "\r\n"
      "   ----  Bay weekend\r\n"
      "   ----  Low tide at 7.\r\n"
      "---------------------------------------\r\n"
      "[No description] \r\n"
      "    [None]                             Dec  8, 1998   Dec  8, 1998                        "
      "\r\n"
      "---------------------------------------\r\n"
      "Anniversary\r\n"
      "    Central Park                       Apr 20, 2010   Apr 20, 2010   Warblers             "
      "\r\n"
      "---------------------------------------\r\n";
  EXPECT_EQ(text, expected);

  // Without the notes, sorted, and with no report engine to print through.
  log.Sort(1, true);
  hooks.PrintTripLog = nullptr;
  TripLog& plain = Open(hooks);
  ui.shown.clear();
  ui.answers = {false};
  // Without a printer hook, one info message gives the sort text and the TRIPLOG path; the sort
  // made through the earlier log still names the text.
  plain.Print();
  ASSERT_TRUE(ReadWholeFile(dir / "TRIPLOG", text));
  EXPECT_EQ(text.find("----  "), std::string::npos);
  EXPECT_EQ(SplitLines(text)[1], "Anniversary");
  ASSERT_EQ(ui.Texts("info").size(), 1u);
  EXPECT_NE(ui.Texts("info")[0].find("Sorted by Start Date"), std::string::npos);
  EXPECT_NE(ui.Texts("info")[0].find((dir / "TRIPLOG").string()), std::string::npos);
}

// Bytes after the last whole record make the log read-only. The three records still show, and one
// message names the file. Delete, Sort and Add are each refused with their own message, and the
// file stays byte for byte as it was.
TEST_F(TripLogTest, ADamagedFileIsShownButNeverRewritten) {
  WriteTrips(ThreeTrips());
  std::ofstream(dir / "TRIPS.QLO", std::ios::app | std::ios::binary) << "tail";
  std::string before;
  ReadWholeFile(dir / "TRIPS.QLO", before);
  TripLog& log = Open();
  EXPECT_TRUE(log.ReadOnly());
  EXPECT_EQ(log.ListedCount(), 3);
  ASSERT_EQ(ui.Texts("mess").size(), 1u);
  EXPECT_NE(ui.Texts("mess")[0].find("TRIPS.QLO"), std::string::npos);

  ui.answers = {true, true};
  log.SelectRow(1);
  log.Delete();
  log.Sort(4, false);
  places = {0};
  dates = {MakeDateRec(2011, 1, 1), MakeDateRec(2011, 1, 2)};
  log.Add();
  std::string after;
  ReadWholeFile(dir / "TRIPS.QLO", after);
  EXPECT_EQ(after, before);
  EXPECT_EQ(ui.Texts("mess").size(), 4u);  // each change refused with a message
  EXPECT_TRUE(log.Select());               // choosing a trip still works
}

// Columns 0 to 4 each name their sort, and 5 means no sort.
TEST(TripLogFunctions, SortTexts) {
  EXPECT_EQ(TripSortText(0), "Sorted by Place");
  EXPECT_EQ(TripSortText(4), "Sorted by Description");
  EXPECT_EQ(TripSortText(5), "Unsorted");
}

}  // namespace
}  // namespace quillo
