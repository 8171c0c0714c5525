#pragma once
// Inside the engine: the read cache of the data files. Reading a record is one
// system call, which costs about as much as the rest of a lookup; the cache
// keeps aligned blocks of the open data files in one fixed budget shared by
// all of them (clock eviction, hashed lookup), so most record reads are a copy.
//
// It only ever holds bytes as they are in the file: every write goes to the
// file first, exactly as without the cache, and then updates the cached bytes
// (or drops them when the write failed). The file layer (file_block.cpp) calls
// it from ReadAt, WriteAt, WriteHere, TruncateHere and CloseBlock of a block
// that has the cache attached; nothing else needs to know about it.
//
// A block at the end of the file may be held short: only the bytes the read
// returned count. A read the cache cannot serve whole (past the end, a failing
// read) goes to the file as before and fails there with the usual error.
//
// When reads keep walking forward through the file with small strides (their
// mean over the last few reads; the records of a common species), a miss reads
// the next blocks too, up to 64 KB in one call; reads scattered over the file
// read one block each, even where two of them fall close by chance.
// The memory is taken in steps as blocks are first used, up to the budget, and
// given back when the last data file closes.
//
// Before the blocks, a read is served from a read-only shared memory map of
// the file when one can be had: the map shows the file's bytes as the
// operating system holds them, so writes made with pwrite are seen at once and
// nothing needs updating; only the file's length is tracked (raised by
// writes, lowered by truncation, looked up again after CacheForgetFile), and
// no byte at or past the known end is ever touched through the map. Only
// pages known to be in the operating system's cache are read through the map
// (resident when it was made, or read or written since); the others take the
// usual way, which reads ahead instead of waiting on one page at a time.
#include <cstddef>
#include <cstdint>

#include "engine/file_block.h"
#include "engine/isam.h"

namespace quillo::engine {

inline constexpr size_t kRecordCacheBlockBytes = IsamOptions{}.record_cache_block_bytes;
inline constexpr size_t kRecordCacheBlocks = IsamOptions{}.record_cache_blocks;

// At IsamStart: drops everything cached and gives the cache its block size
// (rounded up to a power of two, at least 16) and number of blocks (at least 1)
// until the next start.
// `map_bytes` is the most of one file that is read through its map (0: none),
// made once the file has been read `map_after_reads` times (a large file: once
// for every four of its 4 KB pages; 0: at the first read).
void StartRecordCache(size_t block_bytes, size_t blocks, size_t map_bytes = 0,
                      uint32_t map_after_reads = 0);

// Gives the open block a cache identity; its bytes are cached from now on.
void AttachRecordCache(IsamFileBlock& block);
// Gives the open block an identity for its map only: reads the map cannot
// serve go to the file, never through the blocks (the index file, whose pages
// have their own store). Detached like the others.
void AttachFileMap(IsamFileBlock& block);
// Forgets the block's cached bytes and its identity; the memory goes back when
// no attached block is left.
void DetachRecordCache(IsamFileBlock& block);

// The whole range from the cache (reading missing blocks from the file);
// false when it cannot be served, without an error: the caller reads the file.
bool ReadCached(const IsamFileBlock& block, int64_t pos, size_t len, void* buf);
// After a write that reached the file whole.
void CacheWritten(const IsamFileBlock& block, int64_t pos, size_t len, const void* buf);
// After a write that failed: the range may hold anything now.
void CacheForgetRange(const IsamFileBlock& block, int64_t pos, size_t len);
// After the file's end was set at size.
void CacheTruncated(const IsamFileBlock& block, int64_t size);
// Every cached byte of the block's file.
void CacheForgetFile(const IsamFileBlock& block);

// Frees the cache's memory (at IsamStop); attached blocks read the file again.
void FreeRecordCache();

struct RecordCacheCounters {
  uint64_t hits = 0;          // blocks served from memory
  uint64_t reads = 0;         // reads from the file into the cache
  uint64_t evictions = 0;     // held blocks given up for others
  size_t held = 0;            // blocks held now
  size_t memory = 0;          // bytes allocated now
  uint64_t mapped_reads = 0;  // reads served from a file's map
  size_t mapped = 0;          // bytes of address space mapped now
  uint64_t waited = 0;        // reads into the cache that waited for the disk
  uint64_t asked_ahead = 0;   // records asked of the disk ahead of their reads
};

// GetRecord's read waited for the disk and the record was the one an index
// walk stands on in a leaf: the records of the leaf's later entries are asked
// of the operating system at once (posix_fadvise), so their reads overlap
// instead of waiting one after another. A hint only; nothing is cached.
void AskRecordsAhead(const IsamFileBlock& block, const int64_t* positions, size_t count,
                     size_t len);
RecordCacheCounters RecordCacheCounts();

}  // namespace quillo::engine
