#include "engine/page_cache.h"

#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "engine/data_file.h"
#include "engine/engine_state.h"
#include "engine/index_header.h"
#include "engine/isam_errors.h"

namespace quillo::engine {
namespace {

struct RingEntry {
  int prev = -1;
  int next = -1;
  IsamFileRec* owner = nullptr;
  int32_t page_nr = 0;
  int key_nr = 0;
  bool dirty = false;
  std::unique_ptr<IndexPage> page;
};

std::vector<RingEntry> ring;
int head = -1;                // least recently used; ring[head].prev is the most recent
std::vector<uint8_t> packed;  // a page as on disk, reused by every read and write

// Which entry holds which page, so a fetch need not walk the whole ring.
struct PageId {
  const IsamFileRec* owner;
  int32_t page_nr;
  int key_nr;
  bool operator==(const PageId&) const = default;
};
struct PageIdHash {
  size_t operator()(const PageId& id) const {
    return std::hash<const void*>()(id.owner) ^
           (static_cast<size_t>(id.page_nr) * 0x9E3779B97F4A7C15ull) ^
           static_cast<size_t>(id.key_nr);
  }
};
std::unordered_map<PageId, int, PageIdHash> held;

int MostRecent() {
  return ring[static_cast<size_t>(head)].prev;
}
RingEntry& At(int e) {
  return ring[static_cast<size_t>(e)];
}

void Touch(int e) {
  if (e == MostRecent()) return;
  if (e == head) {
    head = At(head).next;
    return;
  }
  At(At(e).prev).next = At(e).next;
  At(At(e).next).prev = At(e).prev;
  int before = At(head).prev;
  At(e).prev = before;
  At(e).next = head;
  At(before).next = e;
  At(head).prev = e;
}

// Entries without owner move to the least-recently-used end, to be reused first.
void GatherFreeEntries() {
  std::vector<int> order;
  for (int e = head, n = 0; n < static_cast<int>(ring.size()); e = At(e).next, ++n) {
    order.push_back(e);
  }
  for (int e : order) {
    if (At(e).owner != nullptr) Touch(e);
  }
}

// The entry stops holding its page.
void Forget(int e) {
  RingEntry& entry = At(e);
  if (entry.owner != nullptr) held.erase(PageId{entry.owner, entry.page_nr, entry.key_nr});
  entry.owner = nullptr;
}

void Own(int e, IsamFileRec* owner, int32_t page_nr, int key_nr) {
  Forget(e);
  RingEntry& entry = At(e);
  entry.owner = owner;
  entry.page_nr = page_nr;
  entry.key_nr = key_nr;
  held[PageId{owner, page_nr, key_nr}] = e;
}

int64_t PagePosition(const IsamFileRec& f, int32_t page_nr, int key_nr) {
  return SlotPosition(f, page_nr, key_nr);
}

bool WriteEntry(RingEntry& entry) {
  IsamFileRec& f = *entry.owner;
  const IsamIndexDescr& d = f.descr[static_cast<size_t>(entry.key_nr)];
  PackPage(*entry.page, d.key_len, packed);
  if (!WriteAt(f.index, PagePosition(f, entry.page_nr, entry.key_nr), packed.size(),
               packed.data())) {
    return false;  // still dirty: the page is written again later or dropped
  }
  entry.dirty = false;
  return true;
}

// Makes the least recently used entry ready for another page.
int TakeLeastRecent() {
  RingEntry& entry = At(head);
  if (entry.owner != nullptr && entry.dirty && !WriteEntry(entry)) return -1;
  return head;
}

}  // namespace

int AllocPageBuffers(int count) {
  ring.clear();
  head = -1;
  try {
    ring.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      RingEntry entry;
      entry.page = std::make_unique<IndexPage>();
      entry.page->entry = i;
      ring.push_back(std::move(entry));
    }
  } catch (const std::bad_alloc&) {
  }
  if (static_cast<int>(ring.size()) < kMinPageBuffers) {
    FreePageBuffers();
    SetIsamError(kErrNoPageBuffers);
    return 0;
  }
  const int n = static_cast<int>(ring.size());
  for (int i = 0; i < n; ++i) {
    ring[static_cast<size_t>(i)].next = (i + 1) % n;
    ring[static_cast<size_t>(i)].prev = (i + n - 1) % n;
  }
  head = 0;
  return n;
}

void FreePageBuffers() {
  held.clear();
  ring.clear();
  ring.shrink_to_fit();
  head = -1;
}

IndexPage* FetchPage(IsamFileRec& f, int32_t page_nr, int key_nr) {
  const IsamIndexDescr& d = f.descr[static_cast<size_t>(key_nr)];
  if (auto it = held.find(PageId{&f, page_nr, key_nr}); it != held.end()) {
    Touch(it->second);
    return At(it->second).page.get();
  }
  if (page_nr < 1 || page_nr > d.last) {
    SetIsamError(kErrBrokenChain);
    return nullptr;
  }
  int e = TakeLeastRecent();
  if (e < 0) return nullptr;
  RingEntry& entry = At(e);
  // Until the page is read and checked the buffer belongs to nobody, so a
  // failure never leaves a buffer that claims to hold a page it does not.
  Forget(e);
  entry.dirty = false;
  packed.resize(PackedPageSize(d.items_per_page, d.key_len));
  if (!ReadAt(f.index, PagePosition(f, page_nr, key_nr), packed.size(), packed.data())) {
    return nullptr;
  }
  if (!UnpackPage(packed.data(), d.key_len, d.items_per_page, d.last, *entry.page)) {
    SetIsamError(kErrBrokenChain);
    return nullptr;
  }
  Own(e, &f, page_nr, key_nr);
  Touch(e);
  return entry.page.get();
}

IndexPage* NewPage(IsamFileRec& f, int32_t& page_nr, int key_nr) {
  int e = TakeLeastRecent();
  if (e < 0) return nullptr;
  int32_t nr = 0;
  if (!AllocSlot(f, nr, key_nr)) return nullptr;
  RingEntry& entry = At(e);
  Own(e, &f, nr, key_nr);
  entry.dirty = false;
  entry.page->count = 0;
  entry.page->left = 0;
  Touch(e);
  page_nr = nr;
  return entry.page.get();
}

void MarkPageDirty(IndexPage* page) {
  At(page->entry).dirty = true;
}

bool ReleasePage(IndexPage* page) {
  RingEntry& entry = At(page->entry);
  if (!FreeSlot(*entry.owner, entry.page_nr, entry.key_nr)) return false;
  Forget(page->entry);
  entry.dirty = false;
  GatherFreeEntries();
  return true;
}

bool FlushPages(IsamFileRec& f, bool release) {
  if (ring.empty()) return true;
  bool ok = true;
  for (int e = head, n = 0; n < static_cast<int>(ring.size()); e = At(e).next, ++n) {
    RingEntry& entry = At(e);
    if (entry.owner != &f) continue;
    if (entry.dirty && !WriteEntry(entry)) {
      ok = false;
      break;
    }
    if (release) Forget(e);
  }
  if (release) GatherFreeEntries();
  return ok;
}

bool FlushFile(IsamFileRec& f, bool release) {
  if (!FlushPages(f, release)) return false;
  for (int k = 1; k <= f.num_keys; ++k) {
    IsamIndexDescr& d = f.descr[static_cast<size_t>(k)];
    if (!d.header_dirty) continue;
    if (!WriteIndexHeader(f, k)) return false;
    d.header_dirty = false;
  }
  return true;
}

void DropPages(IsamFileRec& f) {
  for (int e = 0; e < static_cast<int>(ring.size()); ++e) {
    RingEntry& entry = At(e);
    if (entry.owner != &f) continue;
    Forget(e);
    entry.dirty = false;
  }
}

}  // namespace quillo::engine
