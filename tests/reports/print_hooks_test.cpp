// The print calls of the listing window, the trip log, the duplicate check
// and the field-note editor, through the options window to a preview.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <fstream>

#include "core/io/file_names.h"
#include "reports/page_file.h"
#include "reports/report_fonts.h"
#include "reports/windows/print_options_form.h"
#include "reports/windows/report_output_windows.h"
#include "tests/support/qt_app.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

class PrintHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    state.DataDir = dir.path();
    state.DataSetName = "HOOKS";
    output.devices.ShowPreview = [this](const std::filesystem::path& file, const ReportRun& run,
                                        const PreviewOpening&) {
      PageFileReader reader;
      std::string error;
      EXPECT_TRUE(reader.Open(file, error)) << error;
      PageImage page;
      EXPECT_TRUE(reader.ReadPage(0, page, error));
      previewed = page.TextLines();
      kinds.push_back(run.kind);
      return false;
    };
  }
  // The options window answers with its Print Preview button.
  void AnswerPreview() {
    test::WhenModalShows([](QWidget* modal) {
      auto* form = qobject_cast<TPrintOptForm*>(modal);
      ASSERT_NE(form, nullptr);
      QTest::mouseClick(form->PreviewBtn, Qt::LeftButton);
    });
  }
  bool Shows(const std::string& text) const {
    for (const std::string& line : previewed)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  QApplication& app = test::EnsureQtApp();
  test::TempDir dir;
  AppState state;
  test::ScriptedUi ui;
  ReportOutputWindows output{state, ui, nullptr};
  std::vector<std::string> previewed;
  std::vector<int> kinds;
};

TEST_F(PrintHooks, TripLogPrintsUnderItsSortText) {
  std::ofstream(dir / file_names::kTripLogText, std::ios::binary)
      << "\r\nTexas trip\r\n----------\r\nMexico trip\r\n";
  AnswerPreview();
  EXPECT_TRUE(output.PrintTripLog("Start Date"));
  EXPECT_EQ(kinds, std::vector<int>{19});
  EXPECT_TRUE(Shows("TRIP LOG"));
  EXPECT_TRUE(Shows("Start Date"));
  EXPECT_TRUE(Shows("Mexico trip"));
}

TEST_F(PrintHooks, DuplicateListPrints) {
  std::ofstream(dir / file_names::kDuplicateList, std::ios::binary) << "Mallard pair\r\n";
  AnswerPreview();
  EXPECT_TRUE(
      output.PrintTextFile((dir / file_names::kDuplicateList).string(), "DUPLICATE RECORDS"));
  EXPECT_TRUE(Shows("DUPLICATE RECORDS"));
  EXPECT_TRUE(Shows("Mallard pair"));
}

TEST_F(PrintHooks, FieldNotePrintsItsLines) {
  AnswerPreview();
  ASSERT_TRUE(output.GetNoteOptions(17));
  EXPECT_TRUE(output.PrintNote({"First line\r\n", "Second line"}));
  EXPECT_EQ(kinds, std::vector<int>{17});
  EXPECT_TRUE(Shows("First line"));
  EXPECT_TRUE(Shows("Second line"));
}

TEST_F(PrintHooks, CancelledOptionsPrintNothing) {
  test::WhenModalShows([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
  EXPECT_FALSE(output.PrintTripLog("Unsorted"));
  EXPECT_TRUE(kinds.empty());
}

TEST_F(PrintHooks, PreferencesOfTheOpenDataSetReachTheWindow) {
  PrintOptType stored;
  stored.latin = true;
  stored.font_size = 14;
  state.PrintOpts = PackPrintOpts(stored);
  output.ApplyPrintPrefs(true);
  EXPECT_TRUE(output.OptionsState().controls.latin);
  EXPECT_EQ(output.OptionsState().controls.size, "14");
  output.ApplyPrintPrefs(false);  // a data set without preferences: the defaults
  EXPECT_FALSE(output.OptionsState().controls.latin);
  EXPECT_EQ(output.OptionsState().controls.size, "10");
}

// The options window names the print font as this system names the face the
// pages are printed in: the default is a font the system has, and a font
// stored under a name the system lacks (preferences made on Windows) is shown
// as the face it prints in; printing takes the name shown.
TEST_F(PrintHooks, ThePrintFontIsNamedAsTheFaceThePagesArePrintedIn) {
  const QStringList families = QFontDatabase::families();
  auto printed_in = [](const std::string& name) {
    return QFontInfo(ReportFont(PageFont{name, 10, false, false})).family().toStdString();
  };
  struct Case {
    const char* what;
    const char* stored;  // null: a data set without preferences
  } cases[] = {{"the default", nullptr}, {"stored from Windows", "Times New Roman"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.stored) {
      PrintOptType stored;
      stored.font_name = c.stored;
      state.PrintOpts = PackPrintOpts(stored);
    }
    output.ApplyPrintPrefs(c.stored != nullptr);
    std::string shown;
    test::WhenModalShows([&shown](QWidget* modal) {
      auto* form = qobject_cast<TPrintOptForm*>(modal);
      ASSERT_NE(form, nullptr);
      shown = form->FontPanel->text().trimmed().toStdString();
      if (const char* folder = std::getenv("QUILLO_SHOT_DIR"))
        form->grab().save(QString(folder) + "/print_options_font.png");
      QTest::mouseClick(form->PreviewBtn, Qt::LeftButton);
    });
    PrintOptType options;
    ASSERT_TRUE(output.GetPrintOptions(17, options));
    EXPECT_TRUE(families.contains(QString::fromStdString(shown))) << shown;
    EXPECT_EQ(shown, printed_in(shown));
    if (c.stored) {
      EXPECT_EQ(shown, printed_in(c.stored));
    }
    EXPECT_EQ(options.font_name, shown);
  }
}

}  // namespace
}  // namespace quillo
