// Numbers pasted from a page, a mail or a spreadsheet into the fields of a
// number, as a user pastes them (Ctrl+V over the field's text): each field
// takes a number whole, without the blanks and line break at its ends and
// with full-width digits as digits, or leaves its text as it was and says
// what kept the paste out; a number is never made into another.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>
#include <string>

#include "entry/comment_entry.h"
#include "entry/windows/comment_form.h"
#include "exchange/ebird_manager.h"
#include "exchange/windows/ebird_window.h"
#include "platform/text_gate.h"
#include "tests/exchange/ebird_fixture.h"
#include "tests/support/qt_app.h"

namespace quillo {
namespace {

using test::DateCode;

// Pastes `text` over the whole of `field`'s text.
void PasteOver(QLineEdit* field, const char* text) {
  field->setFocus();
  field->setText("7");
  HideTextGateNotice(field);
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
  QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
  QApplication::processEvents();
}

struct Case {
  const char* pasted;
  const char* whole;     // what Party Size and Duration hold after it
  const char* quantity;  // what Quantity holds
  const char* notice;    // under the field; Quantity's when `quantity_notice` is null
  const char* quantity_notice = nullptr;
  const char* quantity_info = "";  // the information the quantity's check gives
};

const Case kCases[] = {
    {" 12", "12", "12", ""},
    {"12 ", "12", "12", ""},
    {"12\n", "12", "12", ""},
    {"\r\n12\r\n", "12", "12", ""},
    {"\t12\u00a0\u3000", "12", "12", ""},
    {"\uff11\uff12", "12", "12", ""},
    {" \uff19\uff10\n", "90", "90", ""},
    {"2.5", "7", "7", "\"2.5\" was not taken: \".\" cannot be in a whole number."},
    {"1h30", "7", "7", "\"1h30\" was not taken: \"h\" cannot be in a whole number."},
    {"1,000", "7", "7", "\"1,000\" was not taken: \",\" cannot be in a whole number."},
    {"12 birds", "7", "7",
     "\"12 birds\" was not taken: a blank, \"b\", \"i\", \"r\", \"d\" and \"s\" cannot be in a "
     "whole number."},
    // The quantity takes a sign, and its check says a number below 1 is none.
    {"-3", "7", "1", "\"-3\" was not taken: \"-\" cannot be in a whole number.", "",
     "Entry -3 must be 1 or greater -- changing to 1"},
    {"\u22123", "7", "1", "\"-3\" was not taken: \"-\" cannot be in a whole number.", "",
     "Entry -3 must be 1 or greater -- changing to 1"},
};

class PastedNumbers : public test::EBirdFixture {
 protected:
  QApplication& app_ = test::EnsureQtApp();
};

// Party Size and Duration of the eBird export: what a field holds when it
// is left is the number the export writes, and it says nothing then.
TEST_F(PastedNumbers, PartySizeAndDurationTakeANumberWholeOrNotAtAll) {
  Sight(10, 1, DateCode(2024, 5, 7), 3);
  EBirdListingType listing{listed, 1, DateCode(2024, 5, 7), DateCode(2024, 5, 7)};
  TeBirdForm form(state, ui, listing);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  ASSERT_TRUE(form.FormActivate()) << ui.LastText();
  ui.shown.clear();
  for (QLineEdit* field : {form.PartyEdit, form.DurationEdit}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(field->objectName().toStdString() + " given " + c.pasted);
      PasteOver(field, c.pasted);
      EXPECT_EQ(field->text().toStdString(), c.whole);
      EXPECT_EQ(TextGateNotice(field).toStdString(), c.notice);
      if (const char* folder = std::getenv("QUILLO_SHOT_DIR");
          folder && c.pasted == kCases[9].pasted)
        form.grab().save(QString(folder) + "/pasted_number_" + field->objectName() + ".png");
      form.SpeciesBox->setFocus();
      QApplication::processEvents();
      EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
      ui.shown.clear();
    }
  }
  // The hint and the check say what the field takes: a whole number.
  EXPECT_EQ(form.PartyEdit->toolTip(), "Enter a whole number between 1 and 99");
  EXPECT_EQ(CheckEBirdEdit(EBirdEdit::kParty, "0").message,
            "\"0\" out of Range.\n\rEnter a whole number between 1 and 99");
}

// The quantity of a sighting, in the comment entry.
TEST_F(PastedNumbers, TheQuantityTakesANumberWholeOrNotAtAll) {
  CommentEntryState comments;
  CommentEntry entry(comments, "", 255, 7);
  ui.FormsReady = true;
  TCommentForm form(ui, entry, comments, {}, dir.path(), false);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string("Quantity given ") + c.pasted);
    ui.shown.clear();
    PasteOver(form.QTYEdit, c.pasted);
    EXPECT_EQ(form.QTYEdit->text().toStdString(), c.quantity);
    EXPECT_EQ(std::to_string(entry.quantity), c.quantity);
    EXPECT_EQ(TextGateNotice(form.QTYEdit).toStdString(),
              c.quantity_notice ? c.quantity_notice : c.notice);
    if (const char* folder = std::getenv("QUILLO_SHOT_DIR");
        folder && c.pasted == kCases[10].pasted)
      form.grab().save(QString(folder) + "/pasted_number_QTYEdit.png");
    EXPECT_EQ(ui.Texts("info"), *c.quantity_info ? std::vector<std::string>{c.quantity_info}
                                                 : std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace quillo
