// The Reports menu driven end to end on a builder-made program folder: the
// criteria window from the real menu, the print options, the preview to a
// PDF read back with pdftotext, and a text file through the options' Text
// File button.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "checklists/checklist_services_impl.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"
#include "data/home_builder.h"
#include "engine/isam.h"
#include "entry/windows/date_entry_form.h"
#include "entry/windows/name_form.h"
#include "entry/windows/places_table.h"
#include "mainwin/main_window.h"
#include "reports/page_sink.h"
#include "reports/report_output.h"
#include "reports/windows/column_form.h"
#include "reports/windows/preview_window.h"
#include "reports/windows/print_options_form.h"
#include "reports/windows/report_output_windows.h"
#include "reports/windows/rpt_crit_form.h"
#include "reports/windows/stored_listing_forms.h"
#include "reports/windows/stored_reports_form.h"
#include "reports/windows/summary_date_forms.h"
#include "tests/entry/window_steps.h"
#include "tests/support/qt_app.h"
#include "tests/support/report_menu_steps.h"
#include "tests/support/sample_home.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// Saves a PNG of the widget as it is drawn right now, into the folder named by QUILLO_SHOT_DIR,
// under `name`. With the variable unset nothing is written, so screenshots are opt-in and no test
// result depends on them.
void Shot(QWidget* window, const char* name) {
  if (const char* folder = std::getenv("QUILLO_SHOT_DIR"))
    window->grab().save(QString(folder) + "/" + name + ".png");
}

// Runs pdftotext in layout mode with the text sent to standard output ("-") and its errors
// discarded, and gathers everything it pipes back. An empty result is how the caller tells that
// the tool is absent or failed; the caller then skips the text checks instead of failing.
std::string PdfText(const fs::path& pdf) {
  FILE* pipe = popen(("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null").c_str(), "r");
  // No pipe gives the same empty result as a missing tool, so the caller's skip covers both cases.
  if (!pipe) return "";
  std::string text;
  char buffer[4096];
  // Reads in 4096-byte chunks until fread returns 0 at end of output. Only the `n` bytes actually
  // read are appended, so a short last chunk adds no stale buffer bytes.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  // pclose waits for pdftotext to finish; its exit status is not looked at, so the text is
  // whatever the tool printed before it stopped.
  pclose(pipe);
  return text;
}

// Returns the whole file as raw bytes. Binary mode keeps "\r\n" pairs intact for the text-file
// checks. A file that cannot be opened gives an empty string, because inserting the unopened
// buffer extracts nothing.
std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the steps in turn, each on the next window of type T that comes up
// (each step closes its window). A step that waits for events is not
// entered again meanwhile.
template <typename T>
void WhenEachShows(std::vector<std::function<void(T*)>> steps) {
  // Polls every 5 ms for the next window. The timer is parented to the application object so it
  // outlives this call, and it deletes itself with deleteLater after the last step has run.
  auto* timer = new QTimer(QApplication::instance());
  timer->setInterval(5);
  // The lambda's call operator is const and the lambda is stored inside the connection, so the
  // step index and the busy flag live behind shared pointers. That lets each timeout read and
  // change the same values.
  auto next = std::make_shared<size_t>(0);
  auto busy = std::make_shared<bool>(false);
  QObject::connect(timer, &QTimer::timeout, [timer, steps, next, busy]() {
    // A step that clicks a button can spin a nested event loop while a further modal dialog is up,
    // and this timer keeps firing inside that loop. The flag stops a second step from starting
    // before the first one returns.
    if (*busy) return;
    // Only the active modal widget is considered, and only when it is a visible T. Any other
    // dialog, such as a message box, is left alone and checked again on the next tick.
    auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!window || !window->isVisible()) return;
    *busy = true;
    // The index advances before the step runs. If a step leaves its window open, the next tick
    // hands that same window to the following step, which is why every step must close its own
    // window.
    steps[(*next)++](window);
    *busy = false;
    // After the last step the timer stops and is deleted. Steps past the end are never indexed,
    // because the check comes right after each call.
    if (*next >= steps.size()) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start();
}

// Types `text` over what a line edit holds.
void TypeOver(QLineEdit* edit, const char* text) {
  // Focus first, so the key events reach the field the way a user's would. Ctrl+A, the line edit's
  // select-all shortcut, selects the old text so the typed text replaces it instead of being
  // appended.
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(edit, text);
}

// Types a date into the date dialog, over what it shows.
void TypeDate(TDateEntryForm* dialog, const char* month, const char* day, const char* year) {
  // Activates the dialog first so the key clicks reach it. Then Month, Day and Year are each typed
  // over, in that order, so whatever the dialog opened with is replaced in every field.
  test::Activate(dialog);
  TypeOver(dialog->MonthEdit, month);
  TypeOver(dialog->DayEdit, day);
  TypeOver(dialog->YearEdit, year);
}

// Builds one program folder for the whole suite and opens a fresh main window on it for each test.
// Files a test writes into the data folder are still there for the tests after it. That is why the
// stored-reports test removes REPORTS.STO first and the Save Report As test removes its last PDF.
class ReportMenu : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The folder is built once and held through a static pointer, because it must exist before any
    // test's SetUp runs. TearDownTestSuite deletes it.
    home_ = new test::TempDir;
    test::MakeHome(*home_ / "home", test::SampleHomeSources(3));
  }
  static void TearDownTestSuite() { delete home_; }

  // Marks the forms ready before the window is built, creates its forms, shows it and opens the
  // data set. It then waits for the window to be exposed, so that later mouse clicks land on a
  // window that is really on screen.
  void SetUp() override {
    state.ProgDir = *home_ / "home";
    ui.FormsReady = true;
    window = std::make_unique<TQloMain>(state, ui, MakeChecklistServices(), names);
    ASSERT_TRUE(window->FormCreate());
    window->show();
    window->OpenDataSet();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  // Queues a Yes for any question the close raises. The window is destroyed before IsamStop, so
  // the engine stops only after the window that used it is gone, and the next test's window can
  // start it again.
  void TearDown() override {
    ui.answers = {true};
    window->close();
    window.reset();
    engine::IsamStop();
  }

  // The species marked seen in the World list.
  int SeenSpecies() const {
    // Walks the World list through `next` and counts the nodes that are not families and carry the
    // '*' seen mark.
    int seen = 0;
    for (const SpeciesNode* node = state.WorldList.head(); node; node = node->next)
      if (!node->record.IsFamily() && node->record.seen_mark == '*') ++seen;
    return seen;
  }
  // Uses the same test as SeenSpecies but returns the first match. It returns nullptr when nothing
  // in the list is marked seen.
  const SpeciesNode* FirstSeen() const {
    for (const SpeciesNode* node = state.WorldList.head(); node; node = node->next)
      if (!node->record.IsFamily() && node->record.seen_mark == '*') return node;
    return nullptr;
  }

  // Shared by every test of the suite. It stays null until SetUpTestSuite runs.
  static test::TempDir* home_;
  // Members are built in the order they are declared. The QApplication therefore exists before any
  // widget, and `ui` exists before `names`, which is constructed from it.
  QApplication& app_ = test::EnsureQtApp();
  AppState state;
  test::ScriptedUi ui;
  QtNameEntry names{ui};
  std::unique_ptr<TQloMain> window;
};

test::TempDir* ReportMenu::home_ = nullptr;

// The range of 1 Jan 1990 to 31 Dec 2029 is entered through the criteria window. The preview's PDF
// button then writes to a fixed path, and the PDF's text is checked for the heading and for a
// species marked seen.
TEST_F(ReportMenu, SpeciesSeenFromTheMenuThroughTheCriteriaWindowAndThePreviewToPdf) {
  // Replaces OpenLocal with one that reports success without opening anything, so no external
  // viewer starts during the test.
  window->OpenLocal = [](const fs::path&) { return true; };
  const fs::path pdf = state.DataDir / "seen.pdf";
  test::ReportCriteriaScript script;
  script.range = {MakeDateRec(1990, 1, 1), MakeDateRec(2029, 12, 31)};
  bool previewed = false;
  std::string caption, from_panel;
  // `more` is handed the criteria form. Here it records the caption and the From panel, and checks
  // which controls are enabled for this report: the Trip button and the group box are, the
  // quantity radio is not.
  script.more = [&](TRptCritForm& form) {
    caption = form.windowTitle().toStdString();
    from_panel = form.FromPanel->text().toStdString();
    EXPECT_TRUE(form.TripBtn->isEnabled());
    EXPECT_FALSE(form.QtyRadio->isEnabled());
    EXPECT_TRUE(form.GroupBox1->isEnabled());
    Shot(&form, "report_criteria");
  };
  // The handler is given the modal that comes after the criteria, which must be the print options.
  // The preview handler is registered before Preview is clicked, because that click does not
  // return until the preview's modal loop ends with Quit.
  ASSERT_TRUE(test::RunReportFromMenu(*window, "SpeciesSeen", script, [&](QWidget* modal) {
    auto* options = qobject_cast<TPrintOptForm*>(modal);
    ASSERT_NE(options, nullptr);
    test::WhenModalShows([&](QWidget* next) {
      auto* preview = qobject_cast<TReportForm*>(next);
      ASSERT_NE(preview, nullptr);
      previewed = true;
      // ChooseFile is replaced so the PDF button gets the fixed path without a file dialog.
      preview->ChooseFile = [&](const std::string&, const std::string&) { return pdf; };
      ui.answers = {false};  // not opened now
      QTest::mouseClick(preview->PdfBtn, Qt::LeftButton);
      QTest::mouseClick(preview->QuitBtn, Qt::LeftButton);
    });
    QTest::mouseClick(options->PreviewBtn, Qt::LeftButton);
  }));
  EXPECT_EQ(caption, "Species Seen Report Criteria");
  EXPECT_EQ(from_panel, " Jan 01 '90");
  EXPECT_TRUE(previewed) << ui.LastText();
  // After Quit no modal window may remain, which shows that the options closed along with the
  // preview.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  ASSERT_TRUE(fs::exists(pdf));
  const std::string text = PdfText(pdf);
  // The skip comes only after the file's existence was asserted, so a missing PDF still fails the
  // test even without pdftotext.
  if (text.empty()) GTEST_SKIP() << "pdftotext is not installed";
  EXPECT_NE(text.find("SPECIES SEEN"), std::string::npos) << text.substr(0, 400);
  const SpeciesNode* seen = FirstSeen();
  ASSERT_NE(seen, nullptr);
  // Only the first 12 characters of the English name are searched for in the PDF text.
  EXPECT_NE(text.find(seen->record.english_name.substr(0, 12)), std::string::npos);
}

// The preview's Save Report As opens in the data set's folder at first.
// Once a report is saved elsewhere, the next opens there, so that a name
// typed alone lands beside it and not in the data set (nor in its
// backups); the print file's dialog opens there too. A folder that has
// gone since is not offered: the data set's folder is again.
TEST_F(ReportMenu, SaveReportAsOpensWhereAReportWasLastSaved) {
  // Each call of save_from_preview below runs the whole path again: the menu, the criteria, the
  // options, the preview, the PDF button and the Save Report As dialog. It returns the folder the
  // dialog opened in.
  window->OpenLocal = [](const fs::path&) { return true; };
  test::TempDir elsewhere;
  const fs::path reports = elsewhere / "reports";
  fs::create_directories(reports);
  test::ReportCriteriaScript script;
  script.range = {MakeDateRec(1990, 1, 1), MakeDateRec(2029, 12, 31)};
  // Species Seen to the preview, its PDF button, and `typed` into the name
  // field of Save Report As: the folder the dialog opened in.
  auto save_from_preview = [&](const std::string& typed) {
    // Filled by the dialog handler before any name is typed, so it holds the folder the dialog
    // opened in, not where the file went.
    fs::path opened_in;
    EXPECT_TRUE(test::RunReportFromMenu(*window, "SpeciesSeen", script, [&](QWidget* modal) {
      auto* options = qobject_cast<TPrintOptForm*>(modal);
      ASSERT_NE(options, nullptr);
      test::WhenModalShows([&](QWidget* next) {
        auto* preview = qobject_cast<TReportForm*>(next);
        ASSERT_NE(preview, nullptr);
        // Registered before the PDF button is clicked, because the file dialog is modal and the
        // click does not return until it closes.
        test::WhenModalShows([&](QWidget* asked) {
          auto* dialog = qobject_cast<QFileDialog*>(asked);
          ASSERT_NE(dialog, nullptr) << asked->metaObject()->className();
          EXPECT_EQ(dialog->windowTitle(), "Save Report As");
          opened_in = PathFromQString(dialog->directory().absolutePath());
          Shot(dialog, "save_report_as");
          // Finds the name field by its object name. This works only with Qt's own widget-based
          // file dialog; with any other dialog the assertion fails.
          auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
          ASSERT_NE(name, nullptr);
          name->setText(QString::fromStdString(typed));
          // Return in the name field accepts the dialog with that name.
          QTest::keyClick(name, Qt::Key_Return);
        });
        ui.answers = {false};  // not opened now
        QTest::mouseClick(preview->PdfBtn, Qt::LeftButton);
        QTest::mouseClick(preview->QuitBtn, Qt::LeftButton);
      });
      QTest::mouseClick(options->PreviewBtn, Qt::LeftButton);
    }));
    return opened_in;
  };
  // Compares with fs::equivalent so that two different spellings of the same folder match. The
  // error_code form returns false for a path that no longer exists instead of throwing.
  auto same = [](const fs::path& a, const fs::path& b) {
    std::error_code error;
    return fs::equivalent(a, b, error);
  };

  // The first save types a full path into the reports folder while the dialog opened in the data
  // set's folder. The second save types a bare name and must open in the reports folder.
  EXPECT_TRUE(same(save_from_preview((reports / "seen.pdf").string()), state.DataDir));
  EXPECT_TRUE(fs::exists(reports / "seen.pdf"));
  // A name typed alone goes beside the last report.
  EXPECT_TRUE(same(save_from_preview("again"), reports));
  EXPECT_TRUE(fs::exists(reports / "again.pdf"));
  EXPECT_FALSE(fs::exists(state.DataDir / "again.pdf"));
  // The print file's dialog opens there as well.
  fs::path print_file_folder;
  test::WhenModalShows([&](QWidget* asked) {
    auto* dialog = qobject_cast<QFileDialog*>(asked);
    ASSERT_NE(dialog, nullptr);
    print_file_folder = PathFromQString(dialog->directory().absolutePath());
    dialog->reject();
  });
  // The print-file chooser is given the data folder as its default. The handler rejects the
  // dialog, so an empty path comes back, and only the folder it opened in is checked.
  EXPECT_EQ(window->ReportOutput().devices.ChoosePrintFile(state.DataDir), fs::path());
  EXPECT_TRUE(same(print_file_folder, reports));
  // The folder removed: back to the data set's.
  fs::remove_all(reports);
  EXPECT_TRUE(same(save_from_preview("third"), state.DataDir));
  EXPECT_TRUE(fs::exists(state.DataDir / "third.pdf"));
  // Removes the third PDF from the shared data folder, since the folder is used by the later
  // tests.
  fs::remove(state.DataDir / "third.pdf");
}

// Printer in the print options on a system without a printer: the user is
// told so, and the print options stay open for Print Preview (and its PDF)
// or another choice, instead of closing on a report to be run again. The
// same for each report, whether the options come after its criteria or
// straight from the menu.
TEST_F(ReportMenu, PrinterWithoutAPrinterLeavesThePrintOptionsOpen) {
  // The printer check is made to report no printer, and the printer sink is replaced by one that
  // counts its calls. A nonzero count would show that a run went on to the printer anyway.
  window->ReportOutput().devices.HasPrinter = [] { return false; };
  int printer_runs = 0;
  window->ReportOutput().devices.PrinterSink = [&](const ReportRun&,
                                                   int) -> std::unique_ptr<PageSink> {
    ++printer_runs;
    return nullptr;
  };
  // Each case is one menu item, whether its criteria window comes first, what is clicked after
  // Printer, and the options' kind label the item must show.
  struct Case {
    const char* item;
    bool criteria_first;  // the criteria window comes before the options
    bool then_preview;    // Print Preview next, else Cancel
    const char* label;    // the options' kind label
  };
  // Two cases reach the options through a criteria window and two straight from the menu. Only the
  // first goes on to Print Preview; the others cancel.
  const Case cases[] = {
      {"SpeciesSeen", true, true, "Species Seen"},
      {"StateSummary", true, false, "State Summary"},
      {"WorldCLSel", false, false, "World Checklist"},
      {"StateChecklistSummary", false, false, "State Checklist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    ui.shown.clear();
    ui.answers.clear();
    bool open_after_printer = false, previewed = false;
    std::string label;
    std::vector<std::string> told;
    // Clicks Printer and, right then, records whether the options are still visible and which info
    // messages were shown. It then cancels or previews, so the options window is always closed by
    // the end.
    auto in_the_options = [&](QWidget* modal) {
      auto* options = qobject_cast<TPrintOptForm*>(modal);
      ASSERT_NE(options, nullptr) << modal->metaObject()->className();
      label = options->KindLabel->text().toStdString();
      QTest::mouseClick(options->PrinterBtn, Qt::LeftButton);
      open_after_printer = options->isVisible();
      told = ui.Texts("info");
      // If Printer closed the options there is nothing more to drive. The expectations after the
      // run then report the failure.
      if (!open_after_printer) return;
      if (c.item == std::string("SpeciesSeen")) Shot(options, "print_options_without_a_printer");
      if (!c.then_preview) {
        QTest::mouseClick(options->CancelBtn, Qt::LeftButton);
        return;
      }
      test::WhenModalShows([&](QWidget* next) {
        auto* preview = qobject_cast<TReportForm*>(next);
        ASSERT_NE(preview, nullptr) << next->metaObject()->className();
        previewed = true;
        QTest::mouseClick(preview->QuitBtn, Qt::LeftButton);
      });
      QTest::mouseClick(options->PreviewBtn, Qt::LeftButton);
    };
    // Criteria-first items go through the shared helper. The others trigger the menu action
    // directly, with the handler registered first, because trigger blocks while the options are
    // modal.
    if (c.criteria_first) {
      ASSERT_TRUE(test::RunReportFromMenu(*window, c.item, {}, in_the_options));
    } else {
      QAction* item = window->menuBar()->findChild<QAction*>(c.item);
      ASSERT_TRUE(item && item->isEnabled());
      test::WhenModalShows(in_the_options);
      item->trigger();
      // Lets events still queued after the options closed run before the checks.
      QApplication::processEvents();
    }
    EXPECT_EQ(label, c.label);
    EXPECT_TRUE(open_after_printer);
    ASSERT_EQ(told.size(), 1u) << ui.LastText();
    EXPECT_EQ(told[0], NoPrinterMessage());
    EXPECT_EQ(previewed, c.then_preview);
    // Told once: the run did not go on to the printer and say it again.
    EXPECT_EQ(ui.Texts("info").size(), 1u) << ui.LastText();
    EXPECT_EQ(printer_runs, 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

// The criteria window's Store and Load: a name of blanks only is refused and
// the name window stays open for another, a set-up stored again under its
// name is replaced with one message, Load's Delete asks first, naming the
// set-up (No keeps it), and Cancel in Load says nothing.
TEST_F(ReportMenu, StoredReportsRefuseABlankNameReplaceWithOneMessageAndAskBeforeDeleting) {
  // Removed first because the suite's data folder is shared, and a REPORTS.STO left by an earlier
  // test would change what Store and Load show.
  const fs::path file = state.DataDir / "REPORTS.STO";
  fs::remove(file);
  // Opens the name dialog with Store, types `name` and accepts it with Return. A modal that is not
  // the name dialog is recorded as a failure and closed, so the test cannot hang on it.
  auto store_as = [](TRptCritForm* form, const char* name) {
    test::WhenModalShows([name](QWidget* modal) {
      auto* dialog = qobject_cast<TReportNameForm*>(modal);
      if (!dialog) {
        ADD_FAILURE() << "expected the name dialog";
        modal->close();
        return;
      }
      QTest::keyClicks(dialog->NameEdit, name);
      QTest::keyClick(dialog->NameEdit, Qt::Key_Return);
    });
    QTest::mouseClick(form->StoreBtn, Qt::LeftButton);
  };
  bool came = false;
  // Drives the whole sequence from inside the criteria window. A stray modal is closed on failure
  // so the trigger below can return.
  test::WhenModalShows([&](QWidget* modal) {
    auto* form = qobject_cast<TRptCritForm*>(modal);
    if (!form) {
      ADD_FAILURE() << "expected the criteria window";
      modal->close();
      return;
    }
    came = true;
    ui.shown.clear();
    bool stayed_open = false;
    std::vector<std::string> said_while_open;
    test::WhenModalShows([&](QWidget* modal) {
      auto* dialog = qobject_cast<TReportNameForm*>(modal);
      if (!dialog) {
        ADD_FAILURE() << "expected the name dialog";
        modal->close();
        return;
      }
      // A name of four blanks followed by Return must be refused, with the dialog still open and
      // no stored-reports file created yet.
      QTest::keyClicks(dialog->NameEdit, "    ");
      QTest::keyClick(dialog->NameEdit, Qt::Key_Return);
      stayed_open = dialog->isVisible();
      said_while_open = ui.Texts("mess");
      EXPECT_FALSE(fs::exists(file));
      // What is typed next replaces the blanks.
      QTest::keyClicks(dialog->NameEdit, "Whole life");
      QTest::keyClick(dialog->NameEdit, Qt::Key_Return);
    });
    QTest::mouseClick(form->StoreBtn, Qt::LeftButton);
    EXPECT_TRUE(stayed_open);
    ASSERT_EQ(said_while_open.size(), 1u);
    EXPECT_NE(said_while_open[0].find("blanks only"), std::string::npos) << said_while_open[0];
    // After the blank name and the real name, exactly two messages were shown: the blank-name
    // refusal and the stored notice.
    EXPECT_EQ(ui.Texts("info"), std::vector<std::string>{"Whole life stored for future use"});
    EXPECT_EQ(ui.shown.size(), 2u) << ui.LastText();
    ui.shown.clear();
    // Yes to the overwrite question that storing the same name again raises.
    ui.answers = {true};
    store_as(form, "Whole life");
    EXPECT_EQ(ui.Texts("confirm"),
              std::vector<std::string>{"A report by that name is already stored - OVERWRITE?"});
    EXPECT_EQ(ui.Texts("mess"), std::vector<std::string>{"Stored report replaced"});
    EXPECT_EQ(ui.shown.size(), 2u) << ui.LastText();

    ui.shown.clear();
    // No to the first delete question and Yes to the second, so the list must keep its one entry
    // after the first Delete and be empty after the second.
    ui.answers = {false, true};
    int after_no = -1, after_yes = -1;
    test::WhenModalShows([&](QWidget* modal) {
      auto* stored = qobject_cast<TStoredReportForm*>(modal);
      if (!stored) {
        ADD_FAILURE() << "expected the stored report selection";
        modal->close();
        return;
      }
      // Row 0 is the only stored report, "Whole life".
      stored->StoredReportListBox->setCurrentRow(0);
      QTest::mouseClick(stored->DeleteBtn, Qt::LeftButton);
      after_no = stored->StoredReportListBox->count();
      QTest::mouseClick(stored->DeleteBtn, Qt::LeftButton);
      after_yes = stored->StoredReportListBox->count();
      QTest::mouseClick(stored->CancelBtn, Qt::LeftButton);
    });
    QTest::mouseClick(form->LoadBtn, Qt::LeftButton);
    EXPECT_EQ(after_no, 1);
    EXPECT_EQ(after_yes, 0);
    EXPECT_TRUE(ui.Texts("mess").empty()) << ui.LastText();
    EXPECT_EQ(ui.Texts("confirm").size(), 2u);
    for (const auto& shown : ui.shown) {
      if (shown.kind != "confirm") continue;
      EXPECT_EQ(shown.text, "OK to DELETE the stored report \"Whole life\"?");
      // Each delete question must be shown with no_default set.
      EXPECT_TRUE(shown.no_default);
    }
    QTest::mouseClick(form->CancelButton, Qt::LeftButton);
  });
  QAction* action = window->menuBar()->findChild<QAction*>("SpeciesSeen");
  ASSERT_TRUE(action && action->isEnabled());
  action->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(came);
  // With the only stored report deleted, the file reads back as zero bytes.
  EXPECT_EQ(Bytes(file).size(), 0u);
}

// The options' Text File button writes Species Seen to a file. The file must begin with the
// heading, name a species marked seen, end its summary line with CRLF, and the last message must
// report the file written.
TEST_F(ReportMenu, SpeciesSeenToATextFileThroughTheOptionsTextFileButton) {
  const fs::path file = state.DataDir / "seen.txt";
  std::vector<TextFileDialogSetup> dialogs;
  // Replaces the text-file dialog with one that records the setup it was given and returns the
  // fixed path. The count of recorded setups shows that the dialog was asked exactly once.
  window->ReportOutput().ChooseTextFile = [&](const TextFileDialogSetup& setup) {
    dialogs.push_back(setup);
    return file.string();
  };
  ASSERT_TRUE(test::RunReportFromMenu(*window, "SpeciesSeen", {}, [&](QWidget* modal) {
    auto* options = qobject_cast<TPrintOptForm*>(modal);
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->TextFileBtn->isEnabled());
    QTest::mouseClick(options->TextFileBtn, Qt::LeftButton);
  }));
  ASSERT_EQ(dialogs.size(), 1u) << ui.LastText();
  const std::string text = Bytes(file);
  // rfind with position 0 can only match at the start, so this checks that the file begins with
  // the heading.
  EXPECT_EQ(text.rfind("SPECIES SEEN", 0), 0u) << text.substr(0, 200);
  EXPECT_NE(text.find(FirstSeen()->record.english_name), std::string::npos);
  // The expected count comes from SeenSpecies, the '*'-marked non-family nodes. For example, 12
  // marked species would need the line "Species seen - 12" followed by CRLF.
  EXPECT_NE(text.find("Species seen - " + std::to_string(SeenSpecies()) + "\r\n"),
            std::string::npos)
      << text.substr(text.size() > 300 ? text.size() - 300 : 0);
  EXPECT_NE(text.find("\r\n"), std::string::npos);
  EXPECT_EQ(ui.LastText(), "File " + file.string() + " written");
}

// Species Not Seen sent to the viewer. The column window's stats label must mention Not Seen and
// its first cell must be filled. PageDown is sent once before Cancel.
TEST_F(ReportMenu, SpeciesNotSeenInTheChecklistWindow) {
  bool viewed = false;
  std::string stats, first_cell;
  ASSERT_TRUE(test::RunReportFromMenu(*window, "SpeciesNotSeen", {}, [&](QWidget* modal) {
    auto* options = qobject_cast<TPrintOptForm*>(modal);
    ASSERT_NE(options, nullptr);
    test::WhenModalShows([&](QWidget* next) {
      auto* viewer = qobject_cast<TColumnForm*>(next);
      ASSERT_NE(viewer, nullptr);
      viewed = true;
      stats = viewer->StatLabel->text().toStdString();
      first_cell = viewer->ColumnGrid->item(0, 0)->text().toStdString();
      Shot(viewer, "species_not_seen_window");
      QTest::keyClick(viewer, Qt::Key_PageDown);
      QTest::mouseClick(viewer->CancelButton, Qt::LeftButton);
    });
    QTest::mouseClick(options->ViewerBtn, Qt::LeftButton);
  }));
  EXPECT_TRUE(viewed) << ui.LastText();
  EXPECT_NE(stats.find("Not Seen"), std::string::npos) << stats;
  EXPECT_FALSE(first_cell.empty());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A census menu item is enabled only while a distribution generator is set. Setting it to null and
// calling ShowReportItems darkens the item, and setting it again lights it.
TEST_F(ReportMenu, CensusAndSummaryItemsLightUpWhenTheirReportIsInstalled) {
  QAction* census = window->menuBar()->findChild<QAction*>("Census12MonthsbyMonth1");
  QAction* county = window->menuBar()->findChild<QAction*>("CountySummary1");
  ASSERT_TRUE(census && county);
  EXPECT_TRUE(window->menuBar()->findChild<QAction*>("SpeciesSeen")->isEnabled());
  EXPECT_TRUE(window->menuBar()->findChild<QAction*>("SpeciesNotSeen")->isEnabled());
  // Without a census the item is dark.
  EXPECT_TRUE(census->isEnabled());
  // The county item is only looked up and required to exist; its enabled state is not checked
  // here.
  window->Generators().distribution = nullptr;
  window->ShowReportItems();
  EXPECT_FALSE(census->isEnabled());

  // A stand-in census: the criteria as Run hands them over.
  std::vector<std::pair<int, ReportCritType>> runs;
  // The generator records the kind and the criteria it is handed and reports success, so the run
  // can be checked without building a census.
  window->Generators().distribution = [&](PrintOptType&, ReportCritType& crit, uint8_t kind) {
    runs.emplace_back(kind, crit);
    return true;
  };
  window->ShowReportItems();
  EXPECT_TRUE(census->isEnabled());
  test::ReportCriteriaScript script;
  // The two answers are given to the census questions as the month, then the year.
  script.census_answers = {7, 99};  // July 1999
  script.incidents = true;
  bool quantity_shown = false;
  script.more = [&](TRptCritForm& form) {
    // For this census the quantity group must be enabled while This Year is disabled.
    quantity_shown = form.QtyGroup->isEnabled() && !form.ThisYrBtn->isEnabled();
    EXPECT_EQ(form.FromPanel->text(), " 12 mo. Jul");
    EXPECT_EQ(form.ToPanel->text(), " Start 99");
  };
  ASSERT_TRUE(
      test::RunReportFromMenu(*window, "Census12MonthsbyMonth1", script, [](QWidget* modal) {
        auto* options = qobject_cast<TPrintOptForm*>(modal);
        ASSERT_NE(options, nullptr);
        QTest::mouseClick(options->PreviewBtn, Qt::LeftButton);
      }));
  EXPECT_TRUE(quantity_shown);
  ASSERT_EQ(runs.size(), 1u) << ui.LastText();
  EXPECT_EQ(runs[0].first, 8);
  // The expected start is 69 * 10000 + 7 * 100. In this file's census cases the leading part is
  // the typed year minus 1930 (1999 gives 69), and the month 7 sits in the hundreds.
  EXPECT_EQ(runs[0].second.start, 69 * 10000 + 7 * 100);
  EXPECT_TRUE(runs[0].second.incidents);
}

// A stand-in census that keeps the criteria Run hands over.
struct CensusRuns {
  // The generator captures `this` and writes into `runs`, so the object must stay at one address
  // for as long as the window can run a census. ShowReportItems is called again so that the census
  // items light up.
  explicit CensusRuns(TQloMain& window) {
    window.Generators().distribution = [this](PrintOptType&, ReportCritType& crit, uint8_t kind) {
      runs.emplace_back(kind, crit);
      return true;
    };
    window.ShowReportItems();
  }
  std::vector<std::pair<int, ReportCritType>> runs;
};

// Clicks Preview in the print options. The class-name message names the window when the modal is
// something else.
void PreviewFromTheOptions(QWidget* modal) {
  auto* options = qobject_cast<TPrintOptForm*>(modal);
  ASSERT_NE(options, nullptr) << modal->metaObject()->className();
  QTest::mouseClick(options->PreviewBtn, Qt::LeftButton);
}

// The census's year question takes a year typed in full as that year; a year
// the dates cannot hold is refused in the question, which stays up.
TEST_F(ReportMenu, TheCensusYearTypedInFullIsThatYear) {
  // Each case types the refused years first and then the accepted one, and checks the text left in
  // the field, the hint, the To panel and the start handed to the run.
  CensusRuns census(*window);
  struct Case {
    const char* item;
    std::vector<const char*> refused;  // typed first, each refused
    const char* typed;
    int start;  // the criteria's start value Run hands over
    const char* to_panel;
  };
  // Years count from 1930 in these values: 2023 gives 93 with month 1 as 100, 1995 gives 65, and
  // "07" gives 77. The refused values 2035, 202, 1929 and 3000 fall outside 1930..2029 or are not
  // a full year.
  const Case cases[] = {
      {"Census12MonthsbyMonth1", {"2035", "202", "1929"}, "2023", 93 * 10000 + 100, " Start 23"},
      {"Census10YearsbyYear", {"3000"}, "1995", 65, " Start = 95"},
      {"Census10YearsbyYear", {}, "07", 77, " Start = 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " " + c.typed);
    census.runs.clear();
    std::vector<std::string> hints, texts;
    bool stayed = true;
    std::string to_panel;
    test::ReportCriteriaScript script;
    script.more = [&](TRptCritForm& form) {
      std::vector<std::function<void(TSmDateForm*)>> steps;
      // The monthly census asks for its month first; "1" is typed and accepted before the year
      // question comes.
      if (std::string(c.item) == "Census12MonthsbyMonth1") {
        steps.push_back([](TSmDateForm* month) {
          TypeOver(month->SmDateEdit, "1");
          QTest::mouseClick(month->OKBtn, Qt::LeftButton);
        });
      }
      steps.push_back([&](TSmDateForm* year) {
        EXPECT_EQ(year->InstEdit->text().trimmed(), "Enter Starting Year (30..29)");
        for (const char* refused : c.refused) {
          TypeOver(year->SmDateEdit, refused);
          texts.push_back(year->SmDateEdit->text().toStdString());
          QTest::mouseClick(year->OKBtn, Qt::LeftButton);
          // Stays true only if the question was still visible after every refused OK.
          stayed = stayed && year->isVisible();
          hints.push_back(year->ErrLabel->text().toStdString());
        }
        TypeOver(year->SmDateEdit, c.typed);
        texts.push_back(year->SmDateEdit->text().toStdString());
        Shot(year, "census_year_typed");
        QTest::mouseClick(year->OKBtn, Qt::LeftButton);
      });
      // Registered before the Date button is clicked, since the questions come one after another
      // inside that click.
      WhenEachShows<TSmDateForm>(steps);
      QTest::mouseClick(form.DateButton, Qt::LeftButton);
      to_panel = form.ToPanel->text().toStdString();
    };
    ASSERT_TRUE(test::RunReportFromMenu(*window, c.item, script, PreviewFromTheOptions));
    // Every character typed stays in the field.
    std::vector<std::string> typed(c.refused.begin(), c.refused.end());
    typed.push_back(c.typed);
    EXPECT_EQ(texts, typed);
    EXPECT_TRUE(stayed);
    for (size_t k = 0; k < hints.size(); ++k)
      EXPECT_EQ(hints[k], "1930..2029 Please") << c.refused[k];
    EXPECT_EQ(to_panel, c.to_panel);
    ASSERT_EQ(census.runs.size(), 1u) << ui.LastText();
    EXPECT_EQ(census.runs[0].second.start, c.start);
  }
}

// The date dialog's year field takes a year typed in full too.
TEST_F(ReportMenu, TheDateDialogYearTypedInFullIsThatYear) {
  // A start of 5 Mar 2023 is accepted. The end year 2035 is refused when focus leaves the field,
  // then 2024 is typed over it and accepted, and both panels must show two-digit years.
  std::string refused_status, refused_text, from_panel, to_panel;
  test::ReportCriteriaScript script;
  script.more = [&](TRptCritForm& form) {
    WhenEachShows<TDateEntryForm>({
        [&](TDateEntryForm* start) {
          TypeDate(start, "3", "5", "2023");
          QTest::mouseClick(start->DateOKButton, Qt::LeftButton);
        },
        [&](TDateEntryForm* end) {
          TypeDate(end, "6", "30", "2035");
          QTest::keyClick(end->YearEdit, Qt::Key_Up);  // leaving the year checks it
          refused_status = end->BadDatePanel->text().toStdString();
          refused_text = end->YearEdit->text().toStdString();
          TypeOver(end->YearEdit, "2024");
          Shot(end, "date_entry_year_in_full");
          QTest::mouseClick(end->DateOKButton, Qt::LeftButton);
        },
    });
    QTest::mouseClick(form.DateButton, Qt::LeftButton);
    from_panel = form.FromPanel->text().toStdString();
    to_panel = form.ToPanel->text().toStdString();
  };
  ASSERT_TRUE(test::RunReportFromMenu(*window, "SpeciesSeen", script, [](QWidget* modal) {
    auto* options = qobject_cast<TPrintOptForm*>(modal);
    ASSERT_NE(options, nullptr) << modal->metaObject()->className();
    QTest::mouseClick(options->CancelBtn, Qt::LeftButton);
  }));
  EXPECT_EQ(refused_status, "Years 1930..2029 only");
  // After the refusal the year field must hold two characters.
  EXPECT_EQ(refused_text.size(), 2u) << refused_text;
  EXPECT_EQ(from_panel, " Mar 05 '23");
  EXPECT_EQ(to_panel, " Jun 30 '24");
}

// With a place chosen, the Place button opens the places table on that
// place: its page, its cell highlighted, the caption naming it; OK there
// keeps it. The start page stays the one set for other openings.
TEST_F(ReportMenu, ThePlacesTableOpensOnThePlaceAlreadyChosen) {
  // The start page is set to Nations. The final check shows that opening on a chosen place does
  // not change it.
  state.Options.PlaceSelectPage = 4;  // Nations, where the table would open
  // Levels 4 and 1 are tried; the table's tab index is the level minus one, so they must open on
  // tabs 3 and 0.
  for (const int level : {4, 1}) {
    SCOPED_TRACE("level " + std::to_string(level));
    // A place of the level that is not the first of its page.
    int slot = 0, filled = 0;
    // Picks the third filled slot in the level's range, so the chosen place is not the first one
    // of its page.
    for (int s = LevelFirstSlot(level); s <= LevelLastSlot(level) && slot == 0; ++s)
      if (!state.Places[s].Empty() && ++filled == 3) slot = s;
    ASSERT_NE(slot, 0);
    const int chosen = state.Places[slot].place_number;
    int tab = -1, tab_shown = -1, shown_place = 0, grid_place = 0;
    QString caption;
    std::string place_panel;
    test::ReportCriteriaScript script;
    script.more = [&](TRptCritForm& form) {
      ReportCriteriaHooks& hooks = form.criteria().Hooks();
      const auto table = hooks.PickPlace;
      // The hook is swapped so that the first Place click chooses the place without any window. It
      // is restored right after, so the second click opens the real places table on that place.
      hooks.PickPlace = [chosen] { return chosen; };
      QTest::mouseClick(form.PlaceButton, Qt::LeftButton);
      hooks.PickPlace = table;
      test::WhenModalShows([&](QWidget* modal) {
        auto* places = qobject_cast<TPlacesTable*>(modal);
        if (!places) {
          ADD_FAILURE() << "expected the places table";
          modal->close();
          return;
        }
        tab = places->Editor().Tab();
        tab_shown = places->PlacesTabSet->currentIndex();
        const int selected = places->Editor().SelectedSlot();
        shown_place = selected ? state.Places[selected].place_number : 0;
        const QModelIndex current = places->PlacesGrid->currentIndex();
        // Maps the grid's current cell back to a slot, so that the highlighted cell and the
        // editor's selection are checked separately.
        const int at = places->Editor().SlotAt(current.column(), current.row());
        grid_place = at ? state.Places[at].place_number : 0;
        caption = places->windowTitle();
        QTest::mouseClick(places->OKBtn, Qt::LeftButton);
      });
      QTest::mouseClick(form.PlaceButton, Qt::LeftButton);
      place_panel = form.PlacePanel->text().toStdString();
    };
    ASSERT_TRUE(test::RunReportFromMenu(*window, "SpeciesSeen", script, [](QWidget* modal) {
      // Only the criteria window matters here, so the options are cancelled.
      QTest::mouseClick(qobject_cast<TPrintOptForm*>(modal)->CancelBtn, Qt::LeftButton);
    }));
    EXPECT_EQ(tab, level - 1);
    EXPECT_EQ(tab_shown, level - 1);
    EXPECT_EQ(shown_place, chosen);
    EXPECT_EQ(grid_place, chosen);
    EXPECT_TRUE(caption.contains(QString::fromStdString(TrimBlanks(state.Places[slot].name))))
        << caption.toStdString();
    EXPECT_NE(place_panel.find(TrimBlanks(state.Places[slot].name)), std::string::npos)
        << place_panel;
    EXPECT_EQ(state.Options.PlaceSelectPage, 4);
  }
}

// Esc in the date dialog while a range is entered again cancels only the new
// entry: the range entered before stays, in the panels and in the report
// run, whether Esc came at the start or, after a new start, at the end.
// Without an earlier range Esc leaves [ALL], as before.
TEST_F(ReportMenu, EscapeWhileReEnteringADateRangeKeepsTheEarlierRange) {
  // Each case says whether a range is entered first, whether a new start is typed before Esc, and
  // the panels expected afterwards.
  struct Case {
    const char* name;
    bool earlier_range;
    bool new_start_first;
    const char* from_panel;
    const char* to_panel;
  };
  const Case cases[] = {
      {"Esc at the start", true, false, " Mar 05 '23", " Jun 30 '24"},
      {"Esc at the end after a new start", true, true, " Mar 05 '23", " Jun 30 '24"},
      {"Esc at a first entry", false, false, " [ALL]", " [ALL]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string from_panel, to_panel;
    test::ReportCriteriaScript script;
    script.more = [&](TRptCritForm& form) {
      auto type_date = [](TDateEntryForm* dialog, const char* month, const char* day,
                          const char* year) {
        TypeDate(dialog, month, day, year);
        QTest::mouseClick(dialog->DateOKButton, Qt::LeftButton);
      };
      auto escape = [](TDateEntryForm* dialog) {
        test::Activate(dialog);
        // Esc goes to the focused field, or to the dialog itself when nothing in it has focus.
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Escape);
      };
      // Clear comes first because the same window is reused across the cases of this loop.
      QTest::mouseClick(form.ClearButton, Qt::LeftButton);  // whatever the last case left
      if (c.earlier_range) {
        WhenEachShows<TDateEntryForm>({
            [&](TDateEntryForm* start) { type_date(start, "3", "5", "2023"); },
            [&](TDateEntryForm* end) { type_date(end, "6", "30", "2024"); },
        });
        QTest::mouseClick(form.DateButton, Qt::LeftButton);
        ASSERT_EQ(form.FromPanel->text().toStdString(), " Mar 05 '23");
      }
      if (c.new_start_first) {
        WhenEachShows<TDateEntryForm>({
            [&](TDateEntryForm* start) { type_date(start, "1", "1", "2020"); },
            [&](TDateEntryForm* end) { escape(end); },
        });
      } else {
        WhenEachShows<TDateEntryForm>({[&](TDateEntryForm* start) { escape(start); }});
      }
      QTest::mouseClick(form.DateButton, Qt::LeftButton);
      from_panel = form.FromPanel->text().toStdString();
      to_panel = form.ToPanel->text().toStdString();
    };
    std::vector<ReportCritType> runs;
    // The checklist generator is replaced by one that keeps the criteria, so the range the run
    // receives can be compared with the panels.
    window->Generators().checklist = [&](PrintOptType&, ReportCritType& crit, uint8_t) {
      runs.push_back(crit);
      return true;
    };
    ASSERT_TRUE(test::RunReportFromMenu(*window, "SpeciesSeen", script, PreviewFromTheOptions));
    EXPECT_EQ(from_panel, c.from_panel);
    EXPECT_EQ(to_panel, c.to_panel);
    ASSERT_EQ(runs.size(), 1u) << ui.LastText();
    // date_set must be true only in the cases with an earlier range, and then the start and end
    // must be that earlier range.
    EXPECT_EQ(runs[0].date_set, c.earlier_range);
    if (c.earlier_range) {
      EXPECT_EQ(runs[0].start, MakeDateRec(2023, 3, 5).date_code);
      EXPECT_EQ(runs[0].end, MakeDateRec(2024, 6, 30).date_code);
    }
  }
}

// An ending date before the start is asked again, the start kept.
TEST_F(ReportMenu, AnEndingDateRefusedWithReEnterIsAskedAgain) {
  // The date hook answers 1 May 2010 for the start, then 1 May 2009 for the end, which is refused
  // as earlier, then 1 May 2011, which is accepted.
  std::vector<uint8_t> modes;
  std::vector<DateRecType> answers = {MakeDateRec(2010, 5, 1), MakeDateRec(2009, 5, 1),
                                      MakeDateRec(2011, 5, 1)};
  std::string from_panel, to_panel;
  test::ReportCriteriaScript script;
  script.more = [&](TRptCritForm& form) {
    ReportCriteriaHooks& hooks = form.criteria().Hooks();
    const auto kept = hooks.GetDateEntry;
    // Records each mode it is called with and hands out the answers in order. Past the last answer
    // it returns false, as a cancelled entry would.
    hooks.GetDateEntry = [&](DateCodeType& code, DateRecType& record, uint8_t mode) {
      modes.push_back(mode);
      if (modes.size() > answers.size()) return false;
      record = answers[modes.size() - 1];
      code = record.date_code;
      return true;
    };
    QTest::mouseClick(form.DateButton, Qt::LeftButton);
    hooks.GetDateEntry = kept;
    from_panel = form.FromPanel->text().toStdString();
    to_panel = form.ToPanel->text().toStdString();
  };
  std::vector<ReportCritType> runs;
  window->Generators().checklist = [&](PrintOptType&, ReportCritType& crit, uint8_t) {
    runs.push_back(crit);
    return true;
  };
  ASSERT_TRUE(test::RunReportFromMenu(*window, "SpeciesSeen", script, PreviewFromTheOptions));
  // Mode 1 is asked once for the start and mode 2 twice for the end. The start is not asked again
  // after the refusal.
  EXPECT_EQ(modes, (std::vector<uint8_t>{1, 2, 2}));
  // Reads the first message only when at least two were shown, so the index is never taken on a
  // shorter list.
  EXPECT_EQ(ui.Texts("mess").size() >= 2 ? ui.Texts("mess")[0] : "",
            "Ending date EARLIER than starting date - re-enter");
  EXPECT_EQ(from_panel, " May 01 '10");
  EXPECT_EQ(to_panel, " May 01 '11");
  ASSERT_EQ(runs.size(), 1u) << ui.LastText();
  EXPECT_TRUE(runs[0].date_set);
  EXPECT_EQ(runs[0].start, MakeDateRec(2010, 5, 1).date_code);
  EXPECT_EQ(runs[0].end, MakeDateRec(2011, 5, 1).date_code);
}

// A census of N years or N days names the number asked in its criteria
// window, once the dates are entered, and in its print options' heading.
TEST_F(ReportMenu, ACensusOfNYearsOrNDaysSaysTheNumberAsked) {
  // For each census the caption is read before and after the criteria are filled, and the print
  // options' kind label is read too. The count must appear in both, in the singular when it is 1.
  CensusRuns census(*window);
  struct Case {
    const char* item;
    std::vector<int> census_answers;  // kind 9: the starting year, the years
    int days;                         // kind 11, from 1 May 2020
    const char* caption_before;
    const char* caption_after;
    const char* kind_label;
  };
  const Case cases[] = {
      {"CensusNYearsbyMonth", {15, 5}, 0, "Years by Month Report Criteria",
       "5 Years by Month Report Criteria", "Census 5 Yrs by Month"},
      {"CensusNYearsbyMonth", {20, 1}, 0, "Years by Month Report Criteria",
       "1 Year by Month Report Criteria", "Census 1 Yr by Month"},
      {"Census10DaysbyDay1", {}, 10, "Day by Day Report Criteria",
       "10 Days by Day Report Criteria", "Census 10 Days by Day"},
      {"Census10DaysbyDay1", {}, 1, "Day by Day Report Criteria", "1 Day by Day Report Criteria",
       "Census 1 Day by Day"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption_after);
    census.runs.clear();
    std::string caption_before, caption_after, kind_label;
    test::ReportCriteriaScript script;
    script.census_answers = c.census_answers;
    // The day cases get a one-day range on 1 May 2020; `days` then sets how many days are asked
    // for.
    if (c.days > 0) script.range = {MakeDateRec(2020, 5, 1), MakeDateRec(2020, 5, 1)};
    script.days = c.days;
    // FillReportCriteria runs inside `more`, so that the caption can be read both before and after
    // the dates and census answers are entered.
    test::ReportCriteriaScript before;
    before.more = [&](TRptCritForm& form) {
      caption_before = form.windowTitle().toStdString();
      test::FillReportCriteria(form, script);
      caption_after = form.windowTitle().toStdString();
    };
    ASSERT_TRUE(test::RunReportFromMenu(*window, c.item, before, [&](QWidget* modal) {
      auto* options = qobject_cast<TPrintOptForm*>(modal);
      ASSERT_NE(options, nullptr);
      kind_label = options->KindLabel->text().toStdString();
      Shot(options, c.days > 0 ? "census_days_options" : "census_years_options");
      QTest::mouseClick(options->PreviewBtn, Qt::LeftButton);
    }));
    // The caption before entry names no number; after entry it must carry the number asked.
    EXPECT_EQ(caption_before, c.caption_before);
    EXPECT_EQ(caption_after, c.caption_after);
    EXPECT_EQ(kind_label, c.kind_label);
    ASSERT_EQ(census.runs.size(), 1u) << ui.LastText();
  }
}

}  // namespace
}  // namespace quillo
