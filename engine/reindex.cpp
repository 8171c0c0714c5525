// Building every index of a record file again from its live records.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "engine/byte_order.h"
#include "engine/data_file.h"
#include "engine/engine_frame.h"
#include "engine/entry_sorter.h"
#include "engine/file_names.h"
#include "engine/isam.h"
#include "engine/isam_file_internal.h"
#include "engine/maintenance.h"
#include "engine/maintenance_internal.h"
#include "engine/pass_buffers.h"
#include "engine/section_buffer.h"
#include "engine/tree_loader.h"
#include "engine/var_records.h"

namespace quillo::engine {
namespace {

constexpr size_t kDefaultSortBudget = IsamOptions{}.sort_budget_bytes;

size_t SortBudget() {
  const size_t bytes = RunningOptions().sort_budget_bytes;
  return bytes == 0 ? kDefaultSortBudget : bytes;
}

// Name.MSG: one line for each key that could not be added. It is read by the
// user in a text editor, so lines end in CR LF.
class DuplicateLog {
 public:
  explicit DuplicateLog(std::string path) : path_(std::move(path)) {}
  ~DuplicateLog() { Close(); }
  // Returns the errno of a failed write, 0 on success.
  int Write(int key_nr, int32_t ref_nr, const std::string& key, bool dumped,
            std::span<const uint8_t> record, bool& log_written) {
    std::string text = "Key:<" + key + "> KeyNr: " + std::to_string(key_nr) +
                       " Ref: " + std::to_string(ref_nr) + kLogKeyNotAdded + "\r\n";
    if (dumped) {
      text += "Data record deleted - Dump follows\r\n";
      text.append(reinterpret_cast<const char*>(record.data()), record.size());
      text += "\r\n\r\n";
    }
    return WriteText(text, log_written);
  }
  int WriteText(const std::string& text, bool& log_written) {
    if (fd_ < 0) {
      fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
      if (fd_ < 0) return errno;
      log_written = true;
    }
    size_t done = 0;
    while (done < text.size()) {
      ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return n < 0 ? errno : ENOSPC;
      done += static_cast<size_t>(n);
    }
    return 0;
  }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

bool HeaderMismatch() {
  SetIsamError(kErrDataHeaderMismatch);
  return false;
}

// The data file's header must describe the file: a reindex trusts it.
bool CheckDataHeader(const std::string& data_name, int32_t& rec_len) {
  IsamFileBlock block;
  SetBlockName(block, data_name);
  if (!OpenBlock(block, false, true)) return false;
  int64_t size = 0;
  uint8_t h[kDataHeaderSize];
  bool ok = BlockSize(block, size) && ReadAt(block, 0, sizeof h, h);
  if (ok) {
    const int32_t first_free = LoadI32(h);
    const int32_t last = LoadI32(h + 8);
    rec_len = LoadI32(h + 12);
    if (rec_len < kMinRecLen || size % rec_len != 0 || size / rec_len != int64_t{last} + 1) {
      ok = HeaderMismatch();
    } else if (first_free != -1) {
      uint8_t link[4];
      if (first_free < 1 || first_free > last ||
          !ReadAt(block, int64_t{first_free} * rec_len, 4, link) || LoadI32(link) == 0) {
        ok = HeaderMismatch();
      }
    }
  }
  const bool was_ok = IsamOK;
  const int error = IsamError;
  CloseBlock(block);
  IsamOK = was_ok && ok;
  IsamError = error;
  return ok;
}

// Writes the new number of indexes, and keeps the changed flag set until the
// indexes are complete.
bool ResetDataHeader(const std::string& data_name, int num_keys) {
  IsamFileBlock block;
  SetBlockName(block, data_name);
  if (!OpenBlock(block, false, false)) return false;
  // The number of indexes and, four bytes on, the changed flag, in one write;
  // the bytes between them are not ours and stay as they are.
  static_assert(kChangedFlagOffset == kIndexCountOffset + 4);
  uint8_t fields[5];
  bool ok = ReadAt(block, kIndexCountOffset, sizeof fields, fields);
  fields[0] = static_cast<uint8_t>(num_keys);
  fields[4] = 1;
  ok = ok && WriteAt(block, kIndexCountOffset, sizeof fields, fields) && FlushBlock(block);
  const int error = IsamError;
  const bool closed = CloseBlock(block);
  if (!ok) SetIsamError(error);
  return ok && closed;
}

struct ReindexJob {
  IsamFileRec& f;
  IsamFile handle;
  int num_keys;
  bool is_var;
  const IsamBuildKey& build_key;
  bool delete_duplicates;
  bool& log_written;
  IsamConversionHook hook;
  void* hook_user;
  DuplicateLog& log;
  std::string folder;
};

// The live records of the data file in record order, as every pass reads
// them: deleted records and damaged chains of variable records are passed
// over.
class RecordWalk {
 public:
  RecordWalk(const ReindexJob& job, std::vector<uint8_t>& rec)
      : reader_(job.f.data, job.f.RecLen()), rec_(rec), r_(job.f.RecLen()), is_var_(job.is_var) {}

  void Restart() {
    reader_.Rewind();
    ref_ = 0;
  }
  // len 0 after the last record.
  bool Next(uint16_t& len) {
    for (;;) {
      len = static_cast<uint16_t>(r_);
      if (!is_var_) {
        ++ref_;
        if (!reader_.Read(int64_t{ref_} * r_, static_cast<size_t>(r_), rec_.data())) {
          if (IsamError != kErrShortRead) return false;
          IsamClearError();
          len = 0;
          return true;
        }
        int32_t first_word = 0;
        std::memcpy(&first_word, rec_.data(), 4);
        if (first_word == 0) return true;
        continue;
      }
      bool complete = false;
      if (!ReadNextVarRecord(reader_, r_, ref_, len, complete, rec_)) {
        if (IsamError != kErrBadSectionChain && IsamError != kErrShortRead) return false;
        IsamClearError();
        continue;
      }
      if (len == 0 || complete) return true;
      if (!GrowPassBuffer(rec_, len)) return false;
    }
  }
  // Record ref_nr, known to be live; len receives its length.
  bool ReadOne(int32_t ref_nr, uint16_t& len) {
    ref_ = ref_nr - 1;
    if (!Next(len)) return false;
    if (len == 0 || ref_ != ref_nr) {
      SetIsamError(kErrBrokenChain);
      return false;
    }
    return true;
  }
  int32_t Ref() const { return ref_; }
  void MarkDeleted(int32_t ref_nr) { reader_.MarkDeleted(ref_nr); }

 private:
  ReadAhead reader_;
  std::vector<uint8_t>& rec_;
  int r_;
  bool is_var_;
  int32_t ref_ = 0;
};

// An index entry as the sorter holds it: the key padded with zeros to the
// index's key length, the key's length, the RefNr big-endian. Their bytes
// sort as the tree orders the entries (by key, shorter first on a tie, then
// by RefNr).
constexpr size_t kLoserLen = 2 + 4 + 1 + kMaxKeyLen;

struct IndexWork {
  int key_len = 0;
  bool unique = false;
  int64_t losers = 0;             // keys not added
  int64_t visited = 0;            // records the old one-index-at-a-time pass would see
  std::vector<int32_t> left_out;  // records whose key was too long (unique index)
};

// The pass. Each index's entries are sorted within the memory budget, then:
//  1. the unique indexes, in order, find the keys taken by a record that
//     comes first, and with delete_duplicates which records go (a record
//     deleted for index k has no entries in the indexes before or after k);
//  2. each index is written bottom-up from its entries, and its lost keys
//     are logged (and their records deleted) in record order, as the pass
//     that added the entries one at a time did. With a progress hook the
//     records are walked again alongside, so the hook hears of every
//     record of every index as before.
class Reindex {
 public:
  explicit Reindex(ReindexJob& job) : job_(job), spill_(job.folder) {}

  bool Run() {
    if (job_.num_keys == 0) return true;
    if (!GrowPassBuffer(rec_, static_cast<size_t>(job_.f.RecLen()))) return false;
    if (!SortEntries()) return false;
    if (!FindLosers()) return false;
    if (!losers_->Finish() || !losers_->StartReading() || !NextLoser()) return false;
    for (int k = 1; k <= job_.num_keys; ++k) {
      if (!LoadOne(k)) return false;
    }
    return CompleteIndexRows(job_.f);
  }

 private:
  IndexWork& Work(int k) { return work_[static_cast<size_t>(k)]; }
  EntrySorter& Sorter(int k) { return sorters_[static_cast<size_t>(k - 1)]; }
  size_t EntryLen(int k) { return SortEntryLen(Work(k).key_len); }

  bool IsDeleted(int32_t ref) const {
    const size_t i = static_cast<size_t>(ref) / 64;
    return i < deleted_.size() && (deleted_[i] >> (ref % 64) & 1) != 0;
  }
  bool SetDeleted(int32_t ref) {
    const size_t i = static_cast<size_t>(ref) / 64;
    if (deleted_.empty()) {
      try {
        deleted_.assign(static_cast<size_t>(job_.f.Data().last) / 64 + 1, 0);
      } catch (const std::bad_alloc&) {
        SetIsamError(kErrNoMemoryPass);
        return false;
      }
    }
    if (i >= deleted_.size()) {
      SetIsamError(kErrBrokenChain);
      return false;
    }
    deleted_[i] |= uint64_t{1} << (ref % 64);
    return true;
  }

  // One read of the data file: every live record's key of every index.
  bool SortEntries() {
    const int n = job_.num_keys;
    work_.resize(static_cast<size_t>(n) + 1);
    const size_t budget = SortBudget();
    sorters_.reserve(static_cast<size_t>(n));
    for (int k = 1; k <= n; ++k) {
      const IsamIndexDescr& d = job_.f.descr[static_cast<size_t>(k)];
      Work(k).key_len = d.key_len;
      Work(k).unique = !d.duplicates;
      sorters_.emplace_back(EntryLen(k), budget / static_cast<size_t>(n), budget, spill_);
    }
    losers_.emplace(kLoserLen, budget / 4, budget, spill_);
    std::vector<uint8_t> entry(kMaxKeyLen + 5);
    RecordWalk walk(job_, rec_);
    IsamKeyStr key;
    for (;;) {
      uint16_t len = 0;
      if (!walk.Next(len)) return false;
      if (len == 0) break;
      ++records_;
      const int32_t ref = walk.Ref();
      job_.hook(rec_.data(), len, 1, job_.hook_user);
      std::span<uint8_t> record(rec_.data(), len);
      for (int k = 1; k <= n; ++k) {
        key.clear();
        job_.build_key(record, static_cast<int16_t>(k), key);
        if (!IsamOK) {
          SetIsamError(kErrBuildKeyStopped);
          return false;
        }
        size_t used = std::min<size_t>(key.size(), kMaxKeyLen);
        const size_t key_len = static_cast<size_t>(Work(k).key_len);
        if (used > key_len) {
          // A damaged record must not stop every rebuild: it stays in the
          // data file, and the log says why this index misses its key.
          const bool unique = Work(k).unique;
          const int err = job_.log.WriteText(
              "Key:<" + key.substr(0, used) + "> KeyNr: " + std::to_string(k) + " Ref: " +
                  std::to_string(ref) + " longer than the index's " + std::to_string(key_len) +
                  " characters: " + (unique ? "not added" : "added as an empty key") + "\r\n",
              job_.log_written);
          if (err != 0) {
            SetIsamError(kErrMessageFileBase + err);
            return false;
          }
          if (unique) {
            Work(k).left_out.push_back(ref);
            continue;
          }
          used = 0;
        }
        PackSortEntry(entry.data(), Work(k).key_len, std::string_view(key.data(), used), ref);
        if (!Sorter(k).Add(entry.data())) return false;
      }
    }
    for (EntrySorter& sorter : sorters_) {
      if (!sorter.Finish()) return false;
    }
    return true;
  }

  // The keys of unique indexes that a record earlier in the file holds
  // already, index by index as the old pass met them.
  bool FindLosers() {
    int64_t deleted = 0;
    std::vector<uint8_t> held(kMaxKeyLen + 1);
    for (int k = 1; k <= job_.num_keys; ++k) {
      IndexWork& w = Work(k);
      w.visited = records_ - deleted;
      if (!w.unique) continue;
      const size_t key_bytes = static_cast<size_t>(w.key_len) + 1;
      EntrySorter& sorter = Sorter(k);
      if (!sorter.StartReading()) return false;
      bool have = false;
      for (;;) {
        const uint8_t* item = nullptr;
        if (!sorter.Next(item)) return false;
        if (item == nullptr) break;
        const int32_t ref = static_cast<int32_t>(LoadBigEndian(item + key_bytes, 4));
        if (IsDeleted(ref)) continue;
        if (!have || std::memcmp(held.data(), item, key_bytes) != 0) {
          std::memcpy(held.data(), item, key_bytes);
          have = true;
          continue;
        }
        uint8_t loser[kLoserLen] = {};
        StoreBigEndian(loser, static_cast<uint32_t>(k), 2);
        StoreBigEndian(loser + 2, static_cast<uint32_t>(ref), 4);
        loser[6] = item[w.key_len];
        std::memcpy(loser + 7, item, static_cast<size_t>(w.key_len));
        if (!losers_->Add(loser)) return false;
        ++w.losers;
        if (job_.delete_duplicates) {
          if (!SetDeleted(ref)) return false;
          ++deleted;
        }
      }
    }
    deleted_total_ = deleted;
    return true;
  }

  bool NextLoser() {
    const uint8_t* item = nullptr;
    if (!losers_->Next(item)) return false;
    if (item == nullptr) {
      loser_key_nr_ = 0;
      return true;
    }
    loser_key_nr_ = static_cast<int>(LoadBigEndian(item, 2));
    loser_ref_ = static_cast<int32_t>(LoadBigEndian(item + 2, 4));
    loser_key_.assign(reinterpret_cast<const char*>(item + 7), item[6]);
    return true;
  }

  // Logs the current lost key of index k and, with delete_duplicates,
  // deletes its record (in rec_, len bytes, when have_record; read here
  // otherwise, for the log's dump).
  bool HandleLoser(int k, RecordWalk& walk, bool have_record, uint16_t len) {
    if (job_.delete_duplicates && !have_record) {
      if (!walk.ReadOne(loser_ref_, len)) return false;
      job_.hook(rec_.data(), len, 1, job_.hook_user);
    }
    std::span<const uint8_t> record(rec_.data(), job_.delete_duplicates ? len : 0);
    const int err =
        job_.log.Write(k, loser_ref_, loser_key_, job_.delete_duplicates, record, job_.log_written);
    if (err != 0) {
      SetIsamError(kErrMessageFileBase + err);
      return false;
    }
    if (job_.delete_duplicates) {
      if (job_.is_var) {
        DeleteVarRec(job_.handle, loser_ref_);
      } else {
        DeleteRec(job_.handle, loser_ref_);
      }
      if (!IsamOK) return false;
      walk.MarkDeleted(loser_ref_);
    }
    IsamClearError();
    return NextLoser();
  }

  // The records index k's pass used to walk, with the progress hook told of
  // each; stops once `upto` records are walked.
  bool Replay(int k, RecordWalk& walk, int64_t upto) {
    while (replay_read_ < upto && !replay_done_) {
      uint16_t len = 0;
      if (!walk.Next(len)) return false;
      if (len == 0) {
        replay_done_ = true;
        break;
      }
      ++replay_read_;
      job_.hook(rec_.data(), len, 1, job_.hook_user);
      if (loser_key_nr_ == k && loser_ref_ == walk.Ref()) {
        if (!HandleLoser(k, walk, true, len)) return false;
      } else {
        ++replay_added_;
      }
      IsamProgressHook(static_cast<uint16_t>(k), static_cast<int32_t>(replay_read_),
                       static_cast<int32_t>(replay_added_), std::span<uint8_t>(rec_.data(), len),
                       len);
      if (!IsamOK) {
        SetIsamError(kErrProgressStopped);
        return false;
      }
    }
    return true;
  }

  bool LoadOne(int k) {
    IndexWork& w = Work(k);
    int64_t count = job_.delete_duplicates ? records_ - deleted_total_ : records_ - w.losers;
    for (int32_t ref : w.left_out) count -= IsDeleted(ref) ? 0 : 1;
    const size_t key_bytes = static_cast<size_t>(w.key_len) + 1;
    EntrySorter& sorter = Sorter(k);
    if (!sorter.StartReading()) return false;
    std::vector<uint8_t> held(key_bytes);
    bool have = false;
    const NextEntry next = [&](PageItem& item) {
      for (;;) {
        const uint8_t* entry = nullptr;
        if (!sorter.Next(entry)) return false;
        if (entry == nullptr) {
          SetIsamError(kErrBrokenChain);
          return false;
        }
        const int32_t ref = static_cast<int32_t>(LoadBigEndian(entry + key_bytes, 4));
        if (IsDeleted(ref)) continue;
        if (w.unique) {
          if (have && std::memcmp(held.data(), entry, key_bytes) == 0) continue;
          std::memcpy(held.data(), entry, key_bytes);
          have = true;
        }
        UnpackSortEntry(entry, w.key_len, item);
        return true;
      }
    };
    const bool replay = static_cast<bool>(IsamProgressHook);
    RecordWalk walk(job_, rec_);
    replay_read_ = 0;
    replay_added_ = 0;
    replay_done_ = false;
    LoadPacer pace;
    if (replay && count > 0) {
      pace = [&](int64_t placed) { return Replay(k, walk, placed * w.visited / count); };
    }
    if (!LoadIndex(job_.f, k, count, next, pace)) return false;
    sorter.Release();
    if (replay && !Replay(k, walk, w.visited + 1)) return false;
    while (loser_key_nr_ == k) {
      if (!HandleLoser(k, walk, false, 0)) return false;
    }
    return true;
  }

  ReindexJob& job_;
  SortSpill spill_;
  std::vector<uint8_t> rec_;
  std::vector<IndexWork> work_;
  std::vector<EntrySorter> sorters_;
  std::optional<EntrySorter> losers_;  // the lost keys by index, then RefNr
  std::vector<uint64_t> deleted_;      // records deleted for a lost unique key
  int64_t records_ = 0;
  int64_t deleted_total_ = 0;
  int loser_key_nr_ = 0;
  int32_t loser_ref_ = 0;
  std::string loser_key_;
  int64_t replay_read_ = 0;
  int64_t replay_added_ = 0;
  bool replay_done_ = false;
};

}  // namespace

void ReindexIsamFile(const std::string& name, int num_keys, const IsamKeyDescr& key_descr,
                     bool is_var, const IsamBuildKey& build_key, bool delete_duplicates,
                     bool& log_written, IsamConversionHook hook, void* hook_user) {
  ReindexWithNotes(name, num_keys, key_descr, is_var, build_key, delete_duplicates, log_written,
                   hook, hook_user, std::string());
}

void ReindexWithNotes(const std::string& name, int num_keys, const IsamKeyDescr& key_descr,
                      bool is_var, const IsamBuildKey& build_key, bool delete_duplicates,
                      bool& log_written, IsamConversionHook hook, void* hook_user,
                      const std::string& notes) {
  log_written = false;
  if (!IsamEnterNoHandle()) return;
  if (hook == nullptr) hook = NoConversion;
  std::string data_name;
  std::string index_name;
  SplitName(name, data_name, index_name);
  const std::string data_file = MakeName(data_name, "DAT");
  int32_t r = 0;
  if (!CheckDataHeader(data_file, r)) return;
  if (r > (is_var ? kMaxPassVarRecLen : kMaxPassRecLen)) {
    SetIsamError(kErrPassRecLen);
    return;
  }
  if (is_var && !GrowSectionBuffer(static_cast<size_t>(r))) {
    SetIsamError(kErrNoMemoryPass);
    return;
  }
  // The changed flag goes on first: from here until the indexes are complete
  // a failure or a crash leaves a file that the next open refuses.
  if (!ResetDataHeader(data_file, num_keys)) return;
  // An empty index file; its throw-away data file Name.MSG goes at once, and
  // an older log with it.
  CreateRecordFile(data_name + ";" + index_name, r, num_keys, key_descr, "MSG", false);
  if (!IsamOK) return;
  const std::string log_file = MakeName(data_name, "MSG");
  DeleteFileNamed(log_file);
  IsamClearError();

  IsamFile handle = IsamFile::Nil;
  OpenRecordFile(handle, name, OpenChoices{false, true});
  IsamFileRec* f = FindOpenFile(handle);
  if (f == nullptr) return;
  DuplicateLog log(log_file);
  const size_t slash = data_file.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".")
                             : slash == 0               ? std::string("/")
                                                        : data_file.substr(0, slash);
  ReindexJob job{*f,          handle, num_keys,  is_var, build_key, delete_duplicates,
                 log_written, hook,   hook_user, log,    folder};
  bool built = true;
  if (!notes.empty()) {
    const int err = log.WriteText(notes, log_written);
    if (err != 0) {
      SetIsamError(kErrMessageFileBase + err);
      built = false;
    }
  }
  built = built && Reindex(job).Run();
  log.Close();
  if (!built) {
    // The indexes are incomplete: the file keeps its changed flag, so the next
    // open refuses it instead of trusting them.
    const int error = IsamError;
    if (FindOpenFile(handle) != nullptr && !CloseRecordFile(f, true)) DiscardRecordFile(f);
    SetIsamError(error);
    return;
  }
  if (!CloseRecordFile(f, false)) {
    const int error = IsamError;
    if (FindOpenFile(handle) != nullptr) DiscardRecordFile(f);
    SetIsamError(error);
    return;
  }
  // The file is whole again: a rebuild under way, if any, has finished.
  DeleteFileNamed(RebuildMarkerOf(name));
  IsamClearError();
}

}  // namespace quillo::engine
