// Searching and walking an index.
#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <utility>

#include "engine/btree.h"
#include "engine/byte_order.h"
#include "engine/engine_state.h"
#include "engine/isam_errors.h"
#include "engine/page_cache.h"

namespace quillo::engine {

int CompareKeys(std::string_view a, std::string_view b) {
  // Byte by byte, unsigned: keys are a few characters, where a call to
  // memcmp costs more than the comparison.
  const size_t n = std::min(a.size(), b.size());
  const auto* x = reinterpret_cast<const unsigned char*>(a.data());
  const auto* y = reinterpret_cast<const unsigned char*>(b.data());
  for (size_t i = 0; i < n; ++i) {
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

int CompareKeyRef(std::string_view a, std::string_view b, int32_t ref_a, bool use_ref,
                  int32_t ref_b) {
  int rc = CompareKeys(a, b);
  if (rc != 0 || !use_ref) return rc;
  return ref_a < ref_b ? -1 : (ref_a > ref_b ? 1 : 0);
}

namespace {

// Binary search over items 1..count; item(i) gives item i's key and RefNr.
template <typename ItemAt>
PageSearch SearchItems(int count, std::string_view key, int32_t ref_nr, bool use_ref,
                       const ItemAt& item) {
  PageSearch result;
  int lo = 1;
  int hi = count;
  int mid = 0;
  while (hi >= lo) {
    mid = (lo + hi) / 2;
    const auto [item_key, item_ref] = item(mid);
    int rc = CompareKeyRef(key, item_key, ref_nr, use_ref, item_ref);
    if (rc <= 0) hi = mid - 1;
    if (rc >= 0) lo = mid + 1;
  }
  result.hit = lo - hi >= 2;
  result.mid = mid;
  result.hi = hi;
  return result;
}

}  // namespace

PageSearch SearchPage(const IndexPage& page, std::string_view key, int32_t ref_nr, bool use_ref) {
  return SearchItems(page.count, key, ref_nr, use_ref, [&](int i) {
    const PageItem& item = page.Item(i);
    return std::pair<std::string_view, int32_t>(item.Key(), item.ref_nr);
  });
}

PageSearch SearchPackedPage(const uint8_t* bytes, int key_len, std::string_view key, int32_t ref_nr,
                            bool use_ref, int32_t& child) {
  const size_t item_len = static_cast<size_t>(key_len) + 9;
  auto item_at = [&](int i) { return bytes + 6 + static_cast<size_t>(i - 1) * item_len; };
  PageSearch result = SearchItems(LoadU16(bytes), key, ref_nr, use_ref, [&](int i) {
    const uint8_t* at = item_at(i);
    return std::pair<std::string_view, int32_t>(
        std::string_view(reinterpret_cast<const char*>(at + 9), at[8]), LoadI32(at));
  });
  child = result.hi == 0 ? LoadI32(bytes + 2) : LoadI32(item_at(result.hi) + 4);
  return result;
}

bool SearchHeldPage(IsamFileRec& f, int key_nr, int32_t page_nr, std::string_view key,
                    int32_t ref_nr, bool use_ref, PageSearch& s, int32_t& next) {
  if (const uint8_t* packed = PeekStoredPage(f, page_nr, key_nr)) {
    s = SearchPackedPage(packed, f.descr[static_cast<size_t>(key_nr)].key_len, key, ref_nr, use_ref,
                         next);
    return true;
  }
  IndexPage* page = FetchPage(f, page_nr, key_nr);
  if (page == nullptr) return false;
  s = SearchPage(*page, key, ref_nr, use_ref);
  next = page->Child(s.hi);
  return true;
}

namespace {

// One page wherever the page cache holds it: packed in the store behind the
// ring (read where it lies), else in a ring buffer. Valid until the next call
// of the page cache.
class HeldPage {
 public:
  // `peek`: a page waiting in the store is read there, not brought into the ring.
  bool Fetch(IsamFileRec& f, int key_nr, int32_t page_nr, bool peek, bool walking) {
    key_len_ = static_cast<size_t>(f.descr[static_cast<size_t>(key_nr)].key_len);
    packed_ = peek ? PeekStoredPage(f, page_nr, key_nr) : nullptr;
    if (packed_ != nullptr) {
      // A binary search reads one line of the page after another, each
      // depending on the last: asking for them all at once waits about once.
      const size_t size = PackedPageSize(LoadU16(packed_), static_cast<int>(key_len_));
      for (size_t at = 64; at < size; at += 64) __builtin_prefetch(packed_ + at);
      return true;
    }
    page_ = FetchPage(f, page_nr, key_nr, walking);
    return page_ != nullptr;
  }
  int Count() const { return packed_ ? LoadU16(packed_) : page_->count; }
  std::string_view Key(int i) const {
    if (!packed_) return page_->Item(i).Key();
    const uint8_t* at = PackedItem(i);
    return std::string_view(reinterpret_cast<const char*>(at + 9), at[8]);
  }
  int32_t Ref(int i) const { return packed_ ? LoadI32(PackedItem(i)) : page_->Item(i).ref_nr; }
  // Child 0 is the leftmost child, child i the right child of item i.
  int32_t Child(int i) const {
    if (!packed_) return page_->Child(i);
    return i == 0 ? LoadI32(packed_ + 2) : LoadI32(PackedItem(i) + 4);
  }
  // child receives the child the search goes on to.
  PageSearch Search(std::string_view key, int32_t ref_nr, bool use_ref, int32_t& child) const {
    if (packed_) {
      return SearchPackedPage(packed_, static_cast<int>(key_len_), key, ref_nr, use_ref, child);
    }
    PageSearch s = SearchPage(*page_, key, ref_nr, use_ref);
    child = page_->Child(s.hi);
    return s;
  }

 private:
  const uint8_t* PackedItem(int i) const {
    return packed_ + 6 + static_cast<size_t>(i - 1) * (key_len_ + 9);
  }
  const uint8_t* packed_ = nullptr;
  IndexPage* page_ = nullptr;
  size_t key_len_ = 0;
};

}  // namespace

bool SearchPath(IsamFileRec& f, int key_nr, int32_t& ref_nr, std::string_view key, bool& hit) {
  IsamIndexDescr& d = f.descr[static_cast<size_t>(key_nr)];
  d.position_valid = false;
  d.depth = 0;
  hit = false;
  int32_t page_nr = d.root;
  while (page_nr != 0 && !hit) {
    if (d.depth == kMaxDepth) {
      SetIsamError(kErrBrokenChain);
      return false;
    }
    IndexPage* page = FetchPage(f, page_nr, key_nr);
    if (page == nullptr) return false;
    PathLevel& level = d.path[static_cast<size_t>(d.depth++)];
    level.page = page_nr;
    PageSearch s = SearchPage(*page, key, ref_nr, d.duplicates);
    if (s.hit) {
      hit = true;
      ref_nr = page->Item(s.mid).ref_nr;
      level.item = s.mid;
    } else {
      level.item = s.hi;
      page_nr = page->Child(s.hi);
    }
  }
  if (!hit) {
    // The path ends at the last entry smaller than the one searched.
    while (d.depth > 0 && d.path[static_cast<size_t>(d.depth - 1)].item == 0) --d.depth;
  }
  d.position_valid = true;
  return true;
}

bool StepNextKey(IsamFileRec& f, int key_nr, int32_t& ref_nr, std::string& key) {
  IsamIndexDescr& d = f.descr[static_cast<size_t>(key_nr)];
  if (!d.position_valid) {
    // An entry was added or removed since: find the entry last returned (or
    // where it was) and go on after it.
    int32_t ref = ref_nr;
    bool hit = false;
    if (!SearchPath(f, key_nr, ref, key, hit)) return false;
  }
  d.position_valid = false;
  assert(d.depth >= 0 && d.depth <= kMaxDepth);
  int32_t child = d.root;
  if (d.depth > 0) {
    PathLevel& level = d.path[static_cast<size_t>(d.depth - 1)];
    IndexPage* page = FetchPage(f, level.page, key_nr, true);
    if (page == nullptr) return false;
    if (level.item > page->count) {
      SetIsamError(kErrBrokenChain);
      return false;
    }
    child = page->Child(level.item);
  }
  while (child != 0) {
    if (d.depth == kMaxDepth) {
      SetIsamError(kErrBrokenChain);
      return false;
    }
    d.path[static_cast<size_t>(d.depth++)] = PathLevel{child, 0};
    IndexPage* page = FetchPage(f, child, key_nr, true);
    if (page == nullptr) return false;
    child = page->left;
  }
  IndexPage* page = nullptr;
  if (d.depth > 0) {
    page = FetchPage(f, d.path[static_cast<size_t>(d.depth - 1)].page, key_nr, true);
    if (page == nullptr) return false;
    while (d.depth > 1 && d.path[static_cast<size_t>(d.depth - 1)].item >= page->count) {
      --d.depth;
      page = FetchPage(f, d.path[static_cast<size_t>(d.depth - 1)].page, key_nr, true);
      if (page == nullptr) return false;
    }
  }
  if (page == nullptr || d.path[static_cast<size_t>(d.depth - 1)].item >= page->count) {
    d.depth = 0;
    d.position_valid = true;
    SetIsamError(kErrNoNextKey);
    return false;
  }
  PathLevel& level = d.path[static_cast<size_t>(d.depth - 1)];
  level.item += 1;
  const PageItem& item = page->Item(level.item);
  ref_nr = item.ref_nr;
  key.assign(item.Key());
  d.position_valid = true;
  return true;
}

namespace {

// SearchKeyAfter from the current position, when the entry sought is near it.
// Every page of the path covers a range of keys. The lowest one holding
// entries not greater than (key, 0) and entries not smaller lies on the way a
// search from the root would take, so the search goes on from there and ends
// where that one would, path and all; the pages are read where the cache holds
// them. `done` stays false (and nothing changes) when there is no position or
// no page of the path qualifies: the caller searches from the root.
bool SearchKeyAfterNearPosition(IsamFileRec& f, int key_nr, int32_t& ref_nr, std::string& key,
                                bool& done) {
  IsamIndexDescr& d = f.descr[static_cast<size_t>(key_nr)];
  done = false;
  if (!d.position_valid || d.depth <= 0 || d.depth > kMaxDepth) return true;
  HeldPage page;
  int depth = d.depth;
  for (;; --depth) {
    if (depth == 0) return true;
    if (!page.Fetch(f, key_nr, d.path[static_cast<size_t>(depth - 1)].page, true, true)) {
      return false;
    }
    const int count = page.Count();
    if (count > 0 && CompareKeyRef(key, page.Key(1), 0, d.duplicates, page.Ref(1)) >= 0 &&
        CompareKeyRef(key, page.Key(count), 0, d.duplicates, page.Ref(count)) <= 0) {
      break;
    }
  }
  done = true;
  d.position_valid = false;
  const int start = depth - 1;
  d.depth = start;
  std::array<int, kMaxDepth> counts{};
  int32_t page_nr = d.path[static_cast<size_t>(start)].page;
  for (;;) {
    PathLevel& level = d.path[static_cast<size_t>(d.depth)];
    level.page = page_nr;
    const int count = page.Count();
    counts[static_cast<size_t>(d.depth)] = count;
    ++d.depth;
    int32_t child = 0;
    const PageSearch s = page.Search(key, 0, d.duplicates, child);
    if (s.hit) {
      level.item = s.mid;
      ref_nr = page.Ref(s.mid);
      break;
    }
    level.item = s.hi;
    if (child == 0) {
      if (s.hi < count) {
        level.item = s.hi + 1;
        ref_nr = page.Ref(level.item);
        key.assign(page.Key(level.item));
        break;
      }
      // Every entry of the leaf is smaller: the next one is on the nearest
      // page above with entries left, at the latest the page the search began on.
      --d.depth;
      while (d.depth > start + 1 && d.path[static_cast<size_t>(d.depth - 1)].item >=
                                        counts[static_cast<size_t>(d.depth - 1)])
        --d.depth;
      PathLevel& up = d.path[static_cast<size_t>(d.depth - 1)];
      if (up.item >= counts[static_cast<size_t>(d.depth - 1)]) {
        SetIsamError(kErrBrokenChain);
        return false;
      }
      if (!page.Fetch(f, key_nr, up.page, true, true)) return false;
      up.item += 1;
      ref_nr = page.Ref(up.item);
      key.assign(page.Key(up.item));
      break;
    }
    if (d.depth == kMaxDepth) {
      SetIsamError(kErrBrokenChain);
      return false;
    }
    page_nr = child;
    if (!page.Fetch(f, key_nr, page_nr, true, true)) return false;
  }
  d.position_valid = true;
  return true;
}

}  // namespace

bool SearchKeyAfter(IsamFileRec& f, int key_nr, int32_t& ref_nr, std::string& key) {
  ref_nr = 0;
  bool done = false;
  if (!SearchKeyAfterNearPosition(f, key_nr, ref_nr, key, done)) return false;
  if (done) return true;
  bool hit = false;
  if (!SearchPath(f, key_nr, ref_nr, key, hit)) return false;
  if (hit) return true;
  if (!StepNextKey(f, key_nr, ref_nr, key)) {
    if (IsamError == kErrNoNextKey) IsamError = kErrNoKeyAfter;
    return false;
  }
  return true;
}

namespace {

// The walk of WalkDistinctKeys: the tree in order, each page read where the
// cache holds it. `last_` is the key last handed out; a subtree whose bounds
// are both that key holds nothing else and is passed unread.
class DistinctKeyWalk {
 public:
  DistinctKeyWalk(IsamFileRec& f, int key_nr, std::string_view from,
                  const std::function<bool(std::string_view, int32_t)>& take)
      : f_(f), key_nr_(key_nr), from_(from), take_(take) {}

  // `right`: the entry after the page's subtree in the page above (nullptr
  // at the right edge of the tree).
  bool Visit(int32_t page_nr, int depth, const std::string* right) {
    if (depth >= kMaxDepth) {
      SetIsamError(kErrBrokenChain);
      return false;
    }
    HeldPage page;
    if (!page.Fetch(f_, key_nr_, page_nr, true, true)) return false;
    const int count = page.Count();
    if (page.Child(0) == 0) return VisitLeaf(page, count);
    for (int i = 0; i <= count; ++i) {
      if (i > 0 && !Offer(page.Key(i), page.Ref(i))) return true;
      const int32_t child = page.Child(i);
      if (child == 0) continue;
      const std::string* child_right = right;
      if (i < count) {
        const std::string_view bound = page.Key(i + 1);
        if ((have_last_ && bound == last_) || (!reached_ && CompareKeys(bound, from_) < 0)) {
          continue;
        }
        bounds_[static_cast<size_t>(depth + 1)].assign(bound);
        child_right = &bounds_[static_cast<size_t>(depth + 1)];
      } else if (right != nullptr && have_last_ && *right == last_) {
        continue;
      }
      if (!Visit(child, depth + 1, child_right)) return false;
      if (stopped_) return true;
      // The child's pages may have taken this one's place in the cache.
      if (!page.Fetch(f_, key_nr_, page_nr, true, true)) return false;
      if (page.Count() != count) {
        SetIsamError(kErrBrokenChain);
        return false;
      }
    }
    return true;
  }

 private:
  bool VisitLeaf(const HeldPage& page, int count) {
    int i = 1;
    while (i <= count) {
      if (have_last_ && page.Key(i) == last_) {
        i = SkipRun(page, i, count);
        continue;
      }
      if (!Offer(page.Key(i), page.Ref(i))) return true;
      i = SkipRun(page, i + 1, count);
    }
    return true;
  }

  // Hands out the entry when its key is new and not less than from_; false
  // when the taker wants no more.
  bool Offer(std::string_view key, int32_t ref_nr) {
    if (have_last_ && key == last_) return true;
    if (!reached_) {
      if (CompareKeys(key, from_) < 0) return true;
      reached_ = true;
    }
    last_.assign(key);
    have_last_ = true;
    if (!take_(key, ref_nr)) stopped_ = true;
    return !stopped_;
  }

  // The first item from i on whose key is not last_ (count + 1 when none):
  // the end of the leaf first, a few neighbours, then halving.
  int SkipRun(const HeldPage& page, int i, int count) const {
    if (!have_last_ || i > count) return i;
    if (page.Key(count) == last_) return count + 1;
    for (int n = 0; n < 8; ++n, ++i)
      if (page.Key(i) != last_) return i;
    int hi = count;  // Key(count) differs
    while (i < hi) {
      const int mid = (i + hi) / 2;
      if (page.Key(mid) == last_) {
        i = mid + 1;
      } else {
        hi = mid;
      }
    }
    return i;
  }

  IsamFileRec& f_;
  int key_nr_;
  std::string_view from_;
  const std::function<bool(std::string_view, int32_t)>& take_;
  std::string last_;
  bool have_last_ = false;
  bool reached_ = false;
  bool stopped_ = false;
  std::array<std::string, kMaxDepth + 1> bounds_;
};

}  // namespace

bool WalkDistinctKeys(IsamFileRec& f, int key_nr, std::string_view from,
                      const std::function<bool(std::string_view, int32_t)>& take) {
  ClearPosition(f, key_nr);
  const int32_t root = f.descr[static_cast<size_t>(key_nr)].root;
  if (root == 0) return true;
  DistinctKeyWalk walk(f, key_nr, from, take);
  return walk.Visit(root, 0, nullptr);
}

void ClearPosition(IsamFileRec& f, int key_nr) {
  IsamIndexDescr& d = f.descr[static_cast<size_t>(key_nr)];
  d.depth = 0;
  d.position_valid = true;
}

bool FindEntry(IsamFileRec& f, int key_nr, int32_t ref_nr, bool use_ref, std::string_view key,
               bool& hit) {
  IsamIndexDescr& d = f.descr[static_cast<size_t>(key_nr)];
  hit = false;
  int32_t page_nr = d.root;
  for (int depth = 0; page_nr != 0; ++depth) {
    if (depth == kMaxDepth) {
      SetIsamError(kErrBrokenChain);
      return false;
    }
    PageSearch s;
    if (!SearchHeldPage(f, key_nr, page_nr, key, ref_nr, use_ref, s, page_nr)) return false;
    if (s.hit) {
      hit = true;
      return true;
    }
  }
  return true;
}

}  // namespace quillo::engine
