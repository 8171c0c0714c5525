// The real shared windows, driven offscreen with keys and clicks.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "exchange/stream_import.h"
#include "mainwin/dialogs/busy_window.h"
#include "mainwin/dialogs/confirm_window.h"
#include "mainwin/dialogs/qt_ui_services.h"
#include "platform/window_helpers.h"
#include "tests/support/qt_app.h"
#include "tests/support/whole_text.h"

namespace quillo {
namespace {

using test::EnsureQtApp;
using test::WhenModalShows;

class SharedWindows : public ::testing::Test {
 protected:
  void SetUp() override { ui.FormsReady = true; }
  // Answers the next Yes/No window with one key typed.
  void TypeKey(Qt::Key key, QString focus_on = QString()) {
    WhenModalShows([key, focus_on](QWidget* window) {
      if (!focus_on.isEmpty()) window->findChild<QPushButton*>(focus_on)->setFocus();
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, key);
    });
  }
  QApplication& app_ = EnsureQtApp();
  QtUiServices ui;
};

// A resizable window gets a resize handle from the desktop along its bottom
// edge; the dialogs are fixed, at their content's size or at the size given.
TEST_F(SharedWindows, DialogsKeepTheirSizeAndFollowTheirContent) {
  QDialog by_content;
  auto* label = new QLabel("Short", &by_content);
  (new QVBoxLayout(&by_content))->addWidget(label);
  by_content.show();
  FixDialogSize(&by_content);
  QApplication::processEvents();
  EXPECT_EQ(by_content.minimumSize(), by_content.maximumSize());
  const int narrow = by_content.width();
  label->setText("A much longer text than the first one, which must still be read whole");
  QApplication::processEvents();
  EXPECT_GT(by_content.width(), narrow);
  EXPECT_EQ(by_content.minimumSize(), by_content.maximumSize());

  QDialog given;
  (new QVBoxLayout(&given))->addWidget(new QLabel("Grid", &given));
  given.resize(500, 300);
  given.show();
  FixDialogSize(&given);
  EXPECT_EQ(given.minimumSize(), QSize(500, 300));
  EXPECT_EQ(given.maximumSize(), QSize(500, 300));

  QDialog sizeable;
  sizeable.setProperty("sizeable", true);
  sizeable.show();
  FixDialogSize(&sizeable);
  EXPECT_NE(sizeable.minimumSize(), sizeable.maximumSize());
}

TEST_F(SharedWindows, YesNoKeys) {
  struct Case {
    const char* name;
    bool no_default;
    Qt::Key key;
    const char* focus;
    bool expected;
  } cases[] = {
      {"Enter answers Yes by default", false, Qt::Key_Return, "", true},
      {"Enter answers No after ConfirmNoDefault", true, Qt::Key_Return, "", false},
      {"y answers Yes on the No button", true, Qt::Key_Y, "NoButton", true},
      {"n answers No on the Yes button", false, Qt::Key_N, "YesButton", false},
      {"Esc answers No", false, Qt::Key_Escape, "", false},
      {"Space on the focused No button answers No", false, Qt::Key_Space, "NoButton", false},
      {"Space on the focused Yes button answers Yes", true, Qt::Key_Space, "YesButton", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.ConfirmNoDefault = c.no_default;
    TypeKey(c.key, c.focus);
    EXPECT_EQ(ui.Confirm("OK to delete the species?"), c.expected);
    EXPECT_FALSE(ui.ConfirmNoDefault);
  }
}

// "Error writing to export file. Re-try? (Y/N) " comes up with Yes and No,
// whose letters answer it as it says: N gives up, Y and Enter try again.
// A failure that names no answers keeps Retry and Cancel.
TEST_F(SharedWindows, ARetryQuestionAskingYOrNIsAnsweredByYAndN) {
  const std::string question =
      "Cannot write /home/ann/E.CSV: No space left on device\n\rError writing to export file. "
      "Re-try? (Y/N) ";
  const struct {
    const char* name;
    Qt::Key key;
    bool retried;
  } cases[] = {{"N gives up", Qt::Key_N, false},
               {"Y tries again", Qt::Key_Y, true},
               {"Enter tries again", Qt::Key_Return, true},
               {"Esc gives up", Qt::Key_Escape, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList buttons;
    WhenModalShows([&](QWidget* window) {
      for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->isVisible()) buttons << button->text().remove('&').trimmed();
      if (const char* folder = std::getenv("QUILLO_SHOT_DIR"))
        window->grab().save(QString(folder) + "/retry_yes_no.png");
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, c.key);
    });
    EXPECT_EQ(ui.AskRetry(question), c.retried);
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"No", "Yes"}));
  }
  QStringList buttons;
  WhenModalShows([&](QWidget* window) {
    for (QPushButton* button : window->findChildren<QPushButton*>())
      if (button->isVisible()) buttons << button->text().remove('&').trimmed();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window,
                    Qt::Key_Escape);
  });
  EXPECT_FALSE(ui.AskRetry("Failed writing QUILLO.INI\n\rCannot write QUILLO.INI: Disk full"));
  buttons.sort();
  EXPECT_EQ(buttons, (QStringList{"Cancel", "Retry"}));
}

// Keys typed ahead (the first letters of a file name) reach a question that
// comes up meanwhile: it takes Y, N, Enter, Esc, Space on a button and its
// buttons' letters, and nothing else answers it.
TEST_F(SharedWindows, KeysTypedAheadDoNotAnswerAQuestion) {
  struct Case {
    const char* name;
    const char* text;
    bool with_cancel;
    const char* focus;
    Qt::Key answer_key;
    YesNoCancel expected;
  } cases[] = {
      {"typed on Yes, then N", "Do you want species detail too? (Y/N)", false, "YesButton",
       Qt::Key_N, YesNoCancel::kNo},
      {"typed on No, then Y", "Do you want to show checklist markers? (Y/N)", false, "NoButton",
       Qt::Key_Y, YesNoCancel::kYes},
      {"typed on Yes, then Enter",
       "Recommend font size 9 pts or smaller\n\rShould I change the font to 9 points now?", false,
       "YesButton", Qt::Key_Return, YesNoCancel::kYes},
      {"typed on Yes with Cancel, then C", "Save the changes first?", true, "YesButton", Qt::Key_C,
       YesNoCancel::kCancel},
      {"typed on Cancel, then Esc", "Save the changes first?", true, "CancelButton", Qt::Key_Escape,
       YesNoCancel::kCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool open_after_typing = false;
    WhenModalShows([&](QWidget* window) {
      auto* focus = window->findChild<QPushButton*>(c.focus);
      focus->setFocus();
      // No C among them: it is the Cancel button's letter.
      for (const char key : std::string("ma1.txt-R2+k")) {
        QTest::keyClick(focus, key);
        if (!window->isVisible()) return;  // answered by a key typed ahead
      }
      QTest::keyClick(focus, Qt::Key_F5);
      open_after_typing = window->isVisible() && window->focusWidget() == focus;
      QTest::keyClick(focus, c.answer_key);
    });
    const YesNoCancel answer = c.with_cancel
                                   ? ui.ConfirmOrCancel(c.text)
                                   : (ui.Confirm(c.text) ? YesNoCancel::kYes : YesNoCancel::kNo);
    EXPECT_TRUE(open_after_typing);
    EXPECT_EQ(answer, c.expected);
  }
  // Without a Cancel button, C is no answer either.
  bool open_after_c = false;
  WhenModalShows([&open_after_c](QWidget* window) {
    QTest::keyClick(window, Qt::Key_C);
    open_after_c = window->isVisible();
    if (open_after_c) QTest::keyClick(window, Qt::Key_Escape);
  });
  EXPECT_FALSE(ui.Confirm("OK to delete the species?"));
  EXPECT_TRUE(open_after_c);
}

// The question before work that a stray key must not start: Enter, Esc,
// Space and a click on the background press its last button, which starts
// nothing; letters typed alone (a word typed ahead, Y or N from habit)
// answer nothing; Alt with a button's letter, or Enter and Space on a
// button the user moved to, press that button.
TEST_F(SharedWindows, TheNamedButtonsQuestionStartsNothingByAStrayKey) {
  const std::vector<std::string> buttons = {"Import all 100000", "Confirm each", "Cancel"};
  struct Case {
    const char* name;
    const char* focus;  // moved to first; "" leaves the focus where it starts
    std::string typed;  // letters typed before the answer, which answer nothing
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int expected;
  } cases[] = {
      {"Enter", "", "", Qt::Key_Return, Qt::NoModifier, 2},
      {"Esc", "", "", Qt::Key_Escape, Qt::NoModifier, 2},
      {"Space", "", "", Qt::Key_Space, Qt::NoModifier, 2},
      {"letters, then Esc", "", "yniaec1", Qt::Key_Escape, Qt::NoModifier, 2},
      {"letters on Import all, then Esc", "ActionButton1", "yni", Qt::Key_Escape, Qt::NoModifier,
       2},
      {"Enter on Import all", "ActionButton1", "", Qt::Key_Return, Qt::NoModifier, 0},
      {"Space on Confirm each", "ActionButton2", "", Qt::Key_Space, Qt::NoModifier, 1},
      {"Alt+I", "", "", Qt::Key_I, Qt::AltModifier, 0},
      {"Alt+E", "", "", Qt::Key_E, Qt::AltModifier, 1},
      {"Alt+C", "ActionButton1", "", Qt::Key_C, Qt::AltModifier, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool open_after_typing = false;
    QStringList captions;
    QString first_focus;
    WhenModalShows([&](QWidget* window) {
      for (int i = 1; i <= 3; ++i)
        captions << window->findChild<QPushButton*>(QString("ActionButton%1").arg(i))->text();
      first_focus = window->focusWidget() ? window->focusWidget()->objectName() : QString();
      if (const char* folder = std::getenv("QUILLO_SHOT_DIR"))
        window->grab().save(QString(folder) + "/stream_import_question.png");
      window->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(window));
      if (*c.focus) window->findChild<QPushButton*>(c.focus)->setFocus();
      for (const char letter : c.typed) {
        QTest::keyClick(window->focusWidget(), letter);
        if (!window->isVisible()) return;
      }
      open_after_typing = window->isVisible();
      QTest::keyClick(window->windowHandle(), c.key, c.modifiers);
    });
    EXPECT_EQ(ui.AskAction(StreamImportQuestionText(100000, 3), buttons), c.expected);
    EXPECT_TRUE(open_after_typing);
    EXPECT_EQ(first_focus, "ActionButton3");
    EXPECT_EQ(captions, (QStringList{"&Import all 100000", "Confirm &each", "&Cancel"}));
  }
  // A click on the text or the background.
  WhenModalShows([](QWidget* window) { QTest::mouseClick(window, Qt::LeftButton); });
  EXPECT_EQ(ui.AskAction("OK to add 11 sighting records?", buttons), 2);
  // Two buttons: the second is the one that starts nothing.
  WhenModalShows([](QWidget* window) { QTest::keyClick(window, Qt::Key_Return); });
  EXPECT_EQ(ui.AskAction("OK to add 5 sighting records?", {"Confirm each", "Cancel"}), 1);
}

// A question or message shows its whole text whatever came before it in the
// same window: a short text, a long one, the larger fonts switched on by the
// first data-set opening.
TEST_F(SharedWindows, QuestionsAndMessagesShowTheirWholeTextAfterShortAndLongTexts) {
  test::DialogsKeptFixed kept_fixed;  // as the program keeps them
  const std::string short_text = "OK to delete the species?";
  const std::string long_text =
      "OK to DELETE this record?\n\r\n\r  Wood Thrush   12 May 2024\n\r  Prospect Park, "
      "Brooklyn, Kings County, New York, United States\n\r  Comment: singing from the ravine "
      "near the Lullwater bridge at dawn, two more heard further along the path towards the "
      "boathouse, one of them close enough to see the spots on its breast\n\r  Quantity: "
      "3\n\r\n\rThe record's field note is deleted with it.";
  struct Window {
    const char* name;
    std::function<void(UiServices&, const std::string&)> show;
  } windows[] = {
      {"Yes/No", [](UiServices& ui, const std::string& text) { ui.Confirm(text); }},
      {"Yes/No/Cancel", [](UiServices& ui, const std::string& text) { ui.ConfirmOrCancel(text); }},
      {"message", [](UiServices& ui, const std::string& text) { ui.ShowMess(text); }},
      {"attention", [](UiServices& ui, const std::string& text) { ui.ShowAttention(text); }},
      {"named buttons",
       [](UiServices& ui, const std::string& text) {
         ui.AskAction(text, {"Import all 100000", "Confirm each", "Cancel"});
       }},
  };
  struct Fonts {
    const char* name;
    bool large[4];  // LargeFonts for each of short, long, short, long
  } fonts[] = {
      {"usual fonts", {false, false, false, false}},
      {"larger fonts", {true, true, true, true}},
      {"larger fonts from the first opening on", {false, false, true, true}},
  };
  for (const Window& window : windows) {
    for (const Fonts& font : fonts) {
      SCOPED_TRACE(std::string(window.name) + ", " + font.name);
      QtUiServices fresh;  // the windows as a new start makes them
      fresh.FormsReady = true;
      for (int turn = 0; turn < 4; ++turn) {
        fresh.LargeFonts = font.large[turn];
        const std::string& text = turn % 2 == 0 ? short_text : long_text;
        ::testing::AssertionResult whole = ::testing::AssertionFailure() << "never shown";
        WhenModalShows([&whole](QWidget* shown) {
          whole = test::ShowsWholeText(shown, shown->findChild<QLabel*>("MessageLabel"));
          QTest::keyClick(shown, Qt::Key_Escape);
        });
        window.show(fresh, text);
        EXPECT_TRUE(whole) << "turn " << turn + 1;
      }
    }
  }
}

// The choice window is reused too: longer items and check-box captions after
// short ones are shown whole.
TEST_F(SharedWindows, TheChoiceWindowShowsItsWholeItemsAfterShortOnes) {
  test::DialogsKeptFixed kept_fixed;
  for (const bool large_fonts : {false, true}) {
    SCOPED_TRACE(large_fonts ? "larger fonts" : "usual fonts");
    QtUiServices fresh;
    fresh.FormsReady = true;
    fresh.LargeFonts = large_fonts;
    for (const bool long_items : {false, true, false, true}) {
      std::vector<std::string> cut;
      WhenModalShows([&cut](QWidget* window) {
        for (QAbstractButton* item : window->findChildren<QAbstractButton*>()) {
          if (!item->isVisible() || item->text().isEmpty()) continue;
          const QRect at(item->mapTo(window, QPoint(0, 0)), item->size());
          if (item->width() < item->sizeHint().width() || !window->rect().contains(at))
            cut.push_back(item->text().toStdString());
        }
        QTest::keyClick(window, Qt::Key_Escape);
      });
      if (long_items)
        fresh.ShowChoice("Checklist Notations", "[  ][  ] Checkmark Boxes for every species seen",
                         "______ Checkmark Boxes beside each species of the checklist area",
                         "No Checkmark Boxes (or Palm file) and no room left for notes",
                         " Use ' and '' Sighted Markers for the species seen in the area",
                         " Use Endemic Markers (if applicable) for species found nowhere else");
      else
        fresh.ShowChoice("Stream", "Append", "Replace", "", "Confirm each", "");
      EXPECT_TRUE(cut.empty()) << (long_items ? "long" : "short")
                               << " items, cut: " << (cut.empty() ? "" : cut.front());
    }
  }
}

// The sides of `frame` (a child of `window`) that show no line darker than
// the window's background, as the window is drawn on its screen.
std::string MissingBorders(QWidget* window, QWidget* frame) {
  const QPixmap shot = window->grab();
  const QImage image = shot.toImage();
  const qreal scale = shot.devicePixelRatio();
  const QRectF at(QPointF(frame->mapTo(window, QPoint(0, 0))), QSizeF(frame->size()));
  const int left = qFloor(at.left() * scale), top = qFloor(at.top() * scale);
  const int right = qCeil(at.right() * scale) - 1, bottom = qCeil(at.bottom() * scale) - 1;
  const int background = qGray(window->palette().color(QPalette::Window).rgb());
  // The darkest line across the side, within two pixels of where it lies.
  auto darkest = [&](bool across_rows, int from) {
    int least = 255;
    for (int line = from - 2; line <= from + 2; ++line) {
      int sum = 0, count = 0;
      for (int k = (across_rows ? left : top) + 8; k < (across_rows ? right : bottom) - 8; ++k) {
        const QPoint point = across_rows ? QPoint(k, line) : QPoint(line, k);
        if (!image.rect().contains(point)) continue;
        sum += qGray(image.pixel(point));
        ++count;
      }
      if (count > 0) least = std::min(least, sum / count);
    }
    return least;
  };
  std::string missing;
  const struct {
    const char* side;
    bool across_rows;
    int at;
  } sides[] = {
      {"top", true, top}, {"left", false, left}, {"bottom", true, bottom}, {"right", false, right}};
  for (const auto& side : sides)
    if (darkest(side.across_rows, side.at) > background - 30)
      missing += std::string(missing.empty() ? "" : ", ") + side.side;
  return missing;
}

// The frame around a question's or message's text keeps its four borders,
// with the usual fonts and with the larger fonts, which a screen at 120 dots
// per inch turns on and draws at 1.25 times (the test run at 120 dots per
// inch).
TEST_F(SharedWindows, TheTextFrameKeepsItsFourBorders) {
  test::DialogsKeptFixed kept_fixed;
  const struct {
    const char* name;
    std::function<void(UiServices&)> show;
  } windows[] = {
      {"Yes/No", [](UiServices& ui) { ui.Confirm("OK to DELETE this Field Note?"); }},
      {"Yes/No/Cancel", [](UiServices& ui) { ui.ConfirmOrCancel("Save the changes first?"); }},
      {"message", [](UiServices& ui) { ui.ShowMess("Failed adding Field Note"); }},
      {"choice",
       [](UiServices& ui) {
         ui.ShowChoice("Stream", "Append", "Replace", "", "Confirm each", "");
       }},
  };
  for (const bool large_fonts : {false, true}) {
    for (const auto& window : windows) {
      SCOPED_TRACE(std::string(window.name) + (large_fonts ? ", larger fonts" : ", usual fonts"));
      QtUiServices fresh;
      fresh.FormsReady = true;
      fresh.LargeFonts = large_fonts;
      std::string missing = "never shown";
      WhenModalShows([&missing](QWidget* shown) {
        QApplication::processEvents();
        QLabel* text = shown->findChild<QLabel*>("MessageLabel");
        if (!text) text = shown->findChild<QLabel*>("PalmLabel");
        // The panel drawn around the text: its nearest framed container
        // (the text scrolls inside a frameless area of its own).
        QWidget* panel = text ? text->parentWidget() : nullptr;
        for (auto* frame = qobject_cast<QFrame*>(panel);
             panel && (!frame || frame->frameShape() == QFrame::NoFrame);
             frame = qobject_cast<QFrame*>(panel))
          panel = panel->parentWidget();
        missing = panel ? MissingBorders(shown, panel) : "no text";
        if (const char* folder = std::getenv("QUILLO_SHOT_DIR"))
          shown->grab().save(QString("%1/%2.png").arg(folder, shown->objectName()));
        QTest::keyClick(shown, Qt::Key_Escape);
      });
      window.show(fresh);
      EXPECT_EQ(missing, "") << "borders missing";
    }
  }
}

TEST_F(SharedWindows, ConfirmOpensWithTheRightDefaultAndText) {
  ui.ConfirmNoDefault = true;
  bool no_default = false, yes_default = true;
  QString text;
  WhenModalShows([&](QWidget* window) {
    auto* confirm = static_cast<TConfirmMess*>(window);
    no_default = confirm->NoButton->isDefault() && confirm->focusWidget() == confirm->NoButton;
    yes_default = confirm->YesButton->isDefault();
    text = confirm->MessageLabel->text();
    QTest::mouseClick(confirm->YesButton, Qt::LeftButton);
  });
  EXPECT_TRUE(ui.Confirm("Delete it?\n\rAll records go."));
  EXPECT_TRUE(no_default);
  EXPECT_FALSE(yes_default);
  EXPECT_EQ(text, "Delete it?\nAll records go.");
}

TEST_F(SharedWindows, MessageHidesTheBusyWindowAndBringsItBack) {
  ui.WaitOn("Working on the test");
  ASSERT_TRUE(ui.BusyWindow()->isVisible());
  bool busy_while_message = true;
  WhenModalShows([&](QWidget* window) {
    busy_while_message = ui.BusyWindow()->isVisible();
    QTest::keyClick(window->findChild<QPushButton*>("MessOKBtn"), Qt::Key_X);
  });
  ui.ShowMess("Done.");
  EXPECT_FALSE(busy_while_message);
  EXPECT_TRUE(ui.BusyWindow()->isVisible());
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  ui.WaitOff();
  EXPECT_FALSE(ui.BusyWindow()->isVisible());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SharedWindows, BusyMeterCopesWithOverflowAndNoTotal) {
  ui.WaitOn("Working on the test");
  ui.ShowWaitMeter(true);
  ui.WaitMeterTotal = 10;
  ui.SetWaitMeter(10);  // 101 percent
  EXPECT_EQ(ui.BusyWindow()->WMeter->value(), 100);
  ui.WaitMeterTotal = 0;
  ui.SetWaitMeter(5);
  EXPECT_EQ(ui.BusyWindow()->WMeter->value(), 0);
  ui.ShowWaitMeter(false);
  ui.WaitOff();
}

// Long work that offers to stop shows Cancel under the meter; the button and
// Esc both stop it, and a later offer starts afresh. Without an offer the
// window has no button and nothing stops the work.
TEST_F(SharedWindows, BusyWindowOffersCancelOnlyWhenAsked) {
  ui.WaitOn("Working on the test");
  ui.ShowWaitMeter(true);
  TXWForm* busy = ui.BusyWindow();
  EXPECT_FALSE(busy->CancelBtn->isVisible());
  EXPECT_FALSE(ui.WaitCancelled());

  ui.OfferWaitCancel(true);
  ASSERT_TRUE(busy->CancelBtn->isVisible());
  EXPECT_GE(busy->height(), busy->CancelBtn->geometry().bottom());
  EXPECT_FALSE(ui.WaitCancelled());
  QTest::mouseClick(busy->CancelBtn, Qt::LeftButton);
  EXPECT_TRUE(ui.WaitCancelled());

  ui.OfferWaitCancel(true);
  EXPECT_FALSE(ui.WaitCancelled());
  QTest::keyClick(busy, Qt::Key_Escape);
  EXPECT_TRUE(ui.WaitCancelled());

  ui.OfferWaitCancel(false);
  EXPECT_FALSE(busy->CancelBtn->isVisible());
  EXPECT_FALSE(ui.WaitCancelled());
  QTest::keyClick(busy, Qt::Key_Escape);
  EXPECT_FALSE(ui.WaitCancelled());
  ui.ShowWaitMeter(false);
  ui.WaitOff();
}

TEST_F(SharedWindows, ChoiceWindowAnswersAndKeepsTheChecks) {
  WhenModalShows([](QWidget* window) {
    window->findChild<QRadioButton*>("ChoiceItem2")->setChecked(true);
    window->findChild<QCheckBox*>("CheckBox")->setChecked(true);
    QTest::mouseClick(window->findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
  });
  EXPECT_EQ(ui.ShowChoice("Stream", "Append", "Replace", "", "Confirm each", ""), 2);
  EXPECT_TRUE(ui.ChoiceCheck1());
  WhenModalShows([](QWidget* window) {
    QTest::mouseClick(window->findChild<QPushButton*>("CancelBtn"), Qt::LeftButton);
  });
  EXPECT_EQ(ui.ShowChoice("Stream", "Append", "Replace", "", "Confirm each", ""), 0);
}

// The choices and boxes are the callers' words: each gets a letter of its
// own that OK and Cancel leave free (an "&" of its words shows as itself),
// and Alt with it chooses.
TEST_F(SharedWindows, EachChoiceAndBoxHasALetterOfItsOwn) {
  struct Case {
    std::vector<std::string> texts;  // three items, two boxes
    std::vector<QString> shown;
    Qt::Key key;
    int chosen;
  };
  const std::vector<Case> cases = {
      {{"[  ][  ] Checkmark Boxes", "______ Checkmark Boxes", "No Checkmark Boxes (or Palm file)",
        " Use ' and '' Sighted Markers", " Use Endemic Markers (if applicable)"},
       {"[  ][  ] Checkmark &Boxes", "______ C&heckmark Boxes",
        "&No Checkmark Boxes (or Palm file)", " &Use ' and '' Sighted Markers",
        " Use &Endemic Markers (if applicable)"},
       Qt::Key_N,
       3},
      {{"Fish & Chips", "Fries", "", "", ""},
       {"&Fish && Chips", "F&ries", "", " Not used", " Not used"},
       Qt::Key_R,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texts[0]);
    QtUiServices fresh;
    fresh.FormsReady = true;
    std::vector<QString> shown;
    WhenModalShows([&c, &shown](QWidget* window) {
      for (int item = 1; item <= 3; ++item) {
        auto* radio = window->findChild<QRadioButton*>(QString("ChoiceItem%1").arg(item));
        shown.push_back(radio ? radio->text() : QString());
      }
      shown.push_back(window->findChild<QCheckBox*>("CheckBox")->text());
      shown.push_back(window->findChild<QCheckBox*>("CheckBox2")->text());
      // Typed as the window system delivers it, so that Alt keys reach their owner.
      window->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(window));
      QTest::keyClick(window->windowHandle(), c.key, Qt::AltModifier);
      // A letter presses its button as a click does, a moment later.
      auto* chosen = window->findChild<QRadioButton*>(QString("ChoiceItem%1").arg(c.chosen));
      EXPECT_TRUE(QTest::qWaitFor([chosen] { return chosen->isChecked(); }, 2000));
      QTest::keyClick(window->windowHandle(), Qt::Key_Return);
    });
    EXPECT_EQ(
        fresh.ShowChoice("Choose", c.texts[0], c.texts[1], c.texts[2], c.texts[3], c.texts[4]),
        c.chosen);
    EXPECT_EQ(shown, c.shown);
  }
}

// The listing's "Select Export Mode" from the keyboard: Up and Down change
// the choice from OK, where the focus starts, as from the radio buttons
// (Left and Right too there), never past either end; Enter takes the choice
// shown.
TEST_F(SharedWindows, ArrowKeysChangeTheChoiceAndEnterTakesIt) {
  struct Case {
    std::vector<Qt::Key> keys;
    int chosen;
  };
  const std::vector<Case> cases = {
      {{Qt::Key_Down}, 2},
      {{Qt::Key_Down, Qt::Key_Down}, 3},
      {{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}, 3},
      {{Qt::Key_Down, Qt::Key_Up}, 1},
      {{Qt::Key_Up}, 1},
      {{Qt::Key_Down, Qt::Key_Right}, 3},
      {{Qt::Key_Down, Qt::Key_Down, Qt::Key_Left}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.keys));
    QtUiServices fresh;  // the first item chosen, as at the first export
    fresh.FormsReady = true;
    std::vector<int> checked_after;
    WhenModalShows([&c, &checked_after](QWidget* window) {
      auto typed = [window](Qt::Key key) {
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, key);
      };
      for (Qt::Key key : c.keys) {
        typed(key);
        int checked = 0;
        for (int item = 1; item <= 3; ++item)
          if (window->findChild<QRadioButton*>(QString("ChoiceItem%1").arg(item))->isChecked())
            checked = item;
        checked_after.push_back(checked);
      }
      typed(Qt::Key_Return);
      if (window->isVisible()) static_cast<QDialog*>(window)->reject();
    });
    EXPECT_EQ(fresh.ShowChoice("Select Export Mode", "Comma Delimited ASCII File",
                               "Sighting Record Stream File", "eBird Export File", "", ""),
              c.chosen);
    ASSERT_FALSE(checked_after.empty());
    EXPECT_EQ(checked_after.back(), c.chosen);
  }
}

}  // namespace
}  // namespace quillo
