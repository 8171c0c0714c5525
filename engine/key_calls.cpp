// The public key calls: search, walk and change one index of an open file.
#include "engine/btree.h"
#include "engine/engine_frame.h"
#include "engine/isam.h"
#include "engine/key_batch.h"

namespace quillo::engine {
namespace {

std::string CutKey(const std::string& key) {
  return key.size() > kMaxKeyLen ? key.substr(0, kMaxKeyLen) : key;
}

IsamIndexDescr& Index(IsamFileRec& f, int key_nr) {
  return f.descr[static_cast<size_t>(key_nr)];
}

}  // namespace

void ClearKey(IsamFile f, int key_nr) {
  IsamFileRec* rec = IsamEnter(f, KeyNrFlags(key_nr));
  if (rec != nullptr) ClearPosition(*rec, key_nr);
  IsamLeave(rec);
}

void NextKey(IsamFile f, int key_nr, int32_t& ref_nr, IsamKeyStr& key) {
  IsamFileRec* rec = IsamEnter(f, KeyNrFlags(key_nr));
  if (rec != nullptr) {
    IsamIndexDescr& d = Index(*rec, key_nr);
    if (d.depth == 0) d.position_valid = true;  // a start position is never searched for
    std::string walked = CutKey(key);
    int32_t ref = ref_nr;
    if (StepNextKey(*rec, key_nr, ref, walked)) {
      ref_nr = ref;
      key = walked;
    }
  }
  IsamLeave(rec);
}

void FindKey(IsamFile f, int key_nr, int32_t& ref_nr, const IsamKeyStr& key) {
  IsamFileRec* rec = IsamEnter(f, KeyNrFlags(key_nr));
  if (rec != nullptr) {
    const std::string wanted = CutKey(key);
    int32_t ref = 0;
    bool hit = false;
    if (SearchPath(*rec, key_nr, ref, wanted, hit)) {
      if (hit) {
        ref_nr = ref;
      } else if (!Index(*rec, key_nr).duplicates) {
        ref_nr = 0;
        SetIsamError(kErrKeyNotFound);
      } else {
        // A search with RefNr 0 stops just before the first entry of the key.
        std::string found = wanted;
        if (StepNextKey(*rec, key_nr, ref, found)) {
          ref_nr = ref;
          if (found != wanted) SetIsamError(kErrKeyNotFound);
        } else if (IsamError == kErrNoNextKey) {
          IsamError = kErrKeyNotFound;
        }
      }
    }
  }
  IsamLeave(rec);
}

bool KeyExists(IsamFile f, int key_nr, int32_t ref_nr, const IsamKeyStr& key) {
  IsamFileRec* rec = IsamEnter(f, KeyNrFlags(key_nr));
  bool hit = false;
  if (rec != nullptr) {
    const bool use_ref = Index(*rec, key_nr).duplicates && ref_nr != 0;
    if (!FindEntry(*rec, key_nr, ref_nr, use_ref, CutKey(key), hit)) hit = false;
  }
  IsamLeave(rec);
  return hit;
}

void NextDiffKey(IsamFile f, int key_nr, int32_t& ref_nr, IsamKeyStr& key) {
  IsamFileRec* rec = IsamEnter(f, KeyNrFlags(key_nr));
  if (rec != nullptr) {
    IsamIndexDescr& d = Index(*rec, key_nr);
    key = CutKey(key);
    bool overflow = false;
    if (static_cast<int>(key.size()) < d.key_len) {
      key.push_back('\0');  // the smallest key greater than the given one
    } else {
      int i = d.key_len - 1;
      for (; i >= 0; --i) {
        unsigned char c = static_cast<unsigned char>(key[static_cast<size_t>(i)]);
        key[static_cast<size_t>(i)] = static_cast<char>(c + 1);
        if (c != 255) break;
      }
      overflow = i < 0;
    }
    if (overflow) {
      ClearPosition(*rec, key_nr);
      SetIsamError(kErrNoGreaterKey);
    } else {
      int32_t ref = 0;
      if (SearchKeyAfter(*rec, key_nr, ref, key)) {
        ref_nr = ref;
      } else if (IsamError == kErrNoKeyAfter) {
        IsamError = kErrNoGreaterKey;
      }
    }
  }
  IsamLeave(rec);
}

void DistinctKeys(IsamFile f, int key_nr, const IsamKeyStr& from, const DistinctKeyTaker& take) {
  IsamFileRec* rec = IsamEnter(f, KeyNrFlags(key_nr));
  if (rec != nullptr) WalkDistinctKeys(*rec, key_nr, CutKey(from), take);
  IsamLeave(rec);
}

void AddKey(IsamFile f, int key_nr, int32_t ref_nr, const IsamKeyStr& key) {
  IsamFileRec* rec = IsamEnter(f, kEnterWrites | kEnterBatchAdd | KeyNrFlags(key_nr));
  if (rec != nullptr) {
    const std::string cut = CutKey(key);
    if (static_cast<int>(cut.size()) > Index(*rec, key_nr).key_len) {
      SetIsamError(kErrKeyTooLong);
    } else if (BatchTakes(*rec, key_nr)) {
      BatchAdd(*rec, key_nr, ref_nr, cut);
    } else {
      bool existed = false;
      bool untouched = false;
      const bool was_changed = rec->changed_since_open;
      if (!InsertKey(*rec, key_nr, ref_nr, cut, existed, untouched)) {
        // Unless only the changed flag could not be written, or no room was
        // found for a split, the tree may be half changed: the file must be
        // rebuilt before it is trusted again.
        if (!untouched && (rec->changed_since_open || was_changed)) rec->damaged = true;
      } else if (existed) {
        SetIsamError(kErrKeyExists);
      }
    }
  }
  IsamLeave(rec);
}

void DeleteKey(IsamFile f, int key_nr, int32_t ref_nr, const IsamKeyStr& key) {
  IsamFileRec* rec = IsamEnter(f, kEnterWrites | kEnterBatchAdd | KeyNrFlags(key_nr));
  bool taken = false;
  if (rec != nullptr && BatchTakes(*rec, key_nr)) {
    // A batch notes the deletion of an entry its tree holds; any other ends
    // the batch and goes one by one, so a missing entry is refused at once.
    if (!BatchRemove(*rec, key_nr, ref_nr, CutKey(key), taken) || (!taken && !EndBatch(*rec))) {
      IsamLeave(rec);
      return;
    }
  }
  if (rec != nullptr && !taken) {
    bool missing = false;
    const bool was_changed = rec->changed_since_open;
    if (!RemoveKey(*rec, key_nr, ref_nr, CutKey(key), missing)) {
      if (rec->changed_since_open || was_changed) rec->damaged = true;
    } else if (missing) {
      SetIsamError(kErrDeleteKeyMissing);
    }
  }
  IsamLeave(rec);
}

int32_t UsedKeys(IsamFile f, int key_nr) {
  IsamFileRec* rec = IsamEnter(f, KeyNrFlags(key_nr));
  int32_t result = rec ? Index(*rec, key_nr).keys : 0;
  IsamLeave(rec);
  return result;
}

}  // namespace quillo::engine
