#pragma once
// Bulk adds on the sighting file's kept-open path for callers that make
// their records one at a time (the data-set builder, the stream and handheld
// imports, the lift of an old data set): the records are gathered and stored
// a block of about 64 KB at a time (one write for the records, then their
// keys), and the caller hears after each block which records are stored.
//
// The crash rule holds per block: the data file is flagged changed from the
// first add, so a process killed before CloseSF leaves a file that the next
// opening rebuilds from its records, and every record the caller was told is
// stored is among them. Records still gathered when the process dies may or
// may not be there; the caller was never told about them.
//
// Interactive entry stores one record per call (AddSightingRecord); a caller
// that must see a record stored before it goes on calls Flush after Add.
#include <cstdint>
#include <functional>
#include <vector>

#include "core/files/sighting_file.h"

namespace quillo {

class SightingBlockAdder {
 public:
  struct Hooks {
    // The record is stored with its three keys under `ref_nr`; `tag` is the
    // caller's own number for it, as given to Add. Called in the order the
    // records were added, after the block that holds them.
    std::function<void(int64_t tag, int32_t ref_nr, const SightingRecType& record)> stored;
    // The record was refused, nothing of it is in the file, and the sighting
    // file has shown why. Return true to go on with the records after it,
    // false to stop: they are dropped (neither stored nor reported) and Add
    // refuses from then on. No hook: go on.
    std::function<bool(int64_t tag, const SightingRecType& record)> refused;
  };

  // `file` has been opened with BeginSightingAdds and stays open until the
  // adder has been flushed for the last time.
  SightingBlockAdder(SightingFile& file, Hooks hooks);
  // Records still gathered are dropped, not stored: call Flush before CloseSF.
  ~SightingBlockAdder() = default;
  SightingBlockAdder(const SightingBlockAdder&) = delete;
  SightingBlockAdder& operator=(const SightingBlockAdder&) = delete;

  // Gathers the record; a full block is stored at once. False once the
  // adder has stopped (the record is then dropped).
  bool Add(const SightingRecType& record, int64_t tag);
  // Stores whatever is gathered. False once the adder has stopped.
  bool Flush();
  bool Stopped() const { return stopped_; }
  size_t Gathered() const { return records_.size(); }

 private:
  SightingFile& file_;
  Hooks hooks_;
  std::vector<SightingRecType> records_;
  std::vector<int64_t> tags_;
  std::vector<int32_t> ref_nrs_;
  bool stopped_ = false;
};

}  // namespace quillo
