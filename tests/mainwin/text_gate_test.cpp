// The text gate on fields that no window of the programs knows of: a field
// added later has it as soon as it is shown, takes what is typed, pasted
// and dropped by its rule, and says what it changed under the field.
#include "platform/text_gate.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/qt_app.h"

namespace quillo {
namespace {

QString U(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// "Łódź Ōsaka Ćilipi ő", as the testers typed it.
const char kPlaces[] = "\u0141\u00f3d\u017a \u014csaka \u0106ilipi \u0151";

// A window made here, as a window added later would be: one field of one
// line and one of lines, with no rule chosen.
class NewWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* layout = new QVBoxLayout(&window);
    line = new QLineEdit(&window);
    line->setObjectName("Line");
    line->setMaxLength(40);
    lines = new QPlainTextEdit(&window);
    lines->setObjectName("Lines");
    layout->addWidget(line);
    layout->addWidget(lines);
    window.resize(420, 300);
  }
  void Show() {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  void Paste(QWidget* field, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    if (auto* one = qobject_cast<QLineEdit*>(field)) one->paste();
    if (auto* many = qobject_cast<QPlainTextEdit*>(field)) many->paste();
  }
  // Each step's edit in the field of one line, then in the field of lines,
  // each followed by `check` once the events are through.
  template <class Step, class Check>
  void ThroughEachField(const std::vector<Step>& steps, Check check) {
    for (QWidget* field : {static_cast<QWidget*>(line), static_cast<QWidget*>(lines)}) {
      SCOPED_TRACE(field->objectName().toStdString());
      field->setFocus();
      for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.edit(field);
        QCoreApplication::processEvents();
        check(field, step);
      }
    }
  }

  QApplication& app_ = test::EnsureQtApp();
  QDialog window;
  QLineEdit* line = nullptr;
  QPlainTextEdit* lines = nullptr;
};

TEST_F(NewWindow, AFieldHasTheGateOnceShown) {
  EXPECT_FALSE(HasTextGate(line));
  Show();
  EXPECT_TRUE(HasTextGate(line));
  EXPECT_TRUE(HasTextGate(lines));
  const TextGateRule rule = TextGateRuleOf(line);
  EXPECT_EQ(rule.letters, LetterRule::kNearest);
  EXPECT_EQ(rule.use, TextUse::kStored);
}

TEST_F(NewWindow, AFieldOfOneLineTakesWhatIsPastedByItsRule) {
  struct Case {
    LetterRule letters;
    TextUse use;
    const char* pasted;
    const char* shown;
    const char* notice;
  } cases[] = {
      {LetterRule::kNearest, TextUse::kStored, "Pelagic\nBoat\r\n", "Pelagic Boat ", ""},
      {LetterRule::kNearest, TextUse::kStored, "X\tfog\x01\x07\x1B[31m\x7F", "X fog[31m", ""},
      {LetterRule::kNearest, TextUse::kStored, kPlaces, "L\u00f3dz Osaka Cilipi \u00f6",
       "\"\u0141\", \"\u017a\", \"\u014c\", \"\u0106\" and \"\u0151\" cannot be stored "
       "in the data set's files: they were put in as \"L\", \"z\", \"O\", \"C\" and "
       "\"\u00f6\"."},
      {LetterRule::kNearest, TextUse::kStored, "Duck \U0001F986!", "Duck !",
       "\"\U0001F986\" cannot be stored in the data set's files and was not taken."},
      {LetterRule::kRefused, TextUse::kSearched, "\u0141\u00f3d\u017a", "\u00f3d",
       "The lists hold no \"\u0141\" or \"\u017a\": they were not taken."},
      {LetterRule::kKept, TextUse::kSearched, "\u0141\u00f3d\u017a\tx", "\u0141\u00f3d\u017a x",
       ""},
  };
  Show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pasted);
    line->clear();
    SetTextGateRule(line, c.letters, c.use);
    Paste(line, U(c.pasted));
    EXPECT_EQ(line->text(), U(c.shown));
    EXPECT_EQ(line->cursorPosition(), line->text().size());
    EXPECT_TRUE(line->isModified());
    if (*c.notice) {
      EXPECT_EQ(TextGateNotice(line), U(c.notice));
    }
  }
}

TEST_F(NewWindow, TypedLettersAndTheCaretInTheMiddleOfTheText) {
  Show();
  line->setText("ab");
  line->setCursorPosition(1);
  // A key that sends a letter the code page lacks, as a keyboard with that
  // letter does.
  QTest::sendKeyEvent(QTest::Click, line, Qt::Key_unknown, U("\u0141"), Qt::NoModifier);
  EXPECT_EQ(line->text(), "aLb");
  EXPECT_EQ(line->cursorPosition(), 2);
  line->insert(U("\t\u2014\t"));
  EXPECT_EQ(line->text(), U("aL \u2014 b"));
  EXPECT_EQ(line->cursorPosition(), 5);
  EXPECT_EQ(TextGateNotice(line),
            U("\"\u0141\" cannot be stored in the data set's files: it was put in as \"L\"."));
  window.hide();
  EXPECT_EQ(TextGateNotice(line), "");
  // Told again each time, however often the field told it before.
  Show();
  line->setCursorPosition(5);
  line->insert(U("\u0141\u014c"));
  EXPECT_EQ(line->text(), U("aL \u2014 LOb"));
  EXPECT_EQ(TextGateNotice(line).toStdString(),
            "\"\u0141\" and \"\u014c\" cannot be stored in the data set's files: they were "
            "put in as \"L\" and \"O\".");
}

// The notice names every letter the latest edits put in for another: all
// of a word typed letter by letter, none that an edit has taken away since
// (clearing the field takes its notice), and each time, after an undo or
// after the notice went as well.
TEST_F(NewWindow, TheNoticeNamesEveryLetterOfTheLatestEditsAndNoneTakenAway) {
  Show();
  auto clear = [](QWidget* field) {
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
  };
  auto put_in = [](const char* letters, const char* as) {
    return std::string(letters) + " cannot be stored in the data set's files: " + as;
  };
  struct Step {
    const char* what;
    std::function<void(QWidget*)> edit;
    std::string shown;
    std::string notice;
  };
  const std::vector<Step> steps = {
      {"typed", [](QWidget* f) { test::TypeText(f, U("\u0141\u00f3d\u017a \u014csaka")); },
       "L\u00f3dz Osaka",
       put_in("\"\u0141\", \"\u017a\" and \"\u014c\"",
              "they were put in as \"L\", \"z\" and \"O\".")},
      {"cleared", clear, "", ""},
      {"typed after", [](QWidget* f) { test::TypeText(f, U("\u0106ilipi")); }, "Cilipi",
       put_in("\"\u0106\"", "it was put in as \"C\".")},
      {"cleared and typed",
       [&clear](QWidget* f) {
         clear(f);
         test::TypeText(f, U("\u0141eba"));
       },
       "Leba", put_in("\"\u0141\"", "it was put in as \"L\".")},
      {"pasted after",
       [](QWidget* f) {
         QGuiApplication::clipboard()->setText(U(" \u014csaka"));
         QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
       },
       "Leba Osaka", put_in("\"\u0141\" and \"\u014c\"", "they were put in as \"L\" and \"O\".")},
      {"undone", [](QWidget* f) { QTest::keyClick(f, Qt::Key_Z, Qt::ControlModifier); }, "Leba",
       ""},
      {"typed after the undo", [](QWidget* f) { test::TypeText(f, U("\u014c")); }, "LebaO",
       put_in("\"\u014c\"", "it was put in as \"O\".")},
      {"typed after the notice went",
       [](QWidget* f) {
         HideTextGateNotice(f);
         test::TypeText(f, U("\u014c"));
       },
       "LebaOO", put_in("\"\u014c\"", "it was put in as \"O\".")},
      {"pasted over all",
       [](QWidget* f) {
         QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
         QGuiApplication::clipboard()->setText(U("\u0151\u0106"));
         QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
       },
       "\u00f6C", put_in("\"\u0151\" and \"\u0106\"", "they were put in as \"\u00f6\" and \"C\".")},
      {"plain text pasted over all",
       [](QWidget* f) {
         QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
         QGuiApplication::clipboard()->setText("plain");
         QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
       },
       "plain", ""},
  };
  ThroughEachField(steps, [this](QWidget* field, const Step& step) {
    const QString shown = field == line ? line->text() : lines->toPlainText();
    EXPECT_EQ(shown.toStdString(), step.shown);
    EXPECT_EQ(TextGateNotice(field).toStdString(), step.notice);
  });
}

// A notice of a paste is about that paste: the next paste or key the field
// takes as it came takes it away, in a field of one line and of lines
// alike. Letters typed one by one are still named together as typing goes
// on.
TEST_F(NewWindow, ANoticeOfAPasteGoesWithWhatTheFieldTakesNext) {
  Show();
  auto paste = [](QWidget* field, const char* text) {
    QGuiApplication::clipboard()->setText(U(text));
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
  };
  struct Step {
    const char* what;
    std::function<void(QWidget*)> edit;
    bool told;
  };
  const std::vector<Step> steps = {
      {"a paste changed", [&](QWidget* f) { paste(f, "\u0141eba"); }, true},
      {"a plain paste after it", [&](QWidget* f) { paste(f, " pond"); }, false},
      {"a paste changed again", [&](QWidget* f) { paste(f, " \u014csaka"); }, true},
      {"a key after it", [](QWidget* f) { QTest::keyClick(f, Qt::Key_X); }, false},
      {"a paste changed once more", [&](QWidget* f) { paste(f, " \u0106ilipi"); }, true},
      {"another paste changed", [&](QWidget* f) { paste(f, " \u0151z"); }, true},
      {"a letter typed changed", [](QWidget* f) { test::TypeText(f, U(" \u0141")); }, true},
      {"letters typed on", [](QWidget* f) { test::TypeText(f, U("eba")); }, true},
  };
  ThroughEachField(steps, [&steps](QWidget* field, const Step& step) {
    EXPECT_EQ(!TextGateNotice(field).isEmpty(), step.told) << TextGateNotice(field).toStdString();
    // Each paste is told alone.
    if (std::string(step.what) == "another paste changed") {
      EXPECT_EQ(TextGateNotice(field).toStdString(),
                "\"\u0151\" cannot be stored in the data set's files: it was put in as "
                "\"\u00f6\".");
    }
    if (&step == &steps.back()) {
      EXPECT_EQ(TextGateNotice(field).toStdString(),
                "\"\u0141\" cannot be stored in the data set's files: it was put in as \"L\".");
    }
  });
}

// A paste the gate changed is one step of the field's history, as every
// paste is: Ctrl+Z and the context menu's Undo take it away whole, and the
// menu's Paste goes through the gate too. What does not fit in the field
// is cut after what fits, and the notice says where.
TEST_F(NewWindow, APasteTheGateChangedUndoesWholeAndOneTooLongIsCutWithANotice) {
  Show();
  line->setFocus();
  line->setText("abc");
  QGuiApplication::clipboard()->setText(U("\u0141\u00f3d\u017a"));
  QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(line->text(), U("abcL\u00f3dz"));
  EXPECT_TRUE(line->isUndoAvailable());
  QTest::keyClick(line, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(line->text(), "abc");
  line->redo();
  EXPECT_EQ(line->text(), U("abcL\u00f3dz"));

  // The context menu, as a right click opens it: its item that begins so.
  auto menu_action = [this](const char* begins) -> QAction* {
    QContextMenuEvent event(QContextMenuEvent::Mouse, line->rect().center(),
                            line->mapToGlobal(line->rect().center()));
    QCoreApplication::sendEvent(line, &event);
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible())
        for (QAction* action : menu->actions())
          if (action->text().startsWith(begins)) return action;
    return nullptr;
  };
  QGuiApplication::clipboard()->setText(U(" \u014csaka"));
  QAction* paste = menu_action("&Paste");
  ASSERT_NE(paste, nullptr);
  paste->trigger();
  static_cast<QMenu*>(paste->parent())->close();
  EXPECT_EQ(line->text(), U("abcL\u00f3dz Osaka"));
  QAction* undo = menu_action("&Undo");
  ASSERT_NE(undo, nullptr);
  EXPECT_TRUE(undo->isEnabled());
  undo->trigger();
  static_cast<QMenu*>(undo->parent())->close();
  EXPECT_EQ(line->text(), U("abcL\u00f3dz"));

  // 10,000 characters into the 33 the field has left.
  QGuiApplication::clipboard()->setText(QString(9990, QLatin1Char('w')) + "0123456789");
  line->end(false);
  QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(line->text(), U("abcL\u00f3dz") + QString(33, QLatin1Char('w')));
  EXPECT_EQ(TextGateNotice(line).toStdString(),
            "The field holds 40 characters at most: what was put in was cut after "
            "\"\u2026wwwwwwwwwwwwwwwwwwww\", and the 9,967 characters after that were left out.");
  QTest::keyClick(line, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(line->text(), U("abcL\u00f3dz"));
}

// Keys typed one after another into a full field: the notice counts each
// one left out (a paste after them too), until an edit that takes text
// away starts it afresh.
TEST_F(NewWindow, KeysTypedIntoAFullFieldAreCountedAll) {
  Show();
  line->setFocus();
  line->setText(QString(40, QLatin1Char('a')));
  line->end(false);
  const QString full = "The field holds 40 characters at most and is full: ";
  const struct {
    const char* step;
    int keys;
    QString notice;
  } steps[] = {
      {"one key", 1, full + "the character put in was left out."},
      {"sixteen more", 16, full + "the 17 characters put in were left out."},
      {"one more", 1, full + "the 18 characters put in were left out."},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    for (int key = 0; key < step.keys; ++key) QTest::keyClick(line, Qt::Key_X);
    EXPECT_EQ(line->text(), QString(40, QLatin1Char('a')));
    EXPECT_EQ(TextGateNotice(line), step.notice);
  }
  // Backspace makes room: the next key goes in, and the notice goes.
  QTest::keyClick(line, Qt::Key_Backspace);
  QTest::keyClick(line, Qt::Key_X);
  EXPECT_EQ(line->text(), QString(39, QLatin1Char('a')) + "x");
  EXPECT_EQ(TextGateNotice(line), "");
  QTest::keyClick(line, Qt::Key_X);
  EXPECT_EQ(TextGateNotice(line), full + "the character put in was left out.");
  QGuiApplication::clipboard()->setText("xyz");
  QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(TextGateNotice(line), full + "the 4 characters put in were left out.");
}

// Select all, Backspace, then a paste: the paste is one step and the
// deletion before it another, whether the gate changed the paste or not.
TEST_F(NewWindow, ADeletionAndThePasteAfterItAreUndoneOneAtATime) {
  Show();
  auto shown = [this](QWidget* field) {
    return (field == line ? line->text() : lines->toPlainText()).toStdString();
  };
  for (const char* pasted : {"Pond", "\u0141eba"}) {
    for (QWidget* field : {static_cast<QWidget*>(line), static_cast<QWidget*>(lines)}) {
      SCOPED_TRACE(field->objectName().toStdString() + " " + pasted);
      field->setFocus();
      QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(field, Qt::Key_Backspace);
      QTest::keyClicks(field, "Old text");
      QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(field, Qt::Key_Backspace);
      QGuiApplication::clipboard()->setText(U(pasted));
      QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
      QCoreApplication::processEvents();
      EXPECT_EQ(shown(field), pasted[0] == 'P' ? "Pond" : "Leba");
      QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
      QCoreApplication::processEvents();
      EXPECT_EQ(shown(field), "");
      QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
      QCoreApplication::processEvents();
      EXPECT_EQ(shown(field), "Old text");
    }
  }
}

TEST_F(NewWindow, AFieldOfLinesKeepsBreaksTurnsTabsIntoBlanksAndUndoesInOneStep) {
  Show();
  lines->setPlainText("first\tline");
  // The program's own text is left as it is.
  EXPECT_EQ(lines->toPlainText(), "first\tline");
  lines->moveCursor(QTextCursor::End);
  Paste(lines, U("\n\tindented\r\nnext ") + U(kPlaces) + "\x1B");
  const QString gated = U("first\tline\n        indented\nnext L\u00f3dz Osaka Cilipi \u00f6");
  EXPECT_EQ(lines->toPlainText(), gated);
  EXPECT_EQ(lines->textCursor().position(), gated.size());
  EXPECT_TRUE(lines->document()->isModified());
  EXPECT_NE(TextGateNotice(lines), "");
  // Undo takes the paste away whole, redo brings it back as the gate took it.
  lines->undo();
  QCoreApplication::processEvents();
  EXPECT_EQ(lines->toPlainText(), "first\tline");
  EXPECT_EQ(lines->textCursor().position(), 10);
  lines->redo();
  QCoreApplication::processEvents();
  EXPECT_EQ(lines->toPlainText(), gated);
  lines->undo();
  QCoreApplication::processEvents();
  EXPECT_EQ(lines->toPlainText(), "first\tline");
  // A tab typed goes to the next tab stop.
  lines->moveCursor(QTextCursor::End);
  QTest::keyClicks(lines, "ab");
  QTest::keyClick(lines, Qt::Key_Tab);
  QTest::keyClicks(lines, "c");
  EXPECT_EQ(lines->toPlainText(), "first\tlineab    c");
}

TEST_F(NewWindow, ReadOnlyFieldsShowTheProgramsTextAsItIs) {
  line->setReadOnly(true);
  lines->setReadOnly(true);
  Show();
  line->setText(U("/home/Dossier \u00e9 \u0141\u00f3d\u017a"));
  lines->appendPlainText(U("\u0141\tx"));
  EXPECT_EQ(line->text(), U("/home/Dossier \u00e9 \u0141\u00f3d\u017a"));
  EXPECT_EQ(lines->toPlainText(), U("\u0141\tx"));
}

TEST_F(NewWindow, AFieldDroppedOnKeepsWhatTheGateTakes) {
  Show();
  QMimeData data;
  data.setText(U("Drop\n\u0141"));
  const QPoint at = line->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(line, &enter);
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(line, &drop);
  EXPECT_EQ(line->text(), "Drop L");
}

// A field of a number takes it whole or not at all by every road: keys,
// Ctrl+V, the context menu's Paste, a drop and an input method's text. What
// it does not take leaves its text as it was (a paste its selection too, a
// number dropped from elsewhere stays there); what it takes is one undo
// step; the program's own text is left for the field's check.
TEST_F(NewWindow, AFieldOfANumberTakesItWholeOrNotAtAllByEveryRoad) {
  SetTextGateNumber(line, "-0123456789", "a whole number");
  Show();
  line->setFocus();
  auto start = [this] {
    line->setText("7");
    HideTextGateNotice(line);
    line->selectAll();
  };
  const char kRefused[] = "\"2.5\" was not taken: \".\" cannot be in a whole number.";
  struct Road {
    const char* what;
    std::function<bool(const QString&)> put;  // false: the road refused the text
  } roads[] = {
      {"Ctrl+V",
       [this](const QString& text) {
         QGuiApplication::clipboard()->setText(text);
         QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
         return true;
       }},
      {"the menu's Paste",
       [this](const QString& text) {
         QGuiApplication::clipboard()->setText(text);
         QContextMenuEvent event(QContextMenuEvent::Mouse, line->rect().center(),
                                 line->mapToGlobal(line->rect().center()));
         QCoreApplication::sendEvent(line, &event);
         for (QWidget* top : QApplication::topLevelWidgets())
           if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible())
             for (QAction* action : menu->actions())
               if (action->text().startsWith("&Paste")) {
                 action->trigger();
                 menu->close();
               }
         return true;
       }},
      {"a drop",
       [this](const QString& text) {
         QMimeData data;
         data.setText(text);
         const QPoint at = line->rect().center();
         QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
         QCoreApplication::sendEvent(line, &enter);
         QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
         QCoreApplication::sendEvent(line, &drop);
         return drop.isAccepted();
       }},
      {"an input method",
       [this](const QString& text) {
         QInputMethodEvent event;
         event.setCommitString(text);
         QCoreApplication::sendEvent(line, &event);
         return true;
       }},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    line->clear();
    EXPECT_TRUE(road.put(U("\u00a0\uff11\uff12\r\n")));
    EXPECT_EQ(line->text(), "12");
    EXPECT_EQ(TextGateNotice(line), "");
    start();
    const bool taken = road.put("2.5");
    EXPECT_EQ(line->text(), "7");
    const std::string what = road.what;
    if (what == "a drop") {
      EXPECT_FALSE(taken);
    }
    if (what != "a drop" && what != "an input method") {
      EXPECT_EQ(line->selectedText(), "7");
    }
    EXPECT_EQ(TextGateNotice(line).toStdString(), kRefused);
  }
  // Keys: each named as it comes; the number typed so far stays.
  line->clear();
  QTest::keyClicks(line, "1h3");
  EXPECT_EQ(line->text(), "13");
  EXPECT_EQ(TextGateNotice(line).toStdString(),
            "\"h\" cannot be in a whole number and was not taken.");
  // A paste taken is one step to undo.
  line->setText("4");
  line->end(false);
  QGuiApplication::clipboard()->setText(" 2 ");
  QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(line->text(), "42");
  QTest::keyClick(line, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(line->text(), "4");
  // The program's own text: nothing left out that would make another number.
  line->setText("4.5e1");
  EXPECT_EQ(line->text(), "4.5e1");
}

TEST(TextGate, QtsOwnDialogsAndSpinBoxesKeepTheirFields) {
  QApplication& app = test::EnsureQtApp();
  (void)app;
  QSpinBox spin;
  spin.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&spin));
  const auto spin_fields = spin.findChildren<QLineEdit*>();
  ASSERT_FALSE(spin_fields.isEmpty());
  for (QLineEdit* field : spin_fields) EXPECT_FALSE(HasTextGate(field));

  QFileDialog files;
  files.setOption(QFileDialog::DontUseNativeDialog);
  files.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&files));
  const auto file_fields = files.findChildren<QLineEdit*>();
  ASSERT_FALSE(file_fields.isEmpty());
  for (QLineEdit* field : file_fields) {
    EXPECT_FALSE(IsGatedField(field));
    EXPECT_FALSE(HasTextGate(field));
  }
}

}  // namespace
}  // namespace quillo
