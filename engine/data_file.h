#pragma once
// Inside the engine: the data file's header, its changed flag, the free chains
// (of records, and of each index's pages) and the record bodies that the public
// record calls, the variable-record layer and the maintenance passes share.
// Callers hold a valid open file; each returns IsamOK.
//
// The data file (Name.DAT) is a row of RecLen-byte records: record 0 holds the
// header below (the rest of it is zero when the file is made), record n
// (1 to last) lies at n × RecLen, so the file is (last + 1) × RecLen bytes.
// A live record's first i32 is 0; a deleted record's first i32 links to the
// next deleted one (-1 ends the chain), the last deleted being the head.
//
// The header, 21 bytes at offset 0:
//   offset  size  meaning
//        0     4  i32 first free record: head of the chain of deleted records
//                 (-1: none)
//        4     4  i32 number of deleted records on the chain
//        8     4  i32 last record number in use (0: no records)
//       12     4  i32 RecLen, at least 21
//       16     1  number of indexes, 0 to 100
//       17     3  not used by the engine; kept as found (0 in a file it made)
//       20     1  changed flag: 1 from the first change after an open until a
//                 proper close; an ordinary open refuses a file where it is
//                 not 0 (10010)
#include <cstdint>

#include "engine/isam_file_rec.h"

namespace quillo::engine {

inline constexpr int kDataHeaderSize = 21;
inline constexpr int kIndexCountOffset = 16;
inline constexpr int kChangedFlagOffset = 20;

// Reads the 21 header bytes into descriptor 0 and the number of indexes;
// `changed` receives the changed flag.
bool ReadDataHeader(IsamFileRec& f, bool& changed);
bool WriteDataHeader(IsamFileRec& f, bool changed);
// The first change after an open puts the changed flag on disk, synced, before
// the change itself is made.
bool MarkFileChanged(IsamFileRec& f);

// Where slot nr lies: a data record (key_nr 0) or a page of index key_nr.
int64_t SlotPosition(const IsamFileRec& f, int32_t nr, int key_nr);
// A record number (key_nr 0) or page number of index key_nr: from the free
// chain first, else appended. A damaged chain gives 10170.
bool AllocSlot(IsamFileRec& f, int32_t& nr, int key_nr);
bool FreeSlot(IsamFileRec& f, int32_t nr, int key_nr);
// Adds `count` zeroed page rows to the end of the index file, for AllocSlot
// to hand out; a failing write leaves the file as long as it was.
bool AddIndexRows(IsamFileRec& f, int32_t count);

bool AddRecord(IsamFileRec& f, int32_t& ref_nr, const void* buffer);
// `count` records laid end to end in `buffer`, given the numbers in
// `ref_nrs`: the free chain's slots first, one write each, then the rest
// appended with one write. Stops at the first failure; `added` says how many
// are stored (their numbers in ref_nrs[0..added)).
bool AddRecordBlock(IsamFileRec& f, int32_t count, const uint8_t* buffer, int32_t* ref_nrs,
                    int32_t& added);
bool DeleteRecord(IsamFileRec& f, int32_t ref_nr);
// Only a live record 1 to last is rewritten.
bool PutRecord(IsamFileRec& f, int32_t ref_nr, const void* buffer);
// Does nothing when IsamOK is already false, so reads can be chained.
// `count` records from ref_nr on come with one read.
bool GetRecord(IsamFileRec& f, int32_t ref_nr, void* buffer, int32_t count = 1);
// The first 32-bit word of a record: 0 in a live record.
bool ReadRecordLink(IsamFileRec& f, int32_t ref_nr, int32_t& link);

}  // namespace quillo::engine
