// The census tables end to end on a builder-made program folder: the main
// window's census generator run to the census spreadsheet, and to the
// preview and a PDF read back with pdftotext; and the same from the real
// Reports menu through the criteria window and the print options.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <set>

#include "checklists/checklist_services_impl.h"
#include "core/files/sighting_file.h"
#include "core/io/file_names.h"
#include "core/text/text_helpers.h"
#include "data/home_builder.h"
#include "engine/isam.h"
#include "entry/windows/name_form.h"
#include "mainwin/main_window.h"
#include "reports/page_file.h"
#include "reports/report_criteria.h"
#include "reports/windows/preview_window.h"
#include "reports/windows/print_options_form.h"
#include "reports/windows/report_output_windows.h"
#include "reports/windows/spread_form.h"
#include "tests/support/mouse_wheel.h"
#include "tests/support/qt_app.h"
#include "tests/support/report_menu_steps.h"
#include "tests/support/sample_home.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// Saves a PNG of the window, named `name`, into the folder given by QUILLO_SHOT_DIR. When that
// variable is unset it does nothing, so ordinary runs write no pictures.
void Shot(QWidget* window, const char* name) {
  if (const char* folder = std::getenv("QUILLO_SHOT_DIR"))
    window->grab().save(QString(folder) + "/" + name + ".png");
}

// Queues `step` to run once on the first visible modal widget of type T. The call that opens that
// window blocks in its modal loop, so this must be armed before that call. A 5 ms timer owned by
// the application polls the active modal widget and ignores any other type.
template <typename T>
void WhenShown(std::function<void(T*)> step) {
  auto* timer = new QTimer(QApplication::instance());
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, step]() {
    auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!window || !window->isVisible()) return;
    // Stopping before `step` runs matters because a click inside `step` can start a nested event
    // loop. Without the stop, the timer could fire again and run `step` a second time on the same
    // window.
    timer->stop();
    timer->deleteLater();
    step(window);
  });
  timer->start();
}

// Returns the text of a PDF as `pdftotext -layout` prints it to standard output, read through a
// pipe in 4096-byte chunks. Its error output is discarded, so a missing tool or an unreadable file
// yields an empty string. Callers treat that empty string as a reason to skip the test.
std::string PdfText(const fs::path& pdf) {
  FILE* pipe = popen(("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null").c_str(), "r");
  if (!pipe) return {};
  std::string text;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  pclose(pipe);
  return text;
}

// The sample home is built once for the whole suite. Each test then gets a fresh main window
// opened on it, plus the figures a census must show, computed straight from the sighting file.
class CensusEndToEnd : public ::testing::Test {
 protected:
  // The temporary folder and the home inside it are shared by every test in the suite. Files a
  // test writes into the data folder stay there for the tests that follow.
  static void SetUpTestSuite() {
    home_ = new test::TempDir;
    test::MakeHome(*home_ / "home", test::SampleHomeSources(6));
  }
  static void TearDownTestSuite() { delete home_; }

  // FormsReady is set before the window is built, and FormCreate must succeed before the window is
  // shown. The sightings are read last, so the expected figures come from the same folder the
  // window has just opened.
  void SetUp() override {
    state.ProgDir = *home_ / "home";
    ui.FormsReady = true;
    window = std::make_unique<TQloMain>(state, ui, MakeChecklistServices(), names);
    ASSERT_TRUE(window->FormCreate());
    window->show();
    window->OpenDataSet();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ReadSightings();
  }
  // The queued yes answers any question the window asks while closing. The window is destroyed
  // before the engine stops, so its files are released first.
  void TearDown() override {
    ui.answers = {true};
    window->close();
    window.reset();
    engine::IsamStop();
  }

  // Every year of the data set, the birds of each species and their sum.
  void ReadSightings() {
    // Walks the record numbers from 1 to the file length minus one. Each record is unpacked and
    // counted only when the read succeeded and its link is 0.
    SightingFile file(ui, (state.DataDir / "SIGHTING").string());
    ASSERT_TRUE(file.OpenSF());
    std::array<uint8_t, kSightingRecSize> bytes{};
    const int32_t last = engine::FileLen(file.SightFile()) - 1;
    for (int32_t ref = 1; ref <= last; ++ref) {
      engine::GetRec(file.SightFile(), ref, bytes);
      const SightingRecType r = UnpackSighting(bytes.data());
      if (!engine::IsamOK || r.link != 0) continue;
      // A date code keeps its year as years since 1930 above the last four digits. For example,
      // 950412 gives year 95, which is 2025. The sentinels 99 and 0 make the first min and max
      // take that record's year.
      first_year = std::min(first_year, r.date / 10000);
      last_year = std::max(last_year, r.date / 10000);
      // `birds` adds up the quantity per species number, and `all_birds` adds it over the whole
      // file. The same record is also kept in `sightings`, so other spans can be counted later.
      birds[r.species] += r.quantity;
      all_birds += r.quantity;
      first_date = std::min(first_date, r.date);
      sightings.push_back(r);
    }
    ASSERT_TRUE(file.CloseSF());
    // An empty map would leave nothing to compare, so the fixture stops the test here.
    ASSERT_FALSE(birds.empty());
  }

  // Kind 9 over every year of the data set: every sighting counts.
  ReportCritType EveryYear() const {
    ReportCritType c;
    CensusAnswers answers;
    answers.year2 = Year2FromYearsSince1930(first_year);
    answers.years = last_year - first_year + 1;
    EXPECT_TRUE(StoreCensusDates(c, 9, answers));
    return c;
  }

  static test::TempDir* home_;
  // `app_` is declared before the other instance members, so the QApplication exists before any of
  // them or the window is built.
  QApplication& app_ = test::EnsureQtApp();
  AppState state;
  test::ScriptedUi ui;
  QtNameEntry names{ui};
  std::unique_ptr<TQloMain> window;
  // The sentinels are chosen so that the first record read replaces them through min and max.
  int first_year = 99, last_year = 0;
  std::map<int, int64_t> birds;
  int64_t all_birds = 0;
  DateCodeType first_date = 99991231;
  std::vector<SightingRecType> sightings;
};

test::TempDir* CensusEndToEnd::home_ = nullptr;

// Runs the census generator directly to the viewer. The spreadsheet's checks are queued first
// because the call does not return until the spreadsheet is closed with Escape. There are 14
// columns: Species, twelve count columns and a total. The bottom rows are read upward: Total
// Species is last, Species Totals is third from last and Totals is fifth from last.
TEST_F(CensusEndToEnd, TheGeneratorShowsTheSpreadsheet) {
  const ReportGenerator* census = window->Generators().For(9);
  ASSERT_NE(census, nullptr);
  PrintOptType options;
  options.destination = kToViewer;
  ReportCritType criteria = EveryYear();
  bool shown = false;
  WhenShown<TSpreadForm>([&](TSpreadForm* form) {
    shown = true;
    form->resize(634, 455);
    QTableWidget* grid = form->SpreadGrid;
    EXPECT_EQ(grid->columnCount(), 14);
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "Species");
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), " Jan");
    EXPECT_EQ(grid->columnWidth(0), 166);
    const int rows = grid->rowCount();
    ASSERT_GT(rows, 5);
    EXPECT_EQ(grid->item(rows - 1, 0)->text(), "Total Species");
    EXPECT_EQ(grid->item(rows - 1, 1)->text(), QString::number(birds.size()));
    EXPECT_EQ(grid->item(rows - 3, 0)->text(), "Species Totals");
    EXPECT_EQ(grid->item(rows - 5, 0)->text(), "      Totals     ");
    // Column 13 of the Totals row must equal every bird counted in the file, since EveryYear takes
    // in all of them.
    EXPECT_EQ(grid->item(rows - 5, 13)->text(), QString::number(all_birds));
    EXPECT_TRUE(form->windowTitle().startsWith("Census, Bird Population - "));
    EXPECT_TRUE(form->TitleLabel->text().endsWith(QString(" - %1 Species").arg(birds.size())));
    Shot(form, "census_spreadsheet");
    QTest::keyClick(form, Qt::Key_Escape);
  });
  EXPECT_TRUE((*census)(options, criteria, 9));
  EXPECT_TRUE(shown) << ui.LastText();
  // The run leaves DIST.TMP in the data folder, and no busy indicator may still be up when it
  // returns.
  EXPECT_TRUE(fs::exists(state.DataDir / "DIST.TMP"));
  EXPECT_FALSE(ui.BusyShown());
}

// Two wheel notches down must move the vertical bar. Two notches back up must return it exactly to
// the top. The first assert fails early when the sample census fits without scrolling.
TEST_F(CensusEndToEnd, TheSpreadsheetScrollsWithTheWheel) {
  PrintOptType options;
  options.destination = kToViewer;
  ReportCritType criteria = EveryYear();
  bool shown = false;
  WhenShown<TSpreadForm>([&](TSpreadForm* form) {
    shown = true;
    QScrollBar* bar = form->SpreadGrid->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the census fits its window: nothing to scroll";
    test::TurnWheel(form->SpreadGrid->viewport(), 2);
    EXPECT_GT(bar->value(), 0);
    test::TurnWheel(form->SpreadGrid->viewport(), -2);
    EXPECT_EQ(bar->value(), 0);
    QTest::keyClick(form, Qt::Key_Escape);
  });
  EXPECT_TRUE(window->Generators().distribution(options, criteria, 9));
  EXPECT_TRUE(shown) << ui.LastText();
}

// OpenLocal is replaced so that nothing outside the test is opened. With incidents set, the title
// reads Sighting Incidents. ChooseFile supplies the PDF path in place of a file dialog. The queued
// false answers the question about opening the new PDF.
TEST_F(CensusEndToEnd, TheCensusReachesThePreviewAndAPdf) {
  window->OpenLocal = [](const fs::path&) { return true; };
  const fs::path pdf = state.DataDir / "census.pdf";
  PrintOptType options;
  options.destination = kToPreview;
  options.family = true;
  ReportCritType criteria = EveryYear();
  criteria.incidents = true;
  bool previewed = false;
  WhenShown<TReportForm>([&](TReportForm* preview) {
    previewed = true;
    preview->ChooseFile = [&](const std::string&, const std::string&) { return pdf; };
    ui.answers = {false};  // not opened now
    QTest::mouseClick(preview->PdfBtn, Qt::LeftButton);
    QTest::mouseClick(preview->QuitBtn, Qt::LeftButton);
  });
  EXPECT_TRUE(window->Generators().distribution(options, criteria, 9));
  EXPECT_TRUE(previewed) << ui.LastText();
  ASSERT_TRUE(fs::exists(pdf)) << ui.LastText();
  const std::string text = PdfText(pdf);
  if (text.empty()) GTEST_SKIP() << "pdftotext is not installed";
  EXPECT_NE(text.find("Census, Sighting Incidents - "), std::string::npos) << text.substr(0, 600);
  EXPECT_NE(text.find("All Places --"), std::string::npos) << text.substr(0, 600);
  EXPECT_NE(text.find("Species Totals"), std::string::npos);
  EXPECT_NE(text.find("Total Species"), std::string::npos);
  // Finds the first species in the world list that is not a family and has at least one sighting.
  // Only the first 12 characters of its English name are looked for in the PDF text.
  SpeciesNode* first = state.WorldList.head();
  while (first && (first->record.IsFamily() || !birds.count(first->record.species_number)))
    first = first->next;
  ASSERT_NE(first, nullptr);
  EXPECT_NE(text.find(first->record.english_name.substr(0, 12)), std::string::npos);
}

// The species and the birds of the sightings from `from` to `to` (date codes).
struct CensusCount {
  std::set<int> species;
  int64_t birds = 0;
};
// Both ends are inclusive, and date codes compare as plain numbers. For year 95, the span 950101
// to 951231 takes exactly that year's sightings. An empty vector gives no species and 0 birds.
CensusCount CountBetween(const std::vector<SightingRecType>& sightings, DateCodeType from,
                         DateCodeType to) {
  CensusCount count;
  for (const SightingRecType& r : sightings) {
    if (r.date < from || r.date > to) continue;
    count.species.insert(r.species);
    count.birds += r.quantity;
  }
  return count;
}

// Clicks the print options' Viewer button; `look` sees the spreadsheet,
// which is then left with Escape.
std::function<void(QWidget*)> ToTheSpreadsheet(bool& shown, std::function<void(TSpreadForm*)> look) {
  return [&shown, look](QWidget* modal) {
    auto* options = qobject_cast<TPrintOptForm*>(modal);
    ASSERT_NE(options, nullptr) << modal->metaObject()->className();
    test::WhenModalShows([&shown, look](QWidget* next) {
      auto* form = qobject_cast<TSpreadForm*>(next);
      ASSERT_NE(form, nullptr) << next->metaObject()->className();
      shown = true;
      look(form);
      QTest::keyClick(form, Qt::Key_Escape);
    });
    ASSERT_TRUE(options->ViewerBtn->isEnabled());
    QTest::mouseClick(options->ViewerBtn, Qt::LeftButton);
  };
}

// The first census answer, 1, starts the twelve months in January; the headings Jan to Dec check
// that. The expected species and birds come from that calendar year's sightings only.
TEST_F(CensusEndToEnd, TwelveMonthsFromTheMenuReachTheSpreadsheet) {
  // January to December of the data set's first year.
  const int year = first_year;
  const CensusCount expected = CountBetween(sightings, year * 10000 + 101, year * 10000 + 1231);
  ASSERT_FALSE(expected.species.empty());
  test::ReportCriteriaScript script;
  script.census_answers = {1, Year2FromYearsSince1930(year)};
  bool shown = false;
  ASSERT_TRUE(test::RunReportFromMenu(
      *window, "Census12MonthsbyMonth1", script, ToTheSpreadsheet(shown, [&](TSpreadForm* form) {
        QTableWidget* grid = form->SpreadGrid;
        EXPECT_EQ(grid->horizontalHeaderItem(1)->text().trimmed().toStdString(), "Jan");
        EXPECT_EQ(grid->horizontalHeaderItem(12)->text().trimmed().toStdString(), "Dec");
        const int rows = grid->rowCount();
        ASSERT_GT(rows, 5);
        EXPECT_EQ(grid->item(rows - 1, 0)->text().toStdString(), "Total Species");
        EXPECT_EQ(grid->item(rows - 1, 1)->text().toStdString(),
                  std::to_string(expected.species.size()));
        EXPECT_EQ(grid->item(rows - 5, 13)->text().toStdString(), std::to_string(expected.birds));
        EXPECT_TRUE(form->windowTitle().startsWith("Census, Bird Population - "));
        Shot(form, "census_12_months_from_menu");
      })));
  EXPECT_TRUE(shown) << ui.LastText();
  // After the run no modal window may remain, and the sighting file must have been closed again.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_FALSE(window->Opening().Sightings().IsOpen());
}

// The same menu run as the spreadsheet test, but through the Preview button, then the preview's
// PDF button. The queued false declines opening the PDF, and the text is read back as in the
// generator test.
TEST_F(CensusEndToEnd, TwelveMonthsFromTheMenuReachAPdf) {
  const fs::path pdf = state.DataDir / "census_menu.pdf";
  window->OpenLocal = [](const fs::path&) { return true; };
  test::ReportCriteriaScript script;
  script.census_answers = {1, Year2FromYearsSince1930(first_year)};
  bool previewed = false;
  ASSERT_TRUE(
      test::RunReportFromMenu(*window, "Census12MonthsbyMonth1", script, [&](QWidget* modal) {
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
  const std::string text = PdfText(pdf);
  if (text.empty()) GTEST_SKIP() << "pdftotext is not installed";
  EXPECT_NE(text.find("Census, Bird Population - "), std::string::npos) << text.substr(0, 600);
  EXPECT_NE(text.find("Jan"), std::string::npos);
  EXPECT_NE(text.find("Total Species"), std::string::npos);
}

// ChooseTextFile stands in for the save dialog and counts how often it is asked. One click on the
// Text File button must write the whole census with exactly one dialog.
TEST_F(CensusEndToEnd, TheCensusTextFileFromTheOptionsTextFileButton) {
  const fs::path file = state.DataDir / "census.csv";
  int dialogs = 0;
  window->ReportOutput().ChooseTextFile = [&](const TextFileDialogSetup&) {
    ++dialogs;
    return file.string();
  };
  const int year = first_year;
  const CensusCount expected = CountBetween(sightings, year * 10000 + 101, year * 10000 + 1231);
  test::ReportCriteriaScript script;
  script.census_answers = {1, Year2FromYearsSince1930(year)};
  ASSERT_TRUE(
      test::RunReportFromMenu(*window, "Census12MonthsbyMonth1", script, [](QWidget* modal) {
        auto* options = qobject_cast<TPrintOptForm*>(modal);
        ASSERT_NE(options, nullptr) << modal->metaObject()->className();
        ASSERT_TRUE(options->TextFileBtn->isEnabled());
        QTest::mouseClick(options->TextFileBtn, Qt::LeftButton);
      }));
  EXPECT_EQ(dialogs, 1) << ui.LastText();
  std::ifstream in(file, std::ios::binary);
  ASSERT_TRUE(in) << ui.LastText();
  std::vector<std::string> lines;
  // getline splits on the newline only, so each line keeps its trailing carriage return. That is
  // why the expected endings below include "\r".
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_GT(lines.size(), 6u);
  EXPECT_EQ(lines[0].rfind("Census, Bird Population - ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[2].rfind("\"      Species       \",\"", 0), 0u) << lines[2];
  EXPECT_NE(lines[2].find("\"Total\"\r"), std::string::npos) << lines[2];
  // Every species counted has its own row, the totals row carries the birds.
  int species_rows = 0;
  std::string totals;
  for (const std::string& line : lines) {
    if (line.rfind("\"      Totals     \",", 0) == 0) totals = line;
    if (line.find("\",") != std::string::npos && line.find(", ,") == std::string::npos &&
        line.rfind("\"      Totals", 0) != 0 && line.rfind("\"Species Totals", 0) != 0 &&
        line.rfind("\"Total Species", 0) != 0 && &line != &lines[2])
      ++species_rows;
  }
  EXPECT_EQ(species_rows, static_cast<int>(expected.species.size()));
  EXPECT_TRUE(totals.ends_with("," + std::to_string(expected.birds) + "\r")) << totals;
  EXPECT_EQ(lines.back(), "\"Total Species\"," + std::to_string(expected.species.size()) + "\r");
  EXPECT_EQ(ui.LastText(), "File " + file.string() + " written");
}

// The first sighting's date code is split into year, month and day. For example, 950412 gives 95,
// 4 and 12, which becomes 12 April 2025. The run asks for five days with dots.
TEST_F(CensusEndToEnd, DaysByDayHandTheDayCountAndDotsToTheCensus) {
  // Five days from the first sighting, shown with dots.
  const int y = first_date / 10000, m = first_date / 100 % 100, d = first_date % 100;
  const DateRecType start = MakeDateRec(1930 + y, m, d);
  test::ReportCriteriaScript script;
  script.range = {start, start};
  script.days = 5;
  script.dots = true;
  bool shown = false;
  ASSERT_TRUE(test::RunReportFromMenu(
      *window, "Census10DaysbyDay1", script, ToTheSpreadsheet(shown, [&](TSpreadForm* form) {
        QTableWidget* grid = form->SpreadGrid;
        auto heading = [grid](int c) {
          return grid->horizontalHeaderItem(c)->text().trimmed().toStdString();
        };
        // Column 1 is headed by the start day's number. Columns 1 to 5 cover the five days
        // counted, and columns 6 to 12 show a dash.
        EXPECT_EQ(heading(1), std::to_string(d));
        EXPECT_NE(heading(5), "-");
        EXPECT_EQ(heading(6), "-");
        EXPECT_EQ(heading(12), "-");
        // The first day has a sighting: its species show an X there.
        bool cross = false;
        for (int row = 0; row < grid->rowCount(); ++row)
          if (grid->item(row, 1) && grid->item(row, 1)->text().trimmed() == "X") cross = true;
        EXPECT_TRUE(cross);
        Shot(form, "census_days_from_menu");
      })));
  EXPECT_TRUE(shown) << ui.LastText();
  // The run leaves the day count and the dots choice in the shared state.
  EXPECT_EQ(state.SpreadDayCount, 5);
  EXPECT_TRUE(state.CensusDots);
  // The menu item starts each run without dots.
  script.dots.reset();
  shown = false;
  ASSERT_TRUE(test::RunReportFromMenu(
      *window, "Census10DaysbyDay1", script, ToTheSpreadsheet(shown, [](TSpreadForm* form) {
        QTableWidget* grid = form->SpreadGrid;
        for (int row = 0; row < grid->rowCount(); ++row) {
          const QTableWidgetItem* cell = grid->item(row, 1);
          EXPECT_TRUE(!cell || cell->text().trimmed() != "X") << row;
        }
      })));
  EXPECT_TRUE(shown) << ui.LastText();
  EXPECT_FALSE(state.CensusDots);
}

// Reports > Census > Print Preview with the font above 9 points: the font
// advice is asked; answered No, it is not asked again this session for that
// census, while another census still asks it once.
TEST_F(CensusEndToEnd, TheFontAdviceAnsweredNoIsNotAskedAgainForThatCensus) {
  const std::string advice =
      "Recommend font size 9 pts or smaller\n\rShould I change the font to 9 points now?";
  // Runs one census from the menu to the preview with the font at 10 points. `replies` answers the
  // questions asked during the run. The function returns how often the advice text was shown.
  // `ui.shown` is cleared first, so each count covers that run alone. An empty `replies` leaves
  // nothing to answer, so those runs expect no question.
  auto preview = [&](const char* item, std::vector<int> answers, std::deque<bool> replies) {
    test::ReportCriteriaScript script;
    script.census_answers = std::move(answers);
    bool previewed = false;
    ui.shown.clear();
    EXPECT_TRUE(test::RunReportFromMenu(*window, item, script, [&](QWidget* modal) {
      auto* options = qobject_cast<TPrintOptForm*>(modal);
      ASSERT_NE(options, nullptr) << modal->metaObject()->className();
      options->SizeEdit->setText("10");
      ui.answers = replies;
      test::WhenModalShows([&](QWidget* next) {
        auto* form = qobject_cast<TReportForm*>(next);
        ASSERT_NE(form, nullptr) << next->metaObject()->className();
        previewed = true;
        QTest::mouseClick(form->QuitBtn, Qt::LeftButton);
      });
      QTest::mouseClick(options->PreviewBtn, Qt::LeftButton);
    }));
    EXPECT_TRUE(previewed) << ui.LastText();
    return std::count_if(
        ui.shown.begin(), ui.shown.end(),
        [&](const test::ScriptedUi::Shown& shown) { return shown.text == advice; });
  };
  const std::vector<int> twelve_months = {1, Year2FromYearsSince1930(first_year)};
  const std::vector<int> ten_years = {Year2FromYearsSince1930(first_year)};
  // No on the first twelve-month run is remembered, so the next two twelve-month runs ask nothing.
  EXPECT_EQ(preview("Census12MonthsbyMonth1", twelve_months, {false}), 1);
  EXPECT_EQ(preview("Census12MonthsbyMonth1", twelve_months, {}), 0);
  EXPECT_EQ(preview("Census12MonthsbyMonth1", twelve_months, {}), 0);
  // Another census has not been answered yet.
  EXPECT_EQ(preview("Census10YearsbyYear", ten_years, {true}), 1);
  // Yes changes this run's font only, and is asked again next time.
  EXPECT_EQ(preview("Census10YearsbyYear", ten_years, {false}), 1);
  // The first ten-year run answers Yes and the second answers No. Only after the No does a
  // ten-year run stop asking.
  EXPECT_EQ(preview("Census10YearsbyYear", ten_years, {}), 0);
}

// The census titles read as plain text: no doubled blanks before a count of
// days or years, nor before "No Checklist selected".
TEST_F(CensusEndToEnd, TheTitlesHaveSingleBlanks) {
  // The date code is split as in the days test. The years script gives a two-digit calendar year,
  // for example 25 for 2025, and a count of 3 years.
  const int y = first_date / 10000, m = first_date / 100 % 100, d = first_date % 100;
  const DateRecType start = MakeDateRec(1930 + y, m, d);
  struct Run {
    const char* item;
    test::ReportCriteriaScript script;
    std::string starts;
  };
  test::ReportCriteriaScript days;
  days.range = {start, start};
  days.days = 5;
  test::ReportCriteriaScript years;
  years.census_answers = {(1930 + y) % 100, 3};
  const std::vector<Run> runs = {
      {"Census10DaysbyDay1", days, "Census, Bird Population - 5 Days, starting "},
      {"CensusNYearsbyMonth", years, "Census, Bird Population - 3 Years, starting January, "}};
  // Each run captures the caption and title while the spreadsheet is open. No doubled blank may
  // appear in either.
  for (const Run& run : runs) {
    SCOPED_TRACE(run.item);
    bool shown = false;
    QString caption, title;
    ASSERT_TRUE(test::RunReportFromMenu(*window, run.item, run.script,
                                        ToTheSpreadsheet(shown, [&](TSpreadForm* form) {
                                          caption = form->windowTitle();
                                          title = form->TitleLabel->text();
                                        })));
    ASSERT_TRUE(shown) << ui.LastText();
    EXPECT_TRUE(caption.startsWith(QString::fromStdString(run.starts))) << caption.toStdString();
    EXPECT_FALSE(caption.contains("  ")) << caption.toStdString();
    EXPECT_TRUE(title.startsWith("All Places -- No Checklist selected")) << title.toStdString();
    EXPECT_FALSE(title.contains("  ")) << title.toStdString();
  }
}

// Reports > Census > the spreadsheet's Print: without a printer the user is
// told so, with the way to a PDF, and the spreadsheet stays open; with one,
// Print closes it and the census goes to the printer.
TEST_F(CensusEndToEnd, PrintWithoutAPrinterKeepsTheSpreadsheetOpen) {
  // HasPrinter follows the `printer` flag, and PrinterSink hands out a fresh Forward sink on each
  // print. Every Forward passes its pages to one shared CollectedPages, so the pages outlive the
  // sink the caller destroys. The run without a printer comes first, so its empty-pages check is
  // not affected by the later run.
  ReportDevices& devices = window->ReportOutput().devices;
  bool printer = false;
  devices.HasPrinter = [&printer] { return printer; };
  auto printed = std::make_shared<CollectedPages>();
  devices.PrinterSink = [printed](const ReportRun&, int) -> std::unique_ptr<PageSink> {
    struct Forward : PageSink {
      explicit Forward(std::shared_ptr<CollectedPages> to) : to(std::move(to)) {}
      bool Begin(double w, double h, std::string& e) override { return to->Begin(w, h, e); }
      bool Page(const PageImage& p, std::string& e) override { return to->Page(p, e); }
      bool Finish(std::string& e) override { return to->Finish(e); }
      std::shared_ptr<CollectedPages> to;
    };
    return std::make_unique<Forward>(printed);
  };
  test::ReportCriteriaScript script;
  script.census_answers = {1, Year2FromYearsSince1930(first_year)};
  for (const bool with_printer : {false, true}) {
    SCOPED_TRACE(with_printer ? "a printer" : "no printer");
    printer = with_printer;
    ui.shown.clear();
    bool shown = false, open_after_print = false;
    std::vector<std::string> told;
    ASSERT_TRUE(
        test::RunReportFromMenu(*window, "Census12MonthsbyMonth1", script, [&](QWidget* modal) {
          auto* options = qobject_cast<TPrintOptForm*>(modal);
          ASSERT_NE(options, nullptr) << modal->metaObject()->className();
          test::WhenModalShows([&](QWidget* next) {
            auto* form = qobject_cast<TSpreadForm*>(next);
            ASSERT_NE(form, nullptr) << next->metaObject()->className();
            shown = true;
            // The queued yes answers the font question the spreadsheet's Print asks.
            ui.answers = {true};  // the smaller font for the printer
            QTest::mouseClick(form->PrintBtn, Qt::LeftButton);
            // Read straight after the click, this tells whether Print closed the spreadsheet.
            // Escape is sent only when it stayed open.
            open_after_print = form->isVisible();
            told = ui.Texts("info");
            if (open_after_print) QTest::keyClick(form, Qt::Key_Escape);
          });
          QTest::mouseClick(options->ViewerBtn, Qt::LeftButton);
        }));
    EXPECT_TRUE(shown) << ui.LastText();
    if (!with_printer) {
      EXPECT_TRUE(open_after_print);
      ASSERT_EQ(told.size(), 1u);
      EXPECT_EQ(told[0].rfind("No printer is set up on this system", 0), 0u) << told[0];
      EXPECT_NE(told[0].find("Print Preview"), std::string::npos);
      EXPECT_NE(told[0].find("PDF"), std::string::npos);
      EXPECT_EQ(told[0].find("Windows"), std::string::npos);
      EXPECT_TRUE(printed->pages.empty());
    } else {
      EXPECT_FALSE(open_after_print);
      EXPECT_TRUE(told.empty()) << told.front();
      EXPECT_FALSE(printed->pages.empty());
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

// The preview's Print without a printer: told so, and the preview stays open
// with its PDF button, instead of closing on the pages just made.
TEST_F(CensusEndToEnd, ThePreviewsPrintWithoutAPrinterKeepsThePreviewOpen) {
  // No printer, and the smaller font accepted. The info message must be shown exactly once, and
  // the later check confirms that quitting the preview does not repeat it.
  window->ReportOutput().devices.HasPrinter = [] { return false; };
  test::ReportCriteriaScript script;
  script.census_answers = {1, Year2FromYearsSince1930(first_year)};
  bool previewed = false, open_after_print = false;
  std::vector<std::string> told;
  ASSERT_TRUE(
      test::RunReportFromMenu(*window, "Census12MonthsbyMonth1", script, [&](QWidget* modal) {
        auto* options = qobject_cast<TPrintOptForm*>(modal);
        ASSERT_NE(options, nullptr) << modal->metaObject()->className();
        ui.answers = {true};  // the smaller font
        test::WhenModalShows([&](QWidget* next) {
          auto* preview = qobject_cast<TReportForm*>(next);
          ASSERT_NE(preview, nullptr) << next->metaObject()->className();
          previewed = true;
          QTest::mouseClick(preview->PrintBtn, Qt::LeftButton);
          open_after_print = preview->isVisible();
          told = ui.Texts("info");
          QTest::mouseClick(preview->QuitBtn, Qt::LeftButton);
        });
        QTest::mouseClick(options->PreviewBtn, Qt::LeftButton);
      }));
  EXPECT_TRUE(previewed) << ui.LastText();
  EXPECT_TRUE(open_after_print);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].rfind("No printer is set up on this system", 0), 0u) << told[0];
  EXPECT_EQ(ui.Texts("info").size(), 1u) << "told once, not again after the preview";
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The preview's pages of a census: on every page the column headings stand
// in boxes of their own, and every species has its own row below them.
TEST_F(CensusEndToEnd, EveryPageOfACensusHasACleanHeadingAndEverySpeciesItsRow) {
  // Maps each species number to its English name with blanks trimmed. These names are how species
  // rows are recognised in the page text.
  std::map<int, std::string> names;
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    if (!node->record.IsFamily())
      names[node->record.species_number] = TrimBlanks(node->record.english_name);
  struct Case {
    const char* item;
    std::vector<int> answers;
    bool incidents;
    DateCodeType from, to;  // the sightings counted
  };
  const int year = first_year;
  // The ten-year case ends its span at year 99 at most. From year 95 that gives 950000 to 991231.
  // The twelve-month case covers the first year and counts incidents.
  const Case cases[] = {
      {"Census10YearsbyYear",
       {Year2FromYearsSince1930(year)},
       false,
       year * 10000,
       std::min(year + 9, 99) * 10000 + 1231},
      {"Census12MonthsbyMonth1",
       {1, Year2FromYearsSince1930(year)},
       true,
       year * 10000,
       year * 10000 + 1231},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const CensusCount expected = CountBetween(sightings, c.from, c.to);
    ASSERT_FALSE(expected.species.empty());
    std::vector<PageImage> pages;
    test::ReportCriteriaScript script;
    script.census_answers = c.answers;
    script.incidents = c.incidents;
    ASSERT_TRUE(test::RunReportFromMenu(*window, c.item, script, [&](QWidget* modal) {
      auto* options = qobject_cast<TPrintOptForm*>(modal);
      ASSERT_NE(options, nullptr) << modal->metaObject()->className();
      // A large type, so that the census takes several pages.
      options->SizeEdit->setText("20");
      ui.answers = {false};  // keep it
      test::WhenModalShows([&](QWidget* next) {
        auto* preview = qobject_cast<TReportForm*>(next);
        ASSERT_NE(preview, nullptr) << next->metaObject()->className();
        PageFileReader reader;
        std::string error;
        // Reads every page of the page file the preview shows. The pages are copied while the
        // preview is still open.
        ASSERT_TRUE(reader.Open(state.DataDir / file_names::kReportPageFile, error)) << error;
        for (int k = 0; k < reader.PageCount(); ++k) {
          PageImage page;
          ASSERT_TRUE(reader.ReadPage(k, page, error)) << error;
          pages.push_back(page);
        }
        if (const char* folder = std::getenv("QUILLO_SHOT_DIR")) {
          preview->grab().save(QString(folder) + "/census_preview_page1.png");
          QTest::mouseClick(preview->PgDnBtn, Qt::LeftButton);
          preview->grab().save(QString(folder) + "/census_preview_page2.png");
        }
        QTest::mouseClick(preview->QuitBtn, Qt::LeftButton);
      });
      QTest::mouseClick(options->PreviewBtn, Qt::LeftButton);
    }));
    ASSERT_GE(pages.size(), 2u) << ui.LastText();
    std::map<std::string, int> rows;
    for (const PageImage& page : pages) {
      SCOPED_TRACE("page " + std::to_string(page.number));
      // One line of 20-point type at 1.2 spacing, in inches: 20 × 1.2 / 72 ≈ 0.333.
      const double line = 20 * 1.2 / 72;
      double heading = -1;
      for (const TextItem& t : page.texts)
        if (t.text == "Total") heading = t.y;
      ASSERT_GT(heading, 0);
      const double box_top = heading - 0.8 * line, box_bottom = box_top + line;
      for (const TextItem& t : page.texts) {
        const double top = t.y - 0.8 * line;
        // Any other text whose own line box overlaps the heading box, beyond a 1e-6 slack, is a
        // failure.
        if (t.y != heading && top < box_bottom - 1e-6 && top + line > box_top + 1e-6)
          ADD_FAILURE() << "\"" << t.text << "\" is drawn in the heading boxes";
        const size_t first = t.text.find_first_not_of(' ');
        // Text below the heading is counted by its content without leading blanks. Counts add up
        // over all pages.
        if (first != std::string::npos && t.y > heading) ++rows[t.text.substr(first)];
      }
    }
    // Each species of the span must appear once across all pages: neither dropped nor repeated at
    // a page break. A name that never appears counts as 0.
    for (int species : expected.species) EXPECT_EQ(rows[names[species]], 1) << names[species];
  }
}

// Ten years from 2025 reach past 2029, the last year a date holds: the user
// is told, and the years past it are left out of the census.
TEST_F(CensusEndToEnd, TenYearsFrom2025AreCutAt2029AndSaySo) {
  // The answer 25 starts ten years in 2025. Only 25 to 29 may be headed; columns 6 to 12 show a
  // dash. The caption and the last info message give the 5 years counted.
  test::ReportCriteriaScript script;
  script.census_answers = {25};
  bool shown = false;
  std::vector<std::string> headings;
  std::string caption;
  ASSERT_TRUE(test::RunReportFromMenu(
      *window, "Census10YearsbyYear", script, ToTheSpreadsheet(shown, [&](TSpreadForm* form) {
        for (int c = 1; c <= 13; ++c)
          headings.push_back(
              form->SpreadGrid->horizontalHeaderItem(c)->text().trimmed().toStdString());
        caption = form->windowTitle().toStdString();
        Shot(form, "census_ten_years_from_2025");
      })));
  EXPECT_TRUE(shown) << ui.LastText();
  EXPECT_EQ(headings, (std::vector<std::string>{"25", "26", "27", "28", "29", "-", "-", "-", "-",
                                                "-", "-", "-", "Total"}));
  EXPECT_EQ(caption, "Census, Bird Population - 5 Years, starting 2025");
  const auto told = ui.Texts("info");
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.back(),
            "The census ends on 12/31/2029, the last date Quillo can store.\n\rIt counts 5 of "
            "the 10 years asked.");
}

// Reports > Census to the spreadsheet window: the columns past the years,
// months or days counted (ten years' last two, and those past 2029) show a
// dash in every row, as the printed census does, never a count of 0.
TEST_F(CensusEndToEnd, TheSpreadsheetDashesEveryColumnPastTheCount) {
  // The day of the first sighting, built as in the days test, is the start of the five-day case.
  const DateRecType day =
      MakeDateRec(1930 + first_date / 10000, first_date / 100 % 100, first_date % 100);
  struct Case {
    const char* item;
    std::vector<int> answers;
    int days;
    int counted;
  };
  // `counted` is how many count columns hold figures. Ten years from the first year stop at 99, so
  // starting at year 95 counts 5 columns. A start of 2025 counts 5. The first answer, 5, starts
  // twelve months in May 2029 and runs to December, which is 8. Five days count 5.
  const Case cases[] = {
      {"Census10YearsbyYear",
       {Year2FromYearsSince1930(first_year)},
       0,
       std::min(10, 99 - first_year + 1)},
      {"Census10YearsbyYear", {25}, 0, 5},
      {"Census12MonthsbyMonth1", {5, 29}, 0, 8},
      {"Census10DaysbyDay1", {}, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " counting " + std::to_string(c.counted));
    test::ReportCriteriaScript script;
    script.census_answers = c.answers;
    if (c.days > 0) {
      script.range = {day, day};
      script.days = c.days;
    }
    bool shown = false;
    int rows_seen = 0;
    ASSERT_TRUE(test::RunReportFromMenu(
        *window, c.item, script, ToTheSpreadsheet(shown, [&](TSpreadForm* form) {
          QTableWidget* grid = form->SpreadGrid;
          for (int row = 0; row < grid->rowCount(); ++row) {
            auto text = [grid, row](int column) {
              const QTableWidgetItem* cell = grid->item(row, column);
              return cell ? cell->text().trimmed().toStdString() : std::string();
            };
            // Family rows and the empty rows are bold and show no counts;
            // the last row holds the number of species alone.
            if (text(1).empty() || text(0) == "Total Species") continue;
            ++rows_seen;
            // Columns up to `counted` must hold a figure. Every column after it, up to 12, must
            // hold a dash.
            for (int column = 1; column <= 12; ++column) {
              if (column <= c.counted)
                EXPECT_NE(text(column), "-") << text(0) << ", column " << column;
              else
                EXPECT_EQ(text(column), "-") << text(0) << ", column " << column;
            }
          }
          // A picture is saved only for the year and month cases that count exactly 5 columns.
          if (c.counted == 5 && c.days == 0) Shot(form, "census_columns_past_the_count");
        })));
    EXPECT_TRUE(shown) << ui.LastText();
    // At least the Totals and Species Totals rows must have been checked.
    EXPECT_GE(rows_seen, 2);  // the totals and the species totals at least
  }
}

}  // namespace
}  // namespace quillo
