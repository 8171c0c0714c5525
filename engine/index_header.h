#pragma once
// Inside the engine: the 28-byte header of index k, at Off(k) in row 0 of the
// index file:
//   0 i32 first free page (-1 none), 4 i32 free pages, 8 i32 last page,
//   12 i32 PageLen, 16 i32 root (0 = empty), 20 byte duplicates allowed,
//   21 byte reserved, 22 i32 entries, 26 i16 items per page (0 reads as 62).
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
