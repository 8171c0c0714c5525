// The main window started on a program folder made by the builder, driven
// with keys and clicks.
#include "mainwin/main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iostream>
#include <map>
#include <set>

#include "checklists/checklist_services_impl.h"
#include "checklists/windows/bird_name_form.h"
#include "checklists/windows/checklist_menu_form.h"
#include "checklists/windows/checklist_status_form.h"
#include "checklists/windows/checklist_windows.h"
#include "checklists/windows/match_wm_form.h"
#include "core/files/master_file.h"
#include "core/files/options.h"
#include "core/files/sighting_file.h"
#include "core/files/states.h"
#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/io/text_lines.h"
#include "core/rules/dates.h"
#include "core/rules/master_edit.h"
#include "core/rules/place_helpers.h"
#include "core/text/cp1252.h"
#include "core/text/text_helpers.h"
#include "data/home_builder.h"
#include "entry/trip_file.h"
#include "entry/windows/comment_form.h"
#include "entry/windows/date_entry_form.h"
#include "entry/windows/key_word_forms.h"
#include "entry/windows/name_form.h"
#include "entry/windows/places_table.h"
#include "entry/windows/trip_window.h"
#include "exchange/windows/association_windows.h"
#include "exchange/windows/backup_window.h"
#include "exchange/windows/ebird_window.h"
#include "mainwin/family_form.h"
#include "mainwin/list_texts.h"
#include "platform/folder_tree.h"
#include "reports/windows/preview_window.h"
#include "reports/windows/print_options_form.h"
#include "reports/windows/rpt_crit_form.h"
#include "tests/entry/window_steps.h"
#include "tests/exchange/ebird_file_checker.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/places_table_steps.h"
#include "tests/support/qt_app.h"
#include "tests/support/real_dialogs_window.h"
#include "tests/support/sample_home.h"
#include "tests/support/scripted_main_window.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

class MainWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = new test::TempDir;
    data::HomeSources sources = test::SampleHomeSources(2);
    sources.guide = fs::path(QUILLO_SAMPLE_DIR) / "guide";
    test::MakeHome(*home_ / "home", sources);
  }
  static void TearDownTestSuite() { delete home_; }

  void SetUp() override {
    // A program folder of its own: what one test changed on the disk (a
    // species deleted, a PDF printed, a note written) is no concern of the next.
    fs::copy(*home_ / "home", test_home / "home", fs::copy_options::recursive);
    state.ProgDir = test_home / "home";
    ui.FormsReady = true;
    ChecklistServices checklists = MakeChecklistServices();
    InstallBirdNameWindow(checklists, ui);
    InstallChecklistWindows(checklists);
    window = std::make_unique<TQloMain>(state, ui, checklists, names);
    ASSERT_TRUE(window->FormCreate());
    window->show();
    window->OpenDataSet();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  // Each test ends the run properly, so the next one starts without the
  // improper-exit notices, and leaves the engine stopped.
  void TearDown() override { test::CloseMainWindow(window, ui); }

  QString Cell(int row, int column) const { return window->MasterGrid->item(row, column)->text(); }
  // No species on, seen in or endemic to the checklist of `bit`, in the
  // World and N.A. lists.
  void ForgetChecklistBit(int bit) {
    const auto off = static_cast<uint16_t>(~(1u << bit));
    for (SpeciesList* list : {&state.WorldList, &state.NAList})
      for (SpeciesNode* node = list->head(); node; node = node->next) {
        node->record.checklist_bits &= off;
        node->record.seen_in_checklist &= off;
        node->record.endemic_bits &= off;
      }
  }
  // The places-table slot of the state or province named `name`; 0 when none.
  int StateSlot(const std::string& name) const {
    for (int slot = 1351; slot <= 1800; ++slot)
      if (state.Places[slot].name == name) return slot;
    return 0;
  }
  QString TopName() const { return FromCp1252(window->View().Top()->record.english_name); }
  // Types `text` into the next name entry window and presses Enter.
  void TypeIntoNameEntry(const QString& text) {
    test::WhenModalShows([text](QWidget* modal) {
      auto* form = static_cast<TNameForm*>(modal);
      form->PlaceEdit->clear();
      QTest::keyClicks(form->PlaceEdit, text);
      QTest::keyClick(form->PlaceEdit, Qt::Key_Return);
    });
  }

  static test::TempDir* home_;
  QApplication& app_ = test::EnsureQtApp();
  test::TempDir test_home;
  AppState state;
  test::ScriptedUi ui;
  QtNameEntry names{ui};
  std::unique_ptr<TQloMain> window;
};

test::TempDir* MainWindow::home_ = nullptr;

TEST_F(MainWindow, ShowsTheFirstPageOfTheWorldList) {
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
  EXPECT_TRUE(window->windowTitle().startsWith(
      "Quillo - Version 6.00M ::: World Mode ::: 612 species ::: SAMPLE"))
      << window->windowTitle().toStdString();
  // The first row is the first family; species rows carry the mark prefix.
  const SpeciesNode* head = state.WorldList.head();
  EXPECT_EQ(Cell(0, 0), " " + FromCp1252(head->record.english_name));
  EXPECT_EQ(Cell(1, 0).mid(6), FromCp1252(head->next->record.english_name));
  // Column 1 goes on where column 0 ends.
  const SpeciesNode* node = head;
  for (int i = 0; i < 22; ++i) node = node->next;
  EXPECT_TRUE(Cell(0, 1).endsWith(FromCp1252(node->record.english_name)));
  EXPECT_EQ(window->View().SlotCount(), 44);
  EXPECT_EQ(window->focusWidget(), window->MasterGrid);
  EXPECT_EQ(window->InfoPanel->text().left(4), "' = ");

  // Keys: Down moves the selection; Page Down a page; Ctrl+Home the head.
  QTest::keyClick(window->MasterGrid, Qt::Key_Down);
  EXPECT_EQ(window->View().Selected(), 1);
  EXPECT_EQ(window->ScrollBar1->value(), head->next->line_number);
  QTest::keyClick(window->MasterGrid, Qt::Key_PageDown);
  EXPECT_EQ(window->View().Top()->line_number, head->line_number + 44);
  QTest::keyClick(window->MasterGrid, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(window->View().Top(), head);
  QTest::mouseClick(window->MasterGrid->viewport(), Qt::LeftButton, {},
                    window->MasterGrid->visualItemRect(window->MasterGrid->item(3, 1)).center());
  EXPECT_EQ(window->View().Selected(), 25);
}

TEST_F(MainWindow, SwitchesModes) {
  QTest::mouseClick(window->WorldButton, Qt::LeftButton);
  EXPECT_EQ(state.ListMode, kNorthAmericaMode);
  EXPECT_TRUE(window->windowTitle().contains("N.A. Mode ::: 457 species"))
      << window->windowTitle().toStdString();
  EXPECT_EQ(window->View().Top(), state.NAList.head());
  EXPECT_EQ(window->WorldButton->toolTip(), "Switch to World mode");
  EXPECT_EQ(window->ScrollBar1->maximum(), state.NAList.size());
  QTest::mouseClick(window->WorldButton, Qt::LeftButton);
  EXPECT_EQ(state.ListMode, kWorldMode);
  EXPECT_EQ(window->View().Top(), state.WorldList.head());
}

TEST_F(MainWindow, JumpsToAFamily) {
  test::WhenModalShows([](QWidget* modal) {
    auto* form = static_cast<TFamilyForm*>(modal);
    EXPECT_EQ(form->windowTitle(), "Jump Table");
    form->FamilyGrid->setCurrentCell(3, 0);
    QTest::keyClick(form->FamilyGrid, Qt::Key_Return);
  });
  QTest::mouseClick(window->JumpButton, Qt::LeftButton);
  // The world A..M table's fourth entry, found as a family heading.
  EXPECT_TRUE(window->View().Top()->record.IsFamily());
  EXPECT_NE(window->View().Top(), state.WorldList.head());
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
}

TEST_F(MainWindow, FindsBySearchTextAndByBandCode) {
  TypeIntoNameEntry("mallard");
  QTest::keyClick(window->MasterGrid, Qt::Key_Period);
  EXPECT_EQ(TopName(), "Mallard");
  EXPECT_EQ(window->View().Selected(), 0);

  QTest::mouseClick(window->WorldButton, Qt::LeftButton);  // North America
  TypeIntoNameEntry("amro");
  QTest::keyClick(window->MasterGrid, Qt::Key_Slash);
  EXPECT_EQ(TopName(), "American Robin");
  TypeIntoNameEntry("/turdus mig");
  QTest::mouseClick(window->FindButton, Qt::LeftButton);
  EXPECT_EQ(TopName(), "American Robin");
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
}

// Find as its window shows the forms: "/  ssssss" with the blanks it shows
// finds the species name as "/ ssssss" does; a family of one bird named like
// it (the Secretarybird) stops on the bird, so Enter records it.
TEST_F(MainWindow, FindTakesTheLatinFormAsShownAndStopsOnALoneFamilysBird) {
  for (const char* typed : {"/  merula", "/ merula", "/ MERULA"}) {
    SCOPED_TRACE(typed);
    QTest::keyClick(window->MasterGrid, Qt::Key_Home, Qt::ControlModifier);
    TypeIntoNameEntry(typed);
    QTest::keyClick(window->MasterGrid, Qt::Key_Period);
    EXPECT_EQ(TopName(), "Eurasian Blackbird");
    EXPECT_EQ(window->View().Selected(), 0);
  }
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();

  QTest::keyClick(window->MasterGrid, Qt::Key_Home, Qt::ControlModifier);
  TypeIntoNameEntry("secretarybird");
  QTest::mouseClick(window->FindButton, Qt::LeftButton);
  const SpeciesNode* top = window->View().Top();
  ASSERT_TRUE(top->record.IsFamily());
  EXPECT_EQ(top->record.english_name, "Secretarybird");
  ASSERT_NE(window->View().Cursor(), nullptr);
  EXPECT_FALSE(window->View().Cursor()->record.IsFamily());
  EXPECT_EQ(window->View().Cursor()->record.english_name, "Secretarybird");
  EXPECT_EQ(window->MasterGrid->currentRow(), 1);
  EXPECT_EQ(window->MasterGrid->currentColumn(), 0);
  // Next goes on past the bird, not back to it.
  QTest::mouseClick(window->NextButton, Qt::LeftButton);
  EXPECT_EQ(ui.LastText(), "No further matches found for \"secretarybird\"");
}

// Long family names in the world table are shown whole, each column as wide
// as its longest name, and the table still fits the screen.
TEST_F(MainWindow, TheJumpTableShowsLongFamilyNamesWhole) {
  test::TempDir dir;
  JumpTables tables;
  tables.taxonomic = {"Ducks"};
  tables.alphabetic = {"Ducks"};
  for (int i = 0; i < 60; ++i) tables.world_a_to_l.push_back("Family " + std::to_string(100 + i));
  tables.world_a_to_l[3] = "Australo-Papuan Bellbirds";
  tables.world_a_to_l[25] = "Dapple-throat and Allies";
  tables.world_a_to_l[58] = "Cuckoo-roller, Courol";
  tables.world_m_to_z = {"Mesites"};
  tables.aliases.assign(kJumpAliasRecords, {});
  tables.world_aliases.assign(kJumpWorldAliasRecords, {});
  std::string error;
  ASSERT_TRUE(SaveJumpTables(dir.path(), tables, &error)) << error;
  JumpTableModel model;
  LoadJumpTables(model, dir.path(), ui);
  ASSERT_FALSE(model.missing);

  TFamilyForm form(model, false, false, window.get());
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QTableWidget* grid = form.FamilyGrid;
  const struct {
    int row, column;
    const char* text;
  } cells[] = {{3, 0, "Australo-Papuan Bellbirds"},
               {5, 1, "Dapple-throat and Allies"},
               {18, 2, "Cuckoo-roller, Courol"}};
  for (const auto& cell : cells) {
    SCOPED_TRACE(cell.text);
    ASSERT_NE(grid->item(cell.row, cell.column), nullptr);
    EXPECT_EQ(grid->item(cell.row, cell.column)->text(), cell.text);
    EXPECT_GE(grid->columnWidth(cell.column), grid->fontMetrics().horizontalAdvance(cell.text) + 6);
  }
  int width = 0;
  for (int column = 0; column < grid->columnCount(); ++column) width += grid->columnWidth(column);
  EXPECT_LE(width, grid->width());
  EXPECT_LE(form.frameGeometry().width(), form.screen()->availableGeometry().width());
  if (const char* folder = std::getenv("QUILLO_SNAPSHOT_DIR"))
    form.grab().save(QString(folder) + "/jump_table_long_names.png");

  // The pick is the text before the comma, whole.
  grid->setCurrentCell(18, 2);
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_EQ(form.JumpChoice(), "Cuckoo-roller");
}

// Every item of the menu bar, submenus included, with the popup's.
std::vector<QAction*> AllMenuItems(TQloMain& window) {
  std::vector<QAction*> items;
  std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& actions) {
    for (QAction* action : actions) {
      if (action->isSeparator()) continue;
      if (action->menu()) {
        walk(action->menu()->actions());
        continue;
      }
      items.push_back(action);
    }
  };
  walk(window.menuBar()->actions());
  walk(window.MainPopup->actions());
  return items;
}

// Closes every modal window as it comes up, noting its class; stops when
// destroyed.
class ModalCloser {
 public:
  ModalCloser() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || !modal->isVisible()) return;
      seen.push_back(modal->metaObject()->className());
      if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
      else
        modal->close();
    });
    timer_.start(10);
  }
  std::vector<std::string> seen;

 private:
  QTimer timer_;
};

TEST_F(MainWindow, EveryEnabledMenuItemRunsAndClosesWhatItOpened) {
  std::vector<std::filesystem::path> opened;
  window->OpenLocal = [&opened](const std::filesystem::path& path) {
    opened.push_back(path);
    return true;
  };
  // Each item that shows a window, by the window it shows.
  const std::map<std::string, std::string> windows = {
      {"FileAttrMen", "quillo::TAttrForm"},
      {"FileKWMen", "quillo::TKeyListForm"},
      {"PlacesZLISTMen", "quillo::TPListForm"},
      {"ViewContinentsNations1", "quillo::TContSelForm"},
      {"Places1", "quillo::TPlacesTable"},
      {"Trips1", "quillo::TTripForm"},
      {"BackUp", "quillo::TBackupForm"},
      {"BackupData1", "quillo::TBackupForm"},
      {"RestoreDataFromDiskette1", "quillo::TSpawnForm"},
      {"Checklists1", "quillo::TCLMenu"},
      {"CheckWorldRangeData1", "quillo::TMatchWMForm"},
      {"ReadStreamfromFile1", "QFileDialog"},
      {"RenumberMasterChecklist1", "quillo::TReNumberForm"},
      {"CertifyDataSet1", "quillo::TScanContsForm"},
      {"MassPlaceChange1", "quillo::TSwapPlaceForm"},
      {"ManageeBirdAssociations1", "quillo::TManageForm"},
      {"PalmOperations2", "quillo::TPalmForm"},
      {"WorldCLSel", "quillo::TPrintOptForm"},
      {"NACLSel", "quillo::TPrintOptForm"},
      {"SpeciesSeen", "quillo::TRptCritForm"},
      {"SpeciesNotSeen", "quillo::TRptCritForm"},
      {"Listings1", "quillo::TListCritform"},
      {"Census12MonthsbyMonth1", "quillo::TRptCritForm"},
      {"CensusNYearsbyMonth", "quillo::TRptCritForm"},
      {"Census10YearsbyYear", "quillo::TRptCritForm"},
      {"Census10DaysbyDay1", "quillo::TRptCritForm"},
      {"StateSummary", "quillo::TRptCritForm"},
      {"StateChecklistSummary", "quillo::TPrintOptForm"},
      {"WorldSummary", "quillo::TRptCritForm"},
      {"CountySummary1", "quillo::TPlacesTable"},
      {"JournalMenu", ""},  // the Journal is empty: a message
  };
  // Leaving the backup window without a backup asks twice; the second Yes leaves.
  const std::map<std::string, std::deque<bool>> answers = {
      {"BackUp", {false, true}},
      {"BackupData1", {false, true}},
      {"CertifyDataSet1", {true, true}},  // certify; scan the sightings now: the scan window
  };
  // The option items change the settings the close writes; the other tests
  // start from the same folder, so the settings are put back before Exit.
  const OptionsRecType options = state.Options;
  QAction* exit = nullptr;
  int ran = 0;
  for (QAction* item : AllMenuItems(*window)) {
    const std::string name = item->objectName().toStdString();
    if (name == "Exit1") exit = item;
    // Exit ends the run, below; the restructure rewrites the sighting file
    // and ends the run too (its own tests cover it).
    if (!item->isEnabled() || name == "Exit1" || name == "RestructureSightingFile1") continue;
    SCOPED_TRACE(name + " \"" + item->text().toStdString() + "\"");
    ui.shown.clear();
    ui.answers.clear();
    if (auto scripted = answers.find(name); scripted != answers.end())
      ui.answers = scripted->second;
    ModalCloser closer;
    item->trigger();
    QApplication::processEvents();
    ++ran;
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(window->isVisible());
    auto expected = windows.find(name);
    if (expected != windows.end() && !expected->second.empty()) {
      bool seen =
          std::find(closer.seen.begin(), closer.seen.end(), expected->second) != closer.seen.end();
      // A window shown without blocking is closed here.
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && expected->second == top->metaObject()->className()) {
          seen = true;
          top->close();
        }
      }
      EXPECT_TRUE(seen);
    }
    for (const auto& shown : ui.shown) {
      const std::string text = AsciiLower(shown.text);
      EXPECT_EQ(text.find("fail"), std::string::npos) << shown.text;
      EXPECT_EQ(text.find("error"), std::string::npos) << shown.text;
      EXPECT_EQ(text.find("terminat"), std::string::npos) << shown.text;
    }
  }
  EXPECT_GT(ran, 20);
  // Only the documents folders and the user guide went to the desktop.
  for (const auto& path : opened)
    EXPECT_TRUE(path == state.ProgDir || path == state.DataDir ||
                path == state.ProgDir / "QUILLO6.html")
        << path;
  EXPECT_NE(std::find(opened.begin(), opened.end(), state.ProgDir / "QUILLO6.html"), opened.end());
  ASSERT_NE(exit, nullptr);
  state.Options = options;
  ui.answers = {true};  // "OK to  QUIT  Quillo?"
  exit->trigger();
  EXPECT_FALSE(window->isVisible());
}

// Each check item of the Options menu toggled once, on a family row and on a
// species row: the panel under the list keeps the seen count throughout, and
// the bird numbers show in a panel of their own.
TEST_F(MainWindow, TheSeenCountStaysWhateverTheOptionsItemsAreSetTo) {
  const QString seen = window->InfoPanel->text();
  ASSERT_TRUE(seen.startsWith("' = ") && seen.endsWith(" seen worldwide")) << seen.toStdString();
  EXPECT_FALSE(window->NumberPanel->isVisible());
  auto* options_menu = window->menuBar()->findChild<QMenu*>("Options1");
  ASSERT_NE(options_menu, nullptr);
  std::vector<QAction*> toggles;
  std::function<void(QMenu*)> walk = [&](QMenu* menu) {
    for (QAction* action : menu->actions()) {
      if (action->menu()) walk(action->menu());
      if (action->isCheckable() && action->isEnabled()) toggles.push_back(action);
    }
  };
  walk(options_menu);
  ASSERT_GE(toggles.size(), 15u);
  const OptionsRecType options = state.Options;
  for (QAction* item : toggles) {
    SCOPED_TRACE(item->text().toStdString());
    ui.answers = {true};
    ModalCloser closer;
    item->trigger();
    QApplication::processEvents();
    for (int cell : {0, 1}) {
      window->View().SelectCell(cell);
      EXPECT_EQ(window->InfoPanel->text(), seen);
    }
  }
  ASSERT_TRUE(window->ShowBirdNumbers1->isChecked());
  EXPECT_TRUE(window->NumberPanel->isVisible());
  window->View().SelectCell(0);
  EXPECT_EQ(window->NumberPanel->text(), " ----");
  window->View().SelectCell(1);
  EXPECT_EQ(window->NumberPanel->text().toStdString(),
            BirdNumberText(*window->View().SelectedNode()));
  if (const char* folder = std::getenv("QUILLO_SNAPSHOT_DIR"))
    window->grab().save(QString(folder) + "/main_window_bird_numbers.png");
  window->ShowBirdNumbers1->trigger();
  EXPECT_FALSE(window->NumberPanel->isVisible());
  EXPECT_EQ(window->InfoPanel->text(), seen);
  state.Options = options;
}

// Every setting ticked in the Options menu, and the main list's L and F
// buttons, is in QUILLO.INI as soon as it is ticked: a run that ends
// without File > Exit (a kill, a power cut) keeps it for the next start.
TEST_F(MainWindow, EachSettingIsInTheSettingsFileAsItIsTicked) {
  auto stored = [this] {
    AppState read;
    read.ProgDir = state.ProgDir;
    test::ScriptedUi quiet;
    LoadOptions(read, quiet);
    // The window's place and the end of the run are written at the close.
    read.Options.MainX = state.Options.MainX;
    read.Options.MainY = state.Options.MainY;
    read.Options.WindowMaximized = state.Options.WindowMaximized;
    return read.Options;
  };
  ASSERT_FALSE(state.Options.ProperExit);
  const OptionsRecType options = state.Options;
  auto* options_menu = window->menuBar()->findChild<QMenu*>("Options1");
  ASSERT_NE(options_menu, nullptr);
  std::vector<std::pair<std::string, std::function<void()>>> ticks;
  std::function<void(QMenu*)> walk = [&](QMenu* menu) {
    for (QAction* action : menu->actions()) {
      if (action->menu()) walk(action->menu());
      if (action->isCheckable() && action->isEnabled())
        ticks.emplace_back(action->text().toStdString(), [action] { action->trigger(); });
    }
  };
  walk(options_menu);
  ASSERT_GE(ticks.size(), 15u);
  ticks.emplace_back("the L button",
                     [this] { QTest::mouseClick(window->LatinBtn, Qt::LeftButton); });
  ticks.emplace_back("the F button",
                     [this] { QTest::mouseClick(window->FontBtn, Qt::LeftButton); });
  int changed = 0;
  for (const auto& [what, tick] : ticks) {
    SCOPED_TRACE(what);
    const OptionsRecType before = state.Options;
    ui.answers = {true};
    ModalCloser closer;
    tick();
    QApplication::processEvents();
    EXPECT_TRUE(stored() == state.Options);
    if (!(before == state.Options)) ++changed;
  }
  // All but the run's own BBS flag, the start checklist (none is invoked)
  // and the endemics mark already chosen change a setting.
  EXPECT_EQ(changed, static_cast<int>(ticks.size()) - 3);
  state.Options = options;
  ASSERT_TRUE(SaveOptions(state, ui));
}

// "Display Latin Names in Main List" (the L button) and "Show Bird Numbers"
// chosen in one run are in force at the next start, and stay so in
// QUILLO.INI until they are switched off again.
TEST_F(MainWindow, LatinNamesAndBirdNumbersAreKeptForTheNextStart) {
  const SpeciesNode* species = state.WorldList.head()->next;
  const QString latin =
      FromCp1252(TrimBlanks(species->record.genus) + " " + TrimBlanks(species->record.epithet));
  const std::string numbers = BirdNumberText(*species);
  ASSERT_EQ(Cell(1, 0).mid(6), FromCp1252(species->record.english_name));
  QTest::mouseClick(window->LatinBtn, Qt::LeftButton);
  window->ShowBirdNumbers1->trigger();
  ASSERT_EQ(Cell(1, 0).mid(6), latin);
  test::CloseMainWindow(window, ui);
  std::string ini;
  ASSERT_TRUE(ReadWholeFile(test_home / "home" / "QUILLO.INI", ini));

  // The next start, as the user finds it.
  AppState next_state;
  next_state.ProgDir = test_home / "home";
  test::ScriptedUi next_ui;
  next_ui.FormsReady = true;
  QtNameEntry next_names{next_ui};
  auto next = std::make_unique<TQloMain>(next_state, next_ui, MakeChecklistServices(), next_names);
  ASSERT_TRUE(next->FormCreate());
  next->show();
  next->OpenDataSet();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(next.get()));
  const QString cell = next->MasterGrid->item(1, 0)->text().mid(6);
  const bool latin_checked = next->DisplayLatinNames1->isChecked();
  const bool numbers_checked = next->ShowBirdNumbers1->isChecked();
  const bool numbers_shown = next->NumberPanel->isVisible();
  next->View().SelectCell(1);
  const QString number_text = next->NumberPanel->text();
  if (const char* folder = std::getenv("QUILLO_SNAPSHOT_DIR"))
    next->grab().save(QString(folder) + "/main_window_latin_numbers_at_start.png");
  // Both off again, so the rest of the suite starts as before.
  QTest::mouseClick(next->LatinBtn, Qt::LeftButton);
  next->ShowBirdNumbers1->trigger();
  test::CloseMainWindow(next, next_ui);

  EXPECT_NE(ini.find("\r\nMainDisplaySci=1\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("\r\nShowBirdNumbers=1\r\n"), std::string::npos) << ini;
  EXPECT_EQ(cell, latin);
  EXPECT_TRUE(latin_checked);
  EXPECT_TRUE(numbers_checked);
  EXPECT_TRUE(numbers_shown);
  EXPECT_EQ(number_text.toStdString(), numbers);
  ASSERT_TRUE(ReadWholeFile(test_home / "home" / "QUILLO.INI", ini));
  EXPECT_NE(ini.find("\r\nMainDisplaySci=0\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("\r\nShowBirdNumbers=0\r\n"), std::string::npos) << ini;
}

// Each item of "Endemics Character" shows first the mark it puts in the list.
TEST_F(MainWindow, EachEndemicsItemShowsTheMarkItChooses) {
  const uint8_t kept = state.Options.EndemicsCharacter;
  const struct {
    QAction* item;
    uint8_t character;
  } items[] = {{window->PeriodChar, 0},
               {window->ExclaimChar, 1},
               {window->NoneChar, 2},
               {window->DotChar, 3}};
  for (const auto& [item, character] : items) {
    SCOPED_TRACE(item->objectName().toStdString());
    state.Options.EndemicsCharacter = character;
    ASSERT_FALSE(item->text().isEmpty());
    EXPECT_EQ(item->text()[0], FromCp1252(std::string(1, EndemicsChar(state)))[0]);
  }
  EXPECT_EQ(window->DotChar->text(), QString(QChar(0x2022)) + " [&Dot]");
  if (const char* folder = std::getenv("QUILLO_SNAPSHOT_DIR")) {
    auto* endemics = window->menuBar()->findChild<QMenu*>("EndemicsCharacter1");
    endemics->popup(window->mapToGlobal(QPoint(40, 40)));
    QApplication::processEvents();
    endemics->grab().save(QString(folder) + "/endemics_menu.png");
    endemics->hide();
  }
  state.Options.EndemicsCharacter = kept;
}

TEST_F(MainWindow, PrintPreferenceItemsWriteTheDataSetsPreferenceFile) {
  QAction* current = window->findChild<QAction*>("CurrentPrintOptionsDefault1");
  QAction* defaults = window->findChild<QAction*>("SetDefaultPrintOptions1");
  ASSERT_TRUE(current && defaults);
  ASSERT_TRUE(current->isEnabled() && defaults->isEnabled());
  TPrintOptForm& form = window->ReportOutput().Form();
  form.LatinBox->setChecked(true);
  form.SizeEdit->setText("12");
  form.ColCountEdit->setText("0");
  current->trigger();
  const fs::path file = state.DataDir / "PRTPREF.QLO";
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(bytes.size(), 117u);
  PrintOptBytes record{};
  std::copy(bytes.begin(), bytes.end(), record.begin());
  PrintOptType saved = UnpackPrintOpts(record);
  EXPECT_TRUE(saved.latin);
  EXPECT_EQ(saved.font_size, 12);
  EXPECT_EQ(saved.columns, 3);
  EXPECT_EQ(form.ColCountEdit->text(), "3");

  defaults->trigger();
  in = std::ifstream(file, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  std::copy(bytes.begin(), bytes.end(), record.begin());
  saved = UnpackPrintOpts(record);
  EXPECT_FALSE(saved.latin);
  EXPECT_EQ(saved.font_size, 10);
  // A font this system has, named as the window names it.
  EXPECT_TRUE(QFontDatabase::families().contains(QString::fromStdString(saved.font_name)))
      << saved.font_name;
  EXPECT_EQ(saved.font_name, form.FontPanel->text().trimmed().toStdString());
  EXPECT_FALSE(form.LatinBox->isChecked());
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
}

TEST_F(MainWindow, ListingPrintsThroughThePreviewToPdf) {
  std::vector<fs::path> opened;
  window->OpenLocal = [&opened](const fs::path& path) {
    opened.push_back(path);
    return true;
  };
  SightingFile sightings(ui, (state.DataDir / "SIGHTING").string());
  ASSERT_TRUE(sightings.OpenSF());
  const int32_t last = engine::FileLen(sightings.SightFile());
  sightings.CloseSF();
  std::vector<int32_t> records;
  for (int32_t ref = 1; ref < last && records.size() < 150; ++ref) records.push_back(ref);
  ASSERT_GT(records.size(), 30u);  // more than a page
  const fs::path pdf = state.DataDir / "listing.pdf";
  std::string label_after_paging;
  test::WhenModalShows([&](QWidget* modal) {
    auto* form = qobject_cast<TPrintOptForm*>(modal);
    ASSERT_NE(form, nullptr);
    test::WhenModalShows([&](QWidget* next) {
      auto* preview = qobject_cast<TReportForm*>(next);
      ASSERT_NE(preview, nullptr);
      QApplication::processEvents();
      QTest::keyClick(preview, Qt::Key_PageDown);
      label_after_paging = preview->PageLabel->text().toStdString();
      QTest::keyClick(preview, Qt::Key_End);
      preview->ChooseFile = [&](const std::string&, const std::string&) { return pdf; };
      ui.answers = {true};  // open it now
      QTest::mouseClick(preview->PdfBtn, Qt::LeftButton);
      QTest::mouseClick(preview->QuitBtn, Qt::LeftButton);
    });
    QTest::mouseClick(form->PreviewBtn, Qt::LeftButton);
  });
  EXPECT_TRUE(window->ReportOutput().PrintListing(sightings, records, "SAMPLE LISTING", ""));
  EXPECT_EQ(label_after_paging.substr(0, 2), "2/");
  EXPECT_TRUE(fs::exists(state.DataDir / "RPTFILE.TMP"));
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(opened, std::vector<fs::path>{pdf});
}

TEST_F(MainWindow, WorldChecklistFromTheMenuThroughThePreviewToPdf) {
  window->OpenLocal = [](const fs::path&) { return true; };
  const fs::path pdf = state.DataDir / "world.pdf";
  bool previewed = false;
  test::WhenModalShows([&](QWidget* modal) {
    auto* form = qobject_cast<TPrintOptForm*>(modal);
    ASSERT_NE(form, nullptr);
    test::WhenModalShows([&](QWidget* next) {
      auto* preview = qobject_cast<TReportForm*>(next);
      ASSERT_NE(preview, nullptr);
      previewed = true;
      preview->ChooseFile = [&](const std::string&, const std::string&) { return pdf; };
      ui.answers = {false};  // not opened now
      QTest::mouseClick(preview->PdfBtn, Qt::LeftButton);
      QTest::mouseClick(preview->QuitBtn, Qt::LeftButton);
    });
    QTest::mouseClick(form->PreviewBtn, Qt::LeftButton);
  });
  SpeciesNode* const head = state.ListHead;
  QAction* world = window->findChild<QAction*>("WorldCLSel");
  ASSERT_TRUE(world && world->isEnabled());
  ui.choices = {2};  // no checkmark boxes
  world->trigger();
  EXPECT_TRUE(previewed) << ui.LastText();
  EXPECT_EQ(state.ListHead, head);
  ASSERT_TRUE(fs::exists(pdf));
  FILE* pipe = popen(("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string text;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  pclose(pipe);
  if (text.empty()) GTEST_SKIP() << "pdftotext is not installed";
  EXPECT_NE(text.find("CHECKLIST"), std::string::npos) << text.substr(0, 400);
  EXPECT_NE(text.find("World Checklist - "), std::string::npos) << text.substr(0, 400);
  EXPECT_NE(text.find(state.WorldList.head()->next->record.english_name.substr(0, 12)),
            std::string::npos);
}

TEST_F(MainWindow, DocumentsAndHelpGoToTheDesktopOnlyWhenThereIsSomethingToOpen) {
  std::vector<std::filesystem::path> opened;
  window->OpenLocal = [&opened](const std::filesystem::path& path) {
    opened.push_back(path);
    return true;
  };
  auto* utilities = window->menuBar()->findChild<QMenu*>("Utilities1");
  auto* help = window->menuBar()->findChild<QMenu*>("Help1");
  ASSERT_TRUE(utilities && help);
  const fs::path pdf = state.DataDir / "Field Guide.pdf";
  const fs::path journal = state.DataDir / "RUNNING JOURNAL.TXT";
  const fs::path guide = state.ProgDir / "QUILLO6.html";
  // The builder's guide is put aside: the item is greyed while there is none.
  const fs::path installed = state.ProgDir / "QUILLO6.html.aside";
  fs::rename(guide, installed);
  emit utilities->aboutToShow();
  emit help->aboutToShow();
  EXPECT_FALSE(window->ViewAnyPDFMen->isEnabled());
  EXPECT_FALSE(window->ViewRTFMen->isEnabled());
  EXPECT_FALSE(window->Contents1->isEnabled());
  window->RunningJournalMenClick();
  EXPECT_EQ(
      ui.LastText(),
      "You have no Running Journal --- see the User's Guide, Chapter 7: Trips and the Journal");

  std::ofstream(pdf) << "%PDF";
  std::ofstream(journal) << "x";
  std::ofstream(guide) << "<html>";
  emit utilities->aboutToShow();
  emit help->aboutToShow();
  EXPECT_TRUE(window->ViewAnyPDFMen->isEnabled());
  EXPECT_FALSE(window->ViewRTFMen->isEnabled());
  EXPECT_TRUE(window->Contents1->isEnabled());
  window->ViewAnyPDFMen->trigger();
  window->findChild<QAction*>("RunningJournalMen")->trigger();
  window->Contents1->trigger();
  EXPECT_EQ(opened, (std::vector<fs::path>{state.DataDir, journal, guide}));
  for (const fs::path& file : {pdf, journal, guide}) fs::remove(file);
  fs::rename(installed, guide);
}

QString CellText(QTableWidget* grid, int row, int column) {
  QTableWidgetItem* item = grid->item(row, column);
  return item ? item->text() : QString("<no cell>");
}

// Runs `step` once a modal window of class T is up.
template <typename T>
void WhenWindowShows(std::function<void(T*)> step) {
  auto* timer = new QTimer(QApplication::instance());
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, step]() {
    auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!window || !window->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    step(window);
  });
  timer->start();
}

TEST_F(MainWindow, TripLogFromTheMenuAddsThroughThePlacesTableAndTheDateDialog) {
  bool places_shown = false, dates_shown = false;
  WhenWindowShows<TTripForm>([&](TTripForm* log) {
    EXPECT_TRUE(log->AddBtn->isEnabled());
    // Add asks for the place in the places table (cancelled: a date range
    // only), then for the starting date in the date dialog; cancelling that
    // cancels the Add and leaves the log open.
    WhenWindowShows<TPlacesTable>([&](TPlacesTable* places) {
      places_shown = true;
      WhenWindowShows<TDateEntryForm>([&, log](TDateEntryForm* dates) {
        dates_shown = true;
        dates->reject();
        QTimer::singleShot(0, log, [log] { log->QuitBtn->click(); });
      });
      places->reject();
    });
    log->AddBtn->click();
  });
  window->Trips1Click();
  EXPECT_TRUE(places_shown);
  EXPECT_TRUE(dates_shown);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(ui.Texts("mess"), std::vector<std::string>{"Operation cancelled"});
}

TEST_F(MainWindow, TripLogKeepsATripAddedFromTheMenu) {
  const fs::path trips = state.DataDir / "TRIPS.QLO";
  fs::remove(trips);
  QString place, start, kept_description;
  WhenWindowShows<TTripForm>([&](TTripForm* log) {
    WhenWindowShows<TPlacesTable>([&, log](TPlacesTable* places) {
      // A date range only; the first day typed, the last day its ditto.
      WhenWindowShows<TDateEntryForm>([&, log](TDateEntryForm* first) {
        test::Activate(first);
        for (auto [edit, text] : {std::pair{first->MonthEdit, "5"}, std::pair{first->DayEdit, "14"},
                                  std::pair{first->YearEdit, "21"}}) {
          edit->setFocus();
          QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
          QTest::keyClicks(edit, text);
        }
        first->DateOKButton->click();
        // The first has closed; the next date dialog asks for the last day.
        WhenWindowShows<TDateEntryForm>([&, log](TDateEntryForm* last) {
          WhenWindowShows<TKeyListForm>([&, log](TKeyListForm* words) {
            WhenWindowShows<TDescEditForm>([&, log](TDescEditForm* description) {
              description->DescEdit->setText("Spring count");
              description->CloseBtn->click();
              QTimer::singleShot(0, log, [&, log] {
                place = CellText(log->TripGrid, 0, 0);
                start = CellText(log->TripGrid, 0, 1);
                kept_description = CellText(log->TripGrid, 0, 4);
                log->QuitBtn->click();
              });
            });
            words->reject();
          });
          last->DittoBtn->click();
        });
      });
      places->reject();
    });
    log->AddBtn->click();
  });
  window->Trips1Click();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  const TripFileContents kept = ReadTripFile(state.DataDir);
  ASSERT_EQ(kept.trips.size(), 1u);
  EXPECT_EQ(kept.trips[0].description, "Spring count");
  EXPECT_EQ(place.trimmed(), "[None]");
  EXPECT_EQ(start, "May 14, 21");
  EXPECT_EQ(kept_description, "Spring count");
  fs::remove(trips);
}

TEST_F(MainWindow, UtilitiesRebuildTheIndexesAndListDuplicates) {
  std::vector<fs::path> opened;
  window->OpenLocal = [&opened](const fs::path& path) {
    opened.push_back(path);
    return true;
  };
  auto item = [this](const char* name) { return window->findChild<QAction*>(name); };
  ASSERT_TRUE(item("RSFMen")->isEnabled());
  ASSERT_TRUE(item("FindDupMen")->isEnabled());
  EXPECT_TRUE(item("CertifyDataSet1")->isEnabled());

  // Two equal records make one duplicate pair.
  SightingFile& sightings = window->Opening().Sightings();
  SightingRecType record;
  record.species = state.WorldList.head()->next->record.species_number;
  record.place = state.Places[1].place_number;
  record.date = 45000;
  record.comment = "twice entered";
  int32_t first = 0, second = 0;
  ASSERT_TRUE(sightings.OpenSF());
  ASSERT_TRUE(sightings.AddSightingRecord(record, first));
  ASSERT_TRUE(sightings.AddSightingRecord(record, second));
  const int64_t count = sightings.CountSightingRecords();
  ASSERT_TRUE(sightings.CloseSF());

  ui.shown.clear();
  ui.answers = {false, true};  // comments take no part; view the list now
  item("FindDupMen")->trigger();
  EXPECT_EQ(opened, (std::vector<fs::path>{state.DataDir / "DUPLICAT.TXT"}));
  std::string list;
  ASSERT_TRUE(ReadWholeFile(state.DataDir / "DUPLICAT.TXT", list));
  EXPECT_NE(list.find(state.WorldList.head()->next->record.english_name + " ~ "), std::string::npos)
      << list;
  EXPECT_NE(list.find("------ twice entered"), std::string::npos) << list;

  // The indexes are built again over the same records.
  ui.shown.clear();
  ui.answers.clear();
  ui.busy_history.clear();
  item("RSFMen")->trigger();
  for (const auto& shown : ui.shown) {
    const std::string text = AsciiLower(shown.text);
    EXPECT_EQ(text.find("fail"), std::string::npos) << shown.text;
  }
  // The busy window ran, and the command ends by saying so with the count.
  EXPECT_FALSE(ui.busy_history.empty());
  EXPECT_EQ(ui.LastText(), "Rebuild done - " + std::to_string(count) + " sighting records indexed");
  EXPECT_TRUE(window->isVisible());
  ASSERT_TRUE(sightings.OpenSF());
  EXPECT_EQ(sightings.CountSightingRecords(), count);
  // The other tests start from the same folder.
  EXPECT_TRUE(sightings.DeleteSightingRecord(record, second));
  EXPECT_TRUE(sightings.DeleteSightingRecord(record, first));
  ASSERT_TRUE(sightings.CloseSF());
  fs::remove(state.DataDir / "DUPLICAT.TXT");

  // Outside World mode the check refuses and lists nothing.
  QTest::mouseClick(window->WorldButton, Qt::LeftButton);
  ASSERT_EQ(state.ListMode, kNorthAmericaMode);
  item("FindDupMen")->trigger();
  EXPECT_EQ(ui.LastText(), "Please switch to World mode first");
  EXPECT_FALSE(fs::exists(state.DataDir / "DUPLICAT.TXT"));
  QTest::mouseClick(window->WorldButton, Qt::LeftButton);
}

TEST_F(MainWindow, TheRedXEndsChecklistMarking) {
  EXPECT_FALSE(window->AbortButton->isEnabled());
  EXPECT_FALSE(window->ClickLabel->isVisible());
  EXPECT_FALSE(window->CancelLabel->isVisible());
  // The checklist code starts the marking and names its checklist.
  state.CLMarking = true;
  state.CLName = "Ohio";
  window->CancelLabel->setText("Double-click species to mark the checklist");
  window->ShowMarkingControls();
  EXPECT_TRUE(window->AbortButton->isEnabled());
  EXPECT_TRUE(window->ClickLabel->isVisible());
  EXPECT_TRUE(window->CancelLabel->isVisible());
  EXPECT_EQ(window->ClickLabel->text(), "Click Red X to cancel ----> ");

  // While marking, the maintenance that rewrites the marks waits.
  ui.shown.clear();
  ui.busy_history.clear();
  window->findChild<QAction*>("SetChecklistMarkers1")->trigger();
  EXPECT_TRUE(ui.busy_history.empty());

  QTest::mouseClick(window->AbortButton, Qt::LeftButton);
  EXPECT_FALSE(state.CLMarking);
  EXPECT_EQ(ui.LastText(), "Ohio checklist marked");
  EXPECT_FALSE(window->AbortButton->isEnabled());
  EXPECT_FALSE(window->ClickLabel->isVisible());
  EXPECT_FALSE(window->CancelLabel->isVisible());
  EXPECT_EQ(window->CancelLabel->text(), "Double-click a species for listing");
  EXPECT_EQ(window->focusWidget(), window->MasterGrid);

  // Afterwards the markers are set again from the sighting file, and the
  // command says so.
  ui.shown.clear();
  ui.busy_history.clear();
  window->findChild<QAction*>("SetChecklistMarkers1")->trigger();
  EXPECT_FALSE(ui.busy_history.empty());
  ASSERT_EQ(ui.shown.size(), 1u) << ui.LastText();
  EXPECT_TRUE(ui.LastText().starts_with("Checklist markers set: ")) << ui.LastText();
}

TEST_F(MainWindow, BandCodeFilesAndChecklistMarkersSayWhatTheyDid) {
  auto item = [this](const char* name) { return window->findChild<QAction*>(name); };
  // The world band-code files: both named, with what they hold.
  for (const char* name : {"WLDCODE.QLO", "WORLDSEL.QLO"}) fs::remove(state.DataDir / name);
  ui.shown.clear();
  item("CreateWorldBandcodeFiles1")->trigger();
  for (const char* name : {"WLDCODE.QLO", "WORLDSEL.QLO"})
    EXPECT_TRUE(fs::exists(state.DataDir / name)) << name;
  std::string codes, shared;
  ASSERT_TRUE(ReadWholeFile(state.DataDir / "WLDCODE.QLO", codes));
  ASSERT_TRUE(ReadWholeFile(state.DataDir / "WORLDSEL.QLO", shared));
  const std::vector<std::string> code_lines = SplitLines(codes), shared_lines = SplitLines(shared);
  // The codes the band-code search can use: four letters (a name of three
  // letters, such as Emu, is its own code and cannot be searched for).
  size_t usable = 0;
  for (size_t i = 2; i < code_lines.size(); ++i) {
    const std::string& line = code_lines[i];
    usable +=
        line.size() > 5 && line[4] == ' ' &&
        std::all_of(line.begin(), line.begin() + 4, [](char c) { return c >= 'a' && c <= 'z'; });
  }
  ASSERT_GT(usable, 500u);
  size_t groups = 0, species = 0;
  for (size_t i = 3; i < shared_lines.size(); ++i) {
    if (shared_lines[i].starts_with("-")) continue;
    ++species;
    if (!shared_lines[i].starts_with(" ")) ++groups;
  }
  ASSERT_GT(groups, 0u);
  ASSERT_EQ(ui.shown.size(), 1u) << ui.LastText();
  EXPECT_EQ(ui.LastText(), "2 world band-code files written in " + state.DataDir.string() +
                               ":\n\rWLDCODE.QLO, " + std::to_string(usable) +
                               " band codes\n\rWORLDSEL.QLO, " + std::to_string(groups) +
                               " codes shared by " + std::to_string(species) + " species");

  // The checklist markers: the species seen, and those seen on a checklist
  // of the nation of the first sighting.
  std::set<int> seen, seen_in_nation;
  int nation_slot = 0;
  SightingFile& sightings = window->Opening().Sightings();
  ASSERT_TRUE(sightings.OpenSF());
  const engine::IsamFile file = sightings.SightFile();
  std::array<uint8_t, kSightingRecSize> buffer{};
  for (int32_t ref = 1; ref < engine::FileLen(file); ++ref) {
    engine::GetRec(file, ref, buffer);
    const SightingRecType record = UnpackSighting(buffer.data());
    if (record.link != 0) continue;
    seen.insert(record.species);
    const PlaceChainType chain =
        MakePlaceChain(state.Places, FindPlace(state.Places, record.place));
    if (nation_slot == 0) nation_slot = chain[5];
    if (nation_slot != 0 && chain[5] == nation_slot) seen_in_nation.insert(record.species);
  }
  ASSERT_TRUE(sightings.CloseSF());
  ASSERT_NE(nation_slot, 0);
  const CheckSlotsType kept_slots = state.CheckSlots;
  state.CheckSlots = {};
  state.CheckSlots[1] = {state.Places[nation_slot].place_number, 2};
  ui.shown.clear();
  item("SetChecklistMarkers1")->trigger();
  state.CheckSlots = kept_slots;
  ASSERT_EQ(ui.shown.size(), 1u) << ui.LastText();
  EXPECT_EQ(ui.shown[0].kind, "mess");
  EXPECT_EQ(ui.LastText(), "Checklist markers set: " + std::to_string(seen.size()) +
                               " species marked seen.\n\r" + state.Places[nation_slot].name +
                               " checklist: " + std::to_string(seen_in_nation.size()) +
                               " species seen.");
  item("SetChecklistMarkers1")->trigger();
}

TEST_F(MainWindow, SavesTheSelectedSpeciesForTheRecordEditor) {
  SavedSpecies& saved = window->Saved();
  EXPECT_TRUE(saved.List().Empty());
  // The first row is a family heading: refused.
  window->View().SelectCell(0);
  window->findChild<QAction*>("SaveSpeciesforEdit1")->trigger();
  // It says what to do instead.
  EXPECT_EQ(ui.LastText(),
            "Can't save a family - select one of its species in the main list, then Utilities > "
            "Save Species for Edit (Ctrl+F3).");
  EXPECT_TRUE(saved.List().Empty());

  window->View().SelectCell(1);
  const SpeciesNode* species = window->View().Cursor();
  ASSERT_FALSE(species->record.IsFamily());
  std::vector<std::string> shown;
  test::WhenModalShows([&shown](QWidget* modal) {
    shown.push_back(modal->metaObject()->className());
    static_cast<QDialog*>(modal)->reject();
  });
  QTest::keyClick(window->MasterGrid, Qt::Key_F3, Qt::ControlModifier);
  EXPECT_EQ(shown, std::vector<std::string>{"quillo::TSavSpecForm"});
  EXPECT_EQ(saved.List().Entry(0).species_number, species->record.species_number);
  EXPECT_EQ(saved.List().Entry(0).english_name, species->record.english_name);
}

TEST_F(MainWindow, SubSpecOnAFamilyHeadingSaysWhyNothingIsListed) {
  window->View().SelectCell(0);
  ASSERT_TRUE(window->View().Cursor()->record.IsFamily());
  ui.shown.clear();
  QTest::mouseClick(window->SubSpeciesBtn, Qt::LeftButton);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].kind, "info");
  EXPECT_EQ(ui.shown[0].text, "No subspecies for a family - select one of its species");
}

TEST_F(MainWindow, StateCLOnAFamilyHeadingSaysWhyNothingIsShown) {
  window->View().SelectCell(0);
  ASSERT_TRUE(window->View().Cursor()->record.IsFamily());
  ASSERT_TRUE(window->WhereButton->isEnabled());
  ui.shown.clear();
  QTest::mouseClick(window->WhereButton, Qt::LeftButton);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].kind, "info");
  EXPECT_EQ(ui.shown[0].text, "No checklists for a family - select one of its species");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MainWindow, RecordEditorHooksOpenTheRealDateAndCommentWindows) {
  RecordEditHooks hooks = window->RecordEditing();
  ASSERT_TRUE(hooks.GetDateEntry && hooks.ShowPlacesTable && hooks.GetComment);

  DateCodeType code = 0;
  DateRecType date;
  WhenWindowShows<TDateEntryForm>([](TDateEntryForm* form) {
    test::Activate(form);
    for (auto [edit, text] : {std::pair{form->MonthEdit, "5"}, std::pair{form->DayEdit, "14"},
                              std::pair{form->YearEdit, "21"}}) {
      edit->setFocus();
      QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(edit, text);
    }
    form->DateOKButton->click();
  });
  ASSERT_TRUE(hooks.GetDateEntry(code, date, RecordEditor::kEditDateMode));
  EXPECT_EQ(FormatLongDate(code), "May 14, 2021");

  // The quantity button starts in the quantity box; the comment window's
  // species is the record's only while it is open.
  const int16_t species = state.WorldList.head()->next->record.species_number;
  bool quantity_focused = false;
  WhenWindowShows<TCommentForm>([&quantity_focused](TCommentForm* form) {
    test::Activate(form);
    quantity_focused = form->QTYEdit->hasFocus();
    form->QTYEdit->setText("3");
    form->CommentEdit->setText("at the feeder");
    form->OKButton->click();
  });
  std::string comment = "old";
  uint16_t quantity = 1;
  ASSERT_TRUE(hooks.GetComment(comment, quantity, species, true));
  EXPECT_TRUE(quantity_focused);
  EXPECT_EQ(comment, "at the feeder");
  EXPECT_EQ(quantity, 3);
  EXPECT_EQ(state.NoteSpecies, 0);
  EXPECT_FALSE(state.QtyFocusRequest);

  WhenWindowShows<TCommentForm>([](TCommentForm* form) { form->reject(); });
  EXPECT_FALSE(hooks.GetComment(comment, quantity, species, false));
  EXPECT_EQ(comment, "at the feeder");
}

TEST_F(MainWindow, StreamStartsAndSuspendsByTheFunctionKeys) {
  EXPECT_FALSE(window->Streamlabel->isVisible());
  EXPECT_FALSE(window->SuspendSightingRecordStream1->isEnabled());
  EXPECT_FALSE(window->ClearSightingRecordStream1->isEnabled());
  QTest::keyClick(window->MasterGrid, Qt::Key_F5);
  EXPECT_TRUE(state.Stream.Streaming);
  EXPECT_EQ(ui.LastText(), "Starting a new Sighting Record Stream.");
  EXPECT_TRUE(window->Streamlabel->isVisible());
  EXPECT_FALSE(window->StartSightingRecordStream1->isEnabled());
  EXPECT_TRUE(window->SuspendSightingRecordStream1->isEnabled());
  // The stream takes records from elsewhere too (the recording road): the
  // items follow.
  state.Stream.records.push_back(StreamRecType());
  if (state.Stream.Changed) state.Stream.Changed();
  EXPECT_TRUE(window->ClearSightingRecordStream1->isEnabled());

  QTest::keyClick(window->MasterGrid, Qt::Key_F6);
  EXPECT_FALSE(state.Stream.Streaming);
  EXPECT_EQ(ui.LastText(), "Sighting Record Stream entry suspended.");
  EXPECT_FALSE(window->Streamlabel->isVisible());
  EXPECT_TRUE(window->StartSightingRecordStream1->isEnabled());

  ui.answers = {true};
  window->ClearSightingRecordStream1->trigger();
  EXPECT_TRUE(state.Stream.records.empty());
  EXPECT_FALSE(window->ClearSightingRecordStream1->isEnabled());
}

TEST_F(MainWindow, TheKeysOfTheWindowAndTheListReachTheirCommands) {
  // Without a listing installed the List button waits, its keys do nothing.
  window->SetSpeciesListing({});
  EXPECT_FALSE(window->ListButton->isEnabled());
  QTest::keyClick(window->MasterGrid, '?');
  QTest::keyClick(window->MasterGrid, Qt::Key_F11);
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();

  std::vector<std::string> listed;
  bool listing_works = true;
  window->SetSpeciesListing([&] {
    listed.push_back(window->View().SelectedNode()->record.english_name);
    return listing_works;
  });
  EXPECT_TRUE(window->ListButton->isEnabled());
  window->View().SelectCell(1);
  const std::string selected = window->View().SelectedNode()->record.english_name;
  QTest::keyClick(window->MasterGrid, '?');
  QTest::keyClick(window->MasterGrid, Qt::Key_F11);
  QTest::mouseClick(window->ListButton, Qt::LeftButton);
  EXPECT_EQ(listed, std::vector<std::string>(3, selected));
  listing_works = false;
  QTest::keyClick(window->MasterGrid, '?');
  EXPECT_EQ(ui.LastText(), "Bird Peek Failed");
  // Not while a checklist is being marked.
  state.CLMarking = true;
  QTest::keyClick(window->MasterGrid, '?');
  state.CLMarking = false;
  EXPECT_EQ(listed.size(), 4u);

  // Alt+D, Alt+P and Alt+C move the Fix buttons, once a sighting gave them
  // something; the plain letters typed in the list move nothing.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  window->MasterGrid->setFocus();
  ui.shown.clear();
  window->View().SelectCell(3);
  for (const char letter : {'d', 'p', 'c', 'D', 'P', 'C'}) {
    QTest::keyClick(window->MasterGrid, letter);
    QTest::keyClick(window->MasterGrid, letter, Qt::ShiftModifier);
  }
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
  state.FixAllowed = true;
  for (const char letter : {'d', 'p', 'c', 'D', 'P', 'C'})
    QTest::keyClick(window->MasterGrid, letter);
  EXPECT_FALSE(window->DateButton->isChecked());
  EXPECT_FALSE(window->PlaceButton->isChecked());
  EXPECT_FALSE(window->CommentButton->isChecked());
  EXPECT_EQ(window->View().Selected(), 3);
  state.FixAllowed = false;
  QTest::keyClick(window->MasterGrid, Qt::Key_D, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !ui.shown.empty(); }));
  EXPECT_FALSE(window->DateButton->isChecked());
  EXPECT_EQ(ui.LastText(), "You must record a sighting to have anything to \"Fix\"");
  state.FixAllowed = true;
  QTest::keyClick(window->MasterGrid, Qt::Key_D, Qt::AltModifier);
  QTest::keyClick(window->MasterGrid, Qt::Key_P, Qt::AltModifier);
  QTest::keyClick(window->MasterGrid, Qt::Key_C, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] {
    return window->DateButton->isChecked() && window->PlaceButton->isChecked() &&
           window->CommentButton->isChecked();
  }));
  QTest::keyClick(window->MasterGrid, Qt::Key_D, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window->DateButton->isChecked(); }));
  // With exactly Ctrl held, P is the letter jump, not the Fix button.
  QTest::keyClick(window->MasterGrid, Qt::Key_P, Qt::ControlModifier);
  EXPECT_TRUE(window->PlaceButton->isChecked());

  // The function keys with modifiers, as the list's key table sees them (the
  // eBird windows' own key actions are tested with those windows).
  for (const char* name : {"LatLongKey", "EBirdExportKey"}) {
    if (auto* action = window->findChild<QAction*>(name)) action->setEnabled(false);
  }
  int hot_spots = 0, ebird = 0;
  window->ShowHotSpots = [&hot_spots] { ++hot_spots; };
  window->ShowEBirdManager = [&ebird] { ++ebird; };
  QTest::keyClick(window->MasterGrid, Qt::Key_F5, Qt::ShiftModifier);
  QTest::keyClick(window->MasterGrid, Qt::Key_F5, Qt::ControlModifier);
  EXPECT_EQ(hot_spots, 2);
  QTest::keyClick(window->MasterGrid, Qt::Key_F7, Qt::ControlModifier);
  EXPECT_EQ(ebird, 1);
  EXPECT_TRUE(state.DeleteSsdAfterBuild);
  QTest::keyClick(window->MasterGrid, Qt::Key_F6, Qt::ControlModifier);
  EXPECT_FALSE(state.DeleteSsdAfterBuild);
  EXPECT_FALSE(state.Stream.Streaming);  // plain F5 was never pressed
}

TEST_F(MainWindow, TheFileMenuPreparesInitializeForTheSelectedRow) {
  window->View().SelectCell(0);
  ASSERT_TRUE(window->View().SelectedNode()->record.IsFamily());
  emit window->File1->aboutToShow();
  EXPECT_EQ(window->Initialize1->text(), "Initialize --- ");
  EXPECT_FALSE(window->Initialize1->isEnabled());
  // F4 keeps working on whatever is selected once the menu closed.
  emit window->File1->aboutToHide();
  EXPECT_TRUE(window->Initialize1->isEnabled());

  window->View().SelectCell(1);
  const SpeciesNode* species = window->View().SelectedNode();
  ASSERT_FALSE(species->record.IsFamily());
  emit window->File1->aboutToShow();
  EXPECT_EQ(window->Initialize1->text(),
            "Initialize " + FromCp1252(species->record.english_name) + " ");
  EXPECT_TRUE(window->Initialize1->isEnabled());
  emit window->File1->aboutToHide();
}

TEST_F(MainWindow, ThreeCommandsWaitWhileASpeciesPickOrChecklistMarkingRuns) {
  for (const bool marking : {false, true}) {
    SCOPED_TRACE(marking ? "marking" : "pick");
    state.CLMarking = marking;
    state.ListPickMode = !marking;
    const QString info = window->InfoPanel->text();
    ModalCloser closer;
    window->ShowBirdNumbers1->trigger();
    EXPECT_FALSE(window->ShowBirdNumbers1->isChecked());
    EXPECT_EQ(window->InfoPanel->text(), info);
    window->AddNewDataSet1->trigger();
    window->CurrentDataPreference1->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(closer.seen.empty());
    EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
  }
  state.CLMarking = state.ListPickMode = false;
  window->ShowBirdNumbers1->trigger();
  EXPECT_TRUE(window->ShowBirdNumbers1->isChecked());
  window->ShowBirdNumbers1->trigger();  // off again: the setting is kept for the next start
}

// A long name is written as eight capitals: the question says so before
// any folder is made, and No leaves nothing behind.
TEST_F(MainWindow, AddNewDataSetShowsTheNameAsWrittenBeforeMakingAnything) {
  const fs::path folder = state.ProgDir / "THISISAV";
  bool folder_seen_at_question = true;
  ui.on_confirm = [&](const std::string&) { folder_seen_at_question = fs::exists(folder); };
  ui.answers = {false};
  TypeIntoNameEntry("ThisIsAVeryLongDataSetName");
  window->AddNewDataSet1->trigger();
  ui.on_confirm = nullptr;
  ASSERT_EQ(ui.Texts("confirm").size(), 1u);
  EXPECT_EQ(ui.Texts("confirm")[0],
            "The data set will be named THISISAV: 8 characters at most, in capitals.\n\r"
            "Ready to copy empty data files to THISISAV\n\rOK to Continue?");
  EXPECT_FALSE(folder_seen_at_question);
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(ui.LastText(), "THISISAV directory not made.");
  // A data set's item shows its name after its key.
  for (QAction* item : window->File1->actions()) EXPECT_FALSE(item->text().contains("THISISAV"));
}

// The FROM tree lists the data sets of the program folder and nothing else
// that lies beside them (the guide's pictures, the handheld's folder).
TEST_F(MainWindow, TheBackupWindowOffersOnlyDataSets) {
  const fs::path stray = state.ProgDir / "NOTADATASET";
  fs::create_directories(stray / "pictures");
  // The first-use help has its own test; here it is taken as seen.
  if (!FindFileNoCase(state.ProgDir, "BUH.QLO")) std::ofstream(state.ProgDir / "BUH.QLO") << "seen";
  size_t folders_on_disk = 0;
  for (const auto& entry : fs::directory_iterator(state.ProgDir))
    if (entry.is_directory() && entry.path().filename().string()[0] != '.') ++folders_on_disk;
  ASSERT_GE(folders_on_disk, 2u);
  std::vector<std::string> places, offered;
  test::WhenModalShows([&](QWidget* modal) {
    auto* form = qobject_cast<TBackupForm*>(modal);
    auto* files = form ? form->DataSetTree->findChild<QFileSystemModel*>() : nullptr;
    if (!files) {
      ADD_FAILURE() << "no backup window with a folder tree";
      modal->close();
      return;
    }
    QTreeView* tree = form->DataSetTree->Tree;
    // Every folder of the program folder read before the rows are looked at.
    const QModelIndex home = files->index(QString::fromStdString(state.ProgDir.string()));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return static_cast<size_t>(files->rowCount(home)) == folders_on_disk; }, 5000));
    QApplication::processEvents();
    for (int i = 0; i < form->DataSetTree->Places->count(); ++i)
      places.push_back(form->DataSetTree->Places->itemText(i).toStdString());
    const QModelIndex root = tree->rootIndex();
    for (int row = 0; row < tree->model()->rowCount(root); ++row)
      offered.push_back(tree->model()->index(row, 0, root).data().toString().toStdString());
    if (const char* folder = std::getenv("QUILLO_SHOT_DIR"))
      form->grab().save(QString(folder) + "/backup_data_sets.png");
    ui.answers = {false, true};  // no copy and paste; leave without a backup
    QTest::mouseClick(form->DoneButton, Qt::LeftButton);
  });
  window->findChild<QAction*>("BackupData1")->trigger();
  fs::remove_all(stray);
  EXPECT_EQ(places, std::vector<std::string>{"Data sets"});
  EXPECT_EQ(offered, std::vector<std::string>{"SAMPLE"});
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MainWindow, TheSelectedSpeciesOfAnInvokedChecklistIsDrawnInYellow) {
  // Yellow text pixels in the cell of the list at `cell`.
  auto yellow_in = [this](int cell) {
    const QRect rect =
        window->MasterGrid->visualItemRect(window->MasterGrid->item(cell % 22, cell / 22));
    const QImage image = window->MasterGrid->viewport()->grab(rect).toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.red() > 200 && c.green() > 200 && c.blue() < 90) ++count;
      }
    return count;
  };
  window->activateWindow();
  window->MasterGrid->setFocus();
  // Two species side by side on the first page.
  int cell = 0;
  SpeciesNode* on = state.WorldList.head();
  while (on->record.IsFamily() || on->next->record.IsFamily()) {
    on = on->next;
    ++cell;
  }
  ASSERT_LT(cell + 1, 44);
  SpeciesNode* off = on->next;
  state.CLInvoked = true;
  state.CLBit = 3;
  on->record.checklist_bits |= 1u << 3;
  off->record.checklist_bits &= static_cast<uint16_t>(~(1u << 3));
  window->View().SelectCell(cell);
  window->View().FillMasterGrid();
  EXPECT_GT(yellow_in(cell), 10);
  if (const char* folder = std::getenv("QUILLO_SNAPSHOT_DIR"))
    window->grab().save(QString(folder) + "/main_window_checklist.png");
  // Off the checklist: the usual selection colour.
  window->View().SelectCell(cell + 1);
  window->View().FillMasterGrid();
  EXPECT_EQ(yellow_in(cell + 1), 0);
  EXPECT_EQ(yellow_in(cell), 0);  // no longer selected
  // Without a checklist nothing is yellow.
  state.CLInvoked = false;
  window->View().SelectCell(cell);
  window->View().FillMasterGrid();
  EXPECT_EQ(yellow_in(cell), 0);
  on->record.checklist_bits &= static_cast<uint16_t>(~(1u << 3));
}

TEST_F(MainWindow, RendersForALook) {
  const char* folder = std::getenv("QUILLO_SNAPSHOT_DIR");
  if (!folder) GTEST_SKIP() << "set QUILLO_SNAPSHOT_DIR to write the pictures";
  window->grab().save(QString(folder) + "/main_window.png");
  state.CLMarking = true;
  state.Stream.Streaming = true;
  window->ShowMarkingControls();
  window->SuspendSightingRecordStream1->setEnabled(true);
  window->Streamlabel->show();
  window->grab().save(QString(folder) + "/main_window_marking.png");
  state.CLMarking = false;
  state.Stream.Streaming = false;
  window->ShowMarkingControls();
  window->Streamlabel->hide();
  for (const char* name : {"File1", "Options1", "Utilities1", "Help1"}) {
    auto* menu = window->menuBar()->findChild<QMenu*>(name);
    menu->popup(window->mapToGlobal(QPoint(40, 30)));
    QApplication::processEvents();
    menu->grab().save(QString(folder) + "/menu_" + name + ".png");
    menu->hide();
  }
  test::WhenModalShows([folder](QWidget* modal) {
    modal->grab().save(QString(folder) + "/jump_table.png");
    static_cast<QDialog*>(modal)->reject();
  });
  window->JumpButtonClick();
}

TEST_F(MainWindow, RenamesASpeciesThroughTheNameWindow) {
  // The first North American species on the first page.
  int cell = 1;
  while (!window->View().Slots()[cell]->record.aba_species ||
         window->View().Slots()[cell]->record.IsFamily())
    ++cell;
  QTest::mouseClick(
      window->MasterGrid->viewport(), Qt::LeftButton, {},
      window->MasterGrid->visualItemRect(window->MasterGrid->item(cell % 22, cell / 22)).center());
  SpeciesNode* node = window->View().Cursor();
  ASSERT_EQ(node, window->View().Slots()[cell]);
  const int number = node->record.species_number;
  test::WhenModalShows([](QWidget* modal) {
    EXPECT_EQ(modal->windowTitle(), "Edit Name");
    auto* english = modal->findChild<QLineEdit*>("EnglishEdit");
    english->clear();
    QTest::keyClicks(english, "Renamed Duck");
    if (const char* folder = std::getenv("QUILLO_SHOT_DIR"))
      modal->grab().save(QString(folder) + "/bird_name_from_main.png");
    QTest::mouseClick(modal->findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
  });
  window->EditSpecies1->trigger();
  EXPECT_EQ(Cell(cell % 22, cell / 22).mid(6), "Renamed Duck");
  // Kept at once: the master checklist file holds the new name.
  EXPECT_FALSE(state.MasterChanged || state.MasterDirty);
  std::string stored;
  ASSERT_TRUE(ReadWholeFile(state.DataDir / file_names::kMaster, stored));
  EXPECT_EQ(stored, MasterFileBytes(state.WorldList));
  // The North America list's copy has the new name too.
  QTest::mouseClick(window->WorldButton, Qt::LeftButton);
  SpeciesNode* copy = nullptr;
  for (SpeciesNode* na = state.NAList.head(); na; na = na->next)
    if (na->record.species_number == number) copy = na;
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->record.english_name, "Renamed Duck");
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
}

// An entry without an English name would be a blank row of the master
// checklist: the name window refuses it and stays open, and nothing changes.
TEST_F(MainWindow, TheNameWindowRefusesAnEmptyEnglishName) {
  // A species after which a new species has a free number.
  int cell = 1;
  for (;; ++cell) {
    ASSERT_LT(cell, 44);
    const SpeciesNode* node = window->View().Slots()[cell];
    bool none_follows = false;
    const int following = FollowingSpeciesNumber(node, none_follows);
    if (!node->record.IsFamily() &&
        ChooseSpeciesNumber(node->record.species_number, following, none_follows) != 0)
      break;
  }
  window->View().SelectCell(cell);
  const std::string english = window->View().Cursor()->record.english_name;
  const size_t rows = state.WorldList.size();
  struct Step {
    QAction* item;
    const char* title;
    const char* message;
  };
  const Step steps[] = {
      {window->AddFamily1, "Enter New Name",
       "The English description is empty: type it, or press Cancel."},
      {window->AddSpecies1, "Enter New Name",
       "The English name is empty: type it, or press Cancel."},
      {window->EditSpecies1, "Edit Name", "The English name is empty: type it, or press Cancel."},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.item->objectName().toStdString());
    ui.shown.clear();
    bool stayed_open = false;
    test::WhenModalShows([&](QWidget* modal) {
      EXPECT_EQ(modal->windowTitle(), step.title);
      auto* english_edit = modal->findChild<QLineEdit*>("EnglishEdit");
      english_edit->clear();
      QTest::keyClicks(english_edit, "  ");
      QTest::mouseClick(modal->findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
      stayed_open = modal->isVisible();
      EXPECT_EQ(ui.LastText(), step.message);
      if (stayed_open) QTest::mouseClick(modal->findChild<QPushButton*>("BitBtn2"), Qt::LeftButton);
    });
    step.item->trigger();
    EXPECT_TRUE(stayed_open);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
  EXPECT_EQ(state.WorldList.size(), rows);
  EXPECT_EQ(window->View().Cursor()->record.english_name, english);
  EXPECT_FALSE(state.MasterChanged);
}

TEST_F(MainWindow, DeleteKeyTakesAnUnseenSpeciesOutOfTheGrid) {
  // The first species without records on the first page.
  int cell = 1;
  while (window->View().Slots()[cell]->record.IsFamily() ||
         window->View().Slots()[cell]->record.seen_mark == '*')
    ++cell;
  window->View().SelectCell(cell);
  const std::string name = window->View().Cursor()->record.english_name;
  const std::string next_name = window->View().Cursor()->next->record.english_name;
  const int species = state.SpeciesCount;
  ui.answers = {true, true};
  QTest::keyClick(window->MasterGrid, Qt::Key_Delete);
  EXPECT_EQ(ui.Texts("confirm").back(), "OK to  D E L E T E  " + name + "?");
  EXPECT_EQ(window->View().Cursor()->record.english_name, next_name);
  EXPECT_TRUE(
      window->MasterGrid->item(cell % 22, cell / 22)->text().endsWith(FromCp1252(next_name)));
  EXPECT_EQ(state.SpeciesCount, species - 1);
  EXPECT_TRUE(window->windowTitle().contains(QString::number(species - 1) + " species"))
      << window->windowTitle().toStdString();
  // In North America mode the key is refused like the menu item.
  QTest::mouseClick(window->WorldButton, Qt::LeftButton);
  QTest::keyClick(window->MasterGrid, Qt::Key_Delete);
  EXPECT_EQ(ui.LastText(), "Delete species in World mode, no checklist selected, only.");
}

// The checklist menu from the main menu: a state checklist added through the
// places table, invoked into Checklist Mode, marked by hand in the main list
// and removed again.
TEST_F(MainWindow, ChecklistMenuAddsInvokesMarksAndRemoves) {
  const char* folder = std::getenv("QUILLO_SNAPSHOT_DIR");
  const int massachusetts = StateSlot("Massachusetts");
  ASSERT_NE(massachusetts, 0);
  QAction* checklists = window->findChild<QAction*>("Checklists1");
  ASSERT_TRUE(checklists && checklists->isEnabled());

  // Add: the places table on the states page, Massachusetts, OK.
  bool added = false;
  WhenWindowShows<TCLMenu>([&](TCLMenu* menu) {
    EXPECT_EQ(menu->windowTitle(), "Checklists");
    EXPECT_EQ(menu->CLMenuGrid->rowCount(), 15);
    WhenWindowShows<TPlacesTable>([&, menu](TPlacesTable* table) {
      test::ChooseState(*table, massachusetts);
      QTimer::singleShot(0, menu, [&, menu] {
        added = menu->CLMenuGrid->item(0, 0)->text() == "Massachusetts";
        if (folder) menu->grab().save(QString(folder) + "/checklist_menu.png");
        // Invoke by a double click on the new row.
        menu->CLMenuGrid->setCurrentCell(0, 0);
        menu->CLMenuGridDblClick();
      });
    });
    menu->AddBtn->click();
  });
  checklists->trigger();
  EXPECT_TRUE(added);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(ui.Texts("mess").front(), "Auto-created Massachusetts checklist");
  EXPECT_EQ(state.CheckSlots[1].bit, 1 << 1);
  EXPECT_EQ(state.CLName, "Massachusetts");
  EXPECT_EQ(state.ListMode, kChecklistMode);
  EXPECT_EQ(window->View().Top(), state.CLList.head());
  EXPECT_TRUE(window->windowTitle().contains("Massachusetts"))
      << window->windowTitle().toStdString();
  if (folder) window->grab().save(QString(folder) + "/checklist_mode.png");

  // Mark: the menu opens over World mode; marking starts in the main list.
  ui.shown.clear();
  WhenWindowShows<TCLMenu>([](TCLMenu* menu) {
    menu->CLMenuGrid->setCurrentCell(0, 0);
    menu->MarkButton->click();
  });
  checklists->trigger();
  EXPECT_TRUE(state.CLMarking);
  EXPECT_EQ(state.ListMode, kWorldMode);
  EXPECT_TRUE(window->AbortButton->isEnabled());
  EXPECT_EQ(window->ClickLabel->text(), "Click Red X when done --->");
  EXPECT_EQ(window->CancelLabel->text(), "Double-click species to mark them");
  // The first species row of the World list is not in Massachusetts: a
  // double click puts it on the checklist.
  SpeciesNode* node = state.WorldList.head()->next;
  ASSERT_FALSE(node->record.IsFamily());
  const bool was_member = node->record.checklist_bits & (1 << 1);
  window->View().SelectCell(1);
  window->MasterGridDblClick();
  EXPECT_NE(static_cast<bool>(node->record.checklist_bits & (1 << 1)), was_member);
  if (folder) window->grab().save(QString(folder) + "/checklist_marking.png");
  ui.answers = {false};  // not into the permanent state marks
  QTest::mouseClick(window->AbortButton, Qt::LeftButton);
  EXPECT_FALSE(state.CLMarking);
  EXPECT_EQ(ui.Texts("mess").back(), "Massachusetts checklist marked");

  // Remove, then Quit.
  ui.shown.clear();
  WhenWindowShows<TCLMenu>([](TCLMenu* menu) {
    menu->CLMenuGrid->setCurrentCell(0, 0);
    QTimer::singleShot(0, menu, [menu] {
      EXPECT_EQ(menu->CLMenuGrid->item(0, 0)->text(), "");
      menu->CancelButton->click();
    });
    menu->DeleteBtn->click();
  });
  ui.answers = {true};
  checklists->trigger();
  EXPECT_EQ(ui.Texts("confirm"),
            std::vector<std::string>{"OK to D E L E T E Massachusetts? (Y/N) "});
  EXPECT_EQ(state.CheckSlots[1], CheckSlotType{});
  EXPECT_FALSE(state.CLInvoked);
  for (SpeciesNode* n = state.WorldList.head(); n; n = n->next)
    ASSERT_FALSE(n->record.checklist_bits & (1 << 1)) << n->record.english_name;
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A nation's checklist without range data: the slot is kept, the messages
// say where range data would come from (no telephone number), and Mark lets
// the user put species in it by double clicks, the caption counting them.
TEST_F(MainWindow, ANationChecklistWithoutRangeDataIsMarkedByHand) {
  ASSERT_FALSE(state.RangeDataLoaded);
  const char* folder = std::getenv("QUILLO_SNAPSHOT_DIR");
  QAction* checklists = window->findChild<QAction*>("Checklists1");
  ASSERT_TRUE(checklists && checklists->isEnabled());

  // Add: Nations page of the places table, "spain" typed, Enter; then Mark.
  WhenWindowShows<TCLMenu>([&](TCLMenu* menu) {
    WhenWindowShows<TPlacesTable>([&, menu](TPlacesTable* table) {
      QTabBar* tabs = table->PlacesTabSet;
      QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(4).center());
      QTest::keyClicks(table->PlacesGrid, "spain");
      QTest::keyClick(table->PlacesGrid, Qt::Key_Return);
      // Back in the menu once Add is done: the new row is selected.
      QTimer::singleShot(0, menu, [menu] {
        EXPECT_EQ(menu->CLMenuGrid->item(0, 0)->text(), "Spain");
        EXPECT_EQ(menu->CLMenuGrid->currentRow(), 0);
        QTest::mouseClick(menu->MarkButton, Qt::LeftButton);
      });
    });
    QTest::mouseClick(menu->AddBtn, Qt::LeftButton);
  });
  checklists->trigger();
  ASSERT_NE(state.CheckSlots[1].place_number, 0);
  const std::vector<std::string> messages = ui.Texts("mess");
  for (const std::string& text : messages) EXPECT_EQ(text.find("1-800"), std::string::npos) << text;
  EXPECT_NE(std::find(messages.begin(), messages.end(),
                      "Spain fills itself only from range data (RANGES.LST in the data set's "
                      "folder),\n\rwhich Quillo does not make."),
            messages.end());
  EXPECT_NE(
      std::find(messages.begin(), messages.end(),
                "This checklist NOT auto-loaded.\n\rUse the Mark button to put species in it."),
      messages.end());

  // Marking: the red X is live and double clicks put species on the list.
  EXPECT_TRUE(state.CLMarking);
  EXPECT_TRUE(window->AbortButton->isEnabled());
  EXPECT_TRUE(window->ClickLabel->isVisible());
  EXPECT_TRUE(window->windowTitle().contains("Spain Checklist ::: 0 species"))
      << window->windowTitle().toStdString();
  const int bit = state.CLBit;
  ASSERT_GT(bit, 0);
  QTableWidget* grid = window->MasterGrid;
  std::vector<SpeciesNode*> marked;
  for (int cell = 0; cell < 44 && marked.size() < 2; ++cell) {
    SpeciesNode* node = window->View().Slots()[static_cast<size_t>(cell)];
    if (!node || node->record.IsFamily()) continue;
    const QRect rect = grid->visualItemRect(grid->item(cell % 22, cell / 22));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    marked.push_back(node);
    EXPECT_TRUE(window->windowTitle().contains(
        QString("Spain Checklist ::: %1 species").arg(marked.size())))
        << window->windowTitle().toStdString();
  }
  ASSERT_EQ(marked.size(), 2u);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // no sighting started
  for (SpeciesNode* node : marked)
    EXPECT_TRUE(node->record.checklist_bits & (1u << bit)) << node->record.english_name;
  if (folder) window->grab().save(QString(folder) + "/nation_checklist_marking.png");

  QTest::mouseClick(window->AbortButton, Qt::LeftButton);
  EXPECT_FALSE(state.CLMarking);
  EXPECT_FALSE(window->AbortButton->isEnabled());
  EXPECT_EQ(ui.Texts("mess").back(), "Spain checklist marked");
  EXPECT_TRUE(window->windowTitle().contains("Spain Checklist ::: 2 species"))
      << window->windowTitle().toStdString();
}

// The same over the real shared dialogs, read and answered as the user does:
// after the messages of Add, Mark starts the marking all the same.
class MainWindowOverRealDialogs : public MainWindow {
 protected:
  void SetUp() override {
    fs::copy(*home_ / "home", dir / "home", fs::copy_options::recursive);
    ChecklistServices checklists = MakeChecklistServices();
    InstallChecklistWindows(checklists);
    window =
        test::OpenOverRealDialogs(state, real, real_names, dir / "home", std::move(checklists));
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override { test::CloseOverRealDialogs(window); }

  test::TempDir dir;
  QtUiServices real;
  QtNameEntry real_names{real};
};

TEST_F(MainWindowOverRealDialogs, ANationChecklistAddedWithItsMessagesIsMarkedByHand) {
  std::vector<std::string> seen;
  bool marked_clicked = false;
  test::ModalAnswerer answerer([&](QWidget* modal) {
    if (auto* message = qobject_cast<TQloMess*>(modal)) {
      seen.push_back(message->MessageLabel->text().toStdString());
      message->MessOKBtn->click();
    } else if (auto* confirm = qobject_cast<TConfirmMess*>(modal)) {
      seen.push_back(confirm->MessageLabel->text().toStdString());
      confirm->NoButton->click();
    } else if (auto* table = qobject_cast<TPlacesTable*>(modal)) {
      QTabBar* tabs = table->PlacesTabSet;
      QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(4).center());
      QTest::keyClicks(table->PlacesGrid, "spain");
      QTest::keyClick(table->PlacesGrid, Qt::Key_Return);
    } else if (auto* menu = qobject_cast<TCLMenu*>(modal)) {
      if (state.CheckSlots[1].place_number == 0) {
        QTest::mouseClick(menu->AddBtn, Qt::LeftButton);
      } else if (!marked_clicked) {
        marked_clicked = true;
        QTest::mouseClick(menu->MarkButton, Qt::LeftButton);
      } else {
        ADD_FAILURE() << "the menu stayed after Mark";
        menu->CancelButton->click();
      }
    } else {
      ADD_FAILURE() << "Unexpected " << modal->metaObject()->className();
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    }
  });
  window->findChild<QAction*>("Checklists1")->trigger();
  ASSERT_TRUE(marked_clicked);
  for (const std::string& text : seen) EXPECT_EQ(text.find("1-800"), std::string::npos) << text;
  EXPECT_TRUE(state.CLMarking);
  EXPECT_TRUE(window->AbortButton->isEnabled());

  QTableWidget* grid = window->MasterGrid;
  int cell = 0;
  while (window->View().Slots()[static_cast<size_t>(cell)]->record.IsFamily()) ++cell;
  SpeciesNode* node = window->View().Slots()[static_cast<size_t>(cell)];
  const QRect rect = grid->visualItemRect(grid->item(cell % 22, cell / 22));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  EXPECT_TRUE(node->record.checklist_bits & (1u << state.CLBit));
  EXPECT_TRUE(window->windowTitle().contains("Spain Checklist ::: 1 species"))
      << window->windowTitle().toStdString();
  QTest::mouseClick(window->AbortButton, Qt::LeftButton);
  EXPECT_FALSE(state.CLMarking);
  EXPECT_TRUE(window->windowTitle().contains("Spain Checklist ::: 1 species"))
      << window->windowTitle().toStdString();
}

// Species Not Seen's Checklist button is the way to choose a checklist for
// that report; the checklist it invokes is invoked for the whole program,
// and the main window shows at once the mode and the list it is in.
TEST_F(MainWindow, AChecklistInvokedForAReportShowsItsModeAndListInTheMainWindow) {
  const int massachusetts = StateSlot("Massachusetts");
  ASSERT_NE(massachusetts, 0);
  const CheckSlotsType kept_slots = state.CheckSlots;
  state.CheckSlots = {};
  state.CheckSlots[1] = {state.Places[massachusetts].place_number, 1 << 1};
  ForgetChecklistBit(1);
  int members = 0;
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    if (!node->record.IsFamily() && ++members % 2 == 0) node->record.checklist_bits |= 1 << 1;
  ASSERT_GE(members / 2, 44);
  ASSERT_EQ(state.ListMode, kWorldMode);
  const QString world_title = window->windowTitle();

  QString title, first_cell, hint;
  bool chosen = false;
  WhenWindowShows<TRptCritForm>([&](TRptCritForm* criteria) {
    ASSERT_TRUE(criteria->CheckListBtn->isEnabled());
    WhenWindowShows<TCLMenu>([](TCLMenu* menu) {
      menu->CLMenuGrid->setCurrentCell(0, 0);
      QTest::mouseClick(menu->InvokeBtn, Qt::LeftButton);
    });
    QTest::mouseClick(criteria->CheckListBtn, Qt::LeftButton);
    // Back in the criteria window: the main window behind it has followed.
    chosen = state.CLInvoked && state.ListMode == kChecklistMode;
    title = window->windowTitle();
    first_cell = Cell(0, 0);
    hint = window->WorldButton->toolTip();
    if (const char* folder = std::getenv("QUILLO_SNAPSHOT_DIR"))
      window->grab().save(QString(folder) + "/checklist_from_report.png");
    QTest::mouseClick(criteria->CancelButton, Qt::LeftButton);
  });
  QAction* not_seen = window->menuBar()->findChild<QAction*>("SpeciesNotSeen");
  ASSERT_TRUE(not_seen && not_seen->isEnabled());
  not_seen->trigger();
  ASSERT_TRUE(chosen) << ui.LastText();
  EXPECT_EQ(title, QString("Quillo ::: Checklist Mode ::: Massachusetts Checklist ::: %1 species "
                           "::: SAMPLE")
                       .arg(members / 2))
      << world_title.toStdString();
  ASSERT_NE(state.CLList.head(), nullptr);
  EXPECT_EQ(window->View().Top(), state.CLList.head());
  EXPECT_TRUE(first_cell.contains(FromCp1252(state.CLList.head()->record.english_name)))
      << first_cell.toStdString();
  EXPECT_EQ(hint, "Switch to World or NA mode");

  // The checklist menu's Quit puts World mode back; the shared folder's
  // master checklist is not rewritten.
  state.MasterChanged = false;
  WhenWindowShows<TCLMenu>([](TCLMenu* menu) { menu->CancelButton->click(); });
  window->findChild<QAction*>("Checklists1")->trigger();
  EXPECT_EQ(state.ListMode, kWorldMode);
  EXPECT_EQ(window->windowTitle(), world_title);
  ForgetChecklistBit(1);
  state.CheckSlots = kept_slots;
  state.MasterChanged = false;
}

// A checklist marked by hand: at the red X the caption counts the species
// marked; invoked with too few, it says how many more it needs.
TEST_F(MainWindow, AChecklistMarkedByHandIsCountedAtTheRedXAndSaysWhatItLacks) {
  const int massachusetts = StateSlot("Massachusetts");
  ASSERT_NE(massachusetts, 0);
  const CheckSlotsType kept_slots = state.CheckSlots;
  state.CheckSlots = {};
  state.CheckSlots[1] = {state.Places[massachusetts].place_number, 1 << 1};
  ForgetChecklistBit(1);
  QAction* checklists = window->findChild<QAction*>("Checklists1");

  // Mark: an empty checklist, marked in the main list.
  WhenWindowShows<TCLMenu>([](TCLMenu* menu) {
    menu->CLMenuGrid->setCurrentCell(0, 0);
    menu->MarkButton->click();
  });
  checklists->trigger();
  ASSERT_TRUE(state.CLMarking);
  EXPECT_TRUE(window->windowTitle().contains("Massachusetts Checklist ::: 0 species"))
      << window->windowTitle().toStdString();
  std::vector<int> species_cells;
  for (int cell = 0; cell < window->View().SlotCount() && species_cells.size() < 3; ++cell)
    if (!window->View().Slots()[static_cast<size_t>(cell)]->record.IsFamily())
      species_cells.push_back(cell);
  ASSERT_EQ(species_cells.size(), 3u);
  for (int cell : species_cells) {
    window->View().SelectCell(cell);
    window->MasterGridDblClick();
  }
  ui.shown.clear();
  ui.answers = {false};  // not into the permanent state marks
  QTest::mouseClick(window->AbortButton, Qt::LeftButton);
  EXPECT_FALSE(state.CLMarking);
  EXPECT_TRUE(window->windowTitle().contains("Massachusetts Checklist ::: 3 species"))
      << window->windowTitle().toStdString();

  // Invoked, three species in their families are short of a page.
  int lines = 0;
  for (const SpeciesNode* node = state.WorldList.head(); node; node = node->next) {
    const bool member = !node->record.IsFamily() && (node->record.checklist_bits & (1 << 1));
    bool family_member = false;
    if (node->record.IsFamily())
      for (const SpeciesNode* next = node->next; next && !next->record.IsFamily();
           next = next->next)
        family_member = family_member || (next->record.checklist_bits & (1 << 1));
    lines += member || family_member ? 1 : 0;
  }
  ui.shown.clear();
  WhenWindowShows<TCLMenu>([](TCLMenu* menu) {
    menu->CLMenuGrid->setCurrentCell(0, 0);
    QTest::mouseClick(menu->InvokeBtn, Qt::LeftButton);
  });
  checklists->trigger();
  EXPECT_EQ(ui.Texts("mess"),
            std::vector<std::string>{
                "This checklist too short to display in Checklist Mode.\n\rIt has 3 species in " +
                std::to_string(lines) +
                " lines with their families; Checklist Mode needs a full page of 44 lines: mark "
                "at least " +
                std::to_string(44 - lines) + " more species."});
  EXPECT_EQ(state.ListMode, kWorldMode);
  EXPECT_TRUE(window->windowTitle().contains("Massachusetts Checklist ::: 3 species"));

  // Quit; the shared folder's master checklist is not rewritten.
  state.MasterChanged = false;
  WhenWindowShows<TCLMenu>([](TCLMenu* menu) { menu->CancelButton->click(); });
  checklists->trigger();
  EXPECT_FALSE(state.CLInvoked);
  ForgetChecklistBit(1);
  state.CheckSlots = kept_slots;
  state.MasterChanged = false;
}

TEST_F(MainWindow, ChecklistMarkedFromABackupFileThroughTheMenu) {
  std::vector<fs::path> opened;
  window->OpenLocal = [&opened](const fs::path& path) {
    opened.push_back(path);
    return true;
  };
  auto place_named = [this](const std::string& name) {
    for (int slot = 1351; slot <= 1800; ++slot)
      if (state.Places[slot].name == name) return static_cast<int>(state.Places[slot].place_number);
    return 0;
  };
  const int massachusetts = place_named("Massachusetts"), ohio = place_named("Ohio");
  ASSERT_NE(massachusetts, 0);
  ASSERT_NE(ohio, 0);
  const int ma_index = StateCodeIndex("MA");
  auto in_ma = [ma_index](const MasterRecType& r) {
    const uint64_t bits = uint64_t{r.state_bits_low} | (uint64_t{r.state_bits_high} << 32);
    return (bits >> (ma_index - 1)) & 1u;
  };
  // A backup as the checklist report writes it: two title lines, then the
  // species of Massachusetts behind their marks, and one misspelt name.
  std::vector<std::string> lines = {"CHECKLIST", "Massachusetts"};
  std::vector<int> expected;
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next) {
    if (node->record.IsFamily() || !in_ma(node->record)) continue;
    lines.push_back("   " + TrimTrailingBlanks(node->record.english_name));
    expected.push_back(node->record.species_number);
  }
  ASSERT_GT(expected.size(), 10u);
  lines.push_back("   Not A Real Bird");
  std::string error;
  ASSERT_TRUE(SaveTextLines(state.DataDir, "MASS.CLB", lines, &error)) << error;

  // An Ohio checklist, empty, then marked from the backup.
  state.CheckSlots[1] = {static_cast<int16_t>(ohio), 1 << 1};
  QAction* checklists = window->findChild<QAction*>("Checklists1");
  ASSERT_TRUE(checklists && checklists->isEnabled());
  bool chosen = false;
  WhenWindowShows<TCLMenu>([&](TCLMenu* menu) {
    menu->CLMenuGrid->setCurrentCell(0, 0);
    WhenWindowShows<QFileDialog>([&](QFileDialog* dialog) {
      chosen = dialog->windowTitle() == "Open Checklist Backup File";
      dialog->selectFile(QString::fromStdString((state.DataDir / "MASS.CLB").string()));
      QMetaObject::invokeMethod(dialog, "accept");
      // Back in the menu once the marking is over: Quit.
      WhenWindowShows<TCLMenu>([](TCLMenu* again) { again->CancelButton->click(); });
    });
    menu->MarkButton->click();
  });
  ui.answers = {true, true};  // use a backup file; view the exceptions
  checklists->trigger();
  EXPECT_TRUE(chosen);
  EXPECT_EQ(ui.Texts("confirm"),
            (std::vector<std::string>{
                "Would you like to mark the checklist\n\rusing a checklist backup file?",
                "Do you want to View/Print the CLEXCEPT.TXT mismatch file?"}));
  std::vector<int> marked;
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    if (!node->record.IsFamily() && (node->record.checklist_bits & (1 << 1)))
      marked.push_back(node->record.species_number);
  EXPECT_EQ(marked, expected);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(EqualNoCase(opened[0].filename().string(), "CLEXCEPT.TXT"));
  std::ifstream in(opened[0], std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Not A Real Bird"), std::string::npos);
  EXPECT_FALSE(state.CLMarking);
}

TEST_F(MainWindow, RangeButtonShowsTheChecklistStatusOfTheSelectedSpecies) {
  const char* folder = std::getenv("QUILLO_SNAPSHOT_DIR");
  ASSERT_TRUE(window->WhereButton->isEnabled());
  EXPECT_EQ(window->WhereButton->text(), "StateCL");
  // The first species on the first page that is on some state checklist.
  SpeciesNode* node = state.WorldList.head();
  int row = 0;
  while (node && row < 40 &&
         (node->record.IsFamily() ||
          (node->record.state_bits_low | node->record.state_bits_high) == 0)) {
    node = node->next;
    ++row;
  }
  ASSERT_TRUE(node && row < 40);
  window->View().SelectCell(row);
  ASSERT_EQ(window->View().SelectedNode(), node);
  bool shown = false;
  WhenWindowShows<TChecklist>([&](TChecklist* status) {
    shown = true;
    EXPECT_EQ(status->windowTitle().toStdString(),
              TrimTrailingBlanks(node->record.english_name) + "  -  State Checklist Status");
    EXPECT_FALSE(status->NatBtn->isEnabled());
    if (folder) status->grab().save(QString(folder) + "/checklist_status_main.png");
    // Show All closes it to be shown again with the other states.
    WhenWindowShows<TChecklist>([&](TChecklist* again) {
      EXPECT_EQ(again->ShowAllBtn->text(), "&Show CL");
      EXPECT_NE(again->CLGrid->item(1, 1)->text(), " ");
      if (folder) again->grab().save(QString(folder) + "/checklist_status_show_all.png");
      again->CancelBtn->click();
    });
    status->ShowAllBtn->click();
  });
  QTest::mouseClick(window->WhereButton, Qt::LeftButton);
  EXPECT_TRUE(shown);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(state.StatusShowAll);
}

TEST_F(MainWindow, CertifyNationChecklistsRendersAndStartsFromTheMenu) {
  const char* folder = std::getenv("QUILLO_SNAPSHOT_DIR");
  WhenWindowShows<TMatchWMForm>([folder](TMatchWMForm* form) {
    EXPECT_EQ(form->windowTitle(), "Certify Nation Checklists");
    if (folder) form->grab().save(QString(folder) + "/certify_nation_checklists.png");
    form->StartBtn->click();
  });
  // No range data in the sample: every master species is reported.
  ui.answers = {false};
  window->findChild<QAction*>("CheckWorldRangeData1")->trigger();
  EXPECT_TRUE(state.InMasterMismatch);
  EXPECT_FALSE(state.InRangesMismatch);
  EXPECT_TRUE(fs::exists(state.DataDir / "INMASTER.TXT"));
  EXPECT_EQ(ui.Texts("confirm"),
            std::vector<std::string>{"Do you want to View/Print INMASTER.TXT mismatch file?"});
}

// Escape in the open window (the focus on Start) closes it as Cancel does:
// nothing is compared, nothing written, and no match is claimed. A run over
// lists that do match still says so.
TEST_F(MainWindow, CertifyNationChecklistsLeftWithEscapeCertifiesNothing) {
  QAction* item = window->findChild<QAction*>("CheckWorldRangeData1");
  ASSERT_TRUE(item && item->isEnabled());
  // The tests share the data set: the reports of an earlier run go first.
  fs::remove(state.DataDir / "INMASTER.TXT");
  fs::remove(state.DataDir / "INRANGES.TXT");
  bool closed = false;
  WhenWindowShows<TMatchWMForm>([&closed](TMatchWMForm* form) {
    test::Activate(form);
    form->StartBtn->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    closed = !form->isVisible();
  });
  item->trigger();
  QApplication::processEvents();  // whatever was queued for the closed window
  EXPECT_TRUE(closed);
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
  EXPECT_FALSE(fs::exists(state.DataDir / "INMASTER.TXT"));
  EXPECT_FALSE(fs::exists(state.DataDir / "INRANGES.TXT"));

  // Range data naming every species of the master checklist.
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next) {
    if (node->record.IsFamily()) continue;
    RangeNodeType range;
    range.english_name = node->record.english_name;
    state.RangeList.push_back(range);
  }
  WhenWindowShows<TMatchWMForm>([](TMatchWMForm* form) { form->StartBtn->click(); });
  item->trigger();
  EXPECT_EQ(ui.Texts("mess"), std::vector<std::string>{"Perfect Match!  No exceptions."});
  state.RangeList.clear();
}

TEST_F(MainWindow, EBirdAssociationsHotSpotsAndExportFromTheMenuAndKeys) {
  // Manage eBird Associations: the manager, without blocking the main list.
  auto* item = window->findChild<QAction*>("ManageeBirdAssociations1");
  ASSERT_TRUE(item && item->isEnabled());
  item->trigger();
  TManageForm* manager = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* form = qobject_cast<TManageForm*>(top); form && form->isVisible()) manager = form;
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->windowTitle(), "Manage Associations");
  manager->CloseBtn->click();

  // F5 with a modifier: the hot-spot window, with no place to work for.
  for (const auto modifier : {Qt::ShiftModifier, Qt::ControlModifier}) {
    SCOPED_TRACE(static_cast<int>(modifier));
    // Keys reach the main list once its window is active again.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    std::string seen;
    test::WhenModalShows([&seen](QWidget* modal) {
      seen = modal->metaObject()->className();
      if (auto* form = qobject_cast<TLatLongForm*>(modal)) form->CloseBtn->click();
    });
    QTest::keyClick(window->MasterGrid, Qt::Key_F5, modifier);
    QApplication::processEvents();
    EXPECT_EQ(seen, "quillo::TLatLongForm");
  }

  // Ctrl+F7: the export of the last listing; here every record of the data
  // set, exported as normal and as RAW files and checked rule by rule.
  SightingFile file(ui, (state.DataDir / "SIGHTING").string());
  ASSERT_TRUE(file.OpenSF());
  const int64_t count = file.CountSightingRecords();
  ASSERT_TRUE(file.CloseSF());
  ASSERT_GT(count, 10);
  state.EBirdListing = {};
  for (int32_t ref = 1; ref <= count; ++ref) state.EBirdListing.records.push_back(ref);
  for (const bool raw : {false, true}) {
    const fs::path target = state.DataDir / (raw ? "raw.csv" : "normal.csv");
    bool exported = false;
    test::WhenModalShows([&](QWidget* modal) {
      auto* form = qobject_cast<TeBirdForm*>(modal);
      if (!form) return;
      form->AskFileName = [&target](const fs::path&) { return target; };
      form->MakeBtn->click();
      form->SpeciesBox->setCurrentIndex(1);
      form->CountBox->setCurrentIndex(1);
      ui.answers = {true};  // the RAW question
      (raw ? form->RAWBtn : form->UpLoadBtn)->click();
      exported = ui.LastText().rfind("eBird Export complete", 0) == 0;
      form->CancelBtn->click();
    });
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window->MasterGrid, Qt::Key_F7, Qt::ControlModifier);
    EXPECT_TRUE(exported) << ui.LastText();
    test::EBirdCheckOptions check;
    check.raw = raw;
    std::vector<test::EBirdRow> rows;
    const auto broken = test::CheckEBirdFiles({target}, check, &rows);
    for (const auto& rule : broken) ADD_FAILURE() << rule;
    EXPECT_EQ(static_cast<int64_t>(rows.size()), count);
  }
}

}  // namespace
}  // namespace quillo
