// The saved-species list and the record editor's rules, then both windows
// driven offscreen.
#include "entry/record_edit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <cstdlib>
#include <deque>

#include "core/files/states.h"
#include "entry/windows/edit_form.h"
#include "entry/windows/saved_birds_form.h"
#include "tests/support/qt_app.h"
#include "tests/support/scripted_nation_picker.h"
#include "tests/support/scripted_ui.h"

namespace quillo {
namespace {

// Saves a PNG only when QUILLO_SHOT_DIR is set; the name becomes the file name in that folder.
void Shot(QWidget* window, const char* name) {
  if (const char* folder = std::getenv("QUILLO_SHOT_DIR"))
    window->grab().save(QString(folder) + "/" + name + ".png");
}

// Only the number and the English name are set; number 0 is used below as a family.
SpeciesNode MakeNode(int number, const std::string& name) {
  SpeciesNode node;
  node.record.species_number = static_cast<int16_t>(number);
  node.record.english_name = name;
  return node;
}

// Reads every one of the kSavedSpeciesCount rows, so empty rows show up as 0.
std::vector<int> Numbers(const SavedSpeciesList& list) {
  std::vector<int> numbers;
  for (int row = 0; row < kSavedSpeciesCount; ++row)
    numbers.push_back(list.Entry(row).species_number);
  return numbers;
}

// Answers the saved-species window from a queue of rows (-1 leaves it).
struct ScriptedSavedWindow : SavedSpeciesWindow {
  // Each select takes the next row from the queue; an empty queue answers -1, the same as leaving
  // the window.
  std::deque<int> rows;
  int shown = 0, selects = 0;
  void ShowSavedSpecies(SavedSpeciesList&) override { ++shown; }
  int SelectSavedSpecies(SavedSpeciesList&) override {
    ++selects;
    if (rows.empty()) return -1;
    const int row = rows.front();
    rows.pop_front();
    return row;
  }
};

TEST(SavedSpeciesList, SavingFillsHolesThenPushesTheOldestOut) {
  SavedSpeciesList list;
  EXPECT_TRUE(list.Empty());
  // Eight saves fill the list. The ninth goes to the top and pushes the oldest, 80, out, giving 90
  // then 10 through 70.
  for (int n = 1; n <= 8; ++n) list.Save(n * 10, "Bird " + std::to_string(n));
  list.Save(90, "Ninth");
  EXPECT_EQ(Numbers(list), (std::vector<int>{90, 10, 20, 30, 40, 50, 60, 70}));
  EXPECT_EQ(list.Entry(0).english_name, "Ninth");

  SavedSpeciesList holes;
  for (int n = 1; n <= 5; ++n) holes.Save(n, "Bird");
  // Delete takes a zero-based row, so row 1 holds species 2.
  holes.Delete(1);  // entry 2 of 5: the ones below move up
  EXPECT_EQ(Numbers(holes), (std::vector<int>{1, 3, 4, 5, 0, 0, 0, 0}));
  // Deleting an empty row changes nothing.
  holes.Delete(6);  // an empty row
  holes.Delete(2);
  holes.Delete(2);
  // After row 2 is deleted twice the list is 1, 3 and then empty rows, so 7 lands in row 2.
  holes.Save(7, "Bird");  // into the first empty entry, the third
  EXPECT_EQ(Numbers(holes), (std::vector<int>{1, 3, 7, 0, 0, 0, 0, 0}));
  holes.Save(3, "Bird");  // the same species may stand twice
  EXPECT_EQ(Numbers(holes), (std::vector<int>{1, 3, 7, 3, 0, 0, 0, 0}));
  // Names longer than 36 characters are cut to 36.
  holes.Save(9, std::string(40, 'x'));
  EXPECT_EQ(holes.Entry(4).english_name.size(), 36u);
}

TEST(SavedSpeciesList, FamiliesAreNotSavedAndPicksComeFromTheWindow) {
  test::ScriptedUi ui;
  ui.FormsReady = true;
  ScriptedSavedWindow window;
  SavedSpecies saved(window);
  SavedSpeciesEntry chosen{"kept", 5};
  // With an empty list, the pick fails without opening the window and leaves chosen untouched.
  EXPECT_FALSE(saved.PickSavedSpecies(chosen));  // empty: the window does not open
  EXPECT_EQ(chosen.species_number, 5);
  EXPECT_EQ(window.selects, 0);

  // Species number 0 is refused with a message, yet the call still returns true and the window
  // stays closed.
  EXPECT_TRUE(saved.SaveSpeciesForEdit(ui, MakeNode(0, "Ducks")));
  EXPECT_EQ(ui.Texts("mess"),
            std::vector<std::string>{
                "Can't save a family - select one of its species in the main list, then "
                "Utilities > Save Species for Edit (Ctrl+F3)."});
  EXPECT_EQ(window.shown, 0);
  EXPECT_TRUE(saved.SaveSpeciesForEdit(ui, MakeNode(10, "Wood Duck")));
  EXPECT_EQ(window.shown, 1);

  // The rows 0, -1 and 3 give, in turn, a pick of Wood Duck, leaving the window, which zeroes
  // chosen, and an empty row.
  window.rows = {0, -1, 3};
  EXPECT_TRUE(saved.PickSavedSpecies(chosen));
  EXPECT_EQ(chosen, (SavedSpeciesEntry{"Wood Duck", 10}));
  EXPECT_FALSE(saved.PickSavedSpecies(chosen));  // left without a choice
  EXPECT_EQ(chosen.species_number, 0);
  EXPECT_FALSE(saved.PickSavedSpecies(chosen));  // an empty row
}

TEST(SavedSpeciesList, RowActivation) {
  SavedSpeciesList list;
  list.Save(10, "Wood Duck");
  // The flag says whether a pick is under way: a filled row is chosen and an empty one does
  // nothing; with no pick under way any row gives kNoReason.
  EXPECT_EQ(ActivateSavedRow(list, 0, true), SavedRowAction::kChoose);
  EXPECT_EQ(ActivateSavedRow(list, 1, true), SavedRowAction::kNothing);
  EXPECT_EQ(ActivateSavedRow(list, 0, false), SavedRowAction::kNoReason);
  EXPECT_EQ(ActivateSavedRow(list, 1, false), SavedRowAction::kNoReason);
}

TEST(CommentModifier, StartsWithPlusOrMinus) {
  struct Case {
    const char* comment;
    bool modifier;
  } cases[] = {{"+ /B nest", true}, {" \t-old text", true}, {"", false}, {"   ", false},
               {"a +b", false},     {"pair -2", false},     {"-", true}};
  // Leading blanks and tabs are skipped, and the comment is a modifier when the first other
  // character is + or -, so "-" alone counts and "a +b" does not.
  for (const Case& c : cases) EXPECT_EQ(IsCommentModifier(c.comment), c.modifier) << c.comment;
}

class RecordEdit : public ::testing::Test {
 protected:
  // Sets up two species, a chain from Backyard to Texas, United States and North America, and
  // Lonely Pond with no parent; the hooks stand in for the dialogs and record what the editor
  // passes them.
  void SetUp() override {
    ui.FormsReady = true;
    MasterRecType duck, teal;
    duck.species_number = 10;
    duck.english_name = "Wood Duck";
    teal.species_number = 20;
    teal.english_name = "Green-winged Teal";
    state.WorldList.Append(duck, 1);
    state.WorldList.Append(teal, 2);
    // A site in Texas, United States, and a pond linked to nothing.
    SetPlace(2252, "North America", 0);
    SetPlace(1806, "United States", 2252);
    SetPlace(1354, "Texas", 1806);
    SetPlace(1, "Backyard", 1354);
    SetPlace(2, "Lonely Pond", 0);
    state.NationTable = {{"US", "United States", {}}};
    state.StateNames[StateCodeIndex("TX")] = "Texas";
    // The state index lets Texas be shown by its code, as in "Backyard - TX - US".
    BuildStateIndex(state);
    record.species = 10;
    record.date = 750305;
    record.place = 1;
    record.nation = "US";
    record.regions = 0x1234;
    record.comment = "three in the snow";
    record.quantity = 3;
    // Records the mode it was opened in; next_date 0 acts as a cancelled dialog.
    hooks.GetDateEntry = [this](DateCodeType& code, DateRecType&, int mode) {
      date_modes.push_back(mode);
      if (!next_date) return false;
      code = next_date;
      return true;
    };
    // Checks that the editor has cleared CurPlace and set PlacesFromEditor before the table opens;
    // next_place 0 acts as a cancel.
    hooks.ShowPlacesTable = [this](AppState& shown) {
      EXPECT_TRUE(shown.PlacesFromEditor);
      EXPECT_EQ(shown.CurPlace, 0);
      shown.CurPlace = static_cast<int16_t>(next_place);
    };
    // An empty comment_answer acts as a cancelled dialog.
    hooks.GetComment = [this](std::string& comment, uint16_t& quantity, int species, bool first) {
      comment_species = species;
      quantity_first = first;
      if (!comment_answer) return false;
      comment = *comment_answer;
      quantity = next_quantity;
      return true;
    };
  }
  void SetPlace(int slot, const std::string& name, int parent) {
    state.Places[slot].place_number = static_cast<int16_t>(slot);
    state.Places[slot].name = name;
    state.Places[slot].parent = static_cast<int16_t>(parent);
  }
  // Each call builds a fresh editor over the same record and flags.
  RecordEditor Editor() { return RecordEditor(state, ui, picker, saved, hooks, record, flags); }

  AppState state;
  test::ScriptedUi ui;
  test::ScriptedNationPicker picker;
  ScriptedSavedWindow saved_window;
  SavedSpecies saved{saved_window};
  RecordEditHooks hooks;
  RecordEditFlags flags;
  SightingRecType record;
  DateCodeType next_date = 0;
  int next_place = 0;
  std::optional<std::string> comment_answer;
  uint16_t next_quantity = 0;
  std::vector<int> date_modes;
  int comment_species = -1;
  bool quantity_first = false;
};

TEST_F(RecordEdit, PanelsShowTheRecord) {
  RecordEditor editor = Editor();
  EXPECT_EQ(editor.SpeciesText(), "  Wood Duck");
  EXPECT_EQ(editor.DateText(), "  Mar  5, 2005");
  EXPECT_EQ(editor.PlaceText(), "  Backyard - TX - US");
  EXPECT_EQ(editor.CommentText(), "three in the snow");
  EXPECT_EQ(editor.QuantityText(), "3");
}

TEST_F(RecordEdit, CommentDialogFlags) {
  struct Case {
    const char* answer;
    uint16_t quantity;
    bool edit_comment;
    const char* stored_comment;
  } cases[] = {
      {" - snow", 3, true, "three in the snow"},  // a modifier: the record's comment stays
      {"three in the snow", 5, false, "three in the snow"},  // only the quantity
      {"a new comment", 3, false, "a new comment"},
  };
  for (const Case& c : cases) {
    // Set beforehand to show that building the editor clears it.
    flags.EditComment = true;  // left over from an earlier call: cleared
    RecordEditor editor = Editor();
    EXPECT_FALSE(flags.EditChanged);
    comment_answer = c.answer;
    next_quantity = c.quantity;
    editor.EditCommentAndQuantity(true);
    EXPECT_TRUE(quantity_first);
    EXPECT_EQ(comment_species, 10);
    EXPECT_TRUE(flags.EditQuantity && flags.EditChanged) << c.answer;
    EXPECT_EQ(flags.EditComment, c.edit_comment) << c.answer;
    EXPECT_EQ(flags.EditCommentText, c.edit_comment ? c.answer : "") << c.answer;
    EXPECT_EQ(editor.Working().comment, c.stored_comment) << c.answer;
    EXPECT_EQ(editor.Working().quantity, c.quantity);
    // The panel shows the answer, even when that answer is a modifier.
    EXPECT_EQ(editor.CommentText(), c.answer);
    EXPECT_FALSE(flags.EditSpecies || flags.EditDate || flags.EditPlace);
  }
  comment_answer.reset();
  RecordEditor cancelled = Editor();
  cancelled.EditCommentAndQuantity(false);
  // A cancelled dialog sets neither flag.
  EXPECT_FALSE(flags.EditQuantity || flags.EditChanged);
}

TEST_F(RecordEdit, PlaceChangesOnlyWhenItsNationIsKnown) {
  RecordEditor editor = Editor();
  // CurPlace is cleared to 0 before the table opens, and a cancel leaves it at 0 with
  // PlacesFromEditor reset.
  state.CurPlace = 7;
  next_place = 0;  // the places table cancelled
  editor.EditPlace();
  EXPECT_FALSE(flags.EditChanged);
  EXPECT_EQ(state.CurPlace, 0);
  EXPECT_FALSE(state.PlacesFromEditor);
  EXPECT_TRUE(ui.shown.empty());

  // Lonely Pond has no nation above it and the picker gives none, so the place is refused.
  next_place = 2;  // no nation above it, and none picked
  editor.EditPlace();
  EXPECT_EQ(ui.Texts("mess"), std::vector<std::string>{"No Nation in Place linkage -- cancelled."});
  EXPECT_EQ(editor.Working(), record);  // regions, country part and nation as they were
  EXPECT_FALSE(flags.EditPlace || flags.EditChanged);
  EXPECT_EQ(editor.PlaceText(), "  Backyard - TX - US");

  // The Ranch sits under Texas, so its nation, US, is found through its parents and the regions
  // are worked out again.
  SetPlace(3, "Ranch", 1354);
  next_place = 3;
  editor.EditPlace();
  EXPECT_EQ(editor.Working().place, 3);
  EXPECT_EQ(editor.Working().nation, "US");
  EXPECT_NE(editor.Working().regions, record.regions);
  EXPECT_EQ(editor.PlaceText(), "  Ranch - TX - US");
  EXPECT_TRUE(flags.EditPlace && flags.EditChanged);
  EXPECT_EQ(state.CurPlace, 3);
}

TEST_F(RecordEdit, DateInItsEditMode) {
  RecordEditor editor = Editor();
  editor.EditDate();
  // The date dialog is opened in mode 3; next_date is still 0, so it counts as cancelled and sets
  // no flag.
  EXPECT_EQ(date_modes, std::vector<int>{3});
  EXPECT_FALSE(flags.EditDate);
  next_date = 760101;
  editor.EditDate();
  EXPECT_EQ(editor.Working().date, 760101);
  EXPECT_EQ(editor.DateText(), "  Jan  1, 2006");
  EXPECT_TRUE(flags.EditDate && flags.EditChanged);
}

TEST_F(RecordEdit, SpeciesFromTheSavedListOfThisMasterOnly) {
  RecordEditor editor = Editor();
  editor.EditSpecies();
  EXPECT_EQ(ui.Texts("mess"),
            std::vector<std::string>{"No species in species edit list - go to Main Screen and\r\n"
                                     "use \"Utilities/Save Species for Edit\" - or Ctrl-F3"});
  EXPECT_EQ(saved_window.selects, 0);
  ui.shown.clear();

  // Saved in another data set: the number is here, under another name; and
  // one whose number this master lacks.
  saved.List().Save(10, "Mandarin Duck");
  saved.List().Save(30, "Steppe Eagle");
  saved.List().Save(20, "Green-winged Teal");
  saved_window.rows = {0, 1, -1, 2};
  editor.EditSpecies();
  editor.EditSpecies();
  EXPECT_EQ(ui.Texts("mess").size(), 2u);
  EXPECT_EQ(ui.Texts("mess")[0],
            "Mandarin Duck is not species 10 of this master checklist - save it again from the "
            "main screen.");
  editor.EditSpecies();  // left without a choice
  EXPECT_EQ(editor.Working().species, 10);
  EXPECT_FALSE(flags.EditSpecies || flags.EditChanged);
  editor.EditSpecies();
  EXPECT_EQ(editor.Working().species, 20);
  // Once changed, the species panel shows the name without the two leading spaces it had at first.
  EXPECT_EQ(editor.SpeciesText(), "Green-winged Teal");
  EXPECT_TRUE(flags.EditSpecies && flags.EditChanged);
}

struct ScriptedEditWindow : RecordEditWindow {
  std::function<bool(RecordEditor&)> run;
  bool Run(RecordEditor& editor) override { return run(editor); }
};

TEST_F(RecordEdit, TheRecordChangesOnlyWhenFinished) {
  ScriptedEditWindow window;
  comment_answer = "new";
  next_quantity = 9;
  // EditQuantity is set in both runs, but the record is written only when the window returns true.
  for (bool finished : {false, true}) {
    window.run = [finished](RecordEditor& editor) {
      editor.EditCommentAndQuantity(false);
      return finished;
    };
    SightingRecType edited = record;
    EXPECT_EQ(EditSightingRecord(state, ui, picker, saved, hooks, window, edited, flags), finished);
    EXPECT_TRUE(flags.EditQuantity);
    EXPECT_EQ(edited.comment, finished ? "new" : record.comment);
    EXPECT_EQ(edited.quantity, finished ? 9 : 3);
  }
}

class RecordEditWindows : public RecordEdit {
 protected:
  void SetUp() override {
    RecordEdit::SetUp();
    test::EnsureQtApp();
  }
};

TEST_F(RecordEditWindows, EditFormFinishedCancelAndClose) {
  QtRecordEditWindow window(ui);
  comment_answer = "- snow";
  next_quantity = 4;
  test::WhenModalShows([&](QWidget* form) {
    EXPECT_EQ(form->windowTitle(), "Edit a Sighting Record");
    // The short wait gives the window time to take its focus.
    QTest::qWait(20);
    EXPECT_EQ(QApplication::focusWidget(), form->findChild<QPushButton*>("FinishedBtn"));
    QTest::mouseClick(form->findChild<QLabel*>("QTYPanel"), Qt::LeftButton);
    // A click on the quantity panel opens the comment dialog, without starting on the quantity.
    EXPECT_FALSE(quantity_first);  // the panel counts as the Comment button
    EXPECT_EQ(form->findChild<QLabel*>("QTYPanel")->text(), "4");
    EXPECT_EQ(form->findChild<QLabel*>("CommentLabel")->text(), "- snow");
    Shot(form, "edit_record");
    QTest::mouseClick(form->findChild<QPushButton*>("FinishedBtn"), Qt::LeftButton);
  });
  SightingRecType edited = record;
  EXPECT_TRUE(EditSightingRecord(state, ui, picker, saved, hooks, window, edited, flags));
  EXPECT_EQ(edited.quantity, 4);
  // "- snow" is a modifier, so the stored comment stays and EditComment carries the change.
  EXPECT_EQ(edited.comment, record.comment);
  EXPECT_TRUE(flags.EditComment);

  test::WhenModalShows([&](QWidget* form) { QTest::keyClick(form, Qt::Key_Escape); });
  EXPECT_FALSE(EditSightingRecord(state, ui, picker, saved, hooks, window, edited, flags));
  // EditChanged is cleared again for each edit, so the Escape run reports no change.
  EXPECT_FALSE(flags.EditChanged);
  test::WhenModalShows([&](QWidget* form) { form->close(); });
  EXPECT_FALSE(EditSightingRecord(state, ui, picker, saved, hooks, window, edited, flags));
}

TEST_F(RecordEditWindows, SavedSpeciesWindowPicksDeletesAndRefusesToSelect) {
  QtSavedSpeciesWindow window(ui);
  SavedSpecies list(window);
  // This callback handles the window that SaveSpeciesForEdit opens below.
  test::WhenModalShows([&](QWidget* form) {
    auto* grid = form->findChild<QTableWidget*>("SavGrid");
    EXPECT_EQ(grid->item(0, 0)->text(), "Wood Duck");
    // Return while no pick is under way only shows a message.
    QTest::keyClick(grid, Qt::Key_Return);  // not picking: nothing to select
    EXPECT_EQ(ui.Texts("mess"), std::vector<std::string>{"No reason to select at this time."});
    // When no pick is under way, OK closes the window as Done does.
    QTest::mouseClick(form->findChild<QPushButton*>("OKBtn"), Qt::LeftButton);  // acts as Done
  });
  list.SaveSpeciesForEdit(ui, MakeNode(10, "Wood Duck"));
  list.List().Save(20, "Green-winged Teal");
  list.List().Save(30, "Bald Eagle");

  test::WhenModalShows([&](QWidget* form) {
    auto* grid = form->findChild<QTableWidget*>("SavGrid");
    grid->setCurrentCell(0, 0);
    // Deleting row 0 moves the rest up one, so row 2 is left empty.
    QTest::mouseClick(form->findChild<QPushButton*>("DeleteBtn"), Qt::LeftButton);
    EXPECT_EQ(grid->item(0, 0)->text(), "Green-winged Teal");
    EXPECT_EQ(grid->item(2, 0)->text(), "");
    grid->setCurrentCell(5, 0);
    // Return on an empty row keeps the window open.
    QTest::keyClick(grid, Qt::Key_Return);  // an empty row does nothing
    EXPECT_TRUE(form->isVisible());
    grid->setCurrentCell(1, 0);
    Shot(form, "saved_species");
    // After the delete, row 1 holds Bald Eagle, which Return picks.
    QTest::keyClick(grid, Qt::Key_Return);
  });
  SavedSpeciesEntry chosen;
  ASSERT_TRUE(list.PickSavedSpecies(chosen));
  EXPECT_EQ(chosen, (SavedSpeciesEntry{"Bald Eagle", 30}));
}

}  // namespace
}  // namespace quillo
