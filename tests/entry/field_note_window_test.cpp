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

TEST_F(NoteWindow, TypePasteSeventyLinesAndStore) {
  QtFieldNoteView view(state, ui, nullptr);
  int blocks_after_timer = 0;
  test::WhenModalShows([&](QWidget* window) {
    EXPECT_EQ(window->windowTitle(), "Creating a New Field Note");
    EXPECT_FALSE(window->findChild<QPushButton*>("PrintBtn")->isEnabled());
    EXPECT_FALSE(window->findChild<QPushButton*>("SSBtn")->isEnabled());
    TNoteMemo* memo = Memo(window);
    EXPECT_EQ(window->focusWidget(), memo);
    Shot(window, "field_note_new");
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, "Seen at dawn");
    QStringList seventy;
    for (int i = 1; i <= 70; ++i) seventy << "line " + QString::number(i);
    QApplication::clipboard()->setText(seventy.join('\n'));
    memo->paste();
    // The timer cuts the memo back to 60 lines; a loaded machine may run it late.
    static_cast<void>(QTest::qWaitFor([&] { return memo->blockCount() <= kNoteLines; }, 5000));
    blocks_after_timer = memo->blockCount();
    Shot(window, "field_note");
    QTest::mouseClick(window->findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
  });
  int32_t number = 0;
  bool clear = false, created = false;
  EditFieldNote(state, ui, view, number, clear, created, "American Robin ::: Home Feeder",
                "Mar  5, 2005 Sat. ::: three in the snow");
  EXPECT_EQ(blocks_after_timer, kNoteLines);
  EXPECT_EQ(ui.Texts("mess"), (std::vector<std::string>{"Too many lines - deleted some lines"}));
  EXPECT_EQ(number, 2);
  NoteRecType note;
  uint16_t lines = 0;
  ASSERT_NO_FATAL_FAILURE(ReadStored(2, note, lines));
  EXPECT_EQ(lines, 60);
  EXPECT_EQ(note.lines[2], " Seen at dawnline 1");
  EXPECT_EQ(note.lines[59], "line 58");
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

// A paragraph pasted without a line break that would take more lines than a
// note holds: OK says so and stores nothing, the window and its text stay;
// shortened, it is stored in lines broken at blanks.
TEST_F(NoteWindow, ANoteTooLongToStoreIsRefusedAndKeptForShortening) {
  QtFieldNoteView view(state, ui, nullptr);
  QString paragraph;
  for (int n = 1; paragraph.size() < 7300; ++n)
    paragraph += QString("wader%1 probing mud, ").arg(n);
  paragraph = paragraph.trimmed();
  bool refused = false;
  QString shortened;
  test::WhenModalShows([&](QWidget* window) {
    TNoteMemo* memo = Memo(window);
    memo->moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText(paragraph);
    memo->paste();
    const QString before = memo->toPlainText();
    EXPECT_TRUE(before.endsWith(paragraph.right(50)));
    QTest::mouseClick(window->findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
    refused = window->isVisible();
    if (!refused) return;
    EXPECT_EQ(memo->toPlainText(), before);
    Shot(window, "field_note_too_long");
    // Shortened to about half, then OK again.
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(static_cast<int>(before.size()) - 3700);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    shortened = memo->document()->lastBlock().text();
    QTest::mouseClick(window->findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
  });
  int32_t number = 0;
  bool clear = false, created = false;
  EditFieldNote(state, ui, view, number, clear, created, "Dunlin ::: Mudflat",
                "Oct  2, 2005 Sun. ::: feeding flock");
  ASSERT_TRUE(refused) << "the long note was stored at once";
  const auto messages = ui.Texts("mess");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("This Field Note needs ", 0), 0u) << messages[0];
  EXPECT_NE(messages[0].find("a note holds 60"), std::string::npos) << messages[0];
  ASSERT_EQ(number, 2);
  NoteRecType note;
  uint16_t lines = 0;
  ASSERT_NO_FATAL_FAILURE(ReadStored(2, note, lines));
  std::string joined;
  for (size_t i = 2; i < lines; ++i) {
    EXPECT_LE(note.lines[i].size(), 124u) << i;
    joined += (i == 2 ? "" : " ") + note.lines[i];
  }
  EXPECT_EQ(joined, shortened.toStdString());
}

// A note that is full says so the moment it stops taking characters: a
// paste cut short, a key typed, a line break, a held key's repeat; taking
// the last character that fits says nothing. Deleting makes room again and
// the notice goes.
TEST_F(NoteWindow, AFullNoteSaysSoWhenItStopsTakingCharacters) {
  QtFieldNoteView view(state, ui, nullptr);
  std::vector<std::string> said_at;  // whether the notice was up after each step
  int stored_when_full = 0;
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
    QString lines;
    for (int n = 1; n <= 50; ++n) lines += QString("tern %1 over the bar, ").arg(n) + '\n';
    QApplication::clipboard()->setText(lines + QString(8000, QChar('w')));
    memo->paste();
    said("paste");
    stored_when_full = memo->StoredLength();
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
    EXPECT_EQ(memo->toPlainText(), text_when_full);
    // Cancel drops the typed note without a question (Esc would ask first).
    QTest::mouseClick(window->findChild<QPushButton*>("CancelBtn"), Qt::LeftButton);
  });
  int32_t number = 0;
  bool clear = false, created = false;
  EditFieldNote(state, ui, view, number, clear, created, "Common Tern ::: Sandbar",
                "Jun  3, 2006 Sat. ::: colony count");
  EXPECT_EQ(stored_when_full, TNoteMemo::kMaxLength);
  EXPECT_EQ(said_at, (std::vector<std::string>{
                         "paste: said", "room again: silent", "last character: silent", "key: said",
                         "room again: silent", "last character: silent", "break: said",
                         "room again: silent", "last character: silent", "repeat: said"}));
  EXPECT_TRUE(notice.startsWith("This Field Note is full: a note holds at most 7,625 characters"))
      << notice.toStdString();
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
}

// A paste the note has no room for all of says where it was cut (the line
// and the last characters taken, of that line) and how much was left out.
TEST_F(NoteWindow, APasteCutForWantOfRoomSaysWhereAndHowMuchWasLeftOut) {
  QtFieldNoteView view(state, ui, nullptr);
  struct Case {
    const char* name;
    QString pasted;
    std::function<QString(int room, int last_line)> expected;
  };
  const QString full = QStringLiteral(
      "This Field Note is full: a note holds at most 7,625 characters, a line break counting "
      "two. ");
  std::vector<std::string> failures;
  test::WhenModalShows([&](QWidget* window) {
    TNoteMemo* memo = Memo(window);
    auto* label = window->findChild<QLabel*>("NoticeLabel");
    ASSERT_TRUE(label);
    memo->moveCursor(QTextCursor::End);
    const QString start = memo->toPlainText();
    const int room = TNoteMemo::kMaxLength - memo->StoredLength();
    const int first_line = memo->blockCount();  // the line the paste begins in
    // Two lines of 40 (a break counting two), then more than the rest holds.
    const QString two_lines = QString(40, QChar('a')) + "\n" + QString(40, QChar('b')) + "\n";
    const QString tail = QStringLiteral("Curlew Sandpiper, Dunlin ") + QString(9000, QChar('z'));
    const int after_two = room - 84;
    const std::vector<Case> cases = {
        {"cut in a line", two_lines + tail,
         [&](int, int) {
           return full + "What was pasted was cut in line " + QString::number(first_line + 2) +
                  " after \"\u2026" + QString(20, QChar('z')) + "\", and the " +
                  QString::fromStdString(WithThousands(static_cast<long>(tail.size() - after_two))) +
                  " characters after that were left out.";
         }},
        {"cut at a line's start",
         QString(room - 2, QChar('c')) + "\n" + "Red Knot",
         [&](int, int) {
           return full + "What was pasted was cut at the start of line " +
                  QString::number(first_line + 1) +
                  ", and the 8 characters after that were left out.";
         }},
        {"kept end shorter than twenty", QString(room - 6, QChar('d')) + "\nKnot tern",
         [&](int, int) {
           return full + "What was pasted was cut in line " + QString::number(first_line + 1) +
                  " after \"Knot\", and the 5 characters after that were left out.";
         }},
    };
    for (const Case& c : cases) {
      memo->selectAll();
      memo->insertPlainText(start);
      memo->moveCursor(QTextCursor::End);
      label->hide();
      QApplication::clipboard()->setText(c.pasted);
      memo->paste();
      QApplication::processEvents();
      Shot(window, "field_note_paste_cut");
      const QString want = c.expected(room, memo->blockCount());
      if (!label->isVisible() || label->text() != want)
        failures.push_back(std::string(c.name) + ": " + label->text().toStdString() +
                           "\n   wanted: " + want.toStdString());
      if (memo->StoredLength() > TNoteMemo::kMaxLength)
        failures.push_back(std::string(c.name) + ": the note holds more than it may");
    }
    // Pasted into a full note: nothing of it is taken.
    QApplication::clipboard()->setText("Sanderling");
    memo->paste();
    if (label->text() != full + "Nothing of the paste was taken: the 10 characters pasted were "
                                "left out.")
      failures.push_back("into a full note: " + label->text().toStdString());
    QTest::mouseClick(window->findChild<QPushButton*>("CancelBtn"), Qt::LeftButton);
  });
  int32_t number = 0;
  bool clear = false, created = false;
  EditFieldNote(state, ui, view, number, clear, created, "Red Knot ::: Sandbar",
                "May 20, 2007 Sun. ::: flock on the flats");
  for (const std::string& failure : failures) ADD_FAILURE() << failure;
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
    QTest::keyClicks(memo, "and more");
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
      "This Field Note is full: a note holds at most 7,625 characters"))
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
