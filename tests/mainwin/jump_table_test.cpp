/*
 * Tests the family jump tables. LoadedModel saves a known set of tables into a temporary directory
 * and loads them back, and most tests start from that model. They check the name and alias
 * corrections made on load, how a picked name turns into the searched one, grid layout and status
 * text, and search by typed letters. They also drive the form by keys and cover a missing file and
 * the choice of list. Each test builds its own directory and model, so tests share no state.
 */
#include "mainwin/jump_table.h"

#include <gtest/gtest.h>

#include <QTableWidget>
#include <QTest>

#include "mainwin/family_form.h"
#include "tests/support/qt_app.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

// The saved tables hold names the load is expected to change, such as plural world names and old
// aliases. A load that shows any message fails the check after loading.
JumpTableModel LoadedModel(test::TempDir& dir) {
  JumpTables tables;
  tables.taxonomic = {"Ducks, Geese, and Waterfowl", "Grebes"};
  tables.alphabetic = {"Blackbirds", "Ducks", "Quail"};
  tables.world_a_to_l = {"Coucals", "Lories, Lorikeets"};
  tables.world_m_to_z = {"Tinkerbirds", "Parrotbills"};
  // The alias vectors are sized to their record counts before single entries are set; the rest
  // stay default.
  tables.aliases.assign(kJumpAliasRecords, {});
  tables.aliases[0] = {"Blackbirds", "Something"};
  tables.aliases[17] = {"Terns", ""};
  tables.world_aliases.assign(kJumpWorldAliasRecords, {});
  tables.world_aliases[3] = {"Lories, Lorikeets", ""};
  tables.world_aliases[4] = {"Quetzals", "Quetzals"};
  std::string error;
  EXPECT_TRUE(SaveJumpTables(dir.path(), tables, &error));
  test::ScriptedUi ui;
  JumpTableModel model;
  LoadJumpTables(model, dir.path(), ui);
  EXPECT_TRUE(ui.shown.empty());
  return model;
}

// Loading makes world names singular (Coucals becomes Coucal), leaves 52 world aliases with the
// last one filled, and replaces the searched text of saved aliases.
TEST(JumpTable, LoadingCorrectsNamesAndAliases) {
  test::TempDir dir;
  JumpTableModel model = LoadedModel(dir);
  ASSERT_FALSE(model.missing);
  EXPECT_EQ(model.tables.world_a_to_l[0], "Coucal");
  EXPECT_EQ(model.tables.world_m_to_z, (std::vector<std::string>{"Tinkerbird", "Parrotbill"}));
  ASSERT_EQ(model.tables.world_aliases.size(), 52u);
  EXPECT_EQ(model.tables.world_aliases[51], (JumpAlias{"Wood-Partridges", "New World Quail"}));
  EXPECT_EQ(model.tables.world_aliases[3], (JumpAlias{"Lories", "Parrots"}));
  EXPECT_EQ(model.tables.aliases[0].searched, "Troupials");
  EXPECT_EQ(model.tables.aliases[17].searched, "Gull-billed Tern");
}

// Each case gives the list kind, the picked name and the expected searched name; Grebes has no
// alias and passes through unchanged.
TEST(JumpTable, TranslationsOfPickedNames) {
  test::TempDir dir;
  JumpTableModel model = LoadedModel(dir);
  struct Case {
    bool north_american;
    const char* picked;
    const char* searched;
  } cases[] = {
      {true, "Blackbirds", "Troupials"}, {true, "Quail", "New World Quail"},
      {true, "Terns", "Brown Noddy"},  // the alias, then the fixed replacement
      {true, "Grebes", "Grebes"},        {false, "Quetzals", "Trogons"},
      {false, "Lories", "Parrots"},      {false, "Orioles; O W", "OLD WORLD ORIOLES"},
      {false, "Pittas", "Eared Pitta"},
  };
  // SCOPED_TRACE tags a failure with its picked name, so the failing case can be seen.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picked);
    EXPECT_EQ(TranslateJumpChoice(model, c.north_american, c.picked), c.searched);
  }
}

// JumpChoiceAt takes column then row, and cells fill down a column: entry 1 (Ducks) sits at (0,1).
// With only three names, (1,0) is empty.
TEST(JumpTable, GridsCellsAndChoices) {
  test::TempDir dir;
  JumpTableModel model = LoadedModel(dir);
  JumpGrid grid = FillFamilyGrid(model, true, false);
  EXPECT_EQ(grid.columns, 5);
  EXPECT_EQ(grid.rows, 20);
  EXPECT_EQ(grid.status, " N.A. List, Families  :::  Right button, or J, for taxonomy");
  EXPECT_EQ(JumpChoiceAt(grid, 0, 1), "Ducks");
  EXPECT_EQ(JumpChoiceAt(grid, 1, 0), "");  // past the last entry
  model.taxonomic = true;
  grid = FillFamilyGrid(model, true, false);
  EXPECT_EQ(grid.columns, 2);
  EXPECT_EQ(grid.rows, 25);
  EXPECT_TRUE(grid.tax_panel);
  EXPECT_EQ(JumpChoiceAt(grid, 0, 0), "Ducks");  // only the text before the comma
  // When the second argument is false, the third picks the M to Z half of the world list.
  grid = FillFamilyGrid(model, false, true);
  EXPECT_EQ(grid.status, " World List Families, M...Z  :::  Right button, or J, for A...M");
  EXPECT_EQ(JumpChoiceAt(grid, 0, 0), "Tinkerbird");
  grid = FillFamilyGrid(model, false, false);
  EXPECT_EQ(JumpChoiceAt(grid, 0, 0), "Coucal");
}

// The search includes the start cell and wraps past the last cell. It skips leading blanks and
// ignores case, and returns -1 when nothing matches or the text is empty.
TEST(JumpTable, TypedLettersFindTheNextNameThatBeginsWithThem) {
  JumpGrid grid;
  grid.cells = {"Auks", " Blackbirds", "Buntings", "Ducks", "Blue Jays, allies", ""};
  grid.rows = 2;
  grid.columns = 3;
  struct Case {
    const char* typed;
    int start;
    int cell;
  } cases[] = {
      {"b", 0, 1},  {"B", 2, 2},    // on from the start cell
      {"b", 5, 1},                  // and round from the first
      {"bu", 0, 2}, {"blu", 0, 4},  // leading blanks and letter case aside
      {"z", 0, -1}, {"", 0, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(JumpCellTyped(grid, c.typed, c.start), c.cell) << c.typed << " from " << c.start;
}

// The window: letters typed at a typist's pace (30 ms a key) highlight the
// family they begin, in whichever column it stands, and Enter picks it; "J"
// still switches the table.
TEST(JumpTable, TheWindowTakesTypedLetters) {
  // A QApplication must exist before the form widget is built.
  test::EnsureQtApp();
  test::TempDir dir;
  JumpTableModel model = LoadedModel(dir);
  // Twenty names fill the first column; the rest stand in the next.
  model.tables.alphabetic.clear();
  // Twenty names fill the 20 rows of the first column, so Quail, Vireos and Warblers fall in the
  // second.
  for (int i = 0; i < 20; ++i) model.tables.alphabetic.push_back("Ducks " + std::to_string(i));
  for (const char* name : {"Quail", "Vireos", "Warblers"}) model.tables.alphabetic.push_back(name);
  TFamilyForm form(model, true, false);
  form.show();
  // Keys 30 ms apart count as one typed prefix, "vi".
  QTest::keyClicks(form.FamilyGrid, "vi", Qt::NoModifier, 30);
  EXPECT_EQ(form.FamilyGrid->currentItem()->text().toStdString(), "Vireos");
  // Waiting past the keyboard input interval ends the prefix, so "q" starts a new search instead
  // of making "viq".
  QTest::qWait(QApplication::keyboardInputInterval() + 50);
  QTest::keyClicks(form.FamilyGrid, "q", Qt::NoModifier, 30);
  QTest::keyClick(form.FamilyGrid, Qt::Key_Return);
  EXPECT_EQ(form.JumpChoice(), "Quail");
  TFamilyForm again(model, true, false);
  again.show();
  // J switches to the taxonomic table, and typed search then works there.
  QTest::keyClick(again.FamilyGrid, Qt::Key_J);
  EXPECT_EQ(again.FamilyGrid->columnCount(), 2);  // the taxonomic table
  QTest::keyClicks(again.FamilyGrid, "gr", Qt::NoModifier, 30);
  EXPECT_EQ(again.FamilyGrid->currentItem()->text().toStdString(), "Grebes");
}

// With nothing saved in the directory, loading marks the model missing and shows one info message.
TEST(JumpTable, AMissingFileLeavesTheTableUnavailable) {
  test::TempDir dir;
  test::ScriptedUi ui;
  JumpTableModel model;
  LoadJumpTables(model, dir.path(), ui);
  EXPECT_TRUE(model.missing);
  EXPECT_EQ(ui.Texts("info"),
            std::vector<std::string>{"File FAMFILE.QLO missing - Jump tables will not function."});
}

// A default AppState gives the world table; both North America mode and checklist mode give the
// North American one.
TEST(JumpTable, TheListModeChoosesTheTable) {
  AppState state;
  EXPECT_FALSE(JumpNorthAmerican(state));
  state.ListMode = kNorthAmericaMode;
  EXPECT_TRUE(JumpNorthAmerican(state));
  state.ListMode = kChecklistMode;
  EXPECT_TRUE(JumpNorthAmerican(state));
}

}  // namespace
}  // namespace quillo
