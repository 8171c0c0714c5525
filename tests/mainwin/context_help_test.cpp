// F1 in the real windows, and their Help buttons: the user guide opens in
// the program's own reader at the chapter about the window, over the window
// (a modal one included), on a program folder made by the builder.
#include "platform/context_help.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <deque>
#include <regex>
#include <set>

#include "checklists/checklist_services_impl.h"
#include "checklists/windows/bird_name_form.h"
#include "checklists/windows/checklist_windows.h"
#include "checklists/windows/scan_conts_form.h"
#include "checklists/windows/swap_place_form.h"
#include "core/files/place_types.h"
#include "core/files/rebuild_request.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "data/user_guide.h"
#include "entry/ssdata_file.h"
#include "entry/trip_file.h"
#include "entry/windows/date_entry_form.h"
#include "entry/windows/field_note_window.h"
#include "entry/windows/key_word_forms.h"
#include "entry/windows/name_form.h"
#include "entry/windows/places_table.h"
#include "entry/windows/ss_select_form.h"
#include "entry/windows/trip_window.h"
#include "exchange/windows/ebird_window.h"
#include "mainwin/data_set_forms.h"
#include "mainwin/dialogs/confirm_window.h"
#include "mainwin/dialogs/message_window.h"
#include "mainwin/dialogs/qt_ui_services.h"
#include "mainwin/document_viewer.h"
#include "mainwin/main_window.h"
#include "reports/county_summary.h"
#include "reports/windows/list_crit_form.h"
#include "reports/windows/list_form.h"
#include "reports/windows/rpt_crit_form.h"
#include "reports/windows/sequence_form.h"
#include "tests/support/guide_section.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/qt_app.h"
#include "tests/support/real_dialogs_window.h"
#include "tests/support/sample_home.h"
#include "tests/support/scripted_main_window.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"
#include "tools/backup/zipper_window.h"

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
    InstallBirdNameWindow(checklists, ui);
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

// Work under way names the chapter its messages belong to: F1 in a message
// (or in a window of no chapter, as the name window) opens it, unless the
// window beneath was opened for the work and has a chapter of its own.
TEST_F(ContextHelp, AMessageBelongsToTheWorkUnderWay) {
  InstallContextHelp([](QWidget*, const QString&) {});
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  TQloMess message;
  QDialog unnamed;
  QMessageBox info(QMessageBox::Information, "Quillo", "a text", QMessageBox::Ok, window.get());
  auto chapters = [&] {
    return std::vector<QString>{GuideChapterOf(&message), GuideChapterOf(&unnamed),
                                GuideChapterOf(&info)};
  };
  using Chapters = std::vector<QString>;
  EXPECT_EQ(chapters(), Chapters(3, "main-list"));

  BeginGuideWork("backup");
  // Over the main list, which was there before the work began.
  EXPECT_EQ(chapters(), Chapters(3, "backup"));
  // A window the work opened, with a chapter of its own, is what its
  // messages are about.
  QDialog places;
  SetGuideChapter(&places, "places");
  places.show();
  places.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&places));
  EXPECT_EQ(GuideChapterOf(&message), "places");
  EXPECT_EQ(GuideChapterOf(&places), "places");
  // Work begun inside it wins again, and ends.
  BeginGuideWork("initialize");
  EXPECT_EQ(GuideChapterOf(&message), "initialize");
  EndGuideWork();
  EXPECT_EQ(GuideChapterOf(&message), "places");
  places.close();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  EXPECT_EQ(chapters(), Chapters(3, "backup"));
  EndGuideWork();
  EXPECT_EQ(chapters(), Chapters(3, "main-list"));
}

// Every command the table names is an item or key of the main window, and
// each chapter it names is a place of the guide.
TEST_F(ContextHelp, EveryCommandOfTheTableIsOneOfTheMainWindow) {
  for (const auto& [name, anchor] : GuideCommandTable()) {
    EXPECT_NE(window->findChild<QAction*>(QString::fromStdString(name)), nullptr) << name;
    EXPECT_TRUE(anchors.count(anchor)) << name << ": #" << anchor;
  }
}

// The messages and questions of the commands the guide describes belong to
// its chapter about them, each in the order the command says them.
TEST_F(ContextHelp, TheMessagesOfACommandBelongToItsChapter) {
  struct Case {
    const char* command;
    std::deque<bool> answers;
    std::vector<std::pair<std::string, std::string>> said;  // text begins, chapter
  };
  const std::vector<Case> cases = {
      {"AddNewDataSet1", {false}, {{"Ready to copy empty data files to ZEPHA", "new-data-set"}}},
      {"ImportVersion5Data", {false}, {{"Do you want to import the Version 4 or 5 data", "older"}}},
      {"Initialize1", {false}, {{"OK to add records for ", "initialize"}}},
      {"CountySummary1",
       {},
       {{"At the next dialog, select the STATE for the counties.", "reports"}}},
  };
  // The bird Initialize works on.
  for (int cell = 0; cell < window->MasterGrid->rowCount(); ++cell) {
    window->View().SelectCell(cell);
    if (window->View().SelectedNode() && !window->View().SelectedNode()->record.IsFamily()) break;
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ui.shown.clear();
    ui.answers = c.answers;
    // The windows a command opens on the way: a name typed, the places
    // table left.
    test::ModalAnswerer answerer([](QWidget* modal) {
      if (auto* name = qobject_cast<TNameForm*>(modal)) {
        name->PlaceEdit->setText("ZEPHA");
        name->PlaceEnterOKBtn->click();
      } else if (auto* table = qobject_cast<TPlacesTable*>(modal)) {
        table->CancelButton->click();
      } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
      }
    });
    window->findChild<QAction*>(c.command)->trigger();
    ASSERT_GE(ui.shown.size(), c.said.size()) << ui.LastText();
    for (size_t i = 0; i < c.said.size(); ++i) {
      EXPECT_EQ(ui.shown[i].text.rfind(c.said[i].first, 0), 0u) << ui.shown[i].text;
      EXPECT_EQ(ui.shown[i].work, c.said[i].second) << ui.shown[i].text;
    }
  }
  // A listing's Export: its choice is the section on exporting a listing.
  TListForm& listing = ListEveryRecord();
  ui.shown.clear();
  ui.choices = {-1};
  QTest::mouseClick(listing.ExportBtn, Qt::LeftButton);
  ASSERT_FALSE(ui.shown.empty());
  for (const auto& shown : ui.shown) EXPECT_EQ(shown.work, "listing-export") << shown.text;
  EXPECT_EQ(ui.shown[0].text, "Select Export Mode");
  listing.close();
  // Outside a command, nothing is under way.
  EXPECT_EQ(ui.GuideWork(), "");
}

// Messages said over a window the guide does not describe them in, or in
// the middle of other work, belong to the part that describes them: each
// message's work, as the shared dialogs are told it, is that part's anchor,
// which F1 in it opens.
TEST_F(ContextHelp, MessagesOverAnotherWindowBelongToThePartThatDescribesThem) {
  // The work each message that begins so was said in; "(not said)" if none.
  auto work_of = [this](const std::string& begins) -> std::string {
    for (const auto& shown : ui.shown)
      if (shown.text.rfind(begins, 0) == 0) return shown.work;
    return "(not said)";
  };

  // The subspecies: of a family, of a bird without any, and the Subspecies
  // File built again when it is missing.
  {
    test::ModalAnswerer answerer([](QWidget* modal) {
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    });
    ui.shown.clear();
    window->View().SelectCell(0);  // the first family
    ASSERT_TRUE(window->View().SelectedNode()->record.IsFamily());
    window->SubSpeciesBtn->click();
    EXPECT_EQ(work_of("No subspecies for a family"), "subspecies");
    // The birds in turn until one has none.
    for (int cell = 1; cell < window->MasterGrid->rowCount() &&
                       work_of("No subspecies for ") == work_of("No subspecies for a family");
         ++cell) {
      window->View().SelectCell(cell);
      if (window->View().SelectedNode()->record.IsFamily()) continue;
      ui.shown.clear();
      window->SubSpeciesBtn->click();
    }
    EXPECT_EQ(work_of("No subspecies for "), "subspecies") << ui.LastText();
    ui.shown.clear();
    fs::remove(SubspeciesDataFile(state.DataDir));
    window->SubSpeciesBtn->click();
    EXPECT_EQ(work_of("Master Checklist change - recreating Subspecies files"), "subspecies");
    // That is the build's one OK.
    EXPECT_EQ(work_of("I will now build the Subspecies File"), "(not said)");
  }

  // A listing of all places sent to the eBird export: its first words are
  // the guide's section on what the export needs.
  TListForm& listing = ListEveryRecord();
  ui.shown.clear();
  test::WhenModalShows([](QWidget* modal) {
    auto* export_window = qobject_cast<TeBirdForm*>(modal);
    ASSERT_NE(export_window, nullptr);
    export_window->CancelBtnClick();
  });
  ui.choices = {2};  // the third: eBird Export File
  QTest::mouseClick(listing.ExportBtn, Qt::LeftButton);
  EXPECT_EQ(work_of(kNoPlaceNotice), "ebird-first");
  EXPECT_EQ(work_of("You will be prompted on-line by eBird"), "ebird-first");
  listing.close();

  // The next opening rebuilds the indexes when asked to: it says who asked,
  // and the part of the guide about that work says why.
  const struct {
    const char* request;
    const char* said;
    const char* chapter;
  } requests[] = {
      {kRebuildAfterRestoreText, "Rebuilding the Sighting File Indexes after a restore.",
       "restore"},
      {kRebuildAfterRenumberText,
       "Rebuilding the Sighting File Indexes after the master checklist was renumbered.",
       "renumber"},
      {kRebuildAfterImportText,
       "Rebuilding the Sighting File Indexes after an import cut short was undone.", "trouble"},
      {kRebuildAfterUpdateText, "Updating records --- Master Checklist update.", "taxonomy"},
  };
  for (const auto& asked : requests) {
    SCOPED_TRACE(asked.said);
    test::CloseMainWindow(window, ui);
    ASSERT_TRUE(ReplaceFileSafely(state.DataDir / file_names::kRebuildNow, asked.request));
    ui.shown.clear();
    window = std::make_unique<TQloMain>(state, ui, MakeChecklistServices(), names);
    ASSERT_TRUE(window->FormCreate());
    window->show();
    ASSERT_TRUE(window->OpenDataSet());
    EXPECT_EQ(work_of(asked.said), asked.chapter) << ui.LastText();
  }
}

// The messages and questions of the Edit menu, of certification, of the
// county summary left without a state, of the About box and of leaving
// Quillo, and the windows they open: each belongs to the part of the guide
// that quotes it, which F1 there opens.
TEST_F(ContextHelp, EachMessageBelongsToThePartThatQuotesIt) {
  // A message as the guide quotes it: its lines run on, blanks single.
  auto quoted = [](std::string text) {
    for (char& ch : text)
      if (ch == '\n' || ch == '\r') ch = ' ';
    return std::regex_replace(text, std::regex(" +"), " ");
  };
  struct Case {
    const char* command;
    std::deque<bool> answers;
    std::vector<std::pair<std::string, std::string>> said;  // words of a message, its part
  };
  const std::vector<Case> cases = {
      // On the first line of the list, which no number comes before.
      {"AddSpecies1", {}, {{"Can't add a record here. No open species number.", "edit-master"}}},
      // On a family heading.
      {"EditSpecies1",
       {},
       {{"Caution: changing family names can affect the Jump Tables", "edit-master"}}},
      {"CertifyDataSet1",
       {true, true},
       {{"Certify Data Set Quality rebuilds the sighting file's indexes", "certify"},
        {"Master Checklist sequence check OK.", "certify"},
        {"All sighting records were OK.", "certify"},
        {"Sighting file certification and cleanup complete.", "certify"},
        {"Would you now like to scan your sightings for proper Nation/Continent codes?",
         "certify"}}},
      // The places table left without a state.
      {"CountySummary1", {}, {{"No Place Selected - canceling operation.", "reports"}}},
      {"AboutQuillo61", {}, {{"Running in", "program-folder"}}},
      {"Exit1", {false}, {{"OK to QUIT Quillo?", "quit"}}},
  };
  ASSERT_EQ(state.ListMode, kWorldMode);
  std::map<std::string, QString> windows;  // F1 in the windows opened on the way
  test::ModalAnswerer answerer([&](QWidget* modal) {
    if (qobject_cast<TBNameForm*>(modal) || qobject_cast<TScanContsForm*>(modal))
      windows[modal->metaObject()->className()] = AnchorAfterF1(modal);
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    window->View().SelectCell(0);
    ASSERT_EQ(window->View().SelectedNode(), state.ListHead);
    ui.shown.clear();
    ui.answers = c.answers;
    window->findChild<QAction*>(c.command)->trigger();
    for (const auto& [words, part] : c.said) {
      const auto shown = std::find_if(ui.shown.begin(), ui.shown.end(), [&](const auto& message) {
        return quoted(message.text).find(words) != std::string::npos;
      });
      ASSERT_NE(shown, ui.shown.end()) << words << "\nlast said: " << ui.LastText();
      EXPECT_EQ(shown->work, part) << words;
      EXPECT_NE(test::GuideSection(part).find(words), std::string::npos)
          << words << " in #" << part;
    }
    EXPECT_EQ(ui.GuideWork(), "");
  }
  EXPECT_TRUE(window->isVisible()) << "No to the question to quit keeps Quillo open";
  EXPECT_EQ(windows["quillo::TBNameForm"], "edit-master");
  EXPECT_EQ(windows["quillo::TScanContsForm"], "continent-scan");
  // The parts tell the windows' own words.
  const std::string edit = test::GuideSection("edit-master");
  for (const char* words : {"Enter New Name", "Edit Name"})
    EXPECT_NE(edit.find(words), std::string::npos) << words;
  const std::string scan = test::GuideSection("continent-scan");
  for (const char* words : {"Nation / Continent Scan", "Start", "Cancel", "Done"})
    EXPECT_NE(scan.find(words), std::string::npos) << words;
}

// Select Subspecies opens the guide at the part on subspecies, which tells
// what its marks mean, not at the top of the chapter on recording.
TEST_F(ContextHelp, F1InSelectSubspeciesOpensThePartOnSubspecies) {
  TSSSelectForm form(false, window.get());
  form.Fill("Dark-eyed Junco", {"*> Slate-colored", "hyemalis", "carolinensis"}, true);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(AnchorAfterF1(&form), "subspecies");
}

// The date windows of a trip are about trips, those of a listing's range
// about listings; a sighting's is about recording.
TEST_F(ContextHelp, F1InADateWindowOpensThePartOfTheWindowThatAskedForIt) {
  QString trip_dates;
  test::ModalAnswerer answerer([&](QWidget* modal) {
    if (auto* log = qobject_cast<TTripForm*>(modal)) {
      if (trip_dates.isEmpty()) {
        log->AddBtn->click();
      } else {
        log->QuitBtn->click();
      }
    } else if (auto* table = qobject_cast<TPlacesTable*>(modal)) {
      table->OKBtn->click();
    } else if (auto* date = qobject_cast<TDateEntryForm*>(modal)) {
      trip_dates = AnchorAfterF1(date);
      date->reject();
    } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    }
  });
  window->findChild<QAction*>("Trips1")->trigger();
  EXPECT_EQ(trip_dates, "trips");
}

// The key-word window picked for a sighting's comment is about the details
// of a record; picked for another window's work, about that window, as the
// date window is.
TEST_F(ContextHelp, TheKeyWordWindowIsAboutTheWorkItIsPickedFor) {
  const struct {
    KeyWordPurpose purpose;
    const char* asking;  // the chapter of the window that asks
    const char* opened;
  } cases[] = {
      {KeyWordPurpose::kRecordDetails, "record", "record-details"},
      {KeyWordPurpose::kAskingWindow, "trips", "trips"},
      {KeyWordPurpose::kAskingWindow, "looking", "looking"},
  };
  KeyWordTableType table;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asking);
    QDialog asking(window.get());
    SetGuideChapter(&asking, c.asking);
    asking.setModal(true);
    asking.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&asking));
    QString anchor;
    test::WhenModalShows([&](QWidget* modal) {
      auto* key_words = qobject_cast<TKeyListForm*>(modal);
      ASSERT_NE(key_words, nullptr);
      anchor = AnchorAfterF1(key_words);
      key_words->reject();
    });
    QtKeyWordPicker picker(ui, state.DataDir, table, &asking, c.purpose);
    picker.PickKeyWord();
    EXPECT_EQ(anchor, c.opened);
    asking.hide();
  }
}

// The program over its real messages and questions, in a program folder of
// its own.
class ContextHelpInMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    data::HomeSources sources = test::SampleHomeSources(6);
    sources.guide = fs::path(QUILLO_SAMPLE_DIR) / "guide";
    test::MakeHome(made / "home", sources);
    ChecklistServices checklists = MakeChecklistServices();
    InstallChecklistWindows(checklists);
    window = test::OpenOverRealDialogs(state, real, names, made / "home", std::move(checklists));
    ASSERT_NE(window, nullptr);
    window->OpenLocal = [](const fs::path&) { return false; };
    anchors = GuideAnchors(state.ProgDir / data::kUserGuideFile);
  }
  void TearDown() override { test::CloseOverRealDialogs(window); }

  // Whether the reader shows `anchor` at the top of its page, or is scrolled
  // as far down as the page goes.
  static bool AtTheTop(TDocumentViewer& reader, const QString& anchor) {
    QTextDocument* page = reader.Browser->document();
    for (QTextBlock block = page->begin(); block.isValid(); block = block.next()) {
      for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        if (!it.fragment().charFormat().anchorNames().contains(anchor)) continue;
        const qreal top = page->documentLayout()->blockBoundingRect(block).top();
        const QScrollBar* bar = reader.Browser->verticalScrollBar();
        return std::abs(bar->value() - top) < 24 || bar->value() == bar->maximum();
      }
    }
    return false;
  }

  // F1 in `modal`: the anchor the reader opened at, and whether its section
  // stood at the top; the reader closed again.
  void PressF1(QWidget* modal, const QString& said) {
    // Keys pressed before a window is in front are not its own.
    EXPECT_TRUE(QTest::qWaitForWindowActive(modal)) << said.toStdString();
    QWidget* target = modal->focusWidget() ? modal->focusWidget() : modal;
    QTest::keyClick(target, Qt::Key_F1);
    // Waited for: on a loaded machine the reader can come a moment later.
    static_cast<void>(QTest::qWaitFor([] { return ShownReader() != nullptr; }, test::kPatienceMs));
    TDocumentViewer* reader = ShownReader();
    if (!reader) {
      opened.push_back({said, "(no reader)"});
      return;
    }
    const QString anchor = reader->Browser->source().fragment();
    EXPECT_TRUE(anchors.count(anchor.toStdString())) << anchor.toStdString();
    EXPECT_TRUE(AtTheTop(*reader, anchor)) << said.toStdString() << ": #" << anchor.toStdString();
    reader->close();
    opened.push_back({said, anchor});
  }

  // Every window that comes up gets F1, then the answer that ends the
  // command with nothing changed.
  void Answer(QWidget* modal) {
    if (auto* name = qobject_cast<TNameForm*>(modal)) {
      PressF1(name, name->windowTitle());
      name->PlaceEdit->setText("ZEPHA");
      name->PlaceEnterOKBtn->click();
    } else if (auto* confirm = qobject_cast<TConfirmMess*>(modal)) {
      const QString text = confirm->MessageLabel->text();
      PressF1(confirm, text);
      const bool yes = std::any_of(yes_to.begin(), yes_to.end(), [&text](const QString& begins) {
        return text.startsWith(begins);
      });
      (yes ? confirm->YesButton : confirm->NoButton)->click();
    } else if (auto* message = qobject_cast<TQloMess*>(modal)) {
      PressF1(message, message->MessageLabel->text());
      message->MessOKBtn->click();
    } else if (auto* copy = qobject_cast<TCopyForm*>(modal)) {
      PressF1(copy, copy->windowTitle());
      ASSERT_TRUE(QTest::qWaitFor([copy] { return copy->OKBtn->isEnabled(); }, 20000));
      copy->OKBtn->click();
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      PressF1(box, box->text());
      box->accept();
    } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      PressF1(dialog, dialog->windowTitle());
      dialog->reject();
    }
  }

  test::TempDir made;
  QApplication& app_ = test::EnsureQtApp();
  AppState state;
  QtUiServices real;
  QtNameEntry names{real};
  std::unique_ptr<TQloMain> window;
  std::set<std::string> anchors;
  std::vector<std::pair<QString, QString>> opened;  // what the window said, the anchor
  // The questions answered Yes, by how they begin; the others No.
  std::vector<QString> yes_to = {"You haven't clicked button 3 to back up your data."};

  // The chapter F1 opened in the window that said `begins`; empty if none said it.
  QString ChapterOf(const QString& begins) const {
    for (const auto& [said, anchor] : opened)
      if (said.startsWith(begins)) return anchor;
    return {};
  }
};

// F1 in a message, a question or a name asked for opens the guide at the
// section about the command it came from, that section at the top, and in
// a window the command opened, at that window's section.
TEST_F(ContextHelpInMessages, F1OpensTheSectionOfTheCommandItCameFrom) {
  for (int cell = 0; cell < window->MasterGrid->rowCount(); ++cell) {
    window->View().SelectCell(cell);
    if (window->View().SelectedNode() && !window->View().SelectedNode()->record.IsFamily()) break;
  }
  {
    test::ModalAnswerer answerer([this](QWidget* modal) { Answer(modal); });
    for (const char* command :
         {"AddNewDataSet1", "BackUp", "ImportVersion5Data", "Initialize1", "CountySummary1",
          "PalmOperations2", "RestoreDataFromDiskette1", "RenumberMasterChecklist1"}) {
      window->findChild<QAction*>(command)->trigger();
    }
  }
  const std::vector<std::pair<QString, QString>> expected = {
      {"New Data Set Directory Entry", "new-data-set"},
      {"Ready to copy empty data files to ZEPHA", "new-data-set"},
      {"You have no default backup destination", "backup"},
      {"The Backup facility is brand new.", "backup"},
      {"Backup Help", "backup"},
      {"Quillo Backup", "backup"},
      {"Do you want to import the Version 4 or 5 data", "older"},
      {"OK to add records for ", "initialize"},
      {"At the next dialog, select the STATE for the counties.", "reports"},
      {"No paths to required files.", "palm"},
      {"Palm Operations", "palm"},
      {"Quillo Restore", "restore"},
      {"Re-number Master Checklist", "renumber"},
  };
  for (const auto& [begins, anchor] : expected)
    EXPECT_EQ(ChapterOf(begins), anchor) << begins.toStdString();
  // Back in the main list, F1 is about the main list again.
  window->MasterGrid->setFocus();
  QTest::keyClick(window->MasterGrid, Qt::Key_F1);
  TDocumentViewer* reader = ShownReader();
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->Browser->source().fragment(), "main-list");
  reader->close();
}

// F1 where the guide tells it elsewhere than the main list: the window that
// certifies the nation checklists (with the checklists), the question before
// the sighting file is restructured (with long work), and what F2, the
// backslash key and the StateCL button show (only the chapter on keys tells
// them). Each part opened quotes what F1 was pressed in.
TEST_F(ContextHelpInMessages, F1OpensThePartThatTellsTheKeysAndUtilities) {
  ASSERT_EQ(state.ListMode, kWorldMode);
  // A bird, for the backslash and StateCL.
  for (int cell = 0; cell < window->MasterGrid->rowCount(); ++cell) {
    window->View().SelectCell(cell);
    if (window->View().SelectedNode() && !window->View().SelectedNode()->record.IsFamily()) break;
  }
  const std::string bird = window->View().SelectedNode()->record.english_name;
  const struct {
    const char* place;
    std::function<void()> go;
    QString said;        // words of what F1 was pressed in, in any case
    QString chapter;     // where F1 opened the guide
    std::string quoted;  // what that part quotes of it
  } places[] = {
      {"Utilities > Certify Nation Checklist Data",
       [this] { window->findChild<QAction*>("CheckWorldRangeData1")->trigger(); },
       "Certify Nation Checklists", "checklists", "Certify Nation Checklists"},
      {"Utilities > Restructure Sighting File",
       [this] { window->findChild<QAction*>("RestructureSightingFile1")->trigger(); },
       "This routine does a complete rebuild of the Sighting File.", "long-work",
       "This routine does a complete rebuild of the Sighting File."},
      {"F2", [this] { QTest::keyClick(window->MasterGrid, Qt::Key_F2); }, "Screen width =", "keys",
       "Shows the screen and window sizes."},
      {"\\", [this] { QTest::keyClick(window->MasterGrid, '\\'); }, QString::fromStdString(bird),
       "keys", "Shows the band code of the selected bird."},
      {"StateCL", [this] { QTest::mouseClick(window->WhereButton, Qt::LeftButton); },
       QString::fromStdString(bird) + "  -  State Checklist Status", "keys", "StateCL"},
  };
  for (const auto& place : places) {
    SCOPED_TRACE(place.place);
    opened.clear();
    {
      test::ModalAnswerer answerer([this](QWidget* modal) { Answer(modal); });
      window->MasterGrid->setFocus();
      place.go();
    }
    ASSERT_FALSE(opened.empty()) << "nothing was shown";
    // The band codes name their birds in small letters.
    EXPECT_TRUE(opened.front().first.contains(place.said, Qt::CaseInsensitive))
        << opened.front().first.toStdString();
    EXPECT_EQ(opened.front().second, place.chapter) << opened.front().first.toStdString();
    EXPECT_NE(test::GuideSection(place.chapter.toStdString()).find(place.quoted), std::string::npos)
        << place.quoted;
  }
  EXPECT_TRUE(window->isVisible()) << "No to restructuring keeps Quillo open";
}

// County Summary refuses a state of fewer than two counties as it is chosen
// in the places table: F1 in that message opens the chapter on reports,
// which says why, not the chapter on places beneath it.
TEST_F(ContextHelpInMessages, F1WhereTheCountySummaryRefusesAStateOpensTheChapterOnReports) {
  std::string few_counties;
  for (int slot = 1; slot <= kPlaceSlots && few_counties.empty(); ++slot) {
    const PlaceRecType& place = state.Places[slot];
    if (!place.Empty() && LevelOfSlot(place.place_number) == 4 &&
        CountCountiesOf(state.Places, place.place_number) < 2)
      few_counties = place.name;
  }
  ASSERT_FALSE(few_counties.empty());
  {
    int tables = 0;
    test::ModalAnswerer answerer([&](QWidget* modal) {
      auto* table = qobject_cast<TPlacesTable*>(modal);
      if (!table) {
        Answer(modal);
        return;
      }
      if (tables++ > 0) {
        table->CancelButton->click();
        return;
      }
      QAbstractItemModel* rows = table->PlacesGrid->model();
      for (int row = 0; row < rows->rowCount(); ++row)
        if (rows->index(row, 0).data().toString().trimmed().toStdString() == few_counties)
          table->PlacesGrid->setCurrentIndex(rows->index(row, 0));
      table->OKBtn->click();
    });
    window->findChild<QAction*>("CountySummary1")->trigger();
  }
  EXPECT_EQ(ChapterOf(QString::fromStdString("Fewer than two counties for " + few_counties)),
            "reports");
}

// A new data set, made and opened for the first time: its questions are
// the guide's section on a new data set.
TEST_F(ContextHelpInMessages, F1AtANewDataSetsFirstOpeningOpensItsSection) {
  yes_to = {"Ready to copy empty data files", "Sighting File missing."};
  {
    test::ModalAnswerer answerer([this](QWidget* modal) { Answer(modal); });
    window->findChild<QAction*>("AddNewDataSet1")->trigger();
    window->MClick("ZEPHA");
  }
  ASSERT_EQ(state.DataSetName, "ZEPHA");
  for (const char* begins :
       {"New Data Set Directory Entry", "Ready to copy empty data files to ZEPHA",
        "If this is a new data set, you need to", "Sighting File missing.",
        "Should I also CLEAR the Sites, Cities, and Counties Places?",
        "Sighting File empty - Setting Checklist Markers"}) {
    EXPECT_EQ(ChapterOf(begins), "new-data-set") << begins;
  }
  EXPECT_EQ(ChapterOf("Copying Data Files"), "new-data-set");
  // The Subspecies File is built last, after the markers, as the section
  // tells the steps in turn.
  auto said_at = [this](const QString& begins) {
    for (size_t k = 0; k < opened.size(); ++k)
      if (opened[k].first.startsWith(begins)) return static_cast<int>(k);
    return -1;
  };
  const int markers = said_at("Sighting File empty - Setting Checklist Markers");
  const int subspecies = said_at("I will now build the Subspecies File");
  ASSERT_GE(markers, 0);
  EXPECT_GT(subspecies, markers);
  const std::string section = test::GuideSection("new-data-set");
  const size_t told_markers = section.find("Sighting File empty - Setting Checklist Markers");
  ASSERT_NE(told_markers, std::string::npos);
  EXPECT_NE(section.find("I will now build the Subspecies File", told_markers), std::string::npos);
}

// The places where F1 had gone astray, each opening the part of the guide
// that tells it: the two questions before a switch of data set, Store and
// Load of the listing criteria (the name window and their messages), the
// question before a record is deleted in a listing and in the Journal, and
// the key-word window opened for a trip. The key-word window is about the
// work of whichever window asks for it: the criteria of a listing or a
// report, a mass place change; from File > Key Words it is about key words.
TEST_F(ContextHelpInMessages, F1OpensThePartThatTellsWhatItAsks) {
  const std::string start_data_set = state.DataSetName;
  // A second data set to switch to, and a session with a Journal and
  // sightings not backed up: both questions come, and the second is
  // answered Yes, which stays.
  fs::create_directories(state.ProgDir / "OTHER");
  for (const char* file : {"MASTER.QLO", "PLACES.QLO"})
    fs::copy_file(state.DataDir / file, state.ProgDir / "OTHER" / file);
  state.Journal.push_back({1, 0, 0, 0});
  state.NoFreshData = false;
  yes_to = {"You may have fresh data"};
  {
    test::ModalAnswerer answerer([this](QWidget* modal) { Answer(modal); });
    window->MClick("OTHER");
  }
  EXPECT_EQ(state.DataSetName, start_data_set) << "Yes to the second question stays";
  for (const std::string& begins : {std::string("There is a Journal for this data set."),
                                   std::string("You may have fresh data in the current data set."),
                                   "STAYING in " + start_data_set})
    EXPECT_EQ(ChapterOf(QString::fromStdString(begins)), "data-sets") << begins;

  // Store and Load with nothing stored, the key words of the criteria, then
  // the listing of every record.
  fs::remove(state.DataDir / "LISTINGS.STO");
  QString key_words_for;  // whose key-word window F1 was pressed in
  auto answer = [&](QWidget* modal) {
    if (auto* criteria = qobject_cast<TListCritform*>(modal)) {
      criteria->LoadBtn->click();
      criteria->StoreBtn->click();
      key_words_for = "the listing criteria";
      criteria->KeyWordButton->click();
      criteria->OKButton->click();
      QTest::keyClick(criteria, Qt::Key_Escape);
    } else if (auto* sequence = qobject_cast<TSequenceForm*>(modal)) {
      sequence->OKBtn->click();
    } else if (auto* key_words = qobject_cast<TKeyListForm*>(modal)) {
      PressF1(key_words, "Key Words for " + key_words_for);
      key_words->reject();
    } else if (auto* trips = qobject_cast<TTripForm*>(modal)) {
      trips->TripGrid->setCurrentCell(0, 0);
      trips->EditBtn->click();
      trips->QuitBtn->click();
    } else if (auto* trip = qobject_cast<TTripEditForm*>(modal)) {
      key_words_for = "a trip";
      trip->KeyWordBtn->click();
      static_cast<QDialog*>(trip)->reject();
    } else if (auto* report = qobject_cast<TRptCritForm*>(modal)) {
      key_words_for = "a report";
      report->KeyWordButton->click();
      static_cast<QDialog*>(report)->reject();
    } else if (auto* change = qobject_cast<TSwapPlaceForm*>(modal)) {
      key_words_for = "a mass place change";
      change->ArgKeyBtn->click();
      change->reject();
    } else {
      Answer(modal);
    }
  };
  {
    test::ModalAnswerer answerer(answer);
    window->findChild<QAction*>("Listings1")->trigger();
  }
  EXPECT_EQ(ChapterOf("You have no Listings stored"), "stored-listings");
  EXPECT_EQ(ChapterOf("Report/Listing Name Entry"), "stored-listings");
  EXPECT_EQ(ChapterOf("Listing store canceled"), "stored-listings");

  // The delete question, in the listing and in the Journal; answered No.
  TListForm& listing = window->ListForm();
  ASSERT_TRUE(listing.isVisible()) << "no listing";
  ASSERT_GT(listing.Logic().ListingCount(), 0);
  const int32_t record = listing.Logic().Records().front();
  {
    test::ModalAnswerer answerer(answer);
    QTest::mouseClick(listing.DeleteBtn, Qt::LeftButton);
    listing.close();
    state.Journal.push_back({record, 0, 0, 0});
    window->findChild<QAction*>("JournalMenu")->trigger();
    ASSERT_TRUE(listing.isVisible()) << "no Journal";
    QTest::mouseClick(listing.DeleteBtn, Qt::LeftButton);
    listing.close();
  }
  std::vector<QString> delete_chapters;
  for (const auto& [said, anchor] : opened)
    if (said.startsWith("OK to DELETE this record?")) delete_chapters.push_back(anchor);
  EXPECT_EQ(delete_chapters, (std::vector<QString>{"editing", "editing"}));

  // The key-word window of a trip being edited, of a report's criteria and
  // of a mass place change; and the one of File > Key Words.
  TripRecType trip;
  trip.start_rec = MakeDateRec(2025, 6, 10);
  trip.start_date = trip.start_rec.date_code;
  trip.end_rec = trip.start_rec;
  trip.end_date = trip.start_date;
  trip.description = "Spring count";
  std::string error;
  ASSERT_TRUE(WriteTripFile(state.DataDir, {trip}, &error)) << error;
  {
    test::ModalAnswerer answerer(answer);
    for (const char* command : {"Trips1", "SpeciesSeen", "MassPlaceChange1"})
      window->findChild<QAction*>(command)->trigger();
    key_words_for = "the table";
    window->findChild<QAction*>("FileKWMen")->trigger();
  }
  const std::vector<std::pair<QString, QString>> key_words = {
      {"the listing criteria", "looking"},
      {"a trip", "trips"},
      {"a report", "reports"},
      {"a mass place change", "mass-place-change"},
      {"the table", "record-details"},
  };
  for (const auto& [whose, chapter] : key_words)
    EXPECT_EQ(ChapterOf("Key Words for " + whose), chapter) << whose.toStdString();

  // Each part quotes what it is opened for.
  const std::vector<std::pair<std::string, std::vector<std::string>>> told = {
      {"data-sets",
       {"There is a Journal for this data set. Would you like to stay here so you can print it "
        "first?",
        "You may have fresh data in the current data set. Would you like to stay here so you can "
        "back it up first?",
        "STAYING in"}},
      {"stored-listings",
       {"Report/Listing Name Entry", "Listing store canceled", "You have no Listings stored"}},
      {"editing", {"OK to DELETE this record?"}},
      {"trips", {"key words window"}},
  };
  for (const auto& [part, quotes] : told)
    for (const std::string& quote : quotes)
      EXPECT_NE(test::GuideSection(part).find(quote), std::string::npos) << part << ": " << quote;
}

// The archiver says its first message while its window is being made,
// before anything of it shows: F1 there opens the guide's part on backing
// up, which tells it, as F1 does in the window itself.
TEST(ContextHelpInTheArchiver, F1InItsFirstMessageOpensThePartOnBackingUp) {
  test::EnsureQtApp();
  test::TempDir home;
  fs::create_directories(home / "ZEPHA");
  QtUiServices ui;
  ui.FormsReady = true;
  std::vector<QString> opened;
  InstallContextHelp([&opened](QWidget*, const QString& anchor) { opened.push_back(anchor); });
  std::vector<QString> said;
  {
    test::ModalAnswerer answerer([&said](QWidget* modal) {
      if (auto* message = qobject_cast<TQloMess*>(modal)) {
        said.push_back(message->MessageLabel->text());
        EXPECT_TRUE(QTest::qWaitForWindowActive(message));
        QTest::keyClick(message->focusWidget() ? message->focusWidget() : message, Qt::Key_F1);
        message->MessOKBtn->click();
      } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
      }
    });
    TZipper window(ui, home.path(), (home / "ZEPHA").string());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(window.focusWidget() ? window.focusWidget() : &window, Qt::Key_F1);
    window.hide();
  }
  InstallContextHelp({});
  ASSERT_EQ(said.size(), 1u);
  EXPECT_TRUE(said[0].startsWith("You have no default backup destination"))
      << said[0].toStdString();
  EXPECT_EQ(opened, (std::vector<QString>{"backup", "backup"}));
}

}  // namespace
}  // namespace quillo
