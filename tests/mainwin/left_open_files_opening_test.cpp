// The start after quillo was killed while it wrote a field note or the
// subspecies file: the file is left marked as changed, and the opening, as
// quillo makes it, puts it right and says so in its one message, so that
// the next note is stored and read back and the subspecies list opens.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "checklists/checklist_services_impl.h"
#include "core/files/master_file.h"
#include "core/files/options.h"
#include "core/rules/taxon_lists.h"
#include "data/home_builder.h"
#include "entry/field_note_editor.h"
#include "entry/field_notes.h"
#include "entry/ssdata_file.h"
#include "entry/windows/name_form.h"
#include "mainwin/main_window.h"
#include "tests/support/qt_app.h"
#include "tests/support/sample_home_opening.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

const std::string kImproper = "Quillo was improperly terminated when last used.";
const std::string kPowerOff = "\n\rPower off only after exiting Quillo with File/Exit.";

// The note calls of a child that dies with SIGKILL right after the chosen
// call has returned, the note file still open.
class KillingNoteCalls : public NoteEngineCalls {
 public:
  enum Step { kAfterRecord, kAfterKey, kAfterRewrite };
  explicit KillingNoteCalls(Step step) : step_(step) {}

  void AddVarRec(engine::IsamFile f, int32_t& ref_nr, std::span<uint8_t> buf) override {
    NoteEngineCalls::AddVarRec(f, ref_nr, buf);
    if (step_ == kAfterRecord) ::raise(SIGKILL);
  }
  void AddKey(engine::IsamFile f, int32_t ref_nr, const std::string& key) override {
    NoteEngineCalls::AddKey(f, ref_nr, key);
    if (step_ == kAfterKey) ::raise(SIGKILL);
  }
  void PutVarRec(engine::IsamFile f, int32_t ref_nr, std::span<uint8_t> buf) override {
    NoteEngineCalls::PutVarRec(f, ref_nr, buf);
    if (step_ == kAfterRewrite) ::raise(SIGKILL);
  }

 private:
  Step step_;
};

// The editor window, scripted: the note as the user typed it, then OK.
class TypedNote : public FieldNoteView {
 public:
  explicit TypedNote(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  void ShowModal(FieldNoteEditor& editor) override {
    shown = true;
    std::vector<std::string> memo = editor.ShownLines();
    memo.insert(memo.end(), lines_.begin(), lines_.end());
    editor.Save(memo, true);
  }
  bool shown = false;

 private:
  std::vector<std::string> lines_;
};

// A child's messages: none is answered, and a busy meter past half way
// kills it (the subspecies build shows one).
class KillingMeterUi : public test::ScriptedUi {
 public:
  void PresentMeter(bool visible, int percent) override {
    if (visible && percent >= 50) ::raise(SIGKILL);
  }
};

class LeftOpenFilesOpening : public test::SampleHomeOpening {
 protected:
  std::string NotePath() const { return (data() / "FNOTES.DAT").string(); }
  std::string SubspeciesPath() const { return (data() / "SSDATA.DAT").string(); }

  // The engine's answer to an open of the record file `name`, read apart
  // from the program.
  static int OpenError(const std::string& name) {
    const bool started_here = engine::IsamStart(0, 24) > 0;
    engine::IsamFile f = engine::IsamFile::Nil;
    engine::OpenIsamFile(f, name, false);
    const int error = engine::IsamOK ? 0 : engine::IsamError;
    if (f != engine::IsamFile::Nil) engine::CloseIsamFile(f);
    if (started_here) engine::IsamStop();
    return error;
  }

  // A note file of notes 1 and 2, written and closed as the program writes
  // them.
  void WriteTwoNotes() {
    Stop();
    engine::IsamStart(0, 24);
    test::ScriptedUi quiet;
    NoteFile file(quiet, data());
    ASSERT_TRUE(file.CreateNoteFile());
    ASSERT_TRUE(file.OpenNoteFile());
    for (const char* text : {"first note", "second note"}) {
      NoteRecType note;
      note.lines[0] = text;
      ASSERT_TRUE(file.WriteFieldNote(note));
    }
    ASSERT_TRUE(file.CloseNoteFile());
    engine::IsamStop();
  }

  // A child that writes a note (a new one, or note 2 again) and is killed
  // at `step`, the note file open.
  void KillWhileWritingANote(KillingNoteCalls::Step step) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      engine::IsamStop();
      engine::IsamStart(0, 24);
      test::ScriptedUi quiet;
      KillingNoteCalls killing(step);
      NoteFile file(quiet, data());
      file.SetEngineCalls(&killing);
      if (!file.OpenNoteFile()) _exit(2);
      NoteRecType note;
      uint16_t lines = 0;
      if (step == KillingNoteCalls::kAfterRewrite && !file.ReadFieldNote(note, 2, lines)) _exit(2);
      // Long enough to take sections of its own (a rewrite within its
      // section changes no more than that record).
      for (int line = 1; line < 12; ++line) note.lines[line] = "written when killed";
      file.WriteFieldNote(note);
      _exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  }

  // A note made as the record confirmation's Field Note button makes one,
  // read back from the file afterwards; it and notes 1 and 2 are there.
  void ExpectANoteAddedAndReadBack() {
    ui.shown.clear();
    TypedNote typed({"Seen after the kill."});
    int32_t number = 0;
    bool clear = false, created = false;
    EditFieldNote(*state, ui, typed, number, clear, created, "Mallard ::: Home", "May 1, 2020");
    EXPECT_TRUE(typed.shown);
    EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
    ASSERT_GT(number, 0);
    test::ScriptedUi quiet;
    NoteFile file(quiet, data());
    ASSERT_TRUE(file.OpenNoteFile()) << quiet.LastText();
    NoteRecType note;
    uint16_t lines = 0;
    ASSERT_TRUE(file.ReadFieldNote(note, number, lines)) << quiet.LastText();
    EXPECT_EQ(note.lines[lines - 1], "Seen after the kill.");
    ASSERT_TRUE(file.ReadFieldNote(note, 1, lines));
    EXPECT_EQ(note.lines[0], "first note");
    ASSERT_TRUE(file.ReadFieldNote(note, 2, lines));
    EXPECT_EQ(note.lines[0], "second note");
    EXPECT_TRUE(file.CloseNoteFile());
  }
};

// Killed while OK of a new note, or of a note edited, wrote the note file:
// after a run that ended so (the settings say it did not end properly) and
// after one that was closed with File > Exit later on (the file still
// marked), the opening rebuilds the note index, says so, and notes are
// added and read back again.
TEST_F(LeftOpenFilesOpening, AKillWhileANoteIsWrittenIsPutRightByTheOpening) {
  const struct {
    KillingNoteCalls::Step step;
    bool proper_exit;
  } cases[] = {
      {KillingNoteCalls::kAfterRecord, false},
      {KillingNoteCalls::kAfterKey, false},
      {KillingNoteCalls::kAfterRewrite, false},
      {KillingNoteCalls::kAfterKey, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.step) + (c.proper_exit ? " proper exit" : " improper exit"));
    SetUp();
    WriteTwoNotes();
    KillWhileWritingANote(c.step);
    ASSERT_EQ(OpenError(NoteFileName(data())), engine::kErrNotClosedProperly);
    SetProperExit(c.proper_exit);
    ASSERT_TRUE(Start()) << ui.LastText();
    const std::string said = "The field note file " + NotePath() +
                             " was not closed properly when Quillo last ran: its index was "
                             "rebuilt.";
    EXPECT_EQ(OnlyMessage(), c.proper_exit ? said : kImproper + "\n\r" + said + kPowerOff);
    ExpectANoteAddedAndReadBack();
    // Nothing left for the next start, after File > Exit, to say.
    SetProperExit(true);
    ASSERT_TRUE(Start());
    EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
    if (HasFailure()) return;
  }
}

// A data set switched to whose note file was left so is put right too.
TEST_F(LeftOpenFilesOpening, ASwitchPutsTheNoteFileRightToo) {
  WriteTwoNotes();
  SetProperExit(true);
  ASSERT_TRUE(Start()) << ui.LastText();
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
  KillWhileWritingANote(KillingNoteCalls::kAfterKey);
  ui.shown.clear();
  window->MClick("SAMPLE");
  EXPECT_EQ(OnlyMessage(), "The field note file " + NotePath() +
                               " was not closed properly when Quillo last ran: its index was "
                               "rebuilt.");
  ExpectANoteAddedAndReadBack();
}

// Killed while the subspecies file was built (as the opening builds it when
// it is missing): with its source at hand it is built again whole; with the
// source gone since, it is rebuilt as it stands. Either way the opening goes
// on and the file opens.
TEST_F(LeftOpenFilesOpening, AKillWhileTheSubspeciesFileIsBuiltIsPutRightByTheOpening) {
  for (const bool source : {true, false}) {
    SCOPED_TRACE(source ? "source at hand" : "source gone");
    SetUp();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      engine::IsamStop();
      engine::IsamStart(0, 24);
      AppState run;
      run.ProgDir = home();
      run.DataDir = data();
      test::ScriptedUi quiet;
      if (!LoadMaster(run, quiet)) _exit(2);
      SetWorldMode(run);
      KillingMeterUi killing;
      fs::remove(data() / "SSDATA.DAT");
      fs::remove(data() / "SSDATA.IX");
      SubspeciesData building(run, killing);
      building.PrepareSubspeciesData();
      _exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    ASSERT_EQ(OpenError((data() / "SSDATA").string()), engine::kErrNotClosedProperly);
    ASSERT_TRUE(fs::exists(data() / "SSDATA.SSD"));
    if (!source) {
      fs::remove(data() / "SSDATA.SSD");
      fs::remove(home() / "SSDATA.QLO");
    }
    SetProperExit(false);
    ASSERT_TRUE(Start()) << ui.LastText();
    const std::string said =
        "The subspecies file " + SubspeciesPath() + " was not closed properly when Quillo last ran" +
        (source ? ".\n\rThe Subspecies File will be built too -- this will take a while."
                : ": its index was rebuilt.");
    EXPECT_EQ(OnlyMessage(), kImproper + "\n\r" + said + kPowerOff);
    EXPECT_FALSE(state->SubspeciesFailed);
    EXPECT_EQ(OpenError((data() / "SSDATA").string()), 0);
    // Built again, it holds every subspecies; rebuilt, what the cut build wrote.
    const auto whole = fs::file_size(*made_ / "home/SAMPLE/SSDATA.DAT");
    if (source) {
      EXPECT_EQ(fs::file_size(data() / "SSDATA.DAT"), whole);
    } else {
      EXPECT_LT(fs::file_size(data() / "SSDATA.DAT"), whole);
    }
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace quillo
