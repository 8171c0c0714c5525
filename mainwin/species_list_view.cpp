#include "mainwin/species_list_view.h"

#include "core/rules/taxon_lists.h"

namespace quillo {

SpeciesListView::SpeciesListView(AppState& state, int page_size)
    : state_(state), page_size_(page_size) {
  state_.ListEvents = this;
}

SpeciesListView::~SpeciesListView() {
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
}

void SpeciesListView::NodeRemoved(SpeciesNode* node) {
  // The top row moves up to the row before; the cursor to the row that takes
  // the deleted one's place, so a run of deletions walks down the list.
  if (top_ == node) top_ = node->prev ? node->prev : node->next;
  if (cursor_ == node) cursor_ = node->next ? node->next : node->prev;
  if (last_page_ == node) last_page_ = node->prev ? node->prev : node->next;
}

void SpeciesListView::ListEdited() {
  last_page_ = MoveBack(state_.ListTail, page_size_ - 1);
  world_scroll_max_ = state_.WorldList.size();
  RedrawList();
}

void SpeciesListView::RedrawList() {
  if (Redraw) Redraw();
}

}  // namespace quillo
