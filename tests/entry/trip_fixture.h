/*
 * Builds trip records and a data set for the trip tests. TripData points an AppState at a
 * temporary directory, fills a few place slots, and writes and reads the trip file there. Its
 * Hooks stand in for the trip log's dialogs: each one answers from a queue that a test fills
 * before the action, and records what it was asked. A test can then check both the stored trips
 * and the arguments of the dialog calls. The hooks capture this, so they must not outlive the
 * TripData object.
 */
#pragma once
// A data set for the trip tests: a few places, an empty trip log, and the
// dialogs the trips open, answered from queues.
#include <deque>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "entry/trip_log.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo::test {

// The stored date codes are copied from the date records built here, so the two agree unless a
// test changes one afterwards.
inline TripRecType MakeTrip(int16_t place, const std::string& place_name, int year, int month,
                            int day, int end_year, int end_month, int end_day,
                            const std::string& key_word, const std::string& description,
                            int16_t note = 0) {
  TripRecType trip;
  trip.place_number = place;
  trip.place_name = place_name;
  trip.start_rec = MakeDateRec(year, month, day);
  trip.end_rec = MakeDateRec(end_year, end_month, end_day);
  trip.start_date = trip.start_rec.date_code;
  trip.end_date = trip.end_rec.date_code;
  trip.key_word = key_word;
  trip.description = description;
  trip.note_number = note;
  return trip;
}

class TripData {
 public:
  TripData() {
    state.DataDir = dir.path();
    SetPlace(1, 1, "Central Park");
    SetPlace(2, 2, "Jamaica Bay");
    // Slot 3 holds place number 7, so a place's slot and its number need not match.
    SetPlace(3, 7, "Montauk Point");
    SetPlace(1351, 1351, "New York");
    SetPlace(2251, 2251, "Z-LIST");
    ui.FormsReady = true;
  }

  void SetPlace(int slot, int16_t number, const std::string& name) {
    PlaceRecType& place = state.Places[static_cast<size_t>(slot)];
    place.place_number = number;
    place.name = name;
  }

  // An ASSERT inside a void helper returns only from the helper, not from the test; the write's
  // error text is printed with the failure.
  void WriteTrips(const std::vector<TripRecType>& trips) {
    std::string error;
    ASSERT_TRUE(WriteTripFile(dir.path(), trips, &error)) << error;
  }
  // Only the trips are returned; the read state and error text are dropped.
  std::vector<TripRecType> FileTrips() const { return ReadTripFile(dir.path()).trips; }
  std::vector<std::string> FileDescriptions() const {
    std::vector<std::string> out;
    for (const TripRecType& trip : FileTrips()) out.push_back(trip.description);
    return out;
  }

  // Hooks answering from the queues below; every call is counted.
  TripLogHooks Hooks() {
    TripLogHooks hooks;
    // An empty queue answers 0, which the tests use as a cancelled places table.
    hooks.PickPlace = [this] {
      ++place_calls;
      int answer = places.empty() ? 0 : places.front();
      if (!places.empty()) places.pop_front();
      return answer;
    };
    // Records the dialog mode and the criteria's from-date as they stand at the call. An empty
    // queue answers false, and so does a record with date code 0, which is used up.
    hooks.GetDateEntry = [this](DateCodeType& code, DateRecType& rec, int mode) {
      date_modes.push_back(mode);
      from_during_date.push_back(state.DateFrom);
      if (dates.empty() || dates.front().date_code == 0) {
        if (!dates.empty()) dates.pop_front();
        return false;
      }
      rec = dates.front();
      code = rec.date_code;
      dates.pop_front();
      return true;
    };
    hooks.PickKeyWord = [this] {
      std::string answer = key_words.empty() ? "" : key_words.front();
      if (!key_words.empty()) key_words.pop_front();
      return answer;
    };
    // The text offered as the current description is kept in description_asked, so tests can see
    // what Add or Edit passed in.
    hooks.GetTripDescription = [this](const std::string& current) {
      description_asked.push_back(current);
      std::string answer = descriptions.empty() ? "" : descriptions.front();
      if (!descriptions.empty()) descriptions.pop_front();
      return answer;
    };
    return hooks;
  }

  TempDir dir;
  AppState state;
  ScriptedUi ui;
  std::deque<int> places;
  std::deque<DateRecType> dates;  // a record with date code 0 cancels
  std::deque<std::string> key_words;
  std::deque<std::string> descriptions;
  std::vector<int> date_modes;
  std::vector<DateCodeType> from_during_date;
  std::vector<std::string> description_asked;
  int place_calls = 0;
};

}  // namespace quillo::test
