// Copying a data file record by record into a new one through a callback,
// with the old file kept as Name.SAV until the copy is complete.
#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/byte_order.h"
#include "engine/data_file.h"
#include "engine/engine_frame.h"
#include "engine/file_names.h"
#include "engine/isam.h"
#include "engine/isam_file_internal.h"
#include "engine/maintenance.h"
#include "engine/maintenance_internal.h"
#include "engine/pass_buffers.h"
#include "engine/section_buffer.h"

namespace quillo::engine {

IsamProgress IsamProgressHook;

bool DropDeletedRec(std::span<uint8_t> old_rec, std::span<uint8_t> new_rec, uint16_t& len) {
  int32_t first_word = 0;
  std::memcpy(&first_word, old_rec.data(), 4);
  if (first_word != 0) return false;
  len = static_cast<uint16_t>(std::min<size_t>({len, old_rec.size(), new_rec.size()}));
  std::memcpy(new_rec.data(), old_rec.data(), len);
  return true;
}

namespace {

struct SavedFile {
  std::string data;
  std::string sav;
  std::string marker;
  bool resumed = false;  // Name.DAT was missing: the pass goes on from Name.SAV
};

// Puts Name.SAV back as Name.DAT, by rename or else by copy; the marker goes
// once Name.SAV is gone. Name.DAT is never replaced.
void RestoreFromSav(const SavedFile& files) {
  IsamFileBlock sav;
  SetBlockName(sav, files.sav);
  if (!RenameBlockFile(sav, files.data)) CopyFileTo(files.sav, files.data, true);
  if (!FileExists(files.sav)) DeleteFileNamed(files.marker);
  SyncFolderOf(files.data);
}

// A data file that a killed copy left: killed before its header was written,
// or still carrying the changed flag that a finished rebuild clears.
bool IsUnfinishedCopy(const std::string& data) {
  IsamFileBlock block;
  SetBlockName(block, data);
  if (!OpenBlock(block, false, true)) return false;
  int64_t size = 0;
  uint8_t h[kDataHeaderSize] = {};
  bool unfinished =
      BlockSize(block, size) &&
      (size < kDataHeaderSize || (ReadAt(block, 0, sizeof h, h) &&
                                  (LoadI32(h + 12) < kMinRecLen || h[kChangedFlagOffset] != 0)));
  CloseBlock(block);
  IsamClearError();
  return unfinished;
}

bool RenameToSav(SavedFile& files) {
  if (FileExists(files.data)) {
    IsamFileBlock data;
    SetBlockName(data, files.data);
    if (!RenameBlockFile(data, files.sav)) {
      if (IsamError == kErrOs) IsamError = kErrRenameToSav;
      return false;
    }
    return true;
  }
  if (FileExists(files.sav)) {
    files.resumed = true;
    IsamClearError();
    return true;
  }
  SetIsamError(kErrNoDataNoSav);
  return false;
}

size_t NewBufferSize(size_t old_size, int max_diff_bytes) {
  if (max_diff_bytes < 0) return static_cast<size_t>(-static_cast<int64_t>(max_diff_bytes));
  return old_size + static_cast<size_t>(max_diff_bytes);
}

// The copy loop; false with the error set.
bool CopyRecords(const RestructureJob& job, ReadAhead& reader, Appender& appender) {
  std::vector<uint8_t> old_rec;
  std::vector<uint8_t> new_rec;
  if (!GrowPassBuffer(old_rec, static_cast<size_t>(job.old_len))) return false;
  if (!GrowPassBuffer(new_rec, job.is_var ? NewBufferSize(old_rec.size(), job.max_diff_bytes)
                                          : static_cast<size_t>(job.new_len))) {
    return false;
  }
  int32_t ref = 0;
  int32_t read = 0;
  int32_t written = 0;
  for (;;) {
    uint16_t len = 0;
    if (!job.is_var) {
      ++ref;
      if (!reader.Read(static_cast<int64_t>(ref) * job.old_len, static_cast<size_t>(job.old_len),
                       old_rec.data())) {
        if (IsamError != kErrShortRead) return false;
        IsamClearError();
        return true;
      }
      len = static_cast<uint16_t>(job.old_len);
    } else {
      bool complete = false;
      if (!ReadNextVarRecord(reader, job.old_len, ref, len, complete, old_rec)) {
        if (IsamError != kErrBadSectionChain && IsamError != kErrShortRead) return false;
        IsamClearError();  // a damaged chain: the record is dropped
        continue;
      }
      if (len == 0) return true;
      if (!complete) {
        if (!GrowPassBuffer(old_rec, len) ||
            !GrowPassBuffer(new_rec, NewBufferSize(len, job.max_diff_bytes))) {
          return false;
        }
        continue;
      }
    }
    ++read;
    const uint16_t old_len = len;
    job.hook(old_rec.data(), len, 1, job.hook_user);
    const bool keep = job.change_rec(old_rec, new_rec, len);
    if (!IsamOK) {
      SetIsamError(kErrChangeStopped);
      return false;
    }
    if (!job.is_var) len = static_cast<uint16_t>(job.new_len);
    if (keep) {
      if (job.is_var && len > new_rec.size()) {
        SetIsamError(kErrNoMemoryPass);  // the callback claims more than its buffer
        return false;
      }
      job.hook(new_rec.data(), len, 0, job.hook_user);
      const bool appended =
          job.is_var ? appender.AppendVar({new_rec.data(), len}) : appender.Append(new_rec.data());
      if (!appended) return false;
      ++written;
    }
    if (IsamProgressHook) {
      IsamProgressHook(0, read, written, std::span<uint8_t>(old_rec.data(), old_len), old_len);
      if (!IsamOK) {
        SetIsamError(kErrProgressStopped);
        return false;
      }
    }
  }
}

}  // namespace

bool Restructure(const RestructureJob& job) {
  const int max_len = job.is_var ? kMaxPassVarRecLen : kMaxPassRecLen;
  if (job.new_len > max_len || job.old_len > max_len || job.old_len < kMinRecLen) {
    SetIsamError(kErrPassRecLen);
    return false;
  }
  // Refused before the old file is moved aside: its create would fail later.
  if (job.new_len < kMinRecLen) {
    SetIsamError(kErrRecLenTooSmall);
    return false;
  }
  std::string data_name;
  std::string index_name;
  SplitName(job.name, data_name, index_name);
  SavedFile files{MakeName(data_name, "DAT"), MakeName(data_name, "SAV"), RebuildMarkerOf(job.name),
                  false};
  if (FileExists(files.sav) && FileExists(files.data)) {
    // A Name.SAV of unknown origin could be older than Name.DAT: it is never
    // used. One that our marker vouches for, beside the unfinished copy a
    // killed pass left, is the whole old file: the pass starts again from it.
    if (!FileExists(files.marker) || !IsUnfinishedCopy(files.data)) {
      SetIsamError(kErrSavExists);
      return false;
    }
    if (!DeleteFileNamed(files.data)) return false;
  }
  IsamClearError();
  if (job.is_var && !GrowSectionBuffer(static_cast<size_t>(std::max(job.new_len, job.old_len)))) {
    SetIsamError(kErrNoMemoryPass);
    return false;
  }
  // The marker is on disk before the old file moves aside.
  if (!WriteDurableFile(files.marker, "Rebuild under way: SAV holds the old data file.\r\n")) {
    return false;
  }
  if (!RenameToSav(files)) {
    const int error = IsamError;
    DeleteFileNamed(files.marker);
    SetIsamError(error);
    return false;
  }
  SyncFolderOf(files.data);
  // The new file is refused at open from its first write until the pass that
  // finishes it (the reindex of a rebuild) has succeeded.
  auto give_up = [&](int error) {
    DeleteFileNamed(files.data);
    RestoreFromSav(files);
    SetIsamError(error);
    return false;
  };
  CreateRecordFile(job.name, job.new_len, 0, IsamKeyDescr{}, "DAT", true);
  // Without a new file the old one goes back: a missing data file would be
  // taken for a missing data set.
  if (!IsamOK) return give_up(IsamError);
  IsamFile target = IsamFile::Nil;
  OpenRecordFile(target, job.name, OpenChoices{false, true});
  IsamFileRec* rec = FindOpenFile(target);
  if (rec == nullptr) return give_up(IsamError);
  IsamFileBlock sav;
  SetBlockName(sav, files.sav);
  bool ok = OpenBlock(sav, false, true);
  if (ok && job.prepare) ok = job.prepare(sav);
  if (ok) {
    std::unique_ptr<ReadAhead> reader = std::make_unique<ReadAhead>(sav, job.old_len);
    Appender appender(*rec, job.new_len);
    ok = CopyRecords(job, *reader, appender);
    // The copy counts only when every record reached the new file.
    if (ok) ok = appender.Flush();
  }
  const int error = IsamError;
  const bool sav_open = sav.handle >= 0;
  const bool closed = CloseRecordFile(rec, job.leave_changed);
  if (!closed && FindOpenFile(target) != nullptr) DiscardRecordFile(rec);
  const bool sav_closed = !sav_open || CloseBlock(sav);
  if (!ok || !closed || !sav_closed) return give_up(ok ? IsamError : error);
  IsamClearError();
  // Should this fail, the marker stays, and the next rebuild starts again
  // from the saved file.
  DeleteFileNamed(files.sav);
  return IsamOK;
}

std::string RebuildMarkerOf(const std::string& name) {
  std::string data_name;
  std::string index_name;
  SplitName(name, data_name, index_name);
  return MakeName(data_name, kRebuildMarkerExt);
}

void RestructureIsamFile(const std::string& name, int new_len, int old_len, bool is_var,
                         int max_diff_bytes, const IsamChangeRec& change_rec,
                         IsamConversionHook hook, void* hook_user) {
  if (!IsamEnterNoHandle()) return;
  Restructure(RestructureJob{name, new_len, old_len, is_var, max_diff_bytes, change_rec,
                             hook ? hook : NoConversion, hook_user, true});
}

}  // namespace quillo::engine
