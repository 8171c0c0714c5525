#pragma once
// Inside the engine: writing a whole index at once from its entries in order,
// bottom-up, instead of adding them one by one. The pages go to the index
// file in the order they are completed (a page after its children), numbered
// 1, 2, 3 ... as the index's pages would be appended; every page but the root
// holds half to all of the items a page takes, the counts spread evenly over
// each level, and all leaves lie at one depth.
#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/index_page.h"
#include "engine/isam_file_rec.h"

namespace quillo::engine {

// An index entry as the sorters hold it (key_len + 5 bytes): the key padded
// with zeros to the index's key length, the key's length, the RefNr
// big-endian. Their bytes sort as the tree orders the entries (by key,
// shorter first on a tie, then by RefNr).
inline size_t SortEntryLen(int key_len) {
  return static_cast<size_t>(key_len) + 5;
}
void PackSortEntry(uint8_t* out, int key_len, std::string_view key, int32_t ref_nr);
// The entry as a leaf item (child 0, the key bytes past its length zero).
void UnpackSortEntry(const uint8_t* entry, int key_len, PageItem& item);

// Gives the next entry (RefNr and key; the key bytes past its length zero);
// false with the error set.
using NextEntry = std::function<bool(PageItem& item)>;
// Hears, after every leaf, how many entries are placed; false stops the load.
using LoadPacer = std::function<bool(int64_t placed)>;

// Loads index key_nr of f, which must be empty and have no pages, with
// exactly `count` entries. The index header is updated in f (root, last page,
// entries, no free pages) and marked for writing.
bool LoadIndex(IsamFileRec& f, int key_nr, int64_t count, const NextEntry& next,
               const LoadPacer& pace);
// After loading: the index file reaches the end of its last row, as when its
// pages are appended one at a time.
bool CompleteIndexRows(IsamFileRec& f);

}  // namespace quillo::engine
