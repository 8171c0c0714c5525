// The main window started on a program folder made by the builder, driven
// with keys and clicks.
#include "mainwin/main_window.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <cstdlib>

#include "checklists/checklist_services_impl.h"
#include "checklists/windows/bird_name_form.h"
#include "core/text/cp1252.h"
#include "data/home_builder.h"
#include "data/iso_codes.h"
#include "entry/windows/name_form.h"
#include "mainwin/family_form.h"
#include "tests/support/qt_app.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

class MainWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = new test::TempDir;
    data::HomeSources sources;
    sources.taxonomy = fs::path(QUILLO_SAMPLE_DIR) / "sample_checklist.csv";
    sources.north_america = fs::path(QUILLO_SAMPLE_DIR) / "sample_north_america.csv";
    sources.iso_codes = data::DefaultIsoCodesFolder();
    sources.outings = 2;
    data::HomeReport report;
    std::string error;
    ASSERT_TRUE(data::MakeProgramFolder(*home_ / "home", sources, report, &error)) << error;
  }
  static void TearDownTestSuite() { delete home_; }

  void SetUp() override {
    state.ProgDir = *home_ / "home";
    ui.FormsReady = true;
    ChecklistServices checklists = MakeChecklistServices();
    InstallBirdNameWindow(checklists, ui);
    window = std::make_unique<TQloMain>(state, ui, checklists, names);
    ASSERT_TRUE(window->FormCreate());
    window->show();
    window->OpenDataSet();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  QString Cell(int row, int column) const { return window->MasterGrid->item(row, column)->text(); }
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

TEST_F(MainWindow, RendersForALook) {
  const char* folder = std::getenv("QUILLO_SNAPSHOT_DIR");
  if (!folder) GTEST_SKIP() << "set QUILLO_SNAPSHOT_DIR to write the pictures";
  window->grab().save(QString(folder) + "/main_window.png");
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
  EXPECT_TRUE(state.MasterChanged && state.MasterDirty);
  // The North America list's copy has the new name too.
  QTest::mouseClick(window->WorldButton, Qt::LeftButton);
  SpeciesNode* copy = nullptr;
  for (SpeciesNode* na = state.NAList.head(); na; na = na->next)
    if (na->record.species_number == number) copy = na;
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->record.english_name, "Renamed Duck");
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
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

}  // namespace
}  // namespace quillo
