// Starting and stopping the engine.
#include <cstdlib>

#include "engine/engine_frame.h"
#include "engine/isam.h"
#include "engine/isam_file_internal.h"
#include "engine/page_cache.h"
#include "engine/record_cache.h"

namespace quillo::engine {
namespace {

IsamOptions running_options;

// Closes every file still open, in order of opening; the first error is kept.
bool CloseAllOpenFiles() {
  int first_error = 0;
  for (IsamFileRec* rec : OpenFilesInOrder()) {
    IsamOK = true;
    IsamError = 0;
    if (!CloseRecordFile(rec, false) && first_error == 0) first_error = IsamError;
  }
  if (first_error != 0) {
    SetIsamError(first_error);
    return false;
  }
  IsamOK = true;
  IsamError = 0;
  return true;
}

// At program end the files still open are closed, so their headers are
// written. Registered at the first start, so it runs before the engine's own
// state is destroyed.
void CloseAtExit() {
  if (IsamStarted) CloseAllOpenFiles();
}

}  // namespace

const IsamOptions& RunningOptions() {
  return running_options;
}

int IsamStart(uint8_t net_mode, int page_buffers, const IsamOptions& options) {
  IsamClearError();
  if (IsamStarted) {
    SetIsamError(kErrAlreadyStarted);
    return 0;
  }
  if (page_buffers < kMinPageBuffers) {
    SetIsamError(kErrTooFewBuffers);
    return 0;
  }
  // Only the single-user mode exists; the network mode was never used.
  if (net_mode != 0) {
    SetIsamError(kErrNetStart);
    return 0;
  }
  int made = AllocPageBuffers(page_buffers, options.page_store_bytes);
  if (made == 0) return 0;
  StartRecordCache(options.record_cache_block_bytes, options.record_cache_blocks,
                   options.data_map_bytes, options.data_map_after_reads);
  running_options = options;
  static const bool close_at_exit_registered = std::atexit(CloseAtExit) == 0;
  (void)close_at_exit_registered;
  IsamStarted = true;
  return made;
}

void IsamStop() {
  IsamClearError();
  if (!IsamStarted) {
    SetIsamError(kErrNotStarted);
    return;
  }
  if (!CloseAllOpenFiles()) return;
  IsamStarted = false;
  FreePageBuffers();
  FreeRecordCache();
}

}  // namespace quillo::engine
