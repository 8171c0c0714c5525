#include "engine/page_cache.h"

#include <cassert>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/byte_order.h"
#include "engine/data_file.h"
#include "engine/engine_state.h"
#include "engine/index_header.h"
#include "engine/isam_errors.h"
#include "engine/record_cache.h"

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
  // The page as on disk while `image_current`: kept from the read, so a page
  // that leaves the ring unchanged needs no packing.
  std::vector<uint8_t> image;
  bool image_current = false;
  bool walked = false;  // last fetched by a walk
};

std::vector<RingEntry> ring;
int head = -1;  // least recently used; ring[head].prev is the most recent

// Which entry holds which page, so a fetch need not walk the whole ring.
struct PageId {
  const IsamFileRec* owner;
  int32_t page_nr;
  int key_nr;
  bool operator==(const PageId&) const = default;
};

// Where each page is: an open-addressing table (linear probing, deletion by
// shifting back), so finding, adding and removing a page allocate nothing.
class PageTable {
 public:
  // -1 when the page is not in the table.
  int Find(const PageId& id) const {
    if (count_ == 0) return -1;
    for (size_t i = Home(id);; i = (i + 1) & mask_) {
      const Cell& cell = cells_[i];
      if (cell.value < 0) return -1;
      if (cell.id == id) return cell.value;
    }
  }
  // May throw std::bad_alloc when the table grows; it is unchanged then.
  void Put(const PageId& id, int value) {
    if ((count_ + 1) * 2 > cells_.size()) Grow();
    for (size_t i = Home(id);; i = (i + 1) & mask_) {
      Cell& cell = cells_[i];
      if (cell.value < 0) {
        cell = Cell{id, value};
        ++count_;
        return;
      }
      if (cell.id == id) {
        cell.value = value;
        return;
      }
    }
  }
  void Erase(const PageId& id) {
    if (count_ == 0) return;
    size_t i = Home(id);
    for (;; i = (i + 1) & mask_) {
      if (cells_[i].value < 0) return;
      if (cells_[i].id == id) break;
    }
    // Moves back every later cell of the run that may sit in the hole.
    for (size_t j = (i + 1) & mask_; cells_[j].value >= 0; j = (j + 1) & mask_) {
      const size_t home = Home(cells_[j].id);
      const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
      if (stays) continue;
      cells_[i] = cells_[j];
      i = j;
    }
    cells_[i].value = -1;
    --count_;
  }
  bool Empty() const { return count_ == 0; }
  void Clear() {
    cells_.clear();
    cells_.shrink_to_fit();
    count_ = 0;
    mask_ = 0;
  }
  void Reserve(size_t n) {
    while (n * 2 > cells_.size()) Grow();
  }

 private:
  struct Cell {
    PageId id{nullptr, 0, 0};
    int value = -1;  // -1: empty
  };
  size_t Home(const PageId& id) const {
    uint64_t h = reinterpret_cast<uintptr_t>(id.owner) ^
                 (static_cast<uint64_t>(static_cast<uint32_t>(id.page_nr)) << 8) ^
                 static_cast<uint64_t>(id.key_nr);
    h ^= h >> 31;
    h *= 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    return static_cast<size_t>(h) & mask_;
  }
  void Grow() {
    std::vector<Cell> old = std::move(cells_);
    try {
      cells_.assign(old.empty() ? 64 : old.size() * 2, Cell{});
    } catch (...) {
      cells_ = std::move(old);
      throw;
    }
    mask_ = cells_.size() - 1;
    count_ = 0;
    for (const Cell& cell : old) {
      if (cell.value >= 0) Put(cell.id, cell.value);
    }
  }
  std::vector<Cell> cells_;
  size_t count_ = 0;
  size_t mask_ = 0;
};

PageTable held;

// Behind the ring: pages that lost their buffer, kept packed as on disk (a
// page of a short key takes a third of a buffer) within a byte budget. A page
// is held either by a ring entry or here, never by both. A changed page keeps
// its mark here and is written when it leaves the store or its file is
// flushed; the data file's changed flag covers it exactly as it covers a
// changed page in the ring.
struct StoredPage {
  IsamFileRec* owner = nullptr;
  int32_t page_nr = 0;
  int key_nr = 0;
  bool dirty = false;
  bool referenced = false;  // searched where it is since it was stored
  int prev = -1;
  int next = -1;
  std::vector<uint8_t> bytes;
};

std::vector<StoredPage> store;
std::vector<int> store_unused;  // slots of `store` holding no page
int store_oldest = -1;          // stored longest ago; store[store_oldest].prev is the newest
size_t store_bytes = 0;
size_t store_budget = kDefaultPageStoreBytes;
size_t full_store_budget = kDefaultPageStoreBytes;  // before what batches borrow
size_t lent_bytes = 0;
PageTable stored;

int MostRecent() {
  assert(head >= 0 && static_cast<size_t>(head) < ring.size());
  return ring[static_cast<size_t>(head)].prev;
}
RingEntry& At(int e) {
  assert(e >= 0 && static_cast<size_t>(e) < ring.size());
  return ring[static_cast<size_t>(e)];
}
StoredPage& Slot(int s) {
  assert(s >= 0 && static_cast<size_t>(s) < store.size());
  return store[static_cast<size_t>(s)];
}

// What a stored page costs: its bytes and about what the slot and its entry
// in the lookup table take besides.
constexpr size_t kSlotOverhead = 160;
size_t StoredCost(const StoredPage& slot) {
  return slot.bytes.capacity() + kSlotOverhead;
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
  if (entry.owner != nullptr) held.Erase(PageId{entry.owner, entry.page_nr, entry.key_nr});
  entry.owner = nullptr;
  entry.image_current = false;
}

int FindStored(const IsamFileRec& f, int32_t page_nr, int key_nr) {
  return stored.Find(PageId{&f, page_nr, key_nr});
}

void Own(int e, IsamFileRec* owner, int32_t page_nr, int key_nr) {
  // A page comes into the ring only once it has left the store.
  assert(FindStored(*owner, page_nr, key_nr) < 0);
  Forget(e);
  RingEntry& entry = At(e);
  entry.owner = owner;
  entry.page_nr = page_nr;
  entry.key_nr = key_nr;
  held.Put(PageId{owner, page_nr, key_nr}, e);  // room was reserved with the ring
}

int64_t PagePosition(const IsamFileRec& f, int32_t page_nr, int key_nr) {
  return SlotPosition(f, page_nr, key_nr);
}

// --- the store behind the ring ---

void Unlink(int s) {
  StoredPage& slot = Slot(s);
  if (slot.next == s) {
    store_oldest = -1;
  } else {
    Slot(slot.prev).next = slot.next;
    Slot(slot.next).prev = slot.prev;
    if (store_oldest == s) store_oldest = slot.next;
  }
  slot.prev = slot.next = -1;
}

void LinkNewest(int s) {
  StoredPage& slot = Slot(s);
  if (store_oldest < 0) {
    slot.prev = slot.next = s;
    store_oldest = s;
    return;
  }
  const int newest = Slot(store_oldest).prev;
  slot.prev = newest;
  slot.next = store_oldest;
  Slot(newest).next = s;
  Slot(store_oldest).prev = s;
}

// The slot stops holding its page; its bytes stay allocated for the next one.
void Unstore(int s) {
  StoredPage& slot = Slot(s);
  assert(slot.owner != nullptr);
  assert(store_bytes >= StoredCost(slot));
  stored.Erase(PageId{slot.owner, slot.page_nr, slot.key_nr});
  Unlink(s);
  store_bytes -= StoredCost(slot);
  slot.owner = nullptr;
  slot.dirty = false;
  store_unused.push_back(s);
}

bool WriteStored(StoredPage& slot) {
  if (!WriteAt(slot.owner->index, PagePosition(*slot.owner, slot.page_nr, slot.key_nr),
               slot.bytes.size(), slot.bytes.data())) {
    return false;  // still changed and still stored
  }
  slot.dirty = false;
  return true;
}

bool WriteImageNow(IsamFileRec* owner, int32_t page_nr, int key_nr, bool dirty,
                   const std::vector<uint8_t>& image) {
  return !dirty ||
         WriteAt(owner->index, PagePosition(*owner, page_nr, key_nr), image.size(), image.data());
}

// Keeps a page's image in the store (taking the vector's bytes and leaving it
// others to reuse), making room by writing out the pages stored longest ago.
// False with the error set when such a write fails; the page is then not
// stored and the caller keeps it.
bool StoreImage(IsamFileRec* owner, int32_t page_nr, int key_nr, bool dirty,
                std::vector<uint8_t>& image) {
  const size_t cost = image.capacity() + kSlotOverhead;
  if (cost > store_budget) return WriteImageNow(owner, page_nr, key_nr, dirty, image);
  while (store_bytes + cost > store_budget && store_oldest >= 0) {
    StoredPage& oldest = Slot(store_oldest);
    if (oldest.referenced) {
      // A second chance: it becomes the newest (the list is a ring).
      oldest.referenced = false;
      store_oldest = oldest.next;
      continue;
    }
    if (oldest.dirty && !WriteStored(oldest)) return false;
    Unstore(store_oldest);
  }
  int s = -1;
  try {
    if (store_unused.empty()) {
      store.emplace_back();
      store_unused.push_back(static_cast<int>(store.size()) - 1);
    }
    s = store_unused.back();
    stored.Put(PageId{owner, page_nr, key_nr}, s);
  } catch (const std::bad_alloc&) {
    // No room after all: the page goes to disk as the ring alone would do.
    return WriteImageNow(owner, page_nr, key_nr, dirty, image);
  }
  store_unused.pop_back();
  StoredPage& slot = Slot(s);
  slot.bytes.swap(image);
  slot.owner = owner;
  slot.page_nr = page_nr;
  slot.key_nr = key_nr;
  slot.dirty = dirty;
  slot.referenced = false;
  store_bytes += StoredCost(slot);
  assert(store_bytes <= store_budget);
  LinkNewest(s);
  return true;
}

// Makes the least recently used entry ready for another page: its page moves
// to the store behind the ring.
int TakeLeastRecent() {
  RingEntry& entry = At(head);
  if (entry.owner != nullptr) {
    if (entry.walked && !entry.dirty &&
        store_bytes + entry.image.capacity() + kSlotOverhead > store_budget) {
      Forget(head);  // on disk as it is; a walk seldom comes back
      return head;
    }
    if (!entry.image_current) {
      const IsamIndexDescr& d = entry.owner->descr[static_cast<size_t>(entry.key_nr)];
      PackPage(*entry.page, d.key_len, entry.image);
      entry.image_current = true;
    }
    if (!StoreImage(entry.owner, entry.page_nr, entry.key_nr, entry.dirty, entry.image)) {
      return -1;
    }
    entry.dirty = false;
    Forget(head);
  }
  return head;
}

bool WriteEntry(RingEntry& entry) {
  IsamFileRec& f = *entry.owner;
  if (!entry.image_current) {
    const IsamIndexDescr& d = f.descr[static_cast<size_t>(entry.key_nr)];
    PackPage(*entry.page, d.key_len, entry.image);
    entry.image_current = true;
  }
  if (!WriteAt(f.index, PagePosition(f, entry.page_nr, entry.key_nr), entry.image.size(),
               entry.image.data())) {
    return false;  // still dirty: the page is written again later or dropped
  }
  entry.dirty = false;
  return true;
}

}  // namespace

size_t PageStoreBytes() {
  return store_bytes;
}

int AllocPageBuffers(int count, size_t store_bytes) {
  FreePageBuffers();
  store_budget = store_bytes;
  full_store_budget = store_bytes;
  lent_bytes = 0;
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
  try {
    held.Reserve(ring.size());
  } catch (const std::bad_alloc&) {
    ring.clear();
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
  held.Clear();
  ring.clear();
  ring.shrink_to_fit();
  head = -1;
  stored.Clear();
  store.clear();
  store.shrink_to_fit();
  store_unused.clear();
  store_unused.shrink_to_fit();
  store_oldest = -1;
  store_bytes = 0;
}

bool LendPageStore(size_t bytes) {
  lent_bytes += bytes;
  store_budget = lent_bytes >= full_store_budget ? 0 : full_store_budget - lent_bytes;
  while (store_bytes > store_budget && store_oldest >= 0) {
    StoredPage& oldest = Slot(store_oldest);
    if (oldest.dirty && !WriteStored(oldest)) return false;
    Unstore(store_oldest);
  }
  // The slots holding no page keep their bytes for the next one: give them back.
  for (int s : store_unused) std::vector<uint8_t>().swap(Slot(s).bytes);
  return true;
}

void ReturnPageStore(size_t bytes) {
  lent_bytes = bytes >= lent_bytes ? 0 : lent_bytes - bytes;
  store_budget = lent_bytes >= full_store_budget ? 0 : full_store_budget - lent_bytes;
}

IndexPage* FetchPage(IsamFileRec& f, int32_t page_nr, int key_nr, bool walking) {
  // The B-tree steps mostly ask again for the page they used last.
  const int recent = MostRecent();
  if (RingEntry& last = At(recent);
      last.owner == &f && last.page_nr == page_nr && last.key_nr == key_nr) {
    last.walked = last.walked && walking;
    return last.page.get();
  }
  const IsamIndexDescr& d = f.descr[static_cast<size_t>(key_nr)];
  if (int e = held.Find(PageId{&f, page_nr, key_nr}); e >= 0) {
    Touch(e);
    At(e).walked = At(e).walked && walking;
    return At(e).page.get();
  }
  if (page_nr < 1 || page_nr > d.last) {
    SetIsamError(kErrBrokenChain);
    return nullptr;
  }
  int s = FindStored(f, page_nr, key_nr);
  if (s >= 0) {
    // Newest, so that making room in the ring cannot push it out first.
    Unlink(s);
    LinkNewest(s);
  }
  int e = TakeLeastRecent();
  if (e < 0) return nullptr;
  // Making room may have written it out after all (a store of a page or two).
  if (s >= 0) s = FindStored(f, page_nr, key_nr);
  RingEntry& entry = At(e);
  // Until the page is read and checked the buffer belongs to nobody, so a
  // failure never leaves a buffer that claims to hold a page it does not.
  Forget(e);
  entry.dirty = false;
  if (s >= 0) {
    StoredPage& slot = Slot(s);
    if (!UnpackPage(slot.bytes.data(), d.key_len, d.items_per_page, d.last, *entry.page)) {
      SetIsamError(kErrBrokenChain);
      return nullptr;
    }
    entry.dirty = slot.dirty;
    Unstore(s);
    entry.image.swap(slot.bytes);
  } else {
    entry.image.resize(PackedPageSize(d.items_per_page, d.key_len));
    // Pages the OS holds are copied from a map of the index file.
    if (f.index.cache_id == 0) AttachFileMap(f.index);
    if (!ReadAt(f.index, PagePosition(f, page_nr, key_nr), entry.image.size(),
                entry.image.data())) {
      return nullptr;
    }
    if (!UnpackPage(entry.image.data(), d.key_len, d.items_per_page, d.last, *entry.page)) {
      SetIsamError(kErrBrokenChain);
      return nullptr;
    }
  }
  entry.walked = walking;
  Own(e, &f, page_nr, key_nr);
  // After Own, which forgets what the entry held before: the image just read
  // or taken from the store is the page as packed, so an unchanged page
  // leaving the ring is not packed again.
  entry.image_current = true;
  Touch(e);
  return entry.page.get();
}

const IndexPage* HeldPage(const IsamFileRec& f, int32_t page_nr, int key_nr) {
  const int e = held.Find(PageId{&f, page_nr, key_nr});
  return e >= 0 ? At(e).page.get() : nullptr;
}

const uint8_t* PeekStoredPage(const IsamFileRec& f, int32_t page_nr, int key_nr) {
  if (stored.Empty()) return nullptr;
  const RingEntry& last = At(MostRecent());
  if (last.owner == &f && last.page_nr == page_nr && last.key_nr == key_nr) return nullptr;
  const int s = FindStored(f, page_nr, key_nr);
  if (s < 0) return nullptr;  // in a buffer, or on disk only
  Slot(s).referenced = true;
  return Slot(s).bytes.data();
}

namespace {
// The checks UnpackPage makes, on the packed image.
bool PackedPageSound(const uint8_t* bytes, int key_len, int items_per_page, int32_t last_page) {
  const int count = LoadU16(bytes);
  if (count > items_per_page) return false;
  const int32_t left = LoadI32(bytes + 2);
  if (left < 0 || left > last_page) return false;
  const size_t item_len = static_cast<size_t>(key_len) + 9;
  for (int i = 0; i < count; ++i) {
    const uint8_t* at = bytes + 6 + static_cast<size_t>(i) * item_len;
    const int32_t child = LoadI32(at + 4);
    if (child < 0 || child > last_page || at[8] > key_len) return false;
  }
  return true;
}
}  // namespace

const uint8_t* ReadPageImage(IsamFileRec& f, int32_t page_nr, int key_nr) {
  if (held.Find(PageId{&f, page_nr, key_nr}) >= 0) return nullptr;
  const IsamIndexDescr& d = f.descr[static_cast<size_t>(key_nr)];
  if (page_nr < 1 || page_nr > d.last) {
    SetIsamError(kErrBrokenChain);
    return nullptr;
  }
  if (int s = FindStored(f, page_nr, key_nr); s >= 0) {
    Slot(s).referenced = true;
    return Slot(s).bytes.data();
  }
  if (store_budget == 0) return nullptr;
  std::vector<uint8_t> image;
  try {
    image.resize(PackedPageSize(d.items_per_page, d.key_len));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (f.index.cache_id == 0) AttachFileMap(f.index);
  if (!ReadAt(f.index, PagePosition(f, page_nr, key_nr), image.size(), image.data())) {
    return nullptr;
  }
  if (!PackedPageSound(image.data(), d.key_len, d.items_per_page, d.last)) {
    SetIsamError(kErrBrokenChain);
    return nullptr;
  }
  if (!StoreImage(&f, page_nr, key_nr, false, image)) return nullptr;
  const int s = FindStored(f, page_nr, key_nr);
  return s >= 0 ? Slot(s).bytes.data() : nullptr;
}

bool InsertIntoStoredLeaf(const IsamFileRec& f, int32_t page_nr, int key_nr, int position,
                          const PageItem& item) {
  const int s = FindStored(f, page_nr, key_nr);
  if (s < 0) return false;
  StoredPage& slot = Slot(s);
  const IsamIndexDescr& d = f.descr[static_cast<size_t>(key_nr)];
  const int count = LoadU16(slot.bytes.data());
  if (count >= d.items_per_page || position < 1 || position > count + 1 ||
      LoadI32(slot.bytes.data() + 2) != 0) {
    return false;
  }
  const size_t item_len = static_cast<size_t>(d.key_len) + 9;
  const size_t needed = PackedPageSize(count + 1, d.key_len);
  const size_t old_cost = StoredCost(slot);
  if (slot.bytes.size() < needed) {
    try {
      slot.bytes.resize(needed);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  store_bytes = store_bytes - old_cost + StoredCost(slot);
  uint8_t* at = slot.bytes.data() + 6 + static_cast<size_t>(position - 1) * item_len;
  std::memmove(at + item_len, at, static_cast<size_t>(count - position + 1) * item_len);
  StoreI32(at, item.ref_nr);
  StoreI32(at + 4, item.child);
  at[8] = item.key_len;
  std::memcpy(at + 9, item.key.data(), static_cast<size_t>(d.key_len));
  StoreU16(slot.bytes.data(), static_cast<uint16_t>(count + 1));
  slot.dirty = true;
  return true;
}

IndexPage* NewPage(IsamFileRec& f, int32_t& page_nr, int key_nr) {
  int e = TakeLeastRecent();
  if (e < 0) return nullptr;
  IsamIndexDescr& d = f.descr[static_cast<size_t>(key_nr)];
  const int32_t old_head = d.first_free;
  int32_t nr = 0;
  if (!AllocSlot(f, nr, key_nr)) return nullptr;
  // A freed page leaves the cache when it is given back, so a page from the
  // free chain that a buffer or the store still holds is live: a damaged
  // chain. Handing it out would give one page two buffers.
  if (d.from_chain &&
      (held.Find(PageId{&f, nr, key_nr}) >= 0 || FindStored(f, nr, key_nr) >= 0 || nr == d.root)) {
    d.first_free = old_head;
    d.free_count += 1;
    SetIsamError(kErrBrokenChain);
    return nullptr;
  }
  RingEntry& entry = At(e);
  Own(e, &f, nr, key_nr);
  entry.dirty = false;
  entry.image_current = false;
  entry.walked = false;
  entry.page->count = 0;
  entry.page->left = 0;
  Touch(e);
  page_nr = nr;
  return entry.page.get();
}

void MarkPageDirty(IndexPage* page) {
  RingEntry& entry = At(page->entry);
  assert(entry.page.get() == page && entry.owner != nullptr);
  entry.dirty = true;
  entry.image_current = false;
}

bool ReleasePage(IndexPage* page) {
  RingEntry& entry = At(page->entry);
  assert(entry.page.get() == page && entry.owner != nullptr);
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
  if (!ok) return false;
  for (int s = 0; s < static_cast<int>(store.size()); ++s) {
    StoredPage& slot = Slot(s);
    if (slot.owner != &f) continue;
    if (slot.dirty && !WriteStored(slot)) return false;
    if (release) Unstore(s);
  }
  return true;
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

namespace {
// key_nr 0: every index of f.
void DropPagesOf(IsamFileRec& f, int key_nr) {
  for (int e = 0; e < static_cast<int>(ring.size()); ++e) {
    RingEntry& entry = At(e);
    if (entry.owner != &f || (key_nr != 0 && entry.key_nr != key_nr)) continue;
    Forget(e);
    entry.dirty = false;
  }
  for (int s = 0; s < static_cast<int>(store.size()); ++s) {
    const StoredPage& slot = Slot(s);
    if (slot.owner == &f && (key_nr == 0 || slot.key_nr == key_nr)) Unstore(s);
  }
}
}  // namespace

void DropPages(IsamFileRec& f) {
  DropPagesOf(f, 0);
}

void DropIndexPages(IsamFileRec& f, int key_nr) {
  DropPagesOf(f, key_nr);
  GatherFreeEntries();
}

}  // namespace quillo::engine
