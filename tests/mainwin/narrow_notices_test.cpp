// The narrow windows with one field (Key Word, Enter New Attribute, Report
// Legend), as a user pastes far more into the field than it holds, and the
// date window in each of its uses, as a date or a number written otherwise
// is pasted into its fields: the notice wraps to the window's width, the
// window grows at its foot only, and every button and field stays where the
// user saw it, for a click aimed at it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/text/typed_text.h"
#include "entry/date_entry.h"
#include "entry/key_words.h"
#include "entry/windows/attribute_forms.h"
#include "entry/windows/date_entry_form.h"
#include "entry/windows/key_word_forms.h"
#include "platform/text_gate.h"
#include "reports/windows/legend_form.h"
#include "tests/support/qt_app.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/text_gate_check.h"
#include "tests/support/whole_text.h"

namespace quillo {
namespace {

// Where each shown button of `window` stands in it, by its name.
std::map<std::string, QRect> ButtonPlaces(QWidget* window) {
  std::map<std::string, QRect> places;
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
    if (button->isVisibleTo(window))
      places[button->objectName().toStdString()] =
          QRect(button->mapTo(window, QPoint(0, 0)), button->size());
  return places;
}

// Letters put in as others, one not taken, and far more than the field
// holds: a notice of three sentences.
const char kPasted[] =
    "\u0141\u00f3d\u017a \U0001F426 marshes by the old harbour wall, a flock of godwits, north end";

TEST(NarrowWindows, ALongPasteMovesNoButtonAndTheNoticeWrapsToTheWindowsWidth) {
  test::EnsureQtApp();
  test::DialogsKeptFixed kept_fixed;  // as the program keeps them
  test::ScriptedUi ui;
  struct Case {
    const char* name;
    std::function<QDialog*()> make;
    std::function<QLineEdit*(QDialog*)> field;
  };
  const Case cases[] = {
      {"Key Word", [&] { return new TKeyWordForm(ui, "", kKeyWordEditLimit); },
       [](QDialog* window) { return static_cast<TKeyWordForm*>(window)->KeyWordEdit; }},
      {"Enter New Attribute", [&] { return new TNewAttForm(ui, "", false); },
       [](QDialog* window) { return static_cast<TNewAttForm*>(window)->NewEdit; }},
      {"Report Legend", [] { return new TLegendForm(""); },
       [](QDialog* window) { return static_cast<TLegendForm*>(window)->LegendEdit; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QDialog> window(c.make());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QLineEdit* field = c.field(window.get());
    field->setFocus();
    const QSize size_before = window->size();
    const auto seen = ButtonPlaces(window.get());

    QApplication::clipboard()->setText(QString::fromUtf8(kPasted));
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QApplication::processEvents();
    if (const char* folder = std::getenv("QUILLO_SHOT_DIR"))
      window->grab().save(QString(folder) + "/narrow_" + window->objectName() + ".png");
    auto* notice = qobject_cast<QLabel*>(test::ShownTextGateNotice(window.get()));
    ASSERT_TRUE(notice);
    EXPECT_EQ(window->width(), size_before.width());
    EXPECT_GE(window->height(), size_before.height());
    EXPECT_EQ(ButtonPlaces(window.get()), seen);
    EXPECT_TRUE(test::ShowsWholeText(window.get(), notice));
    EXPECT_EQ(test::TextGateNoticeCovers(window.get()), "");
    // Its box holds its lines, no more.
    EXPECT_LT(notice->height() - notice->heightForWidth(notice->width()),
              notice->fontMetrics().lineSpacing());
    EXPECT_TRUE(TextGateNotice(field).contains(QString::fromUtf8("\"\u0141\"")))
        << TextGateNotice(field).toStdString();

    // A key typed into the full field: the notice says what became of it.
    field->end(false);
    QTest::keyClick(field, Qt::Key_X);
    QApplication::processEvents();
    EXPECT_EQ(TextGateNotice(field).toStdString(),
              QString("The field holds %1 characters at most and is full: the character put in "
                      "was left out.")
                  .arg(field->maxLength())
                  .toStdString());
    EXPECT_EQ(window->width(), size_before.width());
    EXPECT_EQ(ButtonPlaces(window.get()), seen);
    window->close();
  }
}

// Pasted into the date window's Month, Day or Year: a date written in
// full, full-width digits with a line break, letters with a sign. Each is
// refused or cut with a notice of several lines at the window's width.
const char* const kPastedDates[] = {
    "2026-07-16",
    // Full-width digits are taken as digits; the slash inside is not.
    "\uff10\uff17/16\n",
    "July 16th, 2026 \u2014 \u0141\u00f3d\u017a \U0001F426",
};

TEST(NarrowWindows, TheDateWindowKeepsItsWidthAndEveryPlaceForAPastedDate) {
  test::EnsureQtApp();
  test::DialogsKeptFixed kept_fixed;  // as the program keeps them
  test::ScriptedUi ui;
  const struct {
    DateEntryMode mode;
    const char* name;
  } uses[] = {
      {kSightingDate, "Enter Sighting Date"}, {kStartingDate, "Enter STARTING Date"},
      {kEndingDate, "Enter ENDING Date"},     {kEditSightingDate, "a sighting's date edited"},
      {kTripDate, "a date range's dates"},
  };
  for (const auto& use : uses) {
    for (const char* field_name : {"MonthEdit", "DayEdit", "YearEdit"}) {
      for (const char* pasted : kPastedDates) {
        SCOPED_TRACE(std::string(use.name) + ", " + field_name + ", " + pasted);
        DateEntry entry(use.mode, MakeDateRec(2005, 6, 1), MakeDateRec(2005, 6, 1));
        TDateEntryForm window(ui, entry, false);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        auto* field = window.findChild<QLineEdit*>(field_name);
        field->setFocus();
        const QSize size_before = window.size();
        const auto seen = test::ControlPlaces(&window);

        QApplication::clipboard()->setText(QString::fromUtf8(pasted));
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QApplication::processEvents();
        auto* notice = qobject_cast<QLabel*>(test::ShownTextGateNotice(&window));
        ASSERT_TRUE(notice) << "no notice";
        if (const char* folder = std::getenv("QUILLO_SHOT_DIR"))
          window.grab().save(QString(folder) + "/date_notice_" + field_name + ".png");
        EXPECT_EQ(window.width(), size_before.width()) << TextGateNotice(field).toStdString();
        EXPECT_GE(window.height(), size_before.height());
        EXPECT_EQ(test::ControlsMoved(seen, test::ControlPlaces(&window)), "");
        EXPECT_EQ(test::TextGateNoticeCovers(&window), "");
        EXPECT_TRUE(test::ShowsWholeText(&window, notice));
        // It wraps to the window's width, not to a column of it.
        EXPECT_GT(notice->width(), window.width() * 3 / 4);

        // Closed, the window gives back the room it made: its next showing
        // is as the first.
        window.reject();
        QApplication::processEvents();
        EXPECT_EQ(test::ShownTextGateNotice(&window), nullptr);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();
        EXPECT_EQ(test::ShownTextGateNotice(&window), nullptr);
        EXPECT_EQ(window.size(), size_before);
        EXPECT_EQ(test::ControlsMoved(seen, test::ControlPlaces(&window)), "");
        window.reject();
      }
    }
  }
}

}  // namespace
}  // namespace quillo
