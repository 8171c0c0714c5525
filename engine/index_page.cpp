#include "engine/index_page.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>

#include "engine/byte_order.h"

namespace quillo::engine {

void PageItem::SetKey(std::string_view text) {
  size_t n = std::min(text.size(), key.size());
  key.fill(0);
  std::memcpy(key.data(), text.data(), n);
  key_len = static_cast<uint8_t>(n);
}

namespace {

// Copies one item's key field. Where the packed bytes go on for a whole
// longest key, a fixed 30 bytes are copied (a few moves instead of a call);
// what lands beyond the field is the next item's room, written after it when
// packing and never read as key when unpacking.
inline void CopyKeyField(void* to, const void* from, size_t key_len, ptrdiff_t room) {
  if (room >= static_cast<ptrdiff_t>(kMaxKeyLen)) {
    std::memcpy(to, from, kMaxKeyLen);
  } else {
    std::memcpy(to, from, key_len);
  }
}

}  // namespace

void PackPage(const IndexPage& page, int key_len, std::vector<uint8_t>& out) {
  assert(page.count >= 0 && page.count <= kItemsPerPage);
  assert(key_len >= 1 && key_len <= kMaxKeyLen);
  out.resize(PackedPageSize(page.count, key_len));  // every byte is written below
  uint8_t* p = out.data();
  const uint8_t* end = out.data() + out.size();
  StoreU16(p, static_cast<uint16_t>(page.count));
  StoreI32(p + 2, page.left);
  p += 6;
  for (int i = 1; i <= page.count; ++i) {
    const PageItem& item = page.Item(i);
    StoreI32(p, item.ref_nr);
    StoreI32(p + 4, item.child);
    p[8] = item.key_len;
    CopyKeyField(p + 9, item.key.data(), static_cast<size_t>(key_len), end - (p + 9));
    p += key_len + 9;
  }
}

bool UnpackPage(const uint8_t* bytes, int key_len, int items_per_page, int32_t last_page,
                IndexPage& page) {
  // Both come from an index header that the open checked, not from the page.
  assert(items_per_page >= 2 && items_per_page <= kItemsPerPage);
  assert(key_len >= 1 && key_len <= kMaxKeyLen);
  int count = LoadU16(bytes);
  int32_t left = LoadI32(bytes + 2);
  if (count > items_per_page || left < 0 || left > last_page) return false;
  page.count = count;
  page.left = left;
  const uint8_t* p = bytes + 6;
  const uint8_t* end = bytes + PackedPageSize(count, key_len);
  for (int i = 1; i <= count; ++i) {
    PageItem& item = page.Item(i);
    item.ref_nr = LoadI32(p);
    item.child = LoadI32(p + 4);
    uint8_t len = p[8];
    if (len > key_len || item.child < 0 || item.child > last_page) return false;
    // The whole key field, as packing writes it back; only the first len
    // bytes are the key, and bytes past the field may follow.
    CopyKeyField(item.key.data(), p + 9, static_cast<size_t>(key_len), end - (p + 9));
    item.key_len = len;
    p += key_len + 9;
  }
  return true;
}

}  // namespace quillo::engine
