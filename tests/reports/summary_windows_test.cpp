// The summary windows offscreen: what they show, their keys and buttons, the
// guide line of the state summary, and each rendered at 1280 x 1024.
#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "core/text/cp1252.h"
#include "reports/county_summary.h"
#include "reports/state_summary.h"
#include "reports/windows/sum_form.h"
#include "reports/windows/summary_list_forms.h"
#include "reports/world_summary.h"
#include "tests/reports/summary_fixture.h"
#include "tests/support/qt_app.h"

namespace quillo::test {
namespace {

namespace fs = std::filesystem;

// Adds to SummaryFixture's places and lists what the windows need: a state summary file on disk, a
// way to render a window to a PNG, and a Qt application, which app_ makes sure of when the fixture
// is built.
class SummaryWindows : public SummaryFixture {
 protected:
  // "SUMTEMP.TXT" of kind 14 with detail, as the run writes it for the viewer.
  int WriteStateSummary(bool summary_only) {
    StateSummaryLayout layout;
    layout.kind = 14;
    layout.summary_only = summary_only;
    StateSummaryHeaders(14, true, ReportCritType{}, layout);
    // Four sightings from the fixture's sites: Mallard in Ohio and Ontario, Bald Eagle in Alaska,
    // Gadwall in Hawaii. They reach four states under two nations.
    SightingVector source({Seen(kMallard, kParkSite), Seen(kMallard, kTorontoSite),
                           Seen(kEagle, kKenaiSite), Seen(kGadwall, kOceanSite)});
    // The species columns come from the North America list through ListHead. The world columns
    // come from the World list, the only list that holds Nene.
    const SpeciesColumns list(state.ListHead);
    const SpeciesColumns world(state.WorldList.head());
    StateSummaryTally tally;
    std::string error;
    EXPECT_TRUE(
        TallyStateSummary(StatesOfPlaces(state), list, world, source, SummaryTest{}, tally, error));
    const std::vector<std::string> lines =
        StateSummaryLines(state.ListHead, list, tally, StateChecklistCounts(state.WorldList.head()),
                          state.StateNames, layout);
    EXPECT_TRUE(WriteSummaryFile(dir / "SUMTEMP.TXT", lines, error)) << error;
    // The number of lines written is what the tests hand to Load as the file's line count.
    return static_cast<int>(lines.size());
  }
  // Waits until the window is exposed before grabbing it. A failed save marks the test failed but
  // lets it go on.
  static void Render(QWidget& window, const char* name) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const fs::path out = fs::temp_directory_path() / name;
    EXPECT_TRUE(window.grab().save(QString::fromStdString(out.string())));
  }
  QApplication& app_ = EnsureQtApp();
};

TEST_F(SummaryWindows, StateSummaryWindowShowsTheFileUnderItsStateLetters) {
  const int count = WriteStateSummary(false);
  TSumForm form;
  std::string error;
  ASSERT_TRUE(form.Load(dir / "SUMTEMP.TXT", count, 14, false, 0, error)) << error;
  EXPECT_EQ(form.windowTitle(), "State and Province Sighting Summary");
  // With detail, the grid holds three rows fewer than the file has lines. Its first row carries
  // the vertical state abbreviations.
  EXPECT_EQ(form.SumGrid->rowCount(), count - 3);
  const QString letters = form.SumGrid->item(0, 0)->text();
  EXPECT_TRUE(letters.startsWith("Vert. state abbrev.-> " + QString(7, ' ') + "AAA"))
      << letters.toStdString();
  EXPECT_TRUE(form.SumGrid->item(2, 0)->text().startsWith("Ducks"));
  EXPECT_TRUE(form.SumGrid->item(3, 0)->text().startsWith("Mallard"));
  EXPECT_EQ(form.SumLabel->text(), "All dates \n");
  EXPECT_EQ(form.FontBtn->text(), "&Normal");
  EXPECT_TRUE(form.SumGrid->font().bold());
  Render(form, "j34b_sum_form.png");

  // A click at x = 300 in the grid's viewport puts the guide there and makes the GuideLine frame
  // visible.
  QTest::mouseClick(form.SumGrid->viewport(), Qt::LeftButton, {}, QPoint(300, 40));
  EXPECT_EQ(form.GuideX(), 300);
  auto* guide = form.findChild<QFrame*>("GuideLine");
  ASSERT_NE(guide, nullptr);
  EXPECT_TRUE(guide->isVisible());
  Render(form, "j34b_sum_form_guide.png");

  // The button's caption names the font the next click gives, so two clicks bring back bold and
  // "&Normal".
  form.FontBtnClick();
  EXPECT_EQ(form.FontBtn->text(), "&Bold");
  EXPECT_FALSE(form.SumGrid->font().bold());
  form.FontBtnClick();
  EXPECT_EQ(form.FontBtn->text(), "&Normal");
  form.close();
}

TEST_F(SummaryWindows, StateSummaryWithoutDetailShowsSixtyRowsAndNoGuide) {
  WriteStateSummary(true);
  TSumForm form;
  std::string error;
  // The row count stays 60 here although 9999 is passed as the line count.
  ASSERT_TRUE(form.Load(dir / "SUMTEMP.TXT", 9999, 14, true, 0, error)) << error;
  EXPECT_EQ(form.SumGrid->rowCount(), 60);
  EXPECT_EQ(form.SumGrid->item(0, 0)->text(), "");  // header 3, kept whole
  EXPECT_TRUE(form.SumGrid->item(1, 0)->text().contains("CHECKLIST/SPECIES SEEN COUNT"));
  // Without detail, a mouse-up leaves no guide, so GuideX stays -1.
  form.SumGridMouseUp(200);
  EXPECT_EQ(form.GuideX(), -1);
  Render(form, "j34b_sum_form_summary.png");
  form.close();
}

TEST_F(SummaryWindows, StateSummaryWindowNamesAFileItCannotRead) {
  TSumForm form;
  std::string error;
  // Nothing was written to SUMTEMP.TXT in this test, so Load fails and its error names the file.
  EXPECT_FALSE(form.Load(dir / "SUMTEMP.TXT", 10, 13, false, 0, error));
  EXPECT_NE(error.find("SUMTEMP.TXT"), std::string::npos);
}

TEST_F(SummaryWindows, StateSummaryPrintAndQuit) {
  const int count = WriteStateSummary(false);
  // Each pass loads a fresh form. The callback acts once the modal window shows: Print makes
  // ShowModal return true, Escape makes it return false.
  for (bool print : {true, false}) {
    TSumForm form;
    std::string error;
    ASSERT_TRUE(form.Load(dir / "SUMTEMP.TXT", count, 14, false, 0, error));
    WhenModalShows([&](QWidget*) {
      if (print)
        QTest::mouseClick(form.PrintBtn, Qt::LeftButton);
      else
        QTest::keyClick(&form, Qt::Key_Escape);
    });
    EXPECT_EQ(form.ShowModal(), print);
  }
}

TEST_F(SummaryWindows, WorldSummaryWindow) {
  WorldSummaryTally tally;
  // Mexico has a count of 0. Only the areas at indexes 0, 2 and 13 get counts; the rest keep
  // EmptyAreaTallies' values.
  tally.nations = {{"United States", "US", 412}, {"Canada", "CA", 301}, {"Mexico", "MX", 0}};
  tally.areas = EmptyAreaTallies();
  tally.areas[0].count = 455;
  tally.areas[2].count = 412;
  tally.areas[13].count = 460;
  tally.species_total = 460;
  TWorldListForm form;
  form.Fill(WorldSummaryLines(tally), WorldCountText(460), "World Summary", "All Dates");
  EXPECT_EQ(form.windowTitle(), "World Summary");
  ASSERT_EQ(form.WorldListBox->count(), 9);
  // Canada is the first line although it is second in nations, with dots filling out to its count.
  EXPECT_EQ(form.WorldListBox->item(0)->text(), "Canada...............301");
  EXPECT_EQ(form.CountLabel->text(), "Total\nSpecies\nSeen\n\n460");
  EXPECT_EQ(form.Hdr2Label->text(), "All Dates");
  Render(form, "j34b_world_form.png");
  form.close();

  // P prints and Q quits, also while the list has the focus.
  for (auto [key, print] : {std::pair{Qt::Key_P, true}, std::pair{Qt::Key_Q, false}}) {
    TWorldListForm keyed;
    WhenModalShows([&](QWidget*) { QTest::keyClick(keyed.WorldListBox, key); });
    EXPECT_EQ(keyed.ShowSummary(WorldSummaryLines(tally), "", "World Summary", ""), print);
  }
}

TEST_F(SummaryWindows, CountySummaryWindow) {
  std::vector<CountyTallyType> counties;
  // Forty counties, "County 100" down to "County 61", at places 901 to 940, with counts 0, 7, …
  // 273.
  for (int i = 0; i < 40; ++i)
    counties.push_back({"County " + std::to_string(100 - i), static_cast<int16_t>(901 + i),
                        static_cast<uint16_t>(i * 7)});
  int ticks = 0;
  const std::vector<std::string> lines = CountySummaryLines(counties, ticks);
  TCountyForm form;
  form.Fill(lines, CountyCountText(ticks), "County Summary for Ohio", "All Dates");
  EXPECT_EQ(form.windowTitle(), "County Summary");
  EXPECT_EQ(form.CountyListBox->item(0)->text(), "------ COUNTIES ------");
  // The 40 counties plus three more lines, the first being the COUNTIES heading.
  EXPECT_EQ(form.CountyListBox->count(), 43);
  EXPECT_EQ(form.Hdr1Label->text(), "County Summary for Ohio");
  Render(form, "j34b_county_form.png");
  form.close();
  // The same form, closed above, is shown again as a modal window; clicking Print makes
  // ShowSummary return true.
  WhenModalShows([&](QWidget*) { QTest::mouseClick(form.PrintBtn, Qt::LeftButton); });
  EXPECT_TRUE(form.ShowSummary(lines, CountyCountText(ticks), "County Summary for Ohio", ""));
}

}  // namespace
}  // namespace quillo::test
