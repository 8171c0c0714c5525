// The "Checklists" window over the small data set: rows, buttons, an empty
// row double-clicked, Add through the place picker, Esc.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "checklists/windows/checklist_menu_form.h"
#include "tests/checklists/checklist_fixture.h"
#include "tests/support/qt_app.h"

namespace quillo {
namespace {

class ChecklistMenuWindow : public test::ChecklistData {
 protected:
  void SetUp() override {
    ChecklistData::SetUp();
    AddFamily("Birds");
    AddSpecies(10, "Texas Bird", {"TX"});
    Ready();
    state.CheckSlots[1] = {static_cast<int16_t>(StatePlace("TX")), 1 << 1};
    state.CheckSlots[2] = {static_cast<int16_t>(StatePlace("AK")), 1 << 2};
  }
  QApplication& app_ = test::EnsureQtApp();
};

TEST_F(ChecklistMenuWindow, ShowsTheSlotsAndTheirCommands) {
  TCLMenu menu(state, ui, *sightings);
  menu.show();
  EXPECT_EQ(menu.windowTitle(), "Checklists");
  EXPECT_FALSE(menu.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(menu.CLMenuGrid->rowCount(), 15);
  EXPECT_EQ(menu.CLMenuGrid->item(0, 0)->text(), "Texas");
  EXPECT_EQ(menu.CLMenuGrid->item(1, 0)->text(), "Alaska");
  EXPECT_EQ(menu.CLMenuGrid->item(2, 0)->text(), "");
  EXPECT_EQ(menu.InvokeBtn->toolTip(), "Invoke the highlighted checklist");
  EXPECT_EQ(menu.DeleteBtn->text(), "&Remove");
  EXPECT_EQ(menu.MarkButton->toolTip(), "Add/Delete Species in Checklist");
  if (const char* folder = std::getenv("QUILLO_SNAPSHOT_DIR"))
    menu.grab().save(QString(folder) + "/checklist_menu_two_slots.png");

  // An empty row double-clicked: nothing happens, the window stays.
  menu.CLMenuGrid->setCurrentCell(6, 0);
  menu.CLMenuGridDblClick();
  EXPECT_TRUE(menu.isVisible());
  EXPECT_FALSE(state.CLInvoked);

  // Add through the picker: the new row is selected.
  state.PickPlace = [this] {
    state.CurPlace = static_cast<int16_t>(StatePlace("CA"));
    return static_cast<int>(state.CurPlace);
  };
  menu.AddBtn->click();
  EXPECT_EQ(menu.CLMenuGrid->item(2, 0)->text(), "California");
  EXPECT_EQ(menu.CLMenuGrid->currentRow(), 2);
  EXPECT_EQ(ui.LastText(), "Auto-created California checklist");

  // Esc is Quit: nothing stays invoked.
  menu.CLMenuGrid->setCurrentCell(0, 0);
  menu.InvokeBtn->click();
  EXPECT_TRUE(state.CLInvoked);
  EXPECT_FALSE(menu.isVisible());
  TCLMenu again(state, ui, *sightings);
  again.show();
  QTest::keyClick(&again, Qt::Key_Escape);
  EXPECT_FALSE(again.isVisible());
  EXPECT_FALSE(state.CLInvoked);
}

}  // namespace
}  // namespace quillo
