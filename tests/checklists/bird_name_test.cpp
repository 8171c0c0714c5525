// The name window of master-checklist entries: its rules, then the window
// itself driven offscreen.
#include "checklists/bird_name.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdlib>

#include "checklists/windows/bird_name_form.h"
#include "core/text/cp1252.h"
#include "core/ui/checklist_services.h"
#include "platform/text_gate.h"
#include "tests/support/qt_app.h"
#include "tests/support/scripted_ui.h"

namespace quillo {
namespace {

// Saves a PNG of the window only when the QUILLO_SHOT_DIR environment variable is set, as
// "<folder>/<name>.png"; otherwise it does nothing, so the tests run the same either way.
void Shot(QWidget* window, const char* name) {
  if (const char* folder = std::getenv("QUILLO_SHOT_DIR"))
    window->grab().save(QString(folder) + "/" + name + ".png");
}

// Types text that has no key of its own on a US keyboard.
void TypeText(QWidget* target, const QString& text) {
  // Key code 0 with the character given only as event text makes the line edit take it as typed
  // input, even though no key on the keyboard produces it.
  QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
}

// Checks the caption, the start and end of the explanation text, and whether the boxes start
// filled, for each of the four modes through BirdNameSetupFor.
TEST(BirdName, CaptionAndExplanationByMode) {
  struct Case {
    int mode;
    const char* caption;
    const char* explanation_start;
    const char* last_line;
    bool keeps_texts;
  } cases[] = {
      {kNewSpeciesName, "Enter New Name", "  Enter:  English name - 36 characters\n\r",
       "            Latin species name - 24 characters", false},
      {kNewFamilyName, "Enter New Name", "  Enter:  English descript. - 36 characters\n\r",
       "               Latin Family name - 24 characters", false},
      {kEditSpeciesName, "Edit Name", "  Edit :  English name - 36 characters\n\r",
       "            Latin species name - 24 characters", true},
      {kEditFamilyName, "Edit Name", "  Edit :  English descript. - 36 characters\n\r",
       "               Latin Family name - 24 characters", true},
  };
  for (const Case& c : cases) {
    const BirdNameSetup setup = BirdNameSetupFor(c.mode);
    EXPECT_EQ(setup.caption, c.caption) << c.mode;
    // rfind from position 0 can only match at 0, so a result of 0 means the explanation begins
    // with the expected prefix, "\n\r" included.
    EXPECT_EQ(setup.explanation.rfind(c.explanation_start, 0), 0u) << setup.explanation;
    EXPECT_TRUE(setup.explanation.ends_with(c.last_line)) << setup.explanation;
    // Only the two edit modes start with the texts they are given; the two new-name modes start
    // with empty boxes.
    EXPECT_EQ(setup.start_with_given_texts, c.keeps_texts) << c.mode;
  }
}

// Each name must fit Windows-1252. U+00F1 and the euro sign pass; U+0142, a CJK character and a
// character outside the BMP fail.
TEST(BirdName, OnlyWindows1252CharactersPass) {
  struct Case {
    QString english, genus, species;
    int failed_box;
  } cases[] = {
      {QString::fromUtf8("Ca\u00f1ari\u00f1o Jay"), "Cyanocorax", "yncas", -1},
      {QString::fromUtf8("Gr\u00fcnfink \u20ac"), "Chloris", "chloris", -1},  // euro is 0x80
      {"Why?", "Genus", "epithet", -1},
      {QString::fromUtf8("Kruk \u0142"), "Corvus", "corax", 0},  // l with stroke
      {"Raven", QString::fromUtf8("Corvus\u4e00"), "corax", 1},
      {"Raven", "Corvus", QString::fromUtf8("corax \U0001F426"), 2},  // outside the BMP
  };
  for (const Case& c : cases) {
    // failed_box is the index of the first box holding an unstorable character: 0 for English, 1
    // for genus, 2 for species, or -1 when all pass.
    const BirdNameCheck check = CheckBirdNames(kNewSpeciesName, c.english, c.genus, c.species);
    EXPECT_EQ(check.passed, c.failed_box < 0) << c.english.toStdString();
    EXPECT_EQ(check.failed_box, c.failed_box) << c.english.toStdString();
    if (check.passed) {
      // On success the texts hold Windows-1252 bytes, and converting them back must give the typed
      // string unchanged.
      EXPECT_EQ(FromCp1252(check.texts[0]), c.english);
      EXPECT_EQ(FromCp1252(check.texts[2]), c.species);
    } else {
      EXPECT_FALSE(check.message.empty());
    }
  }
  // In family mode the second box is named as the Latin order name, and the position counts from
  // 1: U+0141 as the first character gives "(character 1)".
  EXPECT_EQ(CheckBirdNames(kEditFamilyName, "Larks", QString::fromUtf8("\u0141"), "x").message,
            "The Latin order name holds a character that the master checklist cannot store "
            "(character 1).");
}

TEST(BirdName, AnEmptyEnglishNameIsRefusedInEveryMode) {
  struct Case {
    int mode;
    QString english;
    const char* message;  // empty when the names pass
  } cases[] = {
      {kNewSpeciesName, "", "The English name is empty: type it, or press Cancel."},
      {kEditSpeciesName, "   ", "The English name is empty: type it, or press Cancel."},
      {kNewFamilyName, "", "The English description is empty: type it, or press Cancel."},
      {kEditFamilyName, "\t", "The English description is empty: type it, or press Cancel."},
      // The Latin names may stay empty.
      {kNewFamilyName, "Larks", ""},
      {kNewSpeciesName, " Raven", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // English made only of spaces or a tab counts as empty, and " Raven" passes. Both Latin names
    // are empty here, which is never refused.
    const BirdNameCheck check = CheckBirdNames(c.mode, c.english, "", "");
    EXPECT_EQ(check.passed, *c.message == '\0');
    EXPECT_EQ(check.message, c.message);
    // An empty English name is always reported against box 0.
    EXPECT_EQ(check.failed_box, check.passed ? -1 : 0);
  }
}

TEST(BirdName, TildeAppendsUntilTheBoxIsFull) {
  // Each call adds one U+00F1 while there is room under the limit, so "Ca" becomes "Caña" and then
  // "Cañaña". A 36-character text at limit 36 comes back unchanged.
  QString text = AppendNTilde(AppendNTilde("Ca", 36), 36);
  EXPECT_EQ(text, QString::fromUtf8("Ca\u00f1\u00f1"));
  const QString full(36, 'a');
  EXPECT_EQ(AppendNTilde(full, 36), full);
}

TEST(BirdName, ReturnedTextsAreCutToTheirRoom) {
  BirdNameCheck check;
  check.texts = {"Long English", "Genusname", "epithet"};
  std::string english = "old", genus = "old", epithet = "old";
  // Each text is cut to its room: 4 gives "Long", 255 leaves "Genusname" whole, and 0 leaves the
  // epithet empty.
  ReturnBirdNames(check, english, 4, genus, 255, epithet, 0);
  EXPECT_EQ(english, "Long");
  EXPECT_EQ(genus, "Genusname");
  EXPECT_EQ(epithet, "");
}

class BirdNameWindow : public ::testing::Test {
 protected:
  // A QApplication must exist before any widget. InstallBirdNameWindow hooks the window into
  // services, so services.EditBirdName shows it as a modal.
  void SetUp() override {
    test::EnsureQtApp();
    ui.FormsReady = true;
    InstallBirdNameWindow(services, ui);
  }
  template <typename T>
  static T* Child(QWidget* window, const char* name) {
    return window->findChild<T*>(name);
  }
  test::ScriptedUi ui;
  ChecklistServices services;
};

TEST_F(BirdNameWindow, NewSpeciesTypedWithTildeAndLimits) {
  std::string english = "given", genus = "given", epithet = "given";
  // The callback runs once the modal is showing. It must end by clicking OK or BitBtn2, or
  // EditBirdName below would not return.
  test::WhenModalShows([&](QWidget* window) {
    EXPECT_EQ(window->windowTitle(), "Enter New Name");
    auto* english_edit = Child<QLineEdit>(window, "EnglishEdit");
    auto* genus_edit = Child<QLineEdit>(window, "GenusEdit");
    auto* n_button = Child<QPushButton>(window, "NBtn");
    // Lets pending events run so the window has given focus to the English box before it is
    // checked.
    QTest::qWait(20);
    EXPECT_EQ(QApplication::focusWidget(), english_edit);
    EXPECT_TRUE(english_edit->text().isEmpty());
    EXPECT_TRUE(n_button->isVisible());
    QTest::keyClicks(english_edit, "Ca");
    // Two clicks on the N button append two U+00F1 characters to the English box. The later "o"
    // then lands after them.
    QTest::mouseClick(n_button, Qt::LeftButton);
    QTest::mouseClick(n_button, Qt::LeftButton);
    QTest::keyClicks(english_edit, "o");
    EXPECT_EQ(english_edit->text(), QString::fromUtf8("Ca\u00f1\u00f1o"));
    // A character the file cannot hold is refused as it is typed, and named.
    TypeText(english_edit, QString::fromUtf8("\u0142"));
    EXPECT_EQ(english_edit->text(), QString::fromUtf8("Ca\u00f1\u00f1o"));
    EXPECT_EQ(TextGateNotice(english_edit),
              QString::fromUtf8(
                  "\"\u0142\" cannot be stored in the data set's files and was not taken."));
    // The Genus button moves focus to the genus box, and from then on the N button is hidden.
    QTest::mouseClick(Child<QPushButton>(window, "GenusBtn"), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), genus_edit);
    EXPECT_FALSE(n_button->isVisible());
    // 30 characters are typed but the box stops at kLatinBoxLimit. The returned genus is 24 'g'
    // characters, the room passed to EditBirdName.
    QTest::keyClicks(genus_edit, QString(30, 'g'));
    EXPECT_EQ(genus_edit->text().size(), kLatinBoxLimit);
    // Tab moves focus on to the species box, which then receives the typed epithet.
    QTest::keyClick(genus_edit, Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "epithet");
    Shot(window, "bird_name_new_species");
    QTest::mouseClick(Child<QPushButton>(window, "OKBtn"), Qt::LeftButton);
  });
  // EditBirdName returns true when the window closes with OK. It gives room for 36 English and 24
  // of each Latin characters.
  ASSERT_TRUE(services.EditBirdName(english, 36, genus, 24, epithet, 24, kNewSpeciesName));
  // U+00F1 comes back as the single Windows-1252 byte 0xF1.
  EXPECT_EQ(english, "Ca\xF1\xF1o");
  EXPECT_EQ(genus, std::string(24, 'g'));
  EXPECT_EQ(epithet, "epithet");
}

// The buttons beside the boxes name what the boxes hold: genus and species
// for a species, order and family for a family heading, as the hint says.
TEST_F(BirdNameWindow, TheButtonsNameTheBoxesOfEachMode) {
  struct Case {
    int mode;
    const char *genus_button, *species_button, *hint;
  };
  const Case cases[] = {
      {kNewSpeciesName, "Latin &Genus", "Latin &Species", "Latin genus name"},
      {kEditSpeciesName, "Latin &Genus", "Latin &Species", "Latin genus name"},
      {kNewFamilyName, "Latin O&rder", "Latin &Family", "Latin Order name"},
      {kEditFamilyName, "Latin O&rder", "Latin &Family", "Latin Order name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // BitBtn2 closes the window as a cancel, so every mode's EditBirdName call returns false.
    test::WhenModalShows([&c](QWidget* window) {
      EXPECT_TRUE(Child<QLabel>(window, "NameLabel")->text().contains(c.hint));
      EXPECT_EQ(Child<QPushButton>(window, "EnglishBtn")->text(), "&English Name");
      EXPECT_EQ(Child<QPushButton>(window, "GenusBtn")->text(), c.genus_button);
      EXPECT_EQ(Child<QPushButton>(window, "SpeciesBtn")->text(), c.species_button);
      // Only the new-family case takes a screenshot, so one image covers the family labels.
      if (c.mode == kNewFamilyName) Shot(window, "bird_name_new_family");
      QTest::mouseClick(Child<QPushButton>(window, "BitBtn2"), Qt::LeftButton);
    });
    std::string english, genus, epithet;
    EXPECT_FALSE(services.EditBirdName(english, 36, genus, 24, epithet, 24, c.mode));
  }
}

TEST_F(BirdNameWindow, EditFamilyStartsWithItsNamesAndCancelKeepsThem) {
  std::string english = "Larks", genus = "PASSERIFORMES", epithet = "ALAUDIDAE";
  test::WhenModalShows([&](QWidget* window) {
    EXPECT_EQ(window->windowTitle(), "Edit Name");
    EXPECT_TRUE(Child<QLabel>(window, "NameLabel")->text().contains("Latin Order name"));
    auto* english_edit = Child<QLineEdit>(window, "EnglishEdit");
    EXPECT_EQ(english_edit->text(), "Larks");
    EXPECT_EQ(Child<QLineEdit>(window, "SpeciesEdit")->text(), "ALAUDIDAE");
    Shot(window, "bird_name_edit_family");
    // Of 40 typed characters the box keeps only kEnglishBoxLimit.
    QTest::keyClicks(english_edit, QString(40, 'x'));
    EXPECT_EQ(english_edit->text().size(), kEnglishBoxLimit);  // the 37th is refused
    QTest::mouseClick(Child<QPushButton>(window, "BitBtn2"), Qt::LeftButton);
  });
  // A cancel leaves all three given strings exactly as they were.
  EXPECT_FALSE(services.EditBirdName(english, 36, genus, 24, epithet, 24, kEditFamilyName));
  EXPECT_EQ(english, "Larks");
  EXPECT_EQ(genus, "PASSERIFORMES");
  EXPECT_EQ(epithet, "ALAUDIDAE");
}

}  // namespace
}  // namespace quillo
