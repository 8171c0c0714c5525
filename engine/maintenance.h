#pragma once
// Maintenance passes over a closed record file:
//  - RestructureIsamFile copies every record of Name.DAT into a new Name.DAT
//    through a change callback, keeping the old file as Name.SAV until the copy
//    is complete; the new file has no indexes.
//  - ReindexIsamFile builds every index again from the live records, logging
//    keys that cannot be added to Name.MSG and, on request, deleting their
//    records.
//  - RebuildIsamFile / RebuildVarIsamFile: a restructure that drops deleted
//    records, then a reindex that deletes duplicates. This is the answer to a
//    file refused with 10010 after a crash. A fixed-record rebuild counts as
//    deleted only the records whose links lead to the end of the free chain;
//    a live record with a damaged first word is kept (word set to 0, logged).
//    A rebuild that was killed is taken up again by the next one: Name.RBD,
//    on disk before the old data file moves aside as Name.SAV, vouches that
//    Name.SAV beside an unfinished Name.DAT is its own.
// A key too long for its index is logged in Name.MSG and the pass goes on:
// the record keeps an empty key in an index with duplicates, none in a
// unique one, and stays in the data file.
// A file that a pass has changed carries the changed flag until the pass that
// finishes it succeeds, so a crash or failure part way leaves a file that the
// next open refuses rather than one that opens with missing entries.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "engine/isam_types.h"

namespace quillo::engine {

// The words a pass writes to Name.MSG for each kind of finding, one line
// each; the opening counts its findings by them.
inline constexpr char kLogDeletedDropped[] = "deleted (on the free chain): dropped";
inline constexpr char kLogDamagedWordKept[] = "is not on the free chain: kept";
inline constexpr char kLogKeyNotAdded[] = " not added";

// True = write new_rec. len comes in as the old record's length and, for
// variable records, goes out as the new one's. Clearing IsamOK stops the pass.
using IsamChangeRec =
    std::function<bool(std::span<uint8_t> old_rec, std::span<uint8_t> new_rec, uint16_t& len)>;
// The key of index key_nr for a record. Clearing IsamOK stops the reindex.
using IsamBuildKey = std::function<void(std::span<uint8_t> rec, int16_t key_nr, IsamKeyStr& key)>;
// Called after every record of a pass (key_nr 0 and the records written during
// a restructure), and after every leaf a key batch writes (key_nr its index,
// records_read and keys_added the entries placed, no record). Clearing IsamOK stops the pass with 10460.
using IsamProgress = std::function<void(uint16_t key_nr, int32_t records_read, int32_t keys_added,
                                        std::span<uint8_t> rec, uint16_t len)>;
extern IsamProgress IsamProgressHook;

// The rebuild's change callback: drops deleted records, copies the rest.
bool DropDeletedRec(std::span<uint8_t> old_rec, std::span<uint8_t> new_rec, uint16_t& len);

// old_len / new_len: the record (section) lengths of the old and new file. For
// variable records the new-record buffer is the old record's length +
// max_diff_bytes, or |max_diff_bytes| when that is negative.
void RestructureIsamFile(const std::string& name, int new_len, int old_len, bool is_var,
                         int max_diff_bytes, const IsamChangeRec& change_rec,
                         IsamConversionHook hook = NoConversion, void* hook_user = nullptr);
void ReindexIsamFile(const std::string& name, int num_keys, const IsamKeyDescr& key_descr,
                     bool is_var, const IsamBuildKey& build_key, bool delete_duplicates,
                     bool& log_written, IsamConversionHook hook = NoConversion,
                     void* hook_user = nullptr);
void RebuildIsamFile(const std::string& name, int rec_len, int num_keys,
                     const IsamKeyDescr& key_descr, const IsamBuildKey& build_key);
// rec_len is the section length.
void RebuildVarIsamFile(const std::string& name, int rec_len, int num_keys,
                        const IsamKeyDescr& key_descr, const IsamBuildKey& build_key);

}  // namespace quillo::engine
