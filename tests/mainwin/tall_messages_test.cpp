// The shared windows with a text that grows with the data (a list of files,
// places, names): each window stays on its screen with its buttons, and the
// text scrolls, by the mouse and by Page Up and Page Down. Run on the
// default offscreen screen, and on the screens of tests/support/ under
// their own names (tests/mainwin/CMakeLists.txt).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "mainwin/dialogs/qt_ui_services.h"
#include "tests/support/qt_app.h"
#include "tests/support/whole_text.h"

namespace quillo {
namespace {

using test::WhenModalShows;

// The message of an eBird export of all years at a million sightings, as it
// was: one line for each of its files.
std::string FileList(int files) {
  std::string text = "eBird Export complete - file at:";
  for (int k = 1; k <= files; ++k)
    text += "\n\r/home/birder/exports/all-years" +
            (k == 1 ? std::string() : "-" + std::to_string(k)) + ".csv";
  return text + "\n\r1000095 records written.";
}

struct Window {
  const char* name;
  std::function<void(UiServices&, const std::string&)> show;
};

const Window kWindows[] = {
    {"message", [](UiServices& ui, const std::string& text) { ui.ShowMess(text); }},
    {"Yes/No", [](UiServices& ui, const std::string& text) { ui.Confirm(text); }},
    {"Yes/No/Cancel", [](UiServices& ui, const std::string& text) { ui.ConfirmOrCancel(text); }},
    {"named buttons",
     [](UiServices& ui, const std::string& text) {
       ui.AskAction(text, {"Import all", "Confirm each", "Cancel"});
     }},
    {"attention", [](UiServices& ui, const std::string& text) { ui.ShowAttention(text); }},
    {"information", [](UiServices& ui, const std::string& text) { ui.ShowInfo(text); }},
    {"retry", [](UiServices& ui, const std::string& text) { ui.AskRetry(text); }},
};

// What the user sees of a window that just came up.
struct Seen {
  bool on_screen = false;      // the window lies within the screen's free area
  bool buttons_shown = false;  // and so does every button of it
  bool scrolls = false;        // its text has a scroll bar
  bool page_down = false;      // Page Down moved the text
  bool reaches_end = false;    // the text's last line can be brought into view
  ::testing::AssertionResult whole = ::testing::AssertionFailure() << "not looked at";
  QString where;
};

Seen Look(QWidget* shown, const std::string& shot = {}) {
  Seen seen;
  if (const char* folder = std::getenv("QUILLO_SHOT_DIR"); folder && !shot.empty())
    shown->grab().save(QString(folder) + "/" + QString::fromStdString(shot) + ".png");
  const QRect screen = shown->screen()->availableGeometry();
  const QRect window(shown->mapToGlobal(QPoint(0, 0)), shown->size());
  seen.on_screen = screen.contains(window);
  seen.where = QString("window %1,%2 %3x%4 on %5x%6")
                   .arg(window.x())
                   .arg(window.y())
                   .arg(window.width())
                   .arg(window.height())
                   .arg(screen.width())
                   .arg(screen.height());
  seen.buttons_shown = true;
  for (QAbstractButton* button : shown->findChildren<QAbstractButton*>()) {
    if (!button->isVisible()) continue;
    const QRect at(button->mapToGlobal(QPoint(0, 0)), button->size());
    if (!screen.contains(at) || !window.contains(at)) seen.buttons_shown = false;
  }
  auto* area = shown->findChild<QScrollArea*>("TextArea");
  QLabel* label = area ? qobject_cast<QLabel*>(area->widget()) : nullptr;
  QScrollBar* bar = area ? area->verticalScrollBar() : nullptr;
  seen.scrolls = bar && bar->isVisible() && bar->maximum() > 0;
  if (seen.scrolls) {
    QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : shown;
    const int top = bar->value();
    QTest::keyClick(keys, Qt::Key_PageDown);
    seen.page_down = bar->value() > top;
    QTest::keyClick(keys, Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    // The label's bottom is in the area's view.
    const QPoint bottom = label->mapTo(area->viewport(), QPoint(0, label->height()));
    seen.reaches_end = bar->value() == bar->maximum() && bottom.y() <= area->viewport()->height();
  } else if (label) {
    seen.whole = test::ShowsWholeText(shown, label);
  } else if (auto* box = qobject_cast<QMessageBox*>(shown)) {
    seen.whole = test::ShowsWholeText(shown, box->findChild<QLabel*>("qt_msgbox_label"));
  }
  return seen;
}

class MessagesOnTheScreen : public ::testing::Test {
 protected:
  QApplication& app_ = test::EnsureQtApp();
};

// A text of many lines keeps the window and its buttons on the screen and
// scrolls; a short one shows whole, without a scroll bar, as before.
TEST_F(MessagesOnTheScreen, ATallTextScrollsAndTheButtonsStayOnTheScreen) {
  const struct {
    const char* name;
    std::string text;
    bool tall;
  } texts[] = {
      {"3 files", FileList(3), false},
      {"105 files", FileList(105), true},
      {"1000 files", FileList(1000), true},
  };
  for (const Window& window : kWindows) {
    for (const bool large_fonts : {false, true}) {
      for (const auto& text : texts) {
        SCOPED_TRACE(std::string(window.name) + ", " + text.name +
                     (large_fonts ? ", larger fonts" : ""));
        QtUiServices ui;
        ui.FormsReady = true;
        ui.LargeFonts = large_fonts;
        Seen seen;
        std::string shot =
            std::string("tall_") + window.name + "_" + text.name + (large_fonts ? "_large" : "");
        for (char& c : shot)
          if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        WhenModalShows([&seen, &shot](QWidget* shown) {
          seen = Look(shown, shot);
          QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : shown,
                          Qt::Key_Escape);
        });
        window.show(ui, text.text);
        EXPECT_TRUE(seen.on_screen) << seen.where.toStdString();
        EXPECT_TRUE(seen.buttons_shown) << seen.where.toStdString();
        EXPECT_EQ(seen.scrolls, text.tall);
        if (text.tall) {
          EXPECT_TRUE(seen.page_down);
          EXPECT_TRUE(seen.reaches_end);
        } else {
          EXPECT_TRUE(seen.whole);
        }
      }
    }
  }
}

// A window reused for a short text after a tall one is the short text's
// size again, without a scroll bar.
TEST_F(MessagesOnTheScreen, AShortTextAfterATallOneShowsWholeWithoutAScrollBar) {
  for (const Window& window : kWindows) {
    SCOPED_TRACE(window.name);
    QtUiServices ui;
    ui.FormsReady = true;
    std::vector<QSize> sizes;
    Seen seen;
    for (const std::string& text :
         {std::string("Stream saved"), FileList(200), std::string("Stream saved")}) {
      WhenModalShows([&](QWidget* shown) {
        seen = Look(shown);
        sizes.push_back(shown->size());
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : shown,
                        Qt::Key_Escape);
      });
      window.show(ui, text);
    }
    EXPECT_FALSE(seen.scrolls);
    EXPECT_TRUE(seen.whole);
    ASSERT_EQ(sizes.size(), 3u);
    EXPECT_GT(sizes[1].height(), sizes[0].height());
    EXPECT_EQ(sizes[2], sizes[0]);
  }
}

}  // namespace
}  // namespace quillo
