#include "engine/data_file.h"

#include <cstring>
#include <limits>

#include "engine/byte_order.h"
#include "engine/engine_state.h"
#include "engine/isam_errors.h"
#include "engine/page_cache.h"
#include "engine/record_cache.h"

namespace quillo::engine {

bool ReadDataHeader(IsamFileRec& f, bool& changed) {
  uint8_t h[kDataHeaderSize];
  if (!ReadAt(f.data, 0, sizeof h, h)) return false;
  IsamIndexDescr& d = f.Data();
  d.first_free = LoadI32(h + 0);
  d.free_count = LoadI32(h + 4);
  d.last = LoadI32(h + 8);
  d.length = LoadI32(h + 12);
  f.num_keys = h[kIndexCountOffset];
  std::memcpy(f.header_rest.data(), h + kIndexCountOffset + 1, f.header_rest.size());
  changed = h[kChangedFlagOffset] != 0;
  return true;
}

bool WriteDataHeader(IsamFileRec& f, bool changed) {
  uint8_t h[kDataHeaderSize];
  const IsamIndexDescr& d = f.Data();
  StoreI32(h + 0, d.first_free);
  StoreI32(h + 4, d.free_count);
  StoreI32(h + 8, d.last);
  StoreI32(h + 12, d.length);
  h[kIndexCountOffset] = static_cast<uint8_t>(f.num_keys);
  std::memcpy(h + kIndexCountOffset + 1, f.header_rest.data(), f.header_rest.size());
  h[kChangedFlagOffset] = changed ? 1 : 0;
  return WriteAt(f.data, 0, sizeof h, h);
}

bool MarkFileChanged(IsamFileRec& f) {
  if (f.changed_since_open) return true;
  const uint8_t one = 1;
  if (!WriteAt(f.data, kChangedFlagOffset, 1, &one)) return false;
  if (!FlushBlock(f.data)) return false;
  f.changed_since_open = true;
  return true;
}

int64_t SlotPosition(const IsamFileRec& f, int32_t nr, int key_nr) {
  if (key_nr == 0) return static_cast<int64_t>(nr) * f.descr[0].length;
  return static_cast<int64_t>(nr) * f.row_length + f.descr[static_cast<size_t>(key_nr)].offset;
}

static const IsamFileBlock& SlotFile(const IsamFileRec& f, int key_nr) {
  return key_nr == 0 ? f.data : f.index;
}

bool AllocSlot(IsamFileRec& f, int32_t& nr, int key_nr) {
  IsamIndexDescr& d = f.descr[static_cast<size_t>(key_nr)];
  d.header_dirty = true;
  if (d.first_free == -1) {
    d.from_chain = false;
    // FileLen is last + 1: the last number must leave room for it.
    if (d.last >= std::numeric_limits<int32_t>::max() - 1) {
      SetIsamError(kErrShortWrite);
      return false;
    }
    int32_t candidate = d.last + 1;
    if (key_nr > 0 && f.rows < candidate) {
      if (!ZeroFill(f.index, static_cast<int64_t>(f.rows + 1) * f.row_length, f.row_length)) {
        return false;
      }
      f.rows += 1;
    }
    d.last = candidate;
    nr = candidate;
    return true;
  }
  if (d.first_free < 1 || d.first_free > d.last) {
    SetIsamError(kErrBrokenChain);
    return false;
  }
  uint8_t link_bytes[4];
  if (!ReadAt(SlotFile(f, key_nr), SlotPosition(f, d.first_free, key_nr), 4, link_bytes)) {
    return false;
  }
  int32_t link = LoadI32(link_bytes);
  // A link of 0 marks a live slot; a link to itself would hand the slot out twice.
  if (link == 0 || link < -1 || link > d.last || link == d.first_free) {
    SetIsamError(kErrBrokenChain);
    return false;
  }
  nr = d.first_free;
  d.first_free = link;
  d.free_count -= 1;
  d.from_chain = true;
  return true;
}

bool AddIndexRows(IsamFileRec& f, int32_t count) {
  // Page numbers must stay within 32 bits, as AllocSlot keeps them.
  if (f.rows > std::numeric_limits<int32_t>::max() - 1 - count) {
    SetIsamError(kErrShortWrite);
    return false;
  }
  if (!ZeroFill(f.index, (static_cast<int64_t>(f.rows) + 1) * f.row_length,
                static_cast<int64_t>(count) * f.row_length)) {
    return false;
  }
  f.rows += count;
  return true;
}

bool FreeSlot(IsamFileRec& f, int32_t nr, int key_nr) {
  IsamIndexDescr& d = f.descr[static_cast<size_t>(key_nr)];
  d.header_dirty = true;
  // Freeing it twice would link the slot to itself; a count at its limit
  // comes only from a damaged header.
  if (nr == d.first_free || d.free_count == std::numeric_limits<int32_t>::max()) {
    SetIsamError(kErrBrokenChain);
    return false;
  }
  uint8_t link_bytes[4];
  StoreI32(link_bytes, d.first_free);
  if (!WriteAt(SlotFile(f, key_nr), SlotPosition(f, nr, key_nr), 4, link_bytes)) return false;
  d.first_free = nr;
  d.free_count += 1;
  return true;
}

bool AddRecord(IsamFileRec& f, int32_t& ref_nr, const void* buffer) {
  if (!MarkFileChanged(f)) return false;
  IsamIndexDescr& d = f.Data();
  const int32_t old_head = d.first_free;
  int32_t nr = 0;
  if (!AllocSlot(f, nr, 0)) return false;
  if (!WriteAt(f.data, SlotPosition(f, nr, 0), static_cast<size_t>(d.length), buffer)) {
    if (d.from_chain) {
      d.first_free = old_head;
      d.free_count += 1;
    } else {
      d.last -= 1;
    }
    return false;
  }
  ref_nr = nr;
  return true;
}

bool AddRecordBlock(IsamFileRec& f, int32_t count, const uint8_t* buffer, int32_t* ref_nrs,
                    int32_t& added) {
  added = 0;
  if (count <= 0) return true;
  if (!MarkFileChanged(f)) return false;
  IsamIndexDescr& d = f.Data();
  const auto len = static_cast<size_t>(d.length);
  // Deleted slots are reused first, in the order single adds would take them.
  while (added < count && d.first_free != -1) {
    if (!AddRecord(f, ref_nrs[added], buffer + static_cast<size_t>(added) * len)) return false;
    ++added;
  }
  if (added == count) return true;
  const int32_t rest = count - added;
  // FileLen is last + 1: the last number must leave room for it.
  if (d.last > std::numeric_limits<int32_t>::max() - 1 - rest) {
    SetIsamError(kErrShortWrite);
    return false;
  }
  const int32_t first = d.last + 1;
  d.header_dirty = true;
  d.from_chain = false;
  if (!WriteAt(f.data, SlotPosition(f, first, 0), static_cast<size_t>(rest) * len,
               buffer + static_cast<size_t>(added) * len)) {
    return false;
  }
  d.last += rest;
  for (int32_t i = 0; i < rest; ++i) ref_nrs[added + i] = first + i;
  added = count;
  return true;
}

bool DeleteRecord(IsamFileRec& f, int32_t ref_nr) {
  if (ref_nr < 1 || ref_nr > f.Data().last) {
    SetIsamError(kErrRecordOutOfRange);
    return false;
  }
  if (!MarkFileChanged(f)) return false;
  return FreeSlot(f, ref_nr, 0);
}

bool ReadRecordLink(IsamFileRec& f, int32_t ref_nr, int32_t& link) {
  uint8_t bytes[4];
  if (!ReadAt(f.data, SlotPosition(f, ref_nr, 0), 4, bytes)) return false;
  link = LoadI32(bytes);
  return true;
}

bool PutRecord(IsamFileRec& f, int32_t ref_nr, const void* buffer) {
  if (ref_nr == 0) {
    SetIsamError(kErrPutRecordZero);
    return false;
  }
  // A slot past the last record, or on the free chain, is not the caller's to
  // write: it would corrupt the file or the chain.
  if (ref_nr < 1 || ref_nr > f.Data().last) {
    SetIsamError(kErrRecordOutOfRange);
    return false;
  }
  int32_t link = 0;
  if (!ReadRecordLink(f, ref_nr, link)) return false;
  if (link != 0) {
    SetIsamError(kErrRecordOutOfRange);
    return false;
  }
  return WriteAt(f.data, SlotPosition(f, ref_nr, 0), static_cast<size_t>(f.RecLen()), buffer);
}

namespace {

// The read of record ref_nr waited for the disk. When an index walk stands on
// its entry in a leaf, the caller reads the records of the walk, so those of
// the leaf's later entries are asked of the disk now, all at once: a lookup
// in a file the OS does not hold then waits about once per leaf instead of
// once per record. Each leaf is asked for once.
void AskLeafRecordsAhead(IsamFileRec& f, int32_t ref_nr) {
  for (int k = 1; k <= f.num_keys && static_cast<size_t>(k) < f.descr.size(); ++k) {
    const IsamIndexDescr& d = f.descr[static_cast<size_t>(k)];
    if (!d.position_valid || d.depth <= 0 || d.depth > kMaxDepth) continue;
    const PathLevel& level = d.path[static_cast<size_t>(d.depth - 1)];
    const IndexPage* page = HeldPage(f, level.page, k);
    if (page == nullptr || page->left != 0 || level.item < 1 || level.item > page->count) continue;
    if (page->Item(level.item).ref_nr != ref_nr) continue;
    if (f.asked_ahead_page == level.page && f.asked_ahead_key == k) return;
    f.asked_ahead_page = level.page;
    f.asked_ahead_key = k;
    int64_t positions[kItemsPerPage];
    size_t count = 0;
    for (int i = level.item + 1; i <= page->count; ++i) {
      const int32_t ref = page->Item(i).ref_nr;
      if (ref >= 1 && ref <= f.Data().last) positions[count++] = SlotPosition(f, ref, 0);
    }
    AskRecordsAhead(f.data, positions, count, static_cast<size_t>(f.RecLen()));
    return;
  }
}

}  // namespace

bool GetRecord(IsamFileRec& f, int32_t ref_nr, void* buffer, int32_t count) {
  if (!IsamOK) return false;
  f.data.cache_read_waited = false;
  if (!ReadAt(f.data, SlotPosition(f, ref_nr, 0),
              static_cast<size_t>(f.RecLen()) * static_cast<size_t>(count), buffer)) {
    return false;
  }
  if (f.data.cache_read_waited) AskLeafRecordsAhead(f, ref_nr);
  return true;
}

}  // namespace quillo::engine
