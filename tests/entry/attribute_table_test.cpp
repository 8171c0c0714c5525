// The attribute table, its file forms, the picks, and the dialogs driven offscreen.
#include "entry/attribute_table.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <cstdlib>

#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/text/text_helpers.h"
#include "entry/windows/attribute_forms.h"
#include "entry/windows/entry_grid.h"
#include "platform/text_gate.h"
#include "tests/entry/window_steps.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

// Saves a picture of the window only when QUILLO_SHOT_DIR is set; otherwise it does nothing.
void Shot(QWidget* window, const char* name) {
  if (const char* folder = std::getenv("QUILLO_SHOT_DIR"))
    window->grab().save(QString(folder) + "/" + name + ".png");
}

// In an entry, a one-character code stands flush left and a two-character code is indented by two
// blanks. In the file line, the second code character sits in column 3, or a blank there for a
// one-character code.
TEST(AttributeForms, FileLinesEntriesAndCodes) {
  struct Case {
    const char* line;
    const char* entry;
    const char* code;
  };
  const Case cases[] = {
      {"W   woods", "W woods", "/W"},
      {"W C coniferous", "  WC coniferous", "/WC"},
      {"  H   heard only\t", "H heard only", "/H"},
      {"b r breeding pair", "  br breeding pair", "/br"},
      {"Y   a description too long", "Y a description too", "/Y"},  // read as 21 characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string entry = AttributeLineToEntry(c.line);
    EXPECT_EQ(entry, c.entry);
    EXPECT_EQ(AttributeEntryCode(entry), c.code);
    // Every entry must survive a trip through the file form unchanged.
    EXPECT_EQ(AttributeLineToEntry(AttributeEntryToLine(entry)), entry);
  }
  EXPECT_EQ(AttributeEntryToLine("W woods"), "W   woods");
  EXPECT_EQ(AttributeEntryToLine("  WC coniferous"), "W C coniferous");
  EXPECT_EQ(AttributeLineToEntry(""), "");
  // The list code is the trailing slash word; a line without one has no code.
  EXPECT_EQ(AttributeListCode("My Attribute /MA"), "/MA");
  EXPECT_EQ(AttributeListCode("Flock /F"), "/F");
  EXPECT_EQ(AttributeListCode("no code"), "");
  // Surrounding blanks are dropped before the entry form is chosen.
  EXPECT_EQ(NewAttributeEntry(" WC coniferous "), "  WC coniferous");
  EXPECT_EQ(NewAttributeEntry("W woods"), "W woods");
}

// A kept text is a code of one or two characters, one blank and a description. The description may
// have at most 17 characters after a one-character code and 16 after a two-character code. A tab,
// a leading slash or a missing blank gets the form text back.
TEST(AttributeForms, ATypedAttributeMustHaveTheFormAndFitTheFile) {
  const std::string form =
      "Type the attribute as its code of one or two characters, a blank and the description,\n\rin "
      "the form   W WOODS   or   WC coniferous";
  struct Case {
    std::string typed;
    std::string refusal;  // empty when kept
  };
  const Case cases[] = {
      {"W WOODS", ""},
      {"WC coniferous", ""},
      {" 9 ninth ", ""},
      {"W " + std::string(17, 'd'), ""},
      {"WC " + std::string(16, 'd'), ""},
      {"ABCDEFGHIJKLMNOPQRST", form},  // no blank: not a code and a description
      {"W", form},
      {"WC", form},
      {"WCX coniferous", form},
      {"/W woods", form},
      {"W\tWOODS", form},
      {"W " + std::string(18, 'd'),
       "The description after a one-character code may have at most 17 characters; this one has "
       "18."},
      {"WC " + std::string(17, 'd'),
       "The description after a two-character code may have at most 16 characters; this one has "
       "17."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(NewAttributeRefusal(c.typed), c.refusal);
    if (!c.refusal.empty()) continue;
    // What is kept comes back whole from the file.
    const std::string entry = NewAttributeEntry(c.typed);
    // Only surrounding blanks may differ between what was typed and what is kept, as with " 9
    // ninth ".
    EXPECT_EQ(TrimBlanks(entry), TrimBlanks(c.typed));
    EXPECT_EQ(AttributeLineToEntry(AttributeEntryToLine(entry)), entry);
  }
}

// FormsReady is set before each test. Each test gets its own temporary folder, and a scripted UI
// that records every text shown and hands back queued answers.
class Attributes : public ::testing::Test {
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
  AttributeTableType table;
};

TEST_F(Attributes, RoundTripAndAddAfterTheSelection) {
  // The loaded file mixes CRLF and LF endings; the rewritten file below uses CRLF throughout.
  WriteFile(file_names::kAttributes, "W   woods\r\nW C coniferous\nF   flying\r\n");
  ASSERT_TRUE(LoadAttributes(dir.path(), table));
  AttributeTableEditor editor(ui, dir.path(), table);
  // The new entry goes just after the selected index 0, so the call returns its index 1.
  EXPECT_EQ(editor.Add(0, true, "WD deciduous"), 1);
  EXPECT_EQ(table.entries,
            (std::vector<std::string>{"W woods", "  WD deciduous", "  WC coniferous", "F flying"}));
  EXPECT_EQ(FileText(file_names::kAttributes),
            "W   woods\r\nW D deciduous\r\nW C coniferous\r\nF   flying\r\n");
  // The backup keeps the old file byte for byte, its mixed endings included.
  EXPECT_EQ(FileText("ATTRIBUT.BKP"), "W   woods\r\nW C coniferous\nF   flying\r\n");
  EXPECT_EQ(ui.LastText(), "Attribute file updated");
  // 40 is beyond the last entry, so the entry is appended as index 4 of five.
  EXPECT_EQ(editor.Add(40, true, "J juvenile"), 4);  // an empty cell appends
  EXPECT_EQ(editor.Add(0, false, ""), -1);
  EXPECT_EQ(ui.LastText(), "Attribute Add canceled");

  // A text that is not an attribute is refused and nothing is written.
  const std::string before = FileText(file_names::kAttributes);
  // Cleared so that only the texts of the two refused calls are counted below.
  ui.shown.clear();
  EXPECT_EQ(editor.Add(0, true, "ABCDEFGHIJKLMNOPQRST"), -1);
  EXPECT_FALSE(editor.Edit(0, true, "WC a description too long"));
  EXPECT_EQ(ui.Texts("mess").size(), 2u);
  for (const std::string& text : ui.Texts("mess")) EXPECT_NE(text, "Attribute file updated");
  EXPECT_EQ(table.entries.size(), 5u);
  EXPECT_EQ(table.entries[0], "W woods");
  EXPECT_EQ(FileText(file_names::kAttributes), before);
}

TEST_F(Attributes, EditWorksTheCodeFormOutAgain) {
  table.entries = {"  WC coniferous", "F flying"};
  AttributeTableEditor editor(ui, dir.path(), table);
  // The edit text turns the indented entry back into the typed form.
  EXPECT_EQ(editor.EditText(0), "WC coniferous");
  ASSERT_TRUE(editor.Edit(0, true, "W woods"));
  // Editing to a one-character code drops the two-blank indent.
  EXPECT_EQ(table.entries[0], "W woods");
  EXPECT_EQ(AttributeEntryCode(table.entries[0]), "/W");
  ASSERT_TRUE(editor.Edit(1, true, "FL flying low"));
  EXPECT_EQ(AttributeEntryCode(table.entries[1]), "/FL");
  EXPECT_FALSE(editor.Edit(1, false, "X"));
  EXPECT_EQ(ui.LastText(), "Edit canceled");
  EXPECT_FALSE(editor.CanEdit(2));
  EXPECT_EQ(ui.LastText(), "Nothing here to edit");
}

TEST_F(Attributes, LimitsAndDelete) {
  for (int k = 0; k < 99; ++k) table.entries.push_back("X entry");
  AttributeTableEditor editor(ui, dir.path(), table);
  EXPECT_FALSE(editor.CanAdd());
  // 99 entries is the limit, so no add is offered.
  EXPECT_EQ(ui.LastText(), "Attribute array full at 99");
  // The one queued answer confirms the delete prompt.
  ui.answers = {true};
  EXPECT_TRUE(editor.Delete(98));
  EXPECT_EQ(table.entries.size(), 98u);
  // shown[0] is the full-table notice, so the delete prompt is shown[1].
  EXPECT_TRUE(ui.shown[1].no_default);
  EXPECT_EQ(ui.shown[1].text, "OK to DELETE X entry ?");
  // After the delete, index 98 lies past the last entry.
  EXPECT_FALSE(editor.Delete(98));
  EXPECT_EQ(ui.LastText(), "Nothing here to delete");
  EXPECT_FALSE(LoadAttributes(dir.path() / "none", table));
  EXPECT_FALSE(table.loaded);
}

TEST_F(Attributes, PicksStopAtSix) {
  AttributePicks picks;
  for (const char* code : {"/A", "/BC", "/D", "/EF", "/G"}) ASSERT_TRUE(picks.Pick(ui, code));
  // Five codes are already picked, and this text holds two more, which would make seven.
  EXPECT_FALSE(picks.Manual(ui, "/AB/CD"));
  EXPECT_EQ(ui.LastText(), "Exceeded Attribute limit of 6");
  EXPECT_TRUE(picks.Pick(ui, "/H"));
  EXPECT_FALSE(picks.Pick(ui, "/I"));
  EXPECT_EQ(ui.LastText(), "Attribute array full - max 6 Attributes");
  EXPECT_EQ(picks.codes, "/A/BC/D/EF/G/H");
  EXPECT_EQ(picks.count, 6);

  // A refused list hand-back leaves codes and count as they were.
  AttributePicks few;
  few.Pick(ui, "/A");
  // A list hand-back of seven codes is refused whole; the accepted one below replaces the codes,
  // which go from 1 to 2.
  EXPECT_FALSE(few.FromList(ui, "/A/B/C/D/E/F/G", 7));
  EXPECT_EQ(few.count, 1);
  EXPECT_EQ(few.codes, "/A");
  EXPECT_TRUE(few.FromList(ui, "/A/MA", 2));
  EXPECT_EQ(few.count, 2);

  std::string codes;
  int count = 6;
  EXPECT_FALSE(PickListAttribute(ui, codes, count, "My Attribute /MA"));
  EXPECT_EQ(ui.LastText(), "6 Attributes (the maximum) already selected.");
  count = 0;
  // With room left, the code after the last slash of the list line is appended.
  EXPECT_TRUE(PickListAttribute(ui, codes, count, "My Attribute /MA"));
  EXPECT_EQ(codes, "/MA");
}

class AttributeWindows : public Attributes {
 protected:
  // A QApplication must exist before any window is built.
  QApplication& app_ = test::EnsureQtApp();
};

TEST_F(AttributeWindows, PickTwoWithKeysThenReturn) {
  WriteFile(file_names::kAttributes, "W   woods\r\nW C coniferous\r\nF   flying\r\n");
  std::vector<std::string> asked;
  QtAttributePicker picker(ui, dir.path(), table, nullptr);
  // The callback runs once the picker's modal window shows; PickAttributes below blocks until the
  // window closes.
  test::WhenModalShows([](QWidget* window) {
    test::Activate(window);
    auto* grid = window->findChild<EntryGrid*>("AttrGrid");
    ASSERT_TRUE(grid->hasFocus());
    // Return picks the cell under the cursor, and Down moves to the next cell.
    QTest::keyClick(grid, Qt::Key_Return);  // W
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Return);  // WC
    EXPECT_EQ(window->findChild<QLabel*>("AttrPanel")->text(), "/W/WC");
    QTest::mouseClick(window->findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
  });
  EXPECT_EQ(picker.PickAttributes(), "/W/WC");

  // Reopens on the cell last picked; Escape returns nothing.
  test::WhenModalShows([](QWidget* window) {
    test::Activate(window);
    auto* grid = window->findChild<EntryGrid*>("AttrGrid");
    // The grid reopens on entry 1, the cell last picked.
    EXPECT_EQ(grid->SelectedEntry(), 1);
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::keyClick(grid, Qt::Key_Escape);
  });
  EXPECT_EQ(picker.PickAttributes(), "");
}

TEST_F(AttributeWindows, AddTypedInTheNewAttributeEntry) {
  WriteFile(file_names::kAttributes, "W   woods\r\n");
  QtAttributePicker picker(ui, dir.path(), table, nullptr);
  test::WhenModalShows([](QWidget* window) {
    test::Activate(window);
    // Registered before the Add click so that it fires on the entry window that click opens, with
    // the picker window as its parent.
    test::WhenModalShows(
        [](QWidget* entry) {
          test::Activate(entry);
          auto* edit = entry->findChild<QLineEdit*>("NewEdit");
          QTest::keyClicks(edit, "HO heard only");
          QTest::keyClick(edit, Qt::Key_Return);
        },
        window);
    QTest::mouseClick(window->findChild<QPushButton*>("AddBtn"), Qt::LeftButton);
    QTest::mouseClick(window->findChild<QPushButton*>("CancelBtn"), Qt::LeftButton);
  });
  // Cancel returns no codes, but the added attribute has already been written to the file.
  EXPECT_EQ(picker.PickAttributes(), "");
  EXPECT_EQ(FileText(file_names::kAttributes), "W   woods\r\nH O heard only\r\n");
}

// The new-attribute window stays open on a text it cannot keep and says
// the form; a text too long for a file line is cut as it is typed, with a
// notice that says where.
TEST_F(AttributeWindows, AddRefusesWhatIsNotAnAttributeAndCutsWhatDoesNotFit) {
  WriteFile(file_names::kAttributes, "A   adult\r\n");
  QtAttributePicker picker(ui, dir.path(), table, nullptr);
  std::vector<bool> open_after;
  QString notice;
  test::WhenModalShows([&](QWidget* window) {
    test::Activate(window);
    test::WhenModalShows(
        [&](QWidget* entry) {
          test::Activate(entry);
          Shot(entry, "new_attribute");
          auto* edit = entry->findChild<QLineEdit*>("NewEdit");
          // The first text has no blank and is refused, leaving the window open. The second is 20
          // characters, one more than the field holds, so its last "t" is dropped and "WC
          // coniferous fores" is kept.
          for (const char* typed : {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCD", "WC coniferous forest"}) {
            edit->clear();
            QTest::keyClicks(edit, typed);
            // Read after each typing, so the notice checked below is the one from the second text.
            notice = TextGateNotice(edit);
            QTest::keyClick(edit, Qt::Key_Return);
            open_after.push_back(entry->isVisible());
          }
        },
        window);
    QTest::mouseClick(window->findChild<QPushButton*>("AddBtn"), Qt::LeftButton);
    QTest::mouseClick(window->findChild<QPushButton*>("CancelBtn"), Qt::LeftButton);
  });
  EXPECT_EQ(picker.PickAttributes(), "");
  EXPECT_EQ(open_after, (std::vector<bool>{true, false}));
  EXPECT_EQ(notice.toStdString(),
            "The field holds 19 characters at most and is full: the character put in was left "
            "out.");
  const std::vector<std::string> messages = ui.Texts("mess");
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages[0].find("W WOODS   or   WC coniferous"), std::string::npos) << messages[0];
  EXPECT_EQ(messages[1], "Attribute file updated");
  EXPECT_EQ(FileText(file_names::kAttributes), "A   adult\r\nW C coniferous fores\r\n");
}

// "W WOODS" added twice: the second is refused, naming the entry that has
// the code, and the file keeps one "W" line.
TEST_F(AttributeWindows, AddAndEditRefuseACodeTheTableHasAlready) {
  WriteFile(file_names::kAttributes, "A   adult\r\n");
  QtAttributePicker picker(ui, dir.path(), table, nullptr);
  std::vector<bool> open_after;
  // Each registered callback types its texts in turn, presses Enter after each and records whether
  // the entry window is still open.
  auto type_each = [&open_after](std::vector<std::string> texts) {
    return test::TypeEachWithEnter("NewEdit", std::move(texts), open_after);
  };
  test::WhenModalShows([&](QWidget* window) {
    test::Activate(window);
    auto* add = window->findChild<QPushButton*>("AddBtn");
    // The first add keeps "W WOODS" at once, which gives the first false.
    test::WhenModalShows(type_each({"W WOODS"}), window);
    QTest::mouseClick(add, Qt::LeftButton);
    // "W WOODS" now clashes with the entry just added, so the window stays open until "WC
    // coniferous" is kept.
    test::WhenModalShows(type_each({"W WOODS", "WC coniferous"}), window);
    QTest::mouseClick(add, Qt::LeftButton);
    // Entry 3, "WC coniferous": another entry's code is refused, its own kept.
    auto* grid = window->findChild<EntryGrid*>("AttrGrid");
    grid->SelectEntry(2);
    // "A aged" takes the code of entry 1; keeping the edited entry's own code /WC is allowed.
    test::WhenModalShows(type_each({"A aged", "WC conifers"}), window);
    QTest::mouseClick(window->findChild<QPushButton*>("EditBtn"), Qt::LeftButton);
    QTest::mouseClick(window->findChild<QPushButton*>("CancelBtn"), Qt::LeftButton);
  });
  EXPECT_EQ(picker.PickAttributes(), "");
  EXPECT_EQ(open_after, (std::vector<bool>{false, true, false, true, false}));
  const std::vector<std::string> messages = ui.Texts("mess");
  EXPECT_EQ(messages,
            (std::vector<std::string>{
                "Attribute file updated", "The code /W is already in the table: W WOODS",
                "Attribute file updated", "The code /A is already in the table: A adult",
                "Attribute file updated"}));
  EXPECT_EQ(FileText(file_names::kAttributes), "A   adult\r\nW   WOODS\r\nW C conifers\r\n");
}

TEST_F(AttributeWindows, LongListAddsThroughTheNameEntryAndPicks) {
  WriteFile(file_names::kAttributes, "W   woods\r\n");
  WriteFile(file_names::kAttributeList, "Flock /FL\r\n");
  std::vector<uint8_t> modes;
  // Stands in for the name entry: it records the mode it was asked with and always returns the
  // same list line.
  NameAsker ask = [&modes](const std::string&, uint8_t mode) {
    modes.push_back(mode);
    return std::string("My Attribute /MA");
  };
  QtAttributePicker picker(ui, dir.path(), table, ask);
  test::WhenModalShows([](QWidget* window) {
    test::Activate(window);
    test::WhenModalShows(
        [](QWidget* list_window) {
          test::Activate(list_window);
          auto* list = list_window->findChild<QListWidget*>("AList");
          QTest::mouseClick(list_window->findChild<QPushButton*>("AddBtn"), Qt::LeftButton);
          // The list holds the file's one line plus the name just added.
          ASSERT_EQ(list->count(), 2);
          // Typing M moves the list selection to the line that begins with M.
          QTest::keyClick(list, Qt::Key_M);
          QTest::mouseClick(list_window->findChild<QPushButton*>("SelectBtn"), Qt::LeftButton);
          QTest::mouseClick(list_window->findChild<QPushButton*>("ReturnBtn"), Qt::LeftButton);
        },
        window);
    QTest::mouseClick(window->findChild<QPushButton*>("ListBtn"), Qt::LeftButton);
    QTest::mouseClick(window->findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
  });
  EXPECT_EQ(picker.PickAttributes(), "/MA");
  EXPECT_EQ(modes, std::vector<uint8_t>{kAttributeNameEntryMode});
  // The name added through the list window is appended to the list file as a new CRLF line.
  EXPECT_EQ(FileText(file_names::kAttributeList), "Flock /FL\r\nMy Attribute /MA\r\n");
}

// An attribute pasted with a line break and a letter the files cannot hold
// is stored as the entry showed it, one line of the file.
TEST_F(AttributeWindows, APastedAttributeIsStoredAsTheEntryShowsIt) {
  WriteFile(file_names::kAttributes, "W   woods\r\n");
  QtAttributePicker picker(ui, dir.path(), table, nullptr);
  QString shown;
  test::WhenModalShows([&shown](QWidget* window) {
    test::Activate(window);
    test::WhenModalShows(
        [&shown](QWidget* entry) {
          test::Activate(entry);
          auto* edit = entry->findChild<QLineEdit*>("NewEdit");
          // The clipboard text holds a line break and a letter outside what the files hold.
          QApplication::clipboard()->setText(QString::fromUtf8("X fog\nrain \u0141"));
          QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
          shown = edit->text();
          QTest::keyClick(edit, Qt::Key_Return);
        },
        window);
    QTest::mouseClick(window->findChild<QPushButton*>("AddBtn"), Qt::LeftButton);
    QTest::mouseClick(window->findChild<QPushButton*>("CancelBtn"), Qt::LeftButton);
  });
  EXPECT_EQ(picker.PickAttributes(), "");
  // The line break shows as a blank and Ł as L; that shown text is what is stored.
  EXPECT_EQ(shown, "X fog rain L");
  EXPECT_EQ(FileText(file_names::kAttributes), "W   woods\r\nX   fog rain L\r\n");
  AttributeTableType next_start;
  ASSERT_TRUE(LoadAttributes(dir.path(), next_start));
  // Loading the file again gives the same entries the table held in memory.
  EXPECT_EQ(next_start.entries, table.entries);
}

}  // namespace
}  // namespace quillo
