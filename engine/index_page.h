#pragma once
// Inside the engine: an index page as held in the page cache, unpacked (every
// item in a slot of the longest key), and its packed form on disk.
//
// A page of an index with key length KeyLen, in its PageLen bytes of a row of
// the index file (index_header.h):
//   offset                    size      meaning
//   0                         2         u16 item count n, at most items per page
//   2                         4         i32 leftmost child page (0 in a leaf)
//   6 + (i - 1) × (KeyLen+9)  KeyLen+9  item i (1 to n), in key order:
//     +0                      4           i32 RefNr, the record of the entry
//     +4                      4           i32 right child page, holding the
//                                         entries after this one (0 in a leaf)
//     +8                      1           key length, at most KeyLen
//     +9                      KeyLen      the key in its first (key length)
//                                         bytes; the rest is never read as key
//   6 + n × (KeyLen+9)        the rest  unused: a page is written only up to
//                                       its last item
// A page on the index's free chain holds instead, at offset 0, the i32 number
// of the next free page (-1 ends the chain).
#include <array>
#include <cassert>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/isam_types.h"

namespace quillo::engine {

struct PageItem {
  int32_t ref_nr = 0;
  int32_t child = 0;  // subtree of entries greater than this one (0 in a leaf)
  uint8_t key_len = 0;
  std::array<char, kMaxKeyLen> key{};

  std::string_view Key() const { return std::string_view(key.data(), key_len); }
  void SetKey(std::string_view text);
};

struct IndexPage {
  int count = 0;
  int32_t left = 0;  // leftmost child
  std::array<PageItem, kItemsPerPage> items{};
  int entry = -1;  // the cache entry holding this buffer

  // Items are numbered from 1, as the search positions count them.
  PageItem& Item(int i) {
    assert(i >= 1 && i <= kItemsPerPage);
    return items[static_cast<size_t>(i - 1)];
  }
  const PageItem& Item(int i) const {
    assert(i >= 1 && i <= kItemsPerPage);
    return items[static_cast<size_t>(i - 1)];
  }
  // Child 0 is the leftmost child, child i the right child of item i.
  int32_t Child(int i) const { return i == 0 ? left : Item(i).child; }
  void SetChild(int i, int32_t child) {
    if (i == 0) {
      left = child;
    } else {
      Item(i).child = child;
    }
  }
};

// Bytes a page of `count` items occupies on disk.
inline size_t PackedPageSize(int count, int key_len) {
  return 6 + static_cast<size_t>(count) * static_cast<size_t>(key_len + 9);
}
void PackPage(const IndexPage& page, int key_len, std::vector<uint8_t>& out);
// Checks what it reads: item count within items_per_page, key lengths within
// key_len, children within 0 to last_page. False when the page is damaged.
bool UnpackPage(const uint8_t* bytes, int key_len, int items_per_page, int32_t last_page,
                IndexPage& page);

}  // namespace quillo::engine
