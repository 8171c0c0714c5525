#pragma once
// What the core tells the main window's view of the species list. The view
// itself (top row, last page, cursor, page size) belongs to the window's own
// model; the core only says when the active list changed under it.
namespace quillo {

struct SpeciesNode;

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
  // `node` is about to be taken out of its list and freed: nothing the view
  // holds may point at it afterwards. It is still linked when this is called.
  virtual void NodeRemoved(SpeciesNode* node) = 0;
  // An entry was added to or deleted from the lists: the line numbers, the
  // last page and the counts are new; draw from the same top row.
  virtual void ListEdited() = 0;
};

}  // namespace quillo
