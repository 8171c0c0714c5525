// The field-note editor and the subspecies selection, driven offscreen.
#include "entry/windows/field_note_window.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

#include "core/text/cp1252.h"
#include "core/text/text_helpers.h"
#include "entry/ssdata_source.h"
#include "entry/windows/ss_select_form.h"
#include "platform/text_gate.h"
#include "tests/entry/entry_fixture.h"
#include "tests/support/qt_app.h"
#include "tests/support/text_gate_check.h"
#include "tests/support/whole_text.h"

namespace quillo {
namespace {

using test::EntryFixture;

// Saves the window as a PNG when QUILLO_SHOT_DIR names a folder.
void Shot(QWidget* window, const char* name) {
  if (const char* folder = std::getenv("QUILLO_SHOT_DIR"))
    window->grab().save(QString(folder) + "/" + name + ".png");
}

class NoteWindow : public EntryFixture {
 protected:
  void SetUp() override {
    EntryFixture::SetUp();
    test::EnsureQtApp();
    MakeNotes({1});
  }
  TNoteMemo* Memo(QWidget* window) { return window->findChild<TNoteMemo*>("FieldNote"); }
  // The note stored under `number` and its line count, read from the file.
  void ReadStored(int32_t number, NoteRecType& note, uint16_t& lines) {
    NoteFile file(ui, state.DataDir);
    ASSERT_TRUE(file.OpenNoteFile());
    ASSERT_TRUE(file.ReadFieldNote(note, number, lines));
  }
};

// A paste that does not fit is cut where the note is full, by its lines
// as the note stores them (a line longer than a note line taking as many as
// it fills) or by its characters: the note says where it was cut and how
// much was left out, the window names the letters put in as others, and one
// Undo brings back the text from before the paste.
TEST_F(NoteWindow, APasteThatDoesNotFitIsCutToldAndUndoneInOneStep) {
  QtFieldNoteView view(state, ui, nullptr);
  struct Case {
    const char* name;
    bool select_all;  // Ctrl+A first: the paste takes the note's place
    // What is pasted, given the room the note has for it.
    std::function<QString(int room)> pasted;
    bool by_lines;
    QString named;  // what the window says of the letters, empty for nothing
  };
  auto rows = [](int count, const char* format) {
    QStringList lines;
    for (int n = 1; n <= count; ++n)
      lines << QString::fromUtf8(format).arg(n, 3, 10, QLatin1Char('0'));
    return lines.join('\n');
  };
  // A table copied from a text file: each row padded with blanks, which a
  // stored line leaves out, so that the note's characters end first.
  QStringList padded_rows;
  for (const QString& row : rows(50, "\u017buraw %1 ").split('\n'))
    padded_rows << row + QString(110, 'x') + QString(80, ' ');
  const QString lodz = QStringLiteral(
      "\"\u0141\" and \"\u017a\" cannot be stored in the data set's files: they were put in as "
      "\"L\" and \"z\".");
  auto fixed = [](const QString& text) { return [text](int) { return text; }; };
  const std::vector<Case> cases = {
      {"a hundred lines over the note", true, fixed(rows(100, "L%1 \u0141\u00f3d\u017a-ok \u2026")),
       true, lodz},
      {"a hundred lines after the heading", false, fixed(rows(100, "L%1 \u0141\u00f3d\u017a-ok")),
       true, lodz},
      {"a paragraph of 10,000 characters", false,
       fixed(QStringLiteral("\u0141\u00f3d\u017a marshes, ") + QString("godwit ").repeated(1430)),
       true, lodz},
      {"rows padded with blanks", false, fixed(padded_rows.join('\n')), false,
       "\"\u017b\" cannot be stored in the data set's files: it was put in as \"Z\"."},
      // A line that fills the note's characters to the last two, then a
      // line break (two) and a name.
      {"cut at a line's start", false,
       [](int room) { return "Knot" + QString(room - 6, ' ') + "\nRed Knot"; }, false, QString()},
      {"kept end shorter than twenty", false,
       [](int room) { return "Dunlin" + QString(room - 12, ' ') + "\nKnot tern"; }, false,
       QString()},
  };
  std::vector<std::string> failures;
  auto fail = [&](const Case& c, const std::string& what) {
    failures.push_back(std::string(c.name) + ": " + what);
  };
  test::WhenModalShows([&](QWidget* window) {
    TNoteMemo* memo = Memo(window);
    auto* label = window->findChild<QLabel*>("NoticeLabel");
    ASSERT_TRUE(label);
    const QString heading = memo->toPlainText();
    for (const Case& c : cases) {
      memo->selectAll();
      memo->insertPlainText(heading);
      memo->moveCursor(QTextCursor::End);
      const QString pasted = c.pasted(TNoteMemo::kMaxLength - memo->StoredLength());
      label->hide();
      HideTextGateNotice(memo);
      const QString before = memo->toPlainText();
      if (c.select_all) QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
      QApplication::clipboard()->setText(pasted);
      QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
      QApplication::processEvents();
      Shot(window, ("field_note_paste_cut_" + std::to_string(&c - cases.data())).c_str());
      const QString held = memo->toPlainText();
      // What the paste left in the note, as the note shows it.
      const QString kept = held.mid(c.select_all ? 0 : before.size());
      const QString pasted_shown = LinesTypedText(pasted, LetterRule::kNearest).text;
      if (!pasted_shown.startsWith(kept)) fail(c, "the note holds more than the paste's start");
      // Full: the next character of the paste would not fit.
      const QString one_more = held + pasted_shown.mid(kept.size(), 1);
      if (c.by_lines) {
        if (StoredNoteLines(held) > kNoteLines || StoredNoteLines(one_more) <= kNoteLines)
          fail(c, "not cut where the lines are full: " + std::to_string(StoredNoteLines(held)));
      } else if (memo->StoredLength() > TNoteMemo::kMaxLength ||
                 one_more.size() + one_more.count('\n') <= TNoteMemo::kMaxLength) {
        fail(c, "not cut where the characters are full: " + std::to_string(memo->StoredLength()));
      }
      // Where, and how much.
      const QString left_out = pasted_shown.mid(kept.size());
      const int last_line = memo->document()->blockCount();
      QString where;
      if (left_out.startsWith('\n')) {
        const QString rest = left_out.mid(1);
        const int lines = static_cast<int>(rest.count('\n')) + 1;
        where = "What was pasted was cut after line " + QString::number(last_line) + ", and the " +
                QString::number(lines) + " lines after it (" +
                QString::fromStdString(WithThousands(static_cast<long>(rest.size()))) +
                " characters) were left out.";
      } else {
        where = "What was pasted was cut " +
                (kept.endsWith('\n') ? "at the start of line " + QString::number(last_line)
                                     : "in line " + QString::number(last_line) + " after \"" +
                                           KeptEnd(kept.mid(kept.lastIndexOf('\n') + 1)) + "\"") +
                ", and the " +
                QString::fromStdString(WithThousands(static_cast<long>(left_out.size()))) +
                " characters after that were left out.";
      }
      const QString want =
          (c.by_lines ? "This Field Note is full: a note holds at most 60 lines of 124 characters, "
                        "a longer line counting as the lines it fills. "
                      : "This Field Note is full: a note holds at most 7,625 characters, a line "
                        "break counting two. ") +
          where;
      if (!label->isVisible() || label->text() != want)
        fail(c, "the notice says: " + label->text().toStdString() +
                    "\n   wanted: " + want.toStdString());
      if (TextGateNotice(memo) != c.named)
        fail(c, "the letters: \"" + TextGateNotice(memo).toStdString() + "\"");
      // One Undo takes the whole paste away.
      QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
      QApplication::processEvents();
      QApplication::processEvents();
      if (memo->toPlainText() != before) fail(c, "one Undo did not bring back the note");
      if (label->isVisible()) fail(c, "the notice stays after the Undo");
    }
    // Pasted into a full note: nothing of it is taken.
    memo->selectAll();
    memo->insertPlainText(heading);
    memo->moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText(
        cases[4].pasted(TNoteMemo::kMaxLength - memo->StoredLength()));
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    QApplication::clipboard()->setText("Sanderling");
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    if (label->text() !=
        "This Field Note is full: a note holds at most 7,625 characters, a line "
        "break counting two. Nothing of the paste was taken: the 10 characters "
        "pasted were left out.")
      failures.push_back("into a full note: " + label->text().toStdString());
    QTest::mouseClick(window->findChild<QPushButton*>("CancelBtn"), Qt::LeftButton);
  });
  int32_t number = 0;
  bool clear = false, created = false;
  ui.answers = {true};
  EditFieldNote(state, ui, view, number, clear, created, "Red Knot ::: Sandbar",
                "May 20, 2007 Sun. ::: flock on the flats");
  for (const std::string& failure : failures) ADD_FAILURE() << failure;
  EXPECT_TRUE(ui.Texts("mess").empty()) << ui.LastText();
}

// A note pasted with tabs, a control character and letters the note file
// cannot hold keeps its lines; the tabs are blanks to the next tab stop and
// the letters the nearest ones, as the memo shows them when OK stores it.
TEST_F(NoteWindow, APastedNoteIsStoredAsTheMemoShowsIt) {
  QtFieldNoteView view(state, ui, nullptr);
  QStringList shown;
  test::WhenModalShows([&](QWidget* window) {
    TNoteMemo* memo = Memo(window);
    memo->moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText(
        QString::fromUtf8("\u0141\u00f3d\u017a\tduck\x1B\r\n\tthen \u014csaka"));
    memo->paste();
    shown = memo->toPlainText().split('\n');
    QTest::mouseClick(window->findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
  });
  int32_t number = 0;
  bool clear = false, created = false;
  EditFieldNote(state, ui, view, number, clear, created, "Title", "Sub");
  ASSERT_EQ(number, 2);
  NoteRecType note;
  uint16_t lines = 0;
  ASSERT_NO_FATAL_FAILURE(ReadStored(2, note, lines));
  ASSERT_GE(shown.size(), 2);
  EXPECT_EQ(shown.back(), "        then Osaka");
  ASSERT_GE(lines, 2);
  EXPECT_EQ(note.lines[lines - 2], ToCp1252(shown[shown.size() - 2]));
  EXPECT_EQ(note.lines[lines - 1], "        then Osaka");
  EXPECT_NE(note.lines[lines - 2].find("L\xF3"
                                       "dz"),
            std::string::npos)
      << note.lines[lines - 2];
  EXPECT_EQ(note.lines[lines - 2].find('\t'), std::string::npos);
  EXPECT_EQ(note.lines[lines - 2].find('\x1B'), std::string::npos);
}

// The notice of a letter put in for another covers none of the note's lines
// (its first ones name the species, the place and the date) and no button.
TEST_F(NoteWindow, TheNoticeCoversNoneOfTheNote) {
  QtFieldNoteView view(state, ui, nullptr);
  std::string covers = "(not shown)";
  QSize size_before, size_after;
  test::WhenModalShows([&](QWidget* window) {
    TNoteMemo* memo = Memo(window);
    size_before = window->size();
    memo->moveCursor(QTextCursor::End);
    test::TypeText(memo, QString::fromUtf8("\u0141\u00f3d\u017a \u014csaka"));
    QCoreApplication::processEvents();
    Shot(window, "field_note_notice");
    if (test::ShownTextGateNotice(window)) covers = test::TextGateNoticeCovers(window);
    HideTextGateNotice(memo);
    QCoreApplication::processEvents();
    size_after = window->size();
    QTest::mouseClick(window->findChild<QPushButton*>("CancelBtn"), Qt::LeftButton);
  });
  int32_t number = 0;
  bool clear = false, created = false;
  ui.answers = {true};
  EditFieldNote(state, ui, view, number, clear, created, "American Robin ::: Home Feeder",
                "Mar  5, 2005 Sat. ::: three in the snow");
  EXPECT_EQ(covers, "");
  // The window gives back the room it made for the notice.
  EXPECT_EQ(size_after, size_before);
}

// A paragraph pasted without a line break, longer than a note stores: the
// window keeps what its lines hold as stored, so OK stores it at once, in
// lines broken at blanks, and the stored lines give back what it showed.
TEST_F(NoteWindow, APasteLongerThanTheNoteStoresIsKeptAsFarAsItCanBeStored) {
  QtFieldNoteView view(state, ui, nullptr);
  QString paragraph;
  for (int n = 1; paragraph.size() < 10000; ++n)
    paragraph += QString("wader%1 probing mud, ").arg(n);
  QString shown;
  bool stored_at_once = false;
  test::WhenModalShows([&](QWidget* window) {
    TNoteMemo* memo = Memo(window);
    memo->moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText(paragraph);
    memo->paste();
    shown = memo->document()->lastBlock().text();
    EXPECT_EQ(memo->StoredLines(), kNoteLines);
    QTest::mouseClick(window->findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
    stored_at_once = !window->isVisible();
    if (!stored_at_once)
      QTest::mouseClick(window->findChild<QPushButton*>("CancelBtn"), Qt::LeftButton);
  });
  int32_t number = 0;
  bool clear = false, created = false;
  EditFieldNote(state, ui, view, number, clear, created, "Dunlin ::: Mudflat",
                "Oct  2, 2005 Sun. ::: feeding flock");
  ASSERT_TRUE(stored_at_once) << ui.LastText();
  EXPECT_TRUE(ui.Texts("mess").empty()) << ui.LastText();
  EXPECT_TRUE(paragraph.startsWith(shown.mid(1)));
  EXPECT_GT(shown.size(), 6000);
  ASSERT_EQ(number, 2);
  NoteRecType note;
  uint16_t lines = 0;
  ASSERT_NO_FATAL_FAILURE(ReadStored(2, note, lines));
  EXPECT_EQ(lines, kNoteLines);
  std::string joined;
  for (size_t i = 2; i < lines; ++i) {
    EXPECT_LE(note.lines[i].size(), 124u) << i;
    joined += (i == 2 ? "" : " ") + note.lines[i];
  }
  EXPECT_EQ(TrimBlanks(joined), shown.trimmed().toStdString());
}

// A note that is full says so the moment it stops taking characters: a
// paste cut short, a key typed, a line break, a held key's repeat; taking
// the last character that fits says nothing. Deleting makes room again and
// the notice goes. A note is full by its lines as stored (a long line
// counting as the lines it fills) or by its characters.
TEST_F(NoteWindow, AFullNoteSaysSoWhenItStopsTakingCharacters) {
  QString tern_lines;
  for (int n = 1; n <= 50; ++n) tern_lines += QString("tern %1 over the bar, ").arg(n) + '\n';
  // Rows padded with blanks, which stored lines leave out.
  QString padded_rows;
  for (int n = 1; n <= 50; ++n)
    padded_rows += QString("row %1 ").arg(n) + QString(110, 'x') + QString(80, ' ') + '\n';
  struct Case {
    const char* name;
    QString pasted;
    QString full;  // how the notice starts
  };
  const Case cases[] = {
      {"by its lines", tern_lines + QString(8000, QChar('w')),
       "This Field Note is full: a note holds at most 60 lines of 124 characters"},
      {"by its characters", padded_rows,
       "This Field Note is full: a note holds at most 7,625 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.shown.clear();
    QtFieldNoteView view(state, ui, nullptr);
    std::vector<std::string> said_at;  // whether the notice was up after each step
    bool full = false;
    QString text_when_full;
    QString notice;
    test::WhenModalShows([&](QWidget* window) {
      TNoteMemo* memo = Memo(window);
      auto* label = window->findChild<QLabel*>("NoticeLabel");
      ASSERT_TRUE(label);
      auto said = [&](const char* step) {
        said_at.push_back(std::string(step) + (label->isVisible() ? ": said" : ": silent"));
        if (label->isVisible()) notice = label->text();
      };
      // Room for one character again, then that character taken.
      auto make_room_for_one = [&] {
        QTest::keyClick(memo, Qt::Key_Backspace);
        said("room again");
        QTest::keyClick(memo, Qt::Key_W);
        said("last character");
      };
      memo->moveCursor(QTextCursor::End);
      QApplication::clipboard()->setText(c.pasted);
      memo->paste();
      said("paste");
      full = memo->StoredLines() == kNoteLines || memo->StoredLength() == TNoteMemo::kMaxLength;
      text_when_full = memo->toPlainText();
      make_room_for_one();
      QTest::keyClick(memo, Qt::Key_X);
      said("key");
      make_room_for_one();
      QTest::keyClick(memo, Qt::Key_Return);
      said("break");
      make_room_for_one();
      QKeyEvent repeat(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x", true);
      QApplication::sendEvent(memo, &repeat);
      said("repeat");
      EXPECT_EQ(memo->toPlainText().right(30).toStdString(),
                text_when_full.right(29).toStdString() + "w");
      // Cancel drops the typed note without a question (Esc would ask first).
      QTest::mouseClick(window->findChild<QPushButton*>("CancelBtn"), Qt::LeftButton);
    });
    int32_t number = 0;
    bool clear = false, created = false;
    EditFieldNote(state, ui, view, number, clear, created, "Common Tern ::: Sandbar",
                  "Jun  3, 2006 Sat. ::: colony count");
    EXPECT_TRUE(full);
    EXPECT_EQ(said_at,
              (std::vector<std::string>{
                  "paste: said", "room again: silent", "last character: silent", "key: said",
                  "room again: silent", "last character: silent", "break: said",
                  "room again: silent", "last character: silent", "repeat: said"}));
    EXPECT_TRUE(notice.startsWith(c.full)) << notice.toStdString();
    EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
  }
}

// A typist does not watch the screen for every key: what a full note
// refuses is said in the note window itself and stays said while typing goes
// on, until deleting makes room again. A line break at the line limit is
// refused as a letter is, so no line of the note is pushed out and lost.
TEST_F(NoteWindow, WhatAFullNoteRefusesStaysInSightWhileTypingGoesOn) {
  test::DialogsKeptFixed kept_fixed;  // as the program keeps them
  QtFieldNoteView view(state, ui, nullptr);
  struct Seen {
    bool shown = false;
    QString text;
    bool memo_has_keys = false;
  };
  auto seen = [](QWidget* window) {
    // As the window stands once its layout has taken the notice's lines.
    QApplication::processEvents();
    Seen now;
    auto* notice = window->findChild<QLabel*>("NoticeLabel");
    now.shown = notice && notice->isVisible();
    if (now.shown) {
      EXPECT_TRUE(test::ShowsWholeText(window, notice));
      const QRect memo_at = window->findChild<TNoteMemo*>("FieldNote")->geometry();
      EXPECT_FALSE(memo_at.intersects(notice->geometry()))
          << "note " << memo_at.y() << "+" << memo_at.height() << ", notice "
          << notice->geometry().y() << "+" << notice->geometry().height() << ", window "
          << window->height();
    }
    now.text = notice ? notice->text() : QString();
    now.memo_has_keys = QApplication::activeModalWidget() == window &&
                        window->focusWidget() == window->findChild<TNoteMemo*>("FieldNote");
    return now;
  };
  Seen full_after_typing, full_after_deleting, lines_after_typing, lines_after_deleting;
  QString lines_before, lines_after;
  test::WhenModalShows([&](QWidget* window) {
    TNoteMemo* memo = Memo(window);
    // Full to the last character.
    memo->moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText(QString(8000, QChar('w')));
    memo->paste();
    const QString full = memo->toPlainText();
    // Full by its lines: no letter is taken (a blank would be, at the end of
    // a full line, where a stored line leaves it out).
    QTest::keyClicks(memo, "more");
    EXPECT_EQ(memo->toPlainText(), full);
    full_after_typing = seen(window);
    Shot(window, "field_note_full_notice");
    QTest::keyClick(memo, Qt::Key_Backspace);
    full_after_deleting = seen(window);

    // Sixty lines, the caret in the middle of one: Enter would push the last out.
    memo->selectAll();
    QTest::keyClick(memo, Qt::Key_Delete);
    QStringList sixty;
    for (int i = 1; i <= kNoteLines; ++i) sixty << "plover " + QString::number(i);
    QApplication::clipboard()->setText(sixty.join('\n'));
    memo->paste();
    lines_before = memo->toPlainText();
    QTextCursor cursor(memo->document()->findBlockByNumber(29));
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
    memo->setTextCursor(cursor);
    QTest::keyClick(memo, Qt::Key_Return);
    memo->moveCursor(QTextCursor::End);
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, " seen");
    // The timer that cuts a memo back to sixty lines has had its turns.
    QTest::qWait(350);
    lines_after = memo->toPlainText();
    lines_after_typing = seen(window);
    Shot(window, "field_note_lines_notice");
    memo->moveCursor(QTextCursor::Start);
    memo->moveCursor(QTextCursor::Down, QTextCursor::KeepAnchor);
    QTest::keyClick(memo, Qt::Key_Delete);
    lines_after_deleting = seen(window);
    QTest::mouseClick(window->findChild<QPushButton*>("CancelBtn"), Qt::LeftButton);
  });
  int32_t number = 0;
  bool clear = false, created = false;
  EditFieldNote(state, ui, view, number, clear, created, "Piping Plover ::: Beach",
                "May  9, 2007 Wed. ::: nesting");
  EXPECT_TRUE(ui.shown.empty()) << "a window over the note: " << ui.LastText();
  EXPECT_TRUE(full_after_typing.shown);
  EXPECT_TRUE(full_after_typing.text.startsWith(
      "This Field Note is full: a note holds at most 60 lines of 124 characters"))
      << full_after_typing.text.toStdString();
  EXPECT_TRUE(full_after_typing.memo_has_keys);
  EXPECT_FALSE(full_after_deleting.shown);
  EXPECT_EQ(lines_after.toStdString(), (lines_before + " seen").toStdString());
  EXPECT_TRUE(lines_after_typing.shown);
  EXPECT_EQ(lines_after_typing.text.toStdString(),
            "This Field Note holds at most 60 lines: the line break was not taken.");
  EXPECT_TRUE(lines_after_typing.memo_has_keys);
  EXPECT_FALSE(lines_after_deleting.shown);
}

// The note's notices grow the window at its foot, as every notice does: the
// note keeps its lines and each button its place, no notice stands over
// another or over a control, and the window takes its size back when the
// notices go. A paste with letters put in as others brings the text gate's
// notice too.
TEST_F(NoteWindow, TheFullNoticeGrowsTheWindowAtItsFoot) {
  const struct {
    const char* what;
    QString pasted;
    int notices;
  } pastes[] = {
      {"letters only", QString(8000, QChar('w')), 1},
      {"with letters put in as others",
       QString::fromUtf8("\u0141om\u017ca marshes, a flock of godwits\n") +
           QString("godwit ").repeated(1300),
       2},
  };
  for (const auto& paste : pastes) {
    for (const bool fixed : {true, false}) {
      SCOPED_TRACE(std::string(paste.what) + (fixed ? ", kept at a fixed size" : ", free to size"));
      std::unique_ptr<test::DialogsKeptFixed> kept_fixed;
      if (fixed) kept_fixed = std::make_unique<test::DialogsKeptFixed>();
      QtFieldNoteView view(state, ui, nullptr);
      struct Places {
        QSize window;
        QRect note;
        std::map<QString, QRect> buttons;
      };
      auto places_of = [this](QWidget* window) {
        QApplication::processEvents();
        Places places{window->size(), Memo(window)->geometry(), {}};
        for (QPushButton* button : window->findChildren<QPushButton*>())
          places.buttons[button->objectName()] = button->geometry();
        return places;
      };
      Places before, told, after;
      std::vector<QRect> notices_at;
      std::vector<std::string> covered;
      test::WhenModalShows([&](QWidget* window) {
        TNoteMemo* memo = Memo(window);
        before = places_of(window);
        memo->moveCursor(QTextCursor::End);
        QApplication::clipboard()->setText(paste.pasted);
        memo->paste();
        told = places_of(window);
        Shot(window, fixed ? "field_note_full_notice" : "field_note_full_notice_free");
        for (QLabel* label : window->findChildren<QLabel*>()) {
          if (!label->isVisible() || (label->objectName() != "NoticeLabel" &&
                                      label->objectName() != "TextGateNotice"))
            continue;
          notices_at.push_back(label->geometry());
          for (const QWidget* under : ControlsUnder(label))
            covered.push_back(label->objectName().toStdString() + " covers " +
                              under->objectName().toStdString());
        }
        // Typing on says the note is full; a character deleted gives room.
        QTest::keyClicks(memo, "more");
        QTest::keyClick(memo, Qt::Key_Backspace);
        after = places_of(window);
        QTest::mouseClick(window->findChild<QPushButton*>("CancelBtn"), Qt::LeftButton);
      });
      int32_t number = 0;
      bool clear = false, created = false;
      EditFieldNote(state, ui, view, number, clear, created, "Piping Plover ::: Beach",
                    "May  9, 2007 Wed. ::: nesting");
      ASSERT_EQ(notices_at.size(), static_cast<size_t>(paste.notices));
      EXPECT_EQ(covered, std::vector<std::string>{});
      EXPECT_EQ(told.note, before.note);
      EXPECT_EQ(told.buttons, before.buttons);
      EXPECT_EQ(told.window.width(), before.window.width());
      int notices_height = 0;
      for (const QRect& at : notices_at) {
        notices_height += at.height();
        EXPECT_TRUE(QRect(QPoint(), told.window).contains(at));
        // Each notice stands below every button, and over no other notice.
        for (const auto& [name, button] : told.buttons)
          EXPECT_GT(at.top(), button.bottom()) << name.toStdString();
        for (const QRect& other : notices_at) {
          if (&other != &at) {
            EXPECT_FALSE(at.intersects(other));
          }
        }
      }
      EXPECT_GE(told.window.height(), before.window.height() + notices_height);
      EXPECT_EQ(after.window, before.window);
      EXPECT_EQ(after.note, before.note);
      EXPECT_EQ(after.buttons, before.buttons);
    }
  }
}

TEST_F(NoteWindow, EscapeCancelsANewNote) {
  QtFieldNoteView view(state, ui, nullptr);
  test::WhenModalShows([&](QWidget* window) { QTest::keyClick(Memo(window), Qt::Key_Escape); });
  int32_t number = 0;
  bool clear = false, created = false;
  EditFieldNote(state, ui, view, number, clear, created, "T", "S");
  EXPECT_EQ(number, 0);
  EXPECT_TRUE(created);
}

class FixedPicker : public SubspeciesPicker {
 public:
  bool PickLine(const std::string&, const std::vector<std::string>& lines, bool,
                std::string& picked) override {
    picked = lines.empty() ? std::string() : lines.back();
    return !lines.empty();
  }
};

TEST_F(NoteWindow, SubspeciesGoesInAtTheCaretAndTheClipboardStays) {
  MasterRecType rec;
  rec.species_number = 12;
  rec.english_name = "Dark-eyed Junco";
  state.WorldList.Append(rec, 1);
  std::string error;
  ASSERT_TRUE(WriteSubspeciesSource(
      state.ProgDir, {" oDark-eyed Junco", "    ssp. hyemalis", "    ssp. oreganus (Oregon)"},
      &error));
  state.NotePlace = 12;
  FixedPicker picker;
  QtFieldNoteView view(state, ui, &picker);
  QString memo_text;
  test::WhenModalShows([&](QWidget* window) {
    QApplication::clipboard()->setText("the user's own");
    TNoteMemo* memo = Memo(window);
    memo->moveCursor(QTextCursor::Start);
    QTest::mouseClick(window->findChild<QPushButton*>("SSBtn"), Qt::LeftButton);
    memo_text = memo->document()->firstBlock().text();
    QTest::mouseClick(window->findChild<QPushButton*>("CancelBtn"), Qt::LeftButton);
  });
  int32_t number = 1;
  bool clear = false, created = false;
  EditFieldNote(state, ui, view, number, clear, created, "", "");
  EXPECT_EQ(memo_text, "oreganus (Oregon)note 1");
  EXPECT_EQ(QApplication::clipboard()->text(), "the user's own");
}

TEST_F(NoteWindow, SubspeciesSelectionPicksTheHighlightedLine) {
  QtSubspeciesPicker picker(ui);
  test::WhenModalShows([](QWidget* window) {
    auto* select = window->findChild<QPushButton*>("SelectBtn");
    EXPECT_EQ(select->text(), "&OK");
    auto* list = window->findChild<QListWidget*>("SSListBox");
    EXPECT_EQ(window->focusWidget(), list);
    list->setCurrentRow(1);
    Shot(window, "subspecies");
    QTest::keyClick(list, Qt::Key_Return);
  });
  std::string picked;
  EXPECT_TRUE(
      picker.PickLine("Dark-eyed Junco", {"  hyemalis", "  oreganus (Oregon)"}, true, picked));
  EXPECT_EQ(picked, "oreganus (Oregon)");
}

}  // namespace
}  // namespace quillo
