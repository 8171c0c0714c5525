#pragma once
// The main window's view of the active species list: the row shown at the
// top, the top row of the last full page, the cursor and the page size. The
// shared state holds the lists; this model holds where the window is in one.
// It needs no display, so the window's scrolling rules are tested here.
#include <functional>

#include "core/app_state.h"
#include "core/ui/species_list_events.h"

namespace quillo {

class SpeciesListView : public SpeciesListEvents {
 public:
  static constexpr int kDefaultPageSize = 44;  // cells of the main grid

  // Registers itself as the state's list view for its lifetime.
  explicit SpeciesListView(AppState& state, int page_size = kDefaultPageSize);
  ~SpeciesListView() override;
  SpeciesListView(const SpeciesListView&) = delete;
  SpeciesListView& operator=(const SpeciesListView&) = delete;

  int PageSize() const { return page_size_; }
  SpeciesNode* Top() const { return top_; }
  SpeciesNode* LastPage() const { return last_page_; }
  SpeciesNode* Cursor() const { return cursor_; }
  // The scroll range of the World list: one step a row, and one more.
  int WorldScrollMax() const { return world_scroll_max_; }

  void SetTop(SpeciesNode* node) { top_ = node; }
  void SetCursor(SpeciesNode* node) { cursor_ = node; }

  // Installed by the window: draws the rows from Top().
  std::function<void()> Redraw;

  void MasterLoaded() override;
  void ActiveListChanged() override;
  void RedrawList() override;
  void NodeRemoved(SpeciesNode* node) override;
  void ListEdited() override;

 private:
  AppState& state_;
  int page_size_;
  SpeciesNode* top_ = nullptr;
  SpeciesNode* last_page_ = nullptr;
  SpeciesNode* cursor_ = nullptr;
  int world_scroll_max_ = 0;
};

}  // namespace quillo
