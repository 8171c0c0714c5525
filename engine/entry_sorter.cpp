/*
 * Sorts fixed-length items by their raw bytes, spilling to a temporary file when memory runs
 * short. Add gathers items in an arena that grows up to the budget; when the arena is full, its
 * items are sorted and appended to the SortSpill as a run. Finish either sorts the arena in place
 * or merges runs in groups until at most FanIn remain. StartReading must come next, then Next
 * gives the items in byte order until it returns nullptr, either from the arena or through a heap
 * merge of the runs. Release frees the memory.
 */
#include "engine/entry_sorter.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "engine/engine_state.h"
#include "engine/isam_errors.h"
#include "engine/os_error_map.h"

namespace quillo::engine {
namespace {

// Arena sizes counted in items: the first arena holds 256 items, and no budget shrinks it below
// 16. Merges join at most 64 runs at once, and a merge writes its output in 64 KiB chunks.
constexpr size_t kFirstItems = 256;
constexpr size_t kMinItems = 16;
constexpr size_t kMaxFanIn = 64;
constexpr size_t kOutBytes = 65536;

bool NoMemory() {
  SetIsamError(kErrNoMemoryPass);
  return false;
}

template <typename T>
bool Allocate(std::vector<T>& v, size_t n) {
  try {
    v.resize(n);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

// The spill file has no name once it is open, so closing it frees its space.
SortSpill::~SortSpill() {
  if (block_.handle >= 0) ::close(block_.handle);
}

bool SortSpill::Open() {
  const std::string folder = folder_.empty() ? std::string(".") : folder_;
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {
    // File systems without unnamed files: a named one, unlinked at once.
    std::string name = folder + "/QuilloSortXXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.c_str());
  }
  if (fd < 0) {
    LastIoFunction = static_cast<uint16_t>(FileOp::kOpen);
    LastIoError = errno;
    SetIsamError(EngineErrorFor(FileStep::kCreate, LastIoError, folder + "/"));
    SaveFirstOsError();
    return false;
  }
  block_.handle = fd;
  block_.name = folder;
  return true;
}

// The file is opened on the first append; each append goes at end_, and pos receives where it
// starts.
bool SortSpill::Append(const uint8_t* bytes, size_t len, int64_t& pos) {
  if (block_.handle < 0 && !Open()) return false;
  if (!WriteAt(block_, end_, len, bytes)) return false;
  pos = end_;
  end_ += static_cast<int64_t>(len);
  return true;
}

bool SortSpill::Read(int64_t pos, size_t len, uint8_t* out) {
  return ReadAt(block_, pos, len, out);
}

EntrySorter::EntrySorter(size_t item_len, size_t budget, size_t merge_budget, SortSpill& spill)
    : item_len_(item_len), budget_(budget), merge_budget_(merge_budget), spill_(spill) {}

// The arena doubles from 256 items up to the budget. For example, with a 1 MiB budget and 20-byte
// items, the limit is 52428, so the capacity goes 256, 512, … 32768, 52428, and then Grow refuses.
// A failed resize also gives false, so Add spills instead.
bool EntrySorter::Grow() {
  const size_t most = std::max(kMinItems, budget_ / item_len_);
  if (capacity_ >= most) return false;
  const size_t want = std::min(most, std::max(kFirstItems, capacity_ * 2));
  if (!Allocate(arena_, want * item_len_)) return false;
  capacity_ = want;
  return true;
}

bool EntrySorter::Add(const uint8_t* item) {
  // Once the arena cannot grow, its held items become a sorted run and the arena is refilled from
  // the start; an empty arena that cannot grow is out of memory.
  if (held_ == capacity_ && !Grow()) {
    if (held_ == 0) return NoMemory();
    if (!SpillHeld()) return false;
  }
  std::memcpy(arena_.data() + held_ * item_len_, item, item_len_);
  ++held_;
  ++count_;
  return true;
}

// Exchanges two items eight bytes at a time: items are short (a key and a
// record number), and a call to memcpy per move cost more than the move.
static inline void SwapBytes(uint8_t* a, uint8_t* b, size_t len) {
  size_t i = 0;
  for (; i + 8 <= len; i += 8) {
    uint64_t x;
    uint64_t y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    std::memcpy(a + i, &y, 8);
    std::memcpy(b + i, &x, 8);
  }
  for (; i < len; ++i) std::swap(a[i], b[i]);
}

// Sorts n items of len bytes in place by their bytes: a radix sort on one
// byte at a time from the first (each bucket sorted on by the next byte),
// with insertion sort for small buckets.
static void SortItems(uint8_t* base, size_t n, size_t len) {
  struct Part {
    size_t first;
    size_t count;
    size_t depth;
  };
  std::vector<Part> todo;
  todo.push_back({0, n, 0});
  uint8_t held[256];
  std::array<size_t, 256> count{};
  std::array<size_t, 256> next{};
  std::array<size_t, 256> end{};
  while (!todo.empty()) {
    Part part = todo.back();
    todo.pop_back();
    uint8_t* items = base + part.first * len;
    // Every byte has been compared, so the items of this part are equal.
    if (part.depth >= len) continue;  // equal items
    if (part.count < 24) {
      const size_t rest = len - part.depth;
      for (size_t i = 1; i < part.count; ++i) {
        std::memcpy(held, items + i * len, len);
        size_t j = i;
        // Items in one part share their bytes before depth, so only the rest is compared.
        for (;
             j > 0 && std::memcmp(items + (j - 1) * len + part.depth, held + part.depth, rest) > 0;
             --j) {
        }
        if (j == i) continue;
        std::memmove(items + (j + 1) * len, items + j * len, (i - j) * len);
        std::memcpy(items + j * len, held, len);
      }
      continue;
    }
    // Bucket bounds from the byte counts: with 3 items whose byte is 'a' and 2 whose byte is 'b',
    // 'a' spans 0 to 3 and 'b' spans 3 to 5.
    count.fill(0);
    for (size_t i = 0; i < part.count; ++i) ++count[items[i * len + part.depth]];
    size_t at = 0;
    for (size_t b = 0; b < 256; ++b) {
      next[b] = at;
      at += count[b];
      end[b] = at;
    }
    for (size_t b = 0; b < 256; ++b) {
      // Each swap puts one item into its own bucket for good, so every bucket fills in place
      // without a second buffer.
      while (next[b] < end[b]) {
        uint8_t* item = items + next[b] * len;
        const uint8_t c = item[part.depth];
        if (c == b) {
          ++next[b];
          continue;
        }
        SwapBytes(items + next[c]++ * len, item, len);
      }
    }
    for (size_t b = 0; b < 256; ++b) {
      // next[b] has reached end[b] here, so the bucket starts at end[b] - count[b]; a bucket of
      // one item needs no more sorting.
      if (count[b] > 1) todo.push_back({part.first + end[b] - count[b], count[b], part.depth + 1});
    }
  }
}

void EntrySorter::SortHeld() {
  SortItems(arena_.data(), held_, item_len_);
}

bool EntrySorter::SpillHeld() {
  SortHeld();
  Run run;
  run.count = static_cast<int64_t>(held_);
  if (!spill_.Append(arena_.data(), held_ * item_len_, run.pos)) return false;
  runs_.push_back(run);
  held_ = 0;
  return true;
}

// For example, a 1 MiB merge budget with 32-byte items gives 2048, clamped to 64. Unless the clamp
// raises the value, each cursor then gets at least 16 items of buffer.
size_t EntrySorter::FanIn() const {
  return std::clamp<size_t>(merge_budget_ / (item_len_ * 16), 2, kMaxFanIn);
}

bool EntrySorter::Finish() {
  if (runs_.empty()) {
    SortHeld();
    return true;
  }
  if (held_ > 0 && !SpillHeld()) return false;
  arena_ = {};
  capacity_ = 0;
  const size_t fan_in = FanIn();
  // Each group of fan_in runs becomes one run, and a group of a single run is carried over as it
  // is. For example, 150 runs with a fan-in of 64 form groups of 64, 64 and 22, leaving 3 runs.
  // Merged output is appended to the spill, after the runs it was read from.
  while (runs_.size() > fan_in) {
    std::vector<Run> merged;
    for (size_t first = 0; first < runs_.size(); first += fan_in) {
      const size_t n = std::min(fan_in, runs_.size() - first);
      Run out = runs_[first];
      if (n > 1 && !MergeRuns(first, n, out)) return false;
      merged.push_back(out);
    }
    runs_ = std::move(merged);
  }
  cursors_ = {};
  return true;
}

bool EntrySorter::OpenCursors(size_t first, size_t count) {
  cursors_.clear();
  heap_.clear();
  pending_pop_ = false;
  try {
    cursors_.resize(count);
    heap_.reserve(count);
  } catch (const std::bad_alloc&) {
    return NoMemory();
  }
  // The merge budget is split evenly over the cursors, and no buffer is larger than its run.
  const size_t per_cursor = std::max<size_t>(1, merge_budget_ / (count * item_len_));
  for (size_t i = 0; i < count; ++i) {
    Cursor& c = cursors_[i];
    c.run = runs_[first + i];
    const size_t items = static_cast<size_t>(
        std::min<int64_t>(static_cast<int64_t>(per_cursor), std::max<int64_t>(1, c.run.count)));
    if (!Allocate(c.buffer, items * item_len_)) return NoMemory();
    if (!Fill(c)) return false;
    if (c.held > 0) heap_.push_back(static_cast<uint32_t>(i));
  }
  // The comparison is reversed so that the heap keeps the cursor holding the smallest item on top.
  const auto later = [this](uint32_t a, uint32_t b) {
    const Cursor& x = cursors_[a];
    const Cursor& y = cursors_[b];
    return std::memcmp(x.buffer.data() + x.at * item_len_, y.buffer.data() + y.at * item_len_,
                       item_len_) > 0;
  };
  std::make_heap(heap_.begin(), heap_.end(), later);
  return true;
}

bool EntrySorter::Fill(Cursor& c) {
  const int64_t left = c.run.count - c.taken;
  const size_t n = static_cast<size_t>(
      std::min<int64_t>(left, static_cast<int64_t>(c.buffer.size() / item_len_)));
  // held 0 means the run is used up.
  c.held = n;
  c.at = 0;
  if (n == 0) return true;
  if (!spill_.Read(c.run.pos + c.taken * static_cast<int64_t>(item_len_), n * item_len_,
                   c.buffer.data())) {
    return false;
  }
  c.taken += static_cast<int64_t>(n);
  return true;
}

bool EntrySorter::Pop(const uint8_t*& item) {
  const auto later = [this](uint32_t a, uint32_t b) {
    const Cursor& x = cursors_[a];
    const Cursor& y = cursors_[b];
    return std::memcmp(x.buffer.data() + x.at * item_len_, y.buffer.data() + y.at * item_len_,
                       item_len_) > 0;
  };
  // The item handed out by the last Pop still lies in its cursor's buffer, so the cursor is
  // advanced and possibly refilled only now, once the caller is done with that item.
  if (pending_pop_) {
    pending_pop_ = false;
    std::pop_heap(heap_.begin(), heap_.end(), later);
    Cursor& c = cursors_[heap_.back()];
    if (++c.at == c.held && !Fill(c)) return false;
    if (c.held == 0) {
      heap_.pop_back();
    } else {
      std::push_heap(heap_.begin(), heap_.end(), later);
    }
  }
  // nullptr marks the end of all runs.
  if (heap_.empty()) {
    item = nullptr;
    return true;
  }
  const Cursor& top = cursors_[heap_.front()];
  item = top.buffer.data() + top.at * item_len_;
  pending_pop_ = true;
  return true;
}

bool EntrySorter::MergeRuns(size_t first, size_t count, Run& out) {
  if (!OpenCursors(first, count)) return false;
  std::vector<uint8_t> chunk;
  const size_t per_chunk = std::max<size_t>(1, kOutBytes / item_len_);
  if (!Allocate(chunk, per_chunk * item_len_)) return NoMemory();
  out.count = 0;
  bool placed = false;
  size_t n = 0;
  const auto flush = [&]() {
    int64_t pos = 0;
    if (!spill_.Append(chunk.data(), n * item_len_, pos)) return false;
    // Only flush appends during the merge, so the chunks lie end to end and the run starts at the
    // first chunk's position.
    if (!placed) out.pos = pos;
    placed = true;
    n = 0;
    return true;
  };
  for (;;) {
    const uint8_t* item = nullptr;
    if (!Pop(item)) return false;
    if (item == nullptr) break;
    std::memcpy(chunk.data() + n * item_len_, item, item_len_);
    ++out.count;
    if (++n == per_chunk && !flush()) return false;
  }
  if (n > 0 && !flush()) return false;
  cursors_.clear();
  heap_.clear();
  return true;
}

bool EntrySorter::StartReading() {
  next_held_ = 0;
  // Without runs, Finish has already sorted the arena, and Next reads it in place.
  if (runs_.empty()) return true;
  return OpenCursors(0, runs_.size());
}

bool EntrySorter::Next(const uint8_t*& item) {
  if (runs_.empty()) {
    item = next_held_ < held_ ? arena_.data() + next_held_++ * item_len_ : nullptr;
    return true;
  }
  return Pop(item);
}

// The spill file stays open; SortSpill owns it.
void EntrySorter::Release() {
  arena_ = {};
  capacity_ = 0;
  held_ = 0;
  cursors_ = {};
  heap_ = {};
  runs_.clear();
  count_ = 0;
}

}  // namespace quillo::engine
