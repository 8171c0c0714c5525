// Importing a stream into the open data set: the questions, the records,
// their notes and marks, the Journal, and a run that dies half-way.
#include "exchange/stream_import.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "core/files/import_run.h"
#include "core/files/sighting_start.h"
#include "core/rules/journal.h"
#include "tests/exchange/stream_fixture.h"
#include "tests/support/meter_log.h"

namespace quillo {
namespace {

class StreamImport : public test::StreamFixture {
 protected:
  void SetUp() override {
    StreamFixture::SetUp();
    state.DataSetName = "SET";
  }
  // The stream as read from a file recorded elsewhere.
  void FromElsewhere() { state.Stream.StreamSource = "ELSE"; }
  StreamImportResult Import() {
    StreamImportHooks hooks;
    hooks.confirm = [this](SightingRecType& record, bool lifer) {
      confirmed.push_back(record);
      lifers.push_back(lifer);
      return confirm_answers.empty() ? true : Pop(confirm_answers);
    };
    hooks.clear_fix_buttons = [this] { ++fix_releases; };
    hooks.refresh = [this] { ++refreshes; };
    return InsertRecordsFromStream(state, ui, hooks);
  }
  static bool Pop(std::deque<bool>& queue) {
    const bool answer = queue.front();
    queue.pop_front();
    return answer;
  }
  std::string NoteText(int32_t number) {
    NoteFile notes(ui, state.DataDir);
    EXPECT_TRUE(notes.OpenNoteFile());
    NoteRecType note;
    uint16_t lines = 0;
    std::string text = notes.ReadFieldNote(note, number, lines) ? note.lines[0] : "(none)";
    notes.CloseNoteFile();
    return text;
  }
  void StoreNote(int32_t number, const std::string& text) {
    NoteFile notes(ui, state.DataDir);
    if (!NoteFileExists(state.DataDir)) {
      ASSERT_TRUE(notes.CreateNoteFile());
    }
    ASSERT_TRUE(notes.OpenNoteFile());
    NoteRecType note;
    note.number = number;
    note.lines[0] = text;
    notes.ConvertingNotes = true;  // add under this number
    ASSERT_TRUE(notes.WriteFieldNote(note));
    notes.CloseNoteFile();
  }

  std::vector<SightingRecType> confirmed;
  std::vector<bool> lifers;
  std::deque<bool> confirm_answers;
  int fix_releases = 0;
  int refreshes = 0;
};

TEST_F(StreamImport, AStreamOfThisDataSetAndOtherStatesAreRefused) {
  StreamLive(Sighting(10, kBackyard));
  state.Stream.StreamSource = "SET";
  Import();
  EXPECT_EQ(ui.LastText(), "Can't insert records streamed from the same Data Set\n\rSET");

  FromElsewhere();
  state.ListMode = kNorthAmericaMode;
  Import();
  EXPECT_EQ(ui.LastText(), "Please Switch to World mode for stream insertion.");
  state.ListMode = kWorldMode;

  ClearStream(state);
  Import();
  EXPECT_EQ(ui.LastText(), "The Stream is empty - no records to insert");
  EXPECT_TRUE(Records().empty());
}

// One question before the import, with the count and the choice: import
// all, confirm each (always, up to ten records) or cancel. Unanswered, as
// its default and Esc answer it, it imports nothing.
TEST_F(StreamImport, OneQuestionWithTheCountAndTheChoiceWhoseDefaultImportsNothing) {
  using Buttons = std::vector<std::string>;
  const Buttons few = {"Confirm each", "Cancel"};
  struct Case {
    int records;
    std::deque<int> action;  // empty: left at its default
    Buttons buttons;
    size_t confirmations;
    int added;
  } cases[] = {
      {10, {0}, few, 10, 10},
      {10, {}, few, 0, 0},
      {11, {0}, {"Import all 11", "Confirm each", "Cancel"}, 0, 11},
      {11, {1}, {"Import all 11", "Confirm each", "Cancel"}, 11, 11},
      {101, {0}, {"Import all 101", "Confirm each", "Cancel"}, 0, 101},
      {101, {1}, {"Import all 101", "Confirm each", "Cancel"}, 101, 101},
      {101, {2}, {"Import all 101", "Confirm each", "Cancel"}, 0, 0},
      {101, {}, {"Import all 101", "Confirm each", "Cancel"}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.records) + " records, " +
                 (c.action.empty() ? std::string("default") : std::to_string(c.action.front())));
    ClearStream(state);
    for (int k = 0; k < c.records; ++k) StreamLive(Sighting(10, kBackyard));
    FromElsewhere();
    ui.shown.clear();
    ui.action_buttons.clear();
    ui.unanswered = 0;
    ui.actions = c.action;
    confirmed.clear();
    const int before = static_cast<int>(Records().size());
    const StreamImportResult result = Import();
    EXPECT_TRUE(ui.Texts("confirm").empty());
    const std::vector<std::string> asked = ui.Texts("action");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].rfind("OK to add " + std::to_string(c.records) +
                                 " sighting records\n\rto your sighting file?",
                             0),
              0u);
    // Imported at once, the records cannot be stopped, and the question
    // says so before they start.
    EXPECT_EQ(asked[0].find("cannot be stopped once under way") != std::string::npos,
              c.records > 10);
    EXPECT_EQ(ui.action_buttons, std::vector<Buttons>{c.buttons});
    EXPECT_EQ(confirmed.size(), c.confirmations);
    EXPECT_EQ(result.added, c.added);
    EXPECT_EQ(static_cast<int>(Records().size()) - before, c.added);
    if (c.added == 0) {
      EXPECT_EQ(ui.LastText(), "Canceling import");
    }
  }
}

// The question counts as it reads: one record is one, and it says what
// comes next for it as for many.
TEST(StreamImportQuestion, SaysTheCountAsItReadsAndWhatComesNext) {
  const struct {
    int records, left_out;
    const char* text;
  } cases[] = {
      {1, 0,
       "OK to add 1 sighting record\n\rto your sighting file?\n\rThe record is shown for you "
       "to add or cancel."},
      {2, 1,
       "OK to add 2 sighting records\n\rto your sighting file?\n\r(1 record with problems is "
       "left out.)\n\rEach record is shown for you to add or cancel, one after another."},
      {1, 2,
       "OK to add 1 sighting record\n\rto your sighting file?\n\r(2 records with problems are "
       "left out.)\n\rThe record is shown for you to add or cancel."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StreamImportQuestionText(c.records, c.left_out), c.text) << c.records;
}

TEST_F(StreamImport, RecordsGetTheirMarksTheJournalAndTheirOwnNotes) {
  state.CheckSlots[1] = {static_cast<int16_t>(kTexas), static_cast<int16_t>(1 << 2)};
  StoreNote(1, "an older note");
  StoreNote(5, "another sighting's note");
  StreamLive(Sighting(10, kBackyard, "in Texas", 5), "note from the stream");
  StreamLive(Sighting(30, kCancun, "in Mexico"));
  FromElsewhere();
  ui.actions = {0};  // confirm each of the 2
  const StreamImportResult result = Import();
  EXPECT_EQ(result.added, 2);
  EXPECT_EQ(ui.LastText(), "Stream import complete:\n\r2 records added, 0 skipped.");
  EXPECT_EQ(fix_releases, 1);

  const std::vector<SightingRecType> records = Records();
  ASSERT_EQ(records.size(), 2u);
  // The note went in under a free number before the confirmation saw it.
  EXPECT_EQ(records[0].note_number, 2);
  ASSERT_EQ(confirmed.size(), 2u);
  EXPECT_EQ(confirmed[0].note_number, 2);
  EXPECT_EQ(NoteText(2), "note from the stream");
  EXPECT_EQ(NoteText(5), "another sighting's note");
  EXPECT_EQ(records[1].note_number, 0);
  EXPECT_EQ(lifers, (std::vector<bool>{true, true}));

  SpeciesNode* mallard = Node(10);
  SpeciesNode* pochard = Node(30);
  EXPECT_EQ(mallard->record.seen_mark, '*');
  EXPECT_EQ(mallard->record.aba_seen, 1);
  EXPECT_TRUE(mallard->record.seen_in_checklist & (1 << 2));
  EXPECT_EQ(pochard->record.seen_mark, '*');
  EXPECT_EQ(pochard->record.aba_seen, 0);  // Mexico is outside the ABA area
  EXPECT_FALSE(pochard->record.seen_in_checklist & (1 << 2));
  // The North American list has the marks too.
  for (SpeciesNode* node = state.NAList.head(); node; node = node->next)
    if (node->record.species_number == 10) {
      EXPECT_EQ(node->record.aba_seen, 1);
    }
  EXPECT_EQ(state.SeenCount, 2);
  EXPECT_EQ(state.NASeenCount, 1);
  EXPECT_TRUE(state.MasterChanged);

  ASSERT_EQ(state.Journal.size(), 2u);
  EXPECT_EQ(state.Journal[0].species, 10);
  EXPECT_EQ(state.Journal[0].place, kBackyard);
  EXPECT_EQ(state.Journal[1].species, 30);
  EXPECT_EQ(FindByKey(kSpeciesKey, records[1]),
            std::vector<int32_t>{state.Journal[1].record_number});
  // The stream stays as it was.
  EXPECT_EQ(state.Stream.records.size(), 2u);
}

// A stream file from elsewhere whose comments and notes hold control
// characters: read and imported, each such character is stored as a blank
// (the comment keeps its length), and the closing message counts the
// records that held one.
TEST_F(StreamImport, ControlCharactersOfAStreamFileAreStoredAsBlanksAndCounted) {
  StreamLive(Sighting(10, kBackyard,
                      "a\tb\x1B[31m\rc\x07"
                      "d\x7F",
                      5),
             "note\tline\r\n");
  StreamLive(Sighting(20, kBackyard, "plain"));
  StreamLive(Sighting(30, kBackyard, "plain", 6), "bell\x07");
  const std::filesystem::path file = dir.path() / "ELSE.STR";
  WriteStreamToFile(state, ui, Pick(file));
  ClearStream(state);
  ASSERT_TRUE(ReadStreamFromFile(state, ui, Pick(file)));
  ui.actions = {0};  // confirm each of the 3
  const StreamImportResult result = Import();
  EXPECT_EQ(result.added, 3);
  EXPECT_EQ(ui.LastText(),
            "Stream import complete:\n\r3 records added, 0 skipped.\n\r2 records held tabs, "
            "line breaks or other control characters in their comment or field note: each was "
            "stored as a blank.");
  const std::vector<SightingRecType> records = Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].comment, "a b [31m c d ");
  EXPECT_EQ(records[1].comment, "plain");
  // The record shown for confirmation is the one stored.
  ASSERT_EQ(confirmed.size(), 3u);
  EXPECT_EQ(confirmed[0].comment, "a b [31m c d ");
  EXPECT_EQ(NoteText(records[0].note_number), "note line  ");
  EXPECT_EQ(NoteText(records[2].note_number), "bell ");

  // One such record is counted as one.
  ClearStream(state);
  StreamLive(Sighting(10, kBackyard, "tab\there"));
  FromElsewhere();
  ui.actions = {0};
  Import();
  EXPECT_EQ(ui.LastText(),
            "Stream import complete:\n\r1 record added, 0 skipped.\n\r1 record held tabs, line "
            "breaks or other control characters in its comment or field note: each was stored "
            "as a blank.");
}

TEST_F(StreamImport, FailingAndCancelledRecordsAreCountedAndTheQuestionCountsTheGoodOnes) {
  StreamLive(Sighting(10, kBackyard, "good"));
  StreamLive(Sighting(20, kBackyard, "cancelled", 0));
  StreamLive(Sighting(40, kHarris, "good too"));
  NameLastSpecies("Dodo");
  StreamLive(Sighting(10, kCancun, "with a note", 3), "dropped with its record");
  FromElsewhere();
  ui.answers = {true};  // import the good ones
  ui.actions = {0};     // confirm each of the 3
  confirm_answers = {true, false, false};
  const StreamImportResult result = Import();
  EXPECT_EQ(ui.Texts("action"),
            std::vector<std::string>{
                "OK to add 3 sighting records\n\rto your sighting file?\n\r(1 record with "
                "problems is left out.)\n\rEach record is shown for you to add or cancel, one "
                "after another."});
  EXPECT_EQ(result.added, 1);
  EXPECT_EQ(result.skipped, 3);
  EXPECT_EQ(ui.LastText(), "Stream import complete:\n\r1 record added, 3 skipped.");
  EXPECT_EQ(Records().size(), 1u);
  // The note added for the cancelled record was taken out again.
  EXPECT_EQ(NoteText(1), "(none)");
}

TEST_F(StreamImport, RefusingTheGoodRecordsOrTheCountAddsNothing) {
  StreamLive(Sighting(10, kBackyard));
  StreamLive(Sighting(40, kHarris));
  NameLastSpecies("Dodo");
  FromElsewhere();
  ui.answers = {false};
  Import();
  EXPECT_EQ(ui.LastText(), "Please correct your Places/Species and try again.");
  ui.answers = {true};
  ui.actions = {1};  // Cancel
  Import();
  EXPECT_EQ(ui.LastText(), "Canceling import");
  EXPECT_TRUE(Records().empty());
}

// Without Confirm each, the busy meter goes over the check of the records
// and again over the import, the windows repaint as it moves, and the info
// panel's running number is set when they repaint, ending on the last
// record, rather than for every record.
TEST_F(StreamImport, TheMeterMovesOverTheCheckAndTheImportAndThePanelFollowsIt) {
  constexpr int kRecords = 3000;
  for (int k = 0; k < kRecords; ++k) StreamLive(Sighting(k % 2 ? 10 : 40, kBackyard));
  FromElsewhere();
  test::MeterLog shown;
  shown.FormsReady = true;
  shown.actions = {0};  // import all
  std::vector<int> numbers;
  StreamImportHooks hooks;
  hooks.show_number = [&numbers](int number) { numbers.push_back(number); };
  const StreamImportResult result = InsertRecordsFromStream(state, shown, hooks);
  EXPECT_EQ(result.added, kRecords);
  EXPECT_EQ(shown.unanswered, 0);
  const std::vector<std::vector<int>> passes = shown.Passes();
  ASSERT_EQ(passes.size(), 2u) << ::testing::PrintToString(shown.VisiblePercents());
  for (const std::vector<int>& pass : passes) {
    EXPECT_GE(pass.size(), 50u);
    EXPECT_GE(pass.back(), 100);
  }
  EXPECT_GE(shown.pumps, 100);
  ASSERT_FALSE(numbers.empty());
  EXPECT_EQ(numbers.back(), kRecords);
  EXPECT_LE(numbers.size(), 110u);
  EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
  EXPECT_FALSE(shown.meter_visible);
  EXPECT_FALSE(shown.BusyShown());
}

// Records without confirmation go in blocks: one refused in the middle is
// named, counted as skipped and loses its note, the others before and after
// it are stored with their marks and Journal entries, and a record with a
// note is stored with it.
TEST_F(StreamImport, ARefusedRecordAmongManyIsSkippedWithItsNote) {
  for (int k = 0; k < 25; ++k) {
    if (k == 7) {
      StreamLive(Sighting(30, kCancun, "refused", 4), "dropped with its record");
    } else if (k == 15) {
      StreamLive(Sighting(10, kBackyard, "with a note", 5), "kept");
    } else {
      StreamLive(Sighting(10, kBackyard, "record " + std::to_string(k)));
    }
  }
  FromElsewhere();
  // Refuses the place key of the record in Cancun.
  struct Refusing : SightingEngineCalls {
    std::string refused_key;
    void AddKey(engine::IsamFile f, int key_nr, int32_t ref_nr, const std::string& key) override {
      if (key_nr == kPlaceKey && key == refused_key) {
        engine::IsamClearError();
        engine::SetIsamError(10075);
        return;
      }
      SightingEngineCalls::AddKey(f, key_nr, ref_nr, key);
    }
  } refusing;
  BuildSightingKey(Sighting(30, kCancun), kPlaceKey, refusing.refused_key);
  ui.actions = {0};  // import all 25
  StreamImportHooks hooks;
  hooks.engine_calls = &refusing;
  const StreamImportResult result = InsertRecordsFromStream(state, ui, hooks);

  EXPECT_EQ(result.added, 24);
  EXPECT_EQ(result.skipped, 1);
  const std::vector<std::string> messages = ui.Texts("mess");
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "Disk full -- can't add record."), 1);
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "Add sighting record refused"), 1);
  EXPECT_EQ(ui.LastText(), "Stream import complete:\n\r24 records added, 1 skipped.");
  const std::vector<SightingRecType> records = Records();
  ASSERT_EQ(records.size(), 24u);
  for (const SightingRecType& record : records) EXPECT_EQ(record.species, 10);
  ASSERT_EQ(state.Journal.size(), 24u);
  for (size_t i = 1; i < state.Journal.size(); ++i)
    EXPECT_LT(state.Journal[i - 1].record_number, state.Journal[i].record_number);
  // The refused record's note went in under 1 and was taken out again.
  EXPECT_EQ(NoteText(1), "(none)");
  EXPECT_EQ(records[14].note_number, 2);
  EXPECT_EQ(NoteText(2), "kept");
  EXPECT_EQ(Node(10)->record.seen_mark, '*');
  EXPECT_NE(Node(30)->record.seen_mark, '*');
}

// An import killed half-way leaves the sighting file flagged and its record;
// the next opening undoes it, notes and all, and the same import then adds
// each record once.
TEST_F(StreamImport, AKilledImportIsUndoneAndTheNextImportAddsEachRecordOnce) {
  for (int k = 0; k < 12; ++k)
    StreamLive(Sighting(10, kBackyard, "record " + std::to_string(k), k % 4 == 0 ? 40 + k : 0),
               "note " + std::to_string(k));
  FromElsewhere();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ui.actions = {1};  // confirm each
    int calls = 0;
    StreamImportHooks hooks;
    hooks.confirm = [&calls](SightingRecType&, bool) {
      if (++calls == 6) ::raise(SIGKILL);
      return true;
    };
    InsertRecordsFromStream(state, ui, hooks);
    ::_exit(3);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_FALSE(sightings.OpenSF());
  EXPECT_EQ(engine::IsamError, 10010);

  std::string notice;
  ImportResolution outcome = ImportResolution::kNone;
  ASSERT_TRUE(ResolveImportMarker(state.DataDir, notice, &outcome));
  EXPECT_EQ(outcome, ImportResolution::kUndone);
  EXPECT_EQ(
      notice.rfind(
          "The import of 12 records from the Sighting Record Stream recorded in data "
          "set ELSE was cut short.\n\rIt has been undone: none of its records are in the sighting "
          "file, and none of their field notes in the note file.\n\rThe stream "
          "was in memory only",
          0),
      0u)
      << notice;
  // What the opening does at the requests the undoing left.
  ASSERT_TRUE(RebuildSightingIndexes(state, ui, sightings));
  EXPECT_TRUE(Records().empty());
  ASSERT_EQ(RebuildNoteFile(state.DataDir), 0);
  NoteFile notes(ui, state.DataDir);
  std::vector<int32_t> numbers;
  ASSERT_TRUE(notes.OpenNoteFile() && notes.NoteNumbersInUse(numbers));
  notes.CloseNoteFile();
  EXPECT_TRUE(numbers.empty());

  ui.actions = {1};  // confirm each
  StreamImportHooks hooks;
  hooks.confirm = [](SightingRecType&, bool) { return true; };
  InsertRecordsFromStream(state, ui, hooks);
  EXPECT_EQ(Records().size(), 12u);
  ASSERT_TRUE(notes.OpenNoteFile() && notes.NoteNumbersInUse(numbers));
  notes.CloseNoteFile();
  EXPECT_EQ(numbers.size(), 3u);
}

}  // namespace
}  // namespace quillo
