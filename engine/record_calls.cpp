// The public record calls: each framed by the entry and exit steps.
#include <algorithm>
#include <limits>

#include "engine/data_file.h"
#include "engine/engine_frame.h"
#include "engine/isam.h"

namespace quillo::engine {
namespace {

// Any buffer of at least RecLen bytes passes, and only the first RecLen bytes are used. A shorter
// one sets kErrDataHeaderMismatch and returns false, so the caller skips the call and goes
// straight to IsamLeave.
bool FitsRecord(const IsamFileRec& f, std::span<uint8_t> buffer) {
  if (buffer.size() >= static_cast<size_t>(f.RecLen())) return true;
  SetIsamError(kErrDataHeaderMismatch);
  return false;
}

}  // namespace

void AddRec(IsamFile f, int32_t& ref_nr, std::span<uint8_t> span) {
  IsamFileRec* rec = IsamEnter(f, kEnterWrites);
  if (rec != nullptr && FitsRecord(*rec, span)) {
    uint8_t* buffer = span.data();
    // The conversion hook runs with 0 on the caller's buffer before the record is added, and again
    // with 1 afterwards unless default_hook is set.
    rec->hook(buffer, rec->RecLen(), 0, rec->hook_user);
    AddRecord(*rec, ref_nr, buffer);
    if (!rec->default_hook) rec->hook(buffer, rec->RecLen(), 1, rec->hook_user);
  }
  // This runs on every path, including when IsamEnter returned null, so each enter is matched by a
  // leave.
  IsamLeave(rec);
}

int32_t AddRecs(IsamFile f, std::span<uint8_t> records, std::span<int32_t> ref_nrs) {
  IsamFileRec* rec = IsamEnter(f, kEnterWrites);
  int32_t added = 0;
  if (rec != nullptr) {
    const auto len = static_cast<size_t>(rec->RecLen());
    // The span must hold whole records, have a RefNr slot for each, and give a count that fits
    // int32. For example, with len 100, 350 bytes fail the first test, and 300 bytes with two
    // RefNr slots fail the second.
    if (records.size() % len != 0 || records.size() / len > ref_nrs.size() ||
        records.size() / len > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
      SetIsamError(kErrDataHeaderMismatch);
    } else {
      const auto count = static_cast<int32_t>(records.size() / len);
      for (int32_t i = 0; i < count; ++i) {
        // Every record is passed to the hook with 0 before the single block add. `added` is
        // whatever AddRecordBlock reports, and that value is returned.
        rec->hook(records.data() + static_cast<size_t>(i) * len, rec->RecLen(), 0, rec->hook_user);
      }
      AddRecordBlock(*rec, count, records.data(), ref_nrs.data(), added);
      if (!rec->default_hook) {
        for (int32_t i = 0; i < count; ++i) {
          rec->hook(records.data() + static_cast<size_t>(i) * len, rec->RecLen(), 1,
                    rec->hook_user);
        }
      }
    }
  }
  IsamLeave(rec);
  return added;
}

void GetRec(IsamFile f, int32_t ref_nr, std::span<uint8_t> span) {
  IsamFileRec* rec = IsamEnter(f, 0);
  if (rec != nullptr && FitsRecord(*rec, span) && GetRecord(*rec, ref_nr, span.data())) {
    rec->hook(span.data(), rec->RecLen(), 1, rec->hook_user);
  }
  IsamLeave(rec);
}

int32_t GetRecs(IsamFile f, int32_t first_ref, std::span<uint8_t> records) {
  IsamFileRec* rec = IsamEnter(f, 0);
  int32_t count = 0;
  if (rec != nullptr) {
    const auto len = static_cast<size_t>(rec->RecLen());
    const int32_t last = rec->Data().last;
    if (records.size() % len != 0) {
      SetIsamError(kErrDataHeaderMismatch);
    } else if (first_ref < 1 || first_ref > last) {
      SetIsamError(kErrRecordOutOfRange);
    } else {
      // The count is clamped to the records left from first_ref to last. For example, last 10,
      // first_ref 8 and room for 5 gives min(5, 3) = 3.
      count = static_cast<int32_t>(
          std::min<size_t>(records.size() / len, static_cast<size_t>(last - first_ref) + 1));
      if (GetRecord(*rec, first_ref, records.data(), count)) {
        for (int32_t i = 0; i < count; ++i) {
          rec->hook(records.data() + static_cast<size_t>(i) * len, rec->RecLen(), 1,
                    rec->hook_user);
        }
      } else {
        // When the read fails, 0 records are reported and none are passed to the hook.
        count = 0;
      }
    }
  }
  IsamLeave(rec);
  return count;
}

void PutRec(IsamFile f, int32_t ref_nr, std::span<uint8_t> span) {
  IsamFileRec* rec = IsamEnter(f, kEnterWrites);
  if (rec != nullptr && FitsRecord(*rec, span)) {
    uint8_t* buffer = span.data();
    rec->hook(buffer, rec->RecLen(), 0, rec->hook_user);
    PutRecord(*rec, ref_nr, buffer);
    if (!rec->default_hook) rec->hook(buffer, rec->RecLen(), 1, rec->hook_user);
  }
  IsamLeave(rec);
}

void DeleteRec(IsamFile f, int32_t ref_nr) {
  IsamFileRec* rec = IsamEnter(f, kEnterWrites);
  if (rec != nullptr) {
    if (ref_nr < 1 || ref_nr > rec->Data().last) {
      SetIsamError(kErrRecordOutOfRange);
    } else {
      // A record already on the free chain is refused: freeing it again would
      // link the chain into a loop and hand the slot out twice.
      int32_t link = 0;
      // If the link cannot be read, its error stands and nothing is deleted.
      if (ReadRecordLink(*rec, ref_nr, link)) {
        if (link != 0) {
          SetIsamError(kErrRecordOutOfRange);
        } else {
          DeleteRecord(*rec, ref_nr);
        }
      }
    }
  }
  IsamLeave(rec);
}

int32_t UsedRecs(IsamFile f) {
  IsamFileRec* rec = IsamEnter(f, 0);
  // Freed slots stay below `last`, so the count of used records is last minus free_count. For
  // example, last 10 with 3 freed gives 7.
  int32_t result = rec ? rec->Data().last - rec->Data().free_count : 0;
  IsamLeave(rec);
  return result;
}

int32_t FileLen(IsamFile f) {
  IsamFileRec* rec = IsamEnter(f, 0);
  // The file holds last + 1 record-length slots, slot 0 included, so last 10 gives 11.
  int32_t result = rec ? rec->Data().last + 1 : 0;
  IsamLeave(rec);
  return result;
}

int32_t RecLen(IsamFile f) {
  IsamFileRec* rec = IsamEnter(f, 0);
  int32_t result = rec ? rec->RecLen() : 0;
  IsamLeave(rec);
  return result;
}

// This returns false for any file and record without entering the engine.
bool IsRecLocked(IsamFile, int32_t) {
  return false;
}

}  // namespace quillo::engine
