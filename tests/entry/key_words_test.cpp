// The key-word table, its file, the long list, and the dialogs driven offscreen.
#include "entry/key_words.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <cstdlib>

#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/io/text_lines.h"
#include "entry/long_list.h"
#include "entry/windows/entry_grid.h"
#include "entry/windows/key_word_forms.h"
#include "platform/text_gate.h"
#include "tests/entry/window_steps.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_gate_check.h"

namespace quillo {
namespace {

class KeyWords : public ::testing::Test {
 protected:
  void SetUp() override { ui.FormsReady = true; }
  void WriteFile(const std::string& name, const std::string& contents) {
    ASSERT_TRUE(ReplaceFileSafely(dir.path() / name, contents));
  }
  std::string FileText(const std::string& name) {
    std::string contents;
    EXPECT_TRUE(ReadWholeFile(dir.path() / name, contents));
    return contents;
  }
  test::TempDir dir;
  test::ScriptedUi ui;
  KeyWordTableType table;
};

TEST_F(KeyWords, AddKeepsTheTableSortedAndRewritesTheFile) {
  WriteFile(file_names::kKeyWords, "Pond\r\nmarsh\n");
  ASSERT_TRUE(LoadKeyWords(dir.path(), table));
  KeyWordTableEditor editor(ui, dir.path(), table);
  EXPECT_EQ(editor.Add("  swamp\t"), 2);
  EXPECT_EQ(table.entries, (std::vector<std::string>{"Pond", "marsh", "swamp"}));
  EXPECT_EQ(FileText(file_names::kKeyWords), "Pond\r\nmarsh\r\nswamp\r\n");
  EXPECT_EQ(FileText("KEYWORD.BKP"), "Pond\r\nmarsh\n");
  EXPECT_EQ(ui.Texts("mess"), std::vector<std::string>{"Keyword file updated"});

  EXPECT_EQ(editor.Add(""), -1);
  EXPECT_EQ(ui.LastText(), "Key Word Add canceled");
  EXPECT_EQ(editor.Edit(2, "Bog"), 0);  // re-sorted: capitals first
  EXPECT_EQ(table.entries, (std::vector<std::string>{"Bog", "Pond", "marsh"}));
  EXPECT_EQ(editor.Edit(1, " "), -1);
  EXPECT_EQ(ui.LastText(), "Edit canceled");
  EXPECT_FALSE(editor.CanEdit(3));
  EXPECT_EQ(ui.LastText(), "Nothing here to edit");
}

TEST_F(KeyWords, SortedAsWholeStrings) {
  // Alike in their first 18 characters; a sort on 18 characters would keep them as they came.
  table.entries = {"Breeding Bird Atlas", "Breeding Bird AtlaZ", "Breeding Bird AtlaA", "Breed",
                   "B"};
  SortKeyWords(table);
  EXPECT_EQ(table.entries,
            (std::vector<std::string>{"B", "Breed", "Breeding Bird AtlaA", "Breeding Bird AtlaZ",
                                      "Breeding Bird Atlas"}));
}

TEST_F(KeyWords, FileLinesAreReadAsTheyAreUpToTheLimits) {
  std::string contents = " leading blank\r\n" + std::string(30, 'x') + "\r\n";
  for (int k = 0; k < 120; ++k) contents += "w" + std::to_string(k) + "\r\n";
  WriteFile(file_names::kKeyWords, contents);
  ASSERT_TRUE(LoadKeyWords(dir.path(), table));
  ASSERT_EQ(table.entries.size(), kKeyWordTableSize);
  EXPECT_EQ(table.entries[0], " leading blank");
  EXPECT_EQ(table.entries[1], std::string(21, 'x'));
  KeyWordTableEditor editor(ui, dir.path(), table);
  EXPECT_FALSE(editor.CanAdd());
  EXPECT_EQ(editor.Add("more"), -1);
  EXPECT_EQ(ui.LastText(), "Key Word array full at 100");
}

TEST_F(KeyWords, MissingFileThenAddCreatesIt) {
  EXPECT_FALSE(LoadKeyWords(dir.path(), table));
  EXPECT_FALSE(table.loaded);
  KeyWordTableEditor editor(ui, dir.path(), table);
  EXPECT_EQ(editor.Add("Trip"), 0);
  EXPECT_EQ(FileText(file_names::kKeyWords), "Trip\r\n");
}

TEST_F(KeyWords, DeleteAsksWithNoAsTheDefault) {
  table.entries = {"A", "B", "C"};
  KeyWordTableEditor editor(ui, dir.path(), table);
  ui.answers = {false, true};
  EXPECT_FALSE(editor.Delete(1));
  EXPECT_TRUE(editor.Delete(1));
  EXPECT_EQ(table.entries, (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(ui.Texts("confirm")[0], "OK to DELETE B ?");
  EXPECT_TRUE(ui.shown[0].no_default);
  EXPECT_FALSE(editor.Delete(5));
  EXPECT_EQ(ui.LastText(), "Nothing here to delete");
  table.entries.clear();
  EXPECT_FALSE(editor.Delete(0));
  EXPECT_EQ(ui.LastText(), "Key Word array empty");
}

TEST(LongList, SortedInsertLettersAndSelection) {
  std::vector<std::string> lines = {"apple", "Cherry"};
  EXPECT_EQ(InsertSorted(lines, "banana"), 1u);
  EXPECT_EQ(InsertSorted(lines, "Zebra"), 3u);
  EXPECT_EQ(InsertSorted(lines, "Apple"), 0u);
  EXPECT_EQ(lines, (std::vector<std::string>{"Apple", "apple", "banana", "Cherry", "Zebra"}));
  EXPECT_EQ(FirstLineStartingWith(lines, 'c'), 3);
  EXPECT_EQ(FirstLineStartingWith(lines, 'A'), 0);
  EXPECT_EQ(FirstLineStartingWith(lines, 'q'), -1);
  EXPECT_EQ(FirstLineStartingWith(lines, '1'), -1);
  EXPECT_EQ(SelectionAfterDelete(2, 4), 2);
  EXPECT_EQ(SelectionAfterDelete(4, 4), 3);
  EXPECT_EQ(SelectionAfterDelete(0, 0), -1);
}

TEST_F(KeyWords, LongListFileKeptSorted) {
  WriteFile(file_names::kKeyWordList, "pelagic\r\nAtlas\r\n");
  LongList list(ui, dir.path(), file_names::kKeyWordList);
  list.Load();
  EXPECT_EQ(list.lines(), (std::vector<std::string>{"Atlas", "pelagic"}));
  EXPECT_EQ(list.Add("Big Day"), 1);
  EXPECT_EQ(list.Delete(2), 1);  // the last line went: its predecessor is selected
  EXPECT_EQ(FileText(file_names::kKeyWordList), "Atlas\r\nBig Day\r\n");
  EXPECT_TRUE(ui.shown.empty());
}

class KeyWordWindows : public KeyWords {
 protected:
  QApplication& app_ = test::EnsureQtApp();
};

TEST_F(KeyWordWindows, KeysPickFromTheGrid) {
  WriteFile(file_names::kKeyWords, "Atlas\r\nCBC\r\nPond\r\n");
  QtKeyWordPicker picker(ui, dir.path(), table);
  test::WhenModalShows([](QWidget* window) {
    test::Activate(window);
    auto* grid = window->findChild<EntryGrid*>("KeyListGrid");
    ASSERT_TRUE(grid->hasFocus());
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Return);
  });
  EXPECT_EQ(picker.PickKeyWord(), "CBC");
  EXPECT_TRUE(table.loaded);
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(KeyWordWindows, AddThroughTheEntryThenEscape) {
  WriteFile(file_names::kKeyWords, "Pond\r\nmarsh\r\n");
  QtKeyWordPicker picker(ui, dir.path(), table);
  test::WhenModalShows([](QWidget* window) {
    test::Activate(window);
    test::WhenModalShows(
        [](QWidget* entry) {
          test::Activate(entry);
          auto* edit = entry->findChild<QLineEdit*>("KeyWordEdit");
          QTest::keyClicks(edit, "swamp");
          QTest::keyClick(edit, Qt::Key_Return);
        },
        window);
    QTest::mouseClick(window->findChild<QPushButton*>("AddBtn"), Qt::LeftButton);
    auto* grid = window->findChild<EntryGrid*>("KeyListGrid");
    EXPECT_EQ(grid->SelectedEntry(), 2);
    EXPECT_EQ(grid->item(2, 0)->text(), " swamp");
    QTest::keyClick(grid, Qt::Key_Escape);
  });
  EXPECT_EQ(picker.PickKeyWord(), "");
  EXPECT_EQ(table.entries, (std::vector<std::string>{"Pond", "marsh", "swamp"}));
}

// A key word the table holds already (in any letter case, as listings
// match key words) is refused, naming the entry, and the window stays open;
// a word too long is cut at 18 characters as it is typed.
TEST_F(KeyWordWindows, AddAndEditRefuseAKeyWordTheTableHasAndCutWhatDoesNotFit) {
  WriteFile(file_names::kKeyWords, "Pond\r\nmarsh\r\n");
  QtKeyWordPicker picker(ui, dir.path(), table);
  std::vector<bool> open_after;
  auto type_each = [&open_after](std::vector<std::string> texts) {
    return test::TypeEachWithEnter("KeyWordEdit", std::move(texts), open_after);
  };
  QString notice;
  test::WhenModalShows([&](QWidget* window) {
    test::Activate(window);
    test::WhenModalShows(type_each({"Pond", "POND", "Christmas Bird Count 2024"}), window);
    QTest::mouseClick(window->findChild<QPushButton*>("AddBtn"), Qt::LeftButton);
    // The table is now the count, Pond, marsh: marsh edited to the name of
    // another entry is refused, to its own name in capitals kept.
    auto* grid = window->findChild<EntryGrid*>("KeyListGrid");
    grid->SelectEntry(2);
    test::WhenModalShows(type_each({"pond", "MARSH"}), window);
    QTest::mouseClick(window->findChild<QPushButton*>("EditBtn"), Qt::LeftButton);
    // Manual: not stored, and no longer than the table's words.
    test::WhenModalShows(
        [&notice](QWidget* entry) {
          auto* edit = entry->findChild<QLineEdit*>("KeyWordEdit");
          QTest::keyClicks(edit, QString(19, QLatin1Char('k')));
          notice = TextGateNotice(edit);
          QTest::keyClick(edit, Qt::Key_Return);
        },
        window);
    QTest::mouseClick(window->findChild<QPushButton*>("ManualBtn"), Qt::LeftButton);
  });
  EXPECT_EQ(picker.PickKeyWord(), std::string(18, 'k'));
  EXPECT_EQ(notice.toStdString(),
            "The field holds 18 characters at most and is full: the character put in was left "
            "out.");
  EXPECT_EQ(open_after, (std::vector<bool>{true, true, false, true, false}));
  EXPECT_EQ(ui.Texts("mess"),
            (std::vector<std::string>{
                "The table already holds the Key Word Pond.",
                "The table already holds the Key Word Pond.", "Keyword file updated",
                "The table already holds the Key Word Pond.", "Keyword file updated"}));
  EXPECT_EQ(table.entries, (std::vector<std::string>{"Christmas Bird Cou", "MARSH", "Pond"}));
  EXPECT_EQ(FileText(file_names::kKeyWords), "Christmas Bird Cou\r\nMARSH\r\nPond\r\n");
}

TEST_F(KeyWordWindows, LongListPicksAFortyCharacterWord) {
  const std::string long_word(40, 'k');
  WriteFile(file_names::kKeyWords, "Pond\r\n");
  WriteFile(file_names::kKeyWordList, "apple\r\n" + long_word + "\r\nbanana\r\n");
  QtKeyWordPicker picker(ui, dir.path(), table);
  test::WhenModalShows([](QWidget* window) {
    test::Activate(window);
    test::WhenModalShows(
        [](QWidget* list_window) {
          test::Activate(list_window);
          auto* list = list_window->findChild<QListWidget*>("AList");
          QTest::keyClick(list, Qt::Key_K);  // the first line beginning with k
          QTest::mouseClick(list_window->findChild<QPushButton*>("SelectBtn"), Qt::LeftButton);
        },
        window);
    QTest::mouseClick(window->findChild<QPushButton*>("ListBtn"), Qt::LeftButton);
  });
  EXPECT_EQ(picker.PickKeyWord(), long_word);
}

// What is pasted into the key-word entry is stored as the entry shows it: a
// line break is one blank (so the file keeps one key word a line and the
// next start reads the same table), a letter the files cannot hold is the
// nearest one they can. The long list's entry does the same.
TEST_F(KeyWordWindows, APastedKeyWordIsStoredAsTheEntryShowsIt) {
  WriteFile(file_names::kKeyWords, "Pond\r\n");
  QtKeyWordPicker picker(ui, dir.path(), table);
  std::vector<QString> shown;
  auto paste_and_enter = [&shown](QString text) {
    return [&shown, text](QWidget* entry) {
      test::Activate(entry);
      auto* edit = entry->findChild<QLineEdit*>("KeyWordEdit");
      QApplication::clipboard()->setText(text);
      QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
      shown.push_back(edit->text());
      QTest::keyClick(edit, Qt::Key_Return);
    };
  };
  test::WhenModalShows([&](QWidget* window) {
    test::Activate(window);
    for (const char* pasted : {"Pelagic\nBoat\r\n", "\u0141\u00f3d\u017a"}) {
      test::WhenModalShows(paste_and_enter(QString::fromUtf8(pasted)), window);
      QTest::mouseClick(window->findChild<QPushButton*>("AddBtn"), Qt::LeftButton);
    }
    test::WhenModalShows(
        [&](QWidget* list_window) {
          test::Activate(list_window);
          test::WhenModalShows(paste_and_enter(QString::fromUtf8("Big\tDay \u014c\x1B")),
                               list_window);
          QTest::mouseClick(list_window->findChild<QPushButton*>("AddBtn"), Qt::LeftButton);
          QTest::keyClick(list_window, Qt::Key_Escape);
        },
        window);
    QTest::mouseClick(window->findChild<QPushButton*>("ListBtn"), Qt::LeftButton);
    QTest::keyClick(window->findChild<EntryGrid*>("KeyListGrid"), Qt::Key_Escape);
  });
  EXPECT_EQ(picker.PickKeyWord(), "");
  EXPECT_EQ(shown,
            (std::vector<QString>{"Pelagic Boat", QString::fromUtf8("L\u00f3dz"), "Big Day O"}));
  EXPECT_EQ(table.entries, (std::vector<std::string>{"L\xF3"
                                                     "dz",
                                                     "Pelagic Boat", "Pond"}));
  EXPECT_EQ(FileText(file_names::kKeyWords),
            "L\xF3"
            "dz\r\nPelagic Boat\r\nPond\r\n");
  KeyWordTableType next_start;
  ASSERT_TRUE(LoadKeyWords(dir.path(), next_start));
  EXPECT_EQ(next_start.entries, table.entries);
  EXPECT_EQ(FileText(file_names::kKeyWordList), "Big Day O\r\n");
}

// "Łódź Ōsaka" typed into the Key Word window: the notice under the field
// names every letter put in as another, and stands where it covers neither
// the field, its label nor a button, however the window is made.
TEST_F(KeyWordWindows, TheNoticeNamesEachLetterTypedAndCoversNothing) {
  TKeyWordForm form(ui, "", 18);
  form.show();
  test::Activate(&form);
  const QSize size = form.size();
  test::TypeText(form.KeyWordEdit, QString::fromUtf8("\u0141\u00f3d\u017a \u014csaka"));
  QCoreApplication::processEvents();
  if (const char* folder = std::getenv("QUILLO_SHOT_DIR"))
    form.grab().save(QString(folder) + "/key_word_notice.png");
  EXPECT_EQ(form.KeyWordEdit->text().toStdString(), "L\u00f3dz Osaka");
  EXPECT_EQ(TextGateNotice(form.KeyWordEdit).toStdString(),
            std::string("\"\u0141\", \"\u017a\" and \"\u014c\" cannot be stored in the "
                        "data set's files: they were put in as \"L\", \"z\" and \"O\"."));
  EXPECT_EQ(test::TextGateNoticeCovers(&form), "");
  // The room made for the notice goes with it.
  HideTextGateNotice(form.KeyWordEdit);
  QCoreApplication::processEvents();
  EXPECT_EQ(form.size(), size);
}

// The table and the long list take a text handed to them with a line break
// (by a caller without the entry) as one line, and the writer of their
// files keeps each entry one line.
TEST_F(KeyWords, TablesAndLineFilesKeepEachEntryOneLine) {
  KeyWordTableEditor editor(ui, dir.path(), table);
  EXPECT_EQ(editor.Add("Pelagic\nBoat"), 0);
  EXPECT_EQ(table.entries, (std::vector<std::string>{"Pelagic Boat"}));
  LongList list(ui, dir.path(), file_names::kKeyWordList);
  list.Add("Big\r\nDay\t\x07");
  EXPECT_EQ(list.lines(), (std::vector<std::string>{"Big Day "}));
  std::string error;
  ASSERT_TRUE(SaveEntryLines(dir.path(), "LINES.TXT", {"one\ntwo", "three\r\n", "four\r"}, &error));
  EXPECT_EQ(FileText("LINES.TXT"), "one two\r\nthree \r\nfour \r\n");
}

}  // namespace
}  // namespace quillo
