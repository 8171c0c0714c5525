// Key batches: AddKey entries gathered and sorted, DeleteKey entries checked
// and noted, then each index written again bottom-up from its old entries,
// instead of one tree change each.
#include "engine/key_batch.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "engine/btree.h"
#include "engine/data_file.h"
#include "engine/engine_frame.h"
#include "engine/entry_sorter.h"
#include "engine/isam.h"
#include "engine/maintenance.h"
#include "engine/page_cache.h"
#include "engine/tree_loader.h"

namespace quillo::engine {

class KeyBatch {
 public:
  explicit KeyBatch(std::string folder) : spill(std::move(folder)) {}
  ~KeyBatch() { ReturnPageStore(lent); }
  KeyBatch(const KeyBatch&) = delete;
  KeyBatch& operator=(const KeyBatch&) = delete;

  // What the page store gave up for the sorters while the batch lasts, so
  // the engine's memory stays within its budgets.
  size_t lent = 0;

  SortSpill spill;  // before the sorters, which use it until they go
  // [key_nr]; nullptr for an index that takes its entries one by one.
  std::vector<std::unique_ptr<EntrySorter>> sorters;
  // [key_nr]: the entries deleted from a gathering index, made at its first
  // deletion.
  std::vector<std::unique_ptr<EntrySorter>> removals;
  size_t removal_budget = 0;
  size_t merge_budget = 0;
  std::vector<uint8_t> entry;
};

namespace {

constexpr size_t kDefaultSortBudget = IsamOptions{}.sort_budget_bytes;

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Whether index key_nr takes `expected` changes (adds and deletions) better
// by writing it anew at the batch's end than one by one. One by one, a change
// costs a search and a page change; when the page store cannot hold the
// file's indexes, a change reaches a page it lacks about `missing` of the
// time, and such a page costs a read and, changed, a write besides: about
// five changes more. Writing an index anew costs about ten changes a page
// (the walk of its entries, their sort and the writes), so with every page
// at hand a batch pays from a quarter of the entries on.
bool Gathers(const IsamFileRec& f, int key_nr, int64_t expected) {
  const IsamIndexDescr& d = f.descr[static_cast<size_t>(key_nr)];
  if (!d.duplicates || expected < kKeyBatchMinEntries) return false;
  if (expected * 4 >= int64_t{d.keys}) return true;
  double all_bytes = 0;
  for (int k = 1; k <= f.num_keys; ++k) {
    const IsamIndexDescr& other = f.descr[static_cast<size_t>(k)];
    // Pages run three quarters full on the average once changed one by one.
    const double page_bytes =
        static_cast<double>(PackedPageSize(other.items_per_page * 3 / 4, other.key_len) + 160);
    all_bytes += static_cast<double>(std::max(0, other.last - other.free_count)) * page_bytes;
  }
  const double store = static_cast<double>(RunningOptions().page_store_bytes);
  const double missing = all_bytes <= store ? 0.0 : 1.0 - store / all_bytes;
  const double pages = std::max(0, d.last - d.free_count);
  return static_cast<double>(expected) * (1.0 + 5.0 * missing) >= 10.0 * pages;
}

// The entries an index held when its batch ended, in order: the walk gives
// them sorted, so they go to the spill file as they come, in blocks, and are
// read back the same way while the index is written over.
class KeptEntries {
 public:
  KeptEntries(SortSpill& spill, size_t len) : spill_(spill), len_(len), block_(kBlockBytes) {}

  bool Add(const uint8_t* entry) {
    if (held_ + len_ > block_.size() && !Flush()) return false;
    std::memcpy(block_.data() + held_, entry, len_);
    held_ += len_;
    ++count_;
    return true;
  }
  // No more entries: reading starts at the first.
  bool Finish() {
    if (!Flush()) return false;
    at_ = 0;
    held_ = 0;
    left_ = count_;
    next_pos_ = start_;
    return true;
  }
  // entry becomes nullptr after the last one.
  bool Next(const uint8_t*& entry) {
    if (at_ == held_) {
      if (left_ == 0) {
        entry = nullptr;
        return true;
      }
      const size_t n = std::min<int64_t>(left_, static_cast<int64_t>(block_.size() / len_));
      if (!spill_.Read(next_pos_, n * len_, block_.data())) return false;
      next_pos_ += static_cast<int64_t>(n * len_);
      left_ -= static_cast<int64_t>(n);
      held_ = n * len_;
      at_ = 0;
    }
    entry = block_.data() + at_;
    at_ += len_;
    return true;
  }
  int64_t Count() const { return count_; }

 private:
  static constexpr size_t kBlockBytes = 65536;
  bool Flush() {
    if (held_ == 0) return true;
    int64_t pos = 0;
    if (!spill_.Append(block_.data(), held_, pos)) return false;
    // The walk appends nothing else, so the blocks lie end to end.
    if (written_ == 0) start_ = pos;
    written_ += held_;
    held_ = 0;
    return true;
  }
  SortSpill& spill_;
  size_t len_;
  std::vector<uint8_t> block_;
  size_t held_ = 0;
  size_t at_ = 0;
  int64_t count_ = 0;
  int64_t start_ = 0;
  size_t written_ = 0;
  int64_t left_ = 0;
  int64_t next_pos_ = 0;
};

// Index key_nr written anew from its old entries and the gathered ones, less
// the deleted ones (`removals`, may be nullptr).
bool Rebuild(IsamFileRec& f, int key_nr, SortSpill& spill, EntrySorter& sorter,
             EntrySorter* removals, std::vector<uint8_t>& entry) {
  IsamIndexDescr& d = f.descr[static_cast<size_t>(key_nr)];
  const size_t len = SortEntryLen(d.key_len);
  KeptEntries kept(spill, len);
  // The tree's own entries are kept before its pages are given up.
  ClearPosition(f, key_nr);
  int32_t ref = 0;
  std::string key;
  for (int32_t i = 0; i < d.keys; ++i) {
    if (!StepNextKey(f, key_nr, ref, key)) {
      if (IsamError == kErrNoNextKey) SetIsamError(kErrBrokenChain);
      return false;
    }
    PackSortEntry(entry.data(), d.key_len, key, ref);
    if (!kept.Add(entry.data())) return false;
  }
  ClearPosition(f, key_nr);
  if (!kept.Finish() || !sorter.Finish() || !sorter.StartReading()) return false;
  const uint8_t* removed = nullptr;
  if (removals != nullptr) {
    if (!removals->Finish() || !removals->StartReading() || !removals->Next(removed)) return false;
  }
  const int64_t total =
      kept.Count() + sorter.Count() - (removals != nullptr ? removals->Count() : 0);
  if (total > std::numeric_limits<int32_t>::max() || total < 0) {
    // More deletions than entries: some entry was deleted twice.
    SetIsamError(total < 0 ? kErrDeleteKeyMissing : kErrBrokenChain);
    return false;
  }
  DropIndexPages(f, key_nr);
  d.keys = 0;
  d.root = 0;
  d.last = 0;
  d.first_free = -1;
  d.free_count = 0;
  d.header_dirty = true;
  // The old entries and the gathered ones, merged in order.
  const uint8_t* old_at = nullptr;
  const uint8_t* new_at = nullptr;
  if (!kept.Next(old_at) || !sorter.Next(new_at)) return false;
  // The entry taken is copied out: reading on may overwrite where it was.
  std::vector<uint8_t> current(len);
  auto merged = [&](const uint8_t*& at) {
    const bool from_old =
        old_at != nullptr && (new_at == nullptr || std::memcmp(old_at, new_at, len) <= 0);
    const uint8_t* taken = from_old ? old_at : new_at;
    if (taken == nullptr) {
      at = nullptr;
      return true;
    }
    std::memcpy(current.data(), taken, len);
    at = current.data();
    return from_old ? kept.Next(old_at) : sorter.Next(new_at);
  };
  std::vector<uint8_t> previous(len);
  bool have = false;
  const NextEntry next = [&](PageItem& item) {
    const uint8_t* at = nullptr;
    for (;;) {
      if (!merged(at)) return false;
      if (at == nullptr) {
        // Entries ran out: a deletion matched none (the same entry deleted
        // twice in the batch, which DeleteKey one by one refuses).
        SetIsamError(removed != nullptr ? kErrDeleteKeyMissing : kErrBrokenChain);
        return false;
      }
      if (removed == nullptr) break;
      const int order = std::memcmp(removed, at, len);
      if (order > 0) break;
      if (order < 0) {
        SetIsamError(kErrDeleteKeyMissing);
        return false;
      }
      // A deleted entry: one of its copies goes (an entry deleted and added
      // again in the batch stays).
      if (!removals->Next(removed)) return false;
    }
    // The same entry twice: added twice in the batch, which AddKey one by
    // one refuses.
    if (have && std::memcmp(previous.data(), at, len) == 0) {
      SetIsamError(kErrKeyExists);
      return false;
    }
    std::memcpy(previous.data(), at, len);
    have = true;
    UnpackSortEntry(at, d.key_len, item);
    return true;
  };
  const LoadPacer pace = [key_nr](int64_t placed) {
    if (!IsamProgressHook) return true;
    const auto n = static_cast<int32_t>(placed);
    static uint8_t no_record[1];
    IsamProgressHook(static_cast<uint16_t>(key_nr), n, n, std::span<uint8_t>(no_record, 0), 0);
    if (IsamOK) return true;
    SetIsamError(kErrProgressStopped);
    return false;
  };
  bool loaded = LoadIndex(f, key_nr, total, next, pace);
  // Deletions left after the last entry placed must match the entries left,
  // one for one.
  while (loaded && removed != nullptr) {
    const uint8_t* at = nullptr;
    if (!merged(at)) {
      loaded = false;
    } else if (at == nullptr || std::memcmp(removed, at, len) != 0) {
      SetIsamError(kErrDeleteKeyMissing);
      loaded = false;
    } else if (!removals->Next(removed)) {
      loaded = false;
    }
  }
  sorter.Release();
  if (removals != nullptr) removals->Release();
  return loaded;
}

// Whether the tree of index key_nr holds the entry: a search that changes
// nothing, through the pages' packed images where the page cache can give
// them, so a page read for it costs no buffer and no unpacking.
bool TreeHolds(IsamFileRec& f, int key_nr, int32_t ref_nr, std::string_view key, bool& hit) {
  const IsamIndexDescr& d = f.descr[static_cast<size_t>(key_nr)];
  hit = false;
  int32_t page_nr = d.root;
  for (int depth = 0; page_nr != 0; ++depth) {
    if (depth == kMaxDepth) {
      SetIsamError(kErrBrokenChain);
      return false;
    }
    PageSearch s;
    if (const uint8_t* packed = ReadPageImage(f, page_nr, key_nr)) {
      s = SearchPackedPage(packed, d.key_len, key, ref_nr, true, page_nr);
    } else {
      if (!IsamOK) return false;
      const IndexPage* page = FetchPage(f, page_nr, key_nr);
      if (page == nullptr) return false;
      s = SearchPage(*page, key, ref_nr, true);
      page_nr = page->Child(s.hi);
    }
    if (s.hit) {
      hit = true;
      return true;
    }
  }
  return true;
}

}  // namespace

bool BatchTakes(const IsamFileRec& f, int key_nr) {
  return f.batch && f.batch->sorters[static_cast<size_t>(key_nr)] != nullptr;
}

bool BatchAdd(IsamFileRec& f, int key_nr, int32_t ref_nr, std::string_view key) {
  KeyBatch& batch = *f.batch;
  PackSortEntry(batch.entry.data(), f.descr[static_cast<size_t>(key_nr)].key_len, key, ref_nr);
  return batch.sorters[static_cast<size_t>(key_nr)]->Add(batch.entry.data());
}

bool BatchRemove(IsamFileRec& f, int key_nr, int32_t ref_nr, std::string_view key, bool& taken) {
  taken = false;
  const IsamIndexDescr& d = f.descr[static_cast<size_t>(key_nr)];
  if (static_cast<int>(key.size()) > d.key_len) return true;  // no such entry
  // Read-only: the tree stays as it is until the batch ends.
  bool hit = false;
  if (!TreeHolds(f, key_nr, ref_nr, key, hit)) return false;
  if (!hit) return true;
  if (!MarkFileChanged(f)) return false;
  KeyBatch& batch = *f.batch;
  std::unique_ptr<EntrySorter>& removals = batch.removals[static_cast<size_t>(key_nr)];
  if (removals == nullptr) {
    try {
      removals = std::make_unique<EntrySorter>(SortEntryLen(d.key_len), batch.removal_budget,
                                               batch.merge_budget, batch.spill);
    } catch (const std::bad_alloc&) {
      return true;  // taken one by one
    }
  }
  PackSortEntry(batch.entry.data(), d.key_len, key, ref_nr);
  if (!removals->Add(batch.entry.data())) return false;
  taken = true;
  return true;
}

bool EndBatch(IsamFileRec& f) {
  // Off the file first: the steps below use the trees directly.
  const std::shared_ptr<KeyBatch> batch = std::move(f.batch);
  f.batch.reset();
  if (!batch) return true;
  auto removals_of = [&](int k) { return batch->removals[static_cast<size_t>(k)].get(); };
  bool any = false;
  for (int k = 1; k <= f.num_keys; ++k) {
    const EntrySorter* sorter = batch->sorters[static_cast<size_t>(k)].get();
    const EntrySorter* removals = removals_of(k);
    any = any || (sorter && sorter->Count() > 0) || (removals && removals->Count() > 0);
  }
  if (!any) return true;
  bool ok = MarkFileChanged(f);
  for (int k = 1; ok && k <= f.num_keys; ++k) {
    EntrySorter* sorter = batch->sorters[static_cast<size_t>(k)].get();
    EntrySorter* removals = removals_of(k);
    if (removals != nullptr && removals->Count() == 0) removals = nullptr;
    if (sorter != nullptr && (sorter->Count() > 0 || removals != nullptr)) {
      ok = Rebuild(f, k, batch->spill, *sorter, removals, batch->entry);
    }
  }
  ok = ok && CompleteIndexRows(f);
  // A half-written index: the close keeps the changed flag.
  if (!ok) f.damaged = true;
  return ok;
}

void BeginKeyBatch(IsamFile f, int64_t expected) {
  IsamFileRec* rec = IsamEnter(f, kEnterWrites);
  if (rec != nullptr && EndBatch(*rec)) {
    int gathering = 0;
    for (int k = 1; k <= rec->num_keys; ++k) gathering += Gathers(*rec, k, expected) ? 1 : 0;
    if (gathering > 0) {
      size_t budget = RunningOptions().sort_budget_bytes;
      if (budget == 0) budget = kDefaultSortBudget;
      // Each gathering index's share: three quarters for its added entries,
      // a quarter for its deleted ones.
      const size_t share = budget / static_cast<size_t>(gathering);
      try {
        auto batch = std::make_shared<KeyBatch>(FolderOf(rec->index.name));
        batch->entry.resize(SortEntryLen(kMaxKeyLen));
        batch->sorters.resize(static_cast<size_t>(rec->num_keys) + 1);
        batch->removals.resize(static_cast<size_t>(rec->num_keys) + 1);
        // An index's two sorters are read within its share too, while the
        // other indexes' sorters still hold theirs.
        batch->removal_budget = share / 4;
        batch->merge_budget = share / 4;
        for (int k = 1; k <= rec->num_keys; ++k) {
          const IsamIndexDescr& d = rec->descr[static_cast<size_t>(k)];
          if (!Gathers(*rec, k, expected)) continue;
          batch->sorters[static_cast<size_t>(k)] = std::make_unique<EntrySorter>(
              SortEntryLen(d.key_len), share - share / 4, share - share / 4, batch->spill);
        }
        batch->lent = budget;
        const bool room = LendPageStore(budget);
        rec->batch = std::move(batch);
        // A page that could not be written stays stored: the batch goes on.
        if (!room) ForgetError();
      } catch (const std::bad_alloc&) {
        // No batch: the keys go into the trees one by one.
      }
    }
  }
  IsamLeave(rec);
}

void EndKeyBatch(IsamFile f) {
  IsamFileRec* rec = IsamEnter(f, kEnterWrites);
  if (rec != nullptr) EndBatch(*rec);
  IsamLeave(rec);
}

}  // namespace quillo::engine
