#pragma once
// Inside the engine: sorting the entries of the reindex pass within a fixed
// memory budget. Items are byte strings of one length per sorter, ordered by
// their bytes (memcmp). A sorter whose items outgrow its budget writes sorted
// runs to a temporary file and merges them when read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/file_block.h"

namespace quillo::engine {

// An unnamed temporary file in a given folder, shared by the sorters of one
// pass, created at the first run written and gone when closed.
class SortSpill {
 public:
  explicit SortSpill(std::string folder) : folder_(std::move(folder)) {}
  ~SortSpill();
  SortSpill(const SortSpill&) = delete;
  SortSpill& operator=(const SortSpill&) = delete;

  // Appends len bytes; pos receives where they went.
  bool Append(const uint8_t* bytes, size_t len, int64_t& pos);
  bool Read(int64_t pos, size_t len, uint8_t* out);

 private:
  bool Open();
  std::string folder_;
  IsamFileBlock block_;
  int64_t end_ = 0;
};

class EntrySorter {
 public:
  // budget: the bytes of items the sorter may hold in memory
  // while items come in; merge_budget: the bytes its run buffers may take
  // while it is read.
  EntrySorter(size_t item_len, size_t budget, size_t merge_budget, SortSpill& spill);
  EntrySorter(const EntrySorter&) = delete;
  EntrySorter& operator=(const EntrySorter&) = delete;
  EntrySorter(EntrySorter&&) = default;

  // Copies item_len bytes. 10411 when not even a small buffer can be had.
  bool Add(const uint8_t* item);
  // No more items: sorts what is held, and when runs were written, writes the
  // rest as a run too and merges runs until one merge can read them all.
  bool Finish();
  int64_t Count() const { return count_; }

  // Reading in order, from the start; may be started again to read once more.
  bool StartReading();
  // item becomes nullptr after the last one. The pointer stays valid until
  // the next call.
  bool Next(const uint8_t*& item);
  // Frees the memory held.
  void Release();

 private:
  struct Run {
    int64_t pos = 0;
    int64_t count = 0;
  };
  struct Cursor {
    Run run;
    int64_t taken = 0;  // items of the run read into the buffer so far
    std::vector<uint8_t> buffer;
    size_t held = 0;  // items in the buffer
    size_t at = 0;    // next item in the buffer
  };

  bool Grow();
  void SortHeld();
  bool SpillHeld();
  bool MergeRuns(size_t first, size_t count, Run& out);
  size_t FanIn() const;
  bool OpenCursors(size_t first, size_t count);
  bool Fill(Cursor& c);
  bool Pop(const uint8_t*& item);

  size_t item_len_;
  size_t budget_;
  size_t merge_budget_;
  SortSpill& spill_;
  std::vector<uint8_t> arena_;
  size_t capacity_ = 0;  // items the arena holds
  size_t held_ = 0;
  int64_t count_ = 0;
  std::vector<Run> runs_;
  // Reading.
  size_t next_held_ = 0;
  std::vector<Cursor> cursors_;
  std::vector<uint32_t> heap_;
  bool pending_pop_ = false;
};

}  // namespace quillo::engine
