// The record confirmation window, driven offscreen.
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cstdlib>

#include "entry/windows/rec_confirm.h"
#include "tests/support/entry_road_fixture.h"
#include "tests/support/qt_app.h"

namespace quillo {
namespace {

// Saves a PNG only when QUILLO_SHOT_DIR is set, so ordinary runs write no files; the name becomes
// the file name inside that folder.
void Shot(QWidget* window, const char* name) {
  if (const char* folder = std::getenv("QUILLO_SHOT_DIR"))
    window->grab().save(QString(folder) + "/" + name + ".png");
}

class ConfirmWindow : public test::EntryRoadFixture {
 protected:
  // The base fixture is set up first and the Qt application is made sure of before any widget
  // exists; the dialogs come from the script, so every dialog the window opens takes its answer
  // from the script's queues.
  void SetUp() override {
    EntryRoadFixture::SetUp();
    test::EnsureQtApp();
    dialogs = script.Make(state, ui, nations);
    state.EntryBusy = true;
    state.CurPlace = kBackyard;
    state.SightDateRec = MakeDateRec(2025, 3, 12);
    record.species = 20;
    record.place = kBackyard;
    record.date = state.SightDateRec.date_code;
    record.nation = "US";
    // The window's region list is built from these bits, one bit per region.
    record.regions = 1u << kAbaArea | 1u << kUsStates | 1u << kLower48 | 1u << kNorthAmerica;
    record.comment = "/B Pair & young on the north pond";
    record.quantity = 4;
  }

  test::ScriptedSightingDialogs script;
  SightingDialogs dialogs;
  SightingRecType record;
};

TEST_F(ConfirmWindow, ShowsTheRecordAndTakesItsKeys) {
  // Streaming has to be set before Begin, because the stream label shows "Streaming" only when it
  // is.
  state.Stream.Streaming = true;
  RecordConfirm confirm(state, ui, dialogs);
  confirm.Begin(record, true);
  TRecConfirm form(confirm, ui);
  form.show();
  QApplication::processEvents();
  EXPECT_EQ(form.windowTitle(), "Record Confirmation");
  EXPECT_EQ(form.SpeciesPanel->text(), "Gadwall");
  EXPECT_EQ(form.DatePanel->text(), "March 12, 2025");
  // The two labels line up row by row, each name in PlaceLabel2 beside its heading in PlaceLabel1;
  // Backyard has no city, so the second line of PlaceLabel2 is empty.
  EXPECT_EQ(form.PlaceLabel1->text(), "Site :\nCity :\nCounty :\nState :\nNation :\nContinent :");
  EXPECT_EQ(form.PlaceLabel2->text(), "Backyard\n\nHarris\nTexas\nUnited States\nNorth America");
  EXPECT_EQ(form.CommentLabel->text(), "/B Pair & young on the north pond");
  // Begin was called with lifer true, so the duplicate label shows the lifer mark.
  EXPECT_EQ(form.DupeLabel->text(), "      Lifer! ");
  EXPECT_EQ(form.StreamLabel->text(), "Streaming");
  EXPECT_EQ(QApplication::focusWidget(), form.OKBtn);
  Shot(&form, "rec_confirm");

  // D opens the date dialog, M the comment dialog, P the places table.
  script.dates = {{true, 2024, 7, 4}};
  // The answers are queued before the keys are pressed, and each dialog takes the next answer from
  // its own queue; the comment answer also sets the quantity to 9.
  script.comments = {{true, "Changed", 9}};
  script.places = {kCancun};
  QTest::keyClick(&form, Qt::Key_D);
  QTest::keyClick(&form, Qt::Key_M);
  QTest::keyClick(&form, Qt::Key_P);
  EXPECT_EQ(script.calls, (std::vector<std::string>{"date", "comment", "places"}));
  EXPECT_EQ(form.DatePanel->text(), "July 4, 2024");
  EXPECT_EQ(form.QuantityLabel->text(), "9");
  // Cancun has no city, county or state, so those three lines stay blank while the lines keep
  // their positions.
  EXPECT_EQ(form.PlaceLabel2->text(), "Cancun\n\n\n\nMexico\nNorth America");
  EXPECT_EQ(form.RegionLabel->text(), "Mexico\nNorth America");
  Shot(&form, "rec_confirm_changed");
  // Return acts on OK, which has the focus; only after that does Finish copy the working place and
  // quantity into record.
  QTest::keyClick(&form, Qt::Key_Return);
  EXPECT_TRUE(confirm.Accepted());
  EXPECT_TRUE(confirm.Finish(record));
  EXPECT_EQ(record.place, kCancun);
  EXPECT_EQ(record.quantity, 9);
}

// A field note attached with the Field Note button shows as the listings
// mark it, and stays shown while the record is changed further.
TEST_F(ConfirmWindow, ShowsThatAFieldNoteIsAttached) {
  RecordConfirm confirm(state, ui, dialogs);
  confirm.Begin(record, false);
  TRecConfirm form(confirm, ui);
  form.show();
  QApplication::processEvents();
  // The marker is found by its object name, so renaming the label would break this lookup.
  const QLabel* marker = form.findChild<QLabel*>("NoteLabel");
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->text(), "");
  QTest::mouseClick(form.NoteBtn, Qt::LeftButton);
  ASSERT_EQ(script.calls, std::vector<std::string>{"note"});
  ASSERT_NE(confirm.WorkingNote(), 0);
  EXPECT_EQ(marker->text(), "@ Field Note attached");
  script.comments = {{true, "Changed", 2}};
  QTest::keyClick(&form, Qt::Key_M);
  EXPECT_EQ(marker->text(), "@ Field Note attached");
  QApplication::processEvents();
  // After the event loop has laid the form out again, the label must be at least as wide as its
  // whole text, so the marker is not cut off.
  EXPECT_GE(marker->width(), marker->fontMetrics().horizontalAdvance(marker->text()));
  Shot(&form, "rec_confirm_note");
  QTest::keyClick(&form, Qt::Key_Return);
  ASSERT_TRUE(confirm.Finish(record));
  // Finish writes the note number that the Field Note button gave the working record.
  EXPECT_EQ(record.note_number, confirm.WorkingNote());
}

TEST_F(ConfirmWindow, EscapeAndTheCloseBoxCancel) {
  QtRecordConfirmView view(ui);
  // The callback runs on the modal window when it shows; Escape has to cancel and leave record
  // exactly as it was.
  test::WhenModalShows([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
  const SightingRecType before = record;
  EXPECT_FALSE(ConfirmRecord(state, ui, dialogs, view, record, false));
  EXPECT_EQ(record, before);
  // Closing the window through its close box also counts as Cancel.
  test::WhenModalShows([](QWidget* modal) { modal->close(); });
  EXPECT_FALSE(ConfirmRecord(state, ui, dialogs, view, record, false));
  test::WhenModalShows([](QWidget* modal) {
    // The OK button is found by its object name "OKBtn".
    QTest::mouseClick(modal->findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
  });
  EXPECT_TRUE(ConfirmRecord(state, ui, dialogs, view, record, false));
}

}  // namespace
}  // namespace quillo
