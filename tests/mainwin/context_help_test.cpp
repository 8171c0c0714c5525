// F1 in the real windows, and their Help buttons: the user guide opens in
// the program's own reader at the chapter about the window, over the window
// (a modal one included), on a program folder made by the builder.
#include "platform/context_help.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <regex>
#include <set>

#include "checklists/checklist_services_impl.h"
#include "checklists/windows/checklist_windows.h"
#include "checklists/windows/swap_place_form.h"
#include "core/io/safe_replace.h"
#include "data/user_guide.h"
#include "entry/windows/date_entry_form.h"
#include "entry/windows/field_note_window.h"
#include "entry/windows/name_form.h"
#include "entry/windows/places_table.h"
#include "entry/windows/trip_window.h"
#include "exchange/windows/ebird_window.h"
#include "mainwin/dialogs/message_window.h"
#include "mainwin/document_viewer.h"
#include "mainwin/main_window.h"
#include "reports/windows/list_crit_form.h"
#include "reports/windows/list_form.h"
#include "reports/windows/sequence_form.h"
#include "tests/support/qt_app.h"
#include "tests/support/sample_home.h"
#include "tests/support/scripted_main_window.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// The ids of the guide's chapters and sections, the places F1 may open it at.
std::set<std::string> GuideAnchors(const fs::path& guide) {
  std::string html;
  EXPECT_TRUE(ReadWholeFile(guide, html)) << guide;
  std::set<std::string> ids;
  const std::regex id(" id=\"([^\"]+)\"");
  for (std::sregex_iterator it(html.begin(), html.end(), id), end; it != end; ++it)
    ids.insert((*it)[1]);
  return ids;
}

// The reader showing now, if any.
TDocumentViewer* ShownReader() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* reader = qobject_cast<TDocumentViewer*>(window); reader && reader->isVisible())
      return reader;
  return nullptr;
}

class ContextHelp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    made_ = new test::TempDir;
    data::HomeSources sources = test::SampleHomeSources(6);
    sources.guide = fs::path(QUILLO_SAMPLE_DIR) / "guide";
    test::MakeHome(*made_ / "home", sources);
  }
  static void TearDownTestSuite() { delete made_; }

  void SetUp() override {
    ui.FormsReady = true;
    state.ProgDir = *made_ / "home";
    ChecklistServices checklists = MakeChecklistServices();
    InstallChecklistWindows(checklists);
    window = std::make_unique<TQloMain>(state, ui, std::move(checklists), names);
    ASSERT_TRUE(window->FormCreate());
    window->show();
    ASSERT_TRUE(window->OpenDataSet());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Documents are read in the program's own reader.
    window->OpenLocal = [](const fs::path&) { return false; };
    anchors = GuideAnchors(state.ProgDir / data::kUserGuideFile);
    ASSERT_GT(anchors.size(), 20u);
  }
  void TearDown() override { test::CloseMainWindow(window, ui); }

  // The anchor the reader opens at after F1 in `in` (at its control with
  // the keys), the reader closed again; "(no reader)" when none showed.
  QString AnchorAfterF1(QWidget* in) {
    QWidget* target = in->focusWidget() ? in->focusWidget() : in;
    QTest::keyClick(target, Qt::Key_F1);
    return ReaderAnchor();
  }
  QString ReaderAnchor() {
    TDocumentViewer* reader = ShownReader();
    if (!reader) return "(no reader)";
    const QString anchor = reader->Browser->source().fragment();
    EXPECT_TRUE(anchors.count(anchor.toStdString())) << anchor.toStdString();
    // The guide itself, not a page about a folder.
    EXPECT_EQ(reader->windowTitle(), "Quillo 6 User's Guide");
    reader->close();
    return anchor;
  }

  // List Records for every record; the listing window is open.
  TListForm& ListEveryRecord() {
    test::WhenModalShows([](QWidget* modal) {
      auto* criteria = qobject_cast<TListCritform*>(modal);
      ASSERT_NE(criteria, nullptr);
      test::WhenModalShows([](QWidget* next) {
        auto* sequence = qobject_cast<TSequenceForm*>(next);
        ASSERT_NE(sequence, nullptr);
        sequence->OKBtn->click();
      });
      QTest::mouseClick(criteria->OKButton, Qt::LeftButton);
      QTest::keyClick(criteria, Qt::Key_Escape);
    });
    window->findChild<QAction*>("Listings1")->trigger();
    EXPECT_TRUE(window->ListForm().isVisible());
    return window->ListForm();
  }

  static test::TempDir* made_;
  QApplication& app_ = test::EnsureQtApp();
  AppState state;
  test::ScriptedUi ui;
  QtNameEntry names{ui};
  std::unique_ptr<TQloMain> window;
  std::set<std::string> anchors;
};

test::TempDir* ContextHelp::made_ = nullptr;

TEST_F(ContextHelp, F1InTheMainWindowOpensTheGuideAtTheMainList) {
  window->MasterGrid->setFocus();
  EXPECT_EQ(AnchorAfterF1(window.get()), "main-list");
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
}

// The date window is modal: the reader comes over it, where the user can
// reach it, and the date window stays as it was.
TEST_F(ContextHelp, F1InTheDateWindowOpensTheChapterOnRecording) {
  QTableWidget* grid = window->MasterGrid;
  int row = 0;
  for (; row < grid->rowCount(); ++row) {
    window->View().SelectCell(row);
    if (window->View().SelectedNode() && !window->View().SelectedNode()->record.IsFamily()) break;
  }
  QString anchor;
  bool over_the_date_window = false;
  test::WhenModalShows([&](QWidget* modal) {
    ASSERT_NE(qobject_cast<TDateEntryForm*>(modal), nullptr);
    QTest::keyClick(modal->focusWidget(), Qt::Key_F1);
    TDocumentViewer* reader = ShownReader();
    over_the_date_window = reader && reader->parentWidget() == modal;
    anchor = ReaderAnchor();
    EXPECT_TRUE(modal->isVisible());
    static_cast<QDialog*>(modal)->reject();
  });
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_EQ(anchor, "record");
  EXPECT_TRUE(over_the_date_window);
}

// The listing, its field note, and the Journal, which the same window shows.
TEST_F(ContextHelp, F1InTheListingItsFieldNoteAndTheJournal) {
  TListForm& listing = ListEveryRecord();
  ASSERT_GT(listing.Logic().ListingCount(), 0);
  EXPECT_EQ(AnchorAfterF1(&listing), "looking");

  QString note_anchor;
  test::WhenModalShows([&](QWidget* modal) {
    auto* note = qobject_cast<TFieldNoteForm*>(modal);
    ASSERT_NE(note, nullptr);
    note_anchor = AnchorAfterF1(note);
    QTest::mouseClick(note->CancelBtn, Qt::LeftButton);
  });
  QTest::mouseClick(listing.NoteBtn, Qt::LeftButton);
  EXPECT_EQ(note_anchor, "record-details");

  // A sighting of this session, in the Journal.
  const int32_t record = listing.Logic().Records().front();
  listing.close();
  state.Journal.push_back({record, 0, 0, 0});
  window->findChild<QAction*>("JournalMenu")->trigger();
  ASSERT_TRUE(listing.isVisible()) << ui.LastText();
  EXPECT_EQ(AnchorAfterF1(&listing), "journal");
  listing.close();
  // A listing again: the chapter on listings.
  EXPECT_EQ(AnchorAfterF1(&ListEveryRecord()), "looking");
}

TEST_F(ContextHelp, F1InTheTripLogAndThePlacesTable) {
  QString trips;
  test::WhenModalShows([&](QWidget* modal) {
    auto* log = qobject_cast<TTripForm*>(modal);
    ASSERT_NE(log, nullptr);
    trips = AnchorAfterF1(log);
    QTest::mouseClick(log->QuitBtn, Qt::LeftButton);
  });
  window->findChild<QAction*>("Trips1")->trigger();
  EXPECT_EQ(trips, "trips");

  QString places;
  test::WhenModalShows([&](QWidget* modal) {
    auto* table = qobject_cast<TPlacesTable*>(modal);
    ASSERT_NE(table, nullptr);
    places = AnchorAfterF1(table);
    QTest::mouseClick(table->CancelButton, Qt::LeftButton);
  });
  window->findChild<QAction*>("Places1")->trigger();
  EXPECT_EQ(places, "places");
}

// A window's Help button opens the same place as F1 in it.
TEST_F(ContextHelp, HelpButtonsOpenTheWindowsChapter) {
  QString by_help, by_f1;
  test::WhenModalShows([&](QWidget* modal) {
    auto* change = qobject_cast<TSwapPlaceForm*>(modal);
    ASSERT_NE(change, nullptr);
    QTest::mouseClick(change->HelpBtn, Qt::LeftButton);
    by_help = ReaderAnchor();
    by_f1 = AnchorAfterF1(change);
    change->reject();
  });
  window->findChild<QAction*>("MassPlaceChange1")->trigger();
  EXPECT_EQ(by_help, "mass-place-change");
  EXPECT_EQ(by_f1, "mass-place-change");

  // The eBird Export Manager, from a listing's Export.
  TListForm& listing = ListEveryRecord();
  by_help.clear();
  test::WhenModalShows([&](QWidget* modal) {
    auto* export_window = qobject_cast<TeBirdForm*>(modal);
    ASSERT_NE(export_window, nullptr);
    QTest::mouseClick(export_window->HelpBtn, Qt::LeftButton);
    by_help = ReaderAnchor();
    export_window->CancelBtnClick();
  });
  ui.choices = {2};  // the third: eBird Export File
  QTest::mouseClick(listing.ExportBtn, Qt::LeftButton);
  EXPECT_EQ(by_help, "ebird");
  for (const auto& shown : ui.shown)
    EXPECT_EQ(shown.text.find("eBird Instructions"), std::string::npos) << shown.text;
}

// Help > Search for Help on opens the guide ready to search; Help > How to
// Use Help at its section on help.
TEST_F(ContextHelp, TheHelpMenuSearchesAndExplainsTheGuide) {
  auto* help = window->menuBar()->findChild<QMenu*>("Help1");
  emit help->aboutToShow();
  QAction* search = window->findChild<QAction*>("SearchforHelpon1");
  QAction* how = window->findChild<QAction*>("HowtoUseHelp1");
  ASSERT_TRUE(search && search->isEnabled());
  ASSERT_TRUE(how && how->isEnabled());
  search->trigger();
  TDocumentViewer* reader = ShownReader();
  ASSERT_NE(reader, nullptr);
  EXPECT_TRUE(reader->FindBar->isVisible());
  EXPECT_EQ(reader->Browser->source().fragment(), "contents");
  reader->close();
  how->trigger();
  EXPECT_EQ(ReaderAnchor(), "help");
}

// A message or a question belongs to no window: F1 there opens the chapter
// of the window the user worked in, which it is about.
TEST_F(ContextHelp, AMessageIsAboutTheWindowBeneathIt) {
  InstallContextHelp([](QWidget*, const QString&) {});
  QDialog places;
  SetGuideChapter(&places, "places");
  places.show();
  places.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&places));
  TQloMess message;
  EXPECT_EQ(GuideChapterOf(&message), "places");
  QDialog inside(&places);
  EXPECT_EQ(GuideChapterOf(&inside), "places");
}

}  // namespace
}  // namespace quillo
