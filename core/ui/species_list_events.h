#pragma once
// What the core tells the main window's view of the species list. The view
// itself (top row, last page, cursor, page size) belongs to the window's own
// model; the core only says when the active list changed under it.
namespace quillo {

class SpeciesListEvents {
 public:
  virtual ~SpeciesListEvents() = default;
  // The master checklist was read again: the lists are new, nothing the view
  // held points into them any more.
  virtual void MasterLoaded() = 0;
  // Another list (World, North America, checklist) became the active one.
  virtual void ActiveListChanged() = 0;
  // Marks or names of the rows changed in place: draw them again.
  virtual void RedrawList() = 0;
};

}  // namespace quillo
