#pragma once
// The main window's view of the active species list: the row shown at the
// top, the top row of the last full page, the cells on display, the selected
// cell and the cursor. The shared state holds the lists; this model holds
// where the window is in one. It needs no display, so the window's scrolling
// rules are tested here; the window only draws the cells and passes on the
// keys, buttons, wheel and scroll bar.
#include <functional>
#include <vector>

#include "core/app_state.h"
#include "core/ui/bird_list_events.h"

namespace quillo {

class SpeciesListView : public SpeciesListEvents {
 public:
  static constexpr int kDefaultPageSize = 44;  // cells of the main grid
  static constexpr int kGridRows = 22;         // cells a column

  // ScrollMasterList's modes.
  enum ScrollMode { kBack = 0, kForward = 1, kToHead = 2, kToLastPage = 3, kStay = 4 };

  // Registers itself as the state's list view for its lifetime.
  explicit SpeciesListView(AppState& state, int page_size = kDefaultPageSize);
  ~SpeciesListView() override;
  SpeciesListView(const SpeciesListView&) = delete;
  SpeciesListView& operator=(const SpeciesListView&) = delete;

  int PageSize() const { return page_size_; }
  int Rows() const { return rows_; }
  SpeciesNode* Top() const { return top_; }
  SpeciesNode* LastPage() const { return last_page_; }
  SpeciesNode* Cursor() const { return cursor_; }
  // The scroll range of the World list: one step a row, and one more.
  int WorldScrollMax() const { return world_scroll_max_; }

  void SetTop(SpeciesNode* node) { top_ = node; }
  void SetCursor(SpeciesNode* node) { cursor_ = node; }

  // The cells on display (SlotCount of them) and the selected cell, 0-based,
  // counted column by column.
  const std::vector<SpeciesNode*>& Slots() const { return slots_; }
  int SlotCount() const { return static_cast<int>(slots_.size()); }
  int Selected() const { return selected_; }
  SpeciesNode* SelectedNode() const;

  // Moves the top and gives back how many cells the page holds.
  int ScrollMasterList(ScrollMode mode, int count);
  // Shows the page from Top() and updates the cursor from the selection.
  void FillMasterGrid();
  // Selects a cell (the mouse); a cell past the filled ones keeps the
  // cursor where it was.
  void SelectCell(int index);

  // What the keys, buttons and scroll bar do. Each refills when the top moved
  // and keeps the selection on a filled cell.
  void LineUp();    // Up key, scroll bar line up, line button
  void LineDown();  // Down key, scroll bar line down, line button
  // Page down: `stop_at_last_page` for the wheel and page buttons, which
  // never go past the last full page; the key and the scroll bar step a whole
  // page and may show a shorter last page.
  void PageDown(bool stop_at_last_page);
  void PageUp();
  // The top and the bottom of the whole list, not only of the page: the head
  // with its first cell selected, the last page with its last cell.
  void ToHead();      // Ctrl+Home, Ctrl-click on the page-up button
  void ToLastPage();  // Ctrl+End, Ctrl-click on the page-down button
  void SelectFirst();
  void SelectLast();
  // Ctrl+wheel over the grid: one node, then the last (down) or first cell.
  void NodeStep(bool down);
  // The scroll bar's thumb at line `line`.
  void ThumbTrack(int line);
  // Puts `node` at the top with the first cell selected (a search's find).
  void ShowAtTop(SpeciesNode* node);

  // The first node whose line number is at least `line`, stopping at the
  // last page.
  SpeciesNode* NodeAtLine(int line) const;
  // The line the scroll bar shows: the selected node's line number.
  int ScrollPosition() const;

  // Installed by the window: draws the cells from Slots().
  std::function<void()> Redraw;
  // Installed by the window: the selection or its node changed.
  std::function<void()> SelectionChanged;

  void MasterLoaded() override;
  void ActiveListChanged() override;
  void RedrawList() override;
  void NodeRemoved(SpeciesNode* node) override;
  void ListEdited() override;

 private:
  int CountPageNodes() const;
  // The cells of the page from Top().
  void FillSlots();
  bool AtOrPastLastPage() const;
  void ShowSelectionInfo();

  AppState& state_;
  int page_size_;
  int rows_;
  SpeciesNode* top_ = nullptr;
  SpeciesNode* last_page_ = nullptr;
  SpeciesNode* cursor_ = nullptr;
  std::vector<SpeciesNode*> slots_;
  int selected_ = 0;
  int world_scroll_max_ = 0;
};

}  // namespace quillo
