/*
 * Tests how a sighting session's Journal is written out to the Running Journal file. They cover
 * the DotPad column padding, the exact text of a first session, that later closes append below
 * earlier ones, and when nothing is written. They also check that entries whose record is gone or
 * reused are dropped with messages, the busy window and meter during a long write, names kept from
 * before a species renumbering, and the menu toggle. The fixture adds each sighting to both the
 * sighting file and the Journal, so WriteRunningJournal has records to read back.
 */
#include "mainwin/running_journal.h"

#include <gtest/gtest.h>

#include <functional>

#include <fstream>
#include <sstream>

#include "core/rules/journal.h"
#include "core/ui/wait_stages.h"
#include "entry/field_notes.h"
#include "tests/support/entry_road_fixture.h"
#include "tests/support/meter_log.h"

namespace quillo {
namespace {

// The three lengths are 34, 35 and 36 characters, so against a 36-wide column they hit each DotPad
// case: a dot with spaces, or just two spaces.
const std::string kName34 = "Bird with a name of thirty-four ch";
const std::string kName35 = "Bird with a name of thirty-five chs";
const std::string kName36 = "Bird with a name of thirty-six chars";

// What the first session writes into a data set without a running journal.
const char kFirstSession[] =
    "START OF RUNNING JOURNAL\r\n"
    "\r\n"
    "Note: this file tracks sightings added, as they existed in the Journal at close of each "
    "session,\r\n"
    "including deletions and edits done in the Journal during the current session.\r\n"
    "This file does not track edits and deletions done outside the sighting record entry "
    "process.\r\n"
    "If species or Place name changes or deletions occur in the Master Checklist or Places "
    "Table,\r\n"
    "they are not reflected in past Running Journal records.\r\n"
    "In other words, this file is a sequential history of exactly what happened in sighting "
    "entry sessions,\r\n"
    "but not of what edits and changes you might have made to records outside of sighting "
    "entry sessions.\r\n"
    "\r\n"
    "================================================================================\r\n"
    "\r\n"
    "Start of Running Journal entry for 3/14/25\r\n"
    "\r\n"
    "Bird with a name of thirty-four ch . Backyard ..................... TX US  Mar 12, 2025\r\n"
    "||| 2    Flock on pond\r\n"
    "\r\n"
    "Bird with a name of thirty-five chs  Cancun ....................... .. MX  Jan  2, 2029\r\n"
    "||| 40  /B Lek\r\n"
    "       Seen from the\r\n"
    "       boat.\r\n"
    "\r\n"
    "\r\n"
    "Bird with a name of thirty-six chars  Loose End .................... .. ..  Dec 31, 1930\r\n"
    "||| 1\r\n"
    "\r\n"
    "\r\n"
    "================================================================================\r\n"
    "\r\n";

// Gives the World list three species numbered 50, 51 and 52 and turns on writing the journal at
// close, so every test starts with the option on.
class RunningJournal : public test::EntryRoadFixture {
 protected:
  void SetUp() override {
    EntryRoadFixture::SetUp();
    int16_t line = 10;
    int16_t number = 50;
    for (const std::string& name : {kName34, kName35, kName36})
      state.WorldList.Append(Species(number++, name), ++line);
    SetWorldMode(state);
    state.Options.WriteJournalOnClose = true;
  }

  // Adds the sighting to the file and then records its reference in the Journal, the path a real
  // entry session takes. EXPECT_TRUE lets a failed add be reported while the test goes on. A note
  // of 0 is what entries without a field note pass here.
  int32_t Add(int species, int place, DateCodeType date, const std::string& nation,
              const std::string& comment, uint16_t quantity, int32_t note = 0) {
    SightingRecType record;
    record.species = static_cast<int16_t>(species);
    record.place = static_cast<int16_t>(place);
    record.date = date;
    record.nation = nation;
    record.comment = comment;
    record.quantity = quantity;
    record.note_number = note;
    int32_t ref = 0;
    EXPECT_TRUE(sightings.AddSightingRecord(record, ref));
    AppendToJournal(state, ref, record);
    return ref;
  }

  // Binary mode keeps every \r\n as written, so the whole text can be compared byte for byte.
  std::string JournalText() {
    std::ifstream in(state.DataDir / file_names::kRunningJournal, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Writes one field note under the given number. Lines are copied by index into note.lines, so a
  // caller must not pass more lines than it holds.
  void AddNote(int32_t number, std::vector<std::string> lines) {
    NoteFile notes(ui, state.DataDir);
    ASSERT_TRUE(notes.CreateNoteFile());
    ASSERT_TRUE(notes.OpenNoteFile());
    // Set before the write, as the note file's conversion mode requires here.
    notes.ConvertingNotes = true;
    NoteRecType note;
    note.number = number;
    for (size_t k = 0; k < lines.size(); ++k) note.lines[k] = lines[k];
    ASSERT_TRUE(notes.WriteFieldNote(note));
    ASSERT_TRUE(notes.CloseNoteFile());
  }
};

// A text and its padding fill width + 1 characters; the next column starts
// at width + 2.
TEST(DotPad, ColumnsStartTwoPastTheirWidth) {
  // At width 36, a 34-character text gets " . ", making 34 + 3 = 37 = width + 1. At 35 or more
  // there is no room for a dot, so only two spaces follow, even past the width.
  EXPECT_EQ(DotPad(36, 34), " . ");
  EXPECT_EQ(DotPad(36, 35), "  ");
  EXPECT_EQ(DotPad(36, 36), "  ");
  EXPECT_EQ(DotPad(36, 40), "  ");
  // An empty text gets one space, 29 dots and one space: 31 characters, width 30 plus one.
  EXPECT_EQ(DotPad(30, 0), " " + std::string(29, '.') + " ");
  // Every length up to width minus two fills exactly width + 1 characters.
  for (int length = 0; length <= 34; ++length)
    EXPECT_EQ(length + DotPad(36, length).size(), 37u) << length;
}

// The expected text shows the comment trimmed of its spaces, note 5's lines indented under the
// second entry, and a blank line between entries. A blank header line and a rule line of equals
// signs come only with the first session.
TEST_F(RunningJournal, FirstSessionWritesHeaderEntriesNotesAndRule) {
  AddNote(5, {"Seen from the", "boat."});
  Add(50, kBackyard, 950312, "US", "  Flock on pond  ", 2);
  Add(51, kCancun, 990102, "MX", "/B Lek", 40, 5);
  Add(52, kLoose, 1231, "..", "", 1);
  ASSERT_TRUE(WriteRunningJournal(state, ui, sightings, "3/14/25"));
  EXPECT_EQ(JournalText(), kFirstSession);
  // A clean write shows no message at all.
  EXPECT_TRUE(ui.shown.empty());
  // WriteRunningJournal leaves the sighting file closed after reading it.
  EXPECT_FALSE(sightings.IsOpen());
}

// The second close must leave the first text untouched as a prefix and add only its own entry
// heading, with no second file header.
TEST_F(RunningJournal, EachCloseAppendsItsOwnEntryBelowTheLast) {
  Add(50, kBackyard, 950312, "US", "", 1);
  ASSERT_TRUE(WriteRunningJournal(state, ui, sightings, "3/14/25"));
  const std::string first = JournalText();
  ASSERT_TRUE(WriteRunningJournal(state, ui, sightings, "3/14/25"));
  const std::string both = JournalText();
  ASSERT_EQ(both.substr(0, first.size()), first);
  const std::string second = both.substr(first.size());
  EXPECT_EQ(second.find("START OF RUNNING JOURNAL"), std::string::npos);
  EXPECT_EQ(second.rfind("Start of Running Journal entry for 3/14/25\r\n", 0), 0u);
}

TEST_F(RunningJournal, NothingIsWrittenWithTheOptionOffOrAnEmptyJournal) {
  // An empty Journal writes nothing, and so does a full one with the option off, so the file never
  // comes to exist.
  ASSERT_TRUE(WriteRunningJournal(state, ui, sightings, "today"));
  Add(50, kBackyard, 950312, "US", "", 1);
  state.Options.WriteJournalOnClose = false;
  ASSERT_TRUE(WriteRunningJournal(state, ui, sightings, "today"));
  EXPECT_FALSE(std::filesystem::exists(state.DataDir / file_names::kRunningJournal));
}

// Deletes one recorded sighting and lets a different species take its freed number. A Journal
// entry whose record no longer has the recorded species must be left out rather than printed with
// the new record's contents.
TEST_F(RunningJournal, EntriesWhoseRecordIsGoneOrReusedAreLeftOut) {
  const int32_t kept = Add(50, kBackyard, 950312, "US", "kept", 1);
  const int32_t gone = Add(51, kBackyard, 950312, "US", "deleted", 1);
  ASSERT_TRUE(sightings.OpenSF());
  uint8_t bytes[kSightingRecSize];
  engine::GetRec(sightings.SightFile(), gone, bytes);
  ASSERT_TRUE(sightings.DeleteSightingRecord(UnpackSighting(bytes), gone));
  ASSERT_TRUE(sightings.CloseSF());
  // The freed number now holds another sighting.
  int32_t reused = 0;
  SightingRecType other;
  other.species = 10;
  other.place = kCancun;
  other.date = 950313;
  ASSERT_TRUE(sightings.AddSightingRecord(other, reused));
  // The test relies on the add reusing the freed number, so it stops here if it does not.
  ASSERT_EQ(reused, gone);
  // A reference past the end fails the read itself. That is reported on its own, apart from the
  // count of mismatches.
  state.Journal.push_back({9999, 52, kBackyard, 950312});  // past the file's end
  ASSERT_TRUE(WriteRunningJournal(state, ui, sightings, "today"));

  const std::string text = JournalText();
  EXPECT_NE(text.find("||| 1  kept"), std::string::npos);
  EXPECT_EQ(text.find("Mallard"), std::string::npos);
  EXPECT_EQ(text.find(kName35), std::string::npos);
  EXPECT_EQ(text.find(kName36), std::string::npos);
  const auto infos = ui.Texts("info");
  // The read failure is one message, naming the record number. The single reused record is counted
  // in the second.
  ASSERT_EQ(infos.size(), 2u);
  EXPECT_EQ(infos[0].rfind("Failed reading Running Journal record - Error = ", 0), 0u);
  EXPECT_NE(infos[0].find("\n\rRec num = 9999"), std::string::npos);
  EXPECT_EQ(infos[1].rfind("1 Journal entries no longer match", 0), 0u);
  (void)kept;
}

// A directory in place of the file makes the write fail. The function then returns false and names
// the file in one message.
TEST_F(RunningJournal, AFileThatCannotBeWrittenIsNamed) {
  Add(50, kBackyard, 950312, "US", "", 1);
  std::filesystem::create_directory(state.DataDir / file_names::kRunningJournal);
  EXPECT_FALSE(WriteRunningJournal(state, ui, sightings, "today"));
  ASSERT_EQ(ui.Texts("mess").size(), 1u);
  EXPECT_NE(ui.Texts("mess")[0].find(file_names::kRunningJournal), std::string::npos);
}

// Every entry is read back from the sighting file: a long Journal is
// written under the busy window, its meter filling with the entries, and a
// busy window that was up already stays up.
TEST_F(RunningJournal, ALongJournalIsReadBackUnderTheBusyWindowWithItsMeter) {
  // 200 entries cycle through the three species and 28 dates, each with its own comment so the
  // first and last can be found.
  constexpr int kEntries = 200;
  for (int k = 0; k < kEntries; ++k)
    Add(50 + k % 3, kBackyard, 950301 + k % 28, "US", "entry " + std::to_string(k), 1);
  test::MeterLog log;
  ASSERT_TRUE(WriteRunningJournal(state, log, sightings, "today"));
  // The busy window goes up once for the write and comes down once at the end.
  EXPECT_EQ(log.busy_history, (std::vector<bool>{true, false}));
  EXPECT_TRUE(log.FilledInSteps(50));
  // The entries counted to the whole, then the file written, the busy
  // window still up; it says all along that it cannot be stopped.
  const std::vector<std::string> named = log.NamedStages();
  ASSERT_GE(named.size(), 2u);
  // The next-to-last stage counts all 200 entries, and the last names the file being written.
  EXPECT_EQ(named[named.size() - 2], std::string(wait_stages::kWriteRunningJournal) + ": " +
                                         std::to_string(kEntries) + " of " +
                                         std::to_string(kEntries) + " entries");
  EXPECT_EQ(named.back(), std::string(wait_stages::kWriteRunningJournal) +
                              ": adding the entries to " + file_names::kRunningJournal);
  // The window says it cannot be stopped while up and withdraws that as it goes. No cancel is ever
  // offered.
  EXPECT_EQ(log.cannot_stop_notices, (std::vector<bool>{true, false}));
  EXPECT_TRUE(log.cancel_offers.empty());
  const std::string text = JournalText();
  EXPECT_NE(text.find("||| 1  entry 0\r\n"), std::string::npos);
  EXPECT_NE(text.find("||| 1  entry " + std::to_string(kEntries - 1) + "\r\n"), std::string::npos);

  // When a busy window is already up for this stage, the write leaves it up on return.
  test::MeterLog within;
  within.WaitOn(wait_stages::kWriteRunningJournal);
  ASSERT_TRUE(WriteRunningJournal(state, within, sightings, "today"));
  EXPECT_TRUE(within.BusyShown());
}

// The file is written, and the text of a long Journal given back, while the
// busy window is still up: nothing of the work is left for after it goes.
TEST_F(RunningJournal, TheFileIsWrittenUnderTheBusyWindow) {
  for (int k = 0; k < 30; ++k) Add(50, kBackyard, 950301 + k, "US", "entry", 1);
  // Wraps the scripted UI so the test can look at the state at the moment each stage is presented.
  struct Watched : test::ScriptedUi {
    std::function<void(const std::string&)> on_stage;
    void PresentStage(const std::string& name) override {
      test::ScriptedUi::PresentStage(name);
      if (on_stage) on_stage(name);
    }
  } watched;
  const std::filesystem::path file = state.DataDir / file_names::kRunningJournal;
  bool adding_seen = false;
  // At the "adding the entries" stage the busy window must still be up with its cannot-stop
  // notice, and the file must not exist yet. The file is therefore written after that stage is
  // named and before the window goes.
  watched.on_stage = [&](const std::string& name) {
    if (name.find(": adding the entries to ") == std::string::npos) return;
    adding_seen = true;
    EXPECT_TRUE(watched.BusyShown());
    EXPECT_TRUE(watched.WaitCannotStopSaid());
    EXPECT_FALSE(std::filesystem::exists(file));
  };
  ASSERT_TRUE(WriteRunningJournal(state, watched, sightings, "today"));
  EXPECT_TRUE(adding_seen);
  EXPECT_FALSE(watched.BusyShown());
  EXPECT_NE(JournalText().find("||| 1  entry\r\n"), std::string::npos);
}

// The names kept before a run that gave the species new numbers, which the
// list in memory does not carry: each entry is written under the name it was
// recorded with, two species given one new number included. Names kept for
// a Journal that has changed since are not used.
TEST_F(RunningJournal, EntriesTakeTheNamesKeptBeforeTheirSpeciesWereRenumbered) {
  const int32_t first = Add(50, kBackyard, 950312, "US", "first", 1);
  const int32_t second = Add(51, kBackyard, 950312, "US", "second", 1);
  const int32_t third = Add(52, kCancun, 950313, "MX", "third", 1);
  // Takes the species name of each Journal entry, by position, before any renumbering.
  const JournalSpeciesNames kept = JournalNamesNow(state);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept.NameAt(0), kName34);
  EXPECT_EQ(kept.NameAt(2), kName36);

  // Every sighting takes its new number; 50 and 51 become one species.
  const std::unordered_map<int16_t, int16_t> new_numbers = {{50, 700}, {51, 700}, {52, 720}};
  ASSERT_TRUE(sightings.OpenSF());
  // Rewrites each record in place with its new species number, as a renumbering run would,
  // checking the engine after every put.
  for (int32_t ref : {first, second, third}) {
    uint8_t bytes[kSightingRecSize];
    engine::GetRec(sightings.SightFile(), ref, bytes);
    SightingRecType record = UnpackSighting(bytes);
    record.species = new_numbers.at(record.species);
    PackSighting(record, bytes);
    engine::PutRec(sightings.SightFile(), ref, bytes);
    ASSERT_TRUE(engine::IsamOK);
  }
  ASSERT_TRUE(sightings.CloseSF());
  // Brings the Journal's species numbers in line with the rewritten records, so none of them
  // counts as a mismatch.
  RenumberJournalSpecies(state, new_numbers);

  // With the kept names passed, each entry prints its name from before renumbering, padded by
  // DotPad as for that name's length.
  ASSERT_TRUE(WriteRunningJournal(state, ui, sightings, "today", &kept));
  const std::string text = JournalText();
  EXPECT_NE(text.find(kName34 + " . Backyard"), std::string::npos) << text;
  EXPECT_NE(text.find(kName35 + "  Backyard"), std::string::npos) << text;
  EXPECT_NE(text.find(kName36 + "  Cancun"), std::string::npos) << text;
  EXPECT_TRUE(ui.Texts("info").empty());

  // One more entry since: the World list names them all as it stands.
  std::filesystem::remove(state.DataDir / file_names::kRunningJournal);
  // A fourth entry makes the Journal differ from the one the names were kept for, so the kept
  // names are set aside and the World list names the entries.
  Add(50, kBackyard, 950314, "US", "fourth", 1);
  ASSERT_TRUE(WriteRunningJournal(state, ui, sightings, "today", &kept));
  const std::string after = JournalText();
  EXPECT_EQ(after.find(kName35), std::string::npos) << after;
  EXPECT_NE(after.find(kName34 + " . Backyard"), std::string::npos) << after;
}

TEST_F(RunningJournal, WriteRunClickAsksAndSaysTheSettingSticks) {
  state.Options.WriteJournalOnClose = false;
  // The first answer turns the option on. The second declines to turn it off, so it stays on.
  ui.answers = {true, false};
  WriteRunClick(state, ui);
  EXPECT_TRUE(state.Options.WriteJournalOnClose);
  WriteRunClick(state, ui);
  EXPECT_TRUE(state.Options.WriteJournalOnClose);
  // The question follows the option's current state: START while off, STOP while on.
  EXPECT_EQ(ui.Texts("confirm"),
            (std::vector<std::string>{"START appending the journal to the Running Journal File?",
                                      "STOP appending the journal to the Running Journal File?"}));
  // The sticky-setting message shows after both answers, the declined one included.
  EXPECT_EQ(ui.Texts("mess"),
            (std::vector<std::string>{"This setting sticks for future sessions.",
                                      "This setting sticks for future sessions."}));
}

}  // namespace
}  // namespace quillo
