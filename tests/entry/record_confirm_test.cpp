/*
 * Tests RecordConfirm, the logic behind the record confirmation window, mostly through
 * ConfirmRecord with a view that presses buttons from a script instead of showing a window. The
 * fixture sets up a Mallard record at the backyard on the current date, and Run passes it to
 * ConfirmRecord together with the scripted view and dialogs. The view's ShowModal runs each queued
 * button handler in order and then presses OK or Cancel, and ConfirmRecord reports the result. The
 * tests check the shown texts and markers, what OK and Cancel write back, how a changed date or
 * place reaches the state or ConfDate and ConfPlace when it is fixed, and the full life of a field
 * note, including the ENTRY.RUN file.
 */
#include "entry/record_confirm.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/rules/journal.h"
#include "tests/support/entry_road_fixture.h"

namespace quillo {
namespace {

// A view that presses the scripted buttons in order, then OK or Cancel.
class ScriptedConfirmView : public RecordConfirmView {
 public:
  // Each step calls one button handler on the confirm object, in order, as a user's click would.
  std::vector<std::function<void(RecordConfirm&)>> steps;
  bool press_ok = true;
  // The marker is recorded once before any step and once after each step, so a run with one step
  // leaves two entries.
  std::vector<RecordConfirm::Marker> markers_seen;

  void ShowModal(RecordConfirm& confirm) override {
    markers_seen.push_back(confirm.DupeMarker());
    for (auto& step : steps) {
      step(confirm);
      markers_seen.push_back(confirm.DupeMarker());
    }
    // Ends the modal run with OK or Cancel; ConfirmRecord then acts on that choice.
    press_ok ? confirm.OKBtnClick() : confirm.CancelBtnClick();
  }
};

class Confirmation : public test::EntryRoadFixture {
 protected:
  void SetUp() override {
    EntryRoadFixture::SetUp();
    dialogs = script.Make(state, ui, nations);
    state.EntryBusy = true;
    state.CurPlace = kBackyard;
    state.SightDateRec = MakeDateRec(2025, 3, 12);
    // CurDate and SightDateRec are kept equal, so a record whose date is left alone matches both
    // of them.
    state.CurDate = state.SightDateRec.date_code;
    record.species = 10;
    record.place = kBackyard;
    record.date = state.CurDate;
    record.nation = "US";
    record.regions =
        1u << kAbaArea | 1u << kUsStates | 1u << kLower48 | 1u << kNorthAmerica | 1u << kAouArea;
    record.comment = "On the pond";
    record.quantity = 2;
  }

  // lifer defaults to false, so the marker is duplicate or none unless a test asks for a lifer.
  bool Run(bool lifer = false) { return ConfirmRecord(state, ui, dialogs, view, record, lifer); }

  test::ScriptedSightingDialogs script;
  SightingDialogs dialogs;
  ScriptedConfirmView view;
  SightingRecType record;
};

TEST_F(Confirmation, ShowsTheRecordInWords) {
  RecordConfirm confirm(state, ui, dialogs);
  confirm.Begin(record, false);
  EXPECT_EQ(confirm.SpeciesText(), "Mallard");
  EXPECT_EQ(confirm.DateText(), "March 12, 2025");
  EXPECT_EQ(confirm.PlaceLines(), (std::vector<std::string>{"Backyard", "", "Harris", "Texas",
                                                            "United States", "North America"}));
  // The AOU area has no name here.
  EXPECT_EQ(confirm.RegionLines(),
            (std::vector<std::string>{"ABA Area", "USA", "Lower 48", "North America"}));
  EXPECT_EQ(confirm.QuantityText(), "2");
  // A mask holding only the AOU bit gives no lines at all.
  EXPECT_EQ(ConfirmRegionLines(1u << kAouArea), std::vector<std::string>{});
  // A continent-level place fills only the last of the six lines; the blank slots keep the nation
  // and continent in their places.
  EXPECT_EQ(ConfirmPlaceLines(state, kNorthAmericaPlace),
            (std::vector<std::string>{"", "", "", "", "", "North America"}));
}

TEST_F(Confirmation, MarkersForLiferDuplicateAndStreaming) {
  struct Case {
    bool lifer, in_journal;
    RecordConfirm::Marker marker;
  };
  // A lifer wins over being in the Journal; in the Journal without being a lifer gives the
  // duplicate mark; neither gives no mark. Streaming is off in all three cases.
  for (Case c : {Case{true, true, RecordConfirm::Marker::kLifer},
                 Case{false, true, RecordConfirm::Marker::kDuplicate},
                 Case{false, false, RecordConfirm::Marker::kNone}}) {
    state.InJournal = c.in_journal;
    RecordConfirm confirm(state, ui, dialogs);
    confirm.Begin(record, c.lifer);
    EXPECT_EQ(confirm.DupeMarker(), c.marker);
    EXPECT_FALSE(confirm.StreamMarker());
  }
  state.Stream.Streaming = true;
  RecordConfirm confirm(state, ui, dialogs);
  confirm.Begin(record, false);
  EXPECT_TRUE(confirm.StreamMarker());
}

TEST_F(Confirmation, OkHandsBackTheWorkingRecordCancelLeavesItAlone) {
  const SightingRecType before = record;
  // The first run changes the comment and then cancels; record must still equal before, so changes
  // live only in the working copy until OK.
  view.press_ok = false;
  script.comments = {{true, "Changed", 5}};
  view.steps = {[](RecordConfirm& c) { c.CommentBtnClick(); }};
  EXPECT_FALSE(Run());
  EXPECT_EQ(record, before);

  // The queue is filled again because the first run used up its answer.
  script.comments = {{true, "Changed", 5}};
  view.press_ok = true;
  EXPECT_TRUE(Run());
  EXPECT_EQ(record.comment, "Changed");
  EXPECT_EQ(record.quantity, 5);
  // No note was attached, so the note number stays 0.
  EXPECT_EQ(record.note_number, 0);
}

TEST_F(Confirmation, SemicolonsAtTheEndOfTheComment) {
  struct Case {
    std::string comment;
    bool attr_at_end;
    std::string written;
  };
  // A trailing semicolon is dropped only when AttrAtEnd is set, so "Flock;" is written as "Flock";
  // a lone ";" becomes empty in both cases, and an inner one, as in "A;B", stays.
  for (const Case& c : {Case{";", false, ""}, Case{";", true, ""}, Case{"Flock;", true, "Flock"},
                        Case{"Flock;", false, "Flock;"}, Case{"A;B", true, "A;B"}}) {
    record.comment = c.comment;
    state.AttrAtEnd = c.attr_at_end;
    // With no steps, Run just presses OK.
    view.steps.clear();
    ASSERT_TRUE(Run());
    EXPECT_EQ(record.comment, c.written) << c.comment << c.attr_at_end;
  }
}

TEST_F(Confirmation, CommentDialogTakesTheRecordsEightyCharactersAndMayMoveTheFixedComment) {
  state.FixComment = true;
  state.CurComment = "fixed";
  // The first answer is 100 characters long; the answers false then true make the first click keep
  // the fixed comment and the second move it, so CurComment becomes "second".
  script.comments = {{true, std::string(100, 'c'), 3}, {true, "second", 4}};
  ui.answers = {false, true};
  view.steps = {[](RecordConfirm& c) { c.CommentBtnClick(); },
                [](RecordConfirm& c) { c.CommentBtnClick(true); }};
  ASSERT_TRUE(Run());
  EXPECT_EQ(script.comment_capacities, (std::vector<size_t>{80, 80}));
  // Only CommentBtnClick(true) asks the dialog to start on the quantity.
  EXPECT_EQ(script.qty_focus_seen, (std::vector<bool>{false, true}));
  EXPECT_EQ(script.note_species_seen, (std::vector<int>{10, 10}));
  // Species 10 was seen as NoteSpecies during both dialogs and was set back to 0 afterwards.
  EXPECT_EQ(state.NoteSpecies, 0);
  EXPECT_EQ(record.comment, "second");
  EXPECT_EQ(state.CurComment, "second");
  const auto& asked = ui.shown;
  ASSERT_EQ(ui.Texts("confirm").size(), 2u);
  EXPECT_EQ(asked[0].text, "Also change FIXED comment?");
  // no_default marks the question as having No for its default.
  EXPECT_TRUE(asked[0].no_default);
}

TEST_F(Confirmation, DateChangeWithoutAFixedDateMovesTheCurrentDate) {
  script.dates = {{true, 2024, 3, 5}};
  view.steps = {[](RecordConfirm& c) {
    c.DateEditBtnClick();
    EXPECT_EQ(c.DateText(), "March 5, 2024");
  }};
  ASSERT_TRUE(Run());
  const DateCodeType march5 = MakeDateRec(2024, 3, 5).date_code;
  EXPECT_EQ(record.date, march5);
  EXPECT_EQ(state.CurDate, march5);
  EXPECT_EQ(state.SightDateRec.date_code, march5);
  // With no fixed date the new date goes straight into the record, CurDate and SightDateRec,
  // nothing is asked, and DateChanged stays false.
  EXPECT_FALSE(state.DateChanged);
  EXPECT_TRUE(ui.Texts("confirm").empty());
}

TEST_F(Confirmation, FixedDateKeptGivesTheNewDateThroughConfDateAndTestsItForDuplicates) {
  state.FixDate = true;
  const DateCodeType march5 = MakeDateRec(2024, 3, 5).date_code;
  // The Journal already holds the sighting on the new date.
  SightingRecType earlier = record;
  earlier.date = march5;
  // With the sighting already in the Journal on the new date, the marker turns to duplicate once
  // the date is changed.
  AppendToJournal(state, 1, earlier);
  script.dates = {{true, 2024, 3, 5}};
  // Declining keeps the fixed date: the new date goes out through ConfDate with DateChanged set,
  // while the record and CurDate keep 12 March 2025.
  ui.answers = {false};
  view.steps = {[](RecordConfirm& c) { c.DateEditBtnClick(); }};
  ASSERT_TRUE(Run());
  EXPECT_EQ(ui.Texts("confirm"),
            std::vector<std::string>{"Also change FIXED date to Mar 5, 2024?"});
  EXPECT_TRUE(ui.shown[0].no_default);
  EXPECT_TRUE(state.DateChanged);
  EXPECT_EQ(state.ConfDate, march5);
  EXPECT_EQ(record.date, MakeDateRec(2025, 3, 12).date_code);  // the caller applies ConfDate
  EXPECT_EQ(state.CurDate, MakeDateRec(2025, 3, 12).date_code);
  // The marker is none before the change; after it the record is tested on the new date and found
  // in the Journal.
  EXPECT_EQ(view.markers_seen,
            (std::vector<RecordConfirm::Marker>{RecordConfirm::Marker::kNone,
                                                RecordConfirm::Marker::kDuplicate}));
}

TEST_F(Confirmation, FixedDateMovedWithIt) {
  state.FixDate = true;
  script.dates = {{true, 2024, 3, 5}};
  // Agreeing moves the fixed date as well, so the record and CurDate both take the new date and no
  // ConfDate handoff is flagged.
  ui.answers = {true};
  view.steps = {[](RecordConfirm& c) { c.DateEditBtnClick(); }};
  ASSERT_TRUE(Run());
  EXPECT_FALSE(state.DateChanged);
  EXPECT_EQ(record.date, MakeDateRec(2024, 3, 5).date_code);
  EXPECT_EQ(state.CurDate, record.date);
}

TEST_F(Confirmation, PlaceChangeWithoutAFixedPlaceMovesTheCurrentPlace) {
  script.places = {kCancun};
  view.steps = {[](RecordConfirm& c) {
    c.PlaceEditBtnClick();
    EXPECT_EQ(c.PlaceLines()[0], "Cancun");
    EXPECT_EQ(c.RegionLines(), (std::vector<std::string>{"Mexico", "North America"}));
  }};
  ASSERT_TRUE(Run());
  EXPECT_EQ(record.place, kCancun);
  EXPECT_EQ(record.nation, "MX");
  EXPECT_EQ(state.CurPlace, kCancun);
  EXPECT_EQ(state.CurNation, "MX");
  // The new place's regions become the current regions too.
  EXPECT_EQ(state.CurConts, record.regions);
  EXPECT_FALSE(state.PlaceChanged);
}

TEST_F(Confirmation, FixedPlaceKeptShowsAndTestsTheNewPlace) {
  state.FixPlace = true;
  SightingRecType earlier = record;
  earlier.place = kCancun;
  // A Journal sighting at Cancun makes the record a duplicate once Cancun is picked.
  AppendToJournal(state, 1, earlier);
  script.places = {kCancun};
  ui.answers = {false};
  view.steps = {[](RecordConfirm& c) {
    c.PlaceEditBtnClick();
    EXPECT_EQ(c.PlaceLines()[4], "Mexico");
    EXPECT_EQ(c.RegionLines(), (std::vector<std::string>{"Mexico", "North America"}));
  }};
  ASSERT_TRUE(Run());
  EXPECT_EQ(ui.Texts("confirm"), std::vector<std::string>{"Also change FIXED Place to Cancun?"});
  EXPECT_TRUE(state.PlaceChanged);
  EXPECT_EQ(state.ConfPlace, kCancun);
  EXPECT_EQ(state.ConfNation, "MX");
  EXPECT_EQ(state.CurPlace, kBackyard);
  EXPECT_EQ(record.place, kBackyard);  // the caller applies ConfPlace
  EXPECT_EQ(view.markers_seen.back(), RecordConfirm::Marker::kDuplicate);

  // Picking again and moving the fixed place: the record holds the newest
  // place, and the earlier choice no longer applies.
  script.places = {kBackyard};
  ui.answers = {true};
  view.steps = {[](RecordConfirm& c) { c.PlaceEditBtnClick(); }};
  record.place = kBackyard;
  ASSERT_TRUE(Run());
  EXPECT_FALSE(state.PlaceChanged);
}

TEST_F(Confirmation, FailedPlaceKeepsTheEntryGoingAndTheNextPickFollowsSightingRules) {
  // Two picks of an unlinked place are refused; the -1 closes the table on the third pick.
  script.places = {kLoose, kLoose, -1};
  view.steps = {[](RecordConfirm& c) { c.PlaceEditBtnClick(); },
                [](RecordConfirm& c) { c.PlaceEditBtnClick(); },
                [](RecordConfirm& c) { c.PlaceEditBtnClick(); }};
  ASSERT_TRUE(Run());
  EXPECT_TRUE(state.EntryBusy);
  // EntryBusy is still set at every pick, so a refused place does not end the entry.
  EXPECT_EQ(script.entry_busy_at_places, (std::vector<bool>{true, true, true}));
  // The unlinked site is refused both times; the nation is never asked.
  EXPECT_TRUE(nations.asked_continents.empty());
  const auto messages = ui.Texts("mess");
  // Four messages in all, with the two refusals in the second and fourth places.
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[1], "No Nation in Place linkage -- cancelled.");
  EXPECT_EQ(messages[3], "No Nation in Place linkage -- cancelled.");
  EXPECT_EQ(state.CurPlace, kBackyard);
  EXPECT_EQ(record.place, kBackyard);
  EXPECT_FALSE(state.PlaceChanged);
}

TEST_F(Confirmation, NoteIsAttachedOnOkAndOfferedForDeletionOnCancel) {
  view.steps = {[](RecordConfirm& c) { c.NoteBtnClick(); }};
  ASSERT_TRUE(Run());
  ASSERT_NE(record.note_number, 0);
  // The header is built from the species, the place, the date and the comment, with ":::" and "|"
  // between them.
  EXPECT_EQ(script.note_headers[0], "Mallard ::: Backyard | March 12, 2025 ::: On the pond");
  EXPECT_TRUE(NoteExists(record.note_number));

  struct Case {
    bool delete_answer;
    bool kept;
  };
  // On Cancel with a note, the user is asked whether to delete it: yes deletes it and no keeps it.
  for (Case c : {Case{true, false}, Case{false, true}}) {
    record.note_number = 0;
    ui.shown.clear();
    ui.answers = {c.delete_answer};
    view.press_ok = false;
    RecordConfirm confirm(state, ui, dialogs);
    confirm.Begin(record, false);
    // ShowModal is called directly instead of through Run, so the working note number can be read
    // before Finish.
    view.ShowModal(confirm);
    const int32_t note = confirm.WorkingNote();
    EXPECT_FALSE(confirm.Finish(record));
    ASSERT_EQ(ui.Texts("confirm").size(), 1u);
    EXPECT_TRUE(ui.shown[0].no_default);
    EXPECT_EQ(NoteExists(note), c.kept);
  }
  // Cancelled without a note: nothing is asked.
  ui.shown.clear();
  view.steps.clear();
  EXPECT_FALSE(Run());
  EXPECT_TRUE(ui.shown.empty());
}

// A note written here waits for its sighting, and says so in the data-set
// folder until the sighting is stored or the user has answered the offer to
// delete it; a stream's note is the import's affair.
TEST_F(Confirmation, ANoteWaitingForItsSightingIsRecordedUntilTheSightingIsDecided) {
  // While this file exists in the data-set folder, a note is waiting for its sighting.
  const std::filesystem::path waiting = state.DataDir / "ENTRY.RUN";
  view.steps = {[&](RecordConfirm& c) {
    c.NoteBtnClick();
    EXPECT_TRUE(std::filesystem::exists(waiting));
  }};
  ASSERT_TRUE(Run());
  // OK: the caller stores the sighting, then clears it.
  EXPECT_TRUE(std::filesystem::exists(waiting));
  // The caller would clear the file after storing the sighting; the test does it by hand.
  ClearNoteAwaitingSighting(state.DataDir);
  EXPECT_FALSE(NoteAwaitsSighting(state.DataDir));

  // Keeping the note on Cancel still removes the waiting file.
  ui.answers = {false};  // keep the note
  view.press_ok = false;
  EXPECT_FALSE(Run());
  EXPECT_FALSE(std::filesystem::exists(waiting));

  // For a stream import the note is attached but no waiting file is written.
  state.StreamConfirm = true;
  record.note_number = 0;
  view.steps = {[](RecordConfirm& c) { c.NoteBtnClick(); }};
  view.press_ok = true;
  ASSERT_TRUE(Run());
  EXPECT_NE(record.note_number, 0);
  EXPECT_FALSE(std::filesystem::exists(waiting));
}

// What the next opening does with a note left waiting: deleted when no
// sighting carries it, kept (and the record gone) when one does.
TEST_F(Confirmation, ANoteLeftWaitingIsDeletedUnlessItsSightingWasStored) {
  view.steps = {[](RecordConfirm& c) { c.NoteBtnClick(); }};
  ASSERT_TRUE(Run());
  const int32_t orphan = record.note_number;
  ASSERT_TRUE(NoteExists(orphan));
  // No stored sighting carries the note, so settling deletes it and reports its number.
  EXPECT_EQ(SettleNoteAwaitingSighting(state, ui, sightings),
            "Field Note " + std::to_string(orphan) +
                " was written for a sighting that was not yet stored when Quillo stopped: the "
                "sighting was not stored, so the note was deleted.");
  EXPECT_FALSE(NoteExists(orphan));
  EXPECT_FALSE(NoteAwaitsSighting(state.DataDir));

  ASSERT_TRUE(Run());
  const int32_t kept = record.note_number;
  int32_t ref = 0;
  // Storing the sighting first makes settling keep its note.
  ASSERT_TRUE(sightings.AddSightingRecord(record, ref));
  EXPECT_EQ(SettleNoteAwaitingSighting(state, ui, sightings),
            "The sighting being recorded when Quillo stopped was stored, with its Field Note " +
                std::to_string(kept) + ".");
  EXPECT_TRUE(NoteExists(kept));
  EXPECT_FALSE(NoteAwaitsSighting(state.DataDir));
  // Nothing left waiting: nothing to say.
  EXPECT_EQ(SettleNoteAwaitingSighting(state, ui, sightings), "");
}

TEST_F(Confirmation, StreamImportKeepsTheRecordsNote) {
  state.StreamConfirm = true;
  record.note_number = 12;
  view.press_ok = false;
  EXPECT_FALSE(Run());
  // On Cancel the stream's note is left alone, and no question is asked.
  EXPECT_TRUE(ui.shown.empty());  // not this window's note: nothing offered
  view.press_ok = true;
  ASSERT_TRUE(Run());
  EXPECT_EQ(record.note_number, 12);
}

}  // namespace
}  // namespace quillo
