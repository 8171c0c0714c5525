#pragma once
// The file layer: one operating-system file of a record file, and the few
// operations the engine needs on it. Every operation reports through
// IsamOK/IsamError (and keeps the OS failure in IsamOsFunction/IsamOsError);
// each returns IsamOK as well, so calls can be tested inline.
//
// Exclusive opening takes an advisory lock (flock) that our programs respect;
// a file held by another opener is refused, as a sharing failure.
#include <cstddef>
#include <cstdint>
#include <string>

namespace quillo::engine {

// Operation codes kept in IsamOsFunction/LastIoFunction.
enum class FileOp : uint16_t {
  kClose = 0x3E00,
  kRead = 0x3F00,
  kWrite = 0x4000,  // also setting the end of a file
  kDelete = 0x4100,
  kSeek = 0x4200,
  kTell = 0x4201,
  kSeekEnd = 0x4202,
  kAttributes = 0x4300,
  kRename = 0x5600,
  kLock = 0x5C00,
  kUnlock = 0x5C01,
  kFlush = 0x6800,
  kOpen = 0x6C00,
};

struct IsamFileBlock {
  int handle = -1;
  std::string name;  // the full path, never shortened
  bool exclusive = false;
  // The data file's read cache (record_cache.h): 0 when reads go to the file.
  uint64_t cache_id = 0;
  mutable int64_t cache_last_pos = -1;  // where the latest cached read began
  // The recent mean distance between cached reads (record_cache.cpp): a miss
  // reads ahead only when the reads keep walking forward in small steps.
  mutable int64_t cache_mean_stride = -1;  // -1: none yet
  // The latest read from the file into the cache could not be served from the
  // operating system's memory: it waited for the disk.
  mutable bool cache_read_waited = false;
};

void SetBlockName(IsamFileBlock& block, const std::string& name);
// Opens the existing file. Exclusive (not shared) takes the advisory lock.
bool OpenBlock(IsamFileBlock& block, bool shared, bool read_only);
// Creates the file, emptying an existing one, for reading and writing, exclusive.
bool CreateBlock(IsamFileBlock& block);
bool CloseBlock(IsamFileBlock& block);
bool DeleteBlockFile(const IsamFileBlock& block);
bool DeleteFileNamed(const std::string& name);
// Never replaces an existing file of the new name.
bool RenameBlockFile(const IsamFileBlock& block, const std::string& new_name);

bool ReadAt(const IsamFileBlock& block, int64_t pos, size_t len, void* buf);
// With len 0 sets the end of the file at pos instead.
bool WriteAt(const IsamFileBlock& block, int64_t pos, size_t len, const void* buf);
bool ReadHere(const IsamFileBlock& block, void* buf, size_t len);
bool WriteHere(const IsamFileBlock& block, const void* buf, size_t len);
// Reads up to len bytes at the current position; a short read is no error.
bool ReadHereAvail(const IsamFileBlock& block, void* buf, size_t len, size_t& got);
bool SeekBlock(const IsamFileBlock& block, int64_t pos);
// The file's length; leaves the position at the end.
bool BlockSize(const IsamFileBlock& block, int64_t& size);
bool TruncateHere(const IsamFileBlock& block);
// Data (not metadata) of the file to disk.
bool FlushBlock(const IsamFileBlock& block);
bool ZeroFill(const IsamFileBlock& block, int64_t pos, int64_t len);

// Keeps a failing stat in LastIoFunction/IsamOsError but sets no error number.
bool FileExists(const std::string& name);
// Creates (or empties) a small file holding `text`, on disk with its folder
// entry before the call returns. A failure gives 10075 or the open's error.
bool WriteDurableFile(const std::string& name, const std::string& text);
// The folder holding `name` to disk, so renames and deletions in it last.
void SyncFolderOf(const std::string& name);
// Refuses to overwrite an existing dest; a failed copy gives 10075.
bool CopyFileTo(const std::string& source, const std::string& dest, bool delete_source);

}  // namespace quillo::engine
