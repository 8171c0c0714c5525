// The trip edit window's rules and the description dialog's result.
#include "entry/trip_edit.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "tests/entry/trip_fixture.h"

namespace quillo {
namespace {

using test::MakeTrip;

// TripData supplies state, ui, Hooks() and the queues the dialog hooks read from. Each test starts
// from a trip at place 1, Central Park, from May 1 to 9, 2004, with key word hawks and description
// Walk.
class TripEditTest : public ::testing::Test, public test::TripData {
 protected:
  TripRecType trip = MakeTrip(1, "Central Park", 2004, 5, 1, 2004, 5, 9, "hawks", "Walk");
  TripLogHooks hooks = Hooks();
};

TEST_F(TripEditTest, EditsShowTheTrip) {
  TripEditor editor(state, ui, hooks, trip);
  EXPECT_EQ(editor.PlaceText(), "Central Park");
  // Dates show the month abbreviation, the day padded to two characters with a blank, and the
  // four-digit year.
  EXPECT_EQ(editor.StartDateText(), "May  1, 2004");
  EXPECT_EQ(editor.EndDateText(), "May  9, 2004");
  EXPECT_EQ(editor.KeyWordText(), "hawks");
  EXPECT_EQ(editor.DescriptionText(), "Walk");
  TripRecType out = trip;
  // Result returns false when nothing changed.
  EXPECT_FALSE(editor.Result(out));  // nothing changed
}

TEST_F(TripEditTest, PlaceFromTheTableOrNone) {
  TripEditor editor(state, ui, hooks, trip);
  // Three values, taken in order by the three clicks below.
  places = {2, 0, 2251};
  editor.PlaceBtnClick();
  EXPECT_EQ(editor.Copy().place_number, 2);
  EXPECT_EQ(editor.PlaceText(), "Jamaica Bay");
  // The yes answer to the question asked when the table is left without a place.
  ui.answers = {true};
  editor.PlaceBtnClick();  // left without a place, and asked: a date range only
  // The question names the place the trip holds at that moment, which is Jamaica Bay after the
  // first click.
  EXPECT_EQ(ui.Texts("confirm"),
            (std::vector<std::string>{
                "No place was chosen.\n\rMake this trip a date range only, without Jamaica Bay?"}));
  EXPECT_EQ(editor.Copy().place_number, 0);
  EXPECT_EQ(editor.PlaceText(), "[None]");
  // Dropping the place counts as a change, and the place text shows [None].
  EXPECT_TRUE(editor.Changed());
  editor.PlaceBtnClick();  // Z-LIST refused, nothing changes
  EXPECT_EQ(editor.PlaceText(), "[None]");
  EXPECT_EQ(ui.Texts("mess"),
            (std::vector<std::string>{"Can't use Z-LIST in a trip -- operation cancelled"}));
  TripRecType out = trip;
  // The result's place name becomes [None].
  ASSERT_TRUE(editor.Result(out));
  EXPECT_EQ(out.place_name, "[None]");
}

// Leaving a dialog the trip edit opened (the places table, the key-word
// list, the description) by Escape or Cancel keeps what the trip had: a
// place or key word goes only when the user says so, and a step that hands
// back what the trip already holds is no change.
TEST_F(TripEditTest, LeavingItsDialogsKeepsWhatTheTripHad) {
  // Each case runs one dialog step on a fresh editor, with its queued yes/no answers and the
  // confirm texts it must ask.
  struct Case {
    const char* name;
    std::function<void(TripEditor&)> step;
    std::deque<bool> answers;
    std::vector<std::string> asked;
  };
  const std::vector<Case> cases = {
      {"places table left, keep the place",
       [this](TripEditor& editor) {
         // 0 brings the table back without a place, so the user is asked, and the queued no keeps
         // Central Park.
         places = {0};
         editor.PlaceBtnClick();
       },
       {false},
       {"No place was chosen.\n\rMake this trip a date range only, without Central Park?"}},
      {"places table left, question left with Escape",
       [this](TripEditor& editor) {
         // No answer is queued, so the question ends as if left with Escape, which also keeps the
         // place.
         places = {0};
         editor.PlaceBtnClick();
       },
       {},
       {"No place was chosen.\n\rMake this trip a date range only, without Central Park?"}},
      {"the same place chosen again",
       [this](TripEditor& editor) {
         // 1 is the trip's own place: no question and no change.
         places = {1};
         editor.PlaceBtnClick();
       },
       {},
       {}},
      {"key-word list left, keep the key word",
       [this](TripEditor& editor) {
         // An empty key word means the list was left without a choice.
         key_words = {""};
         editor.KeyWordBtnClick();
       },
       {false},
       {"No key word was chosen.\n\rRemove the key word hawks from this trip?"}},
      {"the same key word chosen again",
       [this](TripEditor& editor) {
         key_words = {"hawks"};
         editor.KeyWordBtnClick();
       },
       {},
       {}},
      {"description left with Escape",
       [this](TripEditor& editor) {
         descriptions = {"Walk"};  // what the dialog hands back after Escape
         editor.DescriptionBtnClick();
       },
       {},
       {}},
  };
  // Every case must leave the editor unchanged, still holding the trip's place, key word and
  // description.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.shown.clear();
    ui.answers = c.answers;
    TripEditor editor(state, ui, hooks, trip);
    c.step(editor);
    EXPECT_EQ(ui.Texts("confirm"), c.asked);
    EXPECT_FALSE(editor.Changed());
    EXPECT_EQ(editor.PlaceText(), "Central Park");
    EXPECT_EQ(editor.Copy().place_number, 1);
    EXPECT_EQ(editor.KeyWordText(), "hawks");
    EXPECT_EQ(editor.DescriptionText(), "Walk");
    TripRecType out = trip;
    EXPECT_FALSE(editor.Result(out));
  }
  // A trip that is a date range only is not asked about a place it lacks.
  TripRecType bare = MakeTrip(0, "[None]", 2004, 5, 1, 2004, 5, 9, "", "Walk");
  ui.shown.clear();
  // A trip at place 0 with no key word has nothing to lose, so neither empty choice asks a
  // question.
  TripEditor editor(state, ui, hooks, bare);
  places = {0};
  key_words = {""};
  editor.PlaceBtnClick();
  editor.KeyWordBtnClick();
  EXPECT_EQ(ui.Texts("confirm"), std::vector<std::string>{});
  EXPECT_FALSE(editor.Changed());
}

TEST_F(TripEditTest, DateRangeIsRebuiltFromTheCodes) {
  TripEditor editor(state, ui, hooks, trip);
  DateRecType start = MakeDateRec(2005, 3, 5), end = MakeDateRec(2005, 3, 7);
  start.date_text = "stale";  // only the date code is taken from the dialog
  dates = {start, end};
  editor.DateBtnClick();
  // Both date dialogs were opened with the same mode.
  EXPECT_EQ(date_modes, (std::vector<int>{4, 4}));
  EXPECT_EQ(editor.Copy().start_rec, MakeDateRec(2005, 3, 5));
  // The start record is rebuilt from its code, including the two-digit year text '05'.
  EXPECT_EQ(editor.Copy().start_rec.year2_text, "05");
  EXPECT_EQ(editor.Copy().end_date, end.date_code);
  EXPECT_EQ(editor.StartDateText(), "Mar  5, 2005");
  EXPECT_TRUE(editor.Changed());
}

TEST_F(TripEditTest, DateRangeRefusals) {
  struct Case {
    std::deque<DateRecType> dates;
    std::vector<std::string> messages;
  };
  // An empty record at either step cancels; an end before the start gives two messages, the second
  // showing both dates.
  const std::vector<Case> cases = {
      {{DateRecType{}}, {"Operation cancelled"}},
      {{MakeDateRec(2005, 3, 5), DateRecType{}}, {"Operation cancelled"}},
      {{MakeDateRec(2005, 3, 5), MakeDateRec(2005, 3, 4)},
       {"Ending date EARLIER than starting date - cancelled",
        "Mar  5, 2005 to Mar  4, 2005\n\rThe trip keeps its dates. Click Date Range to enter "
        "them again, with the first day before the last."}},
  };
  for (const Case& c : cases) {
    ui.shown.clear();
    TripEditor editor(state, ui, hooks, trip);
    dates = c.dates;
    editor.DateBtnClick();
    EXPECT_EQ(ui.Texts("mess"), c.messages);
    EXPECT_FALSE(editor.Changed());
    // Each refusal leaves the start and end as the trip had them.
    EXPECT_EQ(editor.Copy().start_date, trip.start_date);
    EXPECT_EQ(editor.Copy().end_rec, trip.end_rec);
  }
}

TEST_F(TripEditTest, KeyWordAndDescription) {
  TripEditor editor(state, ui, hooks, trip);
  key_words = {""};  // left without a choice, and asked: the key word goes
  ui.answers = {true};
  editor.KeyWordBtnClick();
  EXPECT_EQ(editor.KeyWordText(), "");
  EXPECT_TRUE(editor.Changed());
  descriptions = {"New description"};
  editor.DescriptionBtnClick();
  // The description dialog is given the current description, Walk.
  EXPECT_EQ(description_asked, (std::vector<std::string>{"Walk"}));
  EXPECT_EQ(editor.DescriptionText(), "New description");
}

TEST_F(TripEditTest, CancelDropsEveryChange) {
  TripEditor editor(state, ui, hooks, trip);
  places = {2};
  descriptions = {"Other"};
  editor.PlaceBtnClick();
  editor.DescriptionBtnClick();
  // After two changes, Cancel makes Result report no change and leaves the output record as the
  // trip had it.
  editor.CancelBtnClick();
  TripRecType out = trip;
  EXPECT_FALSE(editor.Result(out));
  EXPECT_EQ(out.place_name, "Central Park");
  EXPECT_EQ(out.description, "Walk");
}

TEST_F(TripEditTest, DialogsNotInThisBuildChangeNothing) {
  // Default hooks open no dialog, so every button leaves the trip unchanged.
  TripDialogHooks none;
  TripEditor editor(state, ui, none, trip);
  editor.PlaceBtnClick();
  editor.KeyWordBtnClick();
  editor.DescriptionBtnClick();
  editor.DateBtnClick();
  EXPECT_FALSE(editor.Changed());
  EXPECT_EQ(editor.KeyWordText(), "hawks");
}

TEST(TripTexts, DescriptionsAndGridDates) {
  // Blanks and tabs are trimmed from both ends and the text is cut to 48 characters, so 60 x's
  // give 48.
  EXPECT_EQ(TripDescriptionFromEdit(" \tSpring walk\t "), "Spring walk");
  EXPECT_EQ(TripDescriptionFromEdit(std::string(60, 'x')), std::string(48, 'x'));
  EXPECT_EQ(TripDescriptionFromEdit(""), "");
  // Grid dates use a two-digit year: 2000 gives 00 and 1987 gives 87, with the day padded by a
  // blank.
  EXPECT_EQ(TripGridDate(MakeDateRec(2000, 12, 8).date_code), "Dec  8, 00");
  EXPECT_EQ(TripGridDate(MakeDateRec(1987, 7, 21).date_code), "Jul 21, 87");
}

}  // namespace
}  // namespace quillo
