#pragma once
// Inside the engine: the index file's headers.
//
// The index file (Name.IX) is a sequence of rows of RowLen bytes, RowLen being
// the PageLens of all its indexes added up; index k has its part of every row
// at Off(k) (Off(1) = 0, Off(k + 1) = Off(k) + PageLen of index k). Row 0 holds
// index k's header at Off(k), the rest of the row zero; row p (1 and up) holds
// page p of every index, page p of index k at p × RowLen + Off(k) (its layout
// is in index_page.h). A page number past the last row adds a zero-filled row.
//
// The header of index k, 28 bytes at Off(k):
//   offset  size  meaning
//        0     4  i32 first free page: head of the index's chain of freed pages
//                 (-1: none)
//        4     4  i32 number of pages on the free chain
//        8     4  i32 last page number in use (0: no pages)
//       12     4  i32 PageLen, 6 + items per page × (KeyLen + 9); the key
//                 length is worked out from it
//       16     4  i32 root page (0: the index is empty)
//       20     1  duplicates allowed (not 0: yes); written as 0 or 1
//       21     1  reserved, written 0
//       22     4  i32 number of entries
//       26     2  i16 items per page, even, 2 to 62 (0 reads as 62)
#include "engine/isam_file_rec.h"

namespace quillo::engine {

inline constexpr int kIndexHeaderSize = 28;

// PageLen of an index with the given key length: 6 + 62 × (KeyLen + 9).
inline int32_t PageLenFor(int key_len) {
  return 6 + kItemsPerPage * (key_len + 9);
}

void DecodeIndexHeader(const uint8_t* bytes, IsamIndexDescr& d);
void EncodeIndexHeader(const IsamIndexDescr& d, uint8_t* bytes);
bool ReadIndexHeader(IsamFileRec& f, int key_nr);
bool WriteIndexHeader(IsamFileRec& f, int key_nr);

}  // namespace quillo::engine
