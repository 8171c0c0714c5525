// Adding an entry: into the leaf where it belongs; a full page first shifts
// entries into one neighbour through the parent, and is split only when that
// neighbour is full too.
#include <algorithm>
#include <limits>

#include "engine/btree.h"
#include "engine/btree_layout.h"
#include "engine/data_file.h"
#include "engine/engine_state.h"
#include "engine/isam_errors.h"
#include "engine/page_cache.h"

namespace quillo::engine {
namespace {

bool Damaged() {
  SetIsamError(kErrBrokenChain);
  return false;
}

// Tries to make room by moving entries into the one neighbour chosen by the
// parent position; `shifted` when it did.
bool TryShift(IsamFileRec& f, int key_nr, const PathLevel& parent_at, int32_t page_nr, int hi,
              const PageItem& pending, bool& shifted) {
  shifted = false;
  IndexPage* parent = FetchPage(f, parent_at.page, key_nr);
  if (parent == nullptr) return false;
  const int s = parent_at.item;
  const bool to_right = s < parent->count;
  const int separator = to_right ? s + 1 : s;
  if (separator < 1 || separator > parent->count) return Damaged();
  const int32_t neighbour_nr = to_right ? parent->Child(s + 1) : parent->Child(s - 1);
  IndexPage* neighbour = FetchPage(f, neighbour_nr, key_nr);
  if (neighbour == nullptr) return false;
  const int items_per_page = f.descr[static_cast<size_t>(key_nr)].items_per_page;
  if (neighbour->count >= items_per_page) return true;
  IndexPage* page = FetchPage(f, page_nr, key_nr);
  if (page == nullptr) return false;

  std::vector<PageItem> full = ItemsOf(*page);
  full.insert(full.begin() + hi, pending);
  IndexPage& left = to_right ? *page : *neighbour;
  IndexPage& right = to_right ? *neighbour : *page;
  const int32_t right_nr = to_right ? neighbour_nr : page_nr;
  const std::vector<PageItem> all =
      to_right
          ? JoinThroughSeparator(full, parent->Item(separator), neighbour->left,
                                 ItemsOf(*neighbour))
          : JoinThroughSeparator(ItemsOf(*neighbour), parent->Item(separator), page->left, full);
  const size_t total = all.size();
  // The full page keeps half (rounded down), the neighbour the rest but one.
  const size_t left_count = to_right ? total / 2 : total - total / 2 - 1;
  PageItem up;
  Divide(all, left.left, left_count, left, right, right_nr, up);
  parent->Item(separator) = up;
  MarkPageDirty(page);
  MarkPageDirty(neighbour);
  MarkPageDirty(parent);
  shifted = true;
  return true;
}

// Splits the full page: the lower half stays, the middle entry becomes
// `pending` for the parent, the upper half moves to a new page.
bool OnPath(const PathLevel* path, int depth, int32_t page_nr) {
  for (int level = 0; level < depth; ++level) {
    if (path[level].page == page_nr) return true;
  }
  return false;
}

bool SplitPage(IsamFileRec& f, int key_nr, const PathLevel* path, int depth, int32_t page_nr,
               int hi, PageItem& pending) {
  int32_t new_nr = 0;
  IndexPage* fresh = NewPage(f, new_nr, key_nr);
  if (fresh == nullptr) return false;
  // A page of the path handed out as new: the free chain reached a live page.
  if (OnPath(path, depth, new_nr)) return Damaged();
  IndexPage* page = FetchPage(f, page_nr, key_nr);
  if (page == nullptr) return false;
  if (hi < 0 || hi > page->count) return Damaged();
  std::vector<PageItem> all = ItemsOf(*page);
  all.insert(all.begin() + hi, pending);
  const size_t keep = static_cast<size_t>(f.descr[static_cast<size_t>(key_nr)].items_per_page / 2);
  Divide(all, page->left, keep, *page, *fresh, new_nr, pending);
  MarkPageDirty(page);
  MarkPageDirty(fresh);
  return true;
}

// How many new pages an insert below `path` takes, reading pages only: one
// for each full page it splits (a full page whose neighbour has room shifts
// into it instead, as TryShift does), and a new root when the root splits.
bool PagesTaken(IsamFileRec& f, int key_nr, const PathLevel* path, int depth, int32_t& taken) {
  const int items_per_page = f.descr[static_cast<size_t>(key_nr)].items_per_page;
  taken = 0;
  for (int level = depth - 1; level >= 0; --level) {
    const IndexPage* page = FetchPage(f, path[level].page, key_nr);
    if (page == nullptr) return false;
    if (page->count < items_per_page) return true;
    if (level > 0) {
      const IndexPage* parent = FetchPage(f, path[level - 1].page, key_nr);
      if (parent == nullptr) return false;
      const int s = path[level - 1].item;
      const bool to_right = s < parent->count;
      const int separator = to_right ? s + 1 : s;
      if (separator >= 1 && separator <= parent->count) {
        const int32_t neighbour_nr = to_right ? parent->Child(s + 1) : parent->Child(s - 1);
        const IndexPage* neighbour = FetchPage(f, neighbour_nr, key_nr);
        if (neighbour == nullptr) return false;
        if (neighbour->count < items_per_page) return true;
      }
    }
    ++taken;
  }
  ++taken;
  return true;
}

}  // namespace

bool InsertKey(IsamFileRec& f, int key_nr, int32_t ref_nr, std::string_view key, bool& existed,
               bool& untouched) {
  existed = false;
  untouched = false;
  IsamIndexDescr& d = f.descr[static_cast<size_t>(key_nr)];
  // The open checks the count against the pages; this keeps it from wrapping.
  if (d.keys == std::numeric_limits<int32_t>::max()) return Damaged();
  if (!MarkFileChanged(f)) return false;
  d.position_valid = false;

  PathLevel path[kMaxDepth];
  int depth = 0;
  int32_t page_nr = d.root;
  while (page_nr != 0) {
    if (depth == kMaxDepth) return Damaged();
    PageSearch s;
    int32_t next = 0;
    if (!SearchHeldPage(f, key_nr, page_nr, key, ref_nr, d.duplicates, s, next)) return false;
    if (s.hit) {
      existed = true;
      return true;
    }
    path[depth++] = PathLevel{page_nr, s.hi};
    page_nr = next;
  }

  // The new pages come from the free chain or from rows the index file
  // already has; when those may not do, the rows are added now, so that a
  // full disk refuses the insert before any page has changed.
  const int64_t spare = int64_t{d.free_count} + std::max(0, f.rows - d.last);
  if (spare < depth + 1) {
    int32_t taken = 0;
    if (!PagesTaken(f, key_nr, path, depth, taken)) return false;
    if (taken > spare && !AddIndexRows(f, static_cast<int32_t>(taken - spare))) {
      untouched = true;
      return false;
    }
  }

  PageItem pending;
  pending.ref_nr = ref_nr;
  pending.child = 0;
  pending.SetKey(key);
  // A leaf with room that waits in the store takes the entry where it is.
  if (depth > 0 &&
      InsertIntoStoredLeaf(f, path[depth - 1].page, key_nr, path[depth - 1].item + 1, pending)) {
    d.keys += 1;
    d.header_dirty = true;
    return true;
  }
  bool has_pending = true;
  for (int level = depth - 1; level >= 0 && has_pending; --level) {
    IndexPage* page = FetchPage(f, path[level].page, key_nr);
    if (page == nullptr) return false;
    const int hi = path[level].item;
    if (page->count < d.items_per_page) {
      InsertItem(*page, hi + 1, pending);
      MarkPageDirty(page);
      has_pending = false;
      break;
    }
    if (level > 0) {
      bool shifted = false;
      if (!TryShift(f, key_nr, path[level - 1], path[level].page, hi, pending, shifted)) {
        return false;
      }
      if (shifted) {
        has_pending = false;
        break;
      }
    }
    if (!SplitPage(f, key_nr, path, depth, path[level].page, hi, pending)) return false;
  }
  if (has_pending) {
    int32_t root_nr = 0;
    IndexPage* root = NewPage(f, root_nr, key_nr);
    if (root == nullptr) return false;
    if (OnPath(path, depth, root_nr)) return Damaged();
    root->count = 1;
    root->left = d.root;
    root->Item(1) = pending;
    MarkPageDirty(root);
    d.root = root_nr;
  }
  d.keys += 1;
  d.header_dirty = true;
  return true;
}

}  // namespace quillo::engine
