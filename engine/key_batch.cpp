// Key batches: AddKey entries gathered and sorted, then each index written
// again bottom-up with its old entries, instead of one tree insert each.
#include "engine/key_batch.h"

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

  SortSpill spill;  // before the sorters, which use it until they go
  // [key_nr]; nullptr for an index that takes its entries one by one.
  std::vector<std::unique_ptr<EntrySorter>> sorters;
  std::vector<uint8_t> entry;
};

namespace {

constexpr size_t kDefaultSortBudget = IsamOptions{}.sort_budget_bytes;

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool Gathers(const IsamIndexDescr& d, int64_t expected) {
  return d.duplicates && expected >= kKeyBatchMinEntries && expected * 4 >= int64_t{d.keys};
}

// Index key_nr written anew from its old entries and the gathered ones.
bool Rebuild(IsamFileRec& f, int key_nr, EntrySorter& sorter, std::vector<uint8_t>& entry) {
  IsamIndexDescr& d = f.descr[static_cast<size_t>(key_nr)];
  const size_t len = SortEntryLen(d.key_len);
  // The tree's own entries join the sorter before its pages are given up.
  ClearPosition(f, key_nr);
  int32_t ref = 0;
  std::string key;
  for (int32_t i = 0; i < d.keys; ++i) {
    if (!StepNextKey(f, key_nr, ref, key)) {
      if (IsamError == kErrNoNextKey) SetIsamError(kErrBrokenChain);
      return false;
    }
    PackSortEntry(entry.data(), d.key_len, key, ref);
    if (!sorter.Add(entry.data())) return false;
  }
  ClearPosition(f, key_nr);
  if (!sorter.Finish() || !sorter.StartReading()) return false;
  const int64_t total = sorter.Count();
  if (total > std::numeric_limits<int32_t>::max()) {
    SetIsamError(kErrBrokenChain);
    return false;
  }
  DropIndexPages(f, key_nr);
  d.keys = 0;
  d.root = 0;
  d.last = 0;
  d.first_free = -1;
  d.free_count = 0;
  d.header_dirty = true;
  std::vector<uint8_t> previous(len);
  bool have = false;
  const NextEntry next = [&](PageItem& item) {
    const uint8_t* at = nullptr;
    if (!sorter.Next(at)) return false;
    if (at == nullptr) {
      SetIsamError(kErrBrokenChain);
      return false;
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
  const bool loaded = LoadIndex(f, key_nr, total, next, pace);
  sorter.Release();
  return loaded;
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

bool EndBatch(IsamFileRec& f) {
  // Off the file first: the steps below use the trees directly.
  const std::shared_ptr<KeyBatch> batch = std::move(f.batch);
  f.batch.reset();
  if (!batch) return true;
  bool any = false;
  for (const auto& sorter : batch->sorters) any = any || (sorter && sorter->Count() > 0);
  if (!any) return true;
  bool ok = MarkFileChanged(f);
  for (int k = 1; ok && k <= f.num_keys; ++k) {
    EntrySorter* sorter = batch->sorters[static_cast<size_t>(k)].get();
    if (sorter != nullptr && sorter->Count() > 0) ok = Rebuild(f, k, *sorter, batch->entry);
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
    for (int k = 1; k <= rec->num_keys; ++k)
      gathering += Gathers(rec->descr[static_cast<size_t>(k)], expected) ? 1 : 0;
    if (gathering > 0) {
      size_t budget = RunningOptions().sort_budget_bytes;
      if (budget == 0) budget = kDefaultSortBudget;
      try {
        auto batch = std::make_shared<KeyBatch>(FolderOf(rec->index.name));
        batch->entry.resize(SortEntryLen(kMaxKeyLen));
        batch->sorters.resize(static_cast<size_t>(rec->num_keys) + 1);
        for (int k = 1; k <= rec->num_keys; ++k) {
          const IsamIndexDescr& d = rec->descr[static_cast<size_t>(k)];
          if (!Gathers(d, expected)) continue;
          batch->sorters[static_cast<size_t>(k)] = std::make_unique<EntrySorter>(
              SortEntryLen(d.key_len), budget / static_cast<size_t>(gathering), budget,
              batch->spill);
        }
        rec->batch = std::move(batch);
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
