// A place's field note through the field-note editor.
#include <gtest/gtest.h>

#include "entry/field_note_editor.h"
#include "entry/places_editor.h"
#include "tests/entry/entry_fixture.h"
#include "tests/support/scripted_nation_picker.h"

namespace quillo {
namespace {

// Runs the test's scripted steps where a modal dialog would run, so a test drives the note editor
// while it is shown.
class StepsView : public FieldNoteView {
 public:
  std::function<void(FieldNoteEditor&)> steps;
  void ShowModal(FieldNoteEditor& editor) override { steps(editor); }
};

class PlaceNotes : public test::EntryFixture {
 protected:
  void SetUp() override {
    EntryFixture::SetUp();
    // Every slot is emptied first, so Bog in slot 1 is the only place on the Sites page.
    for (int slot = 1; slot <= kPlaceSlots; ++slot) state.Places[slot] = EmptyPlace();
    state.Places[1].place_number = 1;
    state.Places[1].name = "Bog";
  }
  StepsView view;
  test::ScriptedNationPicker picker;
};

TEST_F(PlaceNotes, ANewNoteIsKeptWithThePlaceAndADeletedOneLetGo) {
  // Note 4 already exists, so the note saved below takes number 5, and Bog's cell gains the "!"
  // mark.
  MakeNotes({4});
  PlacesEditorHooks hooks;
  hooks.EditFieldNote = PlaceNoteEditor(state, ui, view);
  PlacesEditor editor(state, ui, picker, hooks);
  editor.Open();
  // A NotePlace set beforehand is reset to 0 once the note editing ends.
  state.NotePlace = 321;
  view.steps = [](FieldNoteEditor& note) { note.Save({"header", "wet"}, true); };
  editor.Note();
  EXPECT_EQ(state.NotePlace, 0);
  EXPECT_EQ(state.Places[1].note_number, 5);
  EXPECT_EQ(editor.Cell(0, 0).text, "! Bog");

  view.steps = [](FieldNoteEditor& note) { note.Delete(); };
  // Deleting the note asks two questions, both answered yes, after which the place's note number
  // and mark are cleared.
  ui.answers = {true, true};
  editor.Note();
  EXPECT_EQ(state.Places[1].note_number, 0);
  EXPECT_EQ(editor.Cell(0, 0).text, "  Bog");
}

}  // namespace
}  // namespace quillo
