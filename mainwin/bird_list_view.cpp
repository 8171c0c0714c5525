/*
 * Shows one page of the species list held in AppState, a doubly linked list of nodes from ListHead
 * to ListTail, and registers itself as the state's ListEvents so list changes reach it. top_ is
 * the page's first node, slots_ the nodes now shown, selected_ an index into slots_, and cursor_
 * the selected node kept across refills. Each move sets top_ (mostly through ScrollMasterList),
 * then FillMasterGrid refills slots_, copies the selection into cursor_ and calls Redraw.
 * last_page_ bounds forward scrolling.
 */
#include "mainwin/bird_list_view.h"

#include <algorithm>

#include "core/rules/taxon_lists.h"

namespace quillo {

SpeciesListView::SpeciesListView(AppState& state, int page_size)
    : state_(state), page_size_(page_size), rows_(std::max(1, (page_size + 1) / 2)) {
  state_.ListEvents = this;
}

SpeciesListView::~SpeciesListView() {
  // Only unhooks itself, so a view registered later stays registered.
  if (state_.ListEvents == this) state_.ListEvents = nullptr;
}

void SpeciesListView::MasterLoaded() {
  // The nodes the cursor pointed into are gone with the old lists.
  cursor_ = nullptr;
  world_scroll_max_ = state_.WorldList.size() + 1;
  ActiveListChanged();
}

void SpeciesListView::ActiveListChanged() {
  last_page_ = MoveBack(state_.ListTail, page_size_ - 1);
  top_ = state_.ListHead;
  // selected_ is kept, but SelectedNode gives null until the next fill.
  slots_.clear();
}

void SpeciesListView::NodeRemoved(SpeciesNode* node) {
  // The top row moves up to the row before; the cursor to the row that takes
  // the deleted one's place, so a run of deletions walks down the list.
  if (top_ == node) top_ = node->prev ? node->prev : node->next;
  // Reads the node's prev and next, so it must come while the removed node's links are still set.
  if (cursor_ == node) cursor_ = node->next ? node->next : node->prev;
  if (last_page_ == node) last_page_ = node->prev ? node->prev : node->next;
  // Later slots shift up one, so selected_ may now index a different node.
  std::erase(slots_, node);
}

void SpeciesListView::ListEdited() {
  last_page_ = MoveBack(state_.ListTail, page_size_ - 1);
  world_scroll_max_ = state_.WorldList.size();
  // The page is drawn again from the same top; the selection stays on the
  // cursor's node when the page shows it.
  SpeciesNode* keep = cursor_;
  FillSlots();
  // Example: the kept node is now in slot 3, so selected_ becomes 3; if it is gone and selected_
  // was 5 with 4 slots, selected_ becomes 3.
  const auto at = std::find(slots_.begin(), slots_.end(), keep);
  if (at != slots_.end()) {
    selected_ = static_cast<int>(at - slots_.begin());
  } else if (selected_ >= SlotCount()) {
    selected_ = std::max(0, SlotCount() - 1);
  }
  ShowSelectionInfo();
  if (Redraw) Redraw();
}

void SpeciesListView::RedrawList() {
  if (Redraw) Redraw();
}

SpeciesNode* SpeciesListView::SelectedNode() const {
  return selected_ < SlotCount() ? slots_[static_cast<size_t>(selected_)] : nullptr;
}

int SpeciesListView::CountPageNodes() const {
  if (!top_) return 0;
  int count = 1;
  // Counts top_ and the nodes after it up to page_size_: a page of 10 with 4 nodes after top_
  // counts 5.
  for (SpeciesNode* node = top_->next; node && count < page_size_; node = node->next) ++count;
  return count;
}

bool SpeciesListView::AtOrPastLastPage() const {
  // top_ is at or past last_page_ exactly when a walk forward from last_page_ meets it; a null
  // top_ also counts as past.
  for (SpeciesNode* node = last_page_; node; node = node->next) {
    if (node == top_) return true;
  }
  return !top_;
}

int SpeciesListView::ScrollMasterList(ScrollMode mode, int count) {
  switch (mode) {
    case kBack:
      if (top_ == state_.ListHead) break;
      for (int i = 0; i < count && top_ && top_->prev; ++i) top_ = top_->prev;
      break;
    case kForward:
      // A top already on or past the last full page stays where it is.
      if (AtOrPastLastPage()) break;
      for (int i = 0; i < count && top_ && top_->next; ++i) top_ = top_->next;
      break;
    case kToHead:
      top_ = state_.ListHead;
      break;
    case kToLastPage:
      top_ = last_page_;
      break;
    case kStay:
      break;
  }
  return CountPageNodes();
}

void SpeciesListView::FillSlots() {
  slots_.clear();
  const int count = CountPageNodes();
  SpeciesNode* node = top_;
  for (int i = 0; i < count && node; ++i, node = node->next) slots_.push_back(node);
}

void SpeciesListView::FillMasterGrid() {
  FillSlots();
  ShowSelectionInfo();
  if (Redraw) Redraw();
}

void SpeciesListView::ShowSelectionInfo() {
  // A selection past the shown rows leaves cursor_ on its earlier node and tells no one.
  if (selected_ >= SlotCount()) return;
  cursor_ = slots_[static_cast<size_t>(selected_)];
  if (SelectionChanged) SelectionChanged();
}

void SpeciesListView::SelectCell(int index) {
  // Checked against the page size, not the rows filled, so a selected_ past a short page stays set
  // but ShowSelectionInfo ignores it.
  if (index < 0 || index >= page_size_) return;
  selected_ = index;
  ShowSelectionInfo();
}

void SpeciesListView::LineUp() {
  if (selected_ > 0) {
    SelectCell(selected_ - 1);
    return;
  }
  if (top_ == state_.ListHead) return;
  ScrollMasterList(kBack, 1);
  FillMasterGrid();
}

void SpeciesListView::LineDown() {
  const int last = SlotCount() - 1;
  // Example: page of 10 with 6 rows and selected_ 5 does not move, and the next line returns, as 5
  // is under 9.
  if (selected_ < std::min(last, page_size_ - 1)) {
    SelectCell(selected_ + 1);
    return;
  }
  if (selected_ < page_size_ - 1) return;  // a short last page: nothing below
  if (AtOrPastLastPage()) return;
  ScrollMasterList(kForward, 1);
  FillMasterGrid();
}

void SpeciesListView::PageDown(bool stop_at_last_page) {
  if (AtOrPastLastPage()) return;
  if (stop_at_last_page) {
    // Moves at most one page and never past last_page_, so the page stays full.
    for (int i = 0; i < page_size_ && top_ != last_page_ && top_->next; ++i) top_ = top_->next;
  } else {
    ScrollMasterList(kForward, page_size_);
  }
  FillMasterGrid();
  // A shorter page pulls the selection up to its last row.
  if (selected_ >= SlotCount()) SelectCell(SlotCount() - 1);
}

void SpeciesListView::PageUp() {
  ScrollMasterList(kBack, page_size_);
  FillMasterGrid();
}

void SpeciesListView::ToHead() {
  ScrollMasterList(kToHead, 0);
  FillMasterGrid();
  SelectFirst();
}

void SpeciesListView::ToLastPage() {
  ScrollMasterList(kToLastPage, 0);
  FillMasterGrid();
  SelectLast();
}

void SpeciesListView::SelectFirst() {
  SelectCell(0);
}

void SpeciesListView::SelectLast() {
  // A page of 10 with 4 rows selects 3; an empty page selects 0.
  SelectCell(std::max(0, std::min(page_size_, SlotCount()) - 1));
}

void SpeciesListView::NodeStep(bool down) {
  if (down) {
    ScrollMasterList(kForward, 1);
    FillMasterGrid();
    SelectLast();
  } else {
    ScrollMasterList(kBack, 1);
    FillMasterGrid();
    SelectFirst();
  }
}

void SpeciesListView::ThumbTrack(int line) {
  top_ = NodeAtLine(line);
  FillMasterGrid();
}

void SpeciesListView::ShowAtTop(SpeciesNode* node) {
  if (!node) return;
  top_ = node;
  selected_ = 0;
  FillMasterGrid();
}

SpeciesNode* SpeciesListView::NodeAtLine(int line) const {
  SpeciesNode* node = state_.ListHead;
  while (node && node != last_page_ && node->line_number < line) node = node->next;
  return node;
}

int SpeciesListView::ScrollPosition() const {
  SpeciesNode* node = SelectedNode();
  return node ? node->line_number : 1;
}

}  // namespace quillo
