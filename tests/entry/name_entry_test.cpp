#include "entry/name_entry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/text/cp1252.h"
#include "entry/windows/name_form.h"
#include "platform/text_gate.h"
#include "tests/support/qt_app.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/text_gate_check.h"
#include "tests/support/whole_text.h"

namespace quillo {
namespace {

// Each refused character is named, every one of them, the invisible ones
// in words; a place name of blanks only is refused as a data set's name of
// blanks is.
TEST(NameEntry, ChecksEachModesText) {
  const std::string blank_place = BlankPlaceNameMessage();
  struct Case {
    uint8_t mode;
    const char* text;  // Windows-1252
    bool passed;
    std::string message;
  } cases[] = {
      {kAttributeEntry, "My Attribute /MA", true, ""},
      {kAttributeEntry, "Juvenile /J", true, ""},
      {kAttributeEntry, "My Attribute", false, "No Attribute of the form \"... /xx\""},
      {kAttributeEntry, "", false, "No Attribute of the form \"... /xx\""},
      {kAttributeEntry, "/MA My Attribute", false, "Invalid Attribute construction \"... /xxx\""},
      {kAttributeEntry, "My Attribute /", false, "Invalid Attribute construction \"... /xxx\""},
      {kAttributeEntry, "Male/female /MF", false, "Invalid Attribute construction \"... /xxx\""},
      {kAttributeEntry, "Odd code /M/", false, "Invalid Attribute construction \"... /xxx\""},
      {kAttributeEntry, "Bird [x] /BX", false, "Invalid special characters: \"[\" and \"]\""},
      {kAttributeEntry, "Ni\xF1o /NI", true, ""},
      {kAttributeEntry, "Caf\xE9 /CA", false, "Invalid special character: \"\xE9\""},
      {kAttributeEntry, "Fog\tbank /FB", false, "Invalid special character: a tab"},
      {kDataSetNameEntry, "BIRDS 2", false, "Invalid character: a blank"},
      {kDataSetNameEntry, "    ", false, "Invalid character: a blank"},
      {kDataSetNameEntry, "A B.C D", false, "Invalid characters: a blank and \".\""},
      {kDataSetNameEntry, "BIRDS_2", true, ""},
      {kDataSetNameEntry, "A.B", false, "Invalid character: \".\""},
      {kDataSetNameEntry, "(X)#$%&'", true, ""},
      {kDataSetNameEntry, "", true, ""},
      {kPlaceNameEntry, "Lake O'Hare", true, ""},
      {kPlaceNameEntry, "Lake (north)", false, "Invalid special characters: \"(\" and \")\""},
      {kPlaceNameEntry, "Lake\tNorth", false, "Invalid special character: a tab"},
      {kPlaceNameEntry, "Lake\r\nNorth\n", false, "Invalid special character: a line break"},
      {kPlaceNameEntry, "Lake\x1B[31m\x7F\x81", false,
       "Invalid special characters: a control character and \"[\""},
      {kPlaceNameEntry, "Caf\xE9 Pond", true, ""},
      {kPlaceNameEntry, "", true, ""},
      {kPlaceNameEntry, "    ", false, blank_place},
      {kPlaceNameEntry, " ", false, blank_place},
      {kFindBirdEntry, "/ troglodytidae", true, ""},
      {kFindBirdEntry, "O'Hare", true, ""},
      {kFindBirdEntry, "\"Mexican\" Duck", true, ""},
      {kPlaceNameEntry, "\"Mexican\" Pond", false, "Invalid special character: \"\"\""},
      {kFindBirdEntry, "wren\n", false, "Invalid special character: a line break"},
      {kAddStatesEntry, "/TX/ca", true, ""},
      {kAddStatesEntry, "O'Hare", false, "Invalid special character: \"'\""},
      {kBandCodeEntry, "[abc", false, "Invalid special character: \"[\""},
      {kBandCodeEntry, "amro", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("mode ") + std::to_string(c.mode) + " '" + c.text + "'");
    NameEntryCheck check = CheckNameEntry(c.mode, FromCp1252(c.text));
    EXPECT_EQ(check.passed, c.passed);
    EXPECT_EQ(check.message, c.message);
    EXPECT_EQ(check.notice, "");
    if (c.passed) {
      EXPECT_EQ(check.text, c.text);
    }
  }
  EXPECT_EQ(blank_place,
            "A place name of blanks only can't be stored.\n\rType a name of up to 30 characters.");
}

// Letters Windows-1252 lacks are named themselves, every one, an emoji
// whole; a search says what a search can say, not that its text cannot be
// stored. Shared messages carry only Windows-1252: the window shows the
// refusal under the edit.
TEST(NameEntry, RefusesCharactersTheFilesCannotStore) {
  struct Case {
    uint8_t mode;
    const char* text;  // UTF-8
    const char* notice;
  } cases[] = {
      {kPlaceNameEntry, "Lake \u4e2d",
       "Invalid special character: \"\u4e2d\" - it cannot be stored in the data set's files"},
      {kPlaceNameEntry, "\u0141\u00f3d\u017a \u0106ilipi \u0141",
       "Invalid special characters: \"\u0141\", \"\u017a\" and \"\u0106\" - they cannot be "
       "stored in the data set's files"},
      {kAttributeEntry, "Lake \u4e2d /LA",
       "Invalid special character: \"\u4e2d\" - it cannot be stored in the data set's files"},
      {kDataSetNameEntry, "\u0141OD",
       "Invalid special character: \"\u0141\" - it cannot be stored in the data set's files"},
      {kFindBirdEntry, "wren \U0001F600",
       "Invalid special character: \"\U0001F600\" - the lists hold no such letter"},
      {kBandCodeEntry, "\u0141\u014c",
       "Invalid special characters: \"\u0141\" and \"\u014c\" - the lists hold no such "
       "letters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    NameEntryCheck check = CheckNameEntry(c.mode, QString::fromUtf8(c.text));
    EXPECT_FALSE(check.passed);
    EXPECT_EQ(check.notice, QString::fromUtf8(c.notice));
    EXPECT_EQ(check.message, "");
  }
  // The euro sign and curly quotes are Windows-1252 characters.
  EXPECT_TRUE(CheckNameEntry(kPlaceNameEntry, QString::fromUtf8("\u20ac \u201cX\u201d")).passed);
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
  // A place name and a name to find take the nearest letter as it is typed
  // (a pasted name's look-alike quotes and dashes); the others refuse it,
  // the band code as a search.
  for (uint8_t mode : {kPlaceNameEntry, kAddStatesEntry, kDeleteStatesEntry, kAttributeEntry,
                       kFindBirdEntry, kBandCodeEntry, kDataSetNameEntry}) {
    SCOPED_TRACE(mode);
    const NameEntrySetup setup = NameEntrySetupFor(mode);
    EXPECT_EQ(setup.letters, mode == kPlaceNameEntry || mode == kFindBirdEntry
                                 ? LetterRule::kNearest
                                 : LetterRule::kRefused);
    EXPECT_EQ(setup.use, mode == kFindBirdEntry || mode == kBandCodeEntry ? TextUse::kSearched
                                                                          : TextUse::kStored);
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
  // A data set's folder name takes only the characters a folder name may
  // hold, saying which it did not take as they come; a refused text keeps
  // the window open with its message and stays in the edit to be mended.
  test::WhenModalShows([](QWidget* window) {
    auto* form = static_cast<TNameForm*>(window);
    EXPECT_EQ(form->focusWidget(), form->PlaceEdit);
    EXPECT_FALSE(form->LowNTildeBtn->isVisible());
    QTest::keyClicks(form->PlaceEdit, "BIRDS 2x");
    EXPECT_EQ(form->PlaceEdit->text(), "BIRDS2x");
    EXPECT_EQ(TextGateNotice(form->PlaceEdit).toStdString(),
              "A blank cannot be in a data set's folder name and was not taken.");
    QApplication::clipboard()->setText(QString::fromUtf8("Krak\u00f3w 2"));
    QTest::keyClick(form->PlaceEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(form->PlaceEdit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form->PlaceEdit->text(), "Krakw2");
    EXPECT_EQ(TextGateNotice(form->PlaceEdit).toStdString(),
              "\"\u00f3\" and a blank cannot be in a data set's folder name and were not taken.");
    if (const char* folder = std::getenv("QUILLO_SHOT_DIR"))
      form->grab().save(QString(folder) + "/name_form_data_set_name.png");
    // Text the program put in another way is refused at OK and kept.
    form->PlaceEdit->setValidator(nullptr);
    form->PlaceEdit->setText("BIRDS 2");
    QTest::keyClick(form->PlaceEdit, Qt::Key_Return);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->PlaceEdit->text(), "BIRDS 2");
    form->PlaceEdit->setText("BIRDS_2_TOO_LONG");
    EXPECT_EQ(form->PlaceEdit->text(), "BIRDS_2_");
    QTest::mouseClick(form->PlaceEnterOKBtn, Qt::LeftButton);
  });
  EXPECT_EQ(entry.GetNameEntry("ignored", kDataSetNameEntry), "BIRDS_2_");
  EXPECT_EQ(ui.Texts("mess"), std::vector<std::string>{"Invalid character: a blank"});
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

// A place name pasted with a tab and letters the files cannot hold: the
// edit shows what will be stored, says which letters it put in for others,
// and OK hands back just that. Four blanks are refused with the window open.
TEST_F(NameFormWindow, APlaceNameTakesTheNearestLettersAndRefusesBlanksOnly) {
  QtNameEntry entry(ui);
  QString notice;
  test::WhenModalShows([&notice](QWidget* window) {
    auto* form = static_cast<TNameForm*>(window);
    form->PlaceEdit->clear();
    QTest::keyClicks(form->PlaceEdit, "    ");
    QTest::keyClick(form->PlaceEdit, Qt::Key_Return);
    EXPECT_TRUE(form->isVisible());
    form->PlaceEdit->clear();
    form->PlaceEdit->insert(QString::fromUtf8("\u0141\u00f3d\u017a\tNorth\r\n"));
    EXPECT_EQ(form->PlaceEdit->text(), QString::fromUtf8("L\u00f3dz North "));
    notice = TextGateNotice(form->PlaceEdit);
    if (const char* folder = std::getenv("QUILLO_SHOT_DIR"))
      form->grab().save(QString(folder) + "/name_form_nearest_letters.png");
    QTest::mouseClick(form->PlaceEnterOKBtn, Qt::LeftButton);
  });
  EXPECT_EQ(entry.GetNameEntry("", kPlaceNameEntry),
            "L\xF3"
            "dz North ");
  EXPECT_EQ(notice, QString::fromUtf8("\"\u0141\" and \"\u017a\" cannot be stored in the data "
                                      "set's files: they were put in as \"L\" and \"z\"."));
  EXPECT_EQ(ui.Texts("mess"), std::vector<std::string>{BlankPlaceNameMessage()});
}

// A notice of three lines (put in as another, not taken, cut) in the place
// name windows (add, rename) and the data set's name: it covers no control
// or label, normal or maximized, and stays, with the buttons where they
// were, well past the time a notice once took to go by itself.
TEST_F(NameFormWindow, ANoticeOfThreeLinesCoversNothingAndStays) {
  test::DialogsKeptFixed kept_fixed;  // as the programs keep them
  struct Open {
    uint8_t mode;
    const char* initial;
    int lines;  // of the notice
  } opens[] = {
      {kPlaceNameEntry, "", 3},
      {kPlaceNameEntry, "Old Pond", 3},
      // Every letter a folder name cannot hold is named by the folder-name rule.
      {kDataSetNameEntry, "", 2},
  };
  std::vector<std::unique_ptr<TNameForm>> forms;
  std::vector<QRect> buttons;
  QGuiApplication::clipboard()->setText(QString::fromUtf8(
      "\u0141\u00f3d\u017a \U0001F426 Krak\u00f3w 2 and a long tail that does not fit here"));
  for (const Open& open : opens) {
    forms.push_back(std::make_unique<TNameForm>(ui, open.mode, open.initial));
    TNameForm* form = forms.back().get();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    form->PlaceEdit->setFocus();
    QTest::keyClick(form->PlaceEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(form->PlaceEdit, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();
    SCOPED_TRACE(form->windowTitle().toStdString() + " " + open.initial);
    EXPECT_EQ(TextGateNotice(form->PlaceEdit).count('\n'), open.lines - 1);
    EXPECT_EQ(test::TextGateNoticeCovers(form), "");
    buttons.push_back(form->PlaceEnterOKBtn->geometry());
    if (const char* folder = std::getenv("QUILLO_SHOT_DIR"))
      form->grab().save(QString(folder) +
                        QString("/name_form_notice_%1.png").arg(forms.size() - 1));
  }
  QTest::qWait(12500);
  for (size_t i = 0; i < forms.size(); ++i) {
    TNameForm* form = forms[i].get();
    SCOPED_TRACE(form->windowTitle().toStdString() + " " + opens[i].initial);
    EXPECT_NE(TextGateNotice(form->PlaceEdit), "");
    EXPECT_EQ(form->PlaceEnterOKBtn->geometry(), buttons[i]);
    form->showMaximized();
    QTest::qWait(50);
    EXPECT_EQ(test::TextGateNoticeCovers(form), "");
    if (const char* folder = std::getenv("QUILLO_SHOT_DIR"))
      form->grab().save(QString(folder) + QString("/name_form_notice_maximized_%1.png").arg(i));
    form->showNormal();
    QTest::qWait(50);
    EXPECT_EQ(test::TextGateNoticeCovers(form), "");
  }
}

// A name pasted from a page or a mail (to look for, or a place's) comes
// without the blanks and line breaks at its ends and the quotes of any kind
// around it, before the field counts its room (a band code holds four).
TEST_F(NameFormWindow, ANamePastedToLookForComesWithoutTheBlanksAndQuotesAroundIt) {
  struct Case {
    uint8_t mode;
    const char* pasted;
    const char* shown;
  } cases[] = {
      {kFindBirdEntry, "R\u00fcppell\u2019s Griffon ", "R\u00fcppell\u2019s Griffon"},
      {kFindBirdEntry, "\u201cCory\u2019s Shearwater\u201d", "Cory\u2019s Shearwater"},
      {kFindBirdEntry, " \"Cory's Shearwater\"\r\n", "Cory's Shearwater"},
      {kFindBirdEntry, "\u201eMexican\u201c Duck", "\u201eMexican\u201c Duck"},
      {kFindBirdEntry, "\u201cMexican\u201d Duck", "\u201cMexican\u201d Duck"},
      {kBandCodeEntry, " SWHA", "SWHA"},
      {kBandCodeEntry, "\t\"swha\" ", "swha"},
      {kFindBirdEntry, "\u2018Cory\u2019s Shearwater\u2019", "Cory\u2019s Shearwater"},
      {kFindBirdEntry, "'Cory's Shearwater'", "Cory's Shearwater"},
      {kFindBirdEntry, "\u00abCory's Shearwater\u00bb", "Cory's Shearwater"},
      {kBandCodeEntry, "\u2018CORS\u2019", "CORS"},
      {kPlaceNameEntry, " Old Pond ", "Old Pond"},
      {kPlaceNameEntry, "\u201cOld Pond\u201d\n", "Old Pond"},
      {kPlaceNameEntry, "'Akaka Falls", "'Akaka Falls"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pasted);
    TNameForm form(ui, c.mode, "");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.PlaceEdit->setFocus();
    QGuiApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
    QTest::keyClick(form.PlaceEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(form.PlaceEdit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form.PlaceEdit->text().toStdString(), c.shown);
    EXPECT_EQ(TextGateNotice(form.PlaceEdit), "");
  }
}

// A search refuses what no name holds as it is typed, and says so as a
// search; letters that reach OK another way are named under the edit.
TEST_F(NameFormWindow, ASearchRefusesLettersNoNameHolds) {
  QtNameEntry entry(ui);
  QString notice;
  test::WhenModalShows([&notice](QWidget* window) {
    auto* form = static_cast<TNameForm*>(window);
    QTest::keyClicks(form->PlaceEdit, "wren");
    form->PlaceEdit->insert(QString::fromUtf8(" \U0001F600"));
    EXPECT_EQ(form->PlaceEdit->text(), "wren ");
    notice = TextGateNotice(form->PlaceEdit);
    QTest::mouseClick(form->PlaceEnterOKBtn, Qt::LeftButton);
  });
  EXPECT_EQ(entry.GetNameEntry("", kFindBirdEntry), "wren ");
  EXPECT_EQ(notice, QString::fromUtf8("The lists hold no \"\U0001F600\": it was not taken."));

  // Text put in where no gate takes it (here: the gate taken off).
  TNameForm form(ui, kFindBirdEntry, "");
  form.PlaceEdit->setValidator(nullptr);
  form.PlaceEdit->setText(QString::fromUtf8("wren \U0001F600"));
  form.PlaceEnterOKBtnClick();
  EXPECT_EQ(TextGateNotice(form.PlaceEdit),
            QString::fromUtf8("Invalid special character: \"\U0001F600\" - the lists hold no "
                              "such letter"));
  EXPECT_EQ(form.Result(), "");
  EXPECT_TRUE(ui.shown.empty());
}

}  // namespace
}  // namespace quillo
