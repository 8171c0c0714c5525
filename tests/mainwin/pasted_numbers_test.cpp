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
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "entry/comment_entry.h"
#include "entry/name_entry.h"
#include "entry/windows/comment_form.h"
#include "entry/windows/name_form.h"
#include "exchange/ebird_manager.h"
#include "exchange/windows/association_windows.h"
#include "exchange/windows/ebird_window.h"
#include "platform/text_gate.h"
#include "reports/page_file.h"
#include "reports/print_options.h"
#include "reports/summary_dates.h"
#include "reports/windows/preview_window.h"
#include "reports/windows/print_options_form.h"
#include "reports/windows/summary_date_forms.h"
#include "tests/exchange/ebird_fixture.h"
#include "tests/support/qt_app.h"
#include "tests/support/scripted_ui.h"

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
    {"\u01413 \U0001F426\t4", "7", "7",
     "\"\u01413 \U0001F426 4\" was not taken: \"\u0141\", a blank, \"\U0001F426\" and a tab "
     "cannot be in a whole number."},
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

// Latitude and longitude hold what an association keeps, 12 characters: a
// longer number is not taken, and the notice says it does not fit, so that
// MANUAL STORE never refuses a number the fields show.
TEST_F(PastedNumbers, LatitudeAndLongitudeTakeWhatTheAssociationKeeps) {
  TLatLongForm form(state, ui, 1);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  struct Case {
    const char* pasted;
    const char* shown;
    const char* notice;
  } cases[] = {
      {"45.1234567891", "",
       "\"45.1234567891\" was not taken: it does not fit in the field, which holds 12 characters "
       "at most."},
      {"-73.123456789", "",
       "\"-73.123456789\" was not taken: it does not fit in the field, which holds 12 characters "
       "at most."},
      {" 45.123456789\n", "45.123456789", ""},
      {"-73.12345678", "-73.12345678", ""},
      {"\u221273.12345678", "-73.12345678", ""},
  };
  for (QLineEdit* field : {form.LatEdit, form.LongEdit}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(field->objectName().toStdString() + " given " + c.pasted);
      field->setFocus();
      field->clear();
      HideTextGateNotice(field);
      QGuiApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
      QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
      EXPECT_EQ(field->text().toStdString(), c.shown);
      EXPECT_EQ(TextGateNotice(field).toStdString(), c.notice);
    }
  }
  // Typed past its room, the field says it is full.
  form.LatEdit->setText("45.123456789");
  form.LatEdit->setFocus();
  form.LatEdit->end(false);
  QTest::keyClick(form.LatEdit, Qt::Key_1);
  EXPECT_EQ(form.LatEdit->text(), "45.123456789");
  EXPECT_EQ(TextGateNotice(form.LatEdit).toStdString(),
            "The field holds 12 characters at most and is full: the character put in was left "
            "out.");
  // What the fields show is stored.
  form.LongEdit->setText("-73.12345678");
  ui.shown.clear();
  form.ManualBtn->click();
  EXPECT_TRUE(ui.Texts("info").empty()) << ui.LastText();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(form.work.latitude_text, "45.123456789");
  EXPECT_EQ(form.work.longitude_text, "-73.12345678");
}

// The print options take any whole number, and tell one out of a field's
// range where it is typed, with the default that stands in for it: one too
// large at once, one too small once the field is left.
TEST_F(PastedNumbers, ThePrintOptionsTellANumberOutOfRangeWhereItIsTyped) {
  test::ScriptedUi plain_ui;
  PrintOptionsState options;
  TPrintOptForm form(plain_ui, options);
  form.EnableFor(3);  // columns in use
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QApplication::processEvents();
  const std::string size_range = " is out of range: type a size from 4 to 24, or 10 is used.";
  struct Case {
    const char* where;
    QLineEdit* field;
    const char* pasted;
    std::string told;            // as it is pasted
    std::string told_when_left;  // once the field is left
  } cases[] = {
      {"size", form.SizeEdit, "123456", "A font size of 123,456" + size_range,
       "A font size of 123,456" + size_range},
      {"size", form.SizeEdit, "99999999999999999999999",
       "A font size of 99999999999999999999999" + size_range,
       "A font size of 99999999999999999999999" + size_range},
      {"size", form.SizeEdit, "25", "A font size of 25" + size_range,
       "A font size of 25" + size_range},
      {"size", form.SizeEdit, "3", "", "A font size of 3" + size_range},
      {"size", form.SizeEdit, "24", "", ""},
      {"size", form.SizeEdit, "4", "", ""},
      {"copies", form.CopiesEdit, "99999",
       "99,999 copies are out of range: type a number of copies from 1 to 99, or 1 is used.",
       "99,999 copies are out of range: type a number of copies from 1 to 99, or 1 is used."},
      {"copies", form.CopiesEdit, "0", "",
       "0 copies are out of range: type a number of copies from 1 to 99, or 1 is used."},
      {"copies", form.CopiesEdit, "99", "", ""},
      {"columns", form.ColCountEdit, "9",
       "9 columns are out of range: type a number of columns from 1 to 8, or 3 is used.",
       "9 columns are out of range: type a number of columns from 1 to 8, or 3 is used."},
      {"columns", form.ColCountEdit, "8", "", ""},
      // Not a number: the field's own notice, as in every number field.
      {"copies", form.CopiesEdit, "1h30",
       "\"1h30\" was not taken: \"h\" cannot be in a whole number.",
       "\"1h30\" was not taken: \"h\" cannot be in a whole number."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.where) + " given " + c.pasted);
    QApplication::setActiveWindow(&form);
    c.field->setFocus();
    c.field->setText("7");
    HideTextGateNotice(c.field);
    QTest::keyClick(c.field, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(c.pasted);
    QTest::keyClick(c.field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(TextGateNotice(c.field).toStdString(), c.told);
    if (const char* folder = std::getenv("QUILLO_SHOT_DIR"); folder && c.pasted == cases[0].pasted)
      form.grab().save(QString(folder) + "/print_options_size_notice.png");
    // Left for the next field.
    QTest::keyClick(c.field, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(TextGateNotice(c.field).toStdString(), c.told_when_left);
  }
  // Typed digit by digit, a size is told once it is too large, and the
  // notice goes when the size is put right.
  form.SizeEdit->setFocus();
  form.SizeEdit->clear();
  QTest::keyClicks(form.SizeEdit, "12");
  EXPECT_EQ(TextGateNotice(form.SizeEdit).toStdString(), "");
  QTest::keyClick(form.SizeEdit, Qt::Key_3);
  EXPECT_EQ(TextGateNotice(form.SizeEdit).toStdString(), "A font size of 123" + size_range);
  QTest::keyClick(form.SizeEdit, Qt::Key_Backspace);
  EXPECT_EQ(TextGateNotice(form.SizeEdit).toStdString(), "");
  // What the print takes stays as before: the default in place of it.
  form.SizeEdit->setText("123456");
  form.ReadControls();
  EXPECT_EQ(options.Fill(3, kToPreview).font_size, 10);
}

// A notice is about the edit that brought it: the field's next paste or key
// that it takes as it came takes the notice away (the same text pasted
// again too), in each window where a paste can be refused.
TEST_F(PastedNumbers, ANoticeGoesWhenTheFieldTakesWhatComesNext) {
  test::ScriptedUi plain_ui;
  // The windows, each with the field and what it is given.
  struct Field {
    const char* where;
    QLineEdit* edit;
    const char* start;
    const char* refused;  // a paste the field does not take whole
    // What the field holds after it: null when it keeps what it held.
    const char* after_refused;
    const char* taken;  // a paste it takes, that only adds to what it holds
    Qt::Key key;        // a key it takes, at the end of `taken`
  };
  std::vector<Field> fields;

  Sight(10, 1, DateCode(2024, 5, 7), 3);
  EBirdListingType listing{listed, 1, DateCode(2024, 5, 7), DateCode(2024, 5, 7)};
  TeBirdForm ebird(state, ui, listing);
  ebird.show();
  ASSERT_TRUE(ebird.FormActivate()) << ui.LastText();
  fields.push_back({"Party Size", ebird.PartyEdit, "1", "1h30", nullptr, "15", Qt::Key_5});

  PrintOptionsState options;
  TPrintOptForm print(plain_ui, options);
  print.show();
  QApplication::processEvents();  // the window's first focus, on its Preview button
  fields.push_back({"Copies", print.CopiesEdit, "", "1h30", nullptr, "1", Qt::Key_5});
  fields.push_back({"font size", print.SizeEdit, "", "2.5", nullptr, "1", Qt::Key_2});

  TSmDateForm census(kSummaryYearMode, -1, 26, false);
  census.show();
  fields.push_back({"census year", census.SmDateEdit, "1", "1h30", nullptr, "19", Qt::Key_9});

  // A report of 123 pages: its page field holds three digits.
  {
    PageFileWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Create(dir.path() / "PAGES.TMP", 8.5, 11, error)) << error;
    PageImage page;
    page.fonts.push_back({"Arial", 10, false, false});
    for (int number = 1; number <= 123; ++number) {
      page.number = number;
      page.texts = {{1, 1, 0, "page " + std::to_string(number)}};
      ASSERT_TRUE(writer.AddPage(page, error)) << error;
    }
    ASSERT_TRUE(writer.Finish(error)) << error;
  }
  TReportForm preview(plain_ui, dir.path() / "PAGES.TMP");
  ASSERT_TRUE(preview.Opened());
  preview.show();
  fields.push_back({"page", preview.PageEdit, "1", "1h30", nullptr, "12", Qt::Key_3});

  // A name keeps what it may hold of a paste, and says what it left out.
  TNameForm name(plain_ui, kDataSetNameEntry, "");
  name.show();
  fields.push_back(
      {"new data set's name", name.PlaceEdit, "BIRD", "[BIRDS]", "BIRDS", "BIRDS2", Qt::Key_X});

  auto paste_over_all = [](QLineEdit* edit, const QString& text) {
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  };
  for (const Field& f : fields) {
    SCOPED_TRACE(f.where);
    QApplication::setActiveWindow(f.edit->window());
    f.edit->setFocus();
    f.edit->setText(f.start);
    HideTextGateNotice(f.edit);
    const QString refused = QString::fromUtf8(f.refused);
    // What the field holds after the refused paste, from what it held.
    auto refused_leaves = [&f](const QString& held) {
      return f.after_refused ? QString::fromUtf8(f.after_refused) : held;
    };
    struct Step {
      const char* what;
      std::function<QString()> edit;  // what the field should hold after it
      bool told;                      // the notice stands
    } steps[] = {
        {"a paste not taken whole",
         [&] {
           const QString held = f.edit->text();
           paste_over_all(f.edit, refused);
           return refused_leaves(held);
         },
         true},
        {"a paste taken after it",
         [&] {
           paste_over_all(f.edit, f.taken);
           return QString(f.taken);
         },
         false},
        {"a paste not taken again",
         [&] {
           const QString held = f.edit->text();
           paste_over_all(f.edit, refused);
           return refused_leaves(held);
         },
         true},
        {"what the field holds pasted again",
         [&] {
           const QString held = f.edit->text();
           paste_over_all(f.edit, held);
           return held;
         },
         false},
        {"a paste not taken once more",
         [&] {
           const QString held = f.edit->text();
           paste_over_all(f.edit, refused);
           return refused_leaves(held);
         },
         true},
        {"a key taken after it",
         [&] {
           const QString held = f.edit->text();
           f.edit->end(false);
           QTest::keyClick(f.edit, f.key);
           return held + QTest::keyToAscii(f.key);
         },
         false},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      const QString holds = step.edit();
      QApplication::processEvents();
      EXPECT_EQ(f.edit->text().toStdString(), holds.toStdString());
      EXPECT_EQ(!TextGateNotice(f.edit).isEmpty(), step.told)
          << TextGateNotice(f.edit).toStdString();
    }
  }
}

}  // namespace
}  // namespace quillo
