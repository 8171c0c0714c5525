// Escape in every dialog of quillo that has a default button: pressed where
// the focus is, once the window is up, it does what the window's Cancel or
// Quit button does (the same result, the same words, the same questions) and
// never what the default button does; nothing comes up after the window
// closed. Each window is shown modally on the builder's sample data set, as
// the program shows it.
#include "tests/support/escape_key.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <deque>
#include <fstream>
#include <map>

#include "checklists/checklist_services_impl.h"
#include "checklists/windows/bird_name_form.h"
#include "checklists/windows/checklist_windows.h"
#include "checklists/windows/match_wm_form.h"
#include "checklists/windows/renumber_form.h"
#include "checklists/windows/scan_conts_form.h"
#include "checklists/windows/update_form.h"
#include "core/files/sighting_file.h"
#include "core/files/sighting_record.h"
#include "core/rules/dates.h"
#include "data/home_builder.h"
#include "engine/isam.h"
#include "entry/comment_entry.h"
#include "entry/date_entry.h"
#include "entry/record_confirm.h"
#include "entry/record_edit.h"
#include "entry/saved_birds.h"
#include "entry/sighting_dialogs.h"
#include "entry/trip_edit.h"
#include "entry/trip_file.h"
#include "entry/trip_log.h"
#include "entry/windows/attribute_forms.h"
#include "entry/windows/comment_form.h"
#include "entry/windows/date_entry_form.h"
#include "entry/windows/edit_form.h"
#include "entry/windows/key_word_forms.h"
#include "entry/windows/name_form.h"
#include "entry/windows/places_table.h"
#include "entry/windows/plist_form.h"
#include "entry/windows/rec_confirm.h"
#include "entry/windows/saved_birds_form.h"
#include "entry/windows/see_form.h"
#include "entry/windows/ss_select_form.h"
#include "entry/windows/trip_window.h"
#include "exchange/windows/archive_viewer_window.h"
#include "exchange/windows/backup_window.h"
#include "exchange/windows/spawn_window.h"
#include "exchange/windows/stream_list_form.h"
#include "mainwin/bird_select_form.h"
#include "mainwin/data_set_forms.h"
#include "mainwin/dialogs/attention_window.h"
#include "mainwin/dialogs/choice_window.h"
#include "mainwin/dialogs/confirm_window.h"
#include "mainwin/dialogs/credits_window.h"
#include "mainwin/dialogs/message_window.h"
#include "mainwin/dialogs/nation_window.h"
#include "mainwin/dialogs/qt_ui_services.h"
#include "mainwin/family_form.h"
#include "mainwin/jump_table.h"
#include "mainwin/main_window.h"
#include "reports/listing_criteria.h"
#include "reports/page_file.h"
#include "reports/page_frame.h"
#include "reports/page_selection.h"
#include "reports/page_texts.h"
#include "reports/print_options.h"
#include "reports/report_criteria_dialog.h"
#include "reports/report_generators.h"
#include "reports/stored_listings.h"
#include "reports/windows/column_form.h"
#include "reports/windows/legend_form.h"
#include "reports/windows/list_crit_form.h"
#include "reports/windows/preview_window.h"
#include "reports/windows/print_options_form.h"
#include "reports/windows/rpt_crit_form.h"
#include "reports/windows/sequence_form.h"
#include "reports/windows/spread_form.h"
#include "reports/windows/stored_listing_forms.h"
#include "reports/windows/stored_reports_form.h"
#include "reports/windows/sum_form.h"
#include "reports/windows/summary_date_forms.h"
#include "reports/windows/summary_list_forms.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/qt_app.h"
#include "tests/support/real_dialogs_window.h"
#include "tests/support/sample_home.h"
#include "tests/support/scripted_main_window.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// One dialog of the Escape table. The fields are set by position in the row lists below: name,
// make, cancel, same_result, answers, escape_says, escape_answer.
struct EscapeRow {
  const char* name;
  // Builds a fresh dialog on each call, because a row may be closed several times, once for each
  // way out.
  std::function<test::DialogUnderTest()> make;
  // The button Escape stands for (Cancel, Quit, Close, or the one OK of a
  // window that only shows something); empty when the window has none.
  std::string cancel;
  // False for a button that only closes: no caller reads how the window
  // was closed.
  bool same_result = true;
  std::deque<bool> answers = {};  // questions on the way out, the same for both
  // For a window without such a button: what Escape shows and what the
  // window's call answers.
  std::vector<std::string> escape_says = {};
  std::string escape_answer = {};
};

// Turns a dialog's bool result into the text compared as its answer.
std::string YesNo(bool answer) {
  return answer ? "yes" : "no";
}

// Builds the sample home once per suite. Each test then works on its own copy, with a main window
// open on its data set, so no test can change what another sees.
class EscapeKey : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = new test::TempDir;
    test::MakeHome(*home_ / "home", test::SampleHomeSources(2));
  }
  static void TearDownTestSuite() { delete home_; }

  void SetUp() override {
    // Copies rather than using the shared home directly, so files a test writes never reach later
    // tests.
    fs::copy(*home_ / "home", dir / "home", fs::copy_options::recursive);
    state.ProgDir = dir / "home";
    ui.FormsReady = true;
    // The checklist windows are installed before the main window is made from the same services.
    ChecklistServices checklists = MakeChecklistServices();
    InstallChecklistWindows(checklists);
    window = std::make_unique<TQloMain>(state, ui, checklists, names);
    ASSERT_TRUE(window->FormCreate());
    window->show();
    // The rows and FirstSighting work inside the data set opened here, through state.DataDir.
    ASSERT_TRUE(window->OpenDataSet());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override {
    // The kept objects go first, since they refer to state and ui, and only then is the main
    // window closed.
    keep_.clear();
    test::CloseMainWindow(window, ui);
  }

  // Keeps what a dialog works on alive until the test ends.
  template <typename T, typename... Args>
  T& Keep(Args&&... args) {
    // A shared_ptr<T> converts to shared_ptr<void> and keeps T's deleter, so keep_ can hold
    // objects of any type and still destroy them correctly.
    auto kept = std::make_shared<T>(std::forward<Args>(args)...);
    keep_.push_back(kept);
    return *kept;
  }
  // Hands the dialog to a DialogUnderTest that owns it. run, when given, shows the dialog through
  // its own call and returns that call's result as text. When null it is left empty for
  // CloseDialog.
  template <typename T>
  static test::DialogUnderTest Owned(T* dialog,
                                     std::function<std::string(QDialog&)> run = nullptr) {
    test::DialogUnderTest made;
    made.owned.reset(dialog);
    made.run = std::move(run);
    return made;
  }
  // The file is kept in keep_, so a dialog holding a reference to it stays valid until keep_ is
  // cleared after each close.
  SightingFile& Sightings() {
    auto& file = Keep<std::unique_ptr<SightingFile>>(MakeDataSetSightingFile(state, ui));
    return *file;
  }
  // The data set's first sighting record.
  SightingRecType FirstSighting() {
    // Reads the data set's sighting file directly, apart from any window.
    SightingFile file(ui, (state.DataDir / "SIGHTING").string());
    EXPECT_TRUE(file.OpenSF());
    SightingRecType record;
    const int32_t last = engine::FileLen(file.SightFile());
    // Scans refs from 1 up to one below FileLen and takes the first record whose leading four
    // bytes are zero. If none matches, a default-constructed record is returned.
    for (int32_t ref = 1; ref < last; ++ref) {
      uint8_t bytes[kSightingRecSize];
      engine::GetRec(file.SightFile(), ref, bytes);
      // IsamOK is checked after each GetRec, so a failed read is never unpacked.
      if (engine::IsamOK && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 0) {
        record = UnpackSighting(bytes);
        break;
      }
    }
    file.CloseSF();
    return record;
  }

  // The dialogs of the table below, each made afresh by its row.
  std::vector<EscapeRow> Rows();

  // Built once per suite in SetUpTestSuite and deleted in TearDownTestSuite.
  static test::TempDir* home_;
  // Declared before the widgets so the application exists before anything that needs it is made.
  QApplication& app_ = test::EnsureQtApp();
  test::TempDir dir;
  AppState state;
  test::ScriptedUi ui;
  // Built from ui, which is why ui is declared above it.
  QtNameEntry names{ui};
  std::unique_ptr<TQloMain> window;
  std::vector<std::shared_ptr<void>> keep_;
  // What the rows' dialogs work on.
  const NameAsker no_name = [](const std::string&, uint8_t) { return std::string(); };
  fs::path page_file;  // a three-page report for the preview
  fs::path listing;
  SightingRecType sighting;
};

test::TempDir* EscapeKey::home_ = nullptr;

// Rebuilds the page file, the listing and the sighting on each call. The rows capture the fixture
// by reference, so they must be run while the fixture lives.
std::vector<EscapeRow> EscapeKey::Rows() {
  // A three-page report for the preview.
  page_file = dir / "RPTFILE.TMP";
  {
    // 150 lines give the three pages the preview needs.
    std::vector<std::string> lines;
    for (int i = 1; i <= 150; ++i) lines.push_back("Line " + std::to_string(i));
    ReportRun run;
    run.kind = 17;
    run.title1 = "PREVIEW";
    run.work_date = MakeDateRec(2026, 1, 2);
    NoteLinesPages body(lines);
    PageFileSink sink(page_file);
    EXPECT_TRUE(RunReport(run, body, PageSelection(), sink).ok);
  }
  listing = dir / "STREAMLI.TXT";
  // A one-line listing with a CRLF ending, for the stream list form.
  std::ofstream(listing) << "A listing\r\n";
  sighting = FirstSighting();

  return {
      // Checklists and the master checklist's upkeep: Escape never starts a run.
      {"TBNameForm",
       [&] {
         // The rows from here on are listed in the order name, make, and the cancel button's
         // object name. A trailing false marks a button that only closes, so only the texts and
         // answers are compared, not the result.
         auto* form = new TBNameForm(ui);
         form->Prepare(1, "Mallard", "Anas", "platyrhynchos");
         return Owned(form);
       },
       "BitBtn2"},
      {"TMatchWMForm", [&] { return Owned(new TMatchWMForm(state, ui)); }, "CancelBtn"},
      {"TReNumberForm",
       [&] {
         auto* form = new TReNumberForm(state, ui, Sightings());
         form->FormActivate();
         return Owned(form);
       },
       "CancelBtn"},
      {"TScanContsForm", [&] { return Owned(new TScanContsForm(state, ui, Sightings())); },
       "CancelBtn"},
      {"TUpdateForm",
       [&] {
         auto* form = new TUpdateForm(state, ui, Sightings());
         form->FormActivate();
         return Owned(form);
       },
       "CancelBtn"},
      // Entry dialogs.
      {"TAttEnter", [&] { return Owned(new TAttEnter(ui)); }, "BitBtn2"},
      {"TNewAttForm", [&] { return Owned(new TNewAttForm(ui, "W WOODS", true)); }, "CancelBtn"},
      {"TAttList",
       [&] {
         auto* form = new TAttList(ui, state.DataDir, no_name);
         form->FormActivate("", 0);
         return Owned(form);
       },
       "CancelBtn"},
      {"TCommentForm",
       [&] {
         auto& entry_state = Keep<CommentEntryState>();
         auto& entry = Keep<CommentEntry>(entry_state, "Pair on the pond", 255, 2);
         return Owned(
             new TCommentForm(ui, entry, entry_state, CommentPickers{}, state.ProgDir, false));
       },
       "CancelButton"},
      {"TEditForm",
       [&] {
         auto& nations = Keep<QtNationPicker>(ui, state.NationTable);
         auto& saved_window = Keep<QtSavedSpeciesWindow>(ui);
         auto& saved = Keep<SavedSpecies>(saved_window);
         auto& flags = Keep<RecordEditFlags>();
         auto& editor =
             Keep<RecordEditor>(state, ui, nations, saved, RecordEditHooks{}, sighting, flags);
         return Owned(new TEditForm(editor, false));
       },
       "CancelBtn"},
      // With "Date Entry OK Button = Default" on, OK is the default button.
      {"TDateEntryForm",
       [&] {
         auto& entry =
             Keep<DateEntry>(kSightingDate, MakeDateRec(2024, 5, 17), MakeDateRec(2024, 5, 17));
         auto* form = new TDateEntryForm(ui, entry, true);
         form->FormActivate();
         return Owned(form);
       },
       "CancelButton"},
      {"TKeyWordForm", [&] { return Owned(new TKeyWordForm(ui, "MARSH", 20)); }, "CancelBtn"},
      {"TBigKeyForm",
       [&] {
         auto* form = new TBigKeyForm(ui, state.DataDir);
         form->FormActivate();
         return Owned(form);
       },
       "CancelBtn"},
      {"TNameForm", [&] { return Owned(new TNameForm(ui, 0, "Backyard")); }, "PlaceCancelBtn"},
      {"TPlacesTable",
       [&] {
         auto& nations = Keep<QtNationPicker>(ui, state.NationTable);
         auto* table = new TPlacesTable(state, ui, nations, PlacesEditorHooks{});
         table->FormActivate();
         return Owned(table);
       },
       "CancelButton"},
      {"TPListForm",
       [&] {
         // OKBtn only closes this form, hence false: the two results are not compared.
         auto* form = new TPListForm(state, ui, [] {});
         form->FormActivate();
         return Owned(form);
       },
       "OKBtn", false},
      {"TRecConfirm",
       [&] {
         auto& dialogs = Keep<SightingDialogs>();
         auto& confirm = Keep<RecordConfirm>(state, ui, dialogs);
         confirm.Begin(sighting, false);
         return Owned(new TRecConfirm(confirm, ui));
       },
       "CancelBtn"},
      {"TSavSpecForm",
       [&] {
         auto* form = new TSavSpecForm(ui);
         form->Prepare(Keep<SavedSpeciesList>(), true);
         return Owned(form);
       },
       "CancelBtn"},
      {"TSeeForm",
       [&] {
         auto* form = new TSeeForm(state, false);
         form->FormActivate();
         return Owned(form);
       },
       "LinkageOKBtn", false},
      {"TSSSelectForm",
       [&] {
         auto* form = new TSSSelectForm(false);
         form->Fill("Mallard", {"A. p. platyrhynchos", "A. p. conboschas"}, true);
         return Owned(form);
       },
       "CancelBtn"},
      {"TTripEditForm",
       [&] {
         auto& hooks = Keep<TripDialogHooks>();
         auto& editor = Keep<TripEditor>(state, ui, hooks, TripRecType{});
         return Owned(new TTripEditForm(editor, false));
       },
       "CancelBtn"},
      // Escape leaves the description as it was.
      {"TDescEditForm",
       [&] {
         // No cancel button: Escape alone is tried, and the dialog's Result must be the text it
         // was given.
         return Owned(new TDescEditForm("Spring count", false), [](QDialog& dialog) {
           dialog.exec();
           return static_cast<TDescEditForm&>(dialog).Result();
         });
       },
       "",
       true,
       {},
       {},
       "Spring count"},
      // Backups, restores and the stream.
      {"TViewArchiveForm",
       [&] { return Owned(new TViewArchiveForm(ui, dir / "NONE.QLZ", state.DataDir)); }, "BitBtn1",
       false},
      {"THelpForm", [&] { return Owned(new THelpForm); }, "DoneBtn", false},
      // Escape leaves the backup window as Done does when nothing was backed
      // up: after the question whether to quit without a backup.
      {"TBackupForm",
       [&] {
         // The file is written inside ProgDir, before the second test takes its snapshot, so it is
         // not counted as a change.
         std::ofstream(state.ProgDir / "BUH.QLO") << "seen";  // its help was shown before
         // No cancel button here either. One queued Yes answers the quit question, and escape_says
         // holds the exact question text expected.
         return Owned(new TBackupForm(state, ui));
       },
       "",
       true,
       {true},
       {"confirm: You haven't clicked button 3 to back up your data. Do you want to QUIT backup "
        "anyway?"}},
      {"TSpawnForm",
       [&] {
         // The restorer path points at nothing in the home.
         auto* form = new TSpawnForm(ui, state.ProgDir / "no-restorer", state.DataDir);
         form->FormActivate();
         return Owned(form);
       },
       "CancelBtn"},
      {"TStreamListForm", [&] { return Owned(new TStreamListForm(ui, listing, 1)); }, "QuitButton",
       false},
      // The main window's own dialogs and the shared message windows.
      {"TSpeciesSelectForm",
       [&] {
         return Owned(
             new TSpeciesSelectForm({"Mallard", "Mottled Duck"}, false), [](QDialog& dialog) {
               dialog.exec();
               auto& form = static_cast<TSpeciesSelectForm&>(dialog);
               // Both fields go into the answer, so Escape and Cancel must agree on the cancel
               // flag and on the pick.
               return std::to_string(form.PickCancelled) + " " + std::to_string(form.Picked);
             });
       },
       "CancelBtn"},
      {"TStartUpForm",
       [&] {
         return Owned(new TStartUpForm(ui, {"SAMPLE", "OTHER"}, "SAMPLE"), [](QDialog& dialog) {
           dialog.exec();
           return static_cast<TStartUpForm&>(dialog).Result();
         });
       },
       "CancelBtn"},
      {"TCopyForm",
       [&] {
         // The target folder exists, but the form is never activated, so no copy runs while the
         // row is tested.
         fs::create_directories(dir / "copied");
         return Owned(new TCopyForm(state.DataDir, dir / "copied", false));
       },
       "OKBtn", false},
      {"TAttention",
       [&] {
         return Owned(new TAttention, [](QDialog& dialog) {
           static_cast<TAttention&>(dialog).Show("A notice", false);
           return std::string();
         });
       },
       "OKBtn", false},
      {"TChoiceForm",
       [&] {
         return Owned(new TChoiceForm, [](QDialog& dialog) {
           ChoiceSetup setup;
           setup.caption = "Append or Replace?";
           setup.items = {"Append to Existing Record Stream?", "Replace Existing Record Stream"};
           // Choose's index, as text, is the answer compared.
           return std::to_string(static_cast<TChoiceForm&>(dialog).Choose(setup, false));
         });
       },
       "CancelBtn"},
      {"TCreditForm", [&] { return Owned(new TCreditForm); }, "OKBtn", false},
      {"TQloMess",
       [&] {
         return Owned(new TQloMess, [](QDialog& dialog) {
           static_cast<TQloMess&>(dialog).Show("A message", false);
           return std::string();
         });
       },
       "MessOKBtn", false},
      {"TConfirmMess",
       [&] {
         return Owned(new TConfirmMess, [](QDialog& dialog) {
           // Ask with a second argument of false, against true in the next row, which by the row's
           // name makes No the default. Escape must answer "no" either way.
           return YesNo(static_cast<TConfirmMess&>(dialog).Ask("OK to go on?", false, false));
         });
       },
       "NoButton"},
      {"TConfirmMess with No as its default",
       [&] {
         return Owned(new TConfirmMess, [](QDialog& dialog) {
           return YesNo(static_cast<TConfirmMess&>(dialog).Ask("OK to CLEAR?", true, false));
         });
       },
       "NoButton"},
      {"TConfirmMess with Cancel",
       [&] {
         return Owned(new TConfirmMess, [](QDialog& dialog) {
           // Each of the three outcomes becomes its own text, so Escape has to produce exactly
           // what Cancel does, not Yes or No.
           switch (static_cast<TConfirmMess&>(dialog).AskWithCancel(
               "Have Comments participate in duplicate check?", false)) {
             case YesNoCancel::kYes:
               return std::string("yes");
             case YesNoCancel::kNo:
               return std::string("no");
             case YesNoCancel::kCancel:
               break;
           }
           return std::string("cancel");
         });
       },
       "CancelButton"},
      {"TFamilyForm",
       [&] {
         auto& model = Keep<JumpTableModel>();
         // Loaded from the program folder before the family form is built on it.
         LoadJumpTables(model, state.ProgDir, ui);
         return Owned(new TFamilyForm(model, false, false), [](QDialog& dialog) {
           dialog.exec();
           return static_cast<TFamilyForm&>(dialog).JumpChoice();
         });
       },
       "BitBtn1"},
      // Listings and reports.
      {"TColumnForm",
       [&] {
         ChecklistInput input;
         // Only the list head is set; the rest of the input keeps its defaults.
         input.first = state.WorldList.head();
         return Owned(new TColumnForm(state, 3, input, "CHECKLIST", "World Checklist", false),
                      [](QDialog& dialog) {
                        dialog.exec();
                        return std::to_string(static_cast<TColumnForm&>(dialog).PrintChosen());
                      });
       },
       "CancelButton"},
      {"TLegendForm",
       [&] {
         return Owned(new TLegendForm("Old legend"), [](QDialog& dialog) {
           dialog.exec();
           return static_cast<TLegendForm&>(dialog).Result();
         });
       },
       "CancelBtn"},
      {"TListCritform",
       [&] {
         auto& criteria = Keep<ListCriteria>(state, ui);
         return Owned(new TListCritform(criteria, false));
       },
       "CancelButton"},
      {"TReportForm",
       [&] {
         return Owned(new TReportForm(ui, page_file), [](QDialog& dialog) {
           dialog.exec();
           return std::to_string(static_cast<TReportForm&>(dialog).PrintChosen());
         });
       },
       "QuitBtn"},
      {"TPrintOptForm",
       [&] {
         auto& options = Keep<PrintOptionsState>();
         return Owned(new TPrintOptForm(ui, options), [](QDialog& dialog) {
           PrintOptType chosen;
           return YesNo(static_cast<TPrintOptForm&>(dialog).GetPrintOptions(6, "", chosen));
         });
       },
       "CancelBtn"},
      {"TRptCritForm",
       [&] {
         auto& generators = Keep<ReportGenerators>();
         auto& criteria = Keep<ReportCriteria>(state, ui, generators);
         return Owned(new TRptCritForm(criteria, false));
       },
       "CancelButton"},
      // Escape keeps the sequence as it was; OK would take the one checked.
      {"TSequenceForm",
       [&] {
         return Owned(new TSequenceForm, [](QDialog& dialog) {
           // Starts at kByDate. The expected answer "0 kByDate" means the call reports nothing
           // taken and leaves the sequence untouched.
           ListSequenceType sequence = kByDate;
           const bool taken = static_cast<TSequenceForm&>(dialog).Ask(sequence);
           return std::to_string(taken) + " " + std::to_string(static_cast<int>(sequence));
         });
       },
       "",
       true,
       {},
       {},
       "0 " + std::to_string(static_cast<int>(kByDate))},
      {"TSpreadForm", [&] { return Owned(new TSpreadForm); }, "OKBtn", false},
      {"TStoredListingForm",
       [&] {
         auto& view = Keep<QtStoredListingView>(nullptr);
         auto& listings = Keep<StoredListings>(state, ui, view);
         return Owned(new TStoredListingForm(listings), [](QDialog& dialog) {
           dialog.exec();
           return static_cast<TStoredListingForm&>(dialog).Chosen();
         });
       },
       "CancelBtn"},
      {"TReportNameForm",
       [&] {
         return Owned(new TReportNameForm(1), [](QDialog& dialog) {
           dialog.exec();
           return static_cast<TReportNameForm&>(dialog).Name();
         });
       },
       "CancelBtn"},
      {"TStoredReportForm",
       [&] {
         auto* form = new TStoredReportForm;
         // The predicate accepts every name.
         form->Fill({"Spring", "Summer"}, [](const std::string&) { return true; });
         return Owned(form, [](QDialog& dialog) {
           dialog.exec();
           // value_or gives "(none)" when nothing was chosen, so both ways out compare as text.
           return static_cast<TStoredReportForm&>(dialog).Chosen().value_or("(none)");
         });
       },
       "CancelBtn"},
      {"TSumForm",
       [&] {
         return Owned(new TSumForm, [](QDialog& dialog) {
           return std::to_string(static_cast<TSumForm&>(dialog).ShowModal());
         });
       },
       "QuitBtn"},
      {"TSmDateForm",
       [&] {
         return Owned(new TSmDateForm(1, -1, 5, false), [](QDialog& dialog) {
           dialog.exec();
           const auto result = static_cast<TSmDateForm&>(dialog).Result();
           // An empty optional becomes "(none)" for the comparison.
           return result ? std::to_string(*result) : std::string("(none)");
         });
       },
       "CancelBtn"},
      {"TDayCountForm",
       [&] {
         return Owned(new TDayCountForm(ui, true, false), [](QDialog& dialog) {
           dialog.exec();
           return std::to_string(static_cast<TDayCountForm&>(dialog).Result());
         });
       },
       "CancelBtn"},
      {"TWorldListForm",
       [&] {
         return Owned(new TWorldListForm, [](QDialog& dialog) {
           return std::to_string(static_cast<TWorldListForm&>(dialog).ShowSummary(
               {"Line one", "Line two"}, "2", "WORLD SUMMARY", ""));
         });
       },
       "BitBtn1"},
      {"TCountyForm",
       [&] {
         return Owned(new TCountyForm, [](QDialog& dialog) {
           return std::to_string(static_cast<TCountyForm&>(dialog).ShowSummary(
               {"Line one", "Line two"}, "2", "COUNTY SUMMARY", ""));
         });
       },
       "BitBtn1"},
  };
}

// Each row is closed by Escape first. If the row has a cancel button, a fresh copy is then closed
// by clicking it, and the two closings must match.
TEST_F(EscapeKey, EveryDialogWithADefaultButtonClosesAsCancelAndStartsNothing) {
  const std::vector<EscapeRow> rows = Rows();

  for (const EscapeRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Loaded again before every close, because the questions on the way out use the answers up.
    ui.answers = row.answers;
    const test::DialogClosing escape = test::CloseDialog(row.make(), ui, row.cancel, true);
    // Clears what this row's make kept before the next dialog is built.
    keep_.clear();
    ASSERT_TRUE(escape.shown);
    EXPECT_TRUE(escape.active);
    EXPECT_TRUE(escape.closed);
    EXPECT_FALSE(escape.default_button.empty());
    // If Escape and the default button are the same button, pressing it is the cancel. In that
    // case the press count is not checked.
    if (escape.default_button != row.cancel) {
      EXPECT_EQ(escape.default_presses, 0);
    }
    // Anything else that came up after the window closed fails the row.
    EXPECT_EQ(escape.others, std::vector<std::string>{});
    // Without a cancel button there is nothing to compare against, so the row's expected texts and
    // answer are used.
    if (row.cancel.empty()) {
      EXPECT_EQ(escape.said, row.escape_says);
      EXPECT_EQ(escape.answer, row.escape_answer);
      continue;
    }
    // The Escape run used the queue up, so it is refilled for the Cancel run.
    ui.answers = row.answers;
    const test::DialogClosing cancel = test::CloseDialog(row.make(), ui, row.cancel, false);
    keep_.clear();
    EXPECT_TRUE(cancel.closed) << row.cancel;
    EXPECT_EQ(escape.said, cancel.said);
    EXPECT_EQ(escape.answer, cancel.answer);
    EXPECT_EQ(escape.others, cancel.others);
    // Rows marked false skip only the result. The texts and answers must still match.
    if (row.same_result) {
      EXPECT_EQ(escape.result, cancel.result);
    }
  }
}

// Every file under `root` with its bytes, and every folder.
std::map<std::string, std::string> StoredFiles(const fs::path& root) {
  // Keys are paths relative to root with forward slashes, and folders end in "/". A std::map makes
  // the comparison independent of the order the folders are walked.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = entry.path().lexically_relative(root).generic_string();
    if (entry.is_directory()) {
      files[name + "/"] = "";
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    // The whole content is read in binary, so a change of even one byte makes the snapshots
    // unequal.
    files[name] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

// Leaving a dialog by Escape, by its close box or by its Cancel (Quit,
// Close) button stores nothing, clears nothing and changes nothing: the
// program folder with its data set keeps every byte, and a dialog handed a
// value hands it back as it was. The trip's description comes first.
TEST_F(EscapeKey, LeavingAnyDialogByEscapeCloseBoxOrCancelChangesNothingStored) {
  // A one-day trip with a known description. The trip rows below must hand back exactly this
  // description, or nothing at all.
  const TripRecType trip = [] {
    TripRecType made;
    made.place_number = 0;
    made.place_name = "[None]";
    made.start_rec = made.end_rec = MakeDateRec(2004, 5, 1);
    made.start_date = made.end_date = made.start_rec.date_code;
    made.key_word = "MARSH";
    made.description = "Spring count";
    return made;
  }();
  std::string error;
  // Written before any snapshot, so TTripForm's log finds this trip and the file counts as already
  // there.
  ASSERT_TRUE(WriteTripFile(state.DataDir, {trip}, &error)) << error;
  // The trip edit with the description already changed in it.
  TripDialogHooks changing;
  // The description hook always returns "Other", so the editor holds a changed description before
  // its form is even shown.
  changing.GetTripDescription = [](const std::string&) { return std::string("Other"); };
  std::vector<EscapeRow> rows = {
      {"TDescEditForm",
       [&] {
         return Owned(new TDescEditForm("Spring count", false), [](QDialog& dialog) {
           dialog.exec();
           return static_cast<TDescEditForm&>(dialog).Result();
         });
       },
       ""},
      {"TTripEditForm with a changed description",
       [&] {
         auto& editor = Keep<TripEditor>(state, ui, changing, trip);
         // The change is made before the form exists. Leaving the form must still give "kept", not
         // "stored: Other".
         editor.DescriptionBtnClick();
         return Owned(new TTripEditForm(editor, false), [&editor, &trip](QDialog& dialog) {
           dialog.exec();
           TripRecType out = trip;
           // Result fills out only when the edit is stored. Otherwise the answer is "kept".
           return editor.Result(out) ? "stored: " + out.description : std::string("kept");
         });
       },
       "CancelBtn"},
      {"TTripForm",
       [&] {
         auto& log = Keep<TripLog>(state, ui, TripLogHooks{}, FixedEntry{}, false);
         log.Open();
         return Owned(new TTripForm(log, false), [&log](QDialog& dialog) {
           dialog.exec();
           TripRecType chosen;
           // "none" means nothing was picked from the log.
           return log.Chosen(chosen) ? "chosen: " + chosen.description : std::string("none");
         });
       },
       "QuitBtn"},
  };
  // The Escape table's rows follow the three trip rows, so every dialog of the first test is also
  // checked here.
  for (EscapeRow& row : Rows()) rows.push_back(std::move(row));
  // What the dialog's call hands back after any way out: what it was given.
  const std::map<std::string, std::string> kept = {
      {"TDescEditForm", "Spring count"},
      {"TTripEditForm with a changed description", "kept"},
      {"TTripForm", "none"},
      {"TLegendForm", "Old legend"},
      {"TSequenceForm", "0 " + std::to_string(static_cast<int>(kByDate))},
  };
  enum class Way { kEscape, kCloseBox, kCancel };
  for (const EscapeRow& row : rows) {
    // Every row is closed three ways. The Cancel way is skipped for a row without such a button.
    for (const Way way : {Way::kEscape, Way::kCloseBox, Way::kCancel}) {
      if (way == Way::kCancel && row.cancel.empty()) continue;
      // Left empty for the Cancel way, so the trace shows the button's name instead.
      const char* how = way == Way::kEscape ? "Escape" : way == Way::kCloseBox ? "close box" : "";
      SCOPED_TRACE(std::string(row.name) + ", " + (*how ? how : row.cancel));
      ui.answers = row.answers;
      test::DialogUnderTest made = row.make();
      // Taken after make, so files a row's make writes itself, such as BUH.QLO, are not counted as
      // changes.
      const auto before = StoredFiles(state.ProgDir);
      // The button name is passed only for the Cancel way. The two flags choose Escape or the
      // close box.
      const test::DialogClosing closing =
          test::CloseDialog(std::move(made), ui, way == Way::kCancel ? row.cancel : std::string(),
                            way == Way::kEscape, way == Way::kCloseBox);
      keep_.clear();
      ASSERT_TRUE(closing.shown);
      EXPECT_TRUE(closing.closed);
      if (closing.default_button != row.cancel) {
        EXPECT_EQ(closing.default_presses, 0);
      }
      EXPECT_EQ(closing.others, std::vector<std::string>{});
      EXPECT_TRUE(StoredFiles(state.ProgDir) == before) << "a file was written";
      // Only rows listed in kept have their answer checked.
      if (const auto value = kept.find(row.name); value != kept.end()) {
        EXPECT_EQ(closing.answer, value->second);
      }
    }
  }
}

// The main window over the real shared dialogs: a question that starts
// work, left with Escape, starts nothing.
class EscapeInARealQuestion : public EscapeKey {
 protected:
  // Replaces the base SetUp: the main window runs over the real QtUiServices, not the scripted UI.
  void SetUp() override {
    fs::copy(*home_ / "home", dir / "home", fs::copy_options::recursive);
    window = test::OpenOverRealDialogs(state, real, names, dir / "home");
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override { test::CloseOverRealDialogs(window); }
  // What came up, in order, each answered: questions with `key`, messages
  // with OK.
  std::vector<std::string> Answer(Qt::Key key, const std::function<void()>& command) {
    // The answerer's callback runs for each modal window that comes up while command runs, and
    // records one line per window.
    std::vector<std::string> seen;
    test::ModalAnswerer answerer([&](QWidget* modal) {
      if (auto* confirm = qobject_cast<TConfirmMess*>(modal)) {
        seen.push_back("confirm: " + confirm->MessageLabel->text().toStdString());
        // When QUILLO_SNAPSHOT_DIR is set, each question is also saved as an image, numbered by
        // how many have come up so far.
        if (const char* folder = std::getenv("QUILLO_SNAPSHOT_DIR"))
          confirm->grab().save(QString(folder) + "/confirm_" + QString::number(seen.size()) +
                               ".png");
        QWidget* focus = QApplication::focusWidget();
        // The key goes to the focused widget if it lies inside the question, otherwise to the
        // question itself. This tests Escape where the focus really is.
        QTest::keyClick(focus && focus->window() == confirm ? focus : confirm, key);
      } else if (auto* message = qobject_cast<TQloMess*>(modal)) {
        seen.push_back("mess: " + message->MessageLabel->text().toStdString());
        message->MessOKBtn->click();
      } else {
        seen.push_back(std::string("other: ") + modal->metaObject()->className());
        // A modal window of any other kind is recorded and rejected if it is a dialog, so the
        // command can finish.
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
      }
    });
    command();
    return seen;
  }

  QtUiServices real;
};

// Escape must leave only the question behind: no duplicate list and no modal window still open.
TEST_F(EscapeInARealQuestion, FindDuplicateRecordsLeftWithEscapeChecksNothing) {
  QAction* find = window->findChild<QAction*>("FindDupMen");
  ASSERT_TRUE(find && find->isEnabled());
  const fs::path list = state.DataDir / "DUPLICAT.TXT";
  ASSERT_FALSE(fs::exists(list));
  EXPECT_EQ(Answer(Qt::Key_Escape, [find] { find->trigger(); }),
            std::vector<std::string>{"confirm: Have Comments participate in duplicate check?"});
  EXPECT_FALSE(fs::exists(list));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  // N still answers No: the check runs without the comments.
  const std::vector<std::string> run = Answer(Qt::Key_N, [find] { find->trigger(); });
  ASSERT_GE(run.size(), 2u);
  EXPECT_EQ(run[0], "confirm: Have Comments participate in duplicate check?");
  EXPECT_NE(run[1].find(" records checked"), std::string::npos) << run[1];
  EXPECT_TRUE(fs::exists(list));
}

}  // namespace
}  // namespace quillo
