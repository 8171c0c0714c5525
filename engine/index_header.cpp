/*
 * Converts each index's 28-byte header between its stored bytes and the IsamIndexDescr held in
 * memory, and reads or writes it at that index's offset in the index file.
 */
#include "engine/index_header.h"

#include "engine/byte_order.h"
#include "engine/file_block.h"

namespace quillo::engine {

void DecodeIndexHeader(const uint8_t* h, IsamIndexDescr& d) {
  d.first_free = LoadI32(h + 0);
  d.free_count = LoadI32(h + 4);
  d.last = LoadI32(h + 8);
  d.length = LoadI32(h + 12);
  d.root = LoadI32(h + 16);
  d.duplicates = h[20] != 0;
  d.keys = LoadI32(h + 22);
  int items = LoadI16(h + 26);
  // A stored 0 reads as a full page of kItemsPerPage items.
  d.items_per_page = items == 0 ? kItemsPerPage : items;
}

void EncodeIndexHeader(const IsamIndexDescr& d, uint8_t* h) {
  StoreI32(h + 0, d.first_free);
  StoreI32(h + 4, d.free_count);
  StoreI32(h + 8, d.last);
  StoreI32(h + 12, d.length);
  StoreI32(h + 16, d.root);
  h[20] = d.duplicates ? 1 : 0;
  // The reserved byte is written as 0 so that all 28 bytes of the header are set before it reaches
  // the file.
  h[21] = 0;
  StoreI32(h + 22, d.keys);
  StoreI16(h + 26, static_cast<int16_t>(d.items_per_page));
}

bool ReadIndexHeader(IsamFileRec& f, int key_nr) {
  IsamIndexDescr& d = f.descr[static_cast<size_t>(key_nr)];
  uint8_t h[kIndexHeaderSize];
  if (!ReadAt(f.index, d.offset, sizeof h, h)) return false;
  DecodeIndexHeader(h, d);
  return true;
}

bool WriteIndexHeader(IsamFileRec& f, int key_nr) {
  const IsamIndexDescr& d = f.descr[static_cast<size_t>(key_nr)];
  uint8_t h[kIndexHeaderSize];
  EncodeIndexHeader(d, h);
  return WriteAt(f.index, d.offset, sizeof h, h);
}

}  // namespace quillo::engine
