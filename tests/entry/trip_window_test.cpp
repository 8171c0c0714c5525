// The trip windows driven offscreen: the log's grid and buttons, the edit
// window's clickable edits, the description dialog's Enter and Escape, and
// trip notes read back from a real note file for the printed log.
#include "entry/windows/trip_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "core/io/safe_replace.h"
#include "platform/text_gate.h"
#include "tests/entry/entry_fixture.h"
#include "tests/entry/trip_fixture.h"
#include "tests/support/qt_app.h"
#include "tests/support/text_gate_check.h"

namespace quillo {
namespace {

using test::MakeTrip;

// Saves a picture of the window when QUILLO_SHOTS names a folder.
void Shot(QWidget* window, const char* name) {
  if (const char* folder = std::getenv("QUILLO_SHOTS"))
    window->grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
}

class TripWindowTest : public ::testing::Test, public test::TripData {
 protected:
  QApplication& app_ = test::EnsureQtApp();
  void SetUp() override {
    WriteTrips({MakeTrip(2, "Jamaica Bay", 2004, 5, 1, 2004, 5, 9, "shorebirds", "Bay weekend", 4),
                MakeTrip(9, "Fire Island Inlet", 1998, 12, 8, 1998, 12, 8, "", "Count day"),
                MakeTrip(1, "Central Park", 2010, 4, 20, 2010, 4, 28, "Warblers",
                         "Anniversary walk through the Ramble and the Lake")});
  }
};

TEST_F(TripWindowTest, GridShowsTheTripsAndDoubleClickChoosesOne) {
  TripLogHooks hooks = Hooks();
  TripLog log(state, ui, hooks, FixedEntry{}, false);
  log.Open();
  TTripForm form(log, false);
  form.show();
  Shot(&form, "trip_log");
  EXPECT_EQ(form.TripGrid->rowCount(), 18);
  EXPECT_EQ(form.TripGrid->item(0, 4)->text(), "@ Bay weekend");
  EXPECT_EQ(form.TripGrid->item(2, 1)->text(), "Apr 20, 10");
  EXPECT_NE(form.TripGrid->item(1, 0)->foreground().color(),
            form.TripGrid->item(0, 0)->foreground().color());
  EXPECT_FALSE(form.NoteBtn->isEnabled());  // no note editor given to this log
  EXPECT_TRUE(form.AddBtn->isEnabled());
  EXPECT_EQ(form.TripGrid->horizontalHeaderItem(1)->text(), "  Start Date");
  for (int column = 0; column < 5; ++column)
    EXPECT_GE(form.TripGrid->columnWidth(column),
              form.TripGrid->fontMetrics().horizontalAdvance(
                  form.TripGrid->horizontalHeaderItem(column)->text()));

  const QPoint cell = form.TripGrid->visualItemRect(form.TripGrid->item(2, 0)).center();
  QTest::mouseClick(form.TripGrid->viewport(), Qt::LeftButton, {}, cell);
  QTest::mouseDClick(form.TripGrid->viewport(), Qt::LeftButton, {}, cell);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  TripRecType trip;
  ASSERT_TRUE(log.Chosen(trip));
  EXPECT_EQ(trip.place_name, "Central Park");
}

TEST_F(TripWindowTest, SortButtonsAndQuit) {
  TripLog log(state, ui, Hooks(), FixedEntry{}, false);
  log.Open();
  TTripForm form(log, false);
  form.show();
  form.ReverseCheck->setChecked(true);
  form.StDateBtn->click();
  EXPECT_EQ(form.TripGrid->item(0, 4)->text().left(11), "Anniversary");
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_EQ(form.result(), QDialog::Rejected);
  TripRecType trip;
  EXPECT_FALSE(log.Chosen(trip));
}

TEST_F(TripWindowTest, AnEmptyLogOffersOnlyAdd) {
  std::filesystem::remove(dir / "TRIPS.QLO");
  TripLog log(state, ui, Hooks(), FixedEntry{}, false);
  log.Open();
  TTripForm form(log, false);
  form.show();
  form.TripGrid->setFocus();
  QApplication::processEvents();
  Shot(&form, "trip_log_empty");
  EXPECT_EQ(form.TripGrid->rowCount(), 21);
  // No blank row shows as chosen, even with the focus on the grid.
  EXPECT_TRUE(form.TripGrid->selectionModel()->selectedIndexes().isEmpty());
  for (QWidget* w : std::initializer_list<QWidget*>{form.SelectBtn, form.EditBtn, form.DeleteBtn,
                                                    form.PrintBtn, form.PlaceBtn})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  places = {1};
  dates = {MakeDateRec(2012, 6, 1), MakeDateRec(2012, 6, 3)};
  descriptions = {"June"};
  form.AddBtn->click();
  EXPECT_EQ(form.TripGrid->item(0, 0)->text(), "Central Park");
  EXPECT_EQ(form.TripGrid->currentRow(), 0);
  EXPECT_FALSE(form.TripGrid->selectionModel()->selectedIndexes().isEmpty());
  EXPECT_TRUE(form.EditBtn->isEnabled() == log.EditAvailable());
  EXPECT_TRUE(form.DeleteBtn->isEnabled());
}

TEST_F(TripWindowTest, ClickingAnEditActsAsItsButton) {
  TripRecType trip = MakeTrip(1, "Central Park", 2004, 5, 1, 2004, 5, 9, "hawks", "Walk");
  TripLogHooks hooks = Hooks();
  TripEditor editor(state, ui, hooks, trip);
  TTripEditForm form(editor, false);
  form.show();
  Shot(&form, "trip_edit");
  EXPECT_EQ(form.StartDateEdit->text(), "May  1, 2004");
  places = {2};
  QTest::mouseClick(form.PlaceEdit, Qt::LeftButton);
  EXPECT_EQ(form.PlaceEdit->text(), "Jamaica Bay");
  dates = {MakeDateRec(2005, 3, 5), MakeDateRec(2005, 3, 7)};
  QTest::mouseClick(form.EndDateEdit, Qt::LeftButton);
  EXPECT_EQ(form.EndDateEdit->text(), "Mar  7, 2005");
  QTest::mouseClick(form.DoneBtn, Qt::LeftButton);
  TripRecType out = trip;
  EXPECT_TRUE(editor.Result(out));
  EXPECT_EQ(out.place_name, "Jamaica Bay");
  EXPECT_EQ(out.end_date, MakeDateRec(2005, 3, 7).date_code);
}

// Escape and the close box leave the trip edit as Cancel does: the trip
// keeps what it had, whatever was changed in the window.
TEST_F(TripWindowTest, EscapeAndTheCloseBoxKeepTheTripAsItWas) {
  const TripRecType trip = MakeTrip(1, "Central Park", 2004, 5, 1, 2004, 5, 9, "hawks", "Walk");
  TripLogHooks hooks = Hooks();
  const std::vector<std::pair<const char*, std::function<void(TTripEditForm&)>>> leaving = {
      {"Escape", [](TTripEditForm& form) { QTest::keyClick(&form, Qt::Key_Escape); }},
      {"close box", [](TTripEditForm& form) { form.close(); }},
      {"Cancel", [](TTripEditForm& form) { QTest::mouseClick(form.CancelBtn, Qt::LeftButton); }},
  };
  for (const auto& [name, leave] : leaving) {
    SCOPED_TRACE(name);
    TripEditor editor(state, ui, hooks, trip);
    TTripEditForm form(editor, false);
    form.show();
    places = {2};
    form.PlaceBtn->click();
    descriptions = {"Other"};
    form.DescriptionBtn->click();
    ASSERT_EQ(form.DescriptionEdit->text(), "Other");
    leave(form);
    EXPECT_FALSE(form.isVisible());
    TripRecType out = trip;
    EXPECT_FALSE(editor.Result(out));
    EXPECT_EQ(out.place_name, "Central Park");
    EXPECT_EQ(out.description, "Walk");
  }
}

// The road a birder takes: the trip log, Edit, Descript., something typed,
// Escape, then OK in the edit window. The trip log keeps every byte: the
// description is the one the trip had, and nothing was rewritten.
TEST_F(TripWindowTest, EscapeInTheDescriptionThenOkStoresTheTripAsItWas) {
  TripLogHooks hooks = Hooks();
  hooks.GetTripDescription = nullptr;  // the real windows
  hooks.EditTrip = nullptr;
  UiServices& services = ui;
  AddTripWindows(state, services, hooks, nullptr);
  std::string before, after;
  ASSERT_TRUE(ReadWholeFile(TripFilePath(dir.path()), before));
  TripLog log(state, ui, hooks, FixedEntry{}, false);
  log.Open();
  TTripForm form(log, false);
  form.show();
  form.TripGrid->setCurrentCell(2, 0);
  QString shown_after_escape;
  test::WhenModalShows([&](QWidget* edit_window) {
    auto* description_button = edit_window->findChild<QPushButton*>("DescriptionBtn");
    auto* ok = edit_window->findChild<QPushButton*>("DoneBtn");
    test::WhenModalShows([](QWidget* description_window) {
      auto* edit = description_window->findChild<QLineEdit*>("DescEdit");
      QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(edit, "typed by mistake");
      QTest::keyClick(edit, Qt::Key_Escape);
    });
    QTest::mouseClick(description_button, Qt::LeftButton);
    shown_after_escape = edit_window->findChild<QLineEdit*>("DescriptionEdit")->text();
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  QTest::mouseClick(form.EditBtn, Qt::LeftButton);
  EXPECT_EQ(shown_after_escape, "Anniversary walk through the Ramble and the Lake");
  ASSERT_TRUE(ReadWholeFile(TripFilePath(dir.path()), after));
  EXPECT_EQ(after, before);
  EXPECT_EQ(FileDescriptions()[2], "Anniversary walk through the Ramble and the Lake");
  EXPECT_EQ(ui.Texts("mess"), std::vector<std::string>{});
}

// Keyboard first: the arrows move between the cells of the table, and Tab
// leaves it for the buttons in the order they are seen (Shift+Tab comes back).
TEST_F(TripWindowTest, TabLeavesTheTableAndTheArrowsMoveInIt) {
  TripLog log(state, ui, Hooks(), FixedEntry{}, false);
  log.Open();
  TTripForm form(log, false);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  ASSERT_EQ(QApplication::focusWidget(), form.TripGrid);
  const int row = form.TripGrid->currentRow();
  QTest::keyClick(form.TripGrid, Qt::Key_Down);
  EXPECT_EQ(form.TripGrid->currentRow(), row + 1);
  QTest::keyClick(form.TripGrid, Qt::Key_Right);
  EXPECT_EQ(form.TripGrid->currentColumn(), 1);

  // The controls that are on (this log has no note editor, so Note is off).
  std::vector<QWidget*> order;
  for (QWidget* control : std::initializer_list<QWidget*>{
           form.SelectBtn, form.AddBtn, form.EditBtn, form.DeleteBtn, form.NoteBtn, form.PrintBtn,
           form.ReverseCheck, form.QuitBtn})
    if (control->isEnabled()) order.push_back(control);
  ASSERT_GE(order.size(), 5u);
  order.push_back(form.TripGrid);
  std::vector<QWidget*> reached;
  for (size_t i = 0; i < order.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    reached.push_back(QApplication::focusWidget());
  }
  EXPECT_EQ(reached, order);
  EXPECT_EQ(form.TripGrid->currentRow(), row + 1);  // the table kept its place
  QTest::keyClick(form.TripGrid, Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), form.QuitBtn);
  QTest::keyClick(form.QuitBtn, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), form.TripGrid);
}

TEST_F(TripWindowTest, DescriptionDialogEnterAndEscape) {
  test::WhenModalShows([](QWidget* window) {
    Shot(window, "trip_description");
    auto* edit = window->findChild<QLineEdit*>("DescEdit");
    EXPECT_EQ(edit->text(), "Old");
    EXPECT_EQ(edit->selectedText(), "Old");
    QTest::keyClicks(edit, "  Spring count\t");
    QTest::keyClick(edit, Qt::Key_Return);
  });
  EXPECT_EQ(GetTripDescription("Old", false), "Spring count");

  // Escape leaves the description as it was, whatever was typed, and a
  // description never given stays empty.
  for (const std::string current : {"Old", " Dawn chorus\t", ""}) {
    SCOPED_TRACE(current);
    test::WhenModalShows([](QWidget* window) {
      auto* edit = window->findChild<QLineEdit*>("DescEdit");
      edit->selectAll();
      QTest::keyClicks(edit, "abandoned");
      QTest::keyClick(edit, Qt::Key_Escape);
    });
    EXPECT_EQ(GetTripDescription(current, false), current);
  }
}

// A description pasted with a tab, a line break and a letter the trip file
// cannot hold is kept as the edit shows it.
TEST_F(TripWindowTest, APastedDescriptionIsKeptAsTheEditShowsIt) {
  QString shown;
  test::WhenModalShows([&shown](QWidget* window) {
    auto* edit = window->findChild<QLineEdit*>("DescEdit");
    QApplication::clipboard()->setText(QString::fromUtf8("Spring\tcount\n\u0141\u00f3d\u017a"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    shown = edit->text();
    QTest::keyClick(edit, Qt::Key_Return);
  });
  EXPECT_EQ(GetTripDescription("", false),
            "Spring count L\xF3"
            "dz");
  EXPECT_EQ(shown, QString::fromUtf8("Spring count L\u00f3dz"));
}

// The notice under the description covers neither the description, its
// label nor the Close button.
TEST_F(TripWindowTest, TheDescriptionsNoticeCoversNothing) {
  TDescEditForm form("", false);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  test::TypeText(form.DescEdit, QString::fromUtf8("\u0141\u00f3d\u017a \u014csaka"));
  QCoreApplication::processEvents();
  Shot(&form, "trip_description_notice");
  EXPECT_NE(TextGateNotice(form.DescEdit), "");
  EXPECT_EQ(test::TextGateNoticeCovers(&form), "");
}

class TripNotes : public test::EntryFixture {};

TEST_F(TripNotes, PrintedLogReadsTheNotesOfTheNoteFile) {
  MakeNotes({4});
  std::string error;
  ASSERT_TRUE(WriteTripFile(state.DataDir,
                            {MakeTrip(0, "[None]", 2004, 5, 1, 2004, 5, 9, "", "With note", 4),
                             MakeTrip(0, "[None]", 2004, 6, 1, 2004, 6, 9, "", "Lost note", 6)},
                            &error))
      << error;
  TripLogHooks hooks;
  hooks.ReadNoteLines = TripNoteReader(state, ui);
  TripLog log(state, ui, hooks, FixedEntry{}, false);
  log.Open();
  ui.answers = {true};
  log.Print();
  std::string text;
  ASSERT_TRUE(ReadWholeFile(state.DataDir / "TRIPLOG", text));
  EXPECT_NE(text.find("   ----  note 4\r\n"), std::string::npos);
  EXPECT_EQ(text.find("note 6"), std::string::npos);
}

}  // namespace
}  // namespace quillo
