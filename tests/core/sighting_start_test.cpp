/*
 * Drives DataInit, RebuildSightingFile, RebuildSightingIndexes, the add path and DuplicateCheck
 * against small sighting files built in a fresh temporary folder per test, and checks what each
 * one asks, reports and leaves on disk. The fixture starts the engine in SetUp and stops it in
 * TearDown, and routes every engine call of the sighting file through a counting object that can
 * also inject an open error. A scripted UI takes its answers from a queue in order and records
 * every text shown, and the tests compare those texts by kind. Records() reopens the file after
 * each step to prove that the record count and all three key counts agree.
 */
#include "core/files/sighting_start.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/io/text_lines.h"
#include "core/rules/taxon_lists.h"
#include "tests/core/reference_fixtures.h"
#include "tests/support/counting_engine_calls.h"
#include "tests/support/hostile_entries.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

using FakeOpenCalls = test::CountingEngineCalls;

// Every test gets its own folder, places and species list, so no test sees another's files.
class SightingStart : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(engine::IsamStart(0, 24), 0);
    // The places set here are used by the empty-file test: 1 and 901 must be cleared by a yes, and
    // place 1 must keep its name after a no.
    ui.FormsReady = true;
    state.DataDir = dir.path();
    state.ProgDir = dir.path();
    test::ClearPlaces(state);
    test::SetPlace(state, 1, 1, "Backyard", 0);
    test::SetPlace(state, 451, 451, "Springfield", 0);
    test::SetPlace(state, 901, 901, "Harris", 0);
    state.CheckSlots[1] = {1351, 1};
    state.WorldList.Append(test::Species(10, "Mallard"), 1);
    SetWorldMode(state);
    // Routes the file's engine calls through the counters, so tests can read reindexes and
    // rebuilds and set open_error.
    sightings.SetEngineCalls(&calls);
    hooks.Remark = [this] { ++remarks; };
  }
  void TearDown() override {
    sightings.CloseSF();
    engine::IsamStop();
  }

  // Every sighting added here has the same species, place and date, so only the comment tells them
  // apart; the duplicate check tests depend on that.
  void AddSightings(int count, const std::string& comment = "c") {
    for (int i = 0; i < count; ++i) {
      SightingRecType record;
      record.species = 10;
      record.place = 1;
      record.date = 750101;
      record.comment = comment;
      int32_t ref = 0;
      ASSERT_TRUE(sightings.AddSightingRecord(record, ref));
    }
  }
  // Opens the file on its own, so it fails the test if the file will not open; each of the three
  // keys must hold exactly as many entries as there are used records, so a half-done repair shows
  // up as a mismatch.
  int64_t Records() {
    EXPECT_TRUE(sightings.OpenSF());
    const int64_t n = engine::UsedRecs(sightings.SightFile());
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(engine::UsedKeys(sightings.SightFile(), k), n);
    sightings.CloseSF();
    return n;
  }
  fs::path File(const std::string& name) const { return dir / name; }

  test::TempDir dir;
  AppState state;
  test::ScriptedUi ui;
  SightingFile sightings{ui, (dir / "SIGHTING").string()};
  FakeOpenCalls calls;
  DataInitHooks hooks;
  int remarks = 0;
};

// One table row per injected open error: rows marked repaired must take the offer and keep all
// three sightings, and the other rows must end the run with their exact message and never touch
// the files.
TEST_F(SightingStart, OpeningDecisionsPerEngineError) {
  struct Case {
    int error;
    bool repaired;      // the rebuild offer comes and is taken
    bool full_rebuild;  // the data header is damaged: copy, not reindex
    std::string names;  // the message names this file
    std::string fatal;  // otherwise: the message that ends the run
    std::string question;
  };
  const std::string kDamaged = "Damaged Sighting File - OK to rebuild?";
  const std::string kNotReplayed =
      "Unfinished Sighting File changes could not be completed - OK to rebuild?";
  // The rows run in order on the same three-sighting file, so every repair must leave it whole for
  // the next row.
  const Case cases[] = {
      // Both files are there and the changed flag is clear: the open found
      // the first page of an index damaged, and the index file is named.
      {10010, true, false, "SIGHTING.IX", "", kDamaged},
      {10180, true, false, "", "", kNotReplayed},
      {10170, true, false, "SIGHTING.IX", "", kDamaged},
      {10120, true, false, "SIGHTING.IX", "", kDamaged},
      {10121, true, false, "SIGHTING.IX", "", kDamaged},
      {10122, true, false, "SIGHTING.IX", "", kDamaged},
      {10060, true, true, "SIGHTING.DAT", "", kDamaged},
      {10215, true, true, "SIGHTING.DAT", "", kDamaged},
      {10030, false, false, "", "Insufficient memory to run Quillo - terminating", ""},
      {10100, false, false, "", "Insufficient memory to run Quillo - terminating", ""},
      {9908, false, false, "", "Internal error - DataInit - terminating - 9908", ""},
  };
  ASSERT_TRUE(sightings.CreateSightingFile());
  AddSightings(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    ui.shown.clear();
    // Resetting the counters also clears the previous row's error, so open_error is set again for
    // each row.
    calls = FakeOpenCalls{};
    calls.open_error = c.error;
    remarks = 0;
    ui.answers = {true};
    const DataInitResult result = DataInit(state, ui, sightings, hooks);
    // Fatal rows stop here: no question is asked, and the last text is the whole message.
    if (!c.repaired) {
      EXPECT_EQ(result, DataInitResult::kFailed);
      EXPECT_EQ(ui.LastText(), c.fatal);
      EXPECT_EQ(calls.reindexes + calls.rebuilds, 0);
      continue;
    }
    EXPECT_EQ(result, DataInitResult::kReady);
    EXPECT_EQ(ui.Texts("confirm"), std::vector<std::string>{c.question});
    // The first message must name both the file and the error number, for example SIGHTING.IX and
    // 10010.
    if (!c.names.empty()) {
      ASSERT_FALSE(ui.Texts("info").empty());
      EXPECT_NE(ui.Texts("info").front().find((dir / c.names).string()), std::string::npos);
      EXPECT_NE(ui.Texts("info").front().find(std::to_string(c.error)), std::string::npos);
    }
    // A damaged data header (full_rebuild) must go to the copy alone, and any other row to the
    // reindex alone; one call of each is never accepted.
    EXPECT_EQ(calls.reindexes, c.full_rebuild ? 0 : 1);
    EXPECT_EQ(calls.rebuilds, c.full_rebuild ? 1 : 0);
    EXPECT_EQ(remarks, 1);
    EXPECT_EQ(Records(), 3);
  }
}

TEST_F(SightingStart, DecliningTheRebuildChangesNothing) {
  ASSERT_TRUE(sightings.CreateSightingFile());
  AddSightings(2);
  const std::string data = test::ReadBytes(File("SIGHTING.DAT"));
  const std::string index = test::ReadBytes(File("SIGHTING.IX"));
  // Injects the same error as the first table row, so the offer comes, but the no given below must
  // leave both files byte for byte as they were.
  calls.open_error = 10010;
  ui.answers = {false};
  EXPECT_EQ(DataInit(state, ui, sightings, hooks), DataInitResult::kDeclined);
  EXPECT_EQ(ui.LastText(), "Terminating while you find SIGHTING.DAT and .IX");
  EXPECT_EQ(test::ReadBytes(File("SIGHTING.DAT")), data);
  EXPECT_EQ(test::ReadBytes(File("SIGHTING.IX")), index);
  EXPECT_EQ(calls.reindexes + calls.rebuilds, 0);
}

// With the index file gone, the offer must say so and only a reindex may run; the data file alone
// is enough to keep all four records.
TEST_F(SightingStart, AMissingIndexIsRebuiltByAReindexThatKeepsEveryRecord) {
  ASSERT_TRUE(sightings.CreateSightingFile());
  AddSightings(4);
  fs::remove(File("SIGHTING.IX"));
  ui.answers = {true};
  EXPECT_EQ(DataInit(state, ui, sightings, hooks), DataInitResult::kReady);
  EXPECT_EQ(ui.Texts("confirm"),
            std::vector<std::string>{"Missing Sighting File indexes - OK to rebuild?"});
  EXPECT_EQ(calls.reindexes, 1);
  EXPECT_EQ(calls.rebuilds, 0);
  EXPECT_EQ(Records(), 4);
}

TEST_F(SightingStart, AChangedFlagAloneIsNamedNotTakenForMissingIndexes) {
  ASSERT_TRUE(sightings.CreateSightingFile());
  AddSightings(3);
  // An add killed after the flag reached the disk: both files are whole.
  std::string data = test::ReadBytes(File("SIGHTING.DAT"));
  // Byte 20 of the data header is set to 1; the expected question shows it is read as a file not
  // closed properly.
  data[20] = 1;
  test::WriteBytes(File("SIGHTING.DAT"), data);
  ui.answers = {true};
  EXPECT_EQ(DataInit(state, ui, sightings, hooks), DataInitResult::kReady);
  EXPECT_EQ(ui.Texts("confirm"), std::vector<std::string>{"Sighting File was not closed properly - "
                                                          "OK to rebuild its indexes?"});
  EXPECT_EQ(calls.reindexes, 1);
  EXPECT_EQ(calls.rebuilds, 0);
  EXPECT_EQ(Records(), 3);
}

TEST_F(SightingStart, AHeaderThatDisagreesWithTheFileGoesStraightToTheFullRebuild) {
  ASSERT_TRUE(sightings.CreateSightingFile());
  AddSightings(3);
  // The header's last record number says 1 while the file holds 3: a reindex
  // trusts that header and would be refused.
  std::string data = test::ReadBytes(File("SIGHTING.DAT"));
  // Byte 8 is overwritten with 1, so the header counts one slot while three records are on disk.
  data[8] = 1;
  test::WriteBytes(File("SIGHTING.DAT"), data);
  ui.answers = {true};
  EXPECT_EQ(DataInit(state, ui, sightings, hooks), DataInitResult::kReady);
  ASSERT_FALSE(ui.Texts("info").empty());
  EXPECT_NE(ui.Texts("info").front().find("counts 1 record slots, but the file holds 3"),
            std::string::npos)
      << ui.Texts("info").front();
  // The reindex is skipped entirely, not tried first and then refused.
  EXPECT_EQ(calls.reindexes, 0);
  EXPECT_EQ(calls.rebuilds, 1);
  EXPECT_EQ(Records(), 3);
}

// No index file is ever made here; the injected error 10215 is one of the table's full-rebuild
// errors, so the rebuild is tried on the junk and must refuse.
TEST_F(SightingStart, ARebuildThatCannotWorkSaysSoAndChangesNothing) {
  // Neither 111-byte records nor a header that says so.
  std::string junk(250, 'x');
  // 250 bytes is not a whole number of 111-byte records.
  test::WriteBytes(File("SIGHTING.DAT"), junk);
  calls.open_error = 10215;
  ui.answers = {true};
  EXPECT_EQ(DataInit(state, ui, sightings, hooks), DataInitResult::kFailed);
  EXPECT_NE(ui.LastText().find("cannot be rebuilt"), std::string::npos) << ui.LastText();
  EXPECT_NE(ui.LastText().find("Nothing was changed"), std::string::npos);
  EXPECT_EQ(test::ReadBytes(File("SIGHTING.DAT")), junk);
  EXPECT_EQ(calls.rebuilds, 0);
}

// Both files are renamed to other letter cases; the opening must find them with no question or
// message and still count two records.
TEST_F(SightingStart, AFileOfAnotherCaseIsUsedBeforeAnEmptyOneIsOffered) {
  ASSERT_TRUE(sightings.CreateSightingFile());
  AddSightings(2);
  fs::rename(File("SIGHTING.DAT"), File("sighting.dat"));
  fs::rename(File("SIGHTING.IX"), File("Sighting.Ix"));
  EXPECT_EQ(DataInit(state, ui, sightings, hooks), DataInitResult::kReady);
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
  EXPECT_EQ(Records(), 2);
}

TEST_F(SightingStart, AKilledRebuildIsTakenUpAgainNeverReplacedByAnEmptyFile) {
  ASSERT_TRUE(sightings.CreateSightingFile());
  AddSightings(3);
  // The rebuild moved the data file aside and died before the copy began.
  fs::rename(File("SIGHTING.DAT"), File("SIGHTING.SAV"));
  test::WriteBytes(File("SIGHTING.RBD"), "Rebuild under way\r\n");
  EXPECT_EQ(DataInit(state, ui, sightings, hooks), DataInitResult::kReady);
  EXPECT_TRUE(ui.Texts("confirm").empty());
  EXPECT_NE(ui.Texts("info").front().find("did not finish"), std::string::npos);
  EXPECT_EQ(calls.rebuilds, 1);
  EXPECT_FALSE(fs::exists(File("SIGHTING.SAV")));
  EXPECT_EQ(Records(), 3);
}

TEST_F(SightingStart, AStrangeSavBesideTheDataFileIsExplainedInFull) {
  ASSERT_TRUE(sightings.CreateSightingFile());
  AddSightings(1);
  // A SAV of zeros lies next to a sound data file, so a rebuild has nowhere to move the data file.
  test::WriteBytes(File("SIGHTING.SAV"), std::string(222, '\0'));
  calls.open_error = 10010;
  ui.answers = {true};
  // The reindex does not need the SAV; a full rebuild is refused by the engine.
  EXPECT_EQ(DataInit(state, ui, sightings, hooks), DataInitResult::kReady);
  ui.shown.clear();
  ui.answers = {true};
  // A direct call to the full rebuild: it returns true here, but the message must give error 10465
  // and name the SAV with what to do, and the single record must still be there.
  EXPECT_TRUE(RebuildSightingFile(state, ui, sightings, true));
  const std::vector<std::string> info = ui.Texts("info");
  ASSERT_FALSE(info.empty());
  EXPECT_NE(info.front().find("10465"), std::string::npos);
  EXPECT_NE(info.front().find((dir / "SIGHTING.SAV").string()), std::string::npos);
  EXPECT_NE(info.front().find("Move SIGHTING.SAV"), std::string::npos);
  EXPECT_EQ(Records(), 1);
}

TEST_F(SightingStart, AnEmptyFileIsMadeOnRequestAndClearingPlacesDefaultsToNo) {
  int places_shown = 0;
  hooks.PlacesSaved = [&] { ++places_shown; };
  // No files exist yet: the first yes makes the empty file, and the false answers the second
  // question, which must default to No.
  ui.answers = {true, false};
  EXPECT_EQ(DataInit(state, ui, sightings, hooks), DataInitResult::kReady);
  ASSERT_EQ(ui.Texts("confirm").size(), 2u);
  EXPECT_FALSE(ui.shown[0].no_default);
  EXPECT_TRUE(ui.shown[1].no_default);
  EXPECT_EQ(state.Places[1].name, "Backyard");
  EXPECT_EQ(places_shown, 1);
  // The new file is empty, and the place names stay because the second answer was no.
  EXPECT_EQ(Records(), 0);

  // Yes clears the three lowest levels and the checklist slots, both saved.
  fs::remove(File("SIGHTING.DAT"));
  fs::remove(File("SIGHTING.IX"));
  ui.shown.clear();
  ui.answers = {true, true};
  EXPECT_EQ(DataInit(state, ui, sightings, hooks), DataInitResult::kReady);
  // A second yes empties places 1 and 901, clears the place in check slot 1, and writes both the
  // checklist and the places file.
  EXPECT_TRUE(state.Places[1].Empty());
  EXPECT_TRUE(state.Places[901].Empty());
  EXPECT_EQ(state.CheckSlots[1].place_number, 0);
  EXPECT_TRUE(fs::exists(File("CHKLIST.QLO")));
  EXPECT_TRUE(fs::exists(File("PLACES.QLO")));

  // No to the first question: nothing is made.
  fs::remove(File("SIGHTING.DAT"));
  fs::remove(File("SIGHTING.IX"));
  ui.answers = {false};
  // A no to the first question ends with kDeclined and no data file is made.
  EXPECT_EQ(DataInit(state, ui, sightings, hooks), DataInitResult::kDeclined);
  EXPECT_FALSE(fs::exists(File("SIGHTING.DAT")));
}

TEST_F(SightingStart, RestructureWritesProperExitOnlyAfterSuccess) {
  ASSERT_TRUE(sightings.CreateSightingFile());
  AddSightings(2);
  state.Options.ProperExit = false;
  // No to its first question changes nothing.
  ui.answers = {false};
  // The first no returns false before any copy, so no rebuild is counted.
  EXPECT_FALSE(RebuildSightingFile(state, ui, sightings, true));
  EXPECT_EQ(calls.rebuilds, 0);
  // With a Journal the second question is asked; the hook runs before the copy.
  int before = 0;
  ui.answers = {true, true};
  bool ok = false;
  // The hook stores rebuilds + 1; before == 1 proves it ran while the rebuild counter was still 0,
  // that is, before the copy was counted.
  EXPECT_TRUE(RebuildSightingFile(
      state, ui, sightings, false, [&] { before = calls.rebuilds + 1; }, &ok));
  EXPECT_TRUE(ok);
  EXPECT_EQ(before, 1);
  // ProperExit is set only once the rebuild succeeds.
  EXPECT_TRUE(state.Options.ProperExit);

  // A rebuild that fails leaves the run improper.
  state.Options.ProperExit = false;
  fs::remove(File("SIGHTING.DAT"));
  ui.answers = {true};
  // With the data file removed, the call still returns true but reports failure through ok, so
  // ProperExit stays false.
  EXPECT_TRUE(RebuildSightingFile(state, ui, sightings, true, {}, &ok));
  EXPECT_FALSE(ok);
  EXPECT_FALSE(state.Options.ProperExit);
  // With no record read at all, the report ends with the zero record.
  EXPECT_EQ(ui.Texts("info").back(), "Record 0  Place = 0 Bird = 0");
}

// A pass that fails ends its report with the last record it read.
TEST_F(SightingStart, AFailedPassNamesTheLastRecordRead) {
  ASSERT_TRUE(sightings.CreateSightingFile());
  AddSightings(3, "by the pond");
  // The base Reindex runs first and is counted; only then is the engine error set, so the pass
  // fails after it has read every record.
  struct FullAtTheEnd : test::CountingEngineCalls {
    void Reindex(const std::string& name, int num_keys, const engine::IsamKeyDescr& descr,
                 const engine::IsamBuildKey& build_key) override {
      CountingEngineCalls::Reindex(name, num_keys, descr, build_key);
      engine::SetIsamError(10075);
    }
  } full;
  sightings.SetEngineCalls(&full);
  EXPECT_FALSE(RebuildSightingIndexes(state, ui, sightings));
  const auto infos = ui.Texts("info");
  ASSERT_FALSE(infos.empty());
  EXPECT_EQ(infos.front(), "Rebuild failed - insufficient disk space. 10075");
  // The last line names the third and last record with its comment, place and species.
  EXPECT_EQ(infos.back(), "Record 3 by the pond Place = 1 Bird = 10");
}

// A folder, pipe, device or link loop standing in place of the data or index
// file is named and refused: never opened as a file, waited on, rebuilt over
// or taken for a missing file to be made anew.
TEST_F(SightingStart, AnEntryThatIsNotAFileIsRefusedByName) {
  ASSERT_TRUE(sightings.CreateSightingFile());
  AddSightings(3);
  const std::string data = test::ReadBytes(File("SIGHTING.DAT"));
  const std::string index = test::ReadBytes(File("SIGHTING.IX"));
  // The real file is moved aside, a hostile entry is made under its name, and the real file is put
  // back after the check, so every kind starts from the same two files.
  for (const char* name : {"SIGHTING.DAT", "SIGHTING.IX"}) {
    for (const test::HostileEntry kind : test::kHostileEntries) {
      SCOPED_TRACE(std::string(name) + " " + test::HostileEntryName(kind));
      const fs::path kept = File(std::string(name) + ".kept");
      fs::rename(File(name), kept);
      test::MakeHostileEntry(File(name), kind);
      ui.shown.clear();
      DataInitResult result;
      {
        // The release object exists only while DataInit runs, and Released() must stay false.
        test::PipeRelease release(File(name));
        result = DataInit(state, ui, sightings, hooks);
        EXPECT_FALSE(release.Released());
      }
      // Every kind must fail, with no question asked and no repair, and the last message must give
      // the entry's full path.
      EXPECT_EQ(result, DataInitResult::kFailed);
      EXPECT_TRUE(ui.Texts("confirm").empty()) << ui.Texts("confirm").front();
      EXPECT_NE(ui.LastText().find(File(name).string()), std::string::npos) << ui.LastText();
      EXPECT_EQ(calls.reindexes + calls.rebuilds, 0);
      test::RemoveHostileEntry(File(name));
      fs::rename(kept, File(name));
      // Comparing both files after every kind proves that neither the refusal nor the cleanup
      // wrote to them.
      EXPECT_EQ(test::ReadBytes(File("SIGHTING.DAT")), data);
      EXPECT_EQ(test::ReadBytes(File("SIGHTING.IX")), index);
    }
  }
}

// A disk that fills up while sightings are added: half a record written, or
// the record written and a key's page split finding no room. The add is
// refused with one message, the file stays as it was and open to the next
// add, and the next opening finds nothing to repair.
TEST_F(SightingStart, AFullDiskRefusesOneSightingAndLeavesNothingToRepair) {
  struct Case {
    const char* what;
    int64_t room;
  };
  // The first case leaves room for less than one record; the second leaves room for one record
  // plus 40 bytes, so the record fits but a key page may not.
  const Case cases[] = {{"half a record", 50}, {"a key's page", kSightingRecSize + 40}};
  ASSERT_TRUE(sightings.CreateSightingFile());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The second case starts from the sightings the first case left behind, plus three more.
    AddSightings(3);
    int64_t before = 0;
    bool refused = false;
    for (int round = 0; round < 3000 && !refused; ++round) {
      // The count is taken before each try, so on a refusal it holds the count the failed add must
      // leave unchanged.
      before = Records();
      ui.shown.clear();
      SightingRecType record;
      record.species = 10;
      record.place = 1;
      record.date = 750101 + round % 28;
      record.comment = "round " + std::to_string(round);
      int32_t ref = 0;
      // The limit holds only for this add; putting -1 back right after lets Records() and the
      // later adds run without it.
      engine::SetDiskSpaceForTesting(c.room);
      refused = !sightings.AddSightingRecord(record, ref);
      engine::SetDiskSpaceForTesting(-1);
    }
    // The loop stops at the first refused add, or after 3000 tries with none refused, which fails
    // here.
    ASSERT_TRUE(refused) << "no add needed more room";
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text.substr(0, ui.shown[0].text.find('\n')),
              "Disk full -- can't add record.");
    EXPECT_NE(ui.shown[0].text.find("The sighting was not stored."), std::string::npos);
    EXPECT_NE(ui.shown[0].text.find(dir.path().string()), std::string::npos);
    EXPECT_EQ(sightings.LastAddError(), engine::kErrShortWrite);
    EXPECT_EQ(Records(), before);
    // A file length that is a whole number of record sizes shows that no part of a record was left
    // behind.
    EXPECT_EQ(fs::file_size(File("SIGHTING.DAT")) % kSightingRecSize, 0u);

    // Room again: the next sighting is stored in the same run.
    ui.shown.clear();
    AddSightings(1);
    EXPECT_EQ(Records(), before + 1);

    // The next start opens the file without a word.
    EXPECT_EQ(DataInit(state, ui, sightings, hooks), DataInitResult::kReady);
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    EXPECT_EQ(calls.reindexes + calls.rebuilds, 0);
    // No SIGHTING.MSG means the opening wrote no repair log.
    EXPECT_FALSE(fs::exists(File("SIGHTING.MSG")));
    EXPECT_EQ(Records(), before + 1);
  }
}

TEST_F(SightingStart, DuplicateCheckWorksInMemoryAndLeavesTheIndexAlone) {
  ASSERT_TRUE(sightings.CreateSightingFile());
  // Four sightings share species, place and date; "same" and "emas" have the same character sum,
  // and the fifth differs only by date.
  AddSightings(3, "same");
  AddSightings(1, "emas");  // the same character sum
  SightingRecType other;
  other.species = 10;
  other.place = 1;
  other.date = 750102;
  int32_t ref = 0;
  ASSERT_TRUE(sightings.AddSightingRecord(other, ref));
  const std::string index = test::ReadBytes(File("SIGHTING.IX"));

  // The first answer picks whether comments count; false leaves all four matching sightings in one
  // group, giving 3 pairs out of 5 checked.
  ui.answers = {false, false, false};
  DuplicateCheckResult result = DuplicateCheck(state, ui, sightings, {});
  EXPECT_EQ(result.checked, 5);
  EXPECT_EQ(result.pairs, 3);
  // The report has one heading for the group and then one line per sighting: 1 + 4 = 5 lines, with
  // "emas", added last, at the end.
  const std::vector<std::string> lines = SplitLines(test::ReadBytes(File("DUPLICAT.TXT")));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "Mallard ~ Backyard ~ Jan  1, 2005");
  EXPECT_EQ(lines[1], "------ same");
  EXPECT_EQ(lines[4], "------ emas");
  // The duplicate check must not write the index file; its bytes are compared before and after.
  EXPECT_EQ(test::ReadBytes(File("SIGHTING.IX")), index);

  // With comments, "same" and "emas" have one sum: still one group.
  ui.shown.clear();
  // Counting comments still gives one group, because both comments have the same sum.
  ui.answers = {true, false, false};
  result = DuplicateCheck(state, ui, sightings, {});
  EXPECT_EQ(result.pairs, 3);
  EXPECT_EQ(BuildDuplicateKey(other, true), "000100001750102000000");
  EXPECT_EQ(test::ReadBytes(File("SIGHTING.IX")), index);
}

TEST_F(SightingStart, DuplicateCheckOfAnEmptyFileAsksNothingMore) {
  ASSERT_TRUE(sightings.CreateSightingFile());
  // Only the first question is asked; with zero records the two counts are shown and nothing more
  // is asked.
  ui.answers = {false};
  DuplicateCheckResult result = DuplicateCheck(state, ui, sightings, {});
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(ui.Texts("mess"),
            (std::vector<std::string>{"0 records checked", "0 duplicate record pairs found"}));
  EXPECT_EQ(ui.Texts("confirm").size(), 1u);
}

}  // namespace
}  // namespace quillo
