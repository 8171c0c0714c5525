// The start after quillo was killed while a data set other than the start-up
// one was open: the start opens that data set again, in place of the start-up
// one, names both in its one message with what was cut short, and puts it
// right there; the start-up data set's files are not touched, and it opens
// again at the next start. The opening that sets the marks again shows the
// list only with the data set's own marks, and its work on one meter.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLabel>
#include <QTableWidget>
#include <array>
#include <csignal>
#include <functional>
#include <map>
#include <optional>

#include "checklists/master_renumber.h"
#include "core/files/master_file.h"
#include "core/files/options.h"
#include "core/files/places_file.h"
#include "core/files/sighting_file.h"
#include "core/rules/stream_list.h"
#include "core/rules/taxon_lists.h"
#include "core/ui/wait_stages.h"
#include "entry/field_notes.h"
#include "entry/record_confirm.h"
#include "exchange/stream_import.h"
#include "mainwin/data_set_switch.h"
#include "mainwin/data_sets.h"
#include "tests/exchange/archive_fixtures.h"
#include "tests/support/dying_ui.h"
#include "tests/support/sample_home_opening.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

constexpr char kTarget[] = "TGT";
constexpr int kImportRecords = 1200;  // two blocks and a key batch

using test::DyingUi;

// Kills the import before its nth block of records is written.
class KilledAtBlock : public SightingEngineCalls {
 public:
  explicit KilledAtBlock(int block) : block_(block) {}
  int32_t AddRecs(engine::IsamFile f, std::span<uint8_t> records,
                  std::span<int32_t> ref_nrs) override {
    if (++adds_ == block_) ::raise(SIGKILL);
    return SightingEngineCalls::AddRecs(f, records, ref_nrs);
  }

 private:
  int block_;
  int adds_ = 0;
};

// Counts the events of one type that reach the objects it watches.
class CountEvents : public QObject {
 public:
  CountEvents(QEvent::Type type, int& count) : type_(type), count_(count) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == type_) ++count_;
    return QObject::eventFilter(watched, event);
  }

 private:
  QEvent::Type type_;
  int& count_;
};

// The files of a data-set folder, by name, with their bytes.
std::map<std::string, std::string> FolderFiles(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), folder).string()] = test::ReadFile(entry.path());
  return files;
}

class OtherDataSetOpening : public test::SampleHomeOpening {
 public:
  // The works below run in a child, through the rows of a table.
  using SampleHomeOpening::state;

 protected:
  // The data set TGT beside SAMPLE, a copy of it once its first opening has
  // built what it builds; SAMPLE is the start-up data set.
  void SetUp() override {
    SampleHomeOpening::SetUp();
    ASSERT_TRUE(Start()) << ui.LastText();
    Stop();
    ASSERT_NO_FATAL_FAILURE(SetProperExit(true));
    fs::copy(data(), target(), fs::copy_options::recursive);
  }

  OptionsRecType Settings() {
    AppState read;
    read.ProgDir = home();
    test::ScriptedUi quiet;
    LoadOptions(read, quiet);
    return read.Options;
  }

  // Quillo started on SAMPLE and switched to `data_set`, as the File menu
  // does.
  void StartAndSwitchTo(const std::string& data_set) {
    ASSERT_TRUE(Start()) << ui.LastText();
    window->Session().NoFreshData = [] { return true; };
    window->MClick(data_set);
    ASSERT_EQ(state->DataSetName, data_set) << ui.LastText();
  }

  // Runs `work` in a child of the running program, which must die by a
  // signal (a kill, or a write past the file-size limit).
  void KilledDuring(const std::function<void()>& work) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      work();
      ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the work ended by itself: " << status;
    Stop();
  }

 public:
  fs::path target() const { return home() / kTarget; }

  // A record stream of kImportRecords sightings in memory, made from those
  // of `source` (the open data set's when empty), then the import of it as
  // the menu runs it, killed before its `block`th block.
  void ImportKilledAt(int block, const fs::path& source = {}) {
    test::ScriptedUi dialogs;
    dialogs.FormsReady = true;
    dialogs.actions = {0};  // Import all, without confirming each
    std::vector<SightingRecType> records;
    {
      SightingFile file(dialogs,
                        ((source.empty() ? state->DataDir : source) / "SIGHTING").string());
      if (!file.OpenSF()) ::_exit(4);
      std::array<uint8_t, kSightingRecSize> buffer{};
      for (int32_t ref = 1; ref < engine::FileLen(file.SightFile()); ++ref) {
        engine::GetRec(file.SightFile(), ref, buffer);
        const SightingRecType record = UnpackSighting(buffer.data());
        if (record.link == 0) records.push_back(record);
      }
      file.CloseSF();
    }
    if (records.empty()) ::_exit(5);
    for (int k = 0; k < kImportRecords; ++k) {
      SightingRecType record = records[static_cast<size_t>(k) % records.size()];
      record.note_number = 0;
      record.comment = "import " + std::to_string(k);
      AppendSightingToStream(*state, record);
    }
    KilledAtBlock calls(block);
    StreamImportHooks hooks;
    hooks.engine_calls = &calls;
    InsertRecordsFromStream(*state, dialogs, hooks);
  }

  // The renumbering of the open data set's master checklist, killed when
  // it reaches `step`.
  void RenumberKilledAt(const std::string& step) {
    test::ScriptedUi quiet;
    AppState run;
    run.ProgDir = home();
    run.DataDir = state->DataDir;
    if (!LoadMaster(run, quiet)) ::_exit(2);
    SetWorldMode(run);
    SightingFile sightings(quiet, (run.DataDir / "SIGHTING").string());
    RenumberPlan plan = PlanRenumber(run, sightings);
    if (!plan.allowed) ::_exit(2);
    RenumberHooks hooks;
    hooks.checkpoint = [&step](const std::string& at, int64_t) {
      if (at == step) ::raise(SIGKILL);
    };
    RunRenumber(run, quiet, sightings, plan, hooks);
  }
};

// What each kind of work leaves when it is cut short in TGT, and how the
// start names it.
struct CutWork {
  const char* name;
  std::function<void(OtherDataSetOpening&)> work;
  std::string said;  // a line of the start's message
  bool while_closing = false;
};

class EachCutWork : public OtherDataSetOpening, public ::testing::WithParamInterface<CutWork> {};

TEST_P(EachCutWork, TheNextStartOpensTheDataSetItWasInAndLeavesTheStartUpOneAlone) {
  const CutWork& cut = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartAndSwitchTo(kTarget));
  const std::map<std::string, std::string> start_up_files = FolderFiles(data());
  ASSERT_NO_FATAL_FAILURE(KilledDuring([&] { cut.work(*this); }));
  // What the killed run left in the settings, and nothing of ours since.
  ASSERT_FALSE(Settings().ProperExit);
  ASSERT_EQ(Settings().DataSetOnImproperExit, kTarget);

  ASSERT_TRUE(Start()) << ui.LastText();
  EXPECT_EQ(state->DataSetName, kTarget);
  EXPECT_EQ(state->Options.DirPref, "SAMPLE");
  const std::string said = OnlyMessage();
  const std::string head =
      (cut.while_closing ? "Quillo was stopped while it was closing (File > Exit) when last used"
                         : "Quillo was improperly terminated when last used") +
      std::string(", with the data set TGT open.\n\r");
  EXPECT_EQ(said.substr(0, head.size()), head) << said;
  EXPECT_NE(said.find("\n\rQuillo has opened TGT again, in place of the start-up data set "
                      "SAMPLE, to put right what the stop left in it. SAMPLE opens at the next "
                      "start, as usual.\n\r"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find(cut.said), std::string::npos) << said;
  for (const char* left : {"IMPORT.RUN", "MAINTAIN.RUN", "REBUILD.NOW", "ENTRY.RUN"})
    EXPECT_FALSE(fs::exists(target() / left)) << left;
  EXPECT_FALSE(fs::exists(home() / "CLOSING.RUN"));
  // Nothing was done in the start-up data set for a fault in another.
  EXPECT_EQ(FolderFiles(data()), start_up_files);

  // Closed with File > Exit, the next start is of the start-up data set
  // again, with nothing to say.
  test::ScriptedUi closing;
  closing.FormsReady = true;
  closing.answers = {true};
  ASSERT_TRUE(FormCloseQuery(*state, closing, SessionHooks{}, nullptr));
  EXPECT_EQ(Settings().DataSetOnImproperExit, "");
  ASSERT_TRUE(Start());
  EXPECT_EQ(state->DataSetName, "SAMPLE");
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
}

INSTANTIATE_TEST_SUITE_P(
    InAnotherDataSet, EachCutWork,
    ::testing::Values(
        CutWork{"StreamImport", [](OtherDataSetOpening& t) { t.ImportKilledAt(3); },
                "The import of 1,200 records from the Sighting Record Stream"},
        CutWork{"RenumberAfterItsSightings",
                [](OtherDataSetOpening& t) { t.RenumberKilledAt("sightings-done"); },
                "The last Renumber Master Checklist was interrupted after every sighting was "
                "rewritten.\n\rIt has now been finished."},
        // Only the rebuild it asks for in "REBUILD.NOW" was left to do.
        CutWork{"RenumberBeforeTheRebuild",
                [](OtherDataSetOpening& t) { t.RenumberKilledAt("done"); },
                "The sighting file's indexes were rebuilt after the master checklist was "
                "renumbered."},
        CutWork{"Closing",
                [](OtherDataSetOpening& t) {
                  DyingUi dying;
                  dying.FormsReady = true;
                  dying.answers = {true};  // OK to quit
                  dying.armed = true;
                  FormCloseQuery(*t.state, dying, SessionHooks{}, nullptr);
                },
                "What it had finished saving is kept, and the seen marks are set again from "
                "your sightings.",
                true},
        CutWork{"AListingsDelete",
                [](OtherDataSetOpening& t) {
                  test::ScriptedUi quiet;
                  SightingFile file(quiet, (t.target() / "SIGHTING").string());
                  if (!file.OpenSF()) ::_exit(4);
                  std::array<uint8_t, kSightingRecSize> bytes{};
                  engine::GetRec(file.SightFile(), 5, bytes);
                  if (!file.DeleteSightingRecord(UnpackSighting(bytes.data()), 5)) ::_exit(5);
                  ::raise(SIGKILL);
                },
                "/TGT/SIGHTING.DAT was open for changes when Quillo stopped"},
        CutWork{"ANoteForASightingNeverStored",
                [](OtherDataSetOpening& t) {
                  test::ScriptedUi quiet;
                  SightingDialogs dialogs;
                  dialogs.EditFieldNote = [&](int32_t& number, const std::string&,
                                              const std::string&) {
                    if (!NoteFileExists(t.target())) NoteFile(quiet, t.target()).CreateNoteFile();
                    NoteFile notes(quiet, t.target());
                    NoteRecType note;
                    note.lines[0] = "Seen from the hide";
                    if (notes.OpenNoteFile() && notes.WriteFieldNote(note)) number = note.number;
                    notes.CloseNoteFile();
                  };
                  SightingRecType record;
                  for (SpeciesNode* node = t.state->WorldList.head(); node && record.species == 0;
                       node = node->next)
                    if (!node->record.IsFamily()) record.species = node->record.species_number;
                  record.place = 1;
                  record.date = 950312;
                  RecordConfirm confirm(*t.state, quiet, dialogs);
                  confirm.Begin(record, false);
                  confirm.NoteBtnClick();
                  ::raise(SIGKILL);  // before OK
                },
                "was written for a sighting that was not yet stored when Quillo stopped: the "
                "sighting was not stored, so the note was deleted."},
        // Killed by the file-size limit half way through writing the file.
        CutWork{"ASaveOfThePlaces",
                [](OtherDataSetOpening& t) {
                  const auto half =
                      static_cast<rlim_t>(fs::file_size(t.target() / "PLACES.QLO") / 2);
                  const rlimit limit{half, half};
                  ::setrlimit(RLIMIT_FSIZE, &limit);
                  test::ScriptedUi quiet;
                  t.state->PlacesChanged = true;
                  SavePlaces(*t.state, quiet);
                },
                "A save of the places table (PLACES.QLO) was cut short"}),
    [](const ::testing::TestParamInfo<CutWork>& info) { return std::string(info.param.name); });

// The data set left open is opened again once: when the user declines its
// opening, the next start is of the start-up data set.
TEST_F(OtherDataSetOpening, DeclinedItsOpeningTheNextStartIsOfTheStartUpDataSet) {
  ASSERT_NO_FATAL_FAILURE(StartAndSwitchTo(kTarget));
  ASSERT_NO_FATAL_FAILURE(KilledDuring([] { ::raise(SIGKILL); }));
  for (const char* file : {"SIGHTING.DAT", "SIGHTING.IX"}) fs::remove(target() / file);
  ui.answers = {false};  // no new sighting file
  EXPECT_FALSE(Start());
  EXPECT_EQ(state->DataSetName, kTarget);
  EXPECT_EQ(Settings().DataSetOnImproperExit, "");
  ui.answers.clear();
  ASSERT_TRUE(Start()) << ui.LastText();
  EXPECT_EQ(state->DataSetName, "SAMPLE");
}

// A new data set, its master checklist a copy of SAMPLE's with SAMPLE's
// seen marks, is the start-up data set; an import into it was killed. The
// next start says all in one message, and the list never shows SAMPLE's
// marks nor their count while the opening works or speaks.
TEST_F(OtherDataSetOpening, AnImportCutShortInANewDataSetIsToldOnceWithItsOwnMarksShown) {
  ASSERT_TRUE(Start());
  int sample_seen = 0;
  for (const SpeciesNode* node = state->WorldList.head(); node; node = node->next)
    sample_seen += node->record.seen_mark == '*' ? 1 : 0;
  ASSERT_GT(sample_seen, 0);
  ASSERT_TRUE(SaveMaster(*state, ui));  // SAMPLE's marks in its master checklist
  Stop();
  fs::create_directory(home() / "NEWSET");
  ASSERT_TRUE(CopyDataSetFiles(data(), home() / "NEWSET").complete);
  {
    AppState edit;
    edit.ProgDir = home();
    test::ScriptedUi quiet;
    LoadOptions(edit, quiet);
    edit.Options.DirPref = "NEWSET";
    edit.Options.ProperExit = true;
    edit.Options.DataSetOnImproperExit.clear();
    ASSERT_TRUE(SaveOptions(edit, quiet));
  }
  ui.answers = {true, false};  // make the sighting file; keep the places
  ASSERT_TRUE(Start()) << ui.LastText();
  ASSERT_EQ(state->DataSetName, "NEWSET");
  ASSERT_NO_FATAL_FAILURE(KilledDuring([this] { ImportKilledAt(3, data()); }));

  // Whenever the opening shows the meter or a message, the list shows
  // nothing of SAMPLE's marks.
  QStringList marked;
  QStringList counts;
  auto look = [&] {
    for (int row = 0; row < window->MasterGrid->rowCount(); ++row)
      for (int column = 0; column < window->MasterGrid->columnCount(); ++column)
        if (const QTableWidgetItem* cell = window->MasterGrid->item(row, column);
            cell && cell->text().startsWith("  '"))
          marked << cell->text();
    const QString info = window->InfoPanel->text();
    if (!info.isEmpty() && info != "' = 0 seen worldwide") counts << info;
  };
  ui.on_meter = [&](const test::MeterLog::Presented&) { look(); };
  ui.on_shown = [&](const std::string&) { look(); };
  ASSERT_TRUE(Start()) << ui.LastText();
  ui.on_meter = nullptr;
  ui.on_shown = nullptr;
  EXPECT_EQ(state->DataSetName, "NEWSET");
  const std::string said = OnlyMessage();
  EXPECT_NE(said.find("The import of 1,200 records"), std::string::npos) << said;
  EXPECT_NE(said.find("\n\rSighting File empty - Setting Checklist Markers\n\r"), std::string::npos)
      << said;
  EXPECT_TRUE(marked.isEmpty()) << marked.join(" | ").toStdString();
  EXPECT_TRUE(counts.isEmpty()) << counts.join(" | ").toStdString();
  EXPECT_EQ(window->InfoPanel->text().toStdString(), "' = 0 seen worldwide");
}

// The opening after an import was killed in the start-up data set: the
// main window is drawn before the work begins, and the work (the rebuild
// the undone import asks for, the check, the marks) runs on one meter, up
// only, to the end, each stage and each index of the rebuild named, the
// busy window saying from its first moment that it cannot be stopped.
TEST_F(OtherDataSetOpening, TheRebuildingOpeningRunsOnOneMeterNamingEachStage) {
  ASSERT_TRUE(Start());
  ASSERT_NO_FATAL_FAILURE(KilledDuring([this] { ImportKilledAt(3); }));
  ASSERT_TRUE(fs::exists(data() / "IMPORT.RUN"));

  int paints = 0;
  int paints_at_first_meter = -1;
  CountEvents painted(QEvent::Paint, paints);
  std::optional<bool> cannot_stop_at_first_meter;
  ui.on_meter = [&](const test::MeterLog::Presented& presented) {
    if (paints_at_first_meter < 0) paints_at_first_meter = paints;
    if (presented.visible && presented.busy && !cannot_stop_at_first_meter)
      cannot_stop_at_first_meter = ui.WaitCannotStopSaid();
  };
  ui.cannot_stop_notices.clear();
  ASSERT_TRUE(Start([&] { window->installEventFilter(&painted); })) << ui.LastText();
  ui.on_meter = nullptr;
  EXPECT_EQ(cannot_stop_at_first_meter, std::optional<bool>(true));
  EXPECT_EQ(ui.cannot_stop_notices, (std::vector<bool>{true, false}));
  EXPECT_GT(paints_at_first_meter, 0) << "the main window was not drawn before the work";
  EXPECT_NE(OnlyMessage().find("It has been undone"), std::string::npos);
  EXPECT_EQ(ui.Passes().size(), 1u) << "the meter went back";
  EXPECT_TRUE(ui.FilledInSteps(20));
  EXPECT_EQ(ui.NamedStages(), (std::vector<std::string>{
                                  wait_stages::kOpenDataSet, wait_stages::kRebuildIndexes,
                                  wait_stages::kRebuildReadKeys, wait_stages::kRebuildSpeciesIndex,
                                  wait_stages::kRebuildPlaceIndex, wait_stages::kRebuildDateIndex,
                                  wait_stages::kCheckSightings, wait_stages::kChecklistMarks,
                                  wait_stages::kSeenMarks}));
  for (const char* stage : {wait_stages::kRebuildSpeciesIndex, wait_stages::kRebuildDateIndex,
                            wait_stages::kCheckSightings, wait_stages::kSeenMarks})
    EXPECT_GE(ui.PercentsIn(stage).size(), 2u) << stage;
}

}  // namespace
}  // namespace quillo
