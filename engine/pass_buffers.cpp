/*
 * Buffers for passes over a whole file, where records are numbered from 1 and record n starts at
 * byte n × rec_len. ReadAhead serves reads from one block of records filled by a single pread
 * call, moving forward block by block, and falls back to ReadAt for anything outside it. Appender
 * gathers records for a data file that starts empty and writes them a block at a time, advancing
 * the file's last record only after each write succeeds. AppendVar splits a long record into
 * chained sections through Append, and ReadNextVarRecord follows such a chain back through a
 * ReadAhead.
 */
#include "engine/pass_buffers.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "engine/byte_order.h"
#include "engine/data_file.h"
#include "engine/engine_state.h"
#include "engine/isam_errors.h"
#include "engine/var_records.h"

namespace quillo::engine {
namespace {

constexpr int64_t kBlockBytes = 131072;
constexpr int kMaxBufferedRecLen = 16384;

// A block of up to 128 KB of whole records; when memory runs short about 1 KB
// less at a time, and no block at all below 2 records.
int64_t AllocateBlock(std::vector<uint8_t>& block, int64_t rec_len) {
  // For rec_len 100 this tries 1310 records first, then 11 fewer (about 1100 bytes) on each
  // failure, and gives up below 2.
  for (int64_t records = kBlockBytes / rec_len; records >= 2; records -= 1023 / rec_len + 1) {
    try {
      block.assign(static_cast<size_t>(records * rec_len), 0);
      return records;
    } catch (const std::bad_alloc&) {
    }
  }
  block.clear();
  return 0;
}

}  // namespace

bool GrowPassBuffer(std::vector<uint8_t>& buffer, size_t size) {
  // The buffer only grows, and any new bytes are zero.
  if (buffer.size() >= size) return true;
  try {
    buffer.resize(size, 0);
  } catch (const std::bad_alloc&) {
    SetIsamError(kErrNoMemoryPass);
    return false;
  }
  return true;
}

ReadAhead::ReadAhead(const IsamFileBlock& block, int rec_len) : block_(block), rec_len_(rec_len) {
  // With a length outside 1..16384 no block is taken, and a reader whose capacity is 0 sends every
  // Read to ReadAt.
  if (rec_len >= 1 && rec_len <= kMaxBufferedRecLen) capacity_ = AllocateBlock(records_, rec_len);
}

bool ReadAhead::Read(int64_t pos, size_t len, uint8_t* out) {
  if (capacity_ == 0) return ReadAt(block_, pos, len, out);
  const int64_t held_from = first_ * rec_len_;
  const int64_t held_to = (first_ + held_) * rec_len_;
  const int64_t end = pos + static_cast<int64_t>(len);
  if (pos >= held_from && end <= held_to) {
    std::memcpy(out, records_.data() + (pos - held_from), len);
    return true;
  }
  // Only a read inside the next block's reach refills it, and the new block starts where the held
  // records end, so the window moves forward without gaps. A read that runs past what was filled
  // goes to ReadAt.
  if (pos >= held_to && pos < (first_ + held_ + capacity_) * rec_len_) {
    size_t got = 0;
    if (!Fill(held_to, got)) return false;
    first_ += held_;
    // At the end of the file the last bytes may form only part of a record; that part is not
    // counted as held.
    held_ = static_cast<int32_t>(static_cast<int64_t>(got) / rec_len_);
    const int64_t now_from = first_ * rec_len_;
    if (end <= (first_ + held_) * rec_len_) {
      std::memcpy(out, records_.data() + (pos - now_from), len);
      return true;
    }
  }
  return ReadAt(block_, pos, len, out);
}

bool ReadAhead::Fill(int64_t from, size_t& got) {
  // One system call per block; a failing read is done again the usual way,
  // which reports it with its operating-system error.
  got = 0;
  while (got < records_.size()) {
    const ssize_t n = ::pread(block_.handle, records_.data() + got, records_.size() - got,
                              from + static_cast<int64_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // The bytes got so far are dropped, and the whole block is read again from its start.
      got = 0;
      return SeekBlock(block_, from) &&
             ReadHereAvail(block_, records_.data(), records_.size(), got);
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return true;
}

void ReadAhead::Rewind() {
  // When the window already starts at record 1, the records it holds are kept.
  if (first_ == 1) return;
  first_ = 1;
  held_ = 0;
}

void ReadAhead::MarkDeleted(int32_t ref_nr) {
  if (ref_nr >= first_ && ref_nr < first_ + held_) {
    // Byte 0 of the buffered copy is set to 1, so later reads from the block see the record as
    // deleted.
    records_[static_cast<size_t>((ref_nr - first_) * rec_len_)] = 1;
  }
}

Appender::Appender(IsamFileRec& target, int rec_len) : target_(target), rec_len_(rec_len) {
  // Blocks are used only when the target holds no records yet, so the first block is written at
  // record 1.
  if (rec_len >= 1 && rec_len <= kMaxBufferedRecLen && target.Data().last == 0) {
    capacity_ = static_cast<int32_t>(AllocateBlock(records_, rec_len));
    first_ = 1;
  }
}

bool Appender::Append(const uint8_t* record) {
  if (capacity_ == 0) {
    int32_t ref = 0;
    return AddRecord(target_, ref, record);
  }
  if (count_ == capacity_ && !Flush()) return false;
  std::memcpy(records_.data() + static_cast<size_t>(count_) * static_cast<size_t>(rec_len_), record,
              static_cast<size_t>(rec_len_));
  ++count_;
  return true;
}

bool Appender::Flush() {
  if (capacity_ == 0 || count_ == 0) return true;
  if (!WriteAt(target_.data, static_cast<int64_t>(first_) * rec_len_,
               static_cast<size_t>(count_) * static_cast<size_t>(rec_len_), records_.data())) {
    return false;
  }
  // When the write fails, count_ stays as it is and the records remain in the block.
  target_.Data().last += count_;
  first_ += count_;
  count_ = 0;
  return true;
}

int32_t Appender::NextRefNr() const {
  return capacity_ == 0 ? target_.Data().last + 1 : first_ + count_;
}

// The first section carries s − 6 bytes; each later one has 1 in byte 0 and then s − 7 bytes. The
// last 6 bytes hold the count and the next section's number (0 ends the chain). With s = 100, a
// 200-byte record takes 94 + 93 + 13 bytes.
bool Appender::AppendVar(std::span<const uint8_t> record) {
  const size_t s = static_cast<size_t>(rec_len_);
  section_.assign(s, 0);
  size_t done = 0;
  for (bool first = true; done < record.size(); first = false) {
    // Each section starts clean: no bytes of the one before reach the disk.
    std::fill(section_.begin(), section_.end(), 0);
    const size_t room = first ? s - 6 : s - 7;
    const size_t count = std::min(room, record.size() - done);
    std::memcpy(section_.data() + (first ? 0 : 1), record.data() + done, count);
    if (!first) section_[0] = 1;
    done += count;
    StoreU16(section_.data() + s - 6, static_cast<uint16_t>(count));
    StoreI32(section_.data() + s - 4, done < record.size() ? NextRefNr() + 1 : 0);
    if (!Append(section_.data())) return false;
  }
  return true;
}

bool ReadNextVarRecord(ReadAhead& reader, int s, int32_t& ref_nr, uint16_t& len, bool& complete,
                       std::span<uint8_t> out) {
  len = 0;
  complete = false;
  // The scan starts after ref_nr. A short read here means the end of the file, which returns true
  // with len 0.
  int32_t found = ref_nr;
  uint8_t word[4];
  for (;;) {
    ++found;
    if (!reader.Read(static_cast<int64_t>(found) * s, 4, word)) {
      if (IsamError != kErrShortRead) return false;
      IsamOK = true;  // the end of the file: no more records
      IsamError = 0;
      return true;
    }
    if (LoadI32(word) == 0) break;
  }
  std::vector<uint8_t> section(static_cast<size_t>(s));
  const int max_sections = MaxSections(s);
  size_t total = 0;
  bool fits = true;
  int32_t next = found;
  for (int count = 0; next != 0; ++count) {
    // The MaxSections bound and the check for negative links stop a chain that loops.
    if (count == max_sections || next < 0) {
      ref_nr = found;
      SetIsamError(kErrBadSectionChain);
      return false;
    }
    if (!reader.Read(static_cast<int64_t>(next) * s, section.size(), section.data())) {
      ref_nr = found;
      return false;
    }
    const bool first = count == 0;
    const size_t held = LoadU16(section.data() + s - 6);
    if (held > static_cast<size_t>(first ? s - 6 : s - 7) || (!first && section[0] != 1)) {
      ref_nr = found;
      SetIsamError(kErrBadSectionChain);
      return false;
    }
    // Once the record outgrows out, copying stops, but the lengths are still summed, so len
    // reports the full size.
    if (fits && total + held <= out.size()) {
      std::memcpy(out.data() + total, section.data() + (first ? 0 : 1), held);
    } else {
      fits = false;
    }
    total += held;
    next = LoadI32(section.data() + s - 4);
  }
  if (total == 0 || total > 0xFFFF) {
    ref_nr = found;
    SetIsamError(kErrBadSectionChain);
    return false;
  }
  len = static_cast<uint16_t>(total);
  complete = fits;
  // When the record did not fit, ref_nr is set to found − 1, so a call with it scans from this
  // record again.
  ref_nr = fits ? found : found - 1;
  return true;
}

}  // namespace quillo::engine
