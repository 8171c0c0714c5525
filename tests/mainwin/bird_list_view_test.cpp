#include "mainwin/bird_list_view.h"

#include <gtest/gtest.h>

#include "core/rules/master_edit.h"
#include "core/rules/taxon_lists.h"
#include "tests/support/scripted_ui.h"

namespace quillo {
namespace {

MasterRecType Species(int16_t number, bool north_american = true) {
  MasterRecType record;
  record.species_number = number;
  record.english_name = "Species " + std::to_string(number);
  record.aba_species = north_american ? 1 : 0;
  return record;
}

// A World list of `count` species with every third one North American,
// made active as LoadMaster leaves it.
void MakeLists(AppState& state, int count) {
  for (int i = 1; i <= count; ++i) {
    state.WorldList.Append(Species(static_cast<int16_t>(i * 10), i % 3 == 0),
                           static_cast<int16_t>(i));
    if (i % 3 == 0)
      state.NAList.Append(Species(static_cast<int16_t>(i * 10)),
                          static_cast<int16_t>(state.NAList.size() + 1));
  }
  state.ListHead = state.WorldList.head();
  state.ListTail = state.WorldList.tail();
}

TEST(SpeciesListView, RegistersWithTheStateForItsLifetime) {
  AppState state;
  {
    SpeciesListView view(state);
    EXPECT_EQ(state.ListEvents, &view);
  }
  EXPECT_EQ(state.ListEvents, nullptr);
}

TEST(SpeciesListView, LoadingStartsAtTheHeadWithTheLastPageAPageBeforeTheTail) {
  AppState state;
  SpeciesListView view(state, 4);
  MakeLists(state, 10);
  view.SetCursor(state.WorldList.head()->next);
  view.MasterLoaded();
  EXPECT_EQ(view.Top(), state.WorldList.head());
  EXPECT_EQ(view.Cursor(), nullptr);
  EXPECT_EQ(view.LastPage()->record.species_number, 70);  // rows 7..10 fill the last page
  EXPECT_EQ(view.WorldScrollMax(), 11);
}

TEST(SpeciesListView, AListShorterThanAPageHasItsHeadAsTheLastPage) {
  AppState state;
  SpeciesListView view(state);
  MakeLists(state, 8);
  view.MasterLoaded();
  EXPECT_EQ(view.LastPage(), state.ListHead);
  EXPECT_EQ(view.WorldScrollMax(), 9);
}

TEST(SpeciesListView, SwitchingListsShowsTheNewListFromItsHeadAndKeepsTheCursor) {
  AppState state;
  SpeciesListView view(state, 2);
  MakeLists(state, 9);
  view.MasterLoaded();
  view.SetTop(state.WorldList.tail());
  view.SetCursor(state.WorldList.tail());
  state.ListHead = state.NAList.head();
  state.ListTail = state.NAList.tail();
  view.ActiveListChanged();
  EXPECT_EQ(view.Top(), state.NAList.head());
  EXPECT_EQ(view.LastPage(), state.NAList.tail()->prev);
  EXPECT_EQ(view.Cursor(), state.WorldList.tail());
  EXPECT_EQ(view.WorldScrollMax(), 10);
}

TEST(SpeciesListView, RedrawCallsTheWindowWhenItHasOne) {
  AppState state;
  SpeciesListView view(state);
  view.RedrawList();  // no window yet: nothing to call
  int drawn = 0;
  view.Redraw = [&] { ++drawn; };
  view.RedrawList();
  EXPECT_EQ(drawn, 1);
}

// A World list of 100 species on a page of 44: the last full page starts at
// species 57 (570).
class ListMoves : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeLists(state, 100);
    view.MasterLoaded();
    view.FillMasterGrid();
  }
  int TopNumber() const { return view.Top()->record.species_number; }
  int CursorNumber() const { return view.Cursor()->record.species_number; }
  AppState state;
  SpeciesListView view{state};
};

TEST_F(ListMoves, PagingDownStepsAWholePageAndStopsOnceOnOrPastTheLastPage) {
  EXPECT_EQ(view.SlotCount(), 44);
  EXPECT_EQ(view.LastPage()->record.species_number, 570);
  view.PageDown(false);
  EXPECT_EQ(TopNumber(), 450);
  view.PageDown(false);  // passes the last full page: a shorter page
  EXPECT_EQ(TopNumber(), 890);
  EXPECT_EQ(view.SlotCount(), 12);
  view.PageDown(false);
  EXPECT_EQ(TopNumber(), 890);
  view.PageUp();
  EXPECT_EQ(TopNumber(), 450);
  view.PageUp();
  view.PageUp();
  EXPECT_EQ(TopNumber(), 10);
}

TEST_F(ListMoves, WheelAndPageButtonsStopAtTheLastFullPage) {
  view.PageDown(true);
  view.PageDown(true);
  EXPECT_EQ(TopNumber(), 570);
  EXPECT_EQ(view.SlotCount(), 44);
  view.PageDown(true);
  EXPECT_EQ(TopNumber(), 570);
  view.ToHead();
  EXPECT_EQ(TopNumber(), 10);
  view.ToLastPage();
  EXPECT_EQ(TopNumber(), 570);
}

TEST_F(ListMoves, CtrlHomeAndCtrlEndSelectTheFirstAndLastBirdOfTheWholeList) {
  view.SelectCell(5);
  view.ToLastPage();
  EXPECT_EQ(TopNumber(), 570);
  EXPECT_EQ(view.Selected(), 43);
  EXPECT_EQ(CursorNumber(), 1000);
  view.ToHead();
  EXPECT_EQ(TopNumber(), 10);
  EXPECT_EQ(view.Selected(), 0);
  EXPECT_EQ(CursorNumber(), 10);
}

TEST_F(ListMoves, LineMovesCrossColumnsAndScrollAtTheEnds) {
  view.LineUp();  // first cell of the head page: nothing
  EXPECT_EQ(TopNumber(), 10);
  EXPECT_EQ(view.Selected(), 0);
  view.SelectCell(22);  // top of the right column
  view.LineUp();
  EXPECT_EQ(view.Selected(), 21);
  EXPECT_EQ(TopNumber(), 10);
  view.LineDown();
  EXPECT_EQ(view.Selected(), 22);
  view.SelectLast();
  EXPECT_EQ(CursorNumber(), 440);
  view.LineDown();  // last cell: one node on, last cell kept
  EXPECT_EQ(TopNumber(), 20);
  EXPECT_EQ(view.Selected(), 43);
  EXPECT_EQ(CursorNumber(), 450);
  view.SelectFirst();
  view.LineUp();
  EXPECT_EQ(TopNumber(), 10);
  EXPECT_EQ(CursorNumber(), 10);
  view.ToLastPage();
  view.SelectLast();
  view.LineDown();  // last cell of the last page: nothing
  EXPECT_EQ(TopNumber(), 570);
  EXPECT_EQ(CursorNumber(), 1000);
}

TEST_F(ListMoves, ShortPagesKeepTheSelectionOnAFilledCell) {
  view.SelectLast();
  view.PageDown(false);
  view.PageDown(false);
  EXPECT_EQ(view.SlotCount(), 12);
  EXPECT_EQ(view.Selected(), 11);
  EXPECT_EQ(CursorNumber(), 1000);
  view.LineDown();
  EXPECT_EQ(view.Selected(), 11);
  view.SelectCell(30);  // an empty cell: the cursor stays
  EXPECT_EQ(CursorNumber(), 1000);
}

TEST_F(ListMoves, ThumbCtrlWheelAndShowAtTop) {
  for (SpeciesNode* node = state.ListHead; node; node = node->next)
    node->line_number = static_cast<int16_t>(node->record.species_number / 10);
  view.ThumbTrack(30);
  EXPECT_EQ(TopNumber(), 300);
  view.ThumbTrack(90);  // never past the last full page
  EXPECT_EQ(TopNumber(), 570);
  view.NodeStep(false);
  EXPECT_EQ(TopNumber(), 560);
  EXPECT_EQ(view.Selected(), 0);
  view.NodeStep(true);
  EXPECT_EQ(TopNumber(), 570);
  EXPECT_EQ(view.Selected(), 43);
  EXPECT_EQ(view.ScrollPosition(), 100);
  view.ShowAtTop(state.ListHead->next->next);
  EXPECT_EQ(TopNumber(), 30);
  EXPECT_EQ(view.Selected(), 0);
  EXPECT_EQ(CursorNumber(), 30);
}

TEST(SpeciesListView, DeletedNodesLeaveTheView) {
  AppState state;
  SpeciesListView view(state, 4);
  MakeLists(state, 10);
  view.MasterLoaded();
  test::ScriptedUi ui;
  ui.FormsReady = true;
  int drawn = 0;
  view.Redraw = [&] { ++drawn; };
  // The top row, the cursor and the last page's first row, deleted in turn.
  view.SetTop(state.WorldList.head()->next->next);  // 30
  view.SetCursor(view.Top());
  ui.answers = {true, true, true};
  ASSERT_EQ(DeleteMasterEntry(state, ui, view.Top(), false), DeleteOutcome::kDeleted);
  EXPECT_EQ(view.Top()->record.species_number, 20);     // the row before
  EXPECT_EQ(view.Cursor()->record.species_number, 40);  // the row taking its place
  EXPECT_EQ(view.LastPage()->record.species_number, 70);
  EXPECT_EQ(view.WorldScrollMax(), 9);
  EXPECT_EQ(drawn, 1);
  ASSERT_EQ(DeleteMasterEntry(state, ui, view.LastPage(), false), DeleteOutcome::kDeleted);
  EXPECT_EQ(view.LastPage()->record.species_number, 60);  // still a full page before the tail
  // The tail, with the cursor on it off the page: the cursor is the selected
  // cell's node again, never the freed one.
  view.SetCursor(state.ListTail);
  ASSERT_EQ(DeleteMasterEntry(state, ui, state.ListTail, false), DeleteOutcome::kDeleted);
  EXPECT_EQ(view.Cursor(), view.SelectedNode());
  EXPECT_EQ(view.Cursor()->record.species_number, 40);
  EXPECT_EQ(state.ListTail->record.species_number, 90);
  EXPECT_EQ(view.LastPage()->record.species_number, 50);
}

}  // namespace
}  // namespace quillo
