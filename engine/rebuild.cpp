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
// First the candidates: records whose links lead, through records that are
// not live, to the end of a chain. A record whose first word leads to a live
// record, past the file or round in a loop is live (its keys are in the
// indexes): it is kept, with the word set back to 0 and a line in the log.
//
// A first word damaged to -1 or to a deleted record's number also leads to
// the end of a chain, so the candidates may form several chains that end
// apart or join. The free chain is one of them: the one starting at the
// header's head when the file was closed properly; else (a killed program
// never wrote its header back) the longest one, through the header's head
// when that is still a candidate. When two are equally long, only what they
// share counts as deleted. Every other candidate is kept as a live record:
// a deleted record kept by mistake can be deleted again, a sighting dropped
// by mistake is gone. Each dropped record is named in the log too.
class LiveRecordFilter {
 public:
  explicit LiveRecordFilter(int rec_len) : rec_len_(rec_len) {}

  bool FindDeleted(const IsamFileBlock& old_file) {
    int64_t size = 0;
    if (!BlockSize(old_file, size)) return false;
    const int64_t records = size / rec_len_ - 1;  // what the file holds, whatever its header says
    if (records < 1) return true;
    uint8_t header[kDataHeaderSize] = {};
    if (!ReadAt(old_file, 0, sizeof header, header)) return false;
    const int32_t header_head = LoadI32(header);
    const bool closed_properly = header[kChangedFlagOffset] == 0;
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
    try {
      KeepAllButTheFreeChain(links, records, header_head, closed_properly);
    } catch (const std::bad_alloc&) {
      SetIsamError(kErrNoMemoryPass);
      return false;
    }
    return true;
  }

  // The change callback: called for records 1, 2, ... in turn.
  bool Change(std::span<uint8_t> old_rec, std::span<uint8_t> new_rec, uint16_t& len) {
    const int64_t nr = ++read_;
    const int32_t first_word = LoadI32(old_rec.data());
    if (nr < static_cast<int64_t>(state_.size()) && state_[static_cast<size_t>(nr)] == kDeleted) {
      notes_ += "Record " + std::to_string(nr) + ": " + kLogDeletedDropped + "\r\n";
      return false;
    }
    if (first_word != 0) {
      notes_ += "Record " + std::to_string(nr) + ": first word was " + std::to_string(first_word) +
                ", but the record " + kLogDamagedWordKept + ", with the word set to 0\r\n";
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

  bool Candidate(int64_t nr, int64_t records) const {
    return nr >= 1 && nr <= records && state_[static_cast<size_t>(nr)] == kDeleted;
  }

  // Of the candidates, only the free chain stays deleted (see above).
  void KeepAllButTheFreeChain(const std::vector<int32_t>& links, int64_t records,
                              int32_t header_head, bool closed_properly) {
    const size_t n = static_cast<size_t>(records) + 1;
    // The candidates form trees whose roots end a chain: each has one link,
    // to -1 or to another candidate. Heads have no candidate linking to them.
    std::vector<int32_t> incoming(n, 0);
    for (int64_t nr = 1; nr <= records; ++nr) {
      if (Candidate(nr, records) && links[static_cast<size_t>(nr)] != -1) {
        ++incoming[static_cast<size_t>(links[static_cast<size_t>(nr)])];
      }
    }
    // Heads first, each record after every record linking to it.
    std::vector<int32_t> order;
    for (int64_t nr = 1; nr <= records; ++nr) {
      if (Candidate(nr, records) && incoming[static_cast<size_t>(nr)] == 0) {
        order.push_back(static_cast<int32_t>(nr));
      }
    }
    if (order.empty()) return;
    std::vector<int32_t> pending = incoming;
    for (size_t i = 0; i < order.size(); ++i) {
      const int32_t link = links[static_cast<size_t>(order[i])];
      if (link != -1 && --pending[static_cast<size_t>(link)] == 0) order.push_back(link);
    }
    // From each record to the chain's end: its length, and whether the
    // header's head lies on the way.
    const bool head_is_candidate = Candidate(header_head, records);
    std::vector<int32_t> length(n, 0);
    std::vector<uint8_t> through_head(n, 0);
    for (size_t i = order.size(); i-- > 0;) {
      const auto nr = static_cast<size_t>(order[i]);
      const int32_t link = links[nr];
      length[nr] = link == -1 ? 1 : length[static_cast<size_t>(link)] + 1;
      through_head[nr] = (head_is_candidate && order[i] == header_head) ||
                         (link != -1 && through_head[static_cast<size_t>(link)]);
    }
    std::vector<int32_t> starts;
    if (closed_properly && (header_head == -1 || head_is_candidate)) {
      if (head_is_candidate) starts.push_back(header_head);
    } else {
      int32_t longest = 0;
      for (int32_t nr : order) {
        const auto at = static_cast<size_t>(nr);
        if (incoming[at] != 0 || (head_is_candidate && !through_head[at])) continue;
        if (length[at] > longest) {
          longest = length[at];
          starts.clear();
        }
        if (length[at] == longest) starts.push_back(nr);
      }
    }
    // How many of the chosen starts reach each record: the free chain is
    // what all of them reach.
    std::vector<int32_t> reached(n, 0);
    for (int32_t nr : starts) reached[static_cast<size_t>(nr)] = 1;
    for (int32_t nr : order) {
      const int32_t link = links[static_cast<size_t>(nr)];
      if (link != -1) reached[static_cast<size_t>(link)] += reached[static_cast<size_t>(nr)];
    }
    const auto all = static_cast<int32_t>(starts.size());
    for (int32_t nr : order) {
      if (all == 0 || reached[static_cast<size_t>(nr)] != all)
        state_[static_cast<size_t>(nr)] = kLive;
    }
  }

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
