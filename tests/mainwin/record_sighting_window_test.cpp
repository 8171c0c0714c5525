// A sighting recorded through the real windows: the main window started on
// a builder-made program folder, a double click on a species, then the date
// entry, the places table, the comment entry and the confirmation driven
// with keys and clicks.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <cstdlib>
#include <regex>

#include "checklists/checklist_services_impl.h"
#include "core/files/sighting_file.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/rules/place_helpers.h"
#include "core/text/cp1252.h"
#include "data/home_builder.h"
#include "engine/isam.h"
#include "entry/windows/comment_form.h"
#include "entry/windows/date_entry_form.h"
#include "entry/windows/field_note_window.h"
#include "entry/windows/name_form.h"
#include "entry/windows/places_table.h"
#include "entry/windows/rec_confirm.h"
#include "mainwin/main_window.h"
#include "tests/support/qt_app.h"
#include "tests/support/sample_home.h"
#include "tests/support/scripted_main_window.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

void Shot(QWidget* window, const char* name) {
  if (const char* folder = std::getenv("QUILLO_SHOT_DIR"))
    window->grab().save(QString(folder) + "/" + name + ".png");
}

class RecordThroughWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    // No sightings yet: the species is a lifer.
    test::MakeHome(home / "home", test::SampleHomeSources(0));
    state.ProgDir = home / "home";
    ui.FormsReady = true;
    window = std::make_unique<TQloMain>(state, ui, MakeChecklistServices(), names);
    ASSERT_TRUE(window->FormCreate());
    window->show();
    window->OpenDataSet();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  // The engine is the process's own: stopped, so that the next test of this
  // run can build its program folder.
  void TearDown() override { test::CloseMainWindow(window, ui); }

  // The first species of the main list, selected; its grid row in `row`.
  SpeciesNode* FirstSpecies(int& row) {
    QTableWidget* grid = window->MasterGrid;
    for (row = 0; row < grid->rowCount(); ++row) {
      window->View().SelectCell(row);
      SpeciesNode* node = window->View().SelectedNode();
      if (node && !node->record.IsFamily()) return node;
    }
    return nullptr;
  }
  void DoubleClickRow(int row) {
    QTableWidget* grid = window->MasterGrid;
    const QRect cell =
        grid->visualItemRect(grid->item(row % grid->rowCount(), row / grid->rowCount()));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  }
  int PlaceNumberNamed(const std::string& name) const {
    for (int slot = 1; slot <= kPlaceSlots; ++slot)
      if (state.Places[slot].name == name) return state.Places[slot].place_number;
    return 0;
  }

  // The first site whose links reach a nation.
  int LinkedSite() const {
    for (int slot = 1; slot <= 450; ++slot) {
      if (state.Places[slot].Empty()) break;
      if (MakePlaceChain(state.Places, slot)[5] != 0) return slot;
    }
    return 0;
  }

  // Records the species at grid `row` at the site in `site` through the real
  // windows: the date entry (today, OK), the places table (the site, OK),
  // the comment window (`comment` fills it before its OK) and the
  // confirmation (`confirm` acts there and presses OK). `seen` gets the
  // windows in the order they came.
  void RecordThroughTheWindows(int row, int site, std::vector<std::string>& seen,
                               std::function<void(TCommentForm*)> comment,
                               std::function<void(TRecConfirm*)> confirm) {
    test::WhenModalShows([&, site, comment, confirm](QWidget* modal) {
      auto* date = qobject_cast<TDateEntryForm*>(modal);
      ASSERT_NE(date, nullptr);
      seen.push_back("date");
      Shot(modal, "e2e_date");
      test::WhenModalShows([&, site, comment, confirm](QWidget* modal) {
        auto* table = qobject_cast<TPlacesTable*>(modal);
        ASSERT_NE(table, nullptr);
        seen.push_back("places");
        table->PlacesTabSetChange(0);
        const int k = site - table->Editor().PageStart() + 1;
        table->Editor().SelectCell(PlacesEditor::ColumnOfPosition(k),
                                   PlacesEditor::RowOfPosition(k));
        test::WhenModalShows([&, comment, confirm](QWidget* modal) {
          auto* form = qobject_cast<TCommentForm*>(modal);
          ASSERT_NE(form, nullptr);
          seen.push_back("comment");
          if (comment) comment(form);
          test::WhenModalShows([&, confirm](QWidget* modal) {
            auto* dialog = qobject_cast<TRecConfirm*>(modal);
            ASSERT_NE(dialog, nullptr);
            seen.push_back("confirm");
            if (confirm) confirm(dialog);
            if (dialog->isVisible()) QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
          });
          QTest::mouseClick(form->OKButton, Qt::LeftButton);
        });
        QTest::mouseClick(table->OKBtn, Qt::LeftButton);
      });
      QTest::mouseClick(date->DateOKButton, Qt::LeftButton);
    });
    DoubleClickRow(row);
  }

  test::TempDir home;
  QApplication& app_ = test::EnsureQtApp();
  AppState state;
  test::ScriptedUi ui;
  QtNameEntry names{ui};
  std::unique_ptr<TQloMain> window;
};

TEST_F(RecordThroughWindows, DoubleClickDateSitesCommentAndOkWriteTheSighting) {
  // The first species cell of the page.
  QTableWidget* grid = window->MasterGrid;
  int row = 0;
  SpeciesNode* node = nullptr;
  for (; row < grid->rowCount(); ++row) {
    window->View().SelectCell(row);
    node = window->View().SelectedNode();
    if (node && !node->record.IsFamily()) break;
  }
  ASSERT_NE(node, nullptr);
  ASSERT_NE(node->record.seen_mark, '*');
  const int16_t species = node->record.species_number;
  const int site = LinkedSite();
  ASSERT_NE(site, 0);
  const int16_t place = state.Places[site].place_number;

  std::vector<std::string> seen;
  RecordThroughTheWindows(
      row, site, seen,
      [](TCommentForm* comment) {
        comment->CommentEdit->clear();
        QTest::keyClicks(comment->CommentEdit, "Singing from the hedge");
        comment->QTYEdit->selectAll();
        QTest::keyClicks(comment->QTYEdit, "3");
        Shot(comment, "e2e_comment");
      },
      [](TRecConfirm* confirm) {
        // A lifer, accepted with a click on OK.
        EXPECT_EQ(confirm->DupeLabel->text(), "      Lifer! ");
        EXPECT_EQ(confirm->CommentLabel->text(), "Singing from the hedge");
        EXPECT_EQ(confirm->QuantityLabel->text(), "3");
        Shot(confirm, "e2e_confirm");
      });

  EXPECT_EQ(seen, (std::vector<std::string>{"date", "places", "comment", "confirm"}));
  EXPECT_EQ(node->record.seen_mark, '*');
  ASSERT_EQ(state.Journal.size(), 1u);
  EXPECT_FALSE(state.EntryBusy);
  EXPECT_TRUE(state.FixAllowed);

  // The record, found under each of its three keys.
  SightingFile file(ui, (state.DataDir / file_names::kSightings).string());
  ASSERT_TRUE(file.OpenSF());
  uint8_t bytes[kSightingRecSize];
  engine::GetRec(file.SightFile(), state.Journal[0].record_number, bytes);
  ASSERT_TRUE(engine::IsamOK);
  const SightingRecType record = UnpackSighting(bytes);
  EXPECT_EQ(record.species, species);
  EXPECT_EQ(record.place, place);
  EXPECT_EQ(record.comment, "Singing from the hedge");
  EXPECT_EQ(record.quantity, 3);
  EXPECT_NE(record.regions, 0u);
  for (int key : {kSpeciesKey, kPlaceKey, kDateKey}) {
    std::string text;
    BuildSightingKey(record, key, text);
    EXPECT_TRUE(engine::KeyExists(file.SightFile(), key, state.Journal[0].record_number, text))
        << key;
  }
  ASSERT_TRUE(file.CloseSF());
  Shot(window.get(), "e2e_main");
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();

  // Closing with the running journal on: Yes to the close question writes
  // the session's sighting to "RUNNING JOURNAL.TXT".
  state.Options.WriteJournalOnClose = true;
  ui.answers.push_back(true);
  EXPECT_TRUE(window->close());
  std::string journal;
  ASSERT_TRUE(ReadWholeFile(state.DataDir / file_names::kRunningJournal, journal, nullptr));
  EXPECT_NE(journal.find("Singing from the hedge"), std::string::npos) << journal;
  EXPECT_NE(journal.find(node->record.english_name), std::string::npos) << journal;
}

// A comment pasted with a tab, a line break, control characters and letters
// the files cannot hold: the comment window shows one line of what can be
// stored, the confirmation shows the same, and the sighting file holds
// exactly that.
TEST_F(RecordThroughWindows, APastedCommentIsStoredAsTheWindowsShowIt) {
  int row = 0;
  ASSERT_NE(FirstSpecies(row), nullptr);
  const int site = LinkedSite();
  ASSERT_NE(site, 0);
  QString shown, confirmed;
  std::vector<std::string> seen;
  RecordThroughTheWindows(
      row, site, seen,
      [&shown](TCommentForm* comment) {
        comment->CommentEdit->clear();
        QApplication::clipboard()->setText(
            QString::fromUtf8("\u0141\u00f3d\u017a\t\u014csaka\n\u0106ilipi "
                              "\u0151\x01\x07\x1B[31m\x7F\r\nend"));
        QTest::keyClick(comment->CommentEdit, Qt::Key_V, Qt::ControlModifier);
        shown = comment->CommentEdit->text();
        Shot(comment, "e2e_comment_pasted");
      },
      [&confirmed](TRecConfirm* confirm) { confirmed = confirm->CommentLabel->text(); });
  ASSERT_EQ(seen, (std::vector<std::string>{"date", "places", "comment", "confirm"}));
  const QString kept = QString::fromUtf8("L\u00f3dz Osaka Cilipi \u00f6[31m end");
  EXPECT_EQ(shown, kept);
  EXPECT_EQ(confirmed, kept);
  ASSERT_EQ(state.Journal.size(), 1u);
  SightingFile file(ui, (state.DataDir / file_names::kSightings).string());
  ASSERT_TRUE(file.OpenSF());
  uint8_t bytes[kSightingRecSize];
  engine::GetRec(file.SightFile(), state.Journal[0].record_number, bytes);
  ASSERT_TRUE(engine::IsamOK);
  EXPECT_EQ(UnpackSighting(bytes).comment,
            "L\xF3"
            "dz Osaka Cilipi \xF6[31m end");
  ASSERT_TRUE(file.CloseSF());
}

// A disk that is full when the confirmation's OK writes the sighting: one
// message says so and that nothing was stored; once there is room the same
// entry stores it without a restart, and after File > Exit the next start
// opens the data set without a word.
// Enter in the date window moves Month, Day, Year and then accepts the
// date, as the guide says (chapter 2, and the exception of chapter 11); the
// option it names makes Enter accept the date from any field.
TEST_F(RecordThroughWindows, EnterInTheDateWindowDoesWhatTheGuideSays) {
  int row = 0;
  ASSERT_NE(FirstSpecies(row), nullptr);
  for (const bool ok_is_default : {false, true}) {
    SCOPED_TRACE(ok_is_default ? "OK the default" : "as it comes");
    if (ok_is_default) window->findChild<QAction*>("DateEntryOKFocus1")->trigger();
    ASSERT_EQ(state.Options.DateOKFocus, ok_is_default);
    std::vector<std::string> focus;
    bool accepted = false;
    test::WhenModalShows([&](QWidget* modal) {
      auto* date = qobject_cast<TDateEntryForm*>(modal);
      ASSERT_NE(date, nullptr);
      EXPECT_TRUE(QTest::qWaitForWindowActive(date));
      date->MonthEdit->setFocus();
      // After the date, the place: cancelled there.
      test::WhenModalShows([&](QWidget* next) {
        accepted = qobject_cast<TPlacesTable*>(next) != nullptr;
        static_cast<QDialog*>(next)->reject();
      });
      for (int presses = 0; presses < 3 && date->isVisible(); ++presses) {
        QWidget* in = date->focusWidget();
        ASSERT_NE(in, nullptr);
        focus.push_back(in->objectName().toStdString());
        QTest::keyClick(in, Qt::Key_Return);
      }
    });
    DoubleClickRow(row);
    EXPECT_TRUE(accepted);
    if (ok_is_default) {
      EXPECT_EQ(focus, std::vector<std::string>{"MonthEdit"});
    } else {
      EXPECT_EQ(focus, (std::vector<std::string>{"MonthEdit", "DayEdit", "YearEdit"}));
    }
  }
  std::string html;
  ASSERT_TRUE(ReadWholeFile(fs::path(QUILLO_SAMPLE_DIR) / "guide" / "QUILLO6.html", html));
  const std::string simple = std::regex_replace(html, std::regex("\\s+"), " ");
  for (const char* words :
       {"it moves from Month to Day to Year, and Enter in Year accepts the date",
        "Options &gt; Date Entry OK Button = Default</span> ticked, Enter presses OK from any "
        "field",
        "only in the date window Enter moves from field to field"})
    EXPECT_NE(simple.find(words), std::string::npos) << words;
}

TEST_F(RecordThroughWindows, OnAFullDiskOneMessageAndOnceThereIsRoomTheSightingIsStored) {
  int row = 0;
  SpeciesNode* node = FirstSpecies(row);
  ASSERT_NE(node, nullptr);
  const int site = LinkedSite();
  ASSERT_NE(site, 0);
  const fs::path data = state.DataDir / (std::string(file_names::kSightings) + ".DAT");
  const auto size_before = fs::file_size(data);

  std::vector<std::string> seen;
  engine::SetDiskSpaceForTesting(50);  // half a record
  RecordThroughTheWindows(row, site, seen, nullptr, nullptr);
  engine::SetDiskSpaceForTesting(-1);
  EXPECT_EQ(seen, (std::vector<std::string>{"date", "places", "comment", "confirm"}));
  ASSERT_EQ(ui.shown.size(), 1u) << ui.LastText();
  const std::string said = ui.shown[0].text;
  EXPECT_EQ(said.substr(0, said.find('\n')), "Disk full -- can't add record.");
  EXPECT_NE(said.find("The sighting was not stored."), std::string::npos) << said;
  EXPECT_TRUE(state.Journal.empty());
  EXPECT_NE(node->record.seen_mark, '*');
  EXPECT_EQ(fs::file_size(data), size_before);

  // Room again: the next try stores it.
  ui.shown.clear();
  seen.clear();
  RecordThroughTheWindows(row, site, seen, nullptr, nullptr);
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
  ASSERT_EQ(state.Journal.size(), 1u);
  EXPECT_EQ(node->record.seen_mark, '*');

  // File > Exit, and the next start.
  test::CloseMainWindow(window, ui);
  ui.shown.clear();
  ui.answers.clear();
  AppState next;
  next.ProgDir = state.ProgDir;
  window = std::make_unique<TQloMain>(next, ui, MakeChecklistServices(), names);
  ASSERT_TRUE(window->FormCreate());
  window->show();
  EXPECT_TRUE(window->OpenDataSet());
  EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
  EXPECT_FALSE(fs::exists(state.DataDir / "SIGHTING.MSG"));
  SightingFile file(ui, (next.DataDir / file_names::kSightings).string());
  ASSERT_TRUE(file.OpenSF());
  EXPECT_EQ(engine::UsedRecs(file.SightFile()), 1);
  ASSERT_TRUE(file.CloseSF());
  test::CloseMainWindow(window, ui);
}

// A paragraph of about 3,900 characters typed into the confirmation's Field
// Note without Enter: the memo wraps it on screen, and the note stores it as
// lines of at most 124 characters broken at blanks, every word kept.
TEST_F(RecordThroughWindows, ALongParagraphTypedInTheConfirmationsFieldNoteKeepsEveryWord) {
  int row = 0;
  ASSERT_NE(FirstSpecies(row), nullptr);
  const int site = LinkedSite();
  ASSERT_NE(site, 0);
  QString paragraph;
  const char* const words[] = {"Drake", "dabbling",     "along", "the",       "reed",   "edge",
                               "near",  "Z\u00fcrich;", "it",    "displayed", "twice,", "then",
                               "flew",  "north",        "with",  "two",       "hens"};
  for (int n = 0; paragraph.size() < 3900; ++n) {
    if (!paragraph.isEmpty()) paragraph += ' ';
    paragraph += QString::fromUtf8(words[n % std::size(words)]);
    if (n % std::size(words) == 0) paragraph += QString::number(n);
  }
  int32_t note_number = 0;
  std::vector<std::string> seen;
  bool note_closed = false;
  RecordThroughTheWindows(row, site, seen, nullptr, [&](TRecConfirm* confirm) {
    test::WhenModalShows([&](QWidget* modal) {
      auto* note = qobject_cast<TFieldNoteForm*>(modal);
      ASSERT_NE(note, nullptr);
      seen.push_back("note");
      note->FieldNote->moveCursor(QTextCursor::End);
      test::TypeText(note->FieldNote, paragraph);
      EXPECT_EQ(note->FieldNote->toPlainText().right(40), paragraph.right(40));
      Shot(note, "long_note_typed");
      QTest::mouseClick(note->OKBtn, Qt::LeftButton);
      note_closed = !note->isVisible();
    });
    QTest::mouseClick(confirm->NoteBtn, Qt::LeftButton);
  });
  EXPECT_TRUE(note_closed);
  ASSERT_EQ(seen, (std::vector<std::string>{"date", "places", "comment", "confirm", "note"}));
  EXPECT_TRUE(ui.Texts("mess").empty()) << ui.LastText();
  ASSERT_EQ(state.Journal.size(), 1u);

  SightingFile sightings(ui, (state.DataDir / file_names::kSightings).string());
  ASSERT_TRUE(sightings.OpenSF());
  uint8_t bytes[kSightingRecSize];
  engine::GetRec(sightings.SightFile(), state.Journal[0].record_number, bytes);
  ASSERT_TRUE(engine::IsamOK);
  note_number = UnpackSighting(bytes).note_number;
  ASSERT_TRUE(sightings.CloseSF());
  ASSERT_NE(note_number, 0);

  // The note read back: the header, then the paragraph in lines of at most
  // 124 characters that join back into every word typed.
  NoteFile notes(ui, state.DataDir);
  ASSERT_TRUE(notes.OpenNoteFile());
  NoteRecType note;
  uint16_t count = 0;
  ASSERT_TRUE(notes.ReadFieldNote(note, note_number, count));
  notes.CloseNoteFile();
  const std::string typed = ToCp1252(paragraph);
  size_t first = 0;
  while (first < count && note.lines[first].find("Drake0") == std::string::npos) ++first;
  ASSERT_LT(first, count);
  EXPECT_GE(count - first, 32u);
  std::string joined;
  for (size_t i = first; i < count; ++i) {
    EXPECT_LE(note.lines[i].size(), 124u) << i;
    EXPECT_NE(note.lines[i].back(), ' ') << i;
    joined += (i == first ? "" : " ") + note.lines[i];
  }
  EXPECT_EQ(joined, " " + typed);
}

// Esc in a Field Note with typed text asks before the text is lost: No
// keeps the window and every character typed; Yes closes it with nothing
// stored, and the sighting is written without a note.
TEST_F(RecordThroughWindows, EscapeInATypedFieldNoteAsksBeforeTheTextIsLost) {
  int row = 0;
  ASSERT_NE(FirstSpecies(row), nullptr);
  const int site = LinkedSite();
  ASSERT_NE(site, 0);
  QString typed;
  while (typed.size() < 1500) typed += "Two adults feeding three young at the marsh edge. ";
  std::vector<std::string> seen;
  bool kept = false, closed = false;
  ui.answers = {false, true};
  RecordThroughTheWindows(row, site, seen, nullptr, [&](TRecConfirm* confirm) {
    test::WhenModalShows([&](QWidget* modal) {
      auto* note = qobject_cast<TFieldNoteForm*>(modal);
      ASSERT_NE(note, nullptr);
      note->FieldNote->moveCursor(QTextCursor::End);
      test::TypeText(note->FieldNote, typed);
      QTest::keyClick(note->FieldNote, Qt::Key_Escape);
      kept = note->isVisible() && note->FieldNote->toPlainText().endsWith(typed);
      QTest::keyClick(note->FieldNote, Qt::Key_Escape);
      closed = !note->isVisible();
      if (!closed) note->reject();
    });
    QTest::mouseClick(confirm->NoteBtn, Qt::LeftButton);
  });
  EXPECT_TRUE(kept);
  EXPECT_TRUE(closed);
  EXPECT_EQ(ui.Texts("confirm"),
            std::vector<std::string>(2, "Throw away what you typed in this Field Note?"));
  ASSERT_EQ(state.Journal.size(), 1u);
  SightingFile sightings(ui, (state.DataDir / file_names::kSightings).string());
  ASSERT_TRUE(sightings.OpenSF());
  uint8_t bytes[kSightingRecSize];
  engine::GetRec(sightings.SightFile(), state.Journal[0].record_number, bytes);
  ASSERT_TRUE(engine::IsamOK);
  EXPECT_EQ(UnpackSighting(bytes).note_number, 0);
  ASSERT_TRUE(sightings.CloseSF());
}

// The places table reopens on the page used last, here Cities. "Wal" begins
// no city, so the first city stays highlighted; Enter then records nothing:
// the table says so and offers the site that does begin with it.
TEST_F(RecordThroughWindows, EnterWithATypedNameThatMatchesNothingOnThePageRecordsNothing) {
  int row = 0;
  SpeciesNode* node = FirstSpecies(row);
  ASSERT_NE(node, nullptr);
  const int walden = PlaceNumberNamed("Walden Pond");
  ASSERT_NE(walden, 0);
  state.Options.PlaceSelectPage = 1;  // Cities, the page shown last

  std::vector<std::string> steps;
  test::WhenModalShows([&](QWidget* modal) {
    auto* date = qobject_cast<TDateEntryForm*>(modal);
    ASSERT_NE(date, nullptr);
    test::WhenModalShows([&](QWidget* modal) {
      auto* table = qobject_cast<TPlacesTable*>(modal);
      ASSERT_NE(table, nullptr);
      // Each opening starts on the places start page, which is the page
      // used last.
      EXPECT_EQ(table->PlacesTabSet->currentIndex(), 1);
      ASSERT_EQ(state.Places[table->Editor().SelectedSlot()].name, "Cambridge");
      QTest::keyClicks(table->PlacesGrid, "Wal");
      EXPECT_EQ(state.Places[table->Editor().SelectedSlot()].name, "Cambridge");
      EXPECT_EQ(table->TypedLabel->text(), "No city begins with WAL");
      Shot(table, "places_no_match");

      // Enter and OK choose nothing; No to the offer leaves the page as it is.
      ui.answers = {false};
      QTest::keyClick(table->PlacesGrid, Qt::Key_Return);
      if (!table->isVisible()) {
        ADD_FAILURE() << "Enter chose the highlighted place";
        test::WhenModalShows([](QWidget* next) { next->close(); });
        return;
      }
      steps.push_back("enter refused");
      EXPECT_EQ(state.CurPlace, 0);
      EXPECT_EQ(ui.LastText(),
                "No city begins with WAL.\n\rWalden Pond on the Sites page does.\n\r"
                "Show the Sites page?");
      EXPECT_EQ(table->PlacesTabSet->currentIndex(), 1);

      // OK, and Yes to the offer: the Sites page with Walden Pond highlighted.
      ui.answers = {true};
      QTest::mouseClick(table->OKBtn, Qt::LeftButton);
      ASSERT_TRUE(table->isVisible());
      EXPECT_EQ(table->PlacesTabSet->currentIndex(), 0);
      EXPECT_EQ(state.Places[table->Editor().SelectedSlot()].name, "Walden Pond");
      EXPECT_EQ(table->TypedLabel->text(), "Typed:  WAL");

      // A name found on no page at all: said, and nothing chosen.
      QTest::keyClicks(table->PlacesGrid, "x");
      ui.shown.clear();
      QTest::keyClick(table->PlacesGrid, Qt::Key_Return);
      ASSERT_TRUE(table->isVisible());
      EXPECT_EQ(ui.Texts("mess"),
                std::vector<std::string>{"No site begins with WALX.\n\rBackspace or Esc clears "
                                         "the typed text."});
      EXPECT_TRUE(ui.Texts("confirm").empty());

      // Backspace finds Walden Pond again; Enter takes it.
      QTest::keyClick(table->PlacesGrid, Qt::Key_Backspace);
      test::WhenModalShows([&](QWidget* modal) {
        auto* comment = qobject_cast<TCommentForm*>(modal);
        ASSERT_NE(comment, nullptr);
        test::WhenModalShows([&](QWidget* modal) {
          auto* confirm = qobject_cast<TRecConfirm*>(modal);
          ASSERT_NE(confirm, nullptr);
          steps.push_back("confirm");
          QTest::mouseClick(confirm->OKBtn, Qt::LeftButton);
        });
        QTest::mouseClick(comment->OKButton, Qt::LeftButton);
      });
      QTest::keyClick(table->PlacesGrid, Qt::Key_Return);
    });
    QTest::mouseClick(date->DateOKButton, Qt::LeftButton);
  });
  DoubleClickRow(row);

  EXPECT_EQ(steps, (std::vector<std::string>{"enter refused", "confirm"}));
  ASSERT_EQ(state.Journal.size(), 1u);
  EXPECT_EQ(state.Journal[0].place, walden);
  EXPECT_EQ(state.CurPlace, walden);
}

}  // namespace
}  // namespace quillo
