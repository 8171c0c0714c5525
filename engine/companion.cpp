/*
 * Replays the companion log into the data and index files, and decides whether there is a log to
 * replay. ExamineCompanion judges from the log's size and the two bytes at offset 1 whether
 * anything is pending. ReplayLog then reads records one after another from offset 1. Each record
 * opens with a two-byte type: 1 to kItemsPerPage is a page image holding that many items,
 * kHeaderImage is a header image and kEndOfLog ends the log. Every record is checked against the
 * open file's shape before it is written; a failed check stops the replay with kErrLogReplay.
 */
#include "engine/companion.h"

#include <vector>

#include "engine/byte_order.h"
#include "engine/data_file.h"
#include "engine/engine_state.h"
#include "engine/index_header.h"
#include "engine/isam_errors.h"
#include "engine/page_cache.h"

namespace quillo::engine {
namespace {

constexpr uint16_t kHeaderImage = 1000;
constexpr uint16_t kEndOfLog = 2000;
// A header record carrying this link writes no free-list link.
constexpr int32_t kNoLink = -2;

bool ReplayFailed() {
  SetIsamError(kErrLogReplay);
  return false;
}

// Writes a page image read from the log to its place in the index file.
bool ReplayPageImage(IsamFileRec& f, int count) {
  uint8_t head[4];
  // Of the four head bytes only the first two are read, as the key number; index keys run from 1.
  if (!ReadHere(f.companion, head, sizeof head)) return false;
  const int key_nr = LoadU16(head);
  if (key_nr < 1 || key_nr > f.num_keys) return ReplayFailed();
  const IsamIndexDescr& d = f.descr[static_cast<size_t>(key_nr)];
  // Each item takes key_len + 9 bytes, the packed layout the searches read; after the items come
  // the page number and the leftmost child, four bytes each.
  const size_t items_size = static_cast<size_t>(count) * static_cast<size_t>(d.key_len + 9);
  std::vector<uint8_t> record(items_size + 8);
  if (!ReadHere(f.companion, record.data(), record.size())) return false;
  const int32_t page_nr = LoadI32(record.data() + items_size);
  const int32_t left = LoadI32(record.data() + items_size + 4);
  int64_t index_size = 0;
  if (!BlockSize(f.index, index_size)) return false;
  // The page's slot must lie wholly inside the index file: with rows of 512 bytes, page 3 needs a
  // file of at least (3 + 1) * 512 = 2048 bytes.
  if (page_nr < 1 || (static_cast<int64_t>(page_nr) + 1) * f.row_length > index_size) {
    return ReplayFailed();
  }
  // Rebuilt as a packed page: the count at 0, the leftmost child at 2 and the items from 6.
  std::vector<uint8_t> page(6 + items_size);
  StoreU16(page.data(), static_cast<uint16_t>(count));
  StoreI32(page.data() + 2, left);
  std::copy(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(items_size),
            page.begin() + 6);
  return WriteAt(f.index, SlotPosition(f, page_nr, key_nr), page.size(), page.data());
}

bool ReplayHeaderImage(IsamFileRec& f) {
  // The record holds the key number, the header image, then a free-list link.
  uint8_t record[2 + kIndexHeaderSize + 4];
  if (!ReadHere(f.companion, record, sizeof record)) return false;
  const int key_nr = LoadI16(record);
  if (key_nr < 0 || key_nr > f.num_keys) return ReplayFailed();
  const uint8_t* image = record + 2;
  const int32_t link = LoadI32(record + 2 + kIndexHeaderSize);
  IsamIndexDescr& d = f.descr[static_cast<size_t>(key_nr)];
  IsamIndexDescr replayed = d;
  // Key 0 stands for the data file, whose header is read field by field; its record length and
  // number of keys must match the open file.
  if (key_nr == 0) {
    replayed.first_free = LoadI32(image + 0);
    replayed.free_count = LoadI32(image + 4);
    replayed.last = LoadI32(image + 8);
    replayed.length = LoadI32(image + 12);
    // The image may not change the shape of the open file.
    if (LoadI32(image + 16) != f.num_keys || replayed.length != d.length) return ReplayFailed();
  } else {
    const int items_per_page = d.items_per_page;
    // items_per_page is kept from the open descriptor, whatever the decoded image holds there.
    DecodeIndexHeader(image, replayed);
    replayed.items_per_page = items_per_page;
    if (replayed.length != d.length) return ReplayFailed();
  }
  // The root and the free count may not exceed last, and first_free is either -1 or a slot in
  // 1..last.
  if (replayed.last < 0 || replayed.root < 0 || replayed.root > replayed.last ||
      replayed.free_count < 0 || replayed.free_count > replayed.last ||
      (key_nr > 0 && replayed.keys < 0) ||
      (replayed.first_free != -1 &&
       (replayed.first_free < 1 || replayed.first_free > replayed.last))) {
    return ReplayFailed();
  }
  // The link goes into the first four bytes of the first free slot, in the data file for key 0 and
  // in the index file otherwise, so that slot has to exist.
  if (link != kNoLink) {
    if (replayed.first_free < 1) return ReplayFailed();
    uint8_t bytes[4];
    StoreI32(bytes, link);
    const IsamFileBlock& target = key_nr == 0 ? f.data : f.index;
    if (!WriteAt(target, SlotPosition(f, replayed.first_free, key_nr), 4, bytes)) return false;
  }
  // The descriptor is replaced only after every check and the link write have succeeded.
  d = replayed;
  if (key_nr == 0) {
    if (!WriteDataHeader(f, false)) return false;
  } else {
    if (!WriteIndexHeader(f, key_nr)) return false;
    if (d.last > f.rows) f.rows = d.last;
  }
  // The header has just been written, so it no longer counts as dirty.
  d.header_dirty = false;
  return true;
}

// The log is emptied to its one leading byte.
bool ResetLog(IsamFileRec& f) {
  return WriteAt(f.companion, 1, 0, nullptr) && FlushBlock(f.companion);
}

}  // namespace

bool ReplayLog(IsamFileRec& f) {
  if (f.read_only) {
    SetIsamError(kErrReplayReadOnly);
    return false;
  }
  // Cached pages are dropped before the replay writes straight to the files.
  DropPages(f);
  const uint8_t marker = 0;
  // Byte 0 of the log is set to 0; the write leaves the position at 1, where the records begin.
  if (!SeekBlock(f.companion, 0) || !WriteHere(f.companion, &marker, 1)) return ReplayFailed();
  for (;;) {
    uint8_t type_bytes[2];
    bool ok = ReadHere(f.companion, type_bytes, sizeof type_bytes);
    // A failed read leaves type 0, which matches none of the record kinds below.
    const uint16_t type = ok ? LoadU16(type_bytes) : 0;
    if (ok && type >= 1 && type <= kItemsPerPage) {
      ok = ReplayPageImage(f, type);
    } else if (ok && type == kHeaderImage) {
      ok = ReplayHeaderImage(f);
    } else if (ok && type == kEndOfLog) {
      // Headers and files are flushed before the log is emptied, so a failure here returns with
      // the log still in place.
      if (!WriteDataHeader(f, false) || !FlushBlock(f.data) ||
          (f.num_keys > 0 && !FlushBlock(f.index))) {
        return ReplayFailed();
      }
      return ResetLog(f) || ReplayFailed();
    } else if (ok) {
      return ReplayFailed();
    }
    if (!ok) {
      if (IsamError == kErrShortRead) {
        // A log that ends without its end record was never completed.
        IsamOK = true;
        // Records replayed before the short read stay written; the error is cleared and the replay
        // counts as done.
        IsamError = 0;
        return ResetLog(f) || ReplayFailed();
      }
      if (IsamError != kErrLogReplay) SetIsamError(kErrLogReplay);
      return false;
    }
  }
}

bool ExamineCompanion(IsamFileRec& f, bool read_only) {
  int64_t size = 0;
  if (!BlockSize(f.companion, size)) return false;
  // 0 to 2 bytes hold no log: nothing to replay, and the file goes away.
  if (size <= 2) return true;
  uint8_t value[2];
  if (!ReadAt(f.companion, 1, sizeof value, value)) return false;
  // A log holding only its end record is the leading byte, two type bytes and (num_keys + 1) / 8 +
  // 1 more bytes: with 3 keys that is 1 + 2 + 1 = 4 bytes, and there is nothing to replay.
  const int slot = (f.num_keys + 1) / 8 + 1;
  if (LoadU16(value) == kEndOfLog && size == 3 + slot) return true;
  // Any other log needs a replay, which writes, so a read-only open fails.
  if (read_only) {
    SetIsamError(kErrLogOnReadOnly);
    return false;
  }
  return ReplayLog(f);
}

}  // namespace quillo::engine
