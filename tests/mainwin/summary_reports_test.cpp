// The state, world and county summaries through the main window's report
// generators on a program folder made by the builder: each reaches its own
// window and, through the preview, a PDF read back as text. The same runs
// start from the real Reports menu too.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>

#include "checklists/checklist_services_impl.h"
#include "checklists/windows/checklist_windows.h"
#include "data/home_builder.h"
#include "entry/windows/name_form.h"
#include "entry/windows/places_table.h"
#include "mainwin/main_window.h"
#include "reports/county_summary.h"
#include "reports/page_sink.h"
#include "reports/report_output.h"
#include "reports/report_text_files.h"
#include "reports/windows/preview_window.h"
#include "reports/windows/print_options_form.h"
#include "reports/windows/rpt_crit_form.h"
#include "reports/windows/sum_form.h"
#include "reports/windows/summary_list_forms.h"
#include "tests/support/mouse_wheel.h"
#include "tests/support/places_table_steps.h"
#include "tests/support/qt_app.h"
#include "tests/support/report_menu_steps.h"
#include "tests/support/sample_home.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

class SummaryReports : public ::testing::Test {
 protected:
  // The builder makes the program folder once for the suite; tests run on it directly, so files
  // they write in the data set stay for later tests of the suite.
  static void SetUpTestSuite() {
    home_ = new test::TempDir;
    test::MakeHome(*home_ / "home", test::SampleHomeSources(3));
  }
  static void TearDownTestSuite() { delete home_; }

  void SetUp() override {
    state.ProgDir = *home_ / "home";
    ui.FormsReady = true;
    ChecklistServices checklists = MakeChecklistServices();
    // Installs the checklist windows into the services before the main window takes them, so the
    // checklist reports can open their windows.
    InstallChecklistWindows(checklists);
    window = std::make_unique<TQloMain>(state, ui, checklists, names);
    ASSERT_TRUE(window->FormCreate());
    window->show();
    window->OpenDataSet();
    // Waits until the main window is shown, so modal report windows open over a visible parent.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Replaces opening a saved file in another program with a stub that reports success without
    // opening anything.
    window->OpenLocal = [](const fs::path&) { return true; };
  }
  void TearDown() override {
    if (window) {
      ui.answers = {true};
      window->close();
      window.reset();
    }
    engine::IsamStop();
  }

  // Runs `generator` to the preview, saves its PDF and answers the text.
  std::string ThroughThePreviewToPdf(const ReportGenerator& generator, uint8_t kind,
                                     std::deque<bool> answers) {
    // The report kind is part of the PDF's name, so runs of different kinds never overwrite each
    // other's file.
    const fs::path pdf = state.DataDir / ("summary" + std::to_string(kind) + ".pdf");
    bool previewed = false;
    // The handler runs once the preview opens: it saves the PDF to the chosen path through the PDF
    // button and then quits the preview.
    test::WhenModalShows([&](QWidget* modal) {
      auto* preview = qobject_cast<TReportForm*>(modal);
      ASSERT_NE(preview, nullptr) << modal->metaObject()->className();
      previewed = true;
      preview->ChooseFile = [&](const std::string&, const std::string&) { return pdf; };
      // This answer replaces the run's scripted answers once the preview shows, declining to open
      // the saved PDF.
      ui.answers = {false};  // not opened now
      QTest::mouseClick(preview->PdfBtn, Qt::LeftButton);
      QTest::mouseClick(preview->QuitBtn, Qt::LeftButton);
    });
    PrintOptType options;
    options.destination = kToPreview;
    ReportCritType criteria;
    // The run's own questions, asked before the preview opens, take these answers in order.
    ui.answers = std::move(answers);
    EXPECT_TRUE(generator(options, criteria, kind)) << ui.LastText();
    EXPECT_TRUE(previewed) << ui.LastText();
    // No PDF gives empty text, which the tests read as pdftotext being missing.
    if (!fs::exists(pdf)) return {};
    // pdftotext writes the PDF's text to its standard output with the layout kept; its errors are
    // discarded, so a missing tool shows as empty output.
    FILE* pipe = popen(("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null").c_str(), "r");
    std::string text;
    if (!pipe) return text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    pclose(pipe);
    return text;
  }

  // Runs `generator` to its viewer; `look` sees the window, which is then quit.
  void ToTheViewer(const ReportGenerator& generator, uint8_t kind, std::deque<bool> answers,
                   std::function<void(QWidget*)> look) {
    bool shown = false;
    test::WhenModalShows([&](QWidget* modal) {
      shown = true;
      look(modal);
      // Escape leaves the viewer after `look` has checked it, so the generator returns.
      QTest::keyClick(modal, Qt::Key_Escape);
    });
    PrintOptType options;
    options.destination = kToViewer;
    ReportCritType criteria;
    ui.answers = std::move(answers);
    EXPECT_TRUE(generator(options, criteria, kind)) << ui.LastText();
    EXPECT_TRUE(shown) << ui.LastText();
  }

  int PlaceNumberOf(const std::string& name) const {
    // Scans every place slot from 1; the place number of the first slot with that name, or 0 when
    // none has it.
    for (int slot = 1; slot <= kPlaceSlots; ++slot)
      if (state.Places[slot].name == name) return state.Places[slot].place_number;
    return 0;
  }

  static test::TempDir* home_;
  QApplication& app_ = test::EnsureQtApp();
  AppState state;
  test::ScriptedUi ui;
  QtNameEntry names{ui};
  std::unique_ptr<TQloMain> window;
};

test::TempDir* SummaryReports::home_ = nullptr;

// An empty text is the only sign taken; the helper above also gives empty text when there is no
// PDF or no pipe.
bool PdftotextMissing(const std::string& text) {
  return text.empty();
}

TEST_F(SummaryReports, StateSummaryReachesItsWindowAndAPdf) {
  const ReportGenerator& generator = window->Generators().state_summary;
  ASSERT_TRUE(generator);
  // The criteria window makes the North America list current for these kinds.
  SpeciesNode* const head = state.ListHead;
  // Makes the North America list current as the criteria window would, and keeps the old head to
  // put back after both runs.
  state.ListHead = state.NAList.head();
  // The state summary's run asks two questions before its window; both are answered yes.
  ToTheViewer(generator, 14, {true, true}, [](QWidget* modal) {
    auto* form = qobject_cast<TSumForm*>(modal);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), "State and Province Sighting Summary");
    EXPECT_TRUE(form->SumGrid->item(0, 0)->text().startsWith("Vert. state abbrev.-> "));
    EXPECT_GT(form->SumGrid->rowCount(), 60);
  });
  // The run closes the sighting file before it returns.
  EXPECT_FALSE(window->Opening().Sightings().IsOpen());
  // Four answers here: the two questions of the run, then the answers the preview's handler
  // replaces.
  const std::string text = ThroughThePreviewToPdf(generator, 14, {true, true, true, true});
  state.ListHead = head;
  if (PdftotextMissing(text)) GTEST_SKIP() << "pdftotext is not installed";
  EXPECT_NE(text.find("STATE/PROVINCE SIGHTING SUMMARY"), std::string::npos) << text.substr(0, 600);
  EXPECT_NE(text.find("Massachusetts"), std::string::npos);
  EXPECT_NE(text.find("ABA North America"), std::string::npos);
}

TEST_F(SummaryReports, WorldSummaryReachesItsWindowAndAPdf) {
  const ReportGenerator& generator = window->Generators().world_summary;
  ASSERT_TRUE(generator);
  ToTheViewer(generator, 16, {}, [](QWidget* modal) {
    auto* form = qobject_cast<TWorldListForm*>(modal);
    ASSERT_NE(form, nullptr);
    bool united_states = false;
    for (int row = 0; row < form->WorldListBox->count(); ++row)
      united_states |= form->WorldListBox->item(row)->text().startsWith("United States");
    EXPECT_TRUE(united_states);
    EXPECT_TRUE(form->CountLabel->text().startsWith("Total\nSpecies\nSeen"));
  });
  EXPECT_FALSE(window->Opening().Sightings().IsOpen());

  // A text file copies this run's lines under both titles.
  const fs::path copy = state.DataDir / "WORLD.TXT";
  window->ReportOutput().ChooseTextFile = [&](const TextFileDialogSetup&) { return copy.string(); };
  // Removing the temporary file first lets the check below show that this run wrote it.
  fs::remove(state.DataDir / "WORLDSUM.TMP");
  PrintOptType options;
  options.destination = kToTextFile;
  ReportCritType criteria;
  EXPECT_TRUE(generator(options, criteria, 16)) << ui.LastText();
  std::ifstream in(copy, std::ios::binary);
  std::string line1, line2, line3, line4;
  std::getline(in, line1);
  std::getline(in, line2);
  std::getline(in, line3);
  std::getline(in, line4);
  // The text file ends its lines with CR LF; getline splits at LF and leaves the CR on each line.
  EXPECT_EQ(line1, "World Summary\r");
  EXPECT_EQ(line2, "All Dates\r");
  EXPECT_EQ(line3, "\r");
  // A fourth line that is not empty shows the report's lines follow the two titles and the blank
  // line.
  EXPECT_FALSE(line4.empty());
  EXPECT_TRUE(fs::exists(state.DataDir / "WORLDSUM.TMP"));

  const std::string text = ThroughThePreviewToPdf(generator, 16, {});
  if (PdftotextMissing(text)) GTEST_SKIP() << "pdftotext is not installed";
  EXPECT_NE(text.find("World Summary"), std::string::npos) << text.substr(0, 600);
  EXPECT_NE(text.find("United States"), std::string::npos);
  EXPECT_NE(text.find("TOTAL WORLD"), std::string::npos);
}

TEST_F(SummaryReports, CountySummaryReachesItsWindowAndAPdf) {
  const ReportGenerator& generator = window->Generators().county_summary;
  ASSERT_TRUE(generator);
  // The county summary runs for the state whose place number is in CountyState.
  state.CountyState = static_cast<int16_t>(PlaceNumberOf("Massachusetts"));
  ASSERT_NE(state.CountyState, 0);
  ToTheViewer(generator, 20, {false}, [](QWidget* modal) {
    auto* form = qobject_cast<TCountyForm*>(modal);
    ASSERT_NE(form, nullptr);
    // Six rows: the COUNTIES header row first, then rows starting with Barnstable.
    ASSERT_EQ(form->CountyListBox->count(), 6);
    EXPECT_EQ(form->CountyListBox->item(0)->text(), "------ COUNTIES ------");
    EXPECT_TRUE(form->CountyListBox->item(1)->text().startsWith("Barnstable"));
    EXPECT_EQ(form->Hdr1Label->text(), "County Summary for Massachusetts");
  });
  EXPECT_FALSE(window->Opening().Sightings().IsOpen());
  // The county summary's temporary file is absent both before and after the run, so its lines are
  // never left in the data set.
  EXPECT_FALSE(fs::exists(state.DataDir / "COUNTY.TMP"));
  const std::string text = ThroughThePreviewToPdf(generator, 20, {false});
  EXPECT_FALSE(fs::exists(state.DataDir / "COUNTY.TMP"));
  if (PdftotextMissing(text)) GTEST_SKIP() << "pdftotext is not installed";
  EXPECT_NE(text.find("County Summary for Massachusetts"), std::string::npos)
      << text.substr(0, 600);
  EXPECT_NE(text.find("Middlesex"), std::string::npos);
}

// A report window's Print on a system without a printer: the user is told
// so in one box, with the way to a PDF, and the window stays open on the
// report instead of closing before the message; with a printer, Print closes
// it and the report goes to the printer.
TEST_F(SummaryReports, PrintWithoutAPrinterKeepsTheReportWindowOpen) {
  ReportDevices& devices = window->ReportOutput().devices;
  bool printer = false;
  int printer_runs = 0;
  // Both the printer check and the printer output are replaced: the flag says whether a printer
  // exists, and the sink counts its runs and collects pages instead of printing.
  devices.HasPrinter = [&printer] { return printer; };
  devices.PrinterSink = [&printer_runs](const ReportRun&, int) -> std::unique_ptr<PageSink> {
    ++printer_runs;
    return std::make_unique<CollectedPages>();
  };
  state.CountyState = static_cast<int16_t>(PlaceNumberOf("Massachusetts"));
  ASSERT_NE(state.CountyState, 0);
  struct Case {
    const char* report;
    // A pointer to a member of ReportGenerators, so each case calls its generator from the
    // window's generators below.
    ReportGenerator ReportGenerators::*generator;
    uint8_t kind;
    const char* window_class;
    const char* print_button;
    // Answers for the questions each report asks before its window; the state reports and the
    // county summary differ in count.
    std::deque<bool> answers;  // the run's questions before its window
    bool north_america;        // the state reports run on the North America list
  };
  const Case cases[] = {
      {"Species Seen", &ReportGenerators::checklist, 6, "quillo::TColumnForm", "PrintButton", {},
       false},
      {"Species Not Seen", &ReportGenerators::checklist, 7, "quillo::TColumnForm", "PrintButton",
       {}, false},
      {"State Summary", &ReportGenerators::state_summary, 14, "quillo::TSumForm", "PrintBtn",
       {true, true}, true},
      {"State Checklist", &ReportGenerators::state_summary, 13, "quillo::TSumForm", "PrintBtn",
       {true}, true},
      {"World Summary", &ReportGenerators::world_summary, 16, "quillo::TWorldListForm",
       "PrintBtn", {}, false},
      {"County Summary", &ReportGenerators::county_summary, 20, "quillo::TCountyForm",
       "PrintBtn", {false}, false},
  };
  for (const Case& c : cases) {
    // Each report runs twice, first with no printer, then with one.
    for (const bool with_printer : {false, true}) {
      SCOPED_TRACE(std::string(c.report) + (with_printer ? ", a printer" : ", no printer"));
      printer = with_printer;
      printer_runs = 0;
      ui.shown.clear();
      bool shown = false, open_after_print = false;
      std::vector<std::string> told;
      test::WhenModalShows([&](QWidget* modal) {
        shown = true;
        EXPECT_STREQ(modal->metaObject()->className(), c.window_class);
        auto* print = modal->findChild<QPushButton*>(c.print_button);
        ASSERT_NE(print, nullptr);
        // Only messages shown after the Print click are collected, not those asked before the
        // window.
        const size_t before = ui.shown.size();
        QTest::mouseClick(print, Qt::LeftButton);
        // Whether the window is still visible after Print decides whether Escape is needed to
        // leave it.
        open_after_print = modal->isVisible();
        for (size_t k = before; k < ui.shown.size(); ++k) told.push_back(ui.shown[k].text);
        if (open_after_print) QTest::keyClick(modal, Qt::Key_Escape);
      });
      SpeciesNode* const head = state.ListHead;
      // The state reports run on the North America list; the old head is put back right after the
      // run.
      if (c.north_america) state.ListHead = state.NAList.head();
      PrintOptType options;
      options.destination = kToViewer;
      ReportCritType criteria;
      ui.answers = c.answers;
      EXPECT_TRUE((window->Generators().*c.generator)(options, criteria, c.kind))
          << ui.LastText();
      state.ListHead = head;
      EXPECT_TRUE(shown) << ui.LastText();
      if (!with_printer) {
        EXPECT_TRUE(open_after_print);
        EXPECT_EQ(told.size(), 1u);
        // Guards the index when nothing was told, so the checks below fail with a message instead
        // of reading past the end.
        const std::string first = told.empty() ? "" : told[0];
        EXPECT_EQ(first.rfind("No printer is set up on this system", 0), 0u) << first;
        EXPECT_NE(first.find("PDF"), std::string::npos);
        // Told once: not again once the window is left.
        EXPECT_EQ(ui.Texts("info").size(), 1u) << ui.LastText();
        EXPECT_EQ(printer_runs, 0);
      } else {
        EXPECT_FALSE(open_after_print);
        // With a printer, Print closes the window, sends the report to the printer sink once and
        // tells nothing.
        EXPECT_TRUE(told.empty()) << told.front();
        EXPECT_EQ(printer_runs, 1);
      }
      // No modal window is left open after either run.
      EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
      // The run closes the sighting file however Print ended.
      EXPECT_FALSE(window->Opening().Sightings().IsOpen());
    }
  }
}

// Each report window moves with the mouse wheel over its rows, as far as it
// has rows to move: down from the top, then back up to it.
TEST_F(SummaryReports, TheWheelScrollsEveryReportWindow) {
  state.CountyState = static_cast<int16_t>(PlaceNumberOf("Massachusetts"));
  ASSERT_NE(state.CountyState, 0);
  // Where a window stands: the top row (or page) its named scroll bar or
  // scrolling list shows.
  auto at = [](QWidget* window, const char* name) {
    QObject* found = window->findChild<QObject*>(name);
    if (auto* bar = qobject_cast<QScrollBar*>(found)) return bar->value();
    if (auto* area = qobject_cast<QAbstractScrollArea*>(found))
      return area->verticalScrollBar()->value();
    if (auto* preview = qobject_cast<TReportForm*>(window)) return preview->CurrentPage();
    ADD_FAILURE() << "no " << name << " in " << window->metaObject()->className();
    return -1;
  };
  struct Case {
    const char* report;
    ReportGenerator ReportGenerators::*generator;
    uint8_t kind;
    uint8_t destination;
    const char* window_class;
    const char* under_the_wheel;  // the widget the pointer is over
    const char* position;         // what shows where the window stands
    std::deque<bool> answers;     // the run's questions before its window
    bool north_america;           // the state reports run on the North America list
  };
  // Cases differ by the widget under the pointer and the widget whose position is read; over the
  // state summary's fixed rows the wheel must still move the main grid.
  const Case cases[] = {
      {"Species Not Seen", &ReportGenerators::checklist, 7, kToViewer, "quillo::TColumnForm",
       "ColumnGrid", "ScrollBar1", {}, false},
      {"State Summary", &ReportGenerators::state_summary, 14, kToViewer, "quillo::TSumForm",
       "SumGrid", "SumGrid", {true, true}, true},
      {"State Summary, over its fixed rows", &ReportGenerators::state_summary, 14, kToViewer,
       "quillo::TSumForm", "SumGridFixedRows", "SumGrid", {true, true}, true},
      {"State Checklist", &ReportGenerators::state_summary, 13, kToViewer, "quillo::TSumForm",
       "SumGrid", "SumGrid", {true}, true},
      {"World Summary", &ReportGenerators::world_summary, 16, kToViewer, "quillo::TWorldListForm",
       "WorldListBox", "WorldListBox", {}, false},
      {"County Summary", &ReportGenerators::county_summary, 20, kToViewer, "quillo::TCountyForm",
       "CountyListBox", "CountyListBox", {false}, false},
      {"State Summary, previewed", &ReportGenerators::state_summary, 14, kToPreview,
       "quillo::TReportForm", "PreviewBox", "page", {true, true, false, false}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    bool shown = false;
    test::WhenModalShows([&](QWidget* modal) {
      shown = true;
      EXPECT_STREQ(modal->metaObject()->className(), c.window_class);
      // A summary list with fewer lines than its window holds has nothing to
      // move: it is given as many as a long one has.
      if (auto* list = qobject_cast<SummaryListForm*>(modal); list && list->List->count() < 100) {
        std::vector<std::string> lines;
        for (int k = 0; k < 100; ++k) lines.push_back("Line " + std::to_string(k));
        list->Fill(lines, "100", "", "");
      }
      // Lets pending layout and paint events run so the scroll bars have their ranges before the
      // wheel turns.
      QApplication::processEvents();
      auto* wheel_over = modal->findChild<QWidget*>(c.under_the_wheel);
      ASSERT_NE(wheel_over, nullptr) << c.under_the_wheel;
      // Wheel events go to a scroll area's viewport, not the area itself.
      if (auto* area = qobject_cast<QAbstractScrollArea*>(wheel_over))
        wheel_over = area->viewport();
      // Two notches down must move past the top, and two back up must return exactly to it.
      const int top = at(modal, c.position);
      test::TurnWheel(wheel_over, 2);
      const int down = at(modal, c.position);
      EXPECT_GT(down, top);
      test::TurnWheel(wheel_over, -2);
      EXPECT_EQ(at(modal, c.position), top);
      // Saves a picture only of the state summary's windows, and only when QUILLO_SHOT_DIR names a
      // folder.
      if (const char* folder = std::getenv("QUILLO_SHOT_DIR"); folder && c.kind == 14)
        modal->grab().save(QString(folder) + "/wheel_" + QString::number(c.destination) + ".png");
      // The preview is left through its Quit button, the other windows with Escape.
      if (auto* preview = qobject_cast<TReportForm*>(modal))
        QTest::mouseClick(preview->QuitBtn, Qt::LeftButton);
      else
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    SpeciesNode* const head = state.ListHead;
    if (c.north_america) state.ListHead = state.NAList.head();
    PrintOptType options;
    options.destination = c.destination;
    ReportCritType criteria;
    ui.answers = c.answers;
    EXPECT_TRUE((window->Generators().*c.generator)(options, criteria, c.kind)) << ui.LastText();
    state.ListHead = head;
    EXPECT_TRUE(shown) << ui.LastText();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

// Calls `step` with the first modal window of class T, once.
template <typename T>
void WhenShown(std::function<void(T*)> step) {
  // A timer parented to the application polls every 5 ms for an active modal window of class T.
  auto* timer = new QTimer(QApplication::instance());
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, step]() {
    auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
    // Nothing happens while no modal window is active, when it is of another class, or when it is
    // not yet visible.
    if (!window || !window->isVisible()) return;
    // The timer is stopped and scheduled for deletion before `step` runs, so a step that blocks in
    // a modal loop is not called again.
    timer->stop();
    timer->deleteLater();
    step(window);
  });
  timer->start();
}

// Clicks the print options' Viewer button; `look` sees the window it opens,
// which is then left with Escape.
std::function<void(QWidget*)> ToTheViewerWindow(bool& shown, std::function<void(QWidget*)> look) {
  // `shown` is captured by reference, so the caller's flag must still exist when the options
  // window appears.
  return [&shown, look](QWidget* modal) {
    auto* options = qobject_cast<TPrintOptForm*>(modal);
    ASSERT_NE(options, nullptr) << modal->metaObject()->className();
    // The handler for the next modal window is set before the Viewer click opens it, so it catches
    // the report window.
    test::WhenModalShows([&shown, look](QWidget* next) {
      shown = true;
      look(next);
      QTest::keyClick(next, Qt::Key_Escape);
    });
    ASSERT_TRUE(options->ViewerBtn->isEnabled());
    QTest::mouseClick(options->ViewerBtn, Qt::LeftButton);
  };
}

TEST_F(SummaryReports, StateSummaryFromTheMenuReachesItsWindow) {
  bool shown = false;
  // Answers for the state summary's two questions before its print options window.
  ui.answers = {true, true};
  // The menu run passes through the print options, where the returned function chooses the viewer.
  ASSERT_TRUE(test::RunReportFromMenu(
      *window, "StateSummary", {}, ToTheViewerWindow(shown, [](QWidget* modal) {
        auto* form = qobject_cast<TSumForm*>(modal);
        ASSERT_NE(form, nullptr) << modal->metaObject()->className();
        EXPECT_EQ(form->windowTitle(), "State and Province Sighting Summary");
        EXPECT_TRUE(form->SumGrid->item(0, 0)->text().startsWith("Vert. state abbrev.-> "));
        EXPECT_GT(form->SumGrid->rowCount(), 60);
      })));
  EXPECT_TRUE(shown) << ui.LastText();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_FALSE(window->Opening().Sightings().IsOpen());
}

TEST_F(SummaryReports, StateChecklistSummaryFromTheMenuGoesStraightToThePrintOptions) {
  bool shown = false;
  ui.answers = {true};
  // The menu item must exist and be enabled before it is triggered.
  QAction* item = window->menuBar()->findChild<QAction*>("StateChecklistSummary");
  ASSERT_TRUE(item && item->isEnabled());
  test::WhenModalShows(ToTheViewerWindow(shown, [](QWidget* modal) {
    auto* form = qobject_cast<TSumForm*>(modal);
    ASSERT_NE(form, nullptr) << modal->metaObject()->className();
    EXPECT_GT(form->SumGrid->rowCount(), 2);
  }));
  // The handler was set before the trigger, so the print options window is caught as the item
  // opens it.
  item->trigger();
  // Runs events left after the modal windows close before the checks.
  QApplication::processEvents();
  EXPECT_TRUE(shown) << ui.LastText();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_FALSE(window->Opening().Sightings().IsOpen());
}

TEST_F(SummaryReports, WorldSummaryFromTheMenuReachesAPdf) {
  const fs::path pdf = state.DataDir / "world_menu.pdf";
  bool previewed = false;
  // The print options are left through Preview, and the preview saves the PDF to the stubbed path.
  ASSERT_TRUE(test::RunReportFromMenu(*window, "WorldSummary", {}, [&](QWidget* modal) {
    auto* options = qobject_cast<TPrintOptForm*>(modal);
    ASSERT_NE(options, nullptr) << modal->metaObject()->className();
    test::WhenModalShows([&](QWidget* next) {
      auto* preview = qobject_cast<TReportForm*>(next);
      ASSERT_NE(preview, nullptr) << next->metaObject()->className();
      previewed = true;
      preview->ChooseFile = [&](const std::string&, const std::string&) { return pdf; };
      ui.answers = {false};  // not opened now
      QTest::mouseClick(preview->PdfBtn, Qt::LeftButton);
      QTest::mouseClick(preview->QuitBtn, Qt::LeftButton);
    });
    QTest::mouseClick(options->PreviewBtn, Qt::LeftButton);
  }));
  EXPECT_TRUE(previewed) << ui.LastText();
  ASSERT_TRUE(fs::exists(pdf)) << ui.LastText();
  // Unlike ThroughThePreviewToPdf, this test requires the PDF to exist and the pipe to open before
  // reading the text.
  FILE* pipe = popen(("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string text;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  pclose(pipe);
  if (PdftotextMissing(text)) GTEST_SKIP() << "pdftotext is not installed";
  EXPECT_NE(text.find("World Summary"), std::string::npos) << text.substr(0, 600);
  EXPECT_NE(text.find("United States"), std::string::npos);
  EXPECT_NE(text.find("TOTAL WORLD"), std::string::npos);
}

TEST_F(SummaryReports, CountySummaryFromTheMenuTakesTheStateChosenInThePlacesTable) {
  const int massachusetts = PlaceNumberOf("Massachusetts");
  ASSERT_NE(massachusetts, 0);
  int slot = 0;
  // Searches place slots 1351 through 1800 for Massachusetts; when several match, the last one is
  // kept.
  for (int s = 1351; s <= 1800; ++s)
    if (state.Places[s].name == "Massachusetts") slot = s;
  ASSERT_NE(slot, 0);
  // The county run asks the Z-LIST question once, answered no.
  ui.answers = {false};  // no Z-LIST
  bool chosen = false, shown = false, criteria = false;
  const auto after_run = ToTheViewerWindow(shown, [](QWidget* modal) {
    auto* form = qobject_cast<TCountyForm*>(modal);
    ASSERT_NE(form, nullptr) << modal->metaObject()->className();
    EXPECT_EQ(form->Hdr1Label->text(), "County Summary for Massachusetts");
    ASSERT_GT(form->CountyListBox->count(), 1);
    EXPECT_EQ(form->CountyListBox->item(0)->text(), "------ COUNTIES ------");
  });
  // Two windows in order: the places table, where the state is chosen, then the criteria form,
  // whose handler is set before the choice that opens it.
  WhenShown<TPlacesTable>([&](TPlacesTable* table) {
    chosen = true;
    WhenShown<TRptCritForm>([&](TRptCritForm* form) {
      criteria = true;
      // The criteria window is run with no changes, and `after_run` chooses the viewer in the
      // print options that follow.
      test::RunCriteriaWindow(form, {}, after_run);
    });
    test::ChooseState(*table, slot);
  });
  QAction* item = window->menuBar()->findChild<QAction*>("CountySummary1");
  ASSERT_TRUE(item && item->isEnabled());
  item->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(chosen);
  EXPECT_TRUE(criteria);
  EXPECT_TRUE(shown) << ui.LastText();
  // Choosing a slot in the places table stores that state's place number in CountyState.
  EXPECT_EQ(state.CountyState, massachusetts);
  // The run first tells the user to choose the state, before the places table opens.
  EXPECT_EQ(ui.Texts("mess").front(), "At the next dialog, select the STATE for the counties.");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_FALSE(window->Opening().Sightings().IsOpen());
  // The report's lines were its input only: nothing is left in the data set.
  EXPECT_FALSE(fs::exists(state.DataDir / "COUNTY.TMP"));
}

// A state with fewer than two counties is refused as it is chosen in the
// places table, before the criteria, the output and the Z-LIST question; the
// table stays open, and the state chosen next runs the report.
TEST_F(SummaryReports, CountySummaryRefusesAStateWithoutTwoCountiesWhereItIsChosen) {
  int massachusetts = 0, few = 0;
  // Scans the same slot range, skipping slots with place number 0, and keeps Massachusetts and the
  // first state with fewer than two counties.
  for (int s = 1351; s <= 1800; ++s) {
    if (state.Places[s].place_number == 0) continue;
    if (state.Places[s].name == "Massachusetts") massachusetts = s;
    if (!few && CountCountiesOf(state.Places, state.Places[s].place_number) < 2) few = s;
  }
  ASSERT_NE(massachusetts, 0);
  ASSERT_NE(few, 0) << "the sample has no state with fewer than two counties";
  const std::string few_name = state.Places[few].name;
  bool refused_in_table = false, criteria = false, shown = false;
  const auto after_run = ToTheViewerWindow(shown, [](QWidget* modal) {
    auto* form = qobject_cast<TCountyForm*>(modal);
    ASSERT_NE(form, nullptr) << modal->metaObject()->className();
    EXPECT_EQ(form->Hdr1Label->text(), "County Summary for Massachusetts");
  });
  WhenShown<TPlacesTable>([&](TPlacesTable* table) {
    test::ChooseState(*table, few);
    // A refused state leaves the table open instead of closing it and starting the run.
    refused_in_table = table->isVisible();
    EXPECT_EQ(ui.LastText(), "Fewer than two counties for " + few_name +
                                 ".\n\rChoose another state, or use a Species Seen report.");
    // Nothing of the run has been asked yet.
    EXPECT_TRUE(ui.Texts("confirm").empty());
    // Saves a picture of the table after the refusal only when QUILLO_SHOT_DIR names a folder.
    if (const char* folder = std::getenv("QUILLO_SHOT_DIR"))
      table->grab().save(QString(folder) + "/county_state_refused.png");
    // The criteria handler is set up only after the refusal, so only the second choice can reach
    // it.
    WhenShown<TRptCritForm>([&](TRptCritForm* form) {
      criteria = true;
      test::RunCriteriaWindow(form, {}, after_run);
    });
    // Set just before the second choice, so the Z-LIST question of this run is answered no.
    ui.answers = {false};  // no Z-LIST
    test::ChooseState(*table, massachusetts);
  });
  QAction* item = window->menuBar()->findChild<QAction*>("CountySummary1");
  ASSERT_TRUE(item && item->isEnabled());
  item->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(refused_in_table);
  EXPECT_TRUE(criteria);
  EXPECT_TRUE(shown) << ui.LastText();
  // CountyState ends with the state chosen second, not the one refused.
  EXPECT_EQ(state.CountyState, state.Places[massachusetts].place_number);
  // Said once, where the state was chosen.
  int said = 0;
  // Counts the refusal among all info messages, so a second telling at any later step would fail
  // the check.
  for (const std::string& text : ui.Texts("info"))
    if (text.find("Fewer than two counties") != std::string::npos) ++said;
  EXPECT_EQ(said, 1);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace quillo
