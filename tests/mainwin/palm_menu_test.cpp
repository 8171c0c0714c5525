// The handheld exchange end to end on a builder-made program folder: Palm
// Operations from the real menu, a database imported through the fake
// outside programs, the Journal listing of its records, and the listing's
// close rebuilding the indexes and putting the blank checklist back.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "checklists/checklist_services_impl.h"
#include "core/rules/place_helpers.h"
#include "data/home_builder.h"
#include "entry/windows/name_form.h"
#include "exchange/windows/palm_window.h"
#include "mainwin/document_viewer.h"
#include "mainwin/main_window.h"
#include "reports/windows/list_form.h"
#include "tests/support/fake_palm_bridge.h"
#include "tests/support/qt_app.h"
#include "tests/support/sample_home.h"
#include "tests/support/scripted_main_window.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// Runs `step` once on the first visible modal window of type T. A 5 ms timer polls the active
// modal widget, which lets a test act inside a window whose exec blocks the trigger() call that
// opened it. The timer is parented to the application, so one that never matches is still freed
// with the application.
template <typename T>
void WhenShown(std::function<void(T*)> step) {
  auto* timer = new QTimer(QApplication::instance());
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, step]() {
    auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
    // A modal of another type, or one not yet shown, leaves the timer running to try again on the
    // next tick.
    if (!window || !window->isVisible()) return;
    // Stopping before `step` keeps a step that opens its own modal loop from being entered a
    // second time by this timer.
    timer->stop();
    // Deletion is deferred because the timer is still inside its own timeout slot.
    timer->deleteLater();
    step(window);
  });
  timer->start();
}

// Builds one quoted CSV line ending in CRLF, with a comma before every field but the first. For
// example, {"a","b"} gives "a","b" with each field in double quotes, then \r\n. Quotes inside a
// field are not escaped.
std::string Row(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) line += (i ? ",\"" : "\"") + fields[i] + "\"";
  return line + "\r\n";
}

class PalmMenu : public ::testing::Test {
 protected:
  // The sample home is built once per suite; each test works on its own copy of it.
  static void SetUpTestSuite() {
    home_ = new test::TempDir;
    test::MakeHome(*home_ / "home", test::SampleHomeSources(2));
  }
  static void TearDownTestSuite() { delete home_; }

  void SetUp() override {
    // A program folder of its own: the handheld's settings one test writes
    // are no concern of the next.
    fs::copy(*home_ / "home", test_home / "home", fs::copy_options::recursive);
    // Every path the window derives from the program folder lands in this test's copy.
    state.ProgDir = test_home / "home";
    ui.FormsReady = true;
    window = std::make_unique<TQloMain>(state, ui, MakeChecklistServices(), names);
    // An ASSERT in SetUp ends the test before its body runs.
    ASSERT_TRUE(window->FormCreate());
    window->show();
    window->OpenDataSet();
    // QTest clicks and activeModalWidget need the main window really shown, not just requested.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override { test::CloseMainWindow(window, ui); }

  // The handheld's side: the folders set, a checklist in PALM, and the
  // database a sync brought into the user folder.
  void SetUpHandheld() {
    // The checklists to install and the handheld settings live in PALM under the program folder.
    const fs::path palm = state.ProgDir / "PALM";
    user = test_home / "user";
    for (const fs::path& folder :
         {palm, user, test_home / "desk", test_home / "jfile", test_home / "keep"})
      fs::create_directories(folder);
    // The Palm window shows this text; the import test checks that its Memo1 begins with the first
    // line.
    std::ofstream(palm / "PALMDAT.QLO") << "Your Palm and Quillo.\r\nSync, then import.\r\n";
    // Points the desktop, JFile, backup and archive folders at this test's folders. BackupPath is
    // the user folder, which the Palm window shows in BackupLabel.
    std::ofstream(palm / "QLOPALM.INI")
        << "[Palm Stuff]\r\nPalmPath=" << (test_home / "desk").string()
        << "\r\nJFilePath=" << (test_home / "jfile").string() << "\r\nBackupPath=" << user.string()
        << "\r\nArchivePath=" << (test_home / "keep").string() << "\r\n";
    // BIRDS.CSV and TRIP.CSV are the two checklists that PalmCLList is expected to list.
    std::ofstream(palm / "BIRDS.CSV") << "blank checklist";
    std::ofstream(palm / "BIRDS.IFO") << "JFile5";
    std::ofstream(palm / "TRIP.CSV") << "another";
    // The single database in the backup folder is the one entry of PalmImportList.
    std::ofstream(user / "BIRDS.PDB") << "database";
    std::ofstream(user / "BIRDS.IFO") << "JFile5";
    fs::last_write_time(user / "BIRDS.PDB",
                        fs::file_time_type::clock::now() - std::chrono::minutes(1));
    // Sends the outside-program calls to the fake, which records each call in `calls`.
    window->Palm().SetBridge(&bridge);
  }

  static test::TempDir* home_;
  // Declared before the widgets so that the QApplication exists before any of them is constructed.
  QApplication& app_ = test::EnsureQtApp();
  test::TempDir test_home;
  AppState state;
  test::ScriptedUi ui;
  // Name entry prompts go through the same scripted ui as the rest of the window.
  QtNameEntry names{ui};
  std::unique_ptr<TQloMain> window;
  test::FakePalmBridge bridge;
  // Empty until SetUpHandheld sets it.
  fs::path user;
};

test::TempDir* PalmMenu::home_ = nullptr;

// Without the handheld's folders set, every message that sends the user to
// the button that finds them names it as its caption reads.
TEST_F(PalmMenu, WithoutFoldersTheMessagesNameTheFindButtonAsItReads) {
  std::vector<std::string> said;
  QString caption;
  WhenShown<TPalmForm>([&](TPalmForm* form) {
    QApplication::processEvents();  // the opening's message
    // The '&' that marks the shortcut letter is dropped, so the caption compares as the messages
    // quote it.
    caption = form->FolderBtn->text().remove('&');
    QTest::mouseClick(form->PalmInstBtn, Qt::LeftButton);
    QTest::mouseClick(form->ImportBtn, Qt::LeftButton);
    said = ui.Texts("mess");
    QTest::mouseClick(form->DoneButton, Qt::LeftButton);
  });
  // trigger() returns only after the step clicks Done and the modal loop ends.
  window->findChild<QAction*>("PalmOperations2")->trigger();
  EXPECT_EQ(caption, "Find Required Folders");
  ASSERT_EQ(said.size(), 3u);  // opening, Install, Import
  for (const std::string& text : said)
    EXPECT_NE(text.find("\"" + caption.toStdString() + "\" button"), std::string::npos) << text;
}

// Palm Operations > (Manual) on a desktop without a text editor: the
// settings file is shown in the program's own reader, over the Palm window,
// with one message at most.
TEST_F(PalmMenu, TheManualSettingsOpenInTheReaderWhenTheDesktopHasNone) {
  SetUpHandheld();
  // Opening a file on the desktop always fails here, as on a system with no text editor.
  window->OpenLocal = [](const fs::path&) { return false; };
  bool shown = false, reader_shown = false;
  std::vector<test::ScriptedUi::Shown> said;
  QString text;
  WhenShown<TPalmForm>([&](TPalmForm* form) {
    shown = true;
    // Only the messages raised by the Manual button are counted.
    ui.shown.clear();
    QTest::mouseClick(form->ManualBtn, Qt::LeftButton);
    said = ui.shown;
    // If no reader is a child of the form, reader_shown stays false and the test fails below.
    if (auto* reader = form->findChild<TDocumentViewer*>()) {
      reader_shown = reader->isVisible();
      text = reader->Browser->toPlainText();
      if (const char* folder = std::getenv("QUILLO_SHOT_DIR"))
        reader->grab().save(QString(folder) + "/palm_ini_reader.png");
    }
    QTest::mouseClick(form->DoneButton, Qt::LeftButton);
  });
  window->findChild<QAction*>("PalmOperations2")->trigger();
  ASSERT_TRUE(shown);
  EXPECT_TRUE(reader_shown);
  EXPECT_TRUE(text.contains("[Palm Stuff]")) << text.toStdString();
  EXPECT_TRUE(text.contains("BackupPath=" + QString::fromStdString(user.string())));
  ASSERT_EQ(said.size(), 1u);
  // rfind from position 0 equal to 0 is a starts-with test; the message may go on after the quoted
  // part.
  EXPECT_EQ(said[0].text.rfind("The desktop has no text editor for " +
                                   (state.ProgDir / "PALM" / "QLOPALM.INI").string() +
                                   ": it is shown in Quillo's reader",
                               0),
            0u)
      << said[0].text;
  // After Done, no modal window may be left open.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(PalmMenu, ImportFromTheMenuToTheJournalListingAndItsClose) {
  SetUpHandheld();
  // A place under a nation and a continent, and three species of the list.
  std::string place;
  // Takes the first filled slot from 1 to 1350 whose place PalmPlaceNation accepts and whose
  // nation code is not "RS".
  for (int slot = 1; slot < 1351 && place.empty(); ++slot)
    if (!state.Places[slot].Empty() && PalmPlaceNation(state, state.Places[slot].place_number) &&
        PlaceNationCode(state, slot) != "RS")
      place = state.Places[slot].name;
  ASSERT_FALSE(place.empty());
  std::vector<std::string> species;
  // Nodes with species_number 0 are skipped, so only species are taken.
  for (const SpeciesNode* node = state.WorldList.head(); node && species.size() < 3;
       node = node->next)
    if (node->record.species_number != 0) species.push_back(node->record.english_name);
  ASSERT_EQ(species.size(), 3u);

  std::string csv = Row({" 1", " 2", " 3", "   Species", " Comment 1", " Comment 2", " Comment 3",
                         "Date 1", "Date 2", "Date 3", "Place 1", "Place 2", "Place 3", "Code"});
  // Each outing row has a 1 in its own column and "####" in the columns it does not use. The third
  // outing has no date and a blank place.
  csv += Row({"1", "0", "0", "!!! FIRST OUTING INFO", " ", "####", "####", "5/14/2005", "####",
              "####", place, "####", "####", "credit"});
  csv += Row({"0", "1", "0", "!!! SECOND OUTING INFO", "####", " ", "####", "####", "5/15/2005",
              "####", "####", place, "####", state.DataSetName});
  csv += Row({"0", "0", "1", "!!! THIRD OUTING INFO", "####", "####", " ", "####", "####", "",
              "####", "####", " ", "area"});
  // The marks come to 3 records: species[0] in outings 1 and 2, species[2] in outing 2, species[1]
  // in none. That matches the 3 Journal records expected below.
  csv += Row({"1", "1", "0", species[0], "2 singing", "", "", "", "", "", " ", " ", " ", "a"});
  csv += Row({"0", "0", "0", species[1], "", "", "", "", "", "", " ", " ", " ", "b"});
  csv += Row({"0", "1", "0", species[2], "", "", "", "", "", "", " ", " ", " ", "c"});
  // The fake hands back this text when it converts the database to CSV.
  bridge.handheld_csv = csv;

  QAction* item = window->findChild<QAction*>("PalmOperations2");
  ASSERT_TRUE(item && item->isEnabled());
  bool shown = false;
  WhenShown<TPalmForm>([&](TPalmForm* form) {
    shown = true;
    if (const char* folder = std::getenv("QUILLO_SHOT_DIR"))
      form->grab().save(QString(folder) + "/palm_operations.png");
    EXPECT_EQ(form->windowTitle(), "Palm Operations");
    EXPECT_TRUE(form->Memo1->toPlainText().startsWith("Your Palm and Quillo."));
    // The two checklists in PALM.
    EXPECT_EQ(form->PalmCLList->count(), 2);
    // The one database in the user folder.
    ASSERT_EQ(form->PalmImportList->count(), 1);
    EXPECT_EQ(form->BackupLabel->text(), QString::fromStdString(user.string()));
    EXPECT_TRUE(form->PalmTimer->isActive());
    form->PalmImportList->setCurrentRow(0);
    ui.answers = {true};  // OK to import
    ui.actions = {0};     // Write
    QTest::mouseClick(form->ImportBtn, Qt::LeftButton);
  });
  item->trigger();
  ASSERT_TRUE(shown);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // The import converts the selected database exactly once.
  EXPECT_EQ(bridge.calls, std::vector<std::string>{"to-csv BIRDS.PDB"});

  // The import's records, listed in the Journal.
  TListForm& listing = window->ListForm();
  // On failure, the last message shown explains why the listing is missing.
  ASSERT_TRUE(listing.isVisible()) << ui.LastText();
  EXPECT_EQ(listing.Logic().SelectedCount(), 3u);
  ASSERT_EQ(state.Journal.size(), 3u);
  // The first record is from the first outing (5/14/2005); the last is from the second outing
  // (5/15/2005).
  EXPECT_EQ(state.Journal[0].date, MakeDateRec(2005, 5, 14).date_code);
  EXPECT_EQ(state.Journal[2].date, MakeDateRec(2005, 5, 15).date_code);
  EXPECT_TRUE(state.PalmImportDone);
  EXPECT_TRUE(state.PalmListing);

  // Its close rebuilds the indexes and puts the blank checklist back.
  ui.shown.clear();
  ui.answers = {true};  // OK to refresh the handheld's database
  // Closing the listing starts the rebuild and the refresh of the handheld database answered
  // above.
  listing.close();
  EXPECT_FALSE(state.PalmImportDone);
  EXPECT_FALSE(state.PalmListing);
  const auto messages = ui.Texts("mess");
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front().rfind("Rebuild done - ", 0), 0u) << messages.front();
  // The refresh ends by queuing the database for the next sync.
  EXPECT_EQ(bridge.calls.back(), "queue BIRDS.PDB");
  EXPECT_TRUE(fs::exists(user / "BIRDS.IFO"));
  EXPECT_TRUE(window->isVisible());
}

// A handheld program that fails is named as it is set up on this system:
// the program QLOPALM.INI names, or the one found in the JFile or Palm
// folder (else the name it is looked for by), never another system's file.
TEST_F(PalmMenu, AFailingOutsideProgramIsNamedAsItIsSetUp) {
  SetUpHandheld();
  const fs::path palm = state.ProgDir / "PALM";
  std::string ini;
  {
    // The original settings are kept, so each case writes them afresh with only its own keys
    // added.
    std::ifstream in(palm / "QLOPALM.INI", std::ios::binary);
    ini.assign(std::istreambuf_iterator<char>(in), {});
  }
  // "Named" programs are those QLOPALM.INI names; "found" ones lie in the JFile and desktop
  // folders the settings point to.
  const fs::path named_converter = test_home / "bin" / "jfile-convert";
  const fs::path named_installer = test_home / "bin" / "palm-install";
  const fs::path found_converter = test_home / "jfile" / "jconv5";
  const fs::path found_installer = test_home / "desk" / "instapp";
  struct Case {
    const char* what;
    bool import;           // Import, else Install
    std::string ini_keys;  // added to QLOPALM.INI
    std::vector<fs::path> programs;
    bool converter_fails;
    std::string told;
  };
  // The message must start with the converter's or installer's name as this system sets it up.
  // When neither is named nor found, the converter is given as jconv5.
  const Case cases[] = {
      {"install, the converter named",
       false,
       "JFileConverter=" + named_converter.string() + "\r\n",
       {},
       true,
       "JFile jfile-convert failed to execute install. The database converter failed with exit "
       "status 3."},
      {"install, the converter found",
       false,
       "",
       {found_converter},
       true,
       "JFile jconv5 failed to execute install. "},
      {"install, no converter", false, "", {}, true, "JFile jconv5 failed to execute install. "},
      {"install, the installer found",
       false,
       "",
       {found_converter, found_installer},
       false,
       "Palm instapp failed to execute. The installer failed with exit status 1."},
      {"install, the installer named",
       false,
       "PalmInstaller=" + named_installer.string() + "\r\n",
       {found_converter},
       false,
       "Palm palm-install failed to execute. "},
      {"import, the converter named",
       true,
       "JFileConverter=" + named_converter.string() + "\r\n",
       {},
       true,
       "JFile jfile-convert failed to execute. "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // trunc drops the keys an earlier case added.
    std::ofstream(palm / "QLOPALM.INI", std::ios::binary | std::ios::trunc) << ini << c.ini_keys;
    // Found programs from an earlier case are removed, so only the programs this case lists exist.
    for (const fs::path& program : {found_converter, found_installer}) fs::remove(program);
    for (const fs::path& program : c.programs) std::ofstream(program) << "#!/bin/sh\n";
    fs::remove(palm / "BIRDS.PDB");  // no install of an earlier case
    // Exactly one of the two outside programs fails in each case.
    bridge.converter_fails = c.converter_fails;
    bridge.installer_fails = !c.converter_fails;
    ui.shown.clear();
    bool shown = false;
    WhenShown<TPalmForm>([&](TPalmForm* form) {
      shown = true;
      // Import picks BIRDS from the databases; install picks it from the checklists.
      QListWidget* list = c.import ? form->PalmImportList : form->PalmCLList;
      const auto birds = list->findItems("BIRDS", Qt::MatchExactly);
      ASSERT_EQ(birds.size(), 1);
      list->setCurrentItem(birds.front());
      ui.answers = {true};  // OK to install, or to import
      QTest::mouseClick(c.import ? form->ImportBtn : form->PalmInstBtn, Qt::LeftButton);
      QTest::mouseClick(form->DoneButton, Qt::LeftButton);
    });
    window->findChild<QAction*>("PalmOperations2")->trigger();
    ASSERT_TRUE(shown);
    std::string failure;
    // The last message saying "failed to execute" is the one checked.
    for (const std::string& text : ui.Texts("info"))
      if (text.find("failed to execute") != std::string::npos) failure = text;
    EXPECT_EQ(failure.rfind(c.told, 0), 0u) << failure;
    // The message never names a program with a .EXE name.
    EXPECT_EQ(failure.find(".EXE"), std::string::npos) << failure;
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
  // None of the failed runs adds a Journal record.
  EXPECT_TRUE(state.Journal.empty());
}

}  // namespace
}  // namespace quillo
