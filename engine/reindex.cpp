// Building every index of a record file again from its live records.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
#include "engine/var_records.h"

namespace quillo::engine {
namespace {

// Name.MSG: one line for each key that could not be added. It is read by the
// user in a text editor, so lines end in CR LF.
class DuplicateLog {
 public:
  explicit DuplicateLog(std::string path) : path_(std::move(path)) {}
  ~DuplicateLog() { Close(); }
  // Returns the errno of a failed write, 0 on success.
  int Write(int key_nr, int32_t ref_nr, const std::string& key, bool dumped,
            std::span<const uint8_t> record, bool& log_written) {
    if (fd_ < 0) {
      fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      if (fd_ < 0) return errno;
      log_written = true;
    }
    std::string text = "Key:<" + key + "> KeyNr: " + std::to_string(key_nr) +
                       " Ref: " + std::to_string(ref_nr) + " not added\r\n";
    if (dumped) {
      text += "Data record deleted - Dump follows\r\n";
      text.append(reinterpret_cast<const char*>(record.data()), record.size());
      text += "\r\n\r\n";
    }
    size_t done = 0;
    while (done < text.size()) {
      ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return n < 0 ? errno : ENOSPC;
      done += static_cast<size_t>(n);
    }
    return 0;
  }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

bool HeaderMismatch() {
  SetIsamError(kErrDataHeaderMismatch);
  return false;
}

// The data file's header must describe the file: a reindex trusts it.
bool CheckDataHeader(const std::string& data_name, int32_t& rec_len) {
  IsamFileBlock block;
  SetBlockName(block, data_name);
  if (!OpenBlock(block, false, true)) return false;
  int64_t size = 0;
  uint8_t h[kDataHeaderSize];
  bool ok = BlockSize(block, size) && ReadAt(block, 0, sizeof h, h);
  if (ok) {
    const int32_t first_free = LoadI32(h);
    const int32_t last = LoadI32(h + 8);
    rec_len = LoadI32(h + 12);
    if (rec_len < kMinRecLen || size % rec_len != 0 || size / rec_len != int64_t{last} + 1) {
      ok = HeaderMismatch();
    } else if (first_free != -1) {
      uint8_t link[4];
      if (first_free < 1 || first_free > last ||
          !ReadAt(block, int64_t{first_free} * rec_len, 4, link) || LoadI32(link) == 0) {
        ok = HeaderMismatch();
      }
    }
  }
  const bool was_ok = IsamOK;
  const int error = IsamError;
  CloseBlock(block);
  IsamOK = was_ok && ok;
  IsamError = error;
  return ok;
}

// Writes the new number of indexes, and keeps the changed flag set until the
// indexes are complete.
bool ResetDataHeader(const std::string& data_name, int num_keys) {
  IsamFileBlock block;
  SetBlockName(block, data_name);
  if (!OpenBlock(block, false, false)) return false;
  uint8_t fields[5];
  StoreI32(fields, num_keys);
  fields[4] = 1;
  bool ok = WriteAt(block, 16, sizeof fields, fields) && FlushBlock(block);
  const int error = IsamError;
  const bool closed = CloseBlock(block);
  if (!ok) SetIsamError(error);
  return ok && closed;
}

struct ReindexJob {
  IsamFileRec& f;
  IsamFile handle;
  int num_keys;
  bool is_var;
  const IsamBuildKey& build_key;
  bool delete_duplicates;
  bool& log_written;
  IsamConversionHook hook;
  void* hook_user;
  DuplicateLog& log;
};

bool BuildIndexes(ReindexJob& job) {
  const int r = job.f.RecLen();
  ReadAhead reader(job.f.data, r);
  std::vector<uint8_t> rec;
  if (!GrowPassBuffer(rec, static_cast<size_t>(r))) return false;
  for (int key_nr = 1; key_nr <= job.num_keys; ++key_nr) {
    reader.Rewind();
    int32_t ref = 0;
    int32_t read = 0;
    int32_t added = 0;
    for (;;) {
      uint16_t len = static_cast<uint16_t>(r);
      if (!job.is_var) {
        ++ref;
        if (!reader.Read(int64_t{ref} * r, static_cast<size_t>(r), rec.data())) {
          if (IsamError != kErrShortRead) return false;
          IsamClearError();
          break;
        }
        int32_t first_word = 0;
        std::memcpy(&first_word, rec.data(), 4);
        if (first_word != 0) continue;
      } else {
        bool complete = false;
        if (!ReadNextVarRecord(reader, r, ref, len, complete, rec)) {
          if (IsamError != kErrBadSectionChain && IsamError != kErrShortRead) return false;
          IsamClearError();
          continue;
        }
        if (len == 0) break;
        if (!complete) {
          if (!GrowPassBuffer(rec, len)) return false;
          continue;
        }
      }
      ++read;
      std::span<uint8_t> record(rec.data(), len);
      job.hook(rec.data(), len, 1, job.hook_user);
      IsamKeyStr key;
      job.build_key(record, static_cast<int16_t>(key_nr), key);
      if (!IsamOK) {
        SetIsamError(kErrBuildKeyStopped);
        return false;
      }
      AddKey(job.handle, key_nr, ref, key);
      if (IsamOK) {
        ++added;
      } else if (IsamError == kErrKeyExists) {
        const int err = job.log.Write(key_nr, ref, key.substr(0, kMaxKeyLen), job.delete_duplicates,
                                      record, job.log_written);
        if (err != 0) {
          SetIsamError(kErrMessageFileBase + err);
          return false;
        }
        IsamClearError();
        if (job.delete_duplicates) {
          for (int lower = 1; lower < key_nr; ++lower) {
            IsamKeyStr lower_key;
            job.build_key(record, static_cast<int16_t>(lower), lower_key);
            DeleteKey(job.handle, lower, ref, lower_key);
            if (!IsamOK && IsamError != kErrDeleteKeyMissing) return false;
          }
          if (job.is_var) {
            DeleteVarRec(job.handle, ref);
          } else {
            DeleteRec(job.handle, ref);
          }
          if (!IsamOK) return false;
          reader.MarkDeleted(ref);
        }
        IsamClearError();
      } else {
        return false;
      }
      if (IsamProgressHook) {
        IsamProgressHook(static_cast<uint16_t>(key_nr), read, added, record, len);
        if (!IsamOK) {
          SetIsamError(kErrProgressStopped);
          return false;
        }
      }
    }
  }
  return true;
}

}  // namespace

void ReindexIsamFile(const std::string& name, int num_keys, const IsamKeyDescr& key_descr,
                     bool is_var, const IsamBuildKey& build_key, bool delete_duplicates,
                     bool& log_written, IsamConversionHook hook, void* hook_user) {
  log_written = false;
  if (!IsamEnterNoHandle()) return;
  if (hook == nullptr) hook = NoConversion;
  std::string data_name;
  std::string index_name;
  SplitName(name, data_name, index_name);
  const std::string data_file = MakeName(data_name, "DAT");
  int32_t r = 0;
  if (!CheckDataHeader(data_file, r)) return;
  if (r > (is_var ? kMaxPassVarRecLen : kMaxPassRecLen)) {
    SetIsamError(kErrPassRecLen);
    return;
  }
  if (is_var && !GrowSectionBuffer(static_cast<size_t>(r))) {
    SetIsamError(kErrNoMemoryPass);
    return;
  }
  // The changed flag goes on first: from here until the indexes are complete
  // a failure or a crash leaves a file that the next open refuses.
  if (!ResetDataHeader(data_file, num_keys)) return;
  // An empty index file; its throw-away data file Name.MSG goes at once, and
  // an older log with it.
  CreateRecordFile(data_name + ";" + index_name, r, num_keys, key_descr, "MSG", false);
  if (!IsamOK) return;
  const std::string log_file = MakeName(data_name, "MSG");
  DeleteFileNamed(log_file);
  IsamClearError();

  IsamFile handle = IsamFile::Nil;
  OpenRecordFile(handle, name, OpenChoices{false, true});
  IsamFileRec* f = FindOpenFile(handle);
  if (f == nullptr) return;
  DuplicateLog log(log_file);
  ReindexJob job{*f,          handle, num_keys,  is_var, build_key, delete_duplicates,
                 log_written, hook,   hook_user, log};
  const bool built = BuildIndexes(job);
  log.Close();
  if (!built) {
    // The indexes are incomplete: the file keeps its changed flag, so the next
    // open refuses it instead of trusting them.
    const int error = IsamError;
    if (FindOpenFile(handle) != nullptr && !CloseRecordFile(f, true)) DiscardRecordFile(f);
    SetIsamError(error);
    return;
  }
  if (!CloseRecordFile(f, false)) {
    const int error = IsamError;
    if (FindOpenFile(handle) != nullptr) DiscardRecordFile(f);
    SetIsamError(error);
  }
}

}  // namespace quillo::engine
