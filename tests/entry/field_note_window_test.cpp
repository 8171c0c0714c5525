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

#include "entry/ssdata_source.h"
#include "entry/windows/ss_select_form.h"
#include "tests/entry/entry_fixture.h"
#include "tests/support/qt_app.h"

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
  NoteFile file(ui, state.DataDir);
  ASSERT_TRUE(file.OpenNoteFile());
  NoteRecType note;
  uint16_t lines = 0;
  ASSERT_TRUE(file.ReadFieldNote(note, 2, lines));
  EXPECT_EQ(lines, 60);
  EXPECT_EQ(note.lines[2], " Seen at dawnline 1");
  EXPECT_EQ(note.lines[59], "line 58");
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
  NoteFile file(ui, state.DataDir);
  ASSERT_TRUE(file.OpenNoteFile());
  NoteRecType note;
  uint16_t lines = 0;
  ASSERT_TRUE(file.ReadFieldNote(note, 2, lines));
  std::string joined;
  for (size_t i = 2; i < lines; ++i) {
    EXPECT_LE(note.lines[i].size(), 124u) << i;
    joined += (i == 2 ? "" : " ") + note.lines[i];
  }
  EXPECT_EQ(joined, shortened.toStdString());
}

// A note that is full says so the moment it stops taking characters: a
// paste cut short, a key typed, a line break; a held key's repeats add no
// further notice. Deleting makes room again, silently.
TEST_F(NoteWindow, AFullNoteSaysSoWhenItStopsTakingCharacters) {
  QtFieldNoteView view(state, ui, nullptr);
  std::vector<std::string> said_at;  // what had been said after each step
  int stored_when_full = 0;
  QString text_when_full;
  test::WhenModalShows([&](QWidget* window) {
    TNoteMemo* memo = Memo(window);
    auto said = [&](const char* step) {
      said_at.push_back(std::string(step) + ": " + std::to_string(ui.Texts("mess").size()));
    };
    memo->moveCursor(QTextCursor::End);
    QString lines;
    for (int n = 1; n <= 50; ++n) lines += QString("tern %1 over the bar, ").arg(n) + '\n';
    QApplication::clipboard()->setText(lines + QString(8000, QChar('w')));
    memo->paste();
    said("paste");
    stored_when_full = memo->StoredLength();
    text_when_full = memo->toPlainText();
    QTest::keyClick(memo, Qt::Key_X);
    said("key");
    QTest::keyClick(memo, Qt::Key_Return);
    said("break");
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x", true);
    QApplication::sendEvent(memo, &repeat);
    said("repeat");
    EXPECT_EQ(memo->toPlainText(), text_when_full);
    QTest::keyClick(memo, Qt::Key_Backspace);
    QTest::keyClick(memo, Qt::Key_Y);
    said("room again");
    QTest::keyClick(memo, Qt::Key_Escape);
  });
  int32_t number = 0;
  bool clear = false, created = false;
  EditFieldNote(state, ui, view, number, clear, created, "Common Tern ::: Sandbar",
                "Jun  3, 2006 Sat. ::: colony count");
  EXPECT_EQ(stored_when_full, TNoteMemo::kMaxLength);
  EXPECT_EQ(said_at, (std::vector<std::string>{"paste: 1", "key: 2", "break: 3", "repeat: 3",
                                               "room again: 3"}));
  for (const std::string& text : ui.Texts("mess"))
    EXPECT_EQ(text.rfind("This Field Note is full: a note holds at most 7,625 characters", 0), 0u)
        << text;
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
