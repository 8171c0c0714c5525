// The comment entry's rules, and the real window driven offscreen.
#include "entry/comment_entry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "entry/attribute_table.h"
#include "entry/key_words.h"
#include "entry/windows/comment_form.h"
#include "entry/windows/up_down_button.h"
#include "platform/text_gate.h"
#include "tests/entry/window_steps.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_gate_check.h"

namespace quillo {
namespace {

// Each case gives the typed text and the last quantity that stood, and expects the quantity kept,
// the message and, where named, the text put back into the box. Over 65,534 clamps to 65,534 and
// below 1 rises to 1, both with the box rewritten. Text that is not a whole number keeps the last
// quantity, so "12a" after 5 stays 5. The eleven-digit entry gets the not-a-number message rather
// than the over-maximum one, and "-" after a blank quantity (0) leaves the box blank.
TEST(Quantity, TextChecks) {
  struct Case {
    const char* text;
    int32_t last, want;
    const char* message;
    const char* box;  // nullptr: the box keeps what was typed
  };
  const Case cases[] = {
      {"", 5, 0, "", nullptr},
      {"12", 5, 12, "", nullptr},
      {"65534", 5, 65534, "", nullptr},
      {"70000", 5, 65534,
       "Entry 70,000 exceeded maximum allowed quantity of 65,534 -- changing to 65,534", "65534"},
      {"65535", 5, 65534,
       "Entry 65,535 exceeded maximum allowed quantity of 65,534 -- changing to 65,534", "65534"},
      {"0", 5, 1, "Entry 0 must be 1 or greater -- changing to 1", "1"},
      {"-5", 5, 1, "Entry -5 must be 1 or greater -- changing to 1", "1"},
      {"12a", 5, 5,
       "The quantity must be a whole number from 1 to 65,534; \"12a\" is not one -- the quantity "
       "stays 5",
       "5"},
      {"99999999999", 7, 7,
       "The quantity must be a whole number from 1 to 65,534; \"99999999999\" is not one -- the "
       "quantity stays 7",
       "7"},
      {"-", 0, 0,
       "The quantity must be a whole number from 1 to 65,534; \"-\" is not one -- the quantity "
       "stays blank",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    QuantityCheck check = CheckQuantityText(c.text, c.last);
    EXPECT_EQ(check.quantity, c.want);
    EXPECT_EQ(check.message, c.message);
    // replace_box must be set exactly when a case names box text, and box_text is compared only
    // then.
    EXPECT_EQ(check.replace_box, c.box != nullptr);
    if (c.box) {
      EXPECT_EQ(check.box_text, c.box);
    }
  }
}

// The fourth constructor argument is the starting quantity, here already the 65,534 maximum, so
// spinning up cannot raise it and posts one info message.
TEST(Quantity, Spins) {
  CommentEntryState state;
  test::ScriptedUi ui;
  CommentEntry entry(state, "", 255, 65534);
  entry.SpinButton1Click(ui, true);
  EXPECT_EQ(entry.quantity, 65534);
  EXPECT_EQ(ui.Texts("info").size(), 1u);
  // At 1, spinning down stays at 1 without a new message, and spinning up then gives 2 with
  // quantity_text following the number. The info count still at one shows that only the spin past
  // the maximum said anything.
  entry.quantity = 1;
  entry.SpinButton1Click(ui, false);
  EXPECT_EQ(entry.quantity, 1);
  entry.SpinButton1Click(ui, true);
  EXPECT_EQ(entry.quantity, 2);
  EXPECT_EQ(entry.quantity_text, "2");
  EXPECT_EQ(ui.Texts("info").size(), 1u);
}

// Codes go in front of the comment with one blank between, or at the end with none, and the result
// never passes kCommentLength (80). In front, 76 characters plus "/AB " make exactly 80, while 77
// would make 81, so the comment is cut to 76 with "Comment truncated". At the end, 77 plus "/AB"
// fit, while 78 would need 81, so the comment is left unchanged with "Attributes + Comment too
// long". Codes longer than 18 characters are cut between codes: seven three-character codes (21)
// keep six (18).
TEST(CommentInsertion, AttributeCodes) {
  const std::string seventy_nine(79, 'c');
  struct Case {
    std::string comment, codes;
    bool at_end;
    std::string want, message;
  };
  const Case cases[] = {
      {"seen well", "/AB", false, "/AB seen well", ""},
      {"seen well", "/AB", true, "seen well/AB", ""},
      {"", "/AB/C", false, "/AB/C ", ""},
      {std::string(76, 'x'), "/AB", false, "/AB " + std::string(76, 'x'), ""},
      {std::string(77, 'x'), "/AB", false, "/AB " + std::string(76, 'x'), "Comment truncated"},
      // A code at the comment's end is not cut into another code: it goes whole.
      {std::string(73, 'x') + " /CD", "/AB", false, "/AB " + std::string(73, 'x'),
       "Comment truncated"},
      {std::string(77, 'x'), "/AB", true, std::string(77, 'x') + "/AB", ""},
      {std::string(78, 'x'), "/AB", true, std::string(78, 'x'), "Attributes + Comment too long"},
      // More than 18 characters of codes: cut between two codes.
      {"x", "/A1/A2/A3/A4/A5/A6/A7", true, "x/A1/A2/A3/A4/A5/A6", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comment + " + " + c.codes);
    CommentInsert insert = InsertAttributeCodes(c.comment, c.codes, c.at_end);
    EXPECT_EQ(insert.text, c.want);
    EXPECT_EQ(insert.message, c.message);
    // Whatever the case, the text handed back fits the comment's length.
    EXPECT_LE(insert.text.size(), kCommentLength);
  }
}

// The key word goes after any codes at the comment's start, with a blank on each side, or after
// the text when it goes at the end. A code run straight into text is split from it ("/ABrest"
// gives "/AB kw rest"), and a comment of codes alone gets two blanks before the word. 77
// characters plus "kw " make 80 and fit, but 78 would make 81, so the comment stays unchanged with
// "Key Word + Comment too long". A code at the end is not skipped like a leading one, so 74
// characters plus " /AB" overflow too.
TEST(CommentInsertion, KeyWords) {
  struct Case {
    std::string comment;
    bool at_end;
    std::string want, message;
  };
  const Case cases[] = {
      {"/AB rest", false, "/AB kw rest", ""},
      {"/AB/CD rest", false, "/AB/CD kw rest", ""},
      {"/A rest", false, "/A kw rest", ""},
      {"/ABrest", false, "/AB kw rest", ""},
      {"/AB", false, "/AB  kw", ""},
      {"rest", false, "kw rest", ""},
      {"", false, "kw", ""},
      {"rest", true, "rest kw", ""},
      {std::string(77, 'x'), false, "kw " + std::string(77, 'x'), ""},
      {std::string(78, 'x'), false, std::string(78, 'x'), "Key Word + Comment too long"},
      // Padding after a code counts: the final length is what is checked.
      {"/AB" + std::string(0, ' '), false, "/AB  kw", ""},
      {std::string(74, 'x') + " /AB", false, std::string(74, 'x') + " /AB",
       "Key Word + Comment too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comment);
    CommentInsert insert = InsertKeyWordText(c.comment, "kw", c.at_end);
    EXPECT_EQ(insert.text, c.want);
    EXPECT_EQ(insert.message, c.message);
    // inserted is true exactly when no message came back.
    EXPECT_EQ(insert.inserted, c.message.empty());
  }
  // An empty key word is never inserted.
  EXPECT_FALSE(InsertKeyWordText("rest", "", false).inserted);
}

// The constructor drops leading blanks and keeps the first 80 characters, so two blanks and 100
// z's become 80 z's. A starting quantity of 0 shows as "1".
TEST(CommentEntryModel, OkAndCancel) {
  CommentEntryState state;
  state.CommentText = "before";
  test::ScriptedUi ui;
  const std::string long_comment = "  " + std::string(100, 'z');
  {
    CommentEntry entry(state, long_comment, 255, 0);
    EXPECT_EQ(entry.comment, std::string(80, 'z'));
    EXPECT_EQ(entry.quantity_text, "1");
    entry.comment = "changed";
    std::string comment = "old";
    uint16_t quantity = 0;
    // Without OK, Settle returns false and leaves the comment, the quantity and the stored
    // CommentText as they were, even though the entry's comment was changed.
    EXPECT_FALSE(entry.Settle(ui, comment, 255, quantity));
    EXPECT_EQ(comment, "old");
    EXPECT_EQ(quantity, 0);
    EXPECT_EQ(state.CommentText, "before");
  }
  {
    CommentEntry entry(state, "x", 255, 3);
    // The quantity is blank and the comment is padded with a tab and blanks. After OK, Settle
    // trims the comment, turns the blank quantity into 1 with a message, and keeps the comment in
    // CommentText for the next ditto.
    entry.QTYEditChange(ui, "");
    entry.comment = " \tnew comment ";
    entry.OKButtonClick();
    std::string comment;
    uint16_t quantity = 3;
    EXPECT_TRUE(entry.Settle(ui, comment, 255, quantity));
    EXPECT_EQ(comment, "new comment");
    EXPECT_EQ(quantity, 1);
    EXPECT_EQ(ui.LastText(), "Quantity entered as blank or 0 -- changing to 1");
    EXPECT_EQ(state.CommentText, "new comment");
  }
  {
    CommentEntry entry(state, "", 255, 3);
    // Ditto copies the comment that the block before left in the shared state.
    entry.DittoBtnClick();
    EXPECT_EQ(entry.comment, "new comment");
    entry.comment = std::string(79, 'a');
    // A special character is added at the end while there is room: at 79 characters it makes 80,
    // and the "!" after it is refused.
    entry.CharBoxSelect("\xF1");
    entry.CharBoxSelect("!");
    EXPECT_EQ(entry.comment, std::string(79, 'a') + "\xF1");
    // The subspecies name does not fit into a full comment, so the comment is cut back to 80 with
    // a message.
    entry.SSBtnClick(ui, "pallida");
    EXPECT_EQ(ui.LastText(), "Comment too long - truncated");
    EXPECT_EQ(entry.comment.size(), 80u);
  }
  {
    // The subspecies list left without a choice: the comment stays as it
    // was, with no blank added and nothing said.
    for (const std::string& comment : {std::string(), std::string("Pair"), std::string(80, 'a')}) {
      SCOPED_TRACE(comment);
      // ui.shown is cleared each round, so only this round's messages are seen.
      ui.shown.clear();
      CommentEntry entry(state, comment, 255, 3);
      entry.SSBtnClick(ui, "");
      EXPECT_EQ(entry.comment, comment);
      EXPECT_TRUE(ui.shown.empty());
    }
  }
  // A quantity-focus request is honoured once: the first call answers true and uses it up, and the
  // second answers false. With AttrAtEnd set, a call with true answers true again.
  state.QtyFocusRequest = true;
  CommentEntry entry(state, "", 255, 3);
  EXPECT_TRUE(entry.QuantityFocus(false));
  EXPECT_FALSE(entry.QuantityFocus(false));
  state.AttrAtEnd = true;
  EXPECT_TRUE(entry.QuantityFocus(true));
}

TEST(CommentEntryModel, SpecialCharactersFile) {
  test::TempDir dir;
  // With no file in the folder the list is empty. Only the text before the first blank on each
  // line is kept, and the empty line between the entries is skipped, so two entries come back.
  EXPECT_TRUE(ReadSpecialCharacters(dir.path()).empty());
  ASSERT_TRUE(ReplaceFileSafely(dir.path() / "CHARFILE.QLO", "\xF1 n tilde\r\n\r\n\xE9\r\n"));
  EXPECT_EQ(ReadSpecialCharacters(dir.path()), (std::vector<std::string>{"\xF1", "\xE9"}));
}

// These pickers always return the same text, so the window's results can be written out in full.
struct FakeAttributes : AttributePicker {
  std::string PickAttributes() override { return "/AB"; }
};
struct FakeKeyWords : KeyWordPicker {
  std::string PickKeyWord() override { return "Atlas"; }
};

class CommentWindow : public ::testing::Test {
 protected:
  // Each window test gets its own scripted dialogs, temporary folder and shared state. The
  // subspecies picker records the species it is asked for and always answers "pallida".
  void SetUp() override {
    ui.FormsReady = true;
    pickers.attributes = &attributes;
    pickers.key_words = &key_words;
    pickers.subspecies = [this](int16_t species) {
      asked_species = species;
      return std::string("pallida");
    };
    // Two special characters are written for the window to list, which is why CharBox holds two
    // entries.
    ASSERT_TRUE(ReplaceFileSafely(dir.path() / file_names::kSpecialCharacters, "\xF1\r\n\xE9\r\n"));
  }
  // It is declared first, so the Qt application exists before the members below it are built.
  QApplication& app_ = test::EnsureQtApp();
  test::ScriptedUi ui;
  test::TempDir dir;
  CommentEntryState state;
  FakeAttributes attributes;
  FakeKeyWords key_words;
  CommentPickers pickers;
  int16_t asked_species = 0;
  bool qty_focus = false;
};

// The comment starts as "seen", and the typed " rest" lands after it. The attribute and key word
// buttons then put "/AB " and "Atlas " in front. SSBtn adds " pallida" at the end after asking the
// picker for species 42, taken from NoteSpecies.
TEST_F(CommentWindow, TypeInsertAndOK) {
  state.NoteSpecies = 42;
  QtCommentEntry comments(ui, state, pickers, dir.path(), qty_focus);
  test::WhenModalShows([](QWidget* window) {
    test::Activate(window);
    auto* comment = window->findChild<QLineEdit*>("CommentEdit");
    auto* quantity = window->findChild<QLineEdit*>("QTYEdit");
    ASSERT_TRUE(comment->hasFocus());
    EXPECT_EQ(quantity->text(), "1");
    EXPECT_EQ(window->findChild<QComboBox*>("CharBox")->count(), 2);
    QTest::keyClicks(comment, " rest");
    QTest::mouseClick(window->findChild<QPushButton*>("AttributeButton"), Qt::LeftButton);
    QTest::mouseClick(window->findChild<QPushButton*>("KeyWordButton"), Qt::LeftButton);
    EXPECT_EQ(comment->text(), "/AB Atlas seen rest");
    EXPECT_EQ(window->findChild<QLabel*>("AttributePanel")->text(), "/AB");
    EXPECT_EQ(window->findChild<QLabel*>("KeyWordPanel")->text(), "Atlas");
    QTest::mouseClick(window->findChild<QPushButton*>("SSBtn"), Qt::LeftButton);
    QTest::keyClick(comment, Qt::Key_Down);  // to the quantity
    ASSERT_TRUE(quantity->hasFocus());
    // The quantity's "1" is replaced by the typed 7, and the up arrow makes it 8.
    QTest::keyClicks(quantity, "7");
    QTest::mouseClick(window->findChild<UpDownButton*>("SpinButton1")->up(), Qt::LeftButton);
    EXPECT_EQ(quantity->text(), "8");
    // Return accepts the window, as OK would.
    QTest::keyClick(quantity, Qt::Key_Return);
  });
  std::string comment = "seen";
  uint16_t quantity = 0;
  ASSERT_TRUE(comments.GetComment(comment, 255, quantity));
  EXPECT_EQ(comment, "/AB Atlas seen rest pallida");
  EXPECT_EQ(quantity, 8);
  EXPECT_EQ(asked_species, 42);
  EXPECT_EQ(state.CommentText, comment);
  // No message was shown at any step.
  EXPECT_TRUE(ui.shown.empty());
}

// Ctrl+P repeats the comment kept from the last accepted entry. Escape then cancels with the
// quantity blank, so no quantity message appears, and neither the caller's values nor CommentText
// change.
TEST_F(CommentWindow, EscapeGivesNothingBackAndDittoRepeats) {
  state.CommentText = "the prior comment";
  QtCommentEntry comments(ui, state, pickers, dir.path(), qty_focus);
  test::WhenModalShows([](QWidget* window) {
    test::Activate(window);
    auto* comment = window->findChild<QLineEdit*>("CommentEdit");
    QTest::keyClick(comment, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(comment->text(), "the prior comment");
    auto* quantity = window->findChild<QLineEdit*>("QTYEdit");
    quantity->clear();
    QTest::keyClick(comment, Qt::Key_Escape);
  });
  std::string comment = "kept";
  uint16_t quantity = 0;
  EXPECT_FALSE(comments.GetComment(comment, 255, quantity));
  EXPECT_EQ(comment, "kept");
  EXPECT_EQ(quantity, 0);
  EXPECT_EQ(state.CommentText, "the prior comment");
  EXPECT_TRUE(ui.shown.empty());
}

// With QtyFocusRequest set, the quantity has the focus and holds the "5" passed in, selected.
// 70,000 is clamped in the box at once with one info message, Tab leads to the comment, and after
// OK the request is used up.
TEST_F(CommentWindow, QuantityFirstWhenTheCallerAsks) {
  state.QtyFocusRequest = true;
  QtCommentEntry comments(ui, state, pickers, dir.path(), qty_focus);
  test::WhenModalShows([](QWidget* window) {
    test::Activate(window);
    auto* quantity = window->findChild<QLineEdit*>("QTYEdit");
    ASSERT_TRUE(quantity->hasFocus());
    QTest::keyClicks(quantity, "70000");  // replaces the selected "5"
    EXPECT_EQ(quantity->text(), "65534");
    QTest::keyClick(quantity, Qt::Key_Tab);
    EXPECT_TRUE(window->findChild<QLineEdit*>("CommentEdit")->hasFocus());
    QTest::mouseClick(window->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
  });
  std::string comment;
  uint16_t quantity = 5;
  ASSERT_TRUE(comments.GetComment(comment, 255, quantity));
  EXPECT_EQ(quantity, 65534);
  EXPECT_FALSE(state.QtyFocusRequest);
  EXPECT_EQ(ui.Texts("info"),
            std::vector<std::string>{
                "Entry 70,000 exceeded maximum allowed quantity of 65,534 -- changing to 65,534"});
}

// The notice under the comment covers neither the comment, its label nor
// the buttons under it, and the quantity's notice leaves its box and the
// comment clear.
TEST_F(CommentWindow, TheNoticesCoverNothing) {
  QtCommentEntry comments(ui, state, pickers, dir.path(), qty_focus);
  // Both start as "(not shown)", so a notice that never appeared fails the check for an empty
  // answer.
  std::string comment_covers = "(not shown)", quantity_covers = "(not shown)";
  test::WhenModalShows([&](QWidget* window) {
    test::Activate(window);
    auto* comment = window->findChild<QLineEdit*>("CommentEdit");
    // These letters are outside what the files can hold, which brings up the notice under the
    // comment.
    test::TypeText(comment, QString::fromUtf8("\u0141\u00f3d\u017a \u014csaka"));
    QCoreApplication::processEvents();
    // A picture of the window is saved only when QUILLO_SHOT_DIR names a folder.
    if (const char* folder = std::getenv("QUILLO_SHOT_DIR"))
      window->grab().save(QString(folder) + "/comment_notice.png");
    // TextGateNoticeCovers must give an empty string when the notice covers nothing.
    if (test::ShownTextGateNotice(window)) comment_covers = test::TextGateNoticeCovers(window);
    auto* quantity = window->findChild<QLineEdit*>("QTYEdit");
    quantity->setFocus();
    test::TypeText(quantity, QString::fromUtf8("\u0141"));
    QCoreApplication::processEvents();
    if (const char* folder = std::getenv("QUILLO_SHOT_DIR"))
      window->grab().save(QString(folder) + "/comment_quantity_notice.png");
    if (test::ShownTextGateNotice(window)) quantity_covers = test::TextGateNoticeCovers(window);
    QTest::mouseClick(window->findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
  });
  std::string comment;
  uint16_t quantity = 1;
  // Cancel was clicked, so the result goes unchecked; only what the notices covered is compared.
  comments.GetComment(comment, 255, quantity);
  EXPECT_EQ(comment_covers, "");
  EXPECT_EQ(quantity_covers, "");
}

// In Enter Comments a paste with a letter put in for another is one step
// that Ctrl+Z takes away, twice over; 10,000 characters pasted keep the
// 80 the comment holds, and the notice says where they were cut.
TEST_F(CommentWindow, APasteUndoesWholeAndOneTooLongIsCutWithANotice) {
  QtCommentEntry comments(ui, state, pickers, dir.path(), qty_focus);
  std::vector<std::string> shown;
  std::string notice;
  test::WhenModalShows([&](QWidget* window) {
    test::Activate(window);
    auto* comment = window->findChild<QLineEdit*>("CommentEdit");
    comment->setText("Pond ");
    // The cursor goes to the end without selecting, so each paste is added after "Pond ".
    comment->end(false);
    // Each pasted letter the files cannot hold is put in as a near letter, and each paste counts
    // as one undo step, so two Ctrl+Z bring the field back to "Pond ".
    for (const char* pasted : {"\u0141\u00f3d\u017a ", "\u014csaka"}) {
      QApplication::clipboard()->setText(QString::fromUtf8(pasted));
      QTest::keyClick(comment, Qt::Key_V, Qt::ControlModifier);
      shown.push_back(comment->text().toStdString());
    }
    for (int undo = 0; undo < 2; ++undo) {
      QTest::keyClick(comment, Qt::Key_Z, Qt::ControlModifier);
      shown.push_back(comment->text().toStdString());
    }
    // After the five characters of "Pond " there is room for 75 of the 10,000, so 9,925 are left
    // out, and the notice quotes the end of what was kept after an ellipsis.
    QApplication::clipboard()->setText(QString(10000, QLatin1Char('w')));
    QTest::keyClick(comment, Qt::Key_V, Qt::ControlModifier);
    shown.push_back(comment->text().toStdString());
    notice = TextGateNotice(comment).toStdString();
    QTest::mouseClick(window->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
  });
  std::string comment;
  uint16_t quantity = 1;
  ASSERT_TRUE(comments.GetComment(comment, 255, quantity));
  EXPECT_EQ(shown,
            (std::vector<std::string>{"Pond L\u00f3dz ", "Pond L\u00f3dz Osaka", "Pond L\u00f3dz ",
                                      "Pond ", "Pond " + std::string(75, 'w')}));
  EXPECT_EQ(notice,
            "The field holds 80 characters at most: what was put in was cut after \"\u2026"
            "wwwwwwwwwwwwwwwwwwww\", and the 9,925 characters after that were left out.");
  EXPECT_EQ(comment, "Pond " + std::string(75, 'w'));
}

// A comment pasted with a tab, line breaks, control characters and letters
// the files cannot hold: the field shows one line of what can be stored,
// names the letters it put in for others, and OK gives back just that. The
// quantity takes no such letter at all.
TEST_F(CommentWindow, APastedCommentIsKeptAsTheFieldShowsIt) {
  QtCommentEntry comments(ui, state, pickers, dir.path(), qty_focus);
  QString shown, notice, quantity_shown;
  test::WhenModalShows([&](QWidget* window) {
    test::Activate(window);
    auto* comment = window->findChild<QLineEdit*>("CommentEdit");
    comment->clear();
    QApplication::clipboard()->setText(QString::fromUtf8(
        "\u0141\u00f3d\u017a\t\u014csaka\n\u0106ilipi \u0151\x01\x07\x1B[31m\x7F\r"
        "end"));
    // The paste turns the tab and each line break into one blank, drops the control characters,
    // and puts near letters in for those the files cannot hold. The text after the escape
    // character stays.
    QTest::keyClick(comment, Qt::Key_V, Qt::ControlModifier);
    shown = comment->text();
    notice = TextGateNotice(comment);
    if (const char* folder = std::getenv("QUILLO_SHOT_DIR"))
      window->grab().save(QString(folder) + "/comment_nearest_letters.png");
    auto* quantity = window->findChild<QLineEdit*>("QTYEdit");
    // The quantity refuses the letter, so it keeps the 2 passed in.
    quantity->insert(QString::fromUtf8("\u0141"));
    quantity_shown = quantity->text();
    QTest::mouseClick(window->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
  });
  std::string comment = "before";
  uint16_t quantity = 2;
  // The field shows Unicode, while GetComment returns the stored one-byte form that the expected
  // string spells with escapes.
  ASSERT_TRUE(comments.GetComment(comment, 255, quantity));
  EXPECT_EQ(shown, QString::fromUtf8("L\u00f3dz Osaka Cilipi \u00f6[31m end"));
  EXPECT_EQ(comment,
            "L\xF3"
            "dz Osaka Cilipi \xF6[31m end");
  EXPECT_EQ(notice, QString::fromUtf8("\"\u0141\", \"\u017a\", \"\u014c\", \"\u0106\" and "
                                      "\"\u0151\" cannot be stored in the data set's files: they "
                                      "were put in as \"L\", \"z\", \"O\", \"C\" and \"\u00f6\"."));
  EXPECT_EQ(quantity_shown, "2");
  EXPECT_EQ(quantity, 2);
  // The last message is printed if any was shown.
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
}

}  // namespace
}  // namespace quillo
