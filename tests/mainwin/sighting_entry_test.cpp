/*
 * Tests that drive SightingEntry through whole sightings, using scripted date, place and comment
 * dialogs and a scripted confirmation view. Each test queues dialog answers and double-clicks a
 * species row. It then checks the sighting file and its three keys, the species marks and counts,
 * the journal, the Fix buttons and the messages shown. Cancelled and refused entries are compared
 * against a snapshot taken beforehand. Further tests cover checklist bits, streaming, family rows
 * in marking mode, and adding one species at several places with Initialize1Click.
 */
#include "mainwin/sighting_entry.h"

#include <gtest/gtest.h>

#include "core/files/master_record.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/rules/geography.h"
#include "core/rules/journal.h"
#include "core/rules/stream_list.h"
#include "tests/support/entry_road_fixture.h"

namespace quillo {
namespace {

// Plays the record confirmation dialog: each ShowModal runs the queued steps once, notes the
// duplicate marker, then presses OK or Cancel from the queue.
class ScriptedConfirmView : public RecordConfirmView {
 public:
  std::deque<bool> answers;                                // OK or Cancel per call; empty: OK
  std::vector<std::function<void(RecordConfirm&)>> steps;  // run on the next call only
  std::vector<RecordConfirm::Marker> markers;
  int calls = 0;

  // Steps run before the marker is taken and before the answer, so a step that edits the date or
  // place or adds a note acts on the record that is then accepted or cancelled.
  void ShowModal(RecordConfirm& confirm) override {
    ++calls;
    for (auto& step : steps) step(confirm);
    steps.clear();
    markers.push_back(confirm.DupeMarker());
    // With no queued answer the dialog is accepted, so tests that only enter sightings need not
    // script the confirmation.
    const bool ok = answers.empty() ? true : answers.front();
    if (!answers.empty()) answers.pop_front();
    ok ? confirm.OKBtnClick() : confirm.CancelBtnClick();
  }
};

// Fails the chosen AddKey call of the sighting file.
class FailingKeyCalls : public SightingEngineCalls {
 public:
  // Only the date key is refused, with engine error 10075 set after clearing the old one; every
  // other key number goes on to the normal calls.
  void AddKey(engine::IsamFile f, int key_nr, int32_t ref_nr, const std::string& key) override {
    if (key_nr == kDateKey) {
      engine::IsamClearError();
      engine::SetIsamError(10075);
      return;
    }
    SightingEngineCalls::AddKey(f, key_nr, ref_nr, key);
  }
};

class Road : public test::EntryRoadFixture {
 protected:
  // The dialogs are built from the script, and the hooks are filled, before SightingEntry is
  // constructed from them.
  void SetUp() override {
    EntryRoadFixture::SetUp();
    dialogs = script.Make(state, ui, nations);
    hooks.Redraw = [this] { ++redraws; };
    hooks.ScrollToHeading = [this](SpeciesNode* node) { headings.push_back(node); };
    entry = std::make_unique<SightingEntry>(state, ui, dialogs, confirm, hooks);
  }

  // One entry of species `species` at `place` on 12 March 2025.
  void Enter(int species, int place, const std::string& comment = "Seen", uint16_t quantity = 1) {
    script.dates.push_back({true, 2025, 3, 12});
    script.places.push_back(place);
    script.comments.push_back({true, comment, quantity});
    entry->MasterGridDblClick(Node(species));
  }

  // What a cancelled entry must leave alone.
  struct Snapshot {
    size_t records, journal;
    uint8_t seen, aba;
    uint16_t checklist;
  };
  // Takes the record and journal counts plus the species' seen, ABA and checklist marks, all of
  // which a cancelled entry must leave unchanged.
  Snapshot Take(int species) {
    SpeciesNode* node = Node(species);
    return {Records().size(), state.Journal.size(), node->record.seen_mark, node->record.aba_seen,
            node->record.seen_in_checklist};
  }
  void ExpectSame(const Snapshot& a, const Snapshot& b) {
    EXPECT_EQ(a.records, b.records);
    EXPECT_EQ(a.journal, b.journal);
    EXPECT_EQ(a.seen, b.seen);
    EXPECT_EQ(a.aba, b.aba);
    EXPECT_EQ(a.checklist, b.checklist);
  }

  test::ScriptedSightingDialogs script;
  SightingDialogs dialogs;
  ScriptedConfirmView confirm;
  SightingEntryHooks hooks;
  std::unique_ptr<SightingEntry> entry;
  int redraws = 0;
  std::vector<SpeciesNode*> headings;
};

TEST_F(Road, ASightingIsWrittenUnderItsThreeKeysAndMarksTheSpecies) {
  Enter(20, kBackyard, "/B Pair", 2);
  // The dialogs come in this order, and EntryBusy is already set while the places dialog is open.
  EXPECT_EQ(script.calls, (std::vector<std::string>{"date", "places", "comment"}));
  EXPECT_EQ(script.entry_busy_at_places, std::vector<bool>{true});
  const auto records = Records();
  ASSERT_EQ(records.size(), 1u);
  const SightingRecType& r = records[0];
  EXPECT_EQ(r.species, 20);
  EXPECT_EQ(r.place, kBackyard);
  EXPECT_EQ(r.date, MakeDateRec(2025, 3, 12).date_code);
  EXPECT_EQ(r.nation, "US");
  EXPECT_TRUE(InSet(r.regions, kAbaArea));
  EXPECT_EQ(r.comment, "/B Pair");
  EXPECT_EQ(r.quantity, 2);
  // The single record is found as record 1 under the species, place and date keys alike.
  for (int key : {kSpeciesKey, kPlaceKey, kDateKey})
    EXPECT_EQ(FindByKey(key, r), std::vector<int32_t>{1}) << key;

  EXPECT_EQ(Node(20)->record.seen_mark, '*');
  EXPECT_EQ(Node(20)->record.aba_seen, 1);
  EXPECT_EQ(state.SeenCount, 1);
  EXPECT_EQ(state.NASeenCount, 1);
  // The North America list's copy carries the marks too.
  EXPECT_EQ(state.NAList.head()->next->next->record.seen_mark, '*');
  EXPECT_EQ(state.Journal, (std::vector<JournalNodeType>{{1, 20, kBackyard, r.date}}));
  // The first sighting of a species is shown to the confirmation as a lifer.
  EXPECT_EQ(confirm.markers, std::vector<RecordConfirm::Marker>{RecordConfirm::Marker::kLifer});
  EXPECT_TRUE(state.FixAllowed);
  EXPECT_FALSE(state.EntryBusy);
  EXPECT_FALSE(state.NoFreshData);
  EXPECT_EQ(state.CurPlace, kBackyard);
  EXPECT_EQ(state.CurNation, "US");
  EXPECT_EQ(state.CurComment, "/B Pair");
  EXPECT_EQ(redraws, 1);
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(Road, CancelAtEachStepLeavesFileMarksAndJournalAlone) {
  // A record already exists, so each cancel is checked against a non-empty file; CurPlace is then
  // set to Cancun so that a cancelled places step can be seen to leave it alone.
  Enter(10, kBackyard);  // one record already there
  state.CurPlace = kCancun;
  struct Case {
    const char* step;
    const char* message;
  };
  for (Case c : {Case{"date", "Sighting cancelled"}, Case{"places", "Sighting Cancelled"},
                 Case{"places-cleared", "Sighting Cancelled"},
                 Case{"comment", "Sighting cancelled"}, Case{"confirm", "Record cancelled"},
                 Case{"nation", "No Nation in Place linkage -- cancelled."}}) {
    const std::string step = c.step;
    ui.shown.clear();
    // Each script sends exactly one step's cancel: the false flag on the date for "date", place 0,
    // a cleared place of -1, the unlinked kLoose place, a false comment flag, or a Cancel in the
    // confirmation.
    script.dates = {{step != "date", 2024, 1, 2}};
    script.places = {step == "places"           ? 0
                     : step == "places-cleared" ? -1
                     : step == "nation"         ? kLoose
                                                : kCancun};
    script.comments = {{step != "comment", "x", 1}};
    confirm.answers = {step != "confirm"};
    const Snapshot before = Take(20);
    const int16_t place_before = state.CurPlace;
    entry->MasterGridDblClick(Node(20));
    ExpectSame(before, Take(20));
    // The expected message texts differ from step to step, including their capitalisation, exactly
    // as written in each case.
    EXPECT_EQ(ui.Texts("mess").back(), c.message) << step;
    EXPECT_FALSE(state.EntryBusy) << step;
    // rfind with position 0 matches both "places" and "places-cleared".
    if (step.rfind("places", 0) == 0) {
      EXPECT_EQ(state.CurPlace, place_before) << step;
    }
  }
  // What the dialogs took over stays: the date of the last entry's dialog.
  EXPECT_EQ(state.CurDate, MakeDateRec(2024, 1, 2).date_code);
}

TEST_F(Road, FixedCommentWithAndWithoutSemicolon) {
  Enter(10, kBackyard, "Morning walk; heard", 1);
  entry->CommentButtonClick();
  // The comment Fix is held down after a sighting whose comment contains ';'.
  ASSERT_TRUE(entry->CommentButtonDown());
  // With ';' the dialog opens on the repeated part.
  script.dates = {{true, 2025, 3, 13}};
  script.places = {kBackyard};
  script.comments = {{true, "Morning walk; seen well", 3}};
  entry->MasterGridDblClick(Node(20));
  // The dialog is given the comment cut just after its first ';', as TrimFixedComment("a;b;c")
  // giving "a;" shows.
  EXPECT_EQ(script.comment_inputs.back(), "Morning walk;");
  EXPECT_TRUE(state.AttrAtEnd);
  EXPECT_EQ(Records().back().comment, "Morning walk; seen well");
  EXPECT_EQ(Records().back().quantity, 3);

  // Without ';' it is used silently with quantity 1.
  state.CurComment = "Feeder";
  const size_t asked = script.comment_inputs.size();
  script.dates = {{true, 2025, 3, 14}};
  script.places = {kBackyard};
  entry->MasterGridDblClick(Node(40));
  EXPECT_EQ(script.comment_inputs.size(), asked);
  EXPECT_FALSE(state.AttrAtEnd);
  EXPECT_EQ(Records().back().comment, "Feeder");
  EXPECT_EQ(Records().back().quantity, 1);
  // Every comment dialog that opened was given a capacity of 80.
  EXPECT_EQ(script.comment_capacities, std::vector<size_t>(script.comment_capacities.size(), 80));

  std::string cut = "a;b;c";
  EXPECT_TRUE(TrimFixedComment(cut));
  EXPECT_EQ(cut, "a;");
  std::string plain = "no semicolon";
  EXPECT_FALSE(TrimFixedComment(plain));
  EXPECT_EQ(plain, "no semicolon");
}

TEST_F(Road, FixButtonsNeedARecordedSightingAndReuseDateAndPlace) {
  // Before any sighting is recorded, the Date Fix stays up and the user is told why.
  entry->DateButtonClick();
  EXPECT_FALSE(entry->DateButtonDown());
  EXPECT_EQ(ui.Texts("mess"),
            std::vector<std::string>{"You must record a sighting to have anything to \"Fix\""});
  Enter(10, kCancun);
  entry->DateButtonClick();
  entry->PlaceButtonClick();
  EXPECT_TRUE(entry->DateButtonDown() && entry->PlaceButtonDown());
  script.calls.clear();
  script.comments = {{true, "again", 1}};
  entry->MasterGridDblClick(Node(20));
  // With both date and place held, only the comment dialog is asked; the record reuses Cancun, its
  // nation MX and 12 March 2025.
  EXPECT_EQ(script.calls, std::vector<std::string>{"comment"});
  EXPECT_EQ(Records().back().place, kCancun);
  EXPECT_EQ(Records().back().nation, "MX");
  EXPECT_EQ(Records().back().date, MakeDateRec(2025, 3, 12).date_code);
  entry->ClearFixButtons();
  // ClearFixButtons lifts both buttons and also withdraws FixAllowed.
  EXPECT_FALSE(entry->DateButtonDown() || entry->PlaceButtonDown() || state.FixAllowed);
}

// The user's one key for every Fix: all three go up, and any may go down
// again at once, without another sighting first.
TEST_F(Road, ReleasingEveryFixLetsThemGoDownAgain) {
  Enter(10, kCancun);
  entry->DateButtonClick();
  entry->PlaceButtonClick();
  entry->CommentButtonClick();
  // Unlike ClearFixButtons, releasing keeps FixAllowed, so the Place Fix can go down again without
  // any message.
  entry->ReleaseFixButtons();
  EXPECT_FALSE(entry->DateButtonDown() || entry->PlaceButtonDown() || entry->CommentButtonDown());
  EXPECT_TRUE(state.FixAllowed);
  entry->PlaceButtonClick();
  EXPECT_TRUE(entry->PlaceButtonDown());
  EXPECT_TRUE(ui.Texts("mess").empty()) << ui.LastText();
}

TEST_F(Road, FirstNorthAmericanSightingCountsOnce) {
  // Cancun lies outside the ABA area, so this species counts toward SeenCount but not toward
  // NASeenCount.
  Enter(30, kCancun);  // not in the ABA area
  EXPECT_EQ(Node(30)->record.aba_seen, 0);
  EXPECT_EQ(state.NASeenCount, 0);
  Enter(10, kBackyard);
  // A second sighting of the same species at Backyard changes neither count: SeenCount 2 covers
  // species 30 and 10, NASeenCount 1 covers species 10.
  Enter(10, kBackyard);
  EXPECT_EQ(Node(10)->record.aba_seen, 1);
  EXPECT_EQ(state.NASeenCount, 1);
  EXPECT_EQ(state.SeenCount, 2);
}

TEST_F(Road, ChecklistBitsOnlyWhereThePlaceLiesAndSlotsWithoutABitAreSkipped) {
  // Each slot pairs an area with its checklist bit; an entry at Cancun matches slot 1 and gets bit
  // 4.
  state.CheckSlots[1] = {kCancun, 1 << 4};
  state.CheckSlots[2] = {kTexas, 1 << 2};
  state.CheckSlots[3] = {kMexico, 0};  // no bit: nothing to mark
  // The slot without a bit covers the place: a stale bit would mark Texas's.
  ASSERT_TRUE(PlaceInArea(state, kMexico, kCancun, "MX"));
  Enter(10, kCancun);
  EXPECT_EQ(Node(10)->record.seen_in_checklist, 1 << 4);
  Enter(20, kBackyard);
  // Backyard lies in Texas, so slot 2 gives bit 2.
  EXPECT_EQ(Node(20)->record.seen_in_checklist, 1 << 2);

  // The invoked checklist's bit also sets bit 0.
  state.CLInvoked = true;
  // An invoked checklist whose bit matches the Texas slot adds bit 0: (1 << 2) | 1 = 5.
  state.CLBitWord = 1 << 2;
  Enter(40, kBackyard);
  EXPECT_EQ(Node(40)->record.seen_in_checklist, (1 << 2) | 1);
}

TEST_F(Road, DateAndPlaceChangedInTheConfirmationAreWritten) {
  Enter(10, kBackyard);
  entry->DateButtonClick();
  entry->PlaceButtonClick();
  script.dates = {{true, 2024, 7, 4}};
  script.places = {kCancun};
  script.comments = {{true, "x", 1}};
  ui.answers = {false, false};  // keep the fixed date and place
  // Inside the confirmation, the date and place edit buttons reopen the dialogs, which take 4 July
  // 2024 and Cancun from the script.
  confirm.steps = {[](RecordConfirm& c) {
    c.DateEditBtnClick();
    c.PlaceEditBtnClick();
  }};
  entry->MasterGridDblClick(Node(20));
  const SightingRecType written = Records().back();
  EXPECT_EQ(written.date, MakeDateRec(2024, 7, 4).date_code);
  EXPECT_EQ(written.place, kCancun);
  EXPECT_EQ(written.nation, "MX");
  EXPECT_EQ(state.Journal.back().place, kCancun);
  EXPECT_EQ(state.Journal.back().date, written.date);
  // The edited record is still found exactly once under each key.
  for (int key : {kSpeciesKey, kPlaceKey, kDateKey})
    EXPECT_EQ(FindByKey(key, written).size(), 1u) << key;
  // The change flags are reset after the write, and the next entry falls back to the fixed date
  // and place.
  EXPECT_FALSE(state.DateChanged || state.PlaceChanged);
  // The next entry still uses the fixed date and place.
  script.comments = {{true, "y", 1}};
  entry->MasterGridDblClick(Node(40));
  EXPECT_EQ(Records().back().date, MakeDateRec(2025, 3, 12).date_code);
  EXPECT_EQ(Records().back().place, kBackyard);
}

TEST_F(Road, SameSightingTwiceWarnsAndWritesBoth) {
  Enter(10, kBackyard);
  Enter(10, kBackyard);
  // A second identical sighting is marked as a duplicate but still written, so both records and
  // both journal nodes exist.
  EXPECT_EQ(confirm.markers,
            (std::vector<RecordConfirm::Marker>{RecordConfirm::Marker::kLifer,
                                                RecordConfirm::Marker::kDuplicate}));
  EXPECT_EQ(Records().size(), 2u);
  EXPECT_EQ(state.Journal.size(), 2u);
}

TEST_F(Road, ARefusedRecordChangesNoMarksAndOffersItsNoteForDeletion) {
  FailingKeyCalls failing;
  entry->SetEngineCalls(&failing);
  // A note is added during the confirmation, and the single "yes" then answers the question about
  // deleting it.
  confirm.steps = {[](RecordConfirm& c) { c.NoteBtnClick(); }};
  ui.answers = {true};  // delete the note
  const Snapshot before = Take(10);
  Enter(10, kBackyard);
  // Because the date key is refused, the counts and marks are unchanged, as after a cancel.
  ExpectSame(before, Take(10));
  // A full disk (10075) is said once, with what to do; no second refusal.
  const auto messages = ui.Texts("mess");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].substr(0, messages[0].find('\n')), "Disk full -- can't add record.");
  ASSERT_EQ(ui.Texts("confirm").size(), 1u);
  EXPECT_FALSE(NoteExists(1));
  EXPECT_EQ(redraws, 1);  // the list is still drawn again
  // A refused record withdraws FixAllowed.
  EXPECT_FALSE(state.FixAllowed);
}

TEST_F(Road, StreamingAppendsTheRecordAndItsNote) {
  state.Stream.Streaming = true;
  confirm.steps = {[](RecordConfirm& c) { c.NoteBtnClick(); }};
  Enter(20, kBackyard);
  ASSERT_EQ(state.Stream.records.size(), 1u);
  EXPECT_EQ(state.Stream.records.front().species_name, "Gadwall");
  EXPECT_EQ(state.Stream.records.front().place_name, "Backyard");
  // The note made during the confirmation has a nonzero number and is also present among the
  // streamed notes.
  const int32_t note = Records().back().note_number;
  ASSERT_NE(note, 0);
  ASSERT_NE(FindStreamNote(state, note), nullptr);
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(Road, FamilyRowsScrollAndMarkingModeTogglesWholeFamilies) {
  // The list head is the ducks family row; double-clicking it only asks for a scroll to its
  // heading and opens no dialog.
  SpeciesNode* ducks = state.ListHead;
  entry->MasterGridDblClick(ducks);
  EXPECT_EQ(headings, std::vector<SpeciesNode*>{ducks});
  EXPECT_TRUE(script.calls.empty());

  // In marking mode, double-clicking a species toggles the checklist bit given in CLBitWord, here
  // bit 3.
  state.CLMarking = true;
  state.CLBitWord = 1 << 3;
  // Each mark is in MASTER.QLO as soon as the list shows it.
  auto stored_bits = [this](int species) {
    std::string bytes;
    if (!ReadWholeFile(state.DataDir / file_names::kMaster, bytes)) return -1;
    // A trailing piece shorter than one record is never unpacked.
    for (size_t at = 0; at + kMasterRecSize <= bytes.size(); at += kMasterRecSize) {
      const MasterRecType record =
          UnpackMasterRec(reinterpret_cast<const uint8_t*>(bytes.data() + at));
      if (record.species_number == species) return static_cast<int>(record.checklist_bits);
    }
    return -1;
  };
  entry->MasterGridDblClick(Node(10));
  EXPECT_EQ(Node(10)->record.checklist_bits, 1 << 3);
  EXPECT_EQ(stored_bits(10), 1 << 3);
  // A family click marks every member when any member is unmarked, including the world list's copy
  // of species 30, and clears them all when all are marked.
  entry->MasterGridDblClick(ducks);  // one unmarked: all marked
  for (int s : {10, 20, 30}) EXPECT_EQ(Node(s)->record.checklist_bits, 1 << 3) << s;
  EXPECT_EQ(WorldNode(30)->record.checklist_bits, 1 << 3);
  for (int s : {10, 20, 30}) EXPECT_EQ(stored_bits(s), 1 << 3) << s;
  entry->MasterGridDblClick(ducks);  // all marked: all cleared
  for (int s : {10, 20, 30}) EXPECT_EQ(Node(s)->record.checklist_bits, 0) << s;
  for (int s : {10, 20, 30}) EXPECT_EQ(stored_bits(s), 0) << s;
  EXPECT_TRUE(state.MarksToggled);
  // The marks are already stored, so nothing is left flagged as changed or dirty; species 40,
  // outside the family, keeps no bit and no sighting is written.
  EXPECT_FALSE(state.MasterChanged || state.MasterDirty);
  EXPECT_EQ(Node(40)->record.checklist_bits, 0);
  EXPECT_TRUE(Records().empty());
}

TEST_F(Road, InitializeAddsOneRecordForEachPlaceChosen) {
  ui.answers = {true};
  script.dates = {{true, 2025, 5, 1}};
  script.comments = {{true, "Census", 7}};
  // Places are chosen until -1; kLoose has no nation linkage, so it is reported as a bad place and
  // skipped, leaving two records.
  script.places = {kBackyard, kLoose, kCancun, -1};
  state.CurPlace = 0;
  entry->Initialize1Click(Node(10));
  EXPECT_EQ(ui.Texts("confirm"),
            std::vector<std::string>{"OK to add records for Mallard\n\rfor multiple Places?"});
  const auto messages = ui.Texts("mess");
  ASSERT_GE(messages.size(), 4u);
  EXPECT_EQ(messages[0],
            "Select Places for Mallard records\n\rWhen you are done, click the red X to quit.");
  EXPECT_EQ(messages.back(), "2 records added.");
  EXPECT_NE(std::find(messages.begin(), messages.end(), "Bad Place = Loose End"), messages.end());
  const auto records = Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].place, kBackyard);
  EXPECT_EQ(records[1].place, kCancun);
  EXPECT_EQ(records[1].comment, "Census");
  // Each record gets the dialog's comment but a quantity of 1, not the 7 the dialog returned.
  EXPECT_EQ(records[1].quantity, 1);  // the dialog's quantity is not used
  EXPECT_EQ(state.Journal.size(), 2u);
  // CurPlace and CurNation follow the last place that was added.
  EXPECT_EQ(state.CurPlace, kCancun);
  EXPECT_EQ(state.CurNation, "MX");
  EXPECT_TRUE(state.FixAllowed);

  // A second time: no question, no instructions; nothing chosen.
  ui.shown.clear();
  script.dates = {{true, 2025, 5, 2}};
  script.comments = {{true, "", 1}};
  script.places = {-1};
  // On a later call neither the question nor the instructions are shown, and ending the choice at
  // once adds nothing and leaves CurPlace as it was.
  entry->Initialize1Click(Node(10));
  EXPECT_TRUE(ui.Texts("confirm").empty());
  EXPECT_EQ(ui.Texts("mess"), std::vector<std::string>{"0 records added."});
  EXPECT_EQ(state.CurPlace, kCancun);
}

}  // namespace
}  // namespace quillo
