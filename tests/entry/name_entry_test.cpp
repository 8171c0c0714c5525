#include "entry/name_entry.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/text/cp1252.h"
#include "entry/windows/name_form.h"
#include "tests/support/qt_app.h"
#include "tests/support/scripted_ui.h"

namespace quillo {
namespace {

TEST(NameEntry, ChecksEachModesText) {
  struct Case {
    uint8_t mode;
    const char* text;  // Windows-1252
    bool passed;
    const char* message;
    bool cleared = false;
  } cases[] = {
      {kAttributeEntry, "My Attribute /MA", true, ""},
      {kAttributeEntry, "Juvenile /J", true, ""},
      {kAttributeEntry, "My Attribute", false, "No Attribute of the form \"... /xx\""},
      {kAttributeEntry, "", false, "No Attribute of the form \"... /xx\""},
      {kAttributeEntry, "/MA My Attribute", false, "Invalid Attribute construction \"... /xxx\""},
      {kAttributeEntry, "My Attribute /", false, "Invalid Attribute construction \"... /xxx\""},
      {kAttributeEntry, "Male/female /MF", false, "Invalid Attribute construction \"... /xxx\""},
      {kAttributeEntry, "Odd code /M/", false, "Invalid Attribute construction \"... /xxx\""},
      {kAttributeEntry, "Bird [x] /BX", false, "Invalid special character ["},
      {kAttributeEntry, "Ni\xF1o /NI", true, ""},
      {kAttributeEntry, "Caf\xE9 /CA", false, "Invalid special character \xE9"},
      {kDataSetNameEntry, "BIRDS 2", false, "Invalid character  ", true},
      {kDataSetNameEntry, "BIRDS_2", true, ""},
      {kDataSetNameEntry, "A.B", false, "Invalid character .", true},
      {kDataSetNameEntry, "(X)#$%&'", true, ""},
      {kDataSetNameEntry, "", true, ""},
      {kPlaceNameEntry, "Lake O'Hare", true, ""},
      {kPlaceNameEntry, "Lake (north)", false, "Invalid special character"},
      {kPlaceNameEntry, "Caf\xE9 Pond", true, ""},
      {kPlaceNameEntry, "", true, ""},
      {kFindBirdEntry, "/ troglodytidae", true, ""},
      {kFindBirdEntry, "O'Hare", true, ""},
      {kAddStatesEntry, "/TX/ca", true, ""},
      {kAddStatesEntry, "O'Hare", false, "Invalid special character"},
      {kBandCodeEntry, "[abc", false, "Invalid special character"},
      {kBandCodeEntry, "amro", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("mode ") + std::to_string(c.mode) + " '" + c.text + "'");
    NameEntryCheck check = CheckNameEntry(c.mode, FromCp1252(c.text));
    EXPECT_EQ(check.passed, c.passed);
    EXPECT_EQ(check.message, c.message);
    EXPECT_EQ(check.clear_edit, c.cleared);
    if (c.passed) {
      EXPECT_EQ(check.text, c.text);
    }
  }
}

TEST(NameEntry, RefusesCharactersTheFilesCannotStore) {
  for (uint8_t mode : {kPlaceNameEntry, kAttributeEntry, kFindBirdEntry, kDataSetNameEntry}) {
    SCOPED_TRACE(mode);
    NameEntryCheck check = CheckNameEntry(mode, QString::fromUtf8("Lake \xE4\xB8\xAD /LA"));
    EXPECT_FALSE(check.passed);
    EXPECT_EQ(check.message,
              "Invalid special character U+4E2D - it cannot be stored in the data set's files");
  }
  // The euro sign and curly quotes are Windows-1252 characters.
  EXPECT_TRUE(
      CheckNameEntry(kPlaceNameEntry, QString::fromUtf8("\xE2\x82\xAC \xE2\x80\x9CX\xE2\x80\x9D"))
          .passed);
  EXPECT_TRUE(CheckNameEntry(kPlaceNameEntry, "Why?").passed);
}

TEST(NameEntry, ModesSetLimitsButtonsAndPrompts) {
  struct Case {
    uint8_t mode;
    const char* caption;
    int limit;
    bool tilde;
    bool cleared;
    int help;
  } cases[] = {
      {kPlaceNameEntry, "Place Name Entry", 30, true, false, 0},
      {kAddStatesEntry, "Adding States", 30, false, false, 0},
      {kDeleteStatesEntry, "Deleting States", 30, false, false, 0},
      {kAttributeEntry, "Adding Attribute to List", 20, false, false, 0},
      {kFindBirdEntry, "Finding a Bird", 36, true, false, 3000},
      {kBandCodeEntry, "Band Code Search", 4, false, true, 4000},
      {kDataSetNameEntry, "New Data Set Directory Entry", 8, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    NameEntrySetup setup = NameEntrySetupFor(c.mode);
    EXPECT_EQ(setup.caption, c.caption);
    EXPECT_EQ(setup.max_length, c.limit);
    EXPECT_EQ(setup.tilde_button, c.tilde);
    EXPECT_EQ(setup.clear_initial_text, c.cleared);
    EXPECT_EQ(setup.help_context, c.help);
    EXPECT_EQ(setup.prompt_left_aligned, c.mode == kFindBirdEntry);
    EXPECT_EQ(setup.prompt.rfind("\n\r\n\r", 0) == 0, c.mode != kFindBirdEntry);
  }
  EXPECT_EQ(NameEntrySetupFor(kAttributeEntry).prompt,
            "\n\r\n\rType a description and Attribute\n\r...in the form \"My Attribute /MA\"\n\r"
            "...maximum 14 character description");
  const std::string help = NameEntrySetupFor(kFindBirdEntry).prompt;
  EXPECT_EQ(std::count(help.begin(), help.end(), '\n'), 5);
}

TEST(NameEntry, LowNTildeStopsAtTheLimitAndCancelMarksBandCodes) {
  EXPECT_EQ(AppendLowNTilde("Pe", 30), FromCp1252("Pe\xF1"));
  const QString full(30, QChar('x'));
  EXPECT_EQ(AppendLowNTilde(full, 30), full);
  EXPECT_EQ(CancelledNameEntry(kBandCodeEntry), "*");
  EXPECT_EQ(CancelledNameEntry(kFindBirdEntry), "");
}

class NameFormWindow : public ::testing::Test {
 protected:
  QApplication& app_ = test::EnsureQtApp();
  test::ScriptedUi ui;
  void SetUp() override { ui.FormsReady = true; }
};

TEST_F(NameFormWindow, TypingOkAndRefusals) {
  QtNameEntry entry(ui);
  // A refused text keeps the window open with its message; the edit is
  // emptied in the data-set mode, and a good text then closes it.
  test::WhenModalShows([](QWidget* window) {
    auto* form = static_cast<TNameForm*>(window);
    EXPECT_EQ(form->focusWidget(), form->PlaceEdit);
    EXPECT_FALSE(form->LowNTildeBtn->isVisible());
    QTest::keyClicks(form->PlaceEdit, "BIRDS 2x");
    EXPECT_EQ(form->PlaceEdit->text(), "BIRDS 2x");
    QTest::keyClick(form->PlaceEdit, Qt::Key_Return);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->PlaceEdit->text(), "");
    QTest::keyClicks(form->PlaceEdit, "BIRDS_2_TOO_LONG");
    EXPECT_EQ(form->PlaceEdit->text(), "BIRDS_2_");
    QTest::mouseClick(form->PlaceEnterOKBtn, Qt::LeftButton);
  });
  EXPECT_EQ(entry.GetNameEntry("ignored", kDataSetNameEntry), "BIRDS_2_");
  EXPECT_EQ(ui.Texts("mess"), std::vector<std::string>{"Invalid character  "});
}

TEST_F(NameFormWindow, InitialTextSelectedTildeAppendsAndEscapeCancels) {
  QtNameEntry entry(ui);
  test::WhenModalShows([](QWidget* window) {
    auto* form = static_cast<TNameForm*>(window);
    EXPECT_EQ(form->windowTitle(), "Finding a Bird");
    EXPECT_EQ(form->PlaceEdit->selectedText(), "warbler");
    EXPECT_EQ(form->NameEnterLabel->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    QTest::mouseClick(form->LowNTildeBtn, Qt::LeftButton);
    EXPECT_EQ(form->PlaceEdit->text(), FromCp1252("warbler\xF1"));
    EXPECT_EQ(form->PlaceEdit->cursorPosition(), 8);
    QTest::keyClick(form->PlaceEdit, Qt::Key_Return);
  });
  EXPECT_EQ(entry.GetNameEntry("warbler", kFindBirdEntry), "warbler\xF1");

  test::WhenModalShows([](QWidget* window) {
    auto* form = static_cast<TNameForm*>(window);
    EXPECT_EQ(form->PlaceEdit->text(), "");
    QTest::keyClicks(form->PlaceEdit, "amr");
    QTest::keyClick(form->PlaceEdit, Qt::Key_Escape);
  });
  EXPECT_EQ(entry.GetNameEntry("old", kBandCodeEntry), "*");
  EXPECT_TRUE(ui.shown.empty());
}

}  // namespace
}  // namespace quillo
