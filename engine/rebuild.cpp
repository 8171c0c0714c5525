// Rebuilding a record file: a restructure that drops deleted records (and,
// for variable records, stray sections), then a reindex that deletes records
// whose unique keys are taken.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/byte_order.h"
#include "engine/data_file.h"
#include "engine/engine_frame.h"
#include "engine/file_names.h"
#include "engine/isam.h"
#include "engine/isam_file_internal.h"
#include "engine/maintenance.h"
#include "engine/maintenance_internal.h"
#include "engine/pass_buffers.h"

namespace quillo::engine {
namespace {

// A file rebuilt without indexes has no reindex to finish it.
void ClearChangedFlag(const std::string& name) {
  IsamFile f = IsamFile::Nil;
  OpenRecordFile(f, name, OpenChoices{false, true});
  IsamFileRec* rec = FindOpenFile(f);
  if (rec == nullptr) return;
  if (!CloseRecordFile(rec, false)) {
    const int error = IsamError;
    if (FindOpenFile(f) != nullptr) DiscardRecordFile(rec);
    SetIsamError(error);
  }
}

// Which records of the old data file are deleted. A deleted record's first
// word links to the next one, and the chain ends in -1; a live record holds 0.
// The header's head of the chain may be stale (a killed program never wrote
// it back), so the chain is found from the links themselves: a record counts
// as deleted only when its links lead, through records that are not live, to
// the end of the chain. A record whose first word was damaged (it leads to a
// live record, past the file or round in a loop) is still live: its keys are
// in the indexes. It is kept, with the word set back to 0 and a line in the log.
class LiveRecordFilter {
 public:
  explicit LiveRecordFilter(int rec_len) : rec_len_(rec_len) {}

  bool FindDeleted(const IsamFileBlock& old_file) {
    int64_t size = 0;
    if (!BlockSize(old_file, size)) return false;
    const int64_t records = size / rec_len_ - 1;  // what the file holds, whatever its header says
    if (records < 1) return true;
    std::vector<int32_t> links;
    try {
      links.assign(static_cast<size_t>(records) + 1, 0);
      state_.assign(static_cast<size_t>(records) + 1, kUnknown);
    } catch (const std::bad_alloc&) {
      SetIsamError(kErrNoMemoryPass);
      return false;
    }
    ReadAhead reader(old_file, rec_len_);
    for (int64_t nr = 1; nr <= records; ++nr) {
      uint8_t word[4];
      if (!reader.Read(nr * rec_len_, 4, word)) return false;
      links[static_cast<size_t>(nr)] = LoadI32(word);
    }
    std::vector<int64_t> path;
    for (int64_t nr = 1; nr <= records; ++nr) {
      // Follows the links from nr until the chain's end, a live record, or a
      // record already settled; everything on the way then shares the answer.
      uint8_t answer = kLive;
      int64_t at = nr;
      for (;;) {
        uint8_t& here = state_[static_cast<size_t>(at)];
        if (here == kDeleted || here == kLive) {
          answer = here;
          break;
        }
        if (here == kOnPath || links[static_cast<size_t>(at)] == 0) break;  // a loop, or live
        here = kOnPath;
        path.push_back(at);
        const int32_t link = links[static_cast<size_t>(at)];
        if (link == -1) {
          answer = kDeleted;
          break;
        }
        if (link < 1 || link > records) break;
        at = link;
      }
      if (path.empty()) state_[static_cast<size_t>(nr)] = answer;
      for (int64_t on : path) state_[static_cast<size_t>(on)] = answer;
      path.clear();
    }
    return true;
  }

  // The change callback: called for records 1, 2, ... in turn.
  bool Change(std::span<uint8_t> old_rec, std::span<uint8_t> new_rec, uint16_t& len) {
    const int64_t nr = ++read_;
    if (nr < static_cast<int64_t>(state_.size()) && state_[static_cast<size_t>(nr)] == kDeleted) {
      return false;
    }
    const int32_t first_word = LoadI32(old_rec.data());
    if (first_word != 0) {
      notes_ += "Record " + std::to_string(nr) + ": first word was " + std::to_string(first_word) +
                ", but the record is not on the free chain: kept, with the word set to 0\r\n";
      StoreI32(old_rec.data(), 0);
    }
    return DropDeletedRec(old_rec, new_rec, len);
  }

  const std::string& Notes() const { return notes_; }

 private:
  static constexpr uint8_t kUnknown = 0;
  static constexpr uint8_t kOnPath = 1;
  static constexpr uint8_t kDeleted = 2;
  static constexpr uint8_t kLive = 3;

  int64_t rec_len_;
  std::vector<uint8_t> state_;
  int64_t read_ = 0;
  std::string notes_;
};

void Rebuild(const std::string& name, int rec_len, int num_keys, const IsamKeyDescr& key_descr,
             const IsamBuildKey& build_key, bool is_var) {
  if (!IsamEnterNoHandle()) return;
  std::string notes;
  if (!is_var) {
    LiveRecordFilter filter(rec_len);
    RestructureJob job{name,
                       rec_len,
                       rec_len,
                       false,
                       0,
                       [&](std::span<uint8_t> old_rec, std::span<uint8_t> new_rec, uint16_t& len) {
                         return filter.Change(old_rec, new_rec, len);
                       },
                       NoConversion,
                       nullptr,
                       true};
    job.prepare = [&](const IsamFileBlock& old_file) { return filter.FindDeleted(old_file); };
    if (!Restructure(job)) return;
    notes = filter.Notes();
  } else if (!Restructure(RestructureJob{name, rec_len, rec_len, true, 0, DropDeletedRec,
                                         NoConversion, nullptr, true})) {
    return;
  }
  bool log_written = false;
  if (num_keys == 0) {
    ClearChangedFlag(name);
    if (!IsamOK) return;
    if (!notes.empty()) {
      std::string data_name;
      std::string index_name;
      SplitName(name, data_name, index_name);
      if (!WriteDurableFile(MakeName(data_name, "MSG"), notes)) return;
    }
    DeleteFileNamed(RebuildMarkerOf(name));
    IsamClearError();
    return;
  }
  ReindexWithNotes(name, num_keys, key_descr, is_var, build_key, true, log_written, NoConversion,
                   nullptr, notes);
}

}  // namespace

void RebuildIsamFile(const std::string& name, int rec_len, int num_keys,
                     const IsamKeyDescr& key_descr, const IsamBuildKey& build_key) {
  Rebuild(name, rec_len, num_keys, key_descr, build_key, false);
}

void RebuildVarIsamFile(const std::string& name, int rec_len, int num_keys,
                        const IsamKeyDescr& key_descr, const IsamBuildKey& build_key) {
  Rebuild(name, rec_len, num_keys, key_descr, build_key, true);
}

}  // namespace quillo::engine
