#pragma once
// The record-file engine: keyed record files made of a fixed-length data file
// (".DAT", with a chain of deleted records that are reused first) and one
// index file (".IX") holding up to 100 B-tree indexes over it.
//
// Every call starts by clearing IsamOK/IsamError and leaves them set; nothing
// throws. A record file is opened exclusively: a second opener, in this or
// another of our processes, is refused with 9908.
//
// While a file is open its headers live in memory and its data header carries
// a changed flag on disk from the first change on; only a proper close clears
// it. A file whose process died while it was open is therefore refused at the
// next open with 10010, and the caller rebuilds it (RebuildIsamFile). So is a
// file the open finds damaged: a data file whose length disagrees with its
// header, an index whose root page fails its checks. Only regular files are
// opened; a folder or a named pipe in their place is refused, without waiting.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "engine/addition_point.h"
#include "engine/engine_state.h"
#include "engine/isam_errors.h"
#include "engine/isam_types.h"
#include "engine/maintenance.h"
#include "engine/var_records.h"

namespace quillo::engine {

// The engine's memory, fixed from IsamStart to IsamStop. The defaults are the
// program's: with them the engine holds about 8 MB at most whatever the size
// of its files. Tests and measurements give smaller ones.
struct IsamOptions {
  // The store behind the page buffers, holding pages packed as on disk: 4 MB
  // holds any one index of a 100,000-record sighting file whole (about 2 MB
  // each), and two thirds of all three. 0: no store, every page goes straight
  // to disk when its buffer is needed.
  size_t page_store_bytes = size_t{4} << 20;
  // The read cache of the data files, shared by all of them: its block size
  // (rounded up to a power of two, at least 16) and number of blocks (at
  // least 1); 3 MB in all.
  size_t record_cache_block_bytes = 4096;
  size_t record_cache_blocks = 768;
  // The memory the reindex pass sorts index entries in, all indexes together;
  // entries beyond it go through a temporary file. 0: the default, 3 MB.
  size_t sort_budget_bytes = size_t{3} << 20;
  // Records are read through a read-only memory map of each open data file,
  // up to this many bytes of it: a copy instead of a system call, from pages
  // the operating system's file cache holds anyway. Bytes past it (and every
  // read when mapping fails) go through the read cache. 0: no maps.
  size_t data_map_bytes = size_t{1} << 30;
  // A file is mapped only once it has been read this many times since it was
  // opened, and a file of more than four times as many 4 KB pages once it has
  // been read once for every four of its pages: an opening that reads a few
  // pages (one add, one lookup) costs less without making and dropping a
  // map, and a page first touched through a map costs a page fault. 0: maps
  // are made at the first read.
  uint32_t data_map_after_reads = 64;
};

// Starts the engine with a page cache of `page_buffers` (at least 8) buffers;
// returns the number allocated, 0 on failure. Only single-user mode (0) exists.
int IsamStart(uint8_t net_mode, int page_buffers, const IsamOptions& options = {});
// Closes every open record file and stops the engine.
void IsamStop();

// For tests of a full disk: from now on the files may grow by `bytes` in all
// (what a truncation gives back counts again); a write past that writes what
// fits and fails as on a full disk. A negative value lifts the limit.
void SetDiskSpaceForTesting(int64_t bytes);

// Name is the path of the record file without extension: the data file is
// Name.DAT, the index file Name.IX. "A;B" names data file A.DAT and index B.IX.
void CreateIsamFile(const std::string& name, int rec_len, int num_keys,
                    const IsamKeyDescr& key_descr);
// F receives the handle only on success.
void OpenIsamFile(IsamFile& f, const std::string& name, bool read_only);
// Writes what is pending, clears the changed flag and closes; F := Nil.
void CloseIsamFile(IsamFile& f);
void DeleteIsamFile(const std::string& name);
bool IsIsamFileOpen(IsamFile f);
// Whether Name.DAT carries the changed flag on disk: a process died with the
// file open after changing it (or a pass over it failed), so an ordinary open
// refuses it with 10010 until it is rebuilt. Reads the data header only,
// whether or not the engine runs, and leaves IsamOK/IsamError as they were;
// false for a missing file or one too short for its header. Meant for a
// file no one holds open.
bool IsamFileLeftChanged(const std::string& name);

// Records are RecLen bytes; each begins with a 32-bit field the caller writes
// as 0 (the engine keeps its free chain there in deleted records). A buffer
// shorter than the file's record length is refused with 10215: the file is not
// the one the caller expects.
void AddRec(IsamFile f, int32_t& ref_nr, std::span<uint8_t> buffer);
// Adds whole records laid end to end in `records` (a multiple of the record
// length, else 10215), as AddRec would one by one: deleted slots first, then
// the rest appended with one write, so a block of about 64 KB costs one
// system call. ref_nrs[i] gets the i-th record's number. Returns how many
// were stored, in order; on a failure IsamError says why and the rest are not.
int32_t AddRecs(IsamFile f, std::span<uint8_t> records, std::span<int32_t> ref_nrs);
void GetRec(IsamFile f, int32_t ref_nr, std::span<uint8_t> buffer);
// Reads the records from first_ref on, laid end to end into `records` (a
// multiple of the record length, else 10215), with one read for the block:
// the way to walk the data file in its own order. Stops at the last record
// allocated and returns how many were read; 0 with 10135 when first_ref is
// not 1 to the last. Deleted records come as they lie, their first word
// linking the free chain.
int32_t GetRecs(IsamFile f, int32_t first_ref, std::span<uint8_t> records);
// Rewrites a live record 1 to the last one allocated.
void PutRec(IsamFile f, int32_t ref_nr, std::span<uint8_t> buffer);
// Puts a live record on the free chain; a deleted one is refused (10135).
void DeleteRec(IsamFile f, int32_t ref_nr);
int32_t UsedRecs(IsamFile f);
int32_t FileLen(IsamFile f);
int32_t RecLen(IsamFile f);
bool IsRecLocked(IsamFile f, int32_t ref_nr);

// Key calls; key_nr is 1 to the file's number of indexes (else 10164).
// Position before the first entry.
void ClearKey(IsamFile f, int key_nr);
// The next entry. Pass back the entry last received: after AddKey/DeleteKey on
// the same index the walk goes on after it. 10250 at the end, and the next
// call starts again at the first entry.
void NextKey(IsamFile f, int key_nr, int32_t& ref_nr, IsamKeyStr& key);
// The entry with exactly this key (the smallest RefNr in a duplicates index);
// 10200 when there is none. Leaves the position on it for NextKey.
void FindKey(IsamFile f, int key_nr, int32_t& ref_nr, const IsamKeyStr& key);
// Whether the entry exists (RefNr compared too when the index allows
// duplicates and ref_nr is not 0); does not touch the position.
bool KeyExists(IsamFile f, int key_nr, int32_t ref_nr, const IsamKeyStr& key);
// The first entry with a key greater than `key`; 10240 when none.
void NextDiffKey(IsamFile f, int key_nr, int32_t& ref_nr, IsamKeyStr& key);
// Every distinct key not less than `from`, in order, each once with its first
// entry (the smallest RefNr): what ClearKey, NextKey and NextDiffKey after
// NextDiffKey hand out, in one call. `take` returns false to stop; it must not
// call the engine. Reaching the end is no error; the position goes back to the
// start.
using DistinctKeyTaker = std::function<bool(std::string_view key, int32_t ref_nr)>;
void DistinctKeys(IsamFile f, int key_nr, const IsamKeyStr& from, const DistinctKeyTaker& take);
// 10125 when the key is longer than the index's key length, 10230 when the
// entry exists.
void AddKey(IsamFile f, int key_nr, int32_t ref_nr, const IsamKeyStr& key);
// 10220 when the entry is missing. A unique index ignores ref_nr.
void DeleteKey(IsamFile f, int key_nr, int32_t ref_nr, const IsamKeyStr& key);
int32_t UsedKeys(IsamFile f, int key_nr);

// Many key changes to come: about `expected` AddKey and DeleteKey calls for
// each index. An index that allows duplicates (and `expected` at least
// kKeyBatchMinEntries) then gathers them instead of changing its tree for
// each, when that costs less: when it holds fewer than four times as many
// entries, or when the changes would reach pages the page store cannot hold
// often enough to outweigh writing the index anew. Added entries are sorted
// within the engine's sort budget, beyond it through a temporary file beside
// the index file; a deletion is checked at once with a search of the tree
// that changes nothing, and noted. A deletion the tree does not hold ends
// the batch first and goes one by one, so a missing entry is still refused
// at once (10220). The batch ends at EndKeyBatch, at any other key call on
// the file and at its close: each gathering index is written again,
// bottom-up, from its old entries less the deleted ones plus the gathered
// ones, which costs a pass over it instead of a search and a page change
// for every entry. The same entry added twice, or deleted twice, within a
// batch is found then: the end reports 10230 (10220) and leaves the file for
// a rebuild. AddKey still refuses a key longer than the index's (10125); an
// index with unique keys takes its entries one by one as always. The crash
// rule is unchanged: the data file is flagged changed from the first change,
// so a process killed before the close, the writing of the indexes
// included, leaves a file the next opening rebuilds from its records.
inline constexpr int64_t kKeyBatchMinEntries = 1000;
void BeginKeyBatch(IsamFile f, int64_t expected);
// A failure leaves the file damaged: its close keeps the changed flag.
void EndKeyBatch(IsamFile f);

}  // namespace quillo::engine
