/*
 * Keeps the engine's process-wide result variables and the list of open files, which owns each
 * file record. IsamEnter and IsamEnterNoHandle open each public call: they clear the result state
 * and refuse the call before the engine starts. IsamEnter then looks the handle up by id, checks
 * for a read-only file and the KeyNr, and ends a pending key batch. IsamLeave adjusts the error
 * number at the end of the call.
 */
#include "engine/engine_state.h"

#include <algorithm>

#include "engine/engine_frame.h"
#include "engine/key_batch.h"
#include "engine/isam_errors.h"

namespace quillo::engine {

bool IsamOK = true;
int IsamError = 0;
uint16_t IsamOsFunction = 0;
int IsamOsError = 0;
uint16_t LastIoFunction = 0;
int LastIoError = 0;
bool IsamStarted = false;

namespace {

std::vector<std::unique_ptr<IsamFileRec>> open_files;

std::vector<std::unique_ptr<IsamFileRec>>& OpenFiles() {
  return open_files;
}

uint32_t next_file_id = 1;

}  // namespace

// Unlike ForgetError, this also drops the kept operating-system failure, so SaveFirstOsError
// records the first failure of the new call.
void IsamClearError() {
  IsamOK = true;
  IsamError = 0;
  IsamOsFunction = 0;
  IsamOsError = 0;
}

void ForgetError() {
  IsamOK = true;
  IsamError = 0;
}

// Only the first failure since the last clear is kept; later failures reach only LastIoFunction
// and LastIoError.
void SaveFirstOsError() {
  if (IsamOsError != 0) return;
  IsamOsFunction = LastIoFunction;
  IsamOsError = LastIoError;
}

void SetIsamError(int number) {
  IsamOK = false;
  IsamError = number;
}

IsamFile RegisterOpenFile(std::unique_ptr<IsamFileRec> rec) {
  // Ids are never reused, so a stale handle cannot reach a later file.
  if (next_file_id == 0) next_file_id = 1;
  rec->id = next_file_id++;
  IsamFile handle = static_cast<IsamFile>(rec->id);
  OpenFiles().push_back(std::move(rec));
  return handle;
}

// Hands ownership back to the caller; a record that is not in the list gives nullptr.
std::unique_ptr<IsamFileRec> UnregisterOpenFile(IsamFileRec* rec) {
  auto& files = OpenFiles();
  auto it = std::find_if(files.begin(), files.end(),
                         [rec](const std::unique_ptr<IsamFileRec>& f) { return f.get() == rec; });
  if (it == files.end()) return nullptr;
  std::unique_ptr<IsamFileRec> taken = std::move(*it);
  files.erase(it);
  return taken;
}

IsamFileRec* FindOpenFile(IsamFile f) {
  if (f == IsamFile::Nil) return nullptr;
  for (auto& rec : OpenFiles()) {
    if (rec->id == static_cast<uint32_t>(f)) return rec.get();
  }
  return nullptr;
}

std::vector<IsamFileRec*> OpenFilesInOrder() {
  std::vector<IsamFileRec*> list;
  for (auto& rec : OpenFiles()) list.push_back(rec.get());
  return list;
}

IsamFileRec* IsamEnter(IsamFile f, uint16_t flags) {
  IsamClearError();
  if (!IsamStarted) {
    SetIsamError(kErrNotStarted);
    return nullptr;
  }
  IsamFileRec* rec = FindOpenFile(f);
  if (rec == nullptr) {
    SetIsamError(kErrNotOpen);
    return nullptr;
  }
  if ((flags & kEnterWrites) && rec->read_only) {
    SetIsamError(kErrReadOnly);
    return nullptr;
  }
  if (flags & kEnterKeyNr) {
    // KeyNrFlags puts 0 in the low byte for a KeyNr outside 1 to 255, so this test refuses those
    // too.
    int key_nr = flags & 0xFF;
    if (key_nr == 0 || key_nr > rec->num_keys) {
      SetIsamError(kErrBadKeyNr);
      return nullptr;
    }
    // A failing EndBatch leaves its own error set, and the call goes no further.
    if (rec->batch && !(flags & kEnterBatchAdd) && !EndBatch(*rec)) return nullptr;
  }
  return rec;
}

bool IsamEnterNoHandle() {
  IsamClearError();
  if (!IsamStarted) {
    SetIsamError(kErrNotStarted);
    return false;
  }
  return true;
}

void IsamLeave(IsamFileRec* f) {
  if (!IsamStarted || IsamError == kErrNotOpen) return;
  // On a read-only file, an operating-system failure is reported under its own error number.
  if (f != nullptr && f->read_only && IsamError == kErrOs) IsamError = kErrOsReadOnly;
}

void NoConversion(void*, int, uint8_t, void*) {}

}  // namespace quillo::engine
