#pragma once
// Inside the engine: moving entries between two neighbour pages through their
// parent's separator, shared by insertion (shift, split) and deletion (borrow,
// merge).
#include <cassert>
#include <cstdint>
#include <vector>

#include "engine/index_page.h"

namespace quillo::engine {

inline std::vector<PageItem> ItemsOf(const IndexPage& page) {
  return std::vector<PageItem>(page.items.begin(), page.items.begin() + page.count);
}

inline void SetItems(IndexPage& page, const std::vector<PageItem>& items, size_t from, size_t to) {
  assert(from <= to && to <= items.size());
  assert(to - from <= static_cast<size_t>(kItemsPerPage));
  page.count = static_cast<int>(to - from);
  for (size_t i = from; i < to; ++i) page.items[i - from] = items[i];
}

// The entries of the left page, the separator (taking the right page's
// leftmost child) and the entries of the right page, in key order.
inline std::vector<PageItem> JoinThroughSeparator(const std::vector<PageItem>& left_items,
                                                  PageItem separator, int32_t right_left_child,
                                                  const std::vector<PageItem>& right_items) {
  std::vector<PageItem> all = left_items;
  separator.child = right_left_child;
  all.push_back(separator);
  all.insert(all.end(), right_items.begin(), right_items.end());
  return all;
}

// Divides the joined entries: the first left_count to the left page (whose
// leftmost child stays `left_child`), the next up into the parent as the
// separator pointing to the right page, the rest to the right page, which takes
// the child of the entry going up as its leftmost child.
inline void Divide(const std::vector<PageItem>& all, int32_t left_child, size_t left_count,
                   IndexPage& left, IndexPage& right, int32_t right_nr, PageItem& up) {
  assert(left_count < all.size());  // the separator going up exists
  left.left = left_child;
  SetItems(left, all, 0, left_count);
  up = all[left_count];
  right.left = up.child;
  up.child = right_nr;
  SetItems(right, all, left_count + 1, all.size());
}

// The caller has made sure the page has room.
inline void InsertItem(IndexPage& page, int position, const PageItem& item) {
  assert(page.count < kItemsPerPage);
  assert(position >= 1 && position <= page.count + 1);
  for (int i = page.count; i >= position; --i) page.Item(i + 1) = page.Item(i);
  page.Item(position) = item;
  page.count += 1;
}

inline void RemoveItem(IndexPage& page, int position) {
  assert(position >= 1 && position <= page.count);
  for (int i = position; i < page.count; ++i) page.Item(i) = page.Item(i + 1);
  page.count -= 1;
}

}  // namespace quillo::engine
