#pragma once
// Inside the engine: the open-file list and the entry and exit steps that
// frame every public call.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/isam.h"
#include "engine/isam_file_rec.h"

namespace quillo::engine {

// The options the engine was started with (the defaults before the first
// start); the calls that need a budget read it here.
const IsamOptions& RunningOptions();

inline constexpr uint16_t kEnterWrites = 0x0800;
inline constexpr uint16_t kEnterKeyNr = 0x0400;
// A key call that a key batch takes as it is (AddKey, DeleteKey); every other
// call with a KeyNr ends the file's batch first, so it sees the entries
// gathered.
inline constexpr uint16_t kEnterBatchAdd = 0x0200;

// Clears the error state, checks that the engine runs, that F is an open file
// (found in the open-file list, never by reading the handle), that a writing
// call is not on a read-only file, and the KeyNr in the low byte of flags.
// Returns the file, or nullptr with the error set.
IsamFileRec* IsamEnter(IsamFile f, uint16_t flags);
// For the calls not bound to an open file (create, open, delete).
bool IsamEnterNoHandle();
// nullptr stands for the calls not bound to a file.
void IsamLeave(IsamFileRec* f);

inline uint16_t KeyNrFlags(int key_nr) {
  // A KeyNr that does not fit the low byte can never be valid; 0 is refused too.
  return static_cast<uint16_t>(kEnterKeyNr | (key_nr >= 1 && key_nr <= 255 ? key_nr : 0));
}

// The open-file list, in order of opening.
IsamFile RegisterOpenFile(std::unique_ptr<IsamFileRec> rec);
std::unique_ptr<IsamFileRec> UnregisterOpenFile(IsamFileRec* rec);
IsamFileRec* FindOpenFile(IsamFile f);
std::vector<IsamFileRec*> OpenFilesInOrder();

// IsamOK := true, IsamError := 0, keeping the operating-system failure: for
// steps whose failure is expected and passed over.
void ForgetError();

}  // namespace quillo::engine
