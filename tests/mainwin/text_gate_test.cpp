// The text gate on fields that no window of the programs knows of: a field
// added later has it as soon as it is shown, takes what is typed, pasted
// and dropped by its rule, and says what it changed under the field.
#include "platform/text_gate.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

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
    if (*c.notice) EXPECT_EQ(TextGateNotice(line), U(c.notice));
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
  // The letter put in for another is told once in the field's life.
  EXPECT_EQ(TextGateNotice(line),
            U("\"\u0141\" cannot be stored in the data set's files: it was put in as \"L\"."));
  window.hide();
  EXPECT_EQ(TextGateNotice(line), "");
  Show();
  line->setCursorPosition(5);
  line->insert(U("\u0141\u014c"));
  EXPECT_EQ(line->text(), U("aL \u2014 LOb"));
  EXPECT_EQ(TextGateNotice(line), "");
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
