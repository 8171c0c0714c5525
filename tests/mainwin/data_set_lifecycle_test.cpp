// Opening, switching and closing a data set: the real main window on copies
// of a program folder made by the builder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>

#include "checklists/checklist_services_impl.h"
#include "core/files/data_set_lift.h"
#include "core/files/master_file.h"
#include "core/files/master_record.h"
#include "core/files/options.h"
#include "core/files/places_file.h"
#include "core/files/rebuild_request.h"
#include "core/files/subfile_update.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"
#include "data/home_builder.h"
#include "entry/field_notes.h"
#include "entry/windows/name_form.h"
#include "exchange/restore_handover.h"
#include "exchange/windows/backup_window.h"
#include "exchange/windows/spawn_window.h"
#include "exchange/zip_archive.h"
#include "mainwin/data_set_forms.h"
#include "mainwin/data_set_switch.h"
#include "mainwin/main_window.h"
#include "mainwin/splash_form.h"
#include "tests/entry/window_steps.h"
#include "tests/support/counting_engine_calls.h"
#include "tests/support/guide_section.h"
#include "tests/support/qt_app.h"
#include "tests/support/sample_home.h"
#include "tests/support/scripted_main_window.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/lifton/old_set_fixture.h"
#include "tools/backup/restorer_script.h"
#include "tools/lifton/windows/scripted_run.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

using CountingCalls = test::CountingEngineCalls;

class DataSetLifecycle : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    engine::IsamStop();
    made_ = new test::TempDir;
    test::MakeHome(*made_ / "home", test::SampleHomeSources(2));
  }
  static void TearDownTestSuite() { delete made_; }

  void SetUp() override {
    fs::copy(*made_ / "home", home(), fs::copy_options::recursive);
    ui.FormsReady = true;
  }
  void TearDown() override {
    window.reset();
    engine::IsamStop();
  }
  fs::path home() const { return home_.empty() ? dir / "home" : home_; }
  fs::path data() const { return home() / "SAMPLE"; }

  // The settings as the next start will read them.
  OptionsRecType Settings() {
    AppState read;
    read.ProgDir = home();
    test::ScriptedUi quiet;
    LoadOptions(read, quiet);
    return read.Options;
  }
  void ChangeSettings(const std::function<void(OptionsRecType&)>& change) {
    AppState edit;
    edit.ProgDir = home();
    test::ScriptedUi quiet;
    LoadOptions(edit, quiet);
    change(edit.Options);
    ASSERT_TRUE(SaveOptions(edit, quiet));
  }

  // Starts the main window as the program does; false when it ended.
  bool Start(std::vector<std::string> arguments = {},
             const std::function<void()>& before_opening = {}) {
    state = std::make_unique<AppState>();
    state->ProgDir = home();
    window = std::make_unique<TQloMain>(*state, ui, MakeChecklistServices(), names);
    window->Opening().SetEngineCalls(&calls);
    if (!window->FormCreate()) return false;
    window->SetStartRequests(std::move(arguments), false);
    window->show();
    if (before_opening) before_opening();
    return window->OpenDataSet();
  }

  // Adds the data set `name` through File > Add New Data Set, its base files
  // copied from the data set open now.
  void AddDataSet(const char* name) {
    test::WhenModalShows([name](QWidget* modal) {
      auto* form = qobject_cast<TNameForm*>(modal);
      ASSERT_NE(form, nullptr);
      test::WhenModalShows(
          [](QWidget* next) {
            auto* copy = qobject_cast<TCopyForm*>(next);
            ASSERT_NE(copy, nullptr);
            // OK once the copy has ended.
            auto* poll = new QTimer(copy);
            QObject::connect(poll, &QTimer::timeout, [copy] {
              if (copy->OKBtn->isEnabled()) copy->OKBtn->click();
            });
            poll->start(5);
          },
          form);
      QTest::keyClicks(form->PlaceEdit, name);
      QTest::keyClick(form->PlaceEdit, Qt::Key_Return);
    });
    ui.answers = {true};  // copy the base files
    window->AddNewDataSet1->trigger();
    ASSERT_TRUE(fs::exists(home() / name / "MASTER.QLO"));
  }

  // Every live record under every key, and the count.
  int64_t SightingsUnderAllKeys() {
    engine::IsamStart(0, 24);  // or already started by the opening
    SightingFile file(ui, (data() / "SIGHTING").string());
    EXPECT_TRUE(file.OpenSF()) << engine::IsamError;
    const int64_t records = engine::UsedRecs(file.SightFile());
    for (int key = 1; key <= 3; ++key) {
      int64_t walked = 0;
      int32_t ref = 0;
      engine::IsamKeyStr text;
      engine::ClearKey(file.SightFile(), key);
      for (;;) {
        engine::NextKey(file.SightFile(), key, ref, text);
        if (!engine::IsamOK) break;
        ++walked;
      }
      EXPECT_EQ(walked, records) << "key " << key;
    }
    file.CloseSF();
    return records;
  }

  static test::TempDir* made_;
  fs::path home_;
  QApplication& app_ = test::EnsureQtApp();
  test::TempDir dir;
  std::unique_ptr<AppState> state;
  test::ScriptedUi ui;
  QtNameEntry names{ui};
  CountingCalls calls;
  std::unique_ptr<TQloMain> window;
};

test::TempDir* DataSetLifecycle::made_ = nullptr;

TEST_F(DataSetLifecycle, ABuilderMadeFolderOpensWithoutAnyMessageAndClosesProperly) {
  ASSERT_TRUE(Start());
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
  EXPECT_FALSE(Settings().ProperExit);  // running
  EXPECT_TRUE(fs::exists(data() / "SIXDATA.QLO"));
  EXPECT_EQ(calls.reindexes + calls.rebuilds, 0);
  ui.answers = {true};
  EXPECT_TRUE(window->close());
  EXPECT_EQ(ui.Texts("confirm"), std::vector<std::string>{"OK to  QUIT  Quillo?"});
  EXPECT_TRUE(Settings().ProperExit);
}

TEST_F(DataSetLifecycle, ADataSetInADeepFolderOpensItsOwnSightingFile) {
  home_ = dir / std::string(110, 'd') / std::string(110, 'e') / std::string(110, 'f') / "home";
  fs::create_directories(home_.parent_path());
  fs::copy(*made_ / "home", home_, fs::copy_options::recursive);
  ASSERT_GT(data().string().size(), 300u);
  const int64_t before = SightingsUnderAllKeys();
  ASSERT_GT(before, 0);
  engine::IsamStop();
  ASSERT_TRUE(Start());
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
  EXPECT_EQ(window->Opening().Sightings().SightFileName(), (data() / "SIGHTING").string());
  EXPECT_EQ(SightingsUnderAllKeys(), before);
  // Nothing was made under a shortened name.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().string().rfind(home_.string(), 0) == 0 ||
                  home_.string().rfind(entry.path().string(), 0) == 0 ||
                  entry.path().string().rfind((dir / "home").string(), 0) == 0,
              true)
        << entry.path();
}

TEST_F(DataSetLifecycle, ImproperExitIsReportedAtTheFirstOpeningOnly) {
  ChangeSettings([](OptionsRecType& options) { options.ProperExit = false; });
  // Nothing waits for the user before the opening's work: its one message
  // comes once the marks are set again and the busy window is down.
  int meters_before = -1;
  bool busy_at_message = true;
  ui.on_shown = [&](const std::string&) {
    meters_before = ui.meter_presented;
    busy_at_message = ui.BusyShown();
  };
  ASSERT_TRUE(Start());
  ui.on_shown = nullptr;
  EXPECT_EQ(ui.Texts("info"),
            (std::vector<std::string>{
                "Quillo was improperly terminated when last used.\n\rThe sighting file was "
                "checked, and the seen and checklist marks were set again from your "
                "sightings.\n\rPower off only after exiting Quillo with File/Exit."}));
  EXPECT_TRUE(ui.Texts("confirm").empty());
  EXPECT_GT(meters_before, 0);
  EXPECT_FALSE(busy_at_message);
  EXPECT_TRUE(state->RemarkOnOpen);
  // The switch (here back into the same data set) never shows them.
  ui.shown.clear();
  window->MClick("SAMPLE");
  EXPECT_TRUE(ui.Texts("info").empty()) << ui.LastText();
  EXPECT_FALSE(state->RemarkOnOpen);
}

TEST_F(DataSetLifecycle, ASwitchKeepsTheStreamButStopsAppending) {
  ASSERT_TRUE(Start());
  window->StartSightingRecordStream1->trigger();
  state->Stream.records.push_back(StreamRecType());
  ASSERT_TRUE(window->Streamlabel->isVisible());
  window->MClick("SAMPLE");
  EXPECT_FALSE(state->Stream.Streaming);
  EXPECT_FALSE(window->Streamlabel->isVisible());
  EXPECT_TRUE(window->StartSightingRecordStream1->isEnabled());
  EXPECT_EQ(state->Stream.records.size(), 1u);
}

// Utilities > Back Up Data of the open data set, then a switch: nothing new
// is left to back up, so the switch does not ask to stay for a backup (nor
// does the close remind of one). A sighting recorded after it asks again; a
// backup of another folder leaves the question as it was.
TEST_F(DataSetLifecycle, ASwitchRightAfterABackupDoesNotAskForOne) {
  ASSERT_TRUE(Start());
  test::WriteBytes(home() / file_names::kBackupHelpMarker, "seen\r\n");
  const fs::path to = dir / "backups";
  fs::create_directories(to);
  const fs::path other = dir / "OTHER";
  fs::create_directories(other);
  test::WriteBytes(other / "NOTES.TXT", "another folder\r\n");
  const std::string stay =
      "You may have fresh data in the current data set.\n\rWould you like to stay here so you "
      "can back it up first?";
  // Backs up `from` (the open data set when empty) through the backup window.
  auto back_up = [&](const fs::path& from) {
    bool written = false;
    test::WhenModalShows([&](QWidget* modal) {
      auto* form = qobject_cast<TBackupForm*>(modal);
      ASSERT_NE(form, nullptr) << modal->metaObject()->className();
      if (!from.empty()) form->DataSetTreeChange(QString::fromStdString(from.string()));
      form->DestinationTreeChange(QString::fromStdString(to.string()));
      QTest::mouseClick(form->BackUpButton, Qt::LeftButton);
      written = form->Logic().backed_up;
      QTest::mouseClick(form->DoneButton, Qt::LeftButton);
    });
    window->findChild<QAction*>("BackupData1")->trigger();
    EXPECT_TRUE(written) << ui.LastText();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  };
  auto asked_to_stay = [&] {
    const auto questions = ui.Texts("confirm");
    return std::count(questions.begin(), questions.end(), stay);
  };

  state->NoFreshData = false;  // as after a sighting recorded
  back_up({});
  ui.shown.clear();
  EXPECT_EQ(CloseQuestion(true, state->NoFreshData), "OK to  QUIT  Quillo?");
  window->MClick("SAMPLE");
  EXPECT_EQ(asked_to_stay(), 0);
  EXPECT_EQ(state->DataSetName, "SAMPLE");

  // Fresh again after the backup: asked, and No goes on with the switch.
  state->NoFreshData = false;
  ui.shown.clear();
  ui.answers = {false};
  window->MClick("SAMPLE");
  EXPECT_EQ(asked_to_stay(), 1);

  // A backup of another folder leaves the open data set's fresh data unsaved.
  state->NoFreshData = false;
  back_up(other);
  ui.shown.clear();
  ui.answers = {false};
  window->MClick("SAMPLE");
  EXPECT_EQ(asked_to_stay(), 1);
}

TEST_F(DataSetLifecycle, TheRSwitchRebuildsOnceAndOnlyAtTheFirstOpening) {
  ASSERT_TRUE(Start({"R", "x", "r"}));
  EXPECT_EQ(calls.reindexes, 1);
  window->MClick("SAMPLE");
  EXPECT_EQ(calls.reindexes, 1);
}

// The road to a rebuild without a command line: "c" typed while the program
// starts, or the splash window's Emergency button.
TEST_F(DataSetLifecycle, CTypedDuringStartUpRebuildsOnce) {
  ASSERT_TRUE(Start({}, [this] {
    EXPECT_TRUE(state->StartingUp);
    QTest::keyClick(window->MasterGrid, 'C');  // only a lower-case "c" asks
    EXPECT_FALSE(state->RebuildOnOpen);
    QTest::keyClick(window->MasterGrid, 'c');
    EXPECT_TRUE(state->RebuildOnOpen);
    // Swallowed: no Fix button moved.
    EXPECT_FALSE(window->CommentButton->isChecked());
  }));
  EXPECT_EQ(calls.reindexes, 1);
  EXPECT_FALSE(state->RebuildOnOpen);
  window->MClick("SAMPLE");
  EXPECT_EQ(calls.reindexes, 1);
}

TEST_F(DataSetLifecycle, TheSplashWindowsEmergencyButtonRebuildsAndTheCreditsTakeItBack) {
  ASSERT_TRUE(Start({}, [this] {
    TSplashForm splash;
    splash.SetRebuildRequest(&state->RebuildOnOpen);
    int credits = 0;
    splash.ShowCreditsWindow = [&credits] { ++credits; };
    splash.show();
    EXPECT_TRUE(splash.EmergencyBtn->isEnabled());
    // A double click on the picture shows the credits and asks for nothing.
    QTest::mouseDClick(splash.EagleImage, Qt::LeftButton);
    EXPECT_EQ(credits, 1);
    EXPECT_FALSE(state->RebuildOnOpen);
    EXPECT_EQ(splash.EmergencyBtn->text(), "Emergency");
    QTest::mouseClick(splash.EmergencyBtn, Qt::LeftButton);
    EXPECT_EQ(splash.EmergencyBtn->text(), "Clicked...");
    EXPECT_TRUE(state->RebuildOnOpen);
    if (const char* folder = std::getenv("QUILLO_SNAPSHOT_DIR"))
      splash.grab().save(QString(folder) + "/splash.png");
  }));
  EXPECT_EQ(calls.reindexes, 1);
}

TEST_F(DataSetLifecycle, TheFirstOpeningSetsLargeFontsFromTheScreen) {
  ASSERT_TRUE(Start());
  const int dots_per_inch = static_cast<int>(window->screen()->logicalDotsPerInch());
  EXPECT_EQ(window->Opening().ScreenDotsPerInch(), dots_per_inch);
  EXPECT_EQ(ui.LargeFonts, dots_per_inch != 96);
}

TEST_F(DataSetLifecycle, AMasterChecklistCutShortStopsTheStartAndIsKept) {
  ASSERT_GT(SightingsUnderAllKeys(), 0);
  engine::IsamStop();
  // Cut at a record boundary before the last species a sighting names.
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(data() / "MASTER.QLO", bytes));
  bytes.resize(bytes.size() / kMasterRecSize / 4 * kMasterRecSize);
  {
    std::ofstream out(data() / "MASTER.QLO", std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  EXPECT_FALSE(Start());
  bool named = false;
  for (const std::string& text : ui.Texts("info"))
    named = named || text.rfind("MASTER.QLO is damaged", 0) == 0;
  EXPECT_TRUE(named) << ui.LastText();
  window.reset();
  std::string after;
  ASSERT_TRUE(ReadWholeFile(data() / "MASTER.QLO", after));
  EXPECT_EQ(after, bytes);
}

TEST_F(DataSetLifecycle, SubfileUpdateComesBeforeTheNorthAmericaStart) {
  // A master-checklist update left its two files; the user starts in
  // North America mode.
  ChangeSettings([](OptionsRecType& options) { options.UseNA = true; });
  AppState loaded;
  loaded.ProgDir = home();
  loaded.DataDir = data();
  test::ScriptedUi quiet;
  ASSERT_TRUE(LoadMaster(loaded, quiet));
  const SpeciesNode* target = loaded.NAList.head();
  while (target && target->record.IsFamily()) target = target->next;
  ASSERT_NE(target, nullptr);
  const std::string name = target->record.english_name;
  const int16_t number = target->record.species_number;
  std::string error;
  ASSERT_TRUE(WriteSubFile(data(), {{name, 0x0006}, {"No Such Bird", 0x0001}}, &error));
  std::ofstream(data() / "REBUILD.NOW").put('\n');

  ASSERT_TRUE(Start());
  EXPECT_EQ(ui.Texts("info"),
            std::vector<std::string>{
                "Updating records --- Master Checklist update.\n\rThis could take a while."});
  EXPECT_EQ(calls.reindexes, 1);
  EXPECT_FALSE(fs::exists(data() / "REBUILD.NOW"));
  EXPECT_FALSE(fs::exists(data() / "SUBFILE.UPD"));
  EXPECT_EQ(state->ListMode, kNorthAmericaMode);
  for (const SpeciesList* list : {&state->WorldList, &state->NAList}) {
    for (const SpeciesNode* node = list->head(); node; node = node->next) {
      if (node->record.species_number == number) {
        EXPECT_EQ(node->record.checklist_bits, 0x0006);
      }
    }
  }
  // Saved into the master checklist before the update file went.
  AppState again;
  again.ProgDir = home();
  again.DataDir = data();
  ASSERT_TRUE(LoadMaster(again, quiet));
  for (const SpeciesNode* node = again.WorldList.head(); node; node = node->next) {
    if (node->record.species_number == number) {
      EXPECT_EQ(node->record.checklist_bits, 0x0006);
    }
  }
}

TEST_F(DataSetLifecycle, SwitchToAnInvalidTargetKeepsEverything) {
  ASSERT_TRUE(Start());
  fs::create_directory(home() / "EMPTY");
  int journal_written = 0;
  window->Session().JournalEmpty = [] { return false; };
  window->Session().WriteRunningJournal = [&] { ++journal_written; };
  window->MClick("EMPTY");
  EXPECT_EQ(ui.Texts("mess"), std::vector<std::string>{"No valid data set exists here."});
  EXPECT_TRUE(ui.Texts("confirm").empty());
  EXPECT_EQ(journal_written, 0);
  EXPECT_EQ(state->DataSetName, "SAMPLE");
}

// A name already taken, by a data set or by another folder, is refused once,
// in the name window, which stays open for another name.
TEST_F(DataSetLifecycle, ATakenDataSetNameIsRefusedOnceAndTheNameWindowStaysOpen) {
  ASSERT_TRUE(Start());
  fs::create_directory(home() / "ATTIC");  // a folder that is no data set
  ui.shown.clear();
  bool stayed_open = true;
  std::vector<std::string> said_while_open;
  test::WhenModalShows([&](QWidget* modal) {
    auto* form = qobject_cast<TNameForm*>(modal);
    ASSERT_NE(form, nullptr);
    for (const char* typed : {"sample", "attic"}) {
      form->PlaceEdit->clear();
      QTest::keyClicks(form->PlaceEdit, typed);
      QTest::keyClick(form->PlaceEdit, Qt::Key_Return);
      stayed_open = stayed_open && form->isVisible();
    }
    said_while_open = ui.Texts("mess");
    form->PlaceEdit->clear();
    QTest::keyClicks(form->PlaceEdit, "SPARE");
    QTest::keyClick(form->PlaceEdit, Qt::Key_Return);
  });
  ui.answers = {false};  // the copy question: nothing is made
  window->AddNewDataSet1->trigger();
  EXPECT_TRUE(stayed_open);
  EXPECT_EQ(said_while_open,
            (std::vector<std::string>{"Duplicate directory name SAMPLE",
                                      "Failed making new directory\n\r" +
                                          (home() / "ATTIC").string() + " already exists."}));
  EXPECT_EQ(ui.Texts("confirm"),
            std::vector<std::string>{"Ready to copy empty data files to SPARE\n\rOK to Continue?"});
  EXPECT_EQ(ui.Texts("mess").size(), 3u);
  EXPECT_EQ(ui.LastText(), "SPARE directory not made.");
  EXPECT_FALSE(fs::exists(home() / "SPARE"));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A new data set's master checklist is a copy of the current one's, marks
// and all; from its first question on, the main list shows none of them.
TEST_F(DataSetLifecycle, ANewDataSetShowsNoSeenMarksFromItsFirstQuestion) {
  ASSERT_TRUE(Start());
  int seen = 0;
  for (const SpeciesNode* node = state->WorldList.head(); node; node = node->next)
    seen += node->record.seen_mark == '*' ? 1 : 0;
  ASSERT_GT(seen, 0);
  ASSERT_TRUE(SaveMaster(*state, ui));  // the marks on disk, as after a session
  AddDataSet("SPARE");

  bool asked = false;
  int marked = 0;
  QStringList marked_cells;
  QString info;
  ui.on_confirm = [&](const std::string& text) {
    if (asked || text.rfind("Sighting File missing", 0) != 0) return;
    asked = true;
    for (const SpeciesNode* node = state->WorldList.head(); node; node = node->next)
      marked += node->record.seen_mark == '*' || node->record.aba_seen ? 1 : 0;
    for (int row = 0; row < window->MasterGrid->rowCount(); ++row)
      for (int column = 0; column < window->MasterGrid->columnCount(); ++column)
        if (const QTableWidgetItem* cell = window->MasterGrid->item(row, column);
            cell && cell->text().startsWith("  '"))
          marked_cells << cell->text();
    info = window->InfoPanel->text();
  };
  window->Session().NoFreshData = [] { return true; };
  ui.shown.clear();
  ui.answers = {true, false};  // make the sighting file; keep the places
  window->MClick("SPARE");
  ui.on_confirm = nullptr;
  ASSERT_TRUE(asked) << ui.LastText();
  EXPECT_EQ(state->DataSetName, "SPARE");
  EXPECT_EQ(marked, 0);
  EXPECT_TRUE(marked_cells.isEmpty()) << marked_cells.join(" | ").toStdString();
  EXPECT_EQ(info, "' = 0 seen worldwide");
  // The new data set's empty sighting file is told once.
  const auto infos = ui.Texts("info");
  EXPECT_EQ(
      std::count(infos.begin(), infos.end(), "Sighting File empty - Setting Checklist Markers "),
      1);
}

// BackUp on the menu bar and the File menu's data-set items each have a key
// of their own, which no other item or button of the window (or of the File
// menu) has; the data sets are listed sorted, whatever order their folders
// come in; and Alt with BackUp's key opens the backup window.
TEST_F(DataSetLifecycle, BackUpAndTheDataSetItemsHaveKeysOfTheirOwnAndTheDataSetsAreSorted) {
  for (const char* name : {"ZULU", "ALPHA", "MIKE", "BRAVO"}) {
    fs::create_directory(home() / name);
    for (const char* file : {"MASTER.QLO", "PLACES.QLO"})
      fs::copy_file(data() / file, home() / name / file);
  }
  std::ofstream(home() / "BUH.QLO") << "seen";  // the first-use help has its own test
  ASSERT_TRUE(Start());
  auto key_of = [](const QString& text) { return QKeySequence::mnemonic(text).toString(); };

  std::map<QString, QStringList> window_keys;  // Alt keys of the menu bar and the buttons
  for (QAction* item : window->menuBar()->actions())
    window_keys[key_of(item->text())] << item->text();
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
    if (button->window() == window.get()) window_keys[key_of(button->text())] << button->text();
  auto* backup = window->menuBar()->findChild<QAction*>("BackUp");
  ASSERT_NE(backup, nullptr);
  const QString backup_key = key_of(backup->text());
  ASSERT_FALSE(backup_key.isEmpty()) << backup->text().toStdString();
  EXPECT_EQ(window_keys[backup_key], QStringList{backup->text()})
      << window_keys[backup_key].join(" | ").toStdString();

  std::map<QString, QStringList> file_keys;
  QStringList listed;
  const auto& data_set_items = window->DataSetActions();
  for (QAction* item : window->File1->actions()) {
    if (item->isSeparator()) continue;
    file_keys[key_of(item->text())] << item->text();
    if (std::find(data_set_items.begin(), data_set_items.end(), item) == data_set_items.end())
      continue;
    QString name = item->text();
    if (name.startsWith('&')) name = name.mid(3);  // the key and a blank before the name
    listed << name;
  }
  EXPECT_EQ(listed, (QStringList{"ALPHA", "BRAVO", "MIKE", "SAMPLE", "ZULU"}));
  std::vector<QAction*> keyed(data_set_items.begin(), data_set_items.end());
  keyed.push_back(window->AddNewDataSet1);
  keyed.push_back(window->CurrentDataPreference1);
  for (QAction* item : keyed) {
    const QString key = key_of(item->text());
    EXPECT_FALSE(key.isEmpty()) << item->text().toStdString();
    if (!key.isEmpty()) {
      EXPECT_EQ(file_keys[key].size(), 1) << file_keys[key].join(" | ").toStdString();
    }
  }

  // The key, typed as the window system delivers it.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QString opened;
  test::WhenModalShows([&](QWidget* modal) {
    opened = modal->metaObject()->className();
    ui.answers = {false, true};  // no copy and paste; leave without a backup
    if (auto* form = qobject_cast<TBackupForm*>(modal))
      QTest::mouseClick(form->DoneButton, Qt::LeftButton);
    else
      modal->close();
  });
  const QKeySequence sequence = QKeySequence::mnemonic(backup->text());
  QTest::keyClick(window->windowHandle(), static_cast<Qt::Key>(sequence[0].key()),
                  sequence[0].keyboardModifiers());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 5000));
  EXPECT_EQ(opened, "quillo::TBackupForm");
  EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 5000));
}

// A new data set comes with the places of the one it was copied from (the
// sample's made-up ones): the question that offers to clear them says how
// many there are, names some and whose they are; the answer Enter gives
// (No) keeps them.
TEST_F(DataSetLifecycle, TheClearPlacesQuestionSaysWhosePlacesTheNewDataSetHolds) {
  ASSERT_TRUE(Start());
  int sites = 0;
  std::string first_site;
  for (int slot = LevelFirstSlot(1); slot <= LevelLastSlot(1); ++slot) {
    if (state->Places[slot].Empty()) continue;
    if (sites++ == 0) first_site = TrimBlanks(state->Places[slot].name);
  }
  ASSERT_GT(sites, 1);
  AddDataSet("SPARE");
  window->Session().NoFreshData = [] { return true; };
  ui.shown.clear();
  ui.answers = {true, false};  // make the sighting file; No, as Enter answers
  window->MClick("SPARE");
  ASSERT_EQ(state->DataSetName, "SPARE");
  std::string question;
  bool no_default = false;
  for (const auto& shown : ui.shown) {
    if (shown.text.find("CLEAR the Sites") == std::string::npos) continue;
    question = shown.text;
    no_default = shown.no_default;
  }
  EXPECT_TRUE(
      question.starts_with("Should I also CLEAR the Sites, Cities, and Counties Places?\n\r"))
      << question;
  EXPECT_TRUE(no_default);
  EXPECT_NE(question.find("holds " + std::to_string(sites) + " sites"), std::string::npos)
      << question;
  EXPECT_NE(question.find("\"" + first_site + "\""), std::string::npos) << question;
  EXPECT_NE(question.find("the places of the data set it was copied from"), std::string::npos)
      << question;
  int kept = 0;
  for (int slot = LevelFirstSlot(1); slot <= LevelLastSlot(1); ++slot)
    kept += state->Places[slot].Empty() ? 0 : 1;
  EXPECT_EQ(kept, sites);
}

// The guide's steps for a new data set are the ones the program takes: the
// name, the copy question, the new data set not yet open but in the File
// menu, and at its first opening the two questions the guide quotes.
TEST_F(DataSetLifecycle, TheGuidesStepsForANewDataSetAreTheOnesTheProgramTakes) {
  ASSERT_TRUE(Start());
  ui.shown.clear();
  AddDataSet("ZEPHA");
  const std::vector<std::string> copying = ui.Texts("confirm");
  EXPECT_EQ(state->DataSetName, "SAMPLE");
  bool listed = false;
  for (QAction* item : window->File1->actions()) listed = listed || item->text().contains("ZEPHA");
  EXPECT_TRUE(listed);
  window->Session().NoFreshData = [] { return true; };
  ui.shown.clear();
  ui.answers = {true, false};  // make the sighting file; keep the places
  window->MClick("ZEPHA");
  ASSERT_EQ(state->DataSetName, "ZEPHA");
  const std::vector<std::string> opening = ui.Texts("confirm");
  ASSERT_EQ(copying.size(), 1u);
  ASSERT_EQ(opening.size(), 2u);

  const std::string guide = test::GuideSection("new-data-set");
  EXPECT_NE(guide.find("File > Add New Data Set"), std::string::npos) << guide;
  EXPECT_NE(guide.find("up to 8 characters"), std::string::npos) << guide;
  EXPECT_NE(guide.find("is not opened yet"), std::string::npos) << guide;
  EXPECT_NE(guide.find(test::AsOneLine(copying[0])), std::string::npos) << copying[0];
  for (const std::string& question : opening) {
    const std::string first_line = question.substr(0, question.find("\n\r"));
    EXPECT_NE(guide.find(first_line), std::string::npos) << first_line;
  }
  // The message before the first question, its lines run on.
  const auto before = std::find_if(ui.shown.begin(), ui.shown.end(), [](const auto& shown) {
    return shown.text.starts_with("If this is a new data set");
  });
  ASSERT_NE(before, ui.shown.end());
  const std::string told = std::regex_replace(before->text, std::regex("\\s+"), " ");
  EXPECT_NE(guide.find(told), std::string::npos) << told;
}

// A name typed in small letters: the question says how it will be written,
// and No makes nothing and says so, each in the guide's words.
TEST_F(DataSetLifecycle, TheGuideQuotesTheQuestionOfANameInSmallLettersAndItsNo) {
  ASSERT_TRUE(Start());
  test::WhenModalShows([](QWidget* modal) {
    auto* form = qobject_cast<TNameForm*>(modal);
    ASSERT_NE(form, nullptr);
    QTest::keyClicks(form->PlaceEdit, "zepha");
    QTest::keyClick(form->PlaceEdit, Qt::Key_Return);
  });
  ui.shown.clear();
  ui.answers = {false};
  window->AddNewDataSet1->trigger();
  EXPECT_FALSE(fs::exists(home() / "ZEPHA"));
  ASSERT_EQ(ui.shown.size(), 2u) << ui.LastText();
  EXPECT_TRUE(ui.shown[0].text.starts_with("The data set will be named ZEPHA")) << ui.shown[0].text;
  const std::string guide = test::GuideSection("new-data-set");
  for (const auto& shown : ui.shown) {
    EXPECT_EQ(shown.work, "new-data-set") << shown.text;
    for (size_t from = 0, to; from < shown.text.size(); from = to + 2) {
      to = std::min(shown.text.find("\n\r", from), shown.text.size());
      const std::string line = shown.text.substr(from, to - from);
      EXPECT_NE(guide.find(line), std::string::npos) << line;
    }
  }
}

// The start after a conversion opens the data set that was converted, also
// when another data set starts up as a rule; the start after that goes by
// the rule again.
TEST_F(DataSetLifecycle, TheStartAfterAConversionOpensTheConvertedDataSetOnce) {
  ASSERT_TRUE(Start());
  AddDataSet("OLDSET");
  window->Session().NoFreshData = [] { return true; };
  ui.answers = {true, false};  // make the sighting file; keep the places
  window->MClick("OLDSET");
  ASSERT_EQ(state->DataSetName, "OLDSET");
  ASSERT_EQ(state->Options.DirPref, "SAMPLE");
  ui.answers = {true};  // into the current data set
  std::vector<std::string> arguments;
  ASSERT_TRUE(
      ImportVersion5Data(*state, ui, home() / "lifton",
                         [&arguments](const fs::path&, const std::vector<std::string>& given) {
                           arguments = given;
                           return std::string();
                         },
                         {}));
  ASSERT_EQ(arguments.size(), 3u);
  EXPECT_EQ(arguments[2], "--from-quillo");
  EXPECT_NE(ui.LastText().find("it opens OLDSET then."), std::string::npos) << ui.LastText();
  window.reset();
  engine::IsamStop();

  ASSERT_TRUE(Start());
  EXPECT_EQ(state->DataSetName, "OLDSET");
  EXPECT_EQ(state->Options.DirPref, "SAMPLE");
  test::CloseMainWindow(window, ui);
  ASSERT_TRUE(Start());
  EXPECT_EQ(state->DataSetName, "SAMPLE");
}

// A data set without a sighting file, opened after Quillo was ended
// improperly: the marks are set once for the new, empty sighting file, and
// that it is empty is told once.
TEST_F(DataSetLifecycle, AnEmptySightingFileIsToldOnceAfterAnImproperEnd) {
  for (const char* file : {"SIGHTING.DAT", "SIGHTING.IX"}) fs::remove(data() / file);
  ChangeSettings([](OptionsRecType& options) { options.ProperExit = false; });
  ui.answers = {true, false};  // make the sighting file; keep the places
  ASSERT_TRUE(Start());
  // Told in the opening's one message.
  const auto infos = ui.Texts("info");
  EXPECT_EQ(std::count_if(infos.begin(), infos.end(),
                          [](const std::string& text) {
                            return text.find("Sighting File empty - Setting Checklist Markers") !=
                                   std::string::npos;
                          }),
            1);
  EXPECT_NE(infos.back().find("improperly terminated"), std::string::npos) << infos.back();
  EXPECT_TRUE(fs::exists(data() / "SIGHTING.DAT"));
}

// A conversion stopped while it built its files is undone when the data set
// is switched to, before its places and master are read.
TEST_F(DataSetLifecycle, ASwitchUndoesAConversionLeftWhileStaging) {
  ASSERT_TRUE(Start());
  fs::create_directory(data() / kLiftStagingFolder);
  test::WriteBytes(data() / kLiftStagingFolder / "PLACES.QLO", "half");
  test::WriteBytes(data() / kLiftMarker, "STAGING\n");
  window->MClick("SAMPLE");
  EXPECT_TRUE(ui.Texts("mess").empty()) << ui.LastText();
  EXPECT_FALSE(fs::exists(data() / kLiftMarker));
  EXPECT_FALSE(fs::exists(data() / kLiftStagingFolder));
  EXPECT_EQ(state->DataSetName, "SAMPLE");
}

TEST_F(DataSetLifecycle, TheFourCloseQuestions) {
  EXPECT_EQ(CloseQuestion(false, true), "There is a Journal. Do you still want to QUIT Quillo?");
  EXPECT_EQ(CloseQuestion(false, false),
            "Doing a backup is easy! (Select Utils/Backup Data)\n\rThere is a Journal. Do you "
            "still want to QUIT Quillo?");
  EXPECT_EQ(CloseQuestion(true, true), "OK to  QUIT  Quillo?");
  EXPECT_EQ(CloseQuestion(true, false),
            "Doing a backup is easy! (Select Utils/Backup Data)\n\rOK to  QUIT  Quillo?");

  ASSERT_TRUE(Start());
  bool stream = true;
  int cleared = 0;
  int written = 0;
  window->Session().StreamInMemory = [&] { return stream; };
  window->Session().ClearStream = [&] { ++cleared; };
  window->Session().WriteRunningJournal = [&] { ++written; };
  window->Session().NoFreshData = [] { return false; };
  // No to the stream question keeps the program and asks nothing more.
  ui.answers = {false};
  EXPECT_FALSE(window->close());
  EXPECT_EQ(ui.Texts("confirm").size(), 1u);
  // No to the quit question: nothing changes either.
  ui.answers = {true, false};
  EXPECT_FALSE(window->close());
  EXPECT_FALSE(Settings().ProperExit);
  EXPECT_EQ(cleared + written, 0);
  ui.shown.clear();
  ui.answers = {true, true};
  EXPECT_TRUE(window->close());
  EXPECT_EQ(ui.Texts("confirm").back(), CloseQuestion(true, false));
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(written, 1);
  EXPECT_TRUE(Settings().ProperExit);
}

TEST_F(DataSetLifecycle, AProcessKilledWhileAddingLosesNothingAtTheNextStart) {
  const int64_t before = SightingsUnderAllKeys();
  // A child adds two sightings with their keys and dies with the file open.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    engine::IsamStop();
    if (engine::IsamStart(0, 24) == 0) _exit(2);
    test::ScriptedUi quiet;
    SightingFile file(quiet, (data() / "SIGHTING").string());
    if (!file.OpenSF()) _exit(3);
    for (int i = 0; i < 2; ++i) {
      SightingRecType record;
      record.species = 10;
      record.place = 1;
      record.date = 760101 + i;
      uint8_t bytes[kSightingRecSize];
      PackSighting(record, bytes);
      int32_t ref = 0;
      engine::AddRec(file.SightFile(), ref, bytes);
      for (int key = 1; key <= 3; ++key) {
        std::string text;
        BuildSightingKey(record, key, text);
        engine::AddKey(file.SightFile(), key, ref, text);
      }
      if (!engine::IsamOK) _exit(4);
    }
    raise(SIGKILL);
    _exit(5);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  ChangeSettings([](OptionsRecType& options) { options.ProperExit = false; });

  ASSERT_TRUE(Start());
  // The one message names the work that was under way (the sighting file
  // open for changes) and what became of it; the indexes are rebuilt
  // without a question.
  EXPECT_TRUE(ui.Texts("confirm").empty()) << ui.Texts("confirm").front();
  EXPECT_EQ(ui.Texts("info"),
            (std::vector<std::string>{
                "Quillo was improperly terminated when last used.\n\rThe sighting file " +
                (data() / "SIGHTING.DAT").string() +
                " was open for changes when Quillo stopped: every change written to it is "
                "kept.\n\rThe sighting file's indexes were rebuilt.\n\rPower off only after "
                "exiting Quillo with File/Exit."}));
  EXPECT_EQ(SightingsUnderAllKeys(), before + 2);
}

TEST_F(DataSetLifecycle, AnIndexCutInHalfIsRebuiltAndEverySightingFound) {
  const int64_t before = SightingsUnderAllKeys();
  ASSERT_GT(before, 0);
  const fs::path index = data() / "SIGHTING.IX";
  fs::resize_file(index, fs::file_size(index) / 2);
  ui.answers = {true};
  ASSERT_TRUE(Start());
  ASSERT_FALSE(ui.Texts("confirm").empty());
  EXPECT_EQ(ui.Texts("confirm").front(), "Damaged Sighting File - OK to rebuild?");
  EXPECT_EQ(SightingsUnderAllKeys(), before);
}

// The first sighting's species changed behind its index's back: the file
// opens, and only a walk of the whole file finds the entry that no longer
// matches. Every opening makes that walk, after a proper exit as after an
// improper one, and repairs what it finds.
void ChangeFirstSpeciesBehindTheIndex(const fs::path& data_file) {
  std::fstream file(data_file, std::ios::in | std::ios::out | std::ios::binary);
  char species = 0;
  file.seekg(kSightingRecSize + 4);
  file.get(species);
  file.seekp(kSightingRecSize + 4);
  file.put(static_cast<char>(species + 1));
}

TEST_F(DataSetLifecycle, AfterAProperExitTooTheSightingFileIsCheckedWholeAndRepaired) {
  const int64_t before = SightingsUnderAllKeys();
  ChangeFirstSpeciesBehindTheIndex(data() / "SIGHTING.DAT");
  ui.answers = {true};
  ASSERT_TRUE(Start());
  EXPECT_EQ(ui.Texts("confirm"),
            std::vector<std::string>{"Damaged Sighting File - OK to rebuild?"});
  const std::vector<std::string> info = ui.Texts("info");
  ASSERT_FALSE(info.empty());
  EXPECT_NE(info.front().find("does not pass its check: The species index of " +
                              (data() / "SIGHTING.IX").string()),
            std::string::npos)
      << info.front();
  EXPECT_EQ(calls.reindexes, 1);
  EXPECT_EQ(calls.rebuilds, 0);
  EXPECT_EQ(SightingsUnderAllKeys(), before);
}

TEST_F(DataSetLifecycle, AfterAProperExitASoundSightingFileOpensWithoutAWord) {
  ASSERT_TRUE(Start());
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
  EXPECT_EQ(calls.reindexes + calls.rebuilds, 0);
}

TEST_F(DataSetLifecycle, AfterAnImproperExitTheSightingFileIsCheckedWholeAndRepaired) {
  const int64_t before = SightingsUnderAllKeys();
  ChangeFirstSpeciesBehindTheIndex(data() / "SIGHTING.DAT");
  ChangeSettings([](OptionsRecType& options) { options.ProperExit = false; });
  ASSERT_TRUE(Start());
  // The improper end already says the files are rebuilt: what the check
  // finds is repaired without a question and without calling it damage.
  // (The species the record was given is not in the master checklist, which
  // the marks' count reports after.)
  EXPECT_TRUE(ui.Texts("confirm").empty()) << ui.Texts("confirm").front();
  const std::vector<std::string> info = ui.Texts("info");
  ASSERT_GE(info.size(), 1u);
  EXPECT_EQ(info.back(),
            "Quillo was improperly terminated when last used.\n\rThe sighting file's indexes "
            "were rebuilt.\n\rThe sighting file was checked, and the seen and checklist marks "
            "were set again from your sightings.\n\rPower off only after exiting Quillo with "
            "File/Exit.");
  for (const std::string& text : info)
    EXPECT_EQ(text.find("does not pass its check"), std::string::npos) << text;
  EXPECT_EQ(calls.reindexes, 1);
  EXPECT_EQ(calls.rebuilds, 0);
  EXPECT_EQ(SightingsUnderAllKeys(), before);
}

TEST_F(DataSetLifecycle, ImportWithoutTheConverterSaysSoAndStays) {
  ASSERT_TRUE(Start());
  ui.answers = {true};
  EXPECT_FALSE(ImportVersion5Data(*state, ui, {}, {}, {}));
  EXPECT_NE(ui.LastText().find("not installed"), std::string::npos);
  EXPECT_FALSE(state->CloseWithoutQuestions);

  std::vector<std::string> seen;
  ui.answers = {true};
  EXPECT_TRUE(ImportVersion5Data(*state, ui, home() / "lifton",
                                 [&](const fs::path&, const std::vector<std::string>& arguments) {
                                   seen = arguments;
                                   return std::string();
                                 },
                                 {}));
  // The converter waits for this quillo to let go of the data set.
  EXPECT_EQ(seen, (std::vector<std::string>{home().string(), data().string(), "--from-quillo"}));
  EXPECT_TRUE(Settings().ProperExit);
}

// The converter may work on the data set as soon as it starts: the places
// changed in this run and the settings are written before, and a start that
// fails leaves the run marked as still going.
TEST_F(DataSetLifecycle, ImportWritesEverythingBeforeTheConverterStarts) {
  ASSERT_TRUE(Start());
  state->Places[1].name = "Renamed pond";
  state->PlacesChanged = true;
  ui.answers = {true};
  std::string places_at_start;
  bool proper_exit_at_start = false;
  EXPECT_FALSE(ImportVersion5Data(*state, ui, home() / "lifton",
                                  [&](const fs::path&, const std::vector<std::string>&) {
                                    PlaceTableType places;
                                    PlacesFromBytes(test::ReadBytes(data() / "PLACES.QLO"), places);
                                    places_at_start = places[1].name;
                                    proper_exit_at_start = Settings().ProperExit;
                                    return std::string("refused");
                                  },
                                  {}));
  EXPECT_EQ(places_at_start, "Renamed pond");
  EXPECT_TRUE(proper_exit_at_start);
  EXPECT_FALSE(Settings().ProperExit);
  EXPECT_FALSE(state->CloseWithoutQuestions);
  EXPECT_NE(ui.LastText().find("Nothing was imported"), std::string::npos) << ui.LastText();
}

// The import hands the folders to the real converter, here run without its
// window on a hand-made version 5 set; the next start opens the lifted set
// without a message, and a set the converter holds is refused.
TEST_F(DataSetLifecycle, ImportedVersion5DataOpensAtTheNextStart) {
  const fs::path old_dir = dir / "OLD5";
  test::WriteVersion5Set(old_dir, 25);
  fs::copy_file(data() / "MASTER.QLO", old_dir / "MASTER.QLO",
                fs::copy_options::overwrite_existing);
  // The sample's own places in the older 27-byte slots.
  PlaceTableType places;
  PlacesFromBytes(test::ReadBytes(data() / "PLACES.QLO"), places);
  std::string old_places;
  for (int slot = 1; slot <= kPlaceSlots; ++slot)
    old_places += test::OldPlaceBytes({places[slot].place_number, places[slot].note_number,
                                       places[slot].name, places[slot].parent});
  test::WriteBytes(old_dir / "PLACES.QLO", old_places);
  ASSERT_TRUE(Start());
  ui.answers = {true};
  // The converter waits until this quillo has let go of the data set.
  QProcess converter;
  ASSERT_TRUE(ImportVersion5Data(
      *state, ui, LIFTON_PROGRAM,
      [&](const fs::path& program, const std::vector<std::string>& arguments) {
        // The headless run takes the old folder after the two folders, and
        // quillo's own options after it.
        QStringList list{"--headless"};
        for (size_t k = 0; k < arguments.size(); ++k) {
          if (k == 2) list << QString::fromStdString(old_dir.string()) << "--quantities";
          list << QString::fromStdString(arguments[k]);
        }
        converter.start(QString::fromStdString(program.string()), list);
        return converter.waitForStarted() ? std::string() : std::string("not started");
      },
      {}));
  window.reset();
  engine::IsamStop();
  ASSERT_TRUE(converter.waitForFinished(60000));
  EXPECT_EQ(converter.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(converter.exitCode(), 0) << converter.readAllStandardError().toStdString();

  ui.shown.clear();
  ASSERT_TRUE(Start());
  EXPECT_TRUE(ui.Texts("mess").empty()) << ui.LastText();
  EXPECT_TRUE(ui.Texts("info").empty()) << ui.LastText();
  EXPECT_TRUE(ui.Texts("attention").empty()) << ui.LastText();
  EXPECT_EQ(SightingsUnderAllKeys(), 25);
  EXPECT_TRUE(fs::exists(data() / "LIFTON.OLD" / "SIGHTING.DAT"));
  window.reset();
  engine::IsamStop();

  DataSetLock lock(DataSetProgram::kConverter);
  ASSERT_TRUE(lock.Acquire(data()));
  ui.shown.clear();
  EXPECT_FALSE(Start());
  ASSERT_FALSE(ui.Texts("info").empty());
  EXPECT_NE(ui.Texts("info").back().find("is open in the converter"), std::string::npos);
}

// The sample's own places as a version 5 set keeps them (2350 slots of 27
// bytes), or as a version 4 set would have held them: one 27-byte record a
// place, each level numbered from its first version 4 number and holding at
// most 80 places (20 continents), the nations that other places link to
// kept first.
std::string OldPlacesOfTheSample(const fs::path& data_dir, bool version4) {
  PlaceTableType places;
  PlacesFromBytes(test::ReadBytes(data_dir / "PLACES.QLO"), places);
  std::string old_places;
  if (!version4) {
    for (int slot = 1; slot <= kPlaceSlots; ++slot)
      old_places += test::OldPlaceBytes({places[slot].place_number, places[slot].note_number,
                                         places[slot].name, places[slot].parent});
    return old_places;
  }
  constexpr int kLevels = 6;
  std::vector<int> by_level[kLevels];
  std::set<int> parents;
  for (int slot = 1; slot <= kPlaceSlots; ++slot) {
    const int number = places[slot].place_number;
    if (number <= 0) continue;
    by_level[std::min((number - 1) / 450, kLevels - 1)].push_back(slot);
    if (number <= 1800) parents.insert(places[slot].parent);
  }
  std::stable_partition(by_level[4].begin(), by_level[4].end(),
                        [&](int slot) { return parents.count(places[slot].place_number) > 0; });
  std::map<int, int> version4_number;  // by the sample's number
  for (int level = 0; level < kLevels; ++level) {
    const int room = level == kLevels - 1 ? 20 : 80;
    for (int k = 0; k < std::min<int>(room, by_level[level].size()); ++k)
      version4_number[places[by_level[level][k]].place_number] = level * 80 + k + 1;
  }
  std::map<int, std::string> records;
  for (int slot = 1; slot <= kPlaceSlots; ++slot) {
    const auto number = version4_number.find(places[slot].place_number);
    if (places[slot].place_number <= 0 || number == version4_number.end()) continue;
    const auto parent = version4_number.find(places[slot].parent);
    records[number->second] = test::OldPlaceBytes(
        {static_cast<int16_t>(number->second), places[slot].note_number, places[slot].name,
         static_cast<int16_t>(parent == version4_number.end() ? 0 : parent->second)});
  }
  for (const auto& [number, bytes] : records) old_places += bytes;
  return old_places;
}

// File > Import Version 4/5 Data from the real menu: quillo finds lifton in
// its program folder, starts it with the two folders and closes. The child's
// window is worked by its script: the old folder is chosen, comment numbers
// become quantities, and the question before overwriting is answered Yes.
// The converter's log once it has ended.
std::string ImportFromTheMenu(TQloMain& window, const fs::path& work, const fs::path& old_dir) {
  const fs::path script = work / "lifton.script";
  const fs::path log = work / "lifton.log";
  {
    std::ofstream out(script);
    out << "folder " << old_dir.string() << "\nquantities\nremove\n"
        << "answer yes Your selected Version 6 folder\nlog " << log.string() << "\n";
  }
  ::setenv(lifton::kScriptVariable, script.c_str(), 1);
  QAction* item = window.findChild<QAction*>("ImportVersion5Data");
  EXPECT_TRUE(item && item->isEnabled());
  if (item) item->trigger();
  ::unsetenv(lifton::kScriptVariable);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 5000))  // the close asked for
      << "quillo did not close";
  EXPECT_FALSE(window.isVisible());
  return log.string();
}

// Waits for the converter to write its result and let go of the data set.
std::string WaitForTheConverter(const fs::path& log, const fs::path& data_dir) {
  for (int waited = 0; waited < 600; ++waited) {
    const std::string text = test::ReadBytes(log);
    if (text.find("\nresult ") != std::string::npos || text.rfind("result ", 0) == 0) {
      if (!DataSetBeingLifted(data_dir)) return text;
    }
    QTest::qWait(50);
  }
  return test::ReadBytes(log) + "\n(the converter did not end within 30 s)";
}

class ImportFromTheFileMenu : public DataSetLifecycle,
                              public ::testing::WithParamInterface<bool> {};

// A hand-made version 4 or version 5 data set, converted from the real menu
// item by the real lifton and its window in a child process, opens at the
// next start without a message and with every sighting under every key.
TEST_P(ImportFromTheFileMenu, ConvertsAnOldSetThatOpensAtTheNextStart) {
  const bool version4 = GetParam();
  const fs::path old_dir = dir / (version4 ? "OLD4" : "OLD5");
  test::WriteVersion5Set(old_dir, 25);
  fs::copy_file(data() / "MASTER.QLO", old_dir / "MASTER.QLO",
                fs::copy_options::overwrite_existing);
  test::WriteBytes(old_dir / "PLACES.QLO", OldPlacesOfTheSample(data(), version4));
  ASSERT_TRUE(Start());
  // Found where the build puts it: beside quillo, not in the program folder.
  state->ProgramFileFolder = QUILLO_PROGRAM_FOLDER;
  ASSERT_FALSE(fs::exists(home() / file_names::kConverterProgram));
  ui.answers = {true};
  const std::string log = ImportFromTheMenu(*window, dir.path(), old_dir);
  // Quillo says what happens next, not that anything is done.
  EXPECT_EQ(ui.LastText(),
            "Quillo now closes so that the converter can write the data set SAMPLE.\n\rThe "
            "converter starts: click Start in its window and choose the Version 4 or 5 data set "
            "to bring in.\n\rStart Quillo again once the converter says \"Conversion done.\": it "
            "opens SAMPLE then.");
  window.reset();
  engine::IsamStop();
  const std::string converter = WaitForTheConverter(log, data());
  EXPECT_NE(converter.find("result done"), std::string::npos) << converter;
  // The question before the sightings go names the data set, what replaces
  // it and where the replaced files are kept.
  EXPECT_NE(converter.find("confirm-yes Your selected Version 6 folder might have data.  " +
                           data().string() + " is the data set Quillo had open"),
            std::string::npos)
      << converter;
  EXPECT_NE(converter.find("replaced by those of " + old_dir.string() +
                           ".  The files replaced are kept in " + data().string() +
                           "/LIFTON.OLD.  Are you sure"),
            std::string::npos)
      << converter;
  EXPECT_EQ(converter.find("Version 4 data set.") != std::string::npos, version4) << converter;
  // The distribution window's box was ticked. "0 seen", whose number cannot
  // be a quantity, is listed once in that window: the conversion neither
  // reports it again nor asks about it.
  EXPECT_EQ(converter.find("invalid quantity"), std::string::npos) << converter;
  EXPECT_EQ(converter.find("Converting quantity to 1"), std::string::npos) << converter;

  ui.shown.clear();
  ASSERT_TRUE(Start());
  EXPECT_TRUE(ui.Texts("mess").empty()) << ui.LastText();
  EXPECT_TRUE(ui.Texts("info").empty()) << ui.LastText();
  EXPECT_TRUE(ui.Texts("attention").empty()) << ui.LastText();
  EXPECT_EQ(SightingsUnderAllKeys(), 25);
  EXPECT_TRUE(fs::exists(data() / kLiftKeptFolder / "SIGHTING.DAT"));
  EXPECT_TRUE(fs::exists(data() / "REPORTS.STO"));
  EXPECT_TRUE(fs::exists(data() / "LISTINGS.STO"));
}

INSTANTIATE_TEST_SUITE_P(Versions, ImportFromTheFileMenu, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Version4" : "Version5");
                         });

// The real converter without its window, on the data set `data_dir` with
// the old set `old_dir`; with `kill_after_step`, killed as kill -9 would
// after its n-th staged file or move. The exit status, or -signal.
int RunLifton(const fs::path& home, const fs::path& data_dir, const fs::path& old_dir,
              int kill_after_step = 0) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (kill_after_step > 0)
      ::setenv("QUILLO_LIFTON_KILL_AFTER_STEP", std::to_string(kill_after_step).c_str(), 1);
    ::freopen("/dev/null", "w", stderr);
    ::execl(LIFTON_PROGRAM, "lifton", "--headless", home.c_str(), data_dir.c_str(), old_dir.c_str(),
            "--quantities", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// A version 5 set of 25 sightings on the sample's master and places.
fs::path WriteOldSetOfTheSample(const fs::path& dir, const fs::path& data_dir) {
  const fs::path old_dir = dir / "OLD5";
  test::WriteVersion5Set(old_dir, 25);
  fs::copy_file(data_dir / "MASTER.QLO", old_dir / "MASTER.QLO",
                fs::copy_options::overwrite_existing);
  test::WriteBytes(old_dir / "PLACES.QLO", OldPlacesOfTheSample(data_dir, false));
  return old_dir;
}

// The converter killed at each of its steps, from the first staged file to
// the last move (MASTER.QLO moved out and the new one not yet in among
// them): the next start of quillo finds the data set, however few of its
// files are in place, and opens it with the sightings of before or those of
// the old set, saying in one message which. A run stopped after its last
// move, with only the empty staging folder left, opens without a word.
TEST_F(DataSetLifecycle, ALiftKilledAtAnyStepOpensAtTheNextStart) {
  const fs::path old_dir = WriteOldSetOfTheSample(dir.path(), data());
  const int64_t before = SightingsUnderAllKeys();
  engine::IsamStop();
  fs::copy(home(), dir / "pristine", fs::copy_options::recursive);
  const std::string undone = "The conversion of the data set " + data().string() +
                             " by the converter was stopped before it changed anything.\n\rThe "
                             "data set is as it was before the conversion; the files the "
                             "converter had begun to build were removed.";
  const std::string finished =
      "A data-set conversion that was stopped has been completed.\n\rThe replaced files are "
      "kept in " +
      (data() / kLiftKeptFolder).string();
  bool master_was_out = false;
  int step = 1;
  for (;; ++step) {
    SCOPED_TRACE(step);
    window.reset();
    engine::IsamStop();
    fs::remove_all(home());
    fs::copy(dir / "pristine", home(), fs::copy_options::recursive);
    const int status = RunLifton(home(), data(), old_dir, step);
    if (status == 0) break;  // the run has fewer steps
    ASSERT_EQ(status, -SIGKILL);
    const bool swapping = test::ReadBytes(data() / kLiftMarker).rfind("SWAPPING", 0) == 0;
    master_was_out = master_was_out || !fs::exists(data() / "MASTER.QLO");
    ui.shown.clear();
    ASSERT_TRUE(Start()) << ui.LastText();
    ASSERT_EQ(ui.shown.size(), 1u) << ui.LastText();
    EXPECT_EQ(ui.shown[0].kind, "info");
    EXPECT_EQ(ui.shown[0].text, swapping ? finished : undone);
    EXPECT_EQ(SightingsUnderAllKeys(), swapping ? 25 : before);
    EXPECT_FALSE(fs::exists(data() / kLiftMarker));
    EXPECT_FALSE(fs::exists(data() / kLiftStagingFolder));
    EXPECT_EQ(fs::exists(data() / kLiftKeptFolder / "SIGHTING.DAT"), swapping);
    if (HasFailure()) return;
  }
  EXPECT_GT(step, 10);
  EXPECT_TRUE(master_was_out);
  fs::create_directory(data() / kLiftStagingFolder);
  ui.shown.clear();
  ASSERT_TRUE(Start());
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
  EXPECT_FALSE(fs::exists(data() / kLiftStagingFolder));
  EXPECT_EQ(SightingsUnderAllKeys(), 25);
}

// The old set's field notes come over at the first opening after the lift,
// before the note editor is ever used: their numbers stay those its
// sightings name.
TEST_F(DataSetLifecycle, TheOldFieldNotesComeOverAtTheFirstOpening) {
  const fs::path old_dir = WriteOldSetOfTheSample(dir.path(), data());
  std::string notes;
  for (const char* line : {"", "Seen at dawn", "Heard only"}) {
    std::string record(1220, '\0');
    for (int i = 0; i < 20; ++i) record[61 * i + 1] = '\xff';
    record[0] = static_cast<char>(std::strlen(line));
    record.replace(1, std::strlen(line), line);
    notes += record;
  }
  test::WriteBytes(old_dir / "FLDNOTES.QLO", notes);
  ASSERT_EQ(RunLifton(home(), data(), old_dir), 0);
  ASSERT_TRUE(fs::exists(data() / "FLDNOTES.QLO"));
  ui.shown.clear();
  ASSERT_TRUE(Start()) << ui.LastText();
  EXPECT_EQ(ui.Texts("mess"),
            (std::vector<std::string>{"It's time to convert your old Field Note file",
                                      "Old Note file saved as OLDNOTES.QLO"}));
  EXPECT_FALSE(fs::exists(data() / "FLDNOTES.QLO"));
  EXPECT_TRUE(fs::exists(data() / "OLDNOTES.QLO"));
  NoteFile file(ui, data());
  ASSERT_TRUE(file.OpenNoteFile());
  for (const auto& [number, text] : {std::pair{1, "Seen at dawn"}, std::pair{2, "Heard only"}}) {
    NoteRecType note;
    uint16_t lines = 0;
    ASSERT_TRUE(file.ReadFieldNote(note, number, lines)) << number;
    EXPECT_EQ(note.lines[0], text);
  }
  file.CloseNoteFile();
}

// A backup holding every file of `folder` (not its subfolders), each under
// its own name.
void BackUpFiles(const fs::path& folder, const fs::path& archive) {
  std::vector<ArchiveSource> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back({entry.path(), entry.path().filename().string()});
  ArchiveWriter writer;
  std::string error;
  ASSERT_TRUE(writer.Create(archive, 1, &error) && writer.Add(files, &error) &&
              writer.Close(&error))
      << error;
}

// What a restore hands back: every file the launcher saw, and how it
// offered to go on once the restorer had ended.
struct LauncherEnd {
  std::string ready_text;  // the launcher's first line as it came up, in UTF-8
  bool finished = false;
  bool start_enabled = true;
  std::string close_caption;
  bool close_default = false;
  std::string wait_text;
};

// Utilities > Restore Data from the real menu: the launcher's Start is
// clicked, and once the restorer has ended, Enter is pressed. Then quillo
// closes or not, as `closes` says.
LauncherEnd RestoreFromTheMenu(TQloMain& window, bool closes = true) {
  LauncherEnd end;
  bool started = false;
  QTimer drive;
  drive.setInterval(50);
  QObject::connect(&drive, &QTimer::timeout, [&] {
    auto* form = qobject_cast<TSpawnForm*>(QApplication::activeModalWidget());
    if (!form) return;
    if (!started) {
      started = true;
      end.ready_text = form->SpawnLabel->text().toStdString();
      QTest::mouseClick(form->StartBtn, Qt::LeftButton);
      return;
    }
    if (form->Running()) return;
    drive.stop();
    end.finished = form->Finished();
    end.start_enabled = form->StartBtn->isEnabled();
    end.close_caption = form->CancelBtn->text().toStdString();
    end.close_default = form->CancelBtn->isDefault();
    end.wait_text = form->WaitLabel->text().toStdString();
    QTest::keyClick(form, Qt::Key_Return);
    if (form->isVisible()) form->CancelBtn->click();  // Enter did not close it
  });
  drive.start();
  QAction* item = window.findChild<QAction*>("RestoreDataFromDiskette1");
  EXPECT_TRUE(item && item->isEnabled());
  if (item) item->trigger();  // returns when the launcher has closed
  drive.stop();
  if (closes) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 5000))  // the close asked for
        << "quillo did not close";
  } else {
    QCoreApplication::processEvents();  // a close asked for would be on its way
    EXPECT_TRUE(window.isVisible()) << "quillo closed";
  }
  return end;
}

// For the life of the object, the restorer that quillo starts works its
// window by a script: `backup` chosen, `answer` to each question (the first
// asks whether to restore at all), and, when given, the folder `to` chosen
// in its tree instead of the one it was started on, and any `more` lines of
// its script (a "stop" that kills it part way). It finds the program
// folder `home` as quillo does, and keeps its one-copy lock in a folder of
// its own, so that a restorer of another test running meanwhile is no copy
// of it.
class ScriptedRestorer {
 public:
  ScriptedRestorer(const fs::path& dir, const fs::path& home, const fs::path& backup,
                   const char* answer, const fs::path& to = {}, const std::string& more = {})
      : script_(dir / "restorer.script"), log_(dir / "restorer.log") {
    std::ofstream script(script_);
    if (!to.empty()) script << "to " << to.string() << "\n";
    if (!more.empty()) script << more << "\n";
    script << "source " << backup.string() << "\nanswer " << answer << "\nlog " << log_.string()
           << "\n";
    const fs::path runtime = dir / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    if (const char* before = std::getenv("XDG_RUNTIME_DIR")) runtime_before_ = before;
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("QUILLO_HOME", home.c_str(), 1);
    ::setenv(kRestorerScriptVariable, script_.c_str(), 1);
  }
  ~ScriptedRestorer() {
    ::unsetenv(kRestorerScriptVariable);
    ::unsetenv("QUILLO_HOME");
    if (runtime_before_) {
      ::setenv("XDG_RUNTIME_DIR", runtime_before_->c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
  }
  // What the restorer's window was told and did.
  std::string Log() const { return test::ReadBytes(log_); }

 private:
  fs::path script_, log_;
  std::optional<std::string> runtime_before_;
};

// The restorer killed in its busy window while it reads the backup: quillo
// puts right what it left (the files read so far), finds its data set as it
// was, says so in one message, and goes on with it: no closing, no second
// start needed.
TEST_F(DataSetLifecycle, ARestorerKilledWhileItReadsTheBackupLeavesQuilloGoingOn) {
  const fs::path backup = dir / "SAMPLE.QLZ";
  ASSERT_NO_FATAL_FAILURE(BackUpFiles(data(), backup));
  test::WriteBytes(data() / "FIELD NOTES.TXT", "changed after the backup");
  engine::IsamStop();
  // Each file of the data set, as quillo has it open.
  auto files = [this] {
    std::map<std::string, std::string> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(data()))
      if (entry.is_regular_file())
        found[entry.path().filename().string()] = test::ReadBytes(entry.path());
    return found;
  };

  LauncherEnd end;
  std::string restorer;
  std::map<std::string, std::string> before;
  {
    ScriptedRestorer scripted(dir.path(), home(), backup, "yes", {}, "stop extracting 3");
    ASSERT_TRUE(Start());
    state->ProgramFileFolder = QUILLO_PROGRAM_FOLDER;
    before = files();
    ui.shown.clear();
    end = RestoreFromTheMenu(*window, false);
    restorer = scripted.Log();
  }
  EXPECT_EQ(restorer.find("result"), std::string::npos) << restorer;  // it never said
  EXPECT_TRUE(end.finished);
  EXPECT_TRUE(end.start_enabled);
  EXPECT_EQ(end.close_caption, "&Quit");
  EXPECT_EQ(end.wait_text, "Nothing was restored: the data set is as it was.");
  ASSERT_EQ(ui.shown.size(), 1u) << ui.LastText();
  EXPECT_EQ(ui.Texts("mess"),
            std::vector<std::string>{
                "The restore program was stopped before it finished.\n\rThe restore of " +
                data().string() + " from the backup file " + backup.string() +
                " was cut short while the backup was being read.\n\rNothing in the data set was "
                "changed; the files read so far were removed.\n\rQuillo goes on with the data "
                "set " +
                data().string() + "."});
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(state->CloseWithoutQuestions);
  EXPECT_FALSE(fs::exists(data() / file_names::kRestoreStaging));
  const std::map<std::string, std::string> after = files();
  EXPECT_TRUE(after == before);
  for (const auto& [name, bytes] : before) {
    auto found = after.find(name);
    EXPECT_TRUE(found != after.end() && found->second == bytes) << name;
  }
}

// The restore road from the menu, on the programs as the build lays them
// out: quillo starts the restorer built beside it on the data set and waits
// while the restorer's window, worked by its script, restores a backup made
// before the data set changed. Then the launcher offers only closing, and
// closing it closes quillo without writing to the restored data set; the
// next start rebuilds the indexes and says that it does so after a restore.
TEST_F(DataSetLifecycle, RestoreFromTheMenuRunsTheRestorerBesideQuillo) {
  const fs::path backup = dir / "SAMPLE.QLZ";
  test::WriteBytes(data() / "FIELD NOTES.TXT", "as backed up");
  std::map<std::string, std::string> backed_up;
  {
    std::vector<ArchiveSource> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(data())) {
      if (!entry.is_regular_file()) continue;
      const std::string name = entry.path().filename().string();
      files.push_back({entry.path(), name});
      backed_up[name] = test::ReadBytes(entry.path());
    }
    ArchiveWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Create(backup, 1, &error) && writer.Add(files, &error) &&
                writer.Close(&error))
        << error;
  }
  test::WriteBytes(data() / "FIELD NOTES.TXT", "changed after the backup");
  const int64_t sightings = SightingsUnderAllKeys();
  engine::IsamStop();

  LauncherEnd end;
  std::string restorer;
  {
    ScriptedRestorer scripted(dir.path(), home(), backup, "yes");
    ASSERT_TRUE(Start());
    state->ProgramFileFolder = QUILLO_PROGRAM_FOLDER;
    ui.shown.clear();
    end = RestoreFromTheMenu(*window);
    restorer = scripted.Log();
  }
  EXPECT_NE(restorer.find("result restored"), std::string::npos) << restorer;
  EXPECT_TRUE(end.finished);
  EXPECT_FALSE(end.start_enabled);
  EXPECT_EQ(end.close_caption, "&Close");
  EXPECT_TRUE(end.close_default);
  EXPECT_EQ(end.wait_text, "Quillo closes when this window is closed.");
  // One message, when the restorer has ended; closing the launcher adds none.
  ASSERT_EQ(ui.shown.size(), 1u) << ui.LastText();
  EXPECT_EQ(ui.Texts("mess"),
            std::vector<std::string>{RestorerEndText(RestorerEnd::kRestored, state->DataDir)});
  EXPECT_FALSE(window->isVisible());
  window.reset();
  engine::IsamStop();
  // Every file of the backup is back as it was backed up, and quillo wrote
  // none of them on its way out.
  for (const auto& [name, bytes] : backed_up)
    EXPECT_EQ(test::ReadBytes(data() / name), bytes) << name;
  EXPECT_FALSE(fs::exists(data() / file_names::kRestoreStaging));

  ui.shown.clear();
  ASSERT_TRUE(Start());
  EXPECT_EQ(ui.Texts("info"),
            std::vector<std::string>{
                "Rebuilding the Sighting File Indexes after a restore.\n\rThis could take a "
                "while."});
  EXPECT_FALSE(fs::exists(data() / file_names::kRebuildNow));
  window.reset();
  engine::IsamStop();
  EXPECT_EQ(SightingsUnderAllKeys(), sightings);
}

// The program folder under "Dossier é Łódź" and the backup in "Sortie é
// Ł": quillo hands the restorer its data set's folder as it is on disk,
// and the launcher, the restorer's closing message and quillo's message
// once it has ended name every folder as it is.
TEST_F(DataSetLifecycle, ARestoreUnderAnAccentedFolderNamesEveryFolderAsOnDisk) {
  home_ = dir / "Dossier \xC3\xA9 \xC5\x81\xC3\xB3\x64\xC5\xBA" / "home";
  fs::create_directories(home_.parent_path());
  fs::copy(*made_ / "home", home_, fs::copy_options::recursive);
  const fs::path backup = dir / "Sortie \xC3\xA9 \xC5\x81" / "SAMPLE.QLZ";
  fs::create_directories(backup.parent_path());
  test::WriteBytes(data() / "FIELD NOTES.TXT", "as backed up");
  ASSERT_NO_FATAL_FAILURE(BackUpFiles(data(), backup));
  test::WriteBytes(data() / "FIELD NOTES.TXT", "changed after the backup");
  engine::IsamStop();
  LauncherEnd end;
  std::string restorer;
  {
    ScriptedRestorer scripted(dir.path(), home(), backup, "yes");
    ASSERT_TRUE(Start());
    state->ProgramFileFolder = QUILLO_PROGRAM_FOLDER;
    ui.shown.clear();
    end = RestoreFromTheMenu(*window);
    restorer = scripted.Log();
  }
  const std::string folder = data().native();  // the bytes on disk: UTF-8
  EXPECT_EQ(end.ready_text,
            "Quillo Data RESTORE Facility -- Ready to Restore - \"" + folder + "\"");
  EXPECT_NE(restorer.find("mess Data set " + folder + " restored from the backup file " +
                          backup.native()),
            std::string::npos)
      << restorer;
  EXPECT_NE(restorer.find("result restored"), std::string::npos) << restorer;
  ASSERT_EQ(ui.shown.size(), 1u) << ui.LastText();
  EXPECT_EQ(MessageUtf8(ui.LastText())
                .rfind("The data set " + folder +
                           " was restored from a "
                           "backup.\n\rQuillo closes",
                       0),
            0u)
      << MessageUtf8(ui.LastText());
  EXPECT_EQ(test::ReadBytes(data() / "FIELD NOTES.TXT"), "as backed up");
}

// The restorer, started from the menu, closed without restoring (No to its
// first question): quillo says so in one message, promises nothing, and goes
// on with its data set as it was; a later close is an ordinary one.
TEST_F(DataSetLifecycle, ARestorerClosedWithoutRestoringLeavesQuilloRunning) {
  const fs::path backup = dir / "SAMPLE.QLZ";
  test::WriteBytes(dir / "FIELD NOTES.TXT", "from the backup");
  {
    ArchiveWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Create(backup, 1, &error) &&
                writer.Add({{dir / "FIELD NOTES.TXT", "FIELD NOTES.TXT"}}, &error) &&
                writer.Close(&error))
        << error;
  }
  test::WriteBytes(data() / "FIELD NOTES.TXT", "the data set's own");
  // Every file of the data set with its bytes.
  auto files = [&] {
    std::map<std::string, std::string> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(data()))
      if (entry.is_regular_file())
        found[entry.path().lexically_relative(data()).string()] = test::ReadBytes(entry.path());
    return found;
  };
  ScriptedRestorer scripted(dir.path(), home(), backup, "no");
  ASSERT_TRUE(Start());
  state->ProgramFileFolder = QUILLO_PROGRAM_FOLDER;
  const auto before = files();
  ui.shown.clear();
  const LauncherEnd end = RestoreFromTheMenu(*window, false);
  const std::string restorer = scripted.Log();
  EXPECT_NE(restorer.find("result not restored"), std::string::npos) << restorer;
  EXPECT_TRUE(end.finished);
  EXPECT_TRUE(end.start_enabled);
  EXPECT_EQ(end.close_caption, "&Quit");
  EXPECT_EQ(end.wait_text, "Nothing was restored: the data set is as it was.");
  ASSERT_EQ(ui.shown.size(), 1u) << ui.LastText();
  EXPECT_EQ(ui.LastText(), RestorerEndText(RestorerEnd::kNothingRestored, state->DataDir));
  EXPECT_EQ(ui.LastText().find("rebuil"), std::string::npos);
  EXPECT_FALSE(state->CloseWithoutQuestions);
  EXPECT_EQ(files(), before);
  EXPECT_FALSE(fs::exists(data() / file_names::kRebuildNow));
  // Quillo goes on: its data set is still open, held again as quillo holds
  // it (it let go while the restorer ran), and it closes as usual.
  DataSetLock converter(DataSetProgram::kConverter);
  EXPECT_FALSE(converter.Acquire(data()));
  EXPECT_TRUE(window->isVisible());
  ui.answers = {true};
  EXPECT_TRUE(window->close());
  EXPECT_EQ(ui.Texts("confirm"), std::vector<std::string>{"OK to  QUIT  Quillo?"});
}

// The restorer started alone, not from quillo's menu, on the data set quillo
// has open: it refuses at once, names the data set, says to leave quillo or
// to restore from its menu, and ends "nothing restored" with every file of
// the data set as it was. Quillo goes on with it, still holding it.
TEST_F(DataSetLifecycle, TheRestorerStartedAloneOnTheDataSetQuilloHasOpenRefuses) {
  const fs::path backup = dir / "SAMPLE.QLZ";
  ASSERT_NO_FATAL_FAILURE(BackUpFiles(data(), backup));
  ASSERT_TRUE(Start());
  test::WriteBytes(data() / "FIELD NOTES.TXT", "changed after the backup");
  // Every file of the data set with its bytes and when it was written.
  auto files = [&] {
    std::map<std::string, std::string> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(data()))
      if (entry.is_regular_file())
        found[entry.path().lexically_relative(data()).string()] =
            test::ReadBytes(entry.path()) + "@" +
            std::to_string(entry.last_write_time().time_since_epoch().count());
    return found;
  };
  const auto before = files();
  ScriptedRestorer scripted(dir.path(), home(), backup, "yes");
  int child = -1;
  ASSERT_EQ(
      StartProgram(fs::path(QUILLO_PROGRAM_FOLDER) / "restorer", RestorerArguments(data()), &child),
      0);
  std::optional<int> status;
  ASSERT_TRUE(QTest::qWaitFor([&] { return ProgramEnded(child, &status); }, 60000));
  EXPECT_EQ(RestorerEndOf(status), RestorerEnd::kNothingRestored);
  const std::string log = scripted.Log();
  EXPECT_NE(log.find("The data set " + data().string() +
                     " is open in Quillo.  Leave Quillo and start the restore again, or "
                     "restore it from Quillo's own menu: Utilities > Restore Data."),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("result refused"), std::string::npos) << log;
  EXPECT_EQ(files(), before);
  EXPECT_TRUE(window->isVisible());
  DataSetLock converter(DataSetProgram::kConverter);
  EXPECT_FALSE(converter.Acquire(data()));
}

// Restores from the menu that the restorer refused or could not read: a ZIP
// file that is no backup, a backup cut short, a backup with a damaged
// member. Each time the restorer says that nothing was restored, ends
// "nothing restored", and quillo goes on with its data set byte for byte
// as it was.
TEST_F(DataSetLifecycle, ARestoreThatChangedNothingLeavesQuilloRunning) {
  ASSERT_NO_FATAL_FAILURE(BackUpFiles(data(), dir / "made.QLZ"));
  const std::string whole = test::ReadBytes(dir / "made.QLZ");
  // The sighting file's stored data, spoiled in its middle.
  std::string damaged = whole;
  {
    const size_t name = damaged.find("SIGHTING.DAT");  // its local header's name
    ASSERT_NE(name, std::string::npos);
    auto word = [&](size_t at, int bytes) {
      uint32_t value = 0;
      for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(damaged[at + i]);
      return value;
    };
    const size_t header = name - 30;
    const size_t stored = name + word(header + 26, 2) + word(header + 28, 2);
    const uint32_t size = word(header + 18, 4);
    ASSERT_GT(size, 64u);
    for (size_t i = 0; i < 32; ++i) damaged[stored + size / 2 + i] = static_cast<char>(0xA5 + i);
  }
  std::string not_a_backup;
  {
    test::WriteBytes(dir / "hello.txt", "hello");
    ArchiveWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Create(dir / "other.QLZ", 1, &error) &&
                writer.Add({{dir / "hello.txt", "hello.txt"}}, &error) && writer.Close(&error))
        << error;
    not_a_backup = test::ReadBytes(dir / "other.QLZ");
  }
  const struct {
    const char* name;
    std::string bytes;
    const char* said;  // part of the restorer's message
    // Refused before the restore is asked about, rather than failed in it.
    bool refused;
  } cases[] = {
      {"no backup", not_a_backup, "This is not a backup of a Quillo data set", true},
      {"cut short", whole.substr(0, whole.size() / 2), "The archive cannot be read", true},
      {"a damaged member", damaged, "using SIGHTING.DAT", false},
  };
  auto files = [&] {
    std::map<std::string, std::string> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(data()))
      if (entry.is_regular_file())
        found[entry.path().lexically_relative(data()).string()] = test::ReadBytes(entry.path());
    return found;
  };
  const fs::path backup = dir / "SAMPLE.QLZ";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteBytes(backup, c.bytes);
    fs::remove(dir / "restorer.log");
    ScriptedRestorer scripted(dir.path(), home(), backup, "yes");
    ASSERT_TRUE(Start());
    state->ProgramFileFolder = QUILLO_PROGRAM_FOLDER;
    const auto before = files();
    ui.shown.clear();
    const LauncherEnd end = RestoreFromTheMenu(*window, false);
    const std::string restorer = scripted.Log();
    EXPECT_EQ(restorer.find("RESTORE FAILED!") == std::string::npos, c.refused) << restorer;
    EXPECT_NE(restorer.find(c.said), std::string::npos) << restorer;
    EXPECT_NE(restorer.find("Nothing was restored: the data set is as it was."), std::string::npos)
        << restorer;
    EXPECT_EQ(restorer.find("Quitting restore"), std::string::npos) << restorer;
    EXPECT_NE(restorer.find("result not restored"), std::string::npos) << restorer;
    EXPECT_TRUE(end.finished);
    EXPECT_TRUE(end.start_enabled);
    EXPECT_EQ(end.wait_text, "Nothing was restored: the data set is as it was.");
    EXPECT_EQ(ui.Texts("mess"), std::vector<std::string>{RestorerEndText(
                                    RestorerEnd::kNothingRestored, state->DataDir)});
    EXPECT_FALSE(state->CloseWithoutQuestions);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(files(), before);
    EXPECT_FALSE(fs::exists(data() / file_names::kRestoreStaging));
    ui.answers = {true};
    EXPECT_TRUE(window->close());
    window.reset();
    engine::IsamStop();
  }
}

// Quillo closes after a restore into the data set it had open; its next
// start opens that data set again, not the start-up one, and the start
// after it goes by the start-up choice as before.
TEST_F(DataSetLifecycle, AfterARestoreQuilloReopensOnTheDataSetRestored) {
  fs::copy(data(), home() / "ZULU", fs::copy_options::recursive);
  ChangeSettings([](OptionsRecType& options) { options.DirPref = "SAMPLE"; });
  const fs::path backup = dir / "ZULU.QLZ";
  ASSERT_NO_FATAL_FAILURE(BackUpFiles(home() / "ZULU", backup));
  {
    ScriptedRestorer scripted(dir.path(), home(), backup, "yes");
    ASSERT_TRUE(Start());
    ASSERT_EQ(state->DataSetName, "SAMPLE");
    state->ProgramFileFolder = QUILLO_PROGRAM_FOLDER;
    state->NoFreshData = true;  // nothing to back up before the switch
    window->MClick("ZULU");
    ASSERT_EQ(state->DataSetName, "ZULU") << ui.LastText();
    ui.shown.clear();
    RestoreFromTheMenu(*window);
    EXPECT_NE(scripted.Log().find("result restored"), std::string::npos) << scripted.Log();
  }
  window.reset();
  engine::IsamStop();

  ASSERT_TRUE(Start());
  EXPECT_EQ(state->DataSetName, "ZULU");
  EXPECT_EQ(state->DataDir, home() / "ZULU");
  EXPECT_EQ(state->Options.DirPref, "SAMPLE");
  ui.answers = {true};
  EXPECT_TRUE(window->close());
  window.reset();
  engine::IsamStop();

  ASSERT_TRUE(Start());
  EXPECT_EQ(state->DataSetName, "SAMPLE");
}

// Utilities > Restore Data with OLDSET open, and in the restorer another data
// set chosen and restored from its backup. Quillo tells truly what happened:
// that data set was restored, OLDSET, open here, is as it was; and it offers
// to open the restored one. No goes on with OLDSET, which closes as usual
// later; Yes opens the restored data set at once, its indexes rebuilt as
// after a restore of the open one. A restore into an empty folder, which
// makes a new data set there, is offered in the same way.
TEST_F(DataSetLifecycle, ARestoreIntoAnotherDataSetIsToldAndThatDataSetOffered) {
  fs::copy(data(), home() / "OLDSET", fs::copy_options::recursive);
  ChangeSettings([](OptionsRecType& options) { options.DirPref = "OLDSET"; });
  test::WriteBytes(data() / "FIELD NOTES.TXT", "as backed up");
  const fs::path backup = dir / "SAMPLE.QLZ";
  ASSERT_NO_FATAL_FAILURE(BackUpFiles(data(), backup));
  const int64_t sightings = SightingsUnderAllKeys();
  engine::IsamStop();
  fs::create_directories(home() / "NEWSET");
  fs::copy_file(backup, dir / "NEWSET.QLZ");
  const struct {
    const char* name;
    fs::path to;
    bool open;
  } cases[] = {
      {"SAMPLE", data(), false},
      {"SAMPLE", data(), true},
      {"NEWSET", home() / "NEWSET", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.open ? ", opened" : ", not opened"));
    test::WriteBytes(data() / "FIELD NOTES.TXT", "changed after the backup");
    fs::remove(dir / "restorer.log");
    LauncherEnd end;
    std::string restorer;
    {
      ScriptedRestorer scripted(dir.path(), home(), dir / (std::string(c.name) + ".QLZ"), "yes",
                                c.to);
      ASSERT_TRUE(Start());
      ASSERT_EQ(state->DataSetName, "OLDSET");
      state->ProgramFileFolder = QUILLO_PROGRAM_FOLDER;
      const auto oldset = test::FolderSnapshot(home() / "OLDSET");
      ui.shown.clear();
      ui.answers = {c.open};
      end = RestoreFromTheMenu(*window, false);
      restorer = scripted.Log();
      EXPECT_EQ(test::FolderSnapshot(home() / "OLDSET"), oldset);
    }
    EXPECT_NE(restorer.find("mess Data set " + c.to.string() + " restored from the backup file"),
              std::string::npos)
        << restorer;
    EXPECT_EQ(test::ReadBytes(c.to / "FIELD NOTES.TXT"), "as backed up");
    // One question, when the restorer has ended.
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.shown[0].kind, "confirm");
    EXPECT_EQ(ui.shown[0].text,
              "The data set " + c.to.string() + " was restored from a backup.\n\rThe data set " +
                  (home() / "OLDSET").string() + ", open here, is as it was.\n\rOpen " + c.name +
                  " now? Its sighting file indexes are rebuilt as it opens.");
    EXPECT_FALSE(state->CloseWithoutQuestions);
    EXPECT_TRUE(window->isVisible());
    if (!c.open) {
      ASSERT_EQ(ui.shown.size(), 1u) << ui.LastText();
      EXPECT_TRUE(end.finished);
      EXPECT_TRUE(end.start_enabled);
      EXPECT_EQ(end.close_caption, "&Quit");
      EXPECT_EQ(end.wait_text, "Another data set was restored; this one is as it was.");
      EXPECT_EQ(state->DataSetName, "OLDSET");
      // The restored data set rebuilds at its own opening.
      EXPECT_TRUE(fs::exists(c.to / file_names::kRebuildNow));
    } else {
      EXPECT_EQ(state->DataSetName, c.name);
      EXPECT_EQ(state->DataDir, c.to);
      EXPECT_EQ(ui.Texts("info"),
                std::vector<std::string>{
                    "Rebuilding the Sighting File Indexes after a restore.\n\rThis could take a "
                    "while."});
      EXPECT_FALSE(fs::exists(c.to / file_names::kRebuildNow));
      // The File menu offers the data set now open, a new one too.
      bool offered = false;
      for (QAction* action : window->File1->actions())
        offered = offered || action->text().contains(QString(c.name));
      EXPECT_TRUE(offered);
    }
    ui.answers = {true};
    EXPECT_TRUE(window->close());
    window.reset();
    engine::IsamStop();
  }
  EXPECT_EQ(SightingsUnderAllKeys(), sightings);
}

// The opening says why it rebuilds: a restore's request, a renumbering's
// and an update's (or one of an older program, whatever its text) give their
// own notices.
TEST_F(DataSetLifecycle, TheRebuildNoticeNamesWhoAskedForIt) {
  const struct {
    std::string text;
    const char* notice;
  } cases[] = {
      {kRebuildAfterRestoreText,
       "Rebuilding the Sighting File Indexes after a restore.\n\rThis could take a while."},
      {kRebuildAfterUpdateText,
       "Updating records --- Master Checklist update.\n\rThis could take a while."},
      {kRebuildAfterRenumberText,
       "Rebuilding the Sighting File Indexes after the master checklist was renumbered.\n\rThis "
       "could take a while."},
      {"", "Updating records --- Master Checklist update.\n\rThis could take a while."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.notice);
    test::WriteBytes(data() / file_names::kRebuildNow, c.text);
    ChangeSettings([](OptionsRecType& options) { options.ProperExit = true; });
    ui.shown.clear();
    ASSERT_TRUE(Start());
    EXPECT_EQ(ui.Texts("info"), std::vector<std::string>{c.notice});
    EXPECT_FALSE(fs::exists(data() / file_names::kRebuildNow));
    window.reset();
    engine::IsamStop();
  }
}

}  // namespace
}  // namespace quillo
