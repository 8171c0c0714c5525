// The report criteria window, the census number questions and the checklist
// report window, offscreen: their controls, keys and what they answer.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <cstdlib>

#include "reports/checklist_report.h"
#include "reports/windows/column_form.h"
#include "reports/windows/rpt_crit_form.h"
#include "reports/windows/summary_date_forms.h"
#include "tests/support/entry_road_fixture.h"
#include "tests/support/qt_app.h"

namespace quillo {
namespace {

// Saves a screenshot as name.png in the folder named by QUILLO_RENDER_DIR. It does nothing when
// that variable is unset, so the tests run the same without it.
void Render(QWidget& window, const char* name) {
  const char* folder = std::getenv("QUILLO_RENDER_DIR");
  if (!folder) return;
  window.grab().save(QString(folder) + "/" + name + ".png");
}

class ReportCriteriaWindows : public test::EntryRoadFixture {
 protected:
  // Makes sure a Qt application exists before the fixture's own setup runs, since every test here
  // builds widgets.
  void SetUp() override {
    test::EnsureQtApp();
    EntryRoadFixture::SetUp();
  }
  ReportGenerators generators;
};

TEST_F(ReportCriteriaWindows, CriteriaWindowFollowsItsKind) {
  int ran = 0;
  // The distribution generator only counts its calls, so ran tells how many times OK or Enter
  // started a report.
  generators.distribution = [&ran](PrintOptType&, ReportCritType&, uint8_t) { return ++ran, true; };
  ReportCriteria criteria(state, ui, generators);
  criteria.Hooks().GetPrintOptions = [](int, PrintOptType&) { return true; };
  TRptCritForm form(criteria, false);
  // Showing and refreshing the form through this hook lets each RunReport call below set the title
  // and controls for its kind.
  criteria.Hooks().ShowDialog = [&form] {
    form.show();
    form.Refresh();
  };
  criteria.RunReport(8);
  EXPECT_EQ(form.windowTitle(), "12 Months by Month Report Criteria");
  EXPECT_TRUE(form.QtyRadio->isEnabled() && form.QtyRadio->isChecked());
  EXPECT_FALSE(form.ThisYrBtn->isEnabled());
  EXPECT_FALSE(form.TripBtn->isEnabled());
  // Mode 0 is answered with 3 and the other question with 4, which the panels then show as " 12
  // mo. Mar" and " Start 4".
  criteria.Hooks().AskSummaryDates = [](int mode, int) -> std::optional<int> {
    return mode == 0 ? 3 : 4;
  };
  QTest::mouseClick(form.DateButton, Qt::LeftButton);
  EXPECT_EQ(form.FromPanel->text(), " 12 mo. Mar");
  EXPECT_EQ(form.ToPanel->text(), " Start 4");
  QTest::mouseClick(form.IncidentRadio, Qt::LeftButton);
  EXPECT_FALSE(criteria.QuantityChecked());
  Render(form, "report_criteria_census");
  QTest::mouseClick(form.OKButton, Qt::LeftButton);
  EXPECT_EQ(ran, 1);
  // Enter on the dialog itself runs the report too.
  if (QWidget* focus = form.focusWidget()) focus->clearFocus();
  QTest::keyClick(&form, Qt::Key_Return);
  EXPECT_EQ(ran, 2);

  // Kind 14 disables the place and checklist choices. Switching to seasonal shows "///" between
  // the dates, and Clear brings back "to" with the normal button checked.
  criteria.RunReport(14);
  EXPECT_EQ(form.windowTitle(), "State Summary Report Criteria");
  EXPECT_FALSE(form.PlaceButton->isEnabled());
  EXPECT_FALSE(form.CheckListBtn->isEnabled());
  EXPECT_TRUE(form.ThisYrBtn->isEnabled());
  EXPECT_EQ(form.FromPanel->text(), " [ALL]");
  QTest::mouseClick(form.SeasonBtn, Qt::LeftButton);
  EXPECT_EQ(form.DateLabel->text(), "///");
  QTest::mouseClick(form.ClearButton, Qt::LeftButton);
  EXPECT_EQ(form.DateLabel->text(), "to");
  EXPECT_TRUE(form.NormalBtn->isChecked());
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(ReportCriteriaWindows, DateEntryQuestionTypingSpinOkAndCancel) {
  // A year question (mode 1) with 5 shows "05" and asks for the two-digit range 30..29. The letter
  // in "a7" is not accepted, and the spin button adds one.
  TSmDateForm form(1, -1, 5, false);
  EXPECT_EQ(form.windowTitle(), "Date Entry");
  EXPECT_EQ(form.InstEdit->text(), "    Enter Starting Year (30..29)");
  EXPECT_EQ(form.SmDateEdit->text(), "05");
  form.show();
  Render(form, "date_entry_question");
  form.SmDateEdit->clear();
  QTest::keyClicks(form.SmDateEdit, "a7");
  EXPECT_EQ(form.SmDateEdit->text(), "7");
  QTest::mouseClick(form.SpinUp, Qt::LeftButton);
  EXPECT_EQ(form.SmDateEdit->text(), "8");
  QTest::mouseClick(form.OKBtn, Qt::LeftButton);
  EXPECT_EQ(form.Result(), std::optional<int>(8));

  // Mode 0 asks for a month: 13 leaves the window open with an error, and Cancel yields no value.
  TSmDateForm month(0, -1, 5, false);
  month.show();
  month.SmDateEdit->setText("13");
  QTest::mouseClick(month.OKBtn, Qt::LeftButton);
  EXPECT_TRUE(month.isVisible());
  EXPECT_EQ(month.ErrLabel->text(), "1..12 Please");
  QTest::mouseClick(month.CancelBtn, Qt::LeftButton);
  EXPECT_FALSE(month.Result().has_value());
}

TEST_F(ReportCriteriaWindows, DayCountQuestion) {
  // Text that is not a number 1..12 is reported through ui and cleared from the edit. Return in
  // the edit accepts 5, and Cancel gives a count of 0.
  TDayCountForm form(ui, true, false);
  EXPECT_EQ(form.windowTitle(), "Spreadsheet Day Count");
  EXPECT_EQ(form.Edit1->text(), "12");
  EXPECT_TRUE(form.DotsBox->isChecked());
  form.show();
  Render(form, "day_count_question");
  form.Edit1->setText("x");
  QTest::mouseClick(form.OKBtn, Qt::LeftButton);
  EXPECT_EQ(ui.LastText(), "x is an invalid entry.  We need numbers 1..12");
  EXPECT_EQ(form.Edit1->text(), "");
  form.Edit1->setText("5");
  form.DotsBox->setChecked(false);
  QTest::keyClick(form.Edit1, Qt::Key_Return);
  EXPECT_EQ(form.Result(), 5);
  EXPECT_FALSE(form.Dots());
  TDayCountForm cancelled(ui, false, false);
  cancelled.show();
  QTest::mouseClick(cancelled.CancelBtn, Qt::LeftButton);
  EXPECT_EQ(cancelled.Result(), 0);
}

TEST_F(ReportCriteriaWindows, ChecklistReportWindowPagesAndAnswersPrint) {
  SpeciesList list;
  MasterRecType family;
  family.english_name = "Waterfowl";
  family.genus = "ORDER";
  family.epithet = "FAMILY";
  family.checklist_bits = kReportMark;
  list.Append(family, 0);
  // One family row and then 120 species, every third with a seen mark, make a list longer than one
  // page of the grid.
  for (int k = 1; k <= 120; ++k) {
    MasterRecType r;
    r.species_number = static_cast<int16_t>(k);
    r.english_name = "Duck number " + std::to_string(k);
    r.genus = "Anas";
    r.epithet = "sp";
    r.checklist_bits = kReportMark;
    r.seen_mark = k % 3 == 0 ? '*' : ' ';
    list.Append(r, 0);
  }
  ChecklistInput input;
  input.first = list.head();
  state.SeenCount = 40;
  TColumnForm form(state, 3, input, "CHECKLIST", "World Checklist - 120 species", false);
  EXPECT_EQ(form.windowTitle(), "CHECKLIST World Checklist - 120 species");
  EXPECT_EQ(form.StatLabel->text(), "40\nSeen\nin world");
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  Render(form, "checklist_report_window");
  EXPECT_GE(form.ColumnGrid->height(), 24 * form.ColumnGrid->rowHeight(0));
  EXPECT_EQ(form.ColumnGrid->item(0, 0)->text(), " Waterfowl");
  EXPECT_EQ(form.ColumnGrid->item(3, 0)->text(), " '  Duck number 3");
  // PageDown moves the top row from 1 to 49, a page of 48 rows, and the scroll bar follows.
  // Ctrl+End and Ctrl+Home go to the last top row and back to 1, the down button pages forward and
  // the up button steps back one row.
  QTest::keyClick(&form, Qt::Key_PageDown);
  EXPECT_EQ(form.Report().TopRow(), 49);
  EXPECT_EQ(form.ScrollBar1->value(), 49);
  QTest::keyClick(&form, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(form.Report().TopRow(), form.Report().LastTop());
  QTest::keyClick(&form, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(form.Report().TopRow(), 1);
  QTest::mouseClick(form.DownButton, Qt::LeftButton);
  EXPECT_EQ(form.Report().TopRow(), 49);
  QTest::mouseClick(form.ScrollUpButton, Qt::LeftButton);
  EXPECT_EQ(form.Report().TopRow(), 48);
  QTest::keyClick(&form, Qt::Key_Right);  // swallowed
  EXPECT_EQ(form.Report().TopRow(), 48);
  // Print records the print choice, which the caller reads back through PrintChosen.
  QTest::mouseClick(form.PrintButton, Qt::LeftButton);
  EXPECT_TRUE(form.PrintChosen());
}

}  // namespace
}  // namespace quillo
