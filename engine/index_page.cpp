#include "engine/index_page.h"

#include <algorithm>
#include <cstring>

#include "engine/byte_order.h"

namespace quillo::engine {

void PageItem::SetKey(std::string_view text) {
  size_t n = std::min(text.size(), key.size());
  key.fill(0);
  std::memcpy(key.data(), text.data(), n);
  key_len = static_cast<uint8_t>(n);
}

void PackPage(const IndexPage& page, int key_len, std::vector<uint8_t>& out) {
  out.resize(PackedPageSize(page.count, key_len));  // every byte is written below
  uint8_t* p = out.data();
  StoreU16(p, static_cast<uint16_t>(page.count));
  StoreI32(p + 2, page.left);
  p += 6;
  for (int i = 1; i <= page.count; ++i) {
    const PageItem& item = page.Item(i);
    StoreI32(p, item.ref_nr);
    StoreI32(p + 4, item.child);
    p[8] = item.key_len;
    std::memcpy(p + 9, item.key.data(), static_cast<size_t>(key_len));
    p += key_len + 9;
  }
}

bool UnpackPage(const uint8_t* bytes, int key_len, int items_per_page, int32_t last_page,
                IndexPage& page) {
  int count = LoadU16(bytes);
  int32_t left = LoadI32(bytes + 2);
  if (count > items_per_page || left < 0 || left > last_page) return false;
  page.count = count;
  page.left = left;
  const uint8_t* p = bytes + 6;
  for (int i = 1; i <= count; ++i) {
    PageItem& item = page.Item(i);
    item.ref_nr = LoadI32(p);
    item.child = LoadI32(p + 4);
    uint8_t len = p[8];
    if (len > key_len || item.child < 0 || item.child > last_page) return false;
    // The whole key field, as packing writes it back; only the first len
    // bytes are the key.
    std::memcpy(item.key.data(), p + 9, static_cast<size_t>(key_len));
    item.key_len = len;
    p += key_len + 9;
  }
  return true;
}

}  // namespace quillo::engine
