#include "engine/record_cache.h"

#include <fcntl.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace quillo::engine {
namespace {

// The most bytes (and blocks) one miss reads, and the largest mean stride
// between reads (in bytes) that still counts as walking forward densely: a
// read of the largest size then brings in about five records that will be
// asked for, which pays for the larger copy. Measured on the sighting file's
// lookups. The mean is over the last few reads (each weighs a quarter, a
// backward step or one far away counts as kFarStride): one short step among
// long ones is chance, and on a file the OS does not hold a 64 KB read costs
// as much as six or seven 4 KB ones (a scarce species' records in a million).
constexpr size_t kMaxAheadBytes = 65536;
constexpr int64_t kDenseStride = 12288;
constexpr int64_t kFarStride = 262144;
constexpr int kMaxAheadBlocks = 64;
constexpr size_t kChunkBlocks = 16;
constexpr size_t kMaxCachedReadBlocks = 2;
constexpr size_t kMaxCachedReadBytes = 8192;

struct Slot {
  uint64_t file = 0;  // 0: free
  int64_t block = 0;
  size_t valid = 0;   // bytes held, from the block's start
  int32_t next = -1;  // the hash chain
  bool referenced = false;
  bool pinned = false;  // being filled
};

struct Cache {
  size_t block_bytes = kRecordCacheBlockBytes;
  int shift = 12;
  size_t blocks = kRecordCacheBlocks;
  // The blocks' bytes, in chunks of kChunkBlocks made when first used, so a
  // file that reads little costs little memory.
  std::vector<std::unique_ptr<uint8_t[]>> chunks;
  size_t allocated = 0;
  bool ready = false;
  std::vector<Slot> slots;
  std::vector<int32_t> buckets;
  int bucket_shift = 64;
  size_t hand = 0;
  size_t held = 0;
  bool allocation_failed = false;
  bool read_without_waiting = true;  // RWF_NOWAIT works on this system
  int attached = 0;
  uint64_t next_id = 1;
  RecordCacheCounters counts;

  bool Ready() {
    if (ready) return true;
    if (allocation_failed) return false;
    size_t bucket_count = 1;
    int bits = 0;
    while (bucket_count < 2 * blocks) {
      bucket_count *= 2;
      ++bits;
    }
    try {
      chunks.resize((blocks + kChunkBlocks - 1) / kChunkBlocks);
      slots.assign(blocks, Slot{});
      buckets.assign(bucket_count, -1);
    } catch (const std::bad_alloc&) {
      Free();
      allocation_failed = true;
      return false;
    }
    bucket_shift = 64 - bits;
    hand = 0;
    held = 0;
    ready = true;
    return true;
  }

  void Free() {
    ready = false;
    std::vector<std::unique_ptr<uint8_t[]>>().swap(chunks);
    allocated = 0;
    std::vector<Slot>().swap(slots);
    std::vector<int32_t>().swap(buckets);
    held = 0;
    hand = 0;
    allocation_failed = false;
  }

  size_t Bucket(uint64_t file, int64_t block) const {
    if (bucket_shift >= 64) return 0;
    uint64_t h =
        file * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(block) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return static_cast<size_t>(h >> bucket_shift);
  }

  int32_t Find(uint64_t file, int64_t block) const {
    for (int32_t s = buckets[Bucket(file, block)]; s >= 0; s = slots[static_cast<size_t>(s)].next) {
      const Slot& slot = slots[static_cast<size_t>(s)];
      if (slot.file == file && slot.block == block) return s;
    }
    return -1;
  }

  void Link(int32_t s) {
    assert(s >= 0 && static_cast<size_t>(s) < slots.size());
    assert(held < slots.size());
    Slot& slot = slots[static_cast<size_t>(s)];
    int32_t& head = buckets[Bucket(slot.file, slot.block)];
    slot.next = head;
    head = s;
    ++held;
  }

  // Takes a held slot out of the table; it becomes free.
  void Release(int32_t s) {
    Slot& slot = slots[static_cast<size_t>(s)];
    if (slot.file == 0) return;
    int32_t* link = &buckets[Bucket(slot.file, slot.block)];
    while (*link != s) {
      assert(*link >= 0);  // a held slot is on its bucket's chain
      link = &slots[static_cast<size_t>(*link)].next;
    }
    *link = slot.next;
    slot.file = 0;
    slot.valid = 0;
    slot.next = -1;
    slot.referenced = false;
    --held;
  }

  // A free slot, by the clock: a block used since the hand last passed gets
  // another round. Pinned slots (at most half) are passed over.
  int32_t Victim() {
    for (;;) {
      const auto s = static_cast<int32_t>(hand);
      Slot& slot = slots[hand];
      hand = hand + 1 == slots.size() ? 0 : hand + 1;
      if (slot.pinned) continue;
      if (slot.file == 0) return s;
      if (slot.referenced) {
        slot.referenced = false;
        continue;
      }
      Release(s);
      ++counts.evictions;
      return s;
    }
  }

  uint8_t* Bytes(int32_t s) {
    assert(s >= 0 && static_cast<size_t>(s) < slots.size());
    const auto i = static_cast<size_t>(s);
    assert(chunks[i / kChunkBlocks]);
    return chunks[i / kChunkBlocks].get() + (i % kChunkBlocks) * block_bytes;
  }

  bool HaveBytes(int32_t s) {
    std::unique_ptr<uint8_t[]>& chunk = chunks[static_cast<size_t>(s) / kChunkBlocks];
    if (chunk) return true;
    const size_t first = static_cast<size_t>(s) / kChunkBlocks * kChunkBlocks;
    const size_t bytes = (std::min(blocks, first + kChunkBlocks) - first) * block_bytes;
    chunk.reset(new (std::nothrow) uint8_t[bytes]);
    if (!chunk) return false;
    allocated += bytes;
    return true;
  }

  // Reads block (and, walking forward densely, the blocks after it that are
  // not held) from the file; existing is the slot holding it short, or -1.
  // Returns the slot now holding block, or -1 when the read failed or found
  // nothing; a failed read leaves nothing cached.
  int32_t Fill(const IsamFileBlock& file, int64_t block, int32_t existing) {
    int ahead = 1;
    if (file.cache_mean_stride >= 0 && file.cache_mean_stride <= kDenseStride) {
      ahead =
          static_cast<int>(std::clamp<size_t>(kMaxAheadBytes / block_bytes, 1, kMaxAheadBlocks));
      ahead = std::min({ahead, kMaxAheadBlocks, static_cast<int>(std::max<size_t>(1, blocks / 4))});
    }
    assert(ahead >= 1 && ahead <= kMaxAheadBlocks);
    int32_t taken[kMaxAheadBlocks];
    iovec parts[kMaxAheadBlocks];
    int count = 0;
    if (existing >= 0) Release(existing);
    for (; count < ahead; ++count) {
      int32_t s = existing;
      if (count > 0 || s < 0) {
        if (count > 0 && Find(file.cache_id, block + count) >= 0) break;
        s = Victim();
      }
      slots[static_cast<size_t>(s)].pinned = true;
      taken[count] = s;
      if (!HaveBytes(s)) {  // no memory: the file is read directly
        for (int i = 0; i <= count; ++i) slots[static_cast<size_t>(taken[i])].pinned = false;
        return -1;
      }
      parts[count].iov_base = Bytes(s);
      parts[count].iov_len = block_bytes;
    }
    const int64_t start = block << shift;
    const auto whole = static_cast<ssize_t>(static_cast<size_t>(count) * block_bytes);
    // First without waiting: the OS refuses (EAGAIN) what it would have to
    // fetch from the disk, which tells the caller the file is read cold.
    ssize_t got = -1;
    file.cache_read_waited = false;
    if (read_without_waiting) {
      do {
        got = ::preadv2(file.handle, parts, count, start, RWF_NOWAIT);
      } while (got < 0 && errno == EINTR);
      if (got < 0 && errno == EAGAIN) {
        file.cache_read_waited = true;
        ++counts.waited;
      } else if (got < 0 && (errno == EOPNOTSUPP || errno == EINVAL || errno == ENOSYS)) {
        read_without_waiting = false;  // not offered here
      }
    }
    // A short answer may be the file's end or a part the OS did not hold.
    if (got != whole) {
      do {
        got = count == 1 ? ::pread(file.handle, parts[0].iov_base, block_bytes, start)
                         : ::preadv(file.handle, parts, count, start);
      } while (got < 0 && errno == EINTR);
    }
    ++counts.reads;
    int32_t result = -1;
    for (int i = 0; i < count; ++i) {
      Slot& slot = slots[static_cast<size_t>(taken[i])];
      slot.pinned = false;
      const int64_t here = static_cast<int64_t>(i) * static_cast<int64_t>(block_bytes);
      if (got <= here) continue;  // nothing read: the slot stays free
      slot.file = file.cache_id;
      slot.block = block + i;
      slot.valid =
          static_cast<size_t>(std::min<int64_t>(got - here, static_cast<int64_t>(block_bytes)));
      slot.referenced = false;
      Link(taken[i]);
      if (i == 0) result = taken[i];
    }
    return result;
  }

  // Calls visit(slot) for every held block of file overlapping [pos, pos + len).
  template <typename Visit>
  void ForRange(uint64_t file, int64_t pos, size_t len, Visit visit) {
    if (!ready || held == 0 || len == 0) return;
    const int64_t first = pos >> shift;
    const int64_t last = (pos + static_cast<int64_t>(len) - 1) >> shift;
    if (static_cast<uint64_t>(last - first) < blocks) {
      for (int64_t b = first; b <= last; ++b) {
        int32_t s = Find(file, b);
        if (s >= 0) visit(s);
      }
      return;
    }
    for (size_t i = 0; i < slots.size(); ++i) {
      const Slot& slot = slots[i];
      if (slot.file == file && slot.block >= first && slot.block <= last) {
        visit(static_cast<int32_t>(i));
      }
    }
  }
};

// Takes the step from the previous read to one at pos into the file's mean
// stride; a file starts as if read far apart.
void NoteStride(const IsamFileBlock& block, int64_t pos) {
  if (block.cache_last_pos < 0) return;
  int64_t stride = pos - block.cache_last_pos;
  if (stride == 0) return;  // the same record again
  if (stride < 0 || stride > kFarStride) stride = kFarStride;
  const int64_t mean = block.cache_mean_stride < 0 ? kFarStride : block.cache_mean_stride;
  block.cache_mean_stride = mean + (stride - mean) / 4;
}

// Never destroyed: files still open at program end are closed by an exit
// handler that may run after the statics made later are gone.
Cache& TheCache() {
  static Cache* const cache = new Cache;
  return *cache;
}

// A file cut short by another program while it is mapped makes the copy
// from the map fault with SIGBUS. The copy runs under a guard: the fault
// jumps back out of it, and the read goes the usual way, which reports the
// short file with an error number. A SIGBUS outside a guarded copy goes to
// whatever handled it before.
thread_local sigjmp_buf* guarded_copy = nullptr;
struct sigaction previous_bus_action;

void OnBusError(int signal, siginfo_t* info, void* context) {
  if (sigjmp_buf* jump = guarded_copy) {
    guarded_copy = nullptr;
    siglongjmp(*jump, 1);
  }
  // Not ours: the previous handling takes over, and the faulting access,
  // made again on return, meets it.
  ::sigaction(SIGBUS, &previous_bus_action, nullptr);
  (void)signal;
  (void)info;
  (void)context;
}

void InstallBusGuard() {
  static const bool installed = [] {
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    // Not blocked while the handler runs, so jumping out leaves the mask as
    // it was without saving it at every copy.
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    return ::sigaction(SIGBUS, &action, &previous_bus_action) == 0;
  }();
  (void)installed;
}

// memcpy from a map; false when the file behind it was cut short.
bool CopyFromMap(void* out, const uint8_t* from, size_t len) {
  sigjmp_buf jump;
  if (sigsetjmp(jump, 0) != 0) return false;
  guarded_copy = &jump;
  std::memcpy(out, from, len);
  guarded_copy = nullptr;
  return true;
}

constexpr int kSeenShift = 12;  // pages of 4 KB

// The read-only map of one attached data file.
struct FileMap {
  uint64_t file = 0;
  uint8_t* base = nullptr;
  size_t length = 0;            // bytes of address space mapped
  size_t valid = 0;             // bytes known to lie in the file (never past length)
  bool stale = true;            // the file's length must be looked up before use
  bool failed = false;          // mapping failed: the blocks serve this file
  bool map_only = false;        // reads the map cannot serve go to the file
  uint32_t unmapped_reads = 0;  // reads before the map was made
  uint64_t map_at = 0;          // the reads after which the map is made; 0: not known yet
  // The file's pages a read or write has been through, one bit each: those
  // are in the operating system's cache, where a copy from the map is cheap.
  // A page not yet touched is read with the blocks' read-ahead instead, since
  // a fault on the map would wait for the disk one page cluster at a time.
  std::vector<uint64_t> seen;
  // Which groups of 64 pages (one word of seen) were asked about at the OS.
  std::vector<uint64_t> asked;

  bool AllSeen(uint64_t from, uint64_t to) const {
    for (uint64_t p = from >> kSeenShift; p <= (to - 1) >> kSeenShift; ++p) {
      if (p / 64 >= seen.size() || !(seen[p / 64] >> (p % 64) & 1)) return false;
    }
    return true;
  }
  void MarkSeen(uint64_t from, uint64_t to) {
    for (uint64_t p = from >> kSeenShift; p <= (to - 1) >> kSeenShift; ++p) {
      if (p / 64 >= seen.size()) return;
      seen[p / 64] |= uint64_t{1} << (p % 64);
    }
  }
};

struct Maps {
  size_t limit = 0;          // the most of one file that is mapped; 0: no maps
  uint32_t after_reads = 0;  // reads of a file before it is mapped
  std::vector<FileMap> files;
  uint64_t reads = 0;
  bool cut_short = false;  // the last read found the file shorter than its map

  FileMap* Of(uint64_t file) {
    for (FileMap& m : files) {
      if (m.file == file) return &m;
    }
    return nullptr;
  }

  static void Unmap(FileMap& m) {
    if (m.base) ::munmap(m.base, m.length);
    m.base = nullptr;
    m.length = 0;
    m.valid = 0;
    m.stale = true;
  }

  void Drop(uint64_t file) {
    for (size_t i = 0; i < files.size(); ++i) {
      if (files[i].file != file) continue;
      Unmap(files[i]);
      files[i] = files.back();
      files.pop_back();
      return;
    }
  }

  void DropAll() {
    for (FileMap& m : files) Unmap(m);
    files.clear();
  }

  size_t Mapped() const {
    size_t total = 0;
    for (const FileMap& m : files) total += m.length;
    return total;
  }

  // Looks up the file's length and maps it, with room for it to grow, when
  // the map is missing or too short. False when the file cannot be mapped.
  bool Refresh(int handle, FileMap& m) {
    struct stat st;
    if (::fstat(handle, &st) != 0 || st.st_size < 0) return false;
    const auto size = static_cast<uint64_t>(st.st_size);
    if (!m.base || (size > m.length && m.length < limit)) {
      const uint64_t page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
      uint64_t want = size + std::max<uint64_t>(size / 2, uint64_t{1} << 20);
      want = std::min<uint64_t>((want + page - 1) / page * page, limit);
      if (want == 0) return false;
      Unmap(m);
      InstallBusGuard();
      void* base = ::mmap(nullptr, static_cast<size_t>(want), PROT_READ, MAP_SHARED, handle, 0);
      if (base == MAP_FAILED) {
        m.failed = true;
        return false;
      }
      m.base = static_cast<uint8_t*>(base);
      m.length = static_cast<size_t>(want);
    }
    m.valid = static_cast<size_t>(std::min<uint64_t>(size, m.length));
    m.stale = false;
    m.seen.resize(((m.length >> kSeenShift) + 64) / 64);
    m.asked.resize((m.seen.size() + 63) / 64);
    return true;
  }

  // The pages the OS holds count as seen too, so a file opened warm is read
  // through its map from the first read on. Asked for 64 pages at a time, as
  // reads first reach them: asking for a whole large file at every opening
  // cost more than the few reads an opening makes.
  static void AskResidency(FileMap& m, uint64_t from, uint64_t to) {
    constexpr uint64_t kGroupBytes = uint64_t{64} << kSeenShift;
    static const bool pages_match = ::sysconf(_SC_PAGESIZE) == (1 << kSeenShift);
    if (!pages_match) return;
    for (uint64_t g = from / kGroupBytes; g <= (to - 1) / kGroupBytes; ++g) {
      if (g >= m.seen.size() || (m.asked[g / 64] >> (g % 64) & 1)) continue;
      m.asked[g / 64] |= uint64_t{1} << (g % 64);
      const uint64_t start = g * kGroupBytes;
      if (start >= m.valid) continue;
      const uint64_t bytes = std::min<uint64_t>(kGroupBytes, m.valid - start);
      unsigned char resident[64];
      if (::mincore(m.base + start, static_cast<size_t>(bytes), resident) != 0) continue;
      for (uint64_t p = 0; p < (bytes + (1 << kSeenShift) - 1) >> kSeenShift; ++p) {
        if (resident[p] & 1) m.seen[g] |= uint64_t{1} << p;
      }
    }
  }

  // Whether the file has been read often enough for its map to pay. Each
  // 4 KB page first touched through a map costs a page fault, which on a
  // virtual machine costs as much as tens of reads: reads spread thinly over
  // a large file (one lookup of a scarce species in a million records)
  // cost several times more through a map than with the read cache. So a
  // file waits for `after_reads` reads and, when it is larger, one read for
  // every kPagesPerRead of its pages.
  bool TimeToMap(const IsamFileBlock& block, FileMap& m) {
    constexpr uint64_t kPagesPerRead = 4;
    if (after_reads == 0) return true;
    ++m.unmapped_reads;
    if (m.unmapped_reads <= after_reads) return false;
    if (m.map_at == 0) {
      struct stat st;
      const uint64_t size =
          ::fstat(block.handle, &st) == 0 && st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
      m.map_at = std::max<uint64_t>(after_reads, (size >> kSeenShift) / kPagesPerRead);
    }
    return m.unmapped_reads > m.map_at;
  }

  FileMap* Entry(const IsamFileBlock& block) {
    FileMap* m = Of(block.cache_id);
    if (!m) {
      files.emplace_back();
      m = &files.back();
      m->file = block.cache_id;
    }
    return m;
  }

  // The whole range from the file's map, or false (the blocks try next).
  bool Read(const IsamFileBlock& block, int64_t pos, size_t len, void* buf) {
    if (limit == 0) return false;
    FileMap* m = Entry(block);
    if (m->failed) return false;
    // An opening that reads a few pages and records (an add, one lookup)
    // costs less without a map than with making and dropping one.
    if (!m->base && !TimeToMap(block, *m)) return false;
    const uint64_t end = static_cast<uint64_t>(pos) + len;
    if (end > m->valid) {
      // Past the known end: look again only when the length is unknown or
      // the file has grown past a map that may still grow.
      if (!m->stale && (end <= m->length || m->length >= limit)) return false;
      if (!Refresh(block.handle, *m) || end > m->valid) return false;
    }
    if (!m->AllSeen(static_cast<uint64_t>(pos), end)) {
      AskResidency(*m, static_cast<uint64_t>(pos), end);
      if (!m->AllSeen(static_cast<uint64_t>(pos), end)) return false;
    }
    if (!CopyFromMap(buf, m->base + pos, len)) {
      // The file shrank under the map: the map goes, and the read takes the
      // usual way, which finds the file's real end.
      Unmap(*m);
      cut_short = true;
      return false;
    }
    ++reads;
    return true;
  }

  // For a file read through its map only: the range straight from the file,
  // its pages then counting as seen. False on any failure; the caller reads
  // again and reports the failure as it always has.
  bool ReadThrough(const IsamFileBlock& block, int64_t pos, size_t len, void* buf) {
    size_t done = 0;
    auto* bytes = static_cast<uint8_t*>(buf);
    while (done < len) {
      const ssize_t n =
          ::pread(block.handle, bytes + done, len - done, pos + static_cast<int64_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    Seen(block, pos, len);
    return true;
  }

  bool MapOnly(const IsamFileBlock& block) {
    const FileMap* m = Of(block.cache_id);
    return m && m->map_only;
  }

  // After the blocks served a read or a write reached the file.
  void Seen(const IsamFileBlock& block, int64_t pos, size_t len) {
    if (limit == 0 || len == 0) return;
    if (FileMap* m = Of(block.cache_id)) {
      m->MarkSeen(static_cast<uint64_t>(pos), static_cast<uint64_t>(pos) + len);
    }
  }
};

Maps& TheMaps() {
  static Maps* const maps = new Maps;
  return *maps;
}

}  // namespace

void AttachRecordCache(IsamFileBlock& block) {
  if (block.cache_id != 0) return;
  Cache& c = TheCache();
  block.cache_id = c.next_id++;
  block.cache_last_pos = -1;
  block.cache_mean_stride = -1;
  ++c.attached;
}

void AttachFileMap(IsamFileBlock& block) {
  if (block.cache_id != 0 || TheMaps().limit == 0) return;
  AttachRecordCache(block);
  TheMaps().Entry(block)->map_only = true;
}

void DetachRecordCache(IsamFileBlock& block) {
  if (block.cache_id == 0) return;
  Cache& c = TheCache();
  CacheForgetFile(block);
  TheMaps().Drop(block.cache_id);
  block.cache_id = 0;
  if (--c.attached <= 0) {
    c.attached = 0;
    c.Free();
  }
}

bool ReadCached(const IsamFileBlock& block, int64_t pos, size_t len, void* buf) {
  if (pos < 0 || len == 0 || block.handle < 0) return false;
  if (static_cast<uint64_t>(pos) >
      static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) - len) {
    return false;
  }
  if (TheMaps().Read(block, pos, len, buf)) return true;
  if (TheMaps().cut_short) {
    // Blocks held from before the cut may show bytes the file no longer has.
    TheMaps().cut_short = false;
    CacheForgetFile(block);
  }
  if (TheMaps().MapOnly(block)) return TheMaps().ReadThrough(block, pos, len, buf);
  Cache& c = TheCache();
  // The cache is for records; a read over more than a few blocks (a long
  // record, a maintenance pass) is one system call either way, and going
  // through the cache would only break it into many and push out the blocks
  // that are worth keeping.
  if (len > std::max(kMaxCachedReadBlocks * c.block_bytes, kMaxCachedReadBytes)) return false;
  if (!c.Ready()) return false;
  NoteStride(block, pos);
  auto* out = static_cast<uint8_t*>(buf);
  const int64_t end = pos + static_cast<int64_t>(len);
  for (int64_t at = pos; at < end;) {
    const int64_t b = at >> c.shift;
    const size_t offset = static_cast<size_t>(at - (b << c.shift));
    const size_t want = static_cast<size_t>(
        std::min<int64_t>(end - at, static_cast<int64_t>(c.block_bytes - offset)));
    int32_t s = c.Find(block.cache_id, b);
    if (s >= 0 && c.slots[static_cast<size_t>(s)].valid >= offset + want) {
      c.slots[static_cast<size_t>(s)].referenced = true;
      ++c.counts.hits;
    } else {
      s = c.Fill(block, b, s);
      if (s < 0 || c.slots[static_cast<size_t>(s)].valid < offset + want) {
        block.cache_last_pos = pos;
        return false;
      }
    }
    std::memcpy(out, c.Bytes(s) + offset, want);
    out += want;
    at += static_cast<int64_t>(want);
  }
  block.cache_last_pos = pos;
  TheMaps().Seen(block, pos, len);
  return true;
}

void AskRecordsAhead(const IsamFileBlock& block, const int64_t* positions, size_t count,
                     size_t len) {
  if (block.handle < 0 || count == 0 || len == 0) return;
  constexpr size_t kMostAsked = 256;
  int64_t sorted[kMostAsked];
  count = std::min(count, kMostAsked);
  std::copy(positions, positions + count, sorted);
  std::sort(sorted, sorted + count);
  TheCache().counts.asked_ahead += count;
  // Records on the same or neighbouring 4 KB pages go in one request.
  constexpr int64_t kPage = int64_t{1} << kSeenShift;
  const auto length = static_cast<int64_t>(len);
  for (size_t i = 0; i < count;) {
    const int64_t from = sorted[i];
    int64_t to = from + length;
    for (++i; i < count && sorted[i] < (to + kPage) / kPage * kPage; ++i) {
      to = std::max(to, sorted[i] + length);
    }
    if (from < 0) continue;
    ::posix_fadvise(block.handle, from, to - from, POSIX_FADV_WILLNEED);
  }
}

void CacheWritten(const IsamFileBlock& block, int64_t pos, size_t len, const void* buf) {
  // The map shows the written bytes already; the file is at least this long.
  if (FileMap* m = TheMaps().Of(block.cache_id); m && !m->stale) {
    m->valid = std::max(m->valid, static_cast<size_t>(std::min<uint64_t>(
                                      static_cast<uint64_t>(pos) + len, m->length)));
  }
  TheMaps().Seen(block, pos, len);
  Cache& c = TheCache();
  const auto* in = static_cast<const uint8_t*>(buf);
  const int64_t end = pos + static_cast<int64_t>(len);
  c.ForRange(block.cache_id, pos, len, [&](int32_t s) {
    Slot& slot = c.slots[static_cast<size_t>(s)];
    const int64_t start = slot.block << c.shift;
    const int64_t from = std::max(pos, start);
    const int64_t to = std::min(end, start + static_cast<int64_t>(c.block_bytes));
    const auto offset = static_cast<size_t>(from - start);
    // Bytes past a gap after the held ones would leave a hole of unknown
    // bytes; the held part stays as it is (the write did not touch it).
    if (offset > slot.valid) return;
    std::memcpy(c.Bytes(s) + offset, in + (from - pos), static_cast<size_t>(to - from));
    slot.valid = std::max(slot.valid, static_cast<size_t>(to - start));
  });
}

void CacheForgetRange(const IsamFileBlock& block, int64_t pos, size_t len) {
  Cache& c = TheCache();
  c.ForRange(block.cache_id, pos, len, [&](int32_t s) { c.Release(s); });
}

void CacheTruncated(const IsamFileBlock& block, int64_t size) {
  if (FileMap* m = TheMaps().Of(block.cache_id)) {
    m->valid = std::min(m->valid, static_cast<size_t>(std::max<int64_t>(size, 0)));
  }
  Cache& c = TheCache();
  if (!c.ready) return;
  for (size_t i = 0; i < c.slots.size(); ++i) {
    Slot& slot = c.slots[i];
    if (slot.file != block.cache_id) continue;
    const int64_t start = slot.block << c.shift;
    if (start >= size) {
      c.Release(static_cast<int32_t>(i));
    } else if (start + static_cast<int64_t>(slot.valid) > size) {
      slot.valid = static_cast<size_t>(size - start);
    }
  }
}

void CacheForgetFile(const IsamFileBlock& block) {
  if (block.cache_id == 0) return;
  Cache& c = TheCache();
  block.cache_last_pos = -1;
  block.cache_mean_stride = -1;
  // The file may be cut short next: its length is looked up again first.
  if (FileMap* m = TheMaps().Of(block.cache_id)) {
    m->valid = 0;
    m->stale = true;
  }
  if (!c.ready) return;
  for (size_t i = 0; i < c.slots.size(); ++i) {
    if (c.slots[i].file == block.cache_id) c.Release(static_cast<int32_t>(i));
  }
}

void FreeRecordCache() {
  TheCache().Free();
  TheMaps().DropAll();
}

void StartRecordCache(size_t block_bytes, size_t blocks, size_t map_bytes,
                      uint32_t map_after_reads) {
  Cache& c = TheCache();
  c.Free();
  TheMaps().DropAll();
  TheMaps().limit = map_bytes;
  TheMaps().after_reads = map_after_reads;
  int shift = 4;
  while ((size_t{1} << shift) < block_bytes) ++shift;
  c.shift = shift;
  c.block_bytes = size_t{1} << shift;
  c.blocks = std::max<size_t>(1, blocks);
}

RecordCacheCounters RecordCacheCounts() {
  Cache& c = TheCache();
  RecordCacheCounters counts = c.counts;
  counts.held = c.held;
  counts.memory = c.allocated;
  counts.mapped_reads = TheMaps().reads;
  counts.mapped = TheMaps().Mapped();
  return counts;
}

}  // namespace quillo::engine
