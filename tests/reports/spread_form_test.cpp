// The census spreadsheet window: its grid from a sheet, and its keys.
#include "reports/windows/spread_form.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "tests/support/qt_app.h"

namespace quillo {
namespace {

// Builds a sheet with a heading row of one cell ("Ducks") and a species row of fourteen cells, one
// per heading, so the tests can check how a short heading row is laid out.
CensusSheet TwoRowSheet() {
  CensusSheet sheet;
  sheet.caption = "Census, Bird Population - 12 Months, starting March, 2005";
  sheet.title = "All Places -- No Checklist selected - 1 Species";
  sheet.headings = {"",    "Mar", "Apr", "May", "Jun", "Jul", "Aug",
                    "Sep", "Oct", "Nov", "Dec", "Jan", "Feb", " Total"};
  sheet.rows.push_back({"Ducks"});
  sheet.rows.push_back(
      {"Mallard", "1", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "1"});
  return sheet;
}

class SpreadForm : public ::testing::Test {
 protected:
  // Being a member, this runs before each test body, so a QApplication exists before any
  // TSpreadForm widget is built.
  QApplication& app_ = test::EnsureQtApp();
};

TEST_F(SpreadForm, TheGridShowsTheSheet) {
  TSpreadForm form;
  form.ShowSheet(TwoRowSheet());
  EXPECT_EQ(form.windowTitle(), "Census, Bird Population - 12 Months, starting March, 2005");
  EXPECT_EQ(form.TitleLabel->text(), "All Places -- No Checklist selected - 1 Species");
  EXPECT_EQ(form.SpreadGrid->horizontalHeaderItem(1)->text(), "Mar");
  EXPECT_EQ(form.SpreadGrid->horizontalHeaderItem(13)->text(), " Total");
  ASSERT_EQ(form.SpreadGrid->rowCount(), 2);
  // The one-cell heading row is bold, and its empty columns have no item at all, so item(0, 1) is
  // null.
  EXPECT_TRUE(form.SpreadGrid->item(0, 0)->font().bold());
  EXPECT_EQ(form.SpreadGrid->item(0, 1), nullptr);
  EXPECT_FALSE(form.SpreadGrid->item(1, 0)->font().bold());
  EXPECT_TRUE(form.SpreadGrid->item(1, 13)->textAlignment() & Qt::AlignRight);
  EXPECT_EQ(form.SpreadGrid->rowHeight(1), 18);
  EXPECT_EQ(form.SpreadGrid->columnWidth(13), 38);
  EXPECT_EQ(form.PrintBtn->toolTip(), "Send this report to the printer");
}

// Each key gets a fresh form, so PrintChosen cannot carry over from an earlier run.
TEST_F(SpreadForm, EnterAndEscapeCloseWithoutPrintingAndPrintAnswersTrue) {
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    TSpreadForm form;
    form.ShowSheet(TwoRowSheet());
    form.show();
    // Waits until the window is exposed so that keyClick reaches a shown form.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::keyClick(&form, key);
    EXPECT_FALSE(form.isVisible()) << key;
    EXPECT_FALSE(form.PrintChosen()) << key;
  }
  TSpreadForm form;
  form.ShowSheet(TwoRowSheet());
  form.show();
  // The Print button both closes the form and makes PrintChosen answer true.
  QTest::mouseClick(form.PrintBtn, Qt::LeftButton);
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(form.PrintChosen());
}

}  // namespace
}  // namespace quillo
