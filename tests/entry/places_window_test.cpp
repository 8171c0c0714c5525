// The places table, its linkage view and the Z-LIST window on the sample
// data set, driven by keys and clicks as a user would.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "core/files/checklist_slots.h"
#include "core/files/nation_table.h"
#include "core/files/options.h"
#include "core/files/places_file.h"
#include "core/files/states.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/rules/place_helpers.h"
#include "core/rules/place_levels.h"
#include "data/home_builder.h"
#include "entry/windows/places_table.h"
#include "entry/windows/plist_form.h"
#include "entry/windows/see_form.h"
#include "tests/support/qt_app.h"
#include "tests/support/sample_home.h"
#include "tests/support/scripted_nation_picker.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// Each test builds a fresh home from the sample sources in its own temporary folder and loads it
// into one AppState. The tables, forms, scripted UI and scripted nation picker made in that test
// all share this state.
class PlacesWindowTest : public ::testing::Test {
 protected:
  // The program and data folders must be set before the loads, since each load reads from them. A
  // failed load ends the test at once through ASSERT, except for the options, whose result is not
  // checked.
  void SetUp() override {
    test::EnsureQtApp();
    test::MakeHome(dir / "home", test::SampleHomeSources(0));
    state.ProgDir = dir / "home";
    state.DataSetName = "SAMPLE";
    state.DataDir = state.ProgDir / "SAMPLE";
    LoadOptions(state, ui);
    ASSERT_TRUE(LoadStateNames(state, ui));
    ASSERT_TRUE(LoadPlaces(state, ui));
    ASSERT_TRUE(LoadIsoNations(state, ui));
    ASSERT_TRUE(LoadChecklists(state, ui));
    // Runs only after the state names and places it follows are in `state`.
    BuildStateIndex(state);
    // Drops the messages the loads put up, so ui.Texts and ui.LastText in a test see only what its
    // windows show.
    ui.shown.clear();
    ui.FormsReady = true;
    // The sample's options may name another page. Zero makes every table open on the sites page,
    // as PagesByCtrlTabButtonsByAltAndALinkByEnter asserts with Level() == 1.
    state.Options.PlaceSelectPage = 0;
  }

  // Each table gets its own hooks: a name dialog answered from `names`, every place reported as
  // unused by sightings, and a counter of linkage views.
  PlacesEditorHooks Hooks() {
    PlacesEditorHooks hooks;
    // Each call takes the front answer from `names`; once `names` is empty, every further call
    // returns an empty string.
    hooks.GetPlaceName = [this](const std::string&) {
      std::string answer = names.empty() ? std::string() : names.front();
      if (!names.empty()) names.pop_front();
      return answer;
    };
    hooks.SightingsNamePlace = [](int) { return PlaceUse::kUnused; };
    // Counted so a test can check that a finished link showed the chain exactly once.
    hooks.ShowPlaceLinkage = [this] { ++linkage_views; };
    return hooks;
  }

  // Saves a picture of `window` when QUILLO_SHOT_DIR names a folder.
  static void Shot(QWidget& window, const char* name) {
    // Without the variable nothing is written, so tests behave the same whether or not pictures
    // are wanted.
    const char* folder = std::getenv("QUILLO_SHOT_DIR");
    if (!folder) return;
    window.grab().save(QString::fromStdString((fs::path(folder) / name).string()));
  }

  test::TempDir dir;
  AppState state;
  test::ScriptedUi ui;
  test::ScriptedNationPicker picker;
  std::deque<std::string> names;
  int linkage_views = 0;
};

TEST_F(PlacesWindowTest, PageTypeAheadAndEnterPickAPlace) {
  TPlacesTable table(state, ui, picker, Hooks());
  table.FormActivate();
  table.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
  EXPECT_EQ(QApplication::focusWidget(), table.PlacesGrid);
  Shot(table, "places_sites.png");
  // A page of a few places: the columns fill the grid's width, and the
  // scroll bar leads to no empty ones past them.
  EXPECT_LT(table.Editor().FilledCount(), 30);
  EXPECT_FALSE(table.PlacesGrid->isColumnHidden(0));
  // Columns past those in use are hidden, so the last of the kColumns never shows on a short page.
  EXPECT_TRUE(table.PlacesGrid->isColumnHidden(PlacesEditor::kColumns - 1));
  const int shown_width = table.PlacesGrid->horizontalHeader()->length();
  // The header at least as long as the viewport means the columns in use are stretched to fill it.
  EXPECT_GE(shown_width, table.PlacesGrid->viewport()->width());
  for (int level = 2; level <= kPlaceLevels; ++level) {
    QTest::keyClick(table.PlacesGrid, Qt::Key_PageDown);
    EXPECT_EQ(table.Editor().Level(), level);
    EXPECT_EQ(table.PlacesTabSet->currentIndex(), level - 1);
    EXPECT_TRUE(
        table.windowTitle().startsWith(QStringLiteral("Places ::: ") + PlaceLevelNames[level]));
  }
  Shot(table, "places_continents.png");
  // From the last level, one more Page Down wraps to level 1.
  QTest::keyClick(table.PlacesGrid, Qt::Key_PageDown);  // round to the sites
  EXPECT_EQ(table.Editor().Level(), 1);
  // Page Up wraps the other way: 1 → 6 → 5 → 4, which the next assertion checks, landing on the
  // states page.
  QTest::keyClick(table.PlacesGrid, Qt::Key_PageUp);
  QTest::keyClick(table.PlacesGrid, Qt::Key_PageUp);
  QTest::keyClick(table.PlacesGrid, Qt::Key_PageUp);
  ASSERT_EQ(table.Editor().Level(), 4);

  EXPECT_TRUE(table.TypedLabel->text().isEmpty());
  // Typed letters are kept upper-cased as the search text, and the selection jumps to the first
  // state whose name starts with them.
  QTest::keyClicks(table.PlacesGrid, "massa");
  EXPECT_EQ(table.Editor().SearchText(), "MASSA");
  // The window shows what was typed.
  EXPECT_EQ(table.TypedLabel->text(), "Typed:  MASSA");
  const int slot = table.Editor().SelectedSlot();
  ASSERT_NE(slot, 0);
  EXPECT_EQ(state.Places[slot].name, "Massachusetts");
  // The grid's current row follows the row the editor selected.
  EXPECT_EQ(table.PlacesGrid->currentIndex().row(), table.Editor().SelectedRow());
  EXPECT_TRUE(table.windowTitle().contains("Massachusetts - United States - North America"));
  Shot(table, "places_states_search.png");
  // Return accepts: the dialog closes, CurPlace takes the place's number, and the zero-based page
  // (3 for level 4) is kept in PlaceSelectPage.
  QTest::keyClick(table.PlacesGrid, Qt::Key_Return);
  EXPECT_FALSE(table.isVisible());
  EXPECT_EQ(table.result(), QDialog::Accepted);
  EXPECT_EQ(state.CurPlace, state.Places[slot].place_number);
  EXPECT_EQ(state.Options.PlaceSelectPage, 3);  // the next opening starts here
}

// A name pasted into the table (Ctrl+V) finds what the same name typed
// finds: without the blanks and quotes around it, full-width letters as
// their plain ones, and after what was typed before it, as a key would be.
TEST_F(PlacesWindowTest, APasteFindsAsTypingDoes) {
  TPlacesTable table(state, ui, picker, Hooks());
  table.FormActivate();
  table.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
  for (int level = 2; level <= 4; ++level) QTest::keyClick(table.PlacesGrid, Qt::Key_PageDown);
  ASSERT_EQ(table.Editor().Level(), 4);
  QTest::keyClicks(table.PlacesGrid, "massa");
  const int typed_slot = table.Editor().SelectedSlot();
  ASSERT_EQ(state.Places[typed_slot].name, "Massachusetts");
  // Escape clears the search but keeps the selection, so each case below starts from an empty
  // search with Massachusetts selected.
  QTest::keyClick(table.PlacesGrid, Qt::Key_Escape);
  ASSERT_EQ(table.Editor().SearchText(), "");
  struct Case {
    const char* typed;  // typed before the paste
    const char* pasted;
    const char* search;
  } cases[] = {
      {"", "massa", "MASSA"},
      {"", " Massa\r\n", "MASSA"},
      {"", "\u201cMassachusetts\u201d", "MASSACHUSETTS"},
      {"", "'massa'", "MASSA"},
      {"", "\uff2d\uff41\uff53\uff53\uff41", "MASSA"},
      {"ma", "ssa", "MASSA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pasted);
    // Only the last case types first: "ma" then a pasted "ssa" gives "MASSA", so the paste is
    // appended to the typed text, not put in its place.
    QTest::keyClicks(table.PlacesGrid, c.typed);
    QGuiApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
    QTest::keyClick(table.PlacesGrid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(table.Editor().SearchText(), c.search);
    EXPECT_EQ(table.TypedLabel->text().toStdString(), std::string("Typed:  ") + c.search);
    // Every case must land on the slot typing found, and a paste must not accept the dialog.
    EXPECT_EQ(table.Editor().SelectedSlot(), typed_slot);
    EXPECT_TRUE(table.isVisible());
    // The first Escape only clears the search text, leaving the window open for the next case.
    QTest::keyClick(table.PlacesGrid, Qt::Key_Escape);
  }
  // A name on no page of the table is told as a typed one is.
  QGuiApplication::clipboard()->setText("Massaq");
  // "MASSAQ" matches no state, so the label reports it and the selection stays where it was.
  QTest::keyClick(table.PlacesGrid, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(table.TypedLabel->text(), "No state begins with MASSAQ");
  EXPECT_EQ(table.Editor().SelectedSlot(), typed_slot);
}

// A click below the last place highlights an empty cell: OK and Enter say to
// choose a place, and the table stays open for it.
TEST_F(PlacesWindowTest, OkOnAnEmptyCellSaysToChooseAPlace) {
  state.EntryBusy = true;
  TPlacesTable table(state, ui, picker, Hooks());
  table.FormActivate();
  table.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
  const int filled = table.Editor().FilledCount();
  // With fewer places than rows, row `filled` of the first column is the empty cell just below the
  // last place; for example, 12 sites leave row 12 empty.
  ASSERT_LT(filled, PlacesEditor::kRows);
  const QRect below = table.PlacesGrid->visualRect(table.PlacesGrid->model()->index(filled, 0));
  // Clicking it clears the selection to slot 0, and the title falls back to the bare page name.
  QTest::mouseClick(table.PlacesGrid->viewport(), Qt::LeftButton, {}, below.center());
  ASSERT_EQ(table.Editor().SelectedSlot(), 0);
  EXPECT_EQ(table.windowTitle(), "Places ::: Sites");
  const std::string told =
      "No place is highlighted.\n\rChoose a place: click it, or type the start of its name.";
  ui.shown.clear();
  // Return and OK each put up the same "mess" message once, and neither closes the table nor sets
  // CurPlace.
  QTest::keyClick(table.PlacesGrid, Qt::Key_Return);
  EXPECT_EQ(ui.Texts("mess"), std::vector<std::string>{told});
  QTest::mouseClick(table.OKBtn, Qt::LeftButton);
  EXPECT_EQ(ui.Texts("mess"), (std::vector<std::string>{told, told}));
  EXPECT_TRUE(table.isVisible());
  EXPECT_EQ(state.CurPlace, 0);
  // A place then chosen is taken.
  QTest::mouseClick(table.PlacesGrid->viewport(), Qt::LeftButton, {},
                    table.PlacesGrid->visualRect(table.PlacesGrid->model()->index(0, 0)).center());
  // After the first cell is clicked, Return accepts and closes.
  QTest::keyClick(table.PlacesGrid, Qt::Key_Return);
  EXPECT_FALSE(table.isVisible());
  EXPECT_NE(state.CurPlace, 0);
}

// A page whose places fit the grid shows them in columns that fill it,
// without a scroll bar; a page with more scrolls through columns of the
// usual width up to the last one in use.
TEST_F(PlacesWindowTest, TheColumnsInUseFillTheGridOrScrollToTheLast) {
  // 150 sites: more columns than the grid shows at once.
  std::set<int> numbers;
  // Collects the numbers already used in slots 1 to 450, so each added site gets a number no other
  // place holds.
  for (int slot = 1; slot <= 450; ++slot)
    if (!state.Places[slot].Empty()) numbers.insert(state.Places[slot].place_number);
  int number = 1;
  // Every empty slot from 1 to 150 gets the lowest unused number and a "Site N" name, making 150
  // sites in all.
  for (int slot = 1; slot <= 150; ++slot) {
    if (!state.Places[slot].Empty()) continue;
    while (numbers.count(number)) ++number;
    numbers.insert(number);
    state.Places[slot].place_number = static_cast<int16_t>(number);
    state.Places[slot].name = "Site " + std::to_string(slot);
  }
  TPlacesTable table(state, ui, picker, Hooks());
  table.FormActivate();
  table.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
  bool seen_one_column = false, seen_scrolling = false;
  for (int level = 1; level <= kPlaceLevels; ++level) {
    SCOPED_TRACE(level);
    // Lets the new page's layout settle before widths are measured.
    QApplication::processEvents();
    // Counts the columns in use, including the empty cell after the last place. With 20 rows, 40
    // places give 40 / 20 + 1 = 3 columns.
    const int used = table.Editor().FilledCount() / PlacesEditor::kRows + 1;
    const int room = table.PlacesGrid->viewport()->width();
    const QScrollBar* bar = table.PlacesGrid->horizontalScrollBar();
    EXPECT_FALSE(table.PlacesGrid->isColumnHidden(used - 1));
    EXPECT_TRUE(table.PlacesGrid->isColumnHidden(used));
    // 225 is the usual column width. The page scrolls only when its columns at that width exceed
    // the viewport; 8 columns need 8 × 225 = 1800 pixels.
    const bool scrolls = used * 225 > room;
    // The scroll area shows or hides its bar once the new widths are laid out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->isVisible() == scrolls; }, 2000));
    if (!scrolls) {
      // Stretched columns: together they fill exactly the viewport, and each is at least its share
      // of it.
      EXPECT_EQ(table.PlacesGrid->horizontalHeader()->length(), room);
      EXPECT_GE(table.PlacesGrid->columnWidth(0), room / used);
      if (used == 1) {
        seen_one_column = true;
        Shot(table, "places_one_column.png");
      }
    } else {
      seen_scrolling = true;
      // Scrolling columns keep the usual width, and the header ends at the last column in use, so
      // scrolling leads to no empty columns.
      EXPECT_EQ(table.PlacesGrid->columnWidth(0), 225);
      EXPECT_EQ(table.PlacesGrid->horizontalHeader()->length(), used * 225);
    }
    QTest::keyClick(table.PlacesGrid, Qt::Key_PageDown);
  }
  // Across all the pages, both layouts must have been met: one page with a single column and at
  // least one that scrolls.
  EXPECT_TRUE(seen_one_column);
  EXPECT_TRUE(seen_scrolling);
}

TEST_F(PlacesWindowTest, AFilterGreysThePlacesOutsideIt) {
  TPlacesTable table(state, ui, picker, Hooks());
  table.FormActivate();
  table.show();
  // Index 3 is the states page, where "massa" selects Massachusetts to filter by.
  table.PlacesTabSet->setCurrentIndex(3);
  QTest::keyClicks(table.PlacesGrid, "massa");
  QTest::mouseClick(table.FilterBtn, Qt::LeftButton);
  // The Filter button turns red while a filter is on.
  EXPECT_EQ(table.FilterBtn->styleSheet(), "color: red");
  table.PlacesTabSet->setCurrentIndex(0);
  QAbstractItemModel* model = table.PlacesGrid->model();
  int inside = 0, outside = 0;
  for (int row = 0; row < table.Editor().FilledCount(); ++row) {
    const std::string name = model->index(row, 0).data().toString().toStdString();
    // The model's UserRole + 1 data holds a cell's filter state: 1 inside the filter, anything
    // else outside it, and 2 for Madera Canyon here.
    const int filter = model->index(row, 0).data(Qt::UserRole + 1).toInt();
    (filter == 1 ? inside : outside) += 1;
    // Names are shown with two leading blanks, so the comparisons include them.
    if (name == "  Madera Canyon") {
      EXPECT_EQ(filter, 2);
    }
    if (name == "  Plum Island") {
      EXPECT_EQ(filter, 1);
    }
  }
  EXPECT_GT(inside, 0);
  EXPECT_GT(outside, 0);
  // The title marks the filtering state with "!" in front of its name.
  EXPECT_TRUE(table.windowTitle().contains("  ! Massachusetts"));
  Shot(table, "places_filter.png");
}

TEST_F(PlacesWindowTest, EscapeClearsTheTypedTextThenCancels) {
  TPlacesTable table(state, ui, picker, Hooks());
  table.FormActivate();
  table.show();
  QTest::keyClicks(table.PlacesGrid, "b");
  // The first Escape only clears the search and its label; the second rejects the dialog and
  // leaves CurPlace at 0.
  QTest::keyClick(table.PlacesGrid, Qt::Key_Escape);
  EXPECT_TRUE(table.isVisible());
  EXPECT_EQ(table.Editor().SearchText(), "");
  EXPECT_TRUE(table.TypedLabel->text().isEmpty());
  QTest::keyClick(table.PlacesGrid, Qt::Key_Escape);
  EXPECT_FALSE(table.isVisible());
  EXPECT_EQ(table.result(), QDialog::Rejected);
  EXPECT_EQ(state.CurPlace, 0);
}

TEST_F(PlacesWindowTest, AddThroughTheNameDialogAndCloseWritesTheSortedTable) {
  TPlacesTable table(state, ui, picker, Hooks());
  table.FormActivate();
  table.show();
  const int before = table.Editor().FilledCount();
  // The two Add clicks take these answers in order.
  names = {"Aardvark Pond", "mid Marsh"};
  QTest::mouseClick(table.AddButton, Qt::LeftButton);
  QTest::mouseClick(table.AddButton, Qt::LeftButton);
  EXPECT_EQ(table.Editor().FilledCount(), before + 2);
  // The last place added is left selected, and focus returns to the grid.
  EXPECT_EQ(state.Places[table.Editor().SelectedSlot()].name, "mid Marsh");
  EXPECT_EQ(table.focusWidget(), table.PlacesGrid);
  // The new sites are sorted in at once: "Aardvark Pond" moves to the top of the page.
  EXPECT_EQ(table.PlacesGrid->model()->index(0, 0).data().toString(), "  Aardvark Pond");
  // Cancel still writes the changed table and keeps the earlier file as a backup, which the checks
  // below read.
  QTest::mouseClick(table.CancelButton, Qt::LeftButton);
  EXPECT_FALSE(table.isVisible());

  EXPECT_TRUE(fs::exists(state.DataDir / file_names::kPlacesBackup));
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(state.DataDir / file_names::kPlaces, bytes));
  PlaceTableType saved{};
  PlacesFromBytes(bytes, saved);
  // The file is read back into a fresh table, and only level 1 is counted and checked for order.
  const int filled = FilledSlotCount(saved, 1);
  EXPECT_EQ(filled, before + 2);
  EXPECT_EQ(saved[1].name, "Aardvark Pond");
  for (int slot = 2; slot <= filled; ++slot)
    EXPECT_LE(PlaceNameCompare(saved[slot - 1], saved[slot]), 0) << slot;
  // Writing the file clears PlacesChanged.
  EXPECT_FALSE(state.PlacesChanged);
}

TEST_F(PlacesWindowTest, TheCloseBoxEndsALinkInProgress) {
  TPlacesTable table(state, ui, picker, Hooks());
  table.FormActivate();
  table.show();
  table.PlacesGrid->setCurrentIndex(table.PlacesGrid->model()->index(0, 0));
  ui.answers = {true};  // the sample's sites are linked already: link anew
  // Link starts a link from the selected site and disables itself until the link ends.
  QTest::mouseClick(table.LinkButton, Qt::LeftButton);
  ASSERT_TRUE(table.Editor().Linking());
  EXPECT_FALSE(table.LinkButton->isEnabled());
  EXPECT_TRUE(table.windowTitle().startsWith("LINKING  ~  "));
  Shot(table, "places_linking.png");
  // Closing the window ends the link and reports that it was canceled.
  table.close();
  EXPECT_FALSE(table.isVisible());
  EXPECT_FALSE(table.Editor().Linking());
  EXPECT_EQ(ui.LastText(), "Linkage operation canceled");
  // After the table is activated again, Link is enabled and the page is still the one the link had
  // turned to.
  table.FormActivate();
  EXPECT_TRUE(table.LinkButton->isEnabled());
  EXPECT_EQ(table.Editor().Level(), 2);  // the page it was on when closed
}

// Keyboard first: Ctrl+Tab and Ctrl+Page Down turn to the next page,
// Ctrl+Shift+Tab and Ctrl+Page Up back, from the table and from a button;
// Add, Edit, Link and Note answer to Alt and their underlined letters, no
// two buttons sharing one; Tab from the table reaches Link in four steps;
// and a link is made by Alt+L, the target typed and Enter, which the caption
// and the instructions say beside the double-click.
TEST_F(PlacesWindowTest, PagesByCtrlTabButtonsByAltAndALinkByEnter) {
  TPlacesTable table(state, ui, picker, Hooks());
  table.FormActivate();
  table.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&table));
  ASSERT_EQ(QApplication::focusWidget(), table.PlacesGrid);
  ASSERT_EQ(table.Editor().Level(), 1);
  struct Turn {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int level;
  };
  // Both Ctrl+Backtab and Ctrl+Shift+Tab go back. Ctrl+Page Up wraps from 1 to 6 and Ctrl+Tab from
  // 6 to 1, so each pass ends on level 1, where the next one starts.
  const Turn turns[] = {{Qt::Key_Tab, Qt::ControlModifier, 2},
                        {Qt::Key_PageDown, Qt::ControlModifier, 3},
                        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 2},
                        {Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, 1},
                        {Qt::Key_PageUp, Qt::ControlModifier, 6},
                        {Qt::Key_Tab, Qt::ControlModifier, 1}};
  // The same turns are made from the grid and from OK, and focus must stay on whichever widget
  // sent them.
  for (QWidget* from :
       {static_cast<QWidget*>(table.PlacesGrid), static_cast<QWidget*>(table.OKBtn)}) {
    from->setFocus();
    for (const Turn& turn : turns) {
      QTest::keyClick(from, turn.key, turn.modifiers);
      EXPECT_EQ(table.Editor().Level(), turn.level)
          << from->objectName().toStdString() << " "
          << QKeySequence(turn.key | turn.modifiers).toString().toStdString();
      EXPECT_EQ(table.PlacesTabSet->currentIndex(), turn.level - 1);
      EXPECT_EQ(QApplication::focusWidget(), from);
    }
  }

  // The underlined letters: one a button, and the four asked for.
  std::map<QString, QString> letters;
  for (QPushButton* button : table.findChildren<QPushButton*>()) {
    // QKeySequence::mnemonic gives Alt plus the letter marked with "&" in a button's text. emplace
    // fails when two buttons share it, and the test reports that.
    const QKeySequence mnemonic = QKeySequence::mnemonic(button->text());
    if (mnemonic.isEmpty()) continue;
    EXPECT_TRUE(letters.emplace(mnemonic.toString(), button->objectName()).second)
        << mnemonic.toString().toStdString() << " twice";
  }
  // A missing letter reads back as an empty string from operator[], so the check fails instead of
  // crashing.
  EXPECT_EQ(letters[QKeySequence(Qt::ALT | Qt::Key_A).toString()], "AddButton");
  EXPECT_EQ(letters[QKeySequence(Qt::ALT | Qt::Key_E).toString()], "EditButton");
  EXPECT_EQ(letters[QKeySequence(Qt::ALT | Qt::Key_L).toString()], "LinkButton");
  EXPECT_EQ(letters[QKeySequence(Qt::ALT | Qt::Key_N).toString()], "NoteButton");

  // Tab from the table: OK, Add, Edit, then Link.
  table.PlacesGrid->setFocus();
  std::vector<QWidget*> reached;
  // Tab is sent to whatever holds focus at each step, so the list records the real order.
  for (int i = 0; i < 4; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    reached.push_back(QApplication::focusWidget());
  }
  EXPECT_EQ(reached, (std::vector<QWidget*>{table.OKBtn, table.AddButton, table.EditButton,
                                            table.LinkButton}));

  // Alt+L on the first site (linked already: linked anew), then its city
  // typed and Enter.
  table.PlacesGrid->setFocus();
  table.PlacesGrid->setCurrentIndex(table.PlacesGrid->model()->index(0, 0));
  const int site = table.Editor().SelectedSlot();
  ASSERT_NE(site, 0);
  ui.answers = {true};
  ui.shown.clear();
  // Sent to the window itself, so the shortcut is reached as a key press by a user would be.
  QTest::keyClick(table.windowHandle(), Qt::Key_L, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return table.Editor().Linking(); }, 2000));
  // The instructions come as an "attention" message and must mention Enter as well as the
  // double-click.
  ASSERT_FALSE(ui.Texts("attention").empty()) << ui.LastText();
  const std::string instructions = ui.Texts("attention").back();
  EXPECT_NE(instructions.find("double-click the target Place, or highlight it and press Enter"),
            std::string::npos)
      << instructions;
  EXPECT_TRUE(table.windowTitle().endsWith("Double-click the target Place or press Enter on it"))
      << table.windowTitle().toStdString();
  // Starting the link turned to level 2, the cities, where the target is chosen.
  ASSERT_EQ(table.Editor().Level(), 2);
  table.PlacesGrid->setFocus();
  const int city_slot = table.Editor().SelectedSlot();
  ASSERT_NE(city_slot, 0);
  // While linking, Return completes the link instead of accepting the dialog: the site's parent
  // becomes that city, the chain is shown once, and the table stays open.
  QTest::keyClick(table.PlacesGrid, Qt::Key_Return);
  EXPECT_FALSE(table.Editor().Linking()) << ui.LastText();
  EXPECT_EQ(state.Places[site].parent, state.Places[city_slot].place_number);
  EXPECT_EQ(linkage_views, 1);
  EXPECT_TRUE(table.isVisible());
}

TEST_F(PlacesWindowTest, TheLinkageViewShowsTheChainAndClosesOnAClick) {
  int slot = 0;
  // Searches slots 1 to 450 for the first place whose name contains "Plum Island".
  for (int s = 1; s <= 450 && slot == 0; ++s)
    if (state.Places[s].name.find("Plum Island") != std::string::npos) slot = s;
  ASSERT_NE(slot, 0);
  // Builds the chain into `state`, which TSeeForm shows, before the form is activated.
  PlaceChain(state, slot);
  TSeeForm form(state, false);
  form.FormActivate();
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // Column 0 holds the level names and column 1 the places, with row 0 for sites, row 4 for the
  // country and row 5 for the continent.
  EXPECT_EQ(form.LinkageGrid->item(0, 0)->text(), "Sites");
  EXPECT_EQ(form.LinkageGrid->item(0, 1)->text().toStdString(), state.Places[slot].name);
  EXPECT_EQ(form.LinkageGrid->item(4, 1)->text(), "United States");
  EXPECT_EQ(form.LinkageGrid->item(5, 1)->text(), "North America");
  Shot(form, "linkage.png");
  // A click anywhere in the grid closes the view.
  QTest::mouseClick(form.LinkageGrid->viewport(), Qt::LeftButton);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(PlacesWindowTest, TheZListWindowAddsThroughThePlacesTableAndSaves) {
  TPlacesTable table(state, ui, picker, Hooks());
  int picks = 0;
  // The callback does what a user would in the places table. Each call turns to the states page,
  // selects row picks − 1 and presses OK, so the two Adds pick the first two states in turn.
  TPListForm form(state, ui, [&] {
    ++picks;
    table.FormActivate();
    table.PlacesTabSet->setCurrentIndex(3);
    table.PlacesGrid->setCurrentIndex(table.PlacesGrid->model()->index(picks - 1, 0));
    table.OKBtnClick();
  });
  state.CurPlace = 0;
  form.FormActivate();
  form.show();
  QTest::mouseClick(form.AddBtn, Qt::LeftButton);
  QTest::mouseClick(form.AddBtn, Qt::LeftButton);
  ASSERT_EQ(form.PListBox->count(), 2);
  EXPECT_EQ(form.PListBox->item(0)->text().toStdString(), state.ZList[0].name);
  Shot(form, "zlist.png");
  // When saving, the path is given without an extension, and the message shows ".ZLF" added. When
  // loading, the empty path makes the open abort.
  form.ChooseFile = [&](bool save) { return save ? dir / "home" / "SAMPLE" / "EAST" : fs::path(); };
  QTest::mouseClick(form.SaveBtn, Qt::LeftButton);
  EXPECT_EQ(ui.LastText(), "Z-LIST EAST.ZLF saved");
  QTest::mouseClick(form.LoadBtn, Qt::LeftButton);
  EXPECT_EQ(ui.LastText(), "Aborted Z-LIST file open");
  QTest::mouseClick(form.ClearBtn, Qt::LeftButton);
  EXPECT_EQ(form.PListBox->count(), 0);
  // Loading the saved file after Clear restores both entries.
  form.ChooseFile = [&](bool) { return dir / "home" / "SAMPLE" / "EAST.ZLF"; };
  QTest::mouseClick(form.LoadBtn, Qt::LeftButton);
  EXPECT_EQ(form.PListBox->count(), 2);
}

}  // namespace
}  // namespace quillo
