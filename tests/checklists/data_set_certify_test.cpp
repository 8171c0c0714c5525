// Certification: the order check of the master checklist, the validators,
// the log's date, and the deletion of sightings with invalid keys, counted
// first, logged before each deletion and undone whole after a failure.
#include "checklists/data_set_certify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/rules/taxon_lists.h"
#include "core/ui/wait_stages.h"
#include "tests/checklists/maintenance_fixture.h"
#include "tests/core/reference_fixtures.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;
using test::kCanadaNation;
using test::kKenyaNation;

// In these cases the last four digits of the code give month and day, and the first two give the
// year counted from 1930: 73 gives 2003, 01 gives 1931, 69 gives 1999 and 99 gives 2029. A
// one-digit month is padded with a leading blank, so every text is ten characters wide.
TEST(FormatShortDate, MonthRightAlignedDayAndYearFromTheCode) {
  const std::pair<DateCodeType, const char*> cases[] = {{730507, " 5/07/2003"},
                                                        {10101, " 1/01/1931"},
                                                        {691231, "12/31/1999"},
                                                        {991231, "12/31/2029"}};
  for (const auto& [code, text] : cases) EXPECT_EQ(FormatShortDate(code), text) << code;
}

// The checklist is the family Ducks followed by species 10, 12 and 20 in ascending order. It
// passes the order check unless a test adds an entry out of turn before calling Ready.
class Certification : public test::MaintenanceData {
 protected:
  void SetUp() override {
    MaintenanceData::SetUp();
    AddFamily("Ducks");
    AddSpecies(10, "Mallard");
    AddSpecies(12, "Gadwall");
    AddSpecies(20, "Wigeon");
  }
  // Builds one sighting, adds it through the fixture's sighting file and returns its record
  // number. Species and place are narrowed to int16_t, which the keys used here (up to 9999) fit.
  // A failed add is flagged by EXPECT without stopping the test, and the returned number then
  // stays 0.
  int32_t Add(int species, int place, DateCodeType date = 760101, const std::string& comment = "") {
    SightingRecType record;
    record.species = static_cast<int16_t>(species);
    record.place = static_cast<int16_t>(place);
    record.date = date;
    record.comment = comment;
    int32_t ref = 0;
    EXPECT_TRUE(sightings->AddSightingRecord(record, ref));
    return ref;
  }
  // Joins the data and index bytes so that a single equality shows whether either file changed
  // between two points of a test.
  std::string Sightings() const {
    return ReadBytes(state.DataDir / "SIGHTING.DAT") + ReadBytes(state.DataDir / "SIGHTING.IX");
  }
  std::string Account() const { return ReadBytes(state.DataDir / "EXCEPT.ION"); }
  // Counts the confirmation questions shown so far.
  int Questions() const { return static_cast<int>(ui.Texts("confirm").size()); }
};

// Species keys are five characters and place keys four, right-aligned. All blanks counts as not a
// number rather than zero. 99999 parses but is not on the checklist, so it is unknown. "1x2" fails
// to parse.
TEST_F(Certification, ValidatorsSayWhyAKeyIsBad) {
  Ready();
  CertifyKeys keys(state);
  const std::pair<const char*, int> species[] = {
      {"   10", kKeyValid}, {"   11", kKeyUnknown},   {"99999", kKeyUnknown},
      {"    0", kKeyZero},  {"  1x2", kKeyNotNumber}, {"     ", kKeyNotNumber}};
  for (const auto& [key, expected] : species)
    EXPECT_EQ(keys.ValidateSpeciesKey(key), expected) << key;
  const std::pair<const char*, int> places[] = {
      {"1801", kKeyValid}, {"2400", kKeyUnknown}, {"   0", kKeyZero}, {"abcd", kKeyNotNumber}};
  for (const auto& [key, expected] : places) EXPECT_EQ(keys.ValidatePlaceKey(key), expected) << key;
}

// One scenario for the order check: the entries in list order, and whether the check should pass.
struct SequenceCase {
  const char* name;
  std::vector<int> numbers;  // 0 is a family heading
  bool in_sequence;
};

// 12 twice in one family fails, but a family heading between the two 12s lets the check pass. A
// list starting at species 1 fails even though it ascends.
TEST(ChecklistSequence, RepeatsAndFirstEntryOneAreErrorsAHeadingResets) {
  const SequenceCase cases[] = {
      {"12 then 12", {0, 10, 12, 12, 20}, false},
      {"a heading between", {0, 10, 12, 0, 12, 20}, true},
      {"first entry 1", {1, 4, 7}, false},
      {"ascending", {0, 2, 3, 9}, true},
  };
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case builds its own state and scripted UI, so the World list holds only that case's
    // entries.
    AppState state;
    test::ScriptedUi ui;
    int n = 0;
    for (int number : c.numbers) {
      // The position n makes every family and species name distinct.
      state.WorldList.Append(number == 0 ? test::Family("F" + std::to_string(n), "O", "F")
                                         : test::Species(number, "Bird " + std::to_string(n)),
                             0);
      ++n;
    }
    SetWorldMode(state);
    ui.answers = {false};  // no removal
    EXPECT_EQ(CheckChecklistSequence(state, ui, {}), c.in_sequence);
    if (!c.in_sequence) {
      EXPECT_EQ(ui.Texts("info").front(), "Master Checklist Sequence Error");
      EXPECT_EQ(ui.Texts("info").back(), "Can't continue...");
      EXPECT_EQ(state.WorldList.size(), static_cast<int>(c.numbers.size()));
    }
  }
}

// Teal 15 follows Wigeon 20 and breaks the order. Because 15 is in the carried set, no removal is
// offered. The list keeps its five entries: the Ducks heading and four species.
TEST_F(Certification, RemovalIsRefusedForAnEntryThatSightingsCarry) {
  AddSpecies(15, "Teal");  // after 20: out of sequence
  Ready();
  Add(15, kCanadaNation);
  std::set<int16_t> carried = {15};
  EXPECT_FALSE(CheckChecklistSequence(state, ui, carried));
  EXPECT_TRUE(ui.Texts("confirm").empty());  // no removal offered
  EXPECT_NE(ui.LastText().find("cannot be removed"), std::string::npos) << ui.LastText();
  EXPECT_EQ(state.WorldList.size(), 5);
}

// Only 10 is carried here, so Teal 15 may go. The "yes" removes it from the World list (five
// entries down to four), from the NA list and from the rewritten MASTER.QLO. This run still
// returns false.
TEST_F(Certification, AnEntryWithoutSightingsIsRemovedFromBothListsAndSaved) {
  AddSpecies(15, "Teal");
  Ready();
  ui.answers = {true};
  EXPECT_FALSE(CheckChecklistSequence(state, ui, {10}));
  EXPECT_EQ(state.WorldList.size(), 4);
  for (SpeciesNode* node = state.NAList.head(); node; node = node->next)
    EXPECT_NE(node->record.species_number, 15);
  ASSERT_TRUE(fs::exists(state.DataDir / "MASTER.QLO"));
  EXPECT_FALSE(MasterNames(state.DataDir / "MASTER.QLO").contains(15));
  // The certification itself stops; the next one passes the check.
  ui.shown.clear();
  EXPECT_TRUE(CheckChecklistSequence(state, ui, {10}));
}

// Of four sightings, one is good, 9999 has a bad species and a known place, 9998 at place 999 has
// both bad, and Gadwall at place 998 has a bad place. This gives the 1/1/1 split in the question.
// After "yes", only the good record is left.
TEST_F(Certification, InvalidRecordsAreCountedLoggedAndDeletedTheFileKept) {
  Ready();
  const int32_t good = Add(10, kCanadaNation, 760101, "a good one");
  Add(9999, kKenyaNation, 730507, "unknown bird");
  Add(9998, 999, 10101, "nothing right");
  Add(12, 998, 760102, "nowhere");
  const std::string before = ReadBytes(state.DataDir / "SIGHTING.DAT");
  ui.answers = {true};
  ASSERT_TRUE(CertifyDataSet(state, ui, *sightings));
  const auto questions = ui.Texts("confirm");
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_NE(questions[0].find("3 record(s) to delete: 1 with an invalid species, 1 with an "
                              "invalid Place, 1 with both"),
            std::string::npos)
      << questions[0];
  const auto records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(records.contains(good));
  const std::string account = Account();
  // An invalid species appears as "*** Bad Species ***" in place of a name. "Indx =" is followed
  // by the species number padded to five. The date matches the first test's format, and the
  // comment follows on its own line, indented two blanks, with CRLF endings.
  EXPECT_NE(
      account.find("*** Bad Species ***  Kenya  5/07/2003 Indx =  9999\r\n  unknown bird\r\n"),
      std::string::npos)
      << account;
  EXPECT_NE(account.find("*** Bad Species ***  *** Bad Place ***  1/01/1931 Indx =  9998"),
            std::string::npos);
  // A valid species keeps its name, and only the place is flagged.
  EXPECT_NE(account.find("Gadwall *** Bad Place *** "), std::string::npos);
  EXPECT_EQ(ReadBytes(state.DataDir / "SIGHTING.CRT"), before);
  // The marker and the temporary sighting copies are gone after a finished run.
  for (const char* name : {"MAINTAIN.RUN", "SIGHTING.MDT", "SIGHTING.MIX"})
    EXPECT_FALSE(Exists(name)) << name;
  const auto info = ui.Texts("info");
  for (const char* text :
       {"Record(s) with invalid species deleted.", "Record(s) with invalid Places deleted.",
        "Record(s) with both invalid Place and Species deleted.",
        "See file EXCEPT.ION for deleted sighting records.",
        "Sighting file certification and cleanup complete."})
    EXPECT_NE(std::find(info.begin(), info.end(), text), info.end()) << text;
  EXPECT_TRUE(Exists("PFILE.TXT"));
}

// The question before the deletions says that once under way they cannot be
// stopped, and no Cancel is offered while they run: the busy window says
// so, and what each pass does.
TEST_F(Certification, TheDeleteQuestionSaysItCannotBeStopped) {
  Ready();
  Add(9999, kKenyaNation, 730507, "unknown bird");
  ui.answers = {true};
  bool said_at_copies = false;
  CertifyHooks hooks;
  // Checkpoints fire at named steps. At "copied", it records whether the busy window is up and
  // saying it cannot be stopped.
  hooks.checkpoint = [&](const std::string& step, int64_t) {
    if (step == "copied") said_at_copies = ui.BusyShown() && ui.WaitCannotStopSaid();
  };
  bool said_at_question = true;
  // The notice must not be up yet while the question is asked. It is expected to appear only once
  // the answer is given.
  ui.on_confirm = [&](const std::string&) { said_at_question = ui.WaitCannotStopSaid(); };
  ASSERT_TRUE(CertifyDataSet(state, ui, *sightings, hooks));
  const auto questions = ui.Texts("confirm");
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_TRUE(questions[0].ends_with(
      "Do you wish to continue Certify?\n\rOnce under way it cannot be stopped."))
      << questions[0];
  EXPECT_TRUE(ui.cancel_offers.empty());
  EXPECT_FALSE(said_at_question);
  EXPECT_TRUE(said_at_copies);
  // The cannot-stop notice is turned on once and off once.
  EXPECT_EQ(ui.cannot_stop_notices, (std::vector<bool>{true, false}));
  // The busy window names the check pass first, then the delete pass.
  EXPECT_EQ(ui.busy_words,
            (std::vector<std::string>{wait_stages::kCertifyCheck, wait_stages::kCertifyDelete}));
  // Once the copy is made, the deletions are named again.
  const auto copy = std::find(ui.stage_history.begin(), ui.stage_history.end(),
                              std::string(wait_stages::kCopySightings));
  ASSERT_NE(copy, ui.stage_history.end());
  EXPECT_NE(std::find(copy, ui.stage_history.end(), std::string(wait_stages::kCertifyDelete)),
            ui.stage_history.end());
}

// The long steps run under the busy window: the two index walks that find
// the invalid records move its meter, and the copies made before the first
// deletion are made with it up.
TEST_F(Certification, TheBusyWindowIsUpWithItsMeterThroughTheLongSteps) {
  Ready();
  std::vector<int32_t> refs;
  ASSERT_NO_FATAL_FAILURE(AddSightingsInTurn(400, {10, 9999}, refs));
  int meter_before_question = -1;
  // Records the meter as the question appears. The two index walks should have moved it to at
  // least 50 by then.
  ui.on_confirm = [&](const std::string&) { meter_before_question = ui.meter_presented; };
  bool busy_at_copies = false;
  CertifyHooks hooks;
  hooks.checkpoint = [&](const std::string& step, int64_t) {
    if (step == "copied") busy_at_copies = ui.BusyShown();
  };
  ui.answers = {true};

  ASSERT_TRUE(CertifyDataSet(state, ui, *sightings, hooks));

  EXPECT_GE(meter_before_question, 50);
  EXPECT_LE(meter_before_question, 103);
  EXPECT_TRUE(busy_at_copies);
  // Both the busy window and its meter are down once the run returns.
  EXPECT_FALSE(ui.BusyShown());
  EXPECT_FALSE(ui.meter_visible);
  EXPECT_EQ(Records().size(), 200u);
}

// Answering "no" leaves data and index bytes unchanged, and creates neither the account nor the
// SIGHTING.CRT copy.
TEST_F(Certification, NoDeletesNothingAndWritesNoAccount) {
  Ready();
  Add(10, kCanadaNation);
  Add(9999, kCanadaNation);
  const std::string before = Sightings();
  ui.answers = {false};
  EXPECT_TRUE(CertifyDataSet(state, ui, *sightings));
  EXPECT_EQ(Sightings(), before);
  EXPECT_FALSE(Exists("EXCEPT.ION"));
  EXPECT_FALSE(Exists("SIGHTING.CRT"));
}

// With nothing invalid, no question is asked. The next-to-last message reports all OK.
TEST_F(Certification, ACleanDataSetIsOkWithoutAnAccount) {
  Ready();
  Add(10, kCanadaNation);
  EXPECT_TRUE(CertifyDataSet(state, ui, *sightings));
  EXPECT_TRUE(ui.Texts("confirm").empty());
  const auto info = ui.Texts("info");
  EXPECT_EQ(info[info.size() - 2], "All sighting records were OK.");
  EXPECT_EQ(info.back(), "Sighting file certification and cleanup complete.");
  EXPECT_FALSE(Exists("EXCEPT.ION"));
}

TEST_F(Certification, TheAccountIsAppendedRunAfterRun) {
  Ready();
  // Seeds the account with an earlier line to show that runs append rather than overwrite.
  std::ofstream(state.DataDir / "EXCEPT.ION", std::ios::binary) << "an older run\r\n";
  Add(9999, kCanadaNation);
  ui.answers = {true};
  ASSERT_TRUE(CertifyDataSet(state, ui, *sightings));
  Add(9997, kCanadaNation);
  ui.answers = {true};
  ASSERT_TRUE(CertifyDataSet(state, ui, *sightings));
  const std::string account = Account();
  // rfind from position 0 matches only at the start, so the old line must still open the file.
  EXPECT_EQ(account.rfind("an older run\r\n", 0), 0u);
  size_t headings = 0;
  // Steps one character past each hit, so every "=== Certify" heading is counted once. Each run
  // writes one.
  for (size_t at = account.find("=== Certify"); at != std::string::npos;
       at = account.find("=== Certify", at + 1))
    ++headings;
  EXPECT_EQ(headings, 2u);
  // The first run's record is logged before the second run's.
  EXPECT_LT(account.find("Indx =  9999"), account.find("Indx =  9997"));
}

// Checks, at each record's first key deletion, that its lines are already
// in the account; can fail a chosen deletion.
class WatchingCalls : public SightingEngineCalls {
 public:
  fs::path account;
  // Counts species-key deletions, one per deleted record.
  int deletions = 0;
  // DeleteRec fails when the count of species-key deletions equals this. With fail_at 3, the third
  // invalid record's removal fails after two have gone.
  int fail_at = 0;
  std::vector<size_t> lines_seen;
  // On each species-key deletion, counts the "Indx =" lines already in the account. Each deleted
  // record adds one, so the count is how many records were logged by then.
  void DeleteKey(engine::IsamFile f, int key_nr, int32_t ref, const std::string& key) override {
    if (key_nr == kSpeciesKey) {
      ++deletions;
      std::ifstream in(account, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      size_t count = 0;
      for (size_t at = text.str().find("Indx ="); at != std::string::npos;
           at = text.str().find("Indx =", at + 1))
        ++count;
      lines_seen.push_back(count);
    }
    SightingEngineCalls::DeleteKey(f, key_nr, ref, key);
  }
  void DeleteRec(engine::IsamFile f, int32_t ref) override {
    if (deletions == fail_at) {
      // Marks the engine's global status as failed and skips the real delete, so the certification
      // meets a failed deletion.
      engine::IsamOK = false;
      engine::IsamError = 10105;
      return;
    }
    SightingEngineCalls::DeleteRec(f, ref);
  }
};

TEST_F(Certification, EachRecordIsLoggedBeforeItsKeysGo) {
  Ready();
  // Four records with species 9000 to 9003, all invalid.
  for (int i = 0; i < 4; ++i) Add(9000 + i, kCanadaNation);
  WatchingCalls calls;
  calls.account = state.DataDir / "EXCEPT.ION";
  sightings->SetEngineCalls(&calls);
  ui.answers = {true};
  ASSERT_TRUE(CertifyDataSet(state, ui, *sightings));
  // Detaches `calls` so the sighting file stops using it before it goes out of scope.
  sightings->SetEngineCalls(nullptr);
  EXPECT_EQ(calls.lines_seen, (std::vector<size_t>{1, 2, 3, 4}));
}

// The third deletion fails after two records are gone. The whole run is undone: data and index
// bytes match the earlier state, the run's files and copy are removed, and both the screen and the
// account say it did not finish.
TEST_F(Certification, AFailedDeletionIsUndoneAtOnce) {
  Ready();
  Add(10, kCanadaNation);
  for (int i = 0; i < 4; ++i) Add(9000 + i, kCanadaNation);
  const std::string before = Sightings();
  WatchingCalls calls;
  calls.account = state.DataDir / "EXCEPT.ION";
  calls.fail_at = 3;
  sightings->SetEngineCalls(&calls);
  ui.answers = {true};
  EXPECT_FALSE(CertifyDataSet(state, ui, *sightings));
  sightings->SetEngineCalls(nullptr);
  EXPECT_EQ(Sightings(), before);
  for (const char* name : {"MAINTAIN.RUN", "SIGHTING.MDT", "SIGHTING.MIX", "SIGHTING.CRT"})
    EXPECT_FALSE(Exists(name)) << name;
  EXPECT_NE(ui.LastText().find("did not finish"), std::string::npos) << ui.LastText();
  EXPECT_NE(Account().find("did not finish"), std::string::npos);
}

}  // namespace
}  // namespace quillo
