// The Nation Selection window, driven offscreen.
#include "mainwin/dialogs/nation_window.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "tests/support/qt_app.h"
#include "tests/support/scripted_ui.h"

namespace quillo {
namespace {

// Members are built in declaration order, so the application, the UI and the four nations exist
// before the picker that takes the UI and the nations.
class NationWindow : public ::testing::Test {
 protected:
  void SetUp() override { ui.FormsReady = true; }
  QApplication& app_ = test::EnsureQtApp();
  test::ScriptedUi ui;
  std::vector<NationRecType> nations = {
      {"RS", "Russia", {}}, {"JP", "Japan", {}}, {"CA", "Canada", {}}, {"MX", "Mexico", {}}};
  QtNationPicker picker{ui, nations};
};

// For Eurasia, the list shows Japan then Russia, each name padded and followed by its code. Row 1
// is Russia, and Return accepts it, leaving the continent unchanged.
TEST_F(NationWindow, EnterChoosesTheSelectedNation) {
  QStringList shown;
  // The callback drives the modal window once it shows, while SelectNation waits on it.
  test::WhenModalShows([&](QWidget* window) {
    auto* list = window->findChild<QListWidget*>("NatBox");
    for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Return);
  });
  std::string continent = "Eurasia", code = "..", name;
  ASSERT_TRUE(picker.SelectNation(continent, code, name));
  EXPECT_EQ(shown, (QStringList{"Japan              JP", "Russia             RS"}));
  EXPECT_EQ(code, "RS");
  EXPECT_EQ(name, "Russia");
  EXPECT_EQ(continent, "Eurasia");
}

// Starting from an area place, no continent is preselected. North America lists two of the four
// nations, Canada first. Choosing Canada and pressing OK is refused: the code becomes "..", the
// continent empty, and two messages are shown.
TEST_F(NationWindow, ContinentChangeAndCanadaRefused) {
  test::WhenModalShows([](QWidget* window) {
    auto* box = window->findChild<QComboBox*>("ContBox");
    EXPECT_EQ(box->currentIndex(), -1);  // an area place preselects nothing
    box->setCurrentText("North America");
    auto* list = window->findChild<QListWidget*>("NatBox");
    ASSERT_EQ(list->count(), 2);
    list->setCurrentRow(0);  // Canada
    QTest::mouseClick(window->findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
  });
  std::string continent = "[ABA Area]", code = "US", name = "x";
  EXPECT_FALSE(picker.SelectNation(continent, code, name));
  EXPECT_EQ(code, "..");
  EXPECT_TRUE(continent.empty());
  EXPECT_EQ(ui.Texts("mess").size(), 2u);
}

// Cancel returns false and resets the code to "..".
TEST_F(NationWindow, CancelGivesNoNation) {
  test::WhenModalShows([](QWidget* window) {
    QTest::mouseClick(window->findChild<QPushButton*>("CancelBtn"), Qt::LeftButton);
  });
  std::string continent = "Eurasia", code = "JP", name;
  EXPECT_FALSE(picker.SelectNation(continent, code, name));
  EXPECT_EQ(code, "..");
}

}  // namespace
}  // namespace quillo
