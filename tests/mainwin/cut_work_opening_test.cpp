// The start after quillo was stopped during ordinary work: the one message
// names the work that was under way and says what became of it. Killed
// while closing after File > Exit, it does not tell the user to use File >
// Exit; a maintenance run stopped while it copied the sighting file, a save
// of the user's files cut short, a sighting file left open by a listing's
// Delete, a note written in the confirmation for a sighting never stored:
// each is named with what was done about it. So is an export killed
// half-way, whose half-written file the start removes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <fstream>

#include "core/files/sighting_file.h"
#include "core/io/safe_replace.h"
#include "core/io/staged_writes.h"
#include "entry/field_notes.h"
#include "entry/record_confirm.h"
#include "exchange/listing_export.h"
#include "mainwin/data_set_switch.h"
#include "tests/exchange/archive_fixtures.h"
#include "tests/support/dying_ui.h"
#include "tests/support/killed_half_way.h"
#include "tests/support/sample_home_opening.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

const std::string kImproper = "Quillo was improperly terminated when last used.";
const std::string kPowerOff = "\n\rPower off only after exiting Quillo with File/Exit.";

using test::DyingUi;

class CutWorkOpening : public test::SampleHomeOpening {
 protected:
  // Runs `work` in a child of the started program that must die by SIGKILL.
  template <typename Work>
  void KilledDuring(Work work) {
    ASSERT_TRUE(Start()) << ui.LastText();
    ASSERT_NO_FATAL_FAILURE(test::KilledInAChild(work));
    Stop();
  }

  // The next start after a first one, with the subspecies file built.
  void StartedOnce() {
    ASSERT_TRUE(Start()) << ui.LastText();
    Stop();
  }
};

// Yes to File > Exit's question, then stopped while the closing saves.
TEST_F(CutWorkOpening, StoppedWhileClosingTheStartDoesNotSayToUseFileExit) {
  ASSERT_NO_FATAL_FAILURE(StartedOnce());
  KilledDuring([this] {
    DyingUi dying;
    dying.FormsReady = true;
    dying.answers = {true};  // OK to quit
    dying.armed = true;
    FormCloseQuery(*state, dying, SessionHooks{}, nullptr);
  });
  EXPECT_TRUE(fs::exists(home() / "CLOSING.RUN"));
  ASSERT_TRUE(Start()) << ui.LastText();
  EXPECT_EQ(OnlyMessage(),
            "Quillo was stopped while it was closing (File > Exit) when last used.\n\rWhat it "
            "had finished saving is kept, and the seen marks are set again from your "
            "sightings.");
  EXPECT_FALSE(fs::exists(home() / "CLOSING.RUN"));

  // A closing that ran to its end leaves no mark, and the start says
  // nothing; one that finds a stray mark after a proper end says nothing.
  test::ScriptedUi closing;
  closing.FormsReady = true;
  closing.answers = {true};
  ASSERT_TRUE(FormCloseQuery(*state, closing, SessionHooks{}, nullptr));
  EXPECT_FALSE(fs::exists(home() / "CLOSING.RUN"));
  Stop();
  test::WriteFile(home() / "CLOSING.RUN", "");
  ASSERT_TRUE(Start());
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
  EXPECT_FALSE(fs::exists(home() / "CLOSING.RUN"));
}

// A renumbering (or a mass place change, a certification, a scan) stopped
// while it copied the sighting file, before its marker was written: only
// its copies tell, and the start names the work and says nothing changed.
TEST_F(CutWorkOpening, AMaintenanceRunStoppedWhileItCopiedIsNamed) {
  ASSERT_NO_FATAL_FAILURE(StartedOnce());
  const std::string data_file = test::ReadFile(data() / "SIGHTING.DAT");
  const std::string index = test::ReadFile(data() / "SIGHTING.IX");
  test::WriteFile(data() / "SIGHTING.MDT", data_file);
  test::WriteFile(data() / "SIGHTING.MIX.new~", index.substr(0, index.size() / 3));
  SetProperExit(false);
  ASSERT_TRUE(Start()) << ui.LastText();
  EXPECT_EQ(OnlyMessage(),
            kImproper +
                "\n\rQuillo was stopped while a Renumber Master Checklist, Mass Place Change, "
                "Certify Data Set Quality or Nation / Continent Scan was copying the sighting "
                "file, before it changed anything.\n\rNothing was changed, and its copy was "
                "removed: run it again." +
                kPowerOff);
  for (const char* gone : {"SIGHTING.MDT", "SIGHTING.MIX.new~"})
    EXPECT_FALSE(fs::exists(data() / gone)) << gone;
  EXPECT_EQ(test::ReadFile(data() / "SIGHTING.DAT"), data_file);
}

// A place added, its save of the places file cut short before the new file
// was renamed into place: the start says which file and what it lacks.
TEST_F(CutWorkOpening, ASaveOfThePlacesCutShortIsNamed) {
  ASSERT_NO_FATAL_FAILURE(StartedOnce());
  const std::string places = test::ReadFile(data() / "PLACES.QLO");
  test::WriteFile(data() / "PLACES.QLO.new~", places.substr(0, places.size() / 2));
  SetProperExit(false);
  ASSERT_TRUE(Start()) << ui.LastText();
  EXPECT_EQ(OnlyMessage(), kImproper +
                               "\n\rA save of the places table (PLACES.QLO) was cut short: the "
                               "file is as it was before that save, so the last change made "
                               "there before Quillo stopped is not in it." +
                               kPowerOff);
  EXPECT_EQ(test::ReadFile(data() / "PLACES.QLO"), places);
  EXPECT_FALSE(fs::exists(data() / "PLACES.QLO.new~"));
}

// A listing's Delete done, and the next one's question up, when quillo was
// killed: the sighting file was open with its header not yet written. The
// rebuild drops the deleted record and logs it; the one message says so.
TEST_F(CutWorkOpening, ASightingFileLeftOpenByADeleteIsNamedAndItsLogTold) {
  ASSERT_NO_FATAL_FAILURE(StartedOnce());
  KilledDuring([this] {
    test::ScriptedUi quiet;
    SightingFile file(quiet, (data() / "SIGHTING").string());
    if (!file.OpenSF()) ::_exit(4);
    std::array<uint8_t, kSightingRecSize> bytes{};
    engine::GetRec(file.SightFile(), 5, bytes);
    if (!file.DeleteSightingRecord(UnpackSighting(bytes.data()), 5)) ::_exit(5);
    ::raise(SIGKILL);
  });
  SetProperExit(false);
  ASSERT_TRUE(Start()) << ui.LastText();
  EXPECT_EQ(OnlyMessage(),
            kImproper + "\n\rThe sighting file " + (data() / "SIGHTING.DAT").string() +
                " was open for changes when Quillo stopped: every change written "
                "to it is kept.\n\rThe sighting file's indexes were rebuilt.\n\rThe "
                "rebuild of the sighting file wrote to " +
                (data() / "SIGHTING.MSG").string() +
                " what it found: 1 record deleted earlier was dropped for good." + kPowerOff);
  // A later start has nothing to say of the log.
  SetProperExit(true);
  ASSERT_TRUE(Start());
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
}

// A note written in the record confirmation, then quillo killed before the
// sighting's OK: the start deletes the note no sighting carries, as Cancel
// would have offered to.
TEST_F(CutWorkOpening, ANoteWrittenForASightingNeverStoredIsDeleted) {
  ASSERT_NO_FATAL_FAILURE(StartedOnce());
  int32_t written = 0;
  auto note_numbers = [this] {
    engine::IsamStart(0, 24);
    test::ScriptedUi quiet;
    NoteFile notes(quiet, data());
    std::vector<int32_t> numbers;
    if (NoteFileExists(data()) && notes.OpenNoteFile()) {
      notes.NoteNumbersInUse(numbers);
      notes.CloseNoteFile();
    }
    engine::IsamStop();
    return numbers;
  };
  const std::vector<int32_t> before = note_numbers();
  KilledDuring([this] {
    test::ScriptedUi quiet;
    SightingDialogs dialogs;
    dialogs.EditFieldNote = [&](int32_t& number, const std::string&, const std::string&) {
      if (!NoteFileExists(data())) NoteFile(quiet, data()).CreateNoteFile();
      NoteFile notes(quiet, data());
      NoteRecType note;
      note.lines[0] = "Seen from the hide";
      if (notes.OpenNoteFile() && notes.WriteFieldNote(note)) number = note.number;
      notes.CloseNoteFile();
    };
    SightingRecType record;
    for (SpeciesNode* node = state->WorldList.head(); node && record.species == 0;
         node = node->next)
      if (!node->record.IsFamily()) record.species = node->record.species_number;
    record.place = 1;
    record.date = 950312;
    RecordConfirm confirm(*state, quiet, dialogs);
    confirm.Begin(record, false);
    confirm.NoteBtnClick();
    ::raise(SIGKILL);  // before OK
  });
  std::vector<int32_t> after = note_numbers();
  ASSERT_EQ(after.size(), before.size() + 1);
  for (int32_t number : after)
    if (std::find(before.begin(), before.end(), number) == before.end()) written = number;
  SetProperExit(false);
  ASSERT_TRUE(Start()) << ui.LastText();
  EXPECT_EQ(OnlyMessage(), kImproper + "\n\rField Note " + std::to_string(written) +
                               " was written for a sighting that was not yet stored when Quillo "
                               "stopped: the sighting was not stored, so the note was deleted." +
                               kPowerOff);
  Stop();
  EXPECT_EQ(note_numbers(), before);
  EXPECT_FALSE(fs::exists(data() / "ENTRY.RUN"));
}

// A comma export killed half-way, with the preview's page file left in the
// data set: the one message says what it says of the data set, then that
// the export was cut, that the earlier file is kept and the half file
// removed; the page file is gone too.
TEST_F(CutWorkOpening, AnExportKilledHalfWayIsNamedInTheOneMessage) {
  ASSERT_NO_FATAL_FAILURE(StartedOnce());
  const fs::path csv = dir / "E.CSV";
  test::WriteFile(csv, "an earlier export\r\n");
  test::WriteFile(data() / "RPTFILE.TMP", "pages of a preview");
  KilledDuring([this, csv] {
    test::MeterLog dying;
    test::DieAtHalfWay(dying, {false, false, false});
    SightingFile file(dying, (data() / "SIGHTING").string());
    if (!file.OpenSF()) ::_exit(4);
    std::vector<int32_t> records;
    for (int32_t number = 1; number <= file.CountSightingRecords(); ++number)
      records.push_back(number);
    ExportSightingsText(*state, dying, file, records, csv);
  });
  // Under the export's own staging name, which carries its record's mark.
  const fs::path half = test::HalfWrittenFileOf(csv);
  ASSERT_FALSE(half.empty());
  SetProperExit(false);
  ASSERT_TRUE(Start()) << ui.LastText();
  EXPECT_EQ(OnlyMessage(),
            kImproper +
                "\n\rThe sighting file was checked, and the seen and checklist marks were set "
                "again from your sightings.\n\rThe export of sightings to " +
                csv.string() +
                " was cut short when Quillo stopped: E.CSV was not written; the earlier E.CSV "
                "is kept as it was. The half-written " +
                half.filename().string() + " was removed." + kPowerOff);
  EXPECT_EQ(test::ReadFile(csv), "an earlier export\r\n");
  EXPECT_FALSE(fs::exists(half));
  EXPECT_FALSE(fs::exists(data() / "RPTFILE.TMP"));
}

// A data set copied while an eBird export wrote its check listing into it:
// the copy holds the staging file and the lock file with no record to tell
// of them. The opening removes the dead work's, lock and all, and names
// what it removed; a running work's staging file and lock stay.
TEST_F(CutWorkOpening, TheOpeningRemovesDeadStagingFilesOfTheDataSetAndLeavesAHeldOne) {
  ASSERT_NO_FATAL_FAILURE(StartedOnce());
  // Running from another program folder (it came to the file before the
  // copy was made, so its own sweep of the name found nothing).
  fs::create_directories(dir / "other home");
  StagedWrite running(dir / "other home", StagedWork::kEBirdExport, StagingProgram::kQuillo,
                      data() / "ETESTER.TXT", {data() / "ETESTER.TXT"});
  ASSERT_TRUE(running.Recorded());
  test::WriteFile(running.StagingFor(data() / "ETESTER.TXT"), "a running export's");
  const std::string mark = "4242-1-0a1b2c3d";
  const fs::path dead = StagingPathFor(StagedWork::kEBirdExport, data() / "ETESTER.TXT", mark);
  test::WriteFile(dead, std::string(4096, 'x'));
  test::WriteFile(WorkLockPathFor(data(), mark), "");
  SetProperExit(true);
  ASSERT_TRUE(Start()) << ui.LastText();
  EXPECT_EQ(OnlyMessage(), "A file left in " + data().string() +
                               " by a write that was cut short was removed: " +
                               dead.filename().string() + ".");
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_FALSE(fs::exists(WorkLockPathFor(data(), mark)));
  EXPECT_EQ(test::ReadFile(running.StagingFor(data() / "ETESTER.TXT")), "a running export's");
  EXPECT_TRUE(fs::exists(WorkLockPathFor(data(), running.Mark())));
}

}  // namespace
}  // namespace quillo
