// Removing an entry: from a leaf directly, from an interior page by putting its
// predecessor in its place. A page left with fewer than half its items borrows
// from a neighbour through the parent, or merges with a neighbour that has no
// entries to spare.
#include "engine/btree.h"
#include "engine/btree_layout.h"
#include "engine/data_file.h"
#include "engine/engine_state.h"
#include "engine/isam_errors.h"
#include "engine/page_cache.h"

namespace quillo::engine {
namespace {

// Shared exit for a tree found inconsistent: sets kErrBrokenChain and yields false, so callers can
// return it directly.
bool Damaged() {
  SetIsamError(kErrBrokenChain);
  return false;
}

// Repairs the underflowed page reached through child parent_at.item of its parent.
bool RepairUnderflow(IsamFileRec& f, int key_nr, const PathLevel& parent_at, int32_t page_nr) {
  const IsamIndexDescr& d = f.descr[static_cast<size_t>(key_nr)];
  const int half = d.items_per_page / 2;
  IndexPage* parent = FetchPage(f, parent_at.page, key_nr);
  if (parent == nullptr) return false;
  const int s = parent_at.item;
  // parent_at.item is the child's index in the parent (0 is the leftmost child, i the right child
  // of item i). The right neighbour is used whenever there is one, so only the last child borrows
  // from its left; either way the separator is the parent item between the two pages.
  const bool from_right = s < parent->count;
  const int separator = from_right ? s + 1 : s;
  // An empty parent leaves no separator to go through.
  if (separator < 1 || separator > parent->count) return Damaged();
  const int32_t neighbour_nr = from_right ? parent->Child(s + 1) : parent->Child(s - 1);
  IndexPage* neighbour = FetchPage(f, neighbour_nr, key_nr);
  if (neighbour == nullptr) return false;
  IndexPage* page = FetchPage(f, page_nr, key_nr);
  if (page == nullptr) return false;

  // Naming the pair left and right lets one path serve both directions; right_nr is the page the
  // separator must point to afterwards.
  IndexPage& left = from_right ? *page : *neighbour;
  IndexPage& right = from_right ? *neighbour : *page;
  const int32_t right_nr = from_right ? neighbour_nr : page_nr;
  // The separator comes down carrying right.left, so every child pointer of both pages stays in
  // the joined list.
  const std::vector<PageItem> all =
      JoinThroughSeparator(ItemsOf(left), parent->Item(separator), right.left, ItemsOf(right));
  const int m = neighbour->count;
  // Half the neighbour's surplus over half, rounded up: with 8 items per page (half 4), a page
  // left with 3 and a neighbour with 7 give borrow 2, and the 11 joined entries split as 5, one
  // separator, 5. A neighbour with 4 gives 0, and the pages merge.
  const int borrow = (m - half + 1) / 2;
  if (borrow > 0) {
    // From the right the underfull page gains borrow entries. From the left the neighbour keeps m
    // - borrow, its next entry goes up, and its last borrow - 1 entries move down with the old
    // separator.
    const size_t left_count = static_cast<size_t>(from_right ? page->count + borrow : m - borrow);
    PageItem up;
    Divide(all, left.left, left_count, left, right, right_nr, up);
    parent->Item(separator) = up;
    MarkPageDirty(page);
    MarkPageDirty(neighbour);
    MarkPageDirty(parent);
    return true;
  }
  // A merge holds page count + 1 + m entries, at most (half - 1) + 1 + half, so more means the
  // page counts are wrong.
  if (all.size() > static_cast<size_t>(d.items_per_page)) return Damaged();
  SetItems(left, all, 0, all.size());
  // Removing the separator drops the pointer to the right page, which is then freed; the parent
  // loses an entry and may underflow in turn.
  RemoveItem(*parent, separator);
  MarkPageDirty(&left);
  MarkPageDirty(parent);
  return ReleasePage(&right);
}

}  // namespace

bool RemoveKey(IsamFileRec& f, int key_nr, int32_t ref_nr, std::string_view key, bool& missing) {
  missing = false;
  if (!MarkFileChanged(f)) return false;
  IsamIndexDescr& d = f.descr[static_cast<size_t>(key_nr)];
  // Any change to the tree invalidates the walk position kept for StepNextKey.
  d.position_valid = false;

  PathLevel path[kMaxDepth];
  int depth = 0;
  int hit_level = -1;
  int hit_item = 0;
  int32_t page_nr = d.root;
  while (page_nr != 0) {
    if (depth == kMaxDepth) return Damaged();
    PageSearch s;
    int32_t next = 0;
    // With duplicates the RefNr takes part in the comparison, so only the entry with this key and
    // ref_nr matches.
    if (!SearchHeldPage(f, key_nr, page_nr, key, ref_nr, d.duplicates, s, next)) return false;
    if (s.hit) {
      hit_level = depth;
      hit_item = s.mid;
      // Each level records the child index the descent takes. At the hit this is the hit item's
      // left child, where its predecessor lies, so the underflow repair finds the right
      // neighbours.
      path[depth++] = PathLevel{page_nr, s.mid - 1};
      break;
    }
    path[depth++] = PathLevel{page_nr, s.hi};
    page_nr = next;
  }
  // Not finding the key is no error: missing reports it and the tree stays unchanged.
  if (hit_level < 0) {
    missing = true;
    return true;
  }

  IndexPage* found = FetchPage(f, path[hit_level].page, key_nr);
  if (found == nullptr) return false;
  // A page whose leftmost child is 0 is a leaf, and there the entry simply goes.
  if (found->left == 0) {
    RemoveItem(*found, hit_item);
    MarkPageDirty(found);
  } else {
    // The predecessor: the last entry of the left subtree, along last children.
    int32_t child = found->Child(hit_item - 1);
    for (;;) {
      if (depth == kMaxDepth) return Damaged();
      IndexPage* page = FetchPage(f, child, key_nr);
      if (page == nullptr) return false;
      // A page on the way down must hold entries, else it has no last child to follow.
      if (page->count == 0) return Damaged();
      path[depth++] = PathLevel{child, page->count};
      if (page->left == 0) break;
      child = page->Child(page->count);
    }
    IndexPage* leaf = FetchPage(f, path[depth - 1].page, key_nr);
    if (leaf == nullptr) return false;
    const PageItem predecessor = leaf->Item(leaf->count);
    RemoveItem(*leaf, leaf->count);
    MarkPageDirty(leaf);
    // Fetched again, as the pages read on the way down may have taken its place in the cache.
    found = FetchPage(f, path[hit_level].page, key_nr);
    if (found == nullptr) return false;
    // Only the key and the RefNr are replaced; the item keeps its right child.
    found->Item(hit_item).ref_nr = predecessor.ref_nr;
    found->Item(hit_item).SetKey(predecessor.Key());
    MarkPageDirty(found);
  }

  const int half = d.items_per_page / 2;
  // From the leaf upward each underfull page is repaired through its parent. A merge takes an
  // entry from the parent, so the parent is checked next, and a page holding half or more ends the
  // climb. The root, level 0, may hold fewer.
  for (int level = depth - 1; level >= 1; --level) {
    IndexPage* page = FetchPage(f, path[level].page, key_nr);
    if (page == nullptr) return false;
    if (page->count >= half) break;
    if (!RepairUnderflow(f, key_nr, path[level - 1], path[level].page)) return false;
  }
  IndexPage* root = FetchPage(f, d.root, key_nr);
  if (root == nullptr) return false;
  // A root emptied by a merge hands the tree to its only child. A leaf root that lost its last
  // entry has left 0, which leaves the tree empty.
  if (root->count == 0) {
    const int32_t new_root = root->left;
    if (!ReleasePage(root)) return false;
    d.root = new_root;
  }
  d.keys -= 1;
  d.header_dirty = true;
  return true;
}

}  // namespace quillo::engine
