#pragma once
// Variable-length records, up to 65,520 bytes, stored as chains of the file's
// fixed-length records ("sections"), the section length S being the file's
// RecLen. A record's bytes fill its first section, then continuation sections
// in order; bytes a section does not use are zero.
//
// The first section:
//   offset  size  meaning
//        0   S-6  the record's first bytes, up to S-6 (the record's own first
//                 32 bits are 0, like every live record's)
//      S-6     2  u16 bytes held here, at most S-6
//      S-4     4  i32 next section: the first continuation (0: none)
// A continuation section:
//   offset  size  meaning
//        0     1  the byte 1, so that a continuation is never taken for the
//                 first section of a record
//        1   S-7  further bytes of the record, up to S-7
//      S-6     2  u16 bytes held here, at most S-7
//      S-4     4  i32 next section (0: the last)
// The indexes point at a record's first section, as for fixed records.
//
// Chains read from the file are checked: at most the number of sections the
// longest record needs, section numbers within the file, byte counts within a
// section. A damaged or looping chain gives 10415.
#include <cstdint>
#include <span>

#include "engine/isam_types.h"

namespace quillo::engine {

inline constexpr int kMaxVarRecLen = 65520;

// Makes the engine's one section buffer exactly f's section length.
bool CreateVarRecBuffer(IsamFile f);
// Grows the section buffer to at least size bytes.
bool EnsureVarRecBuffer(int size);

// Stores buf as a new record; ref_nr receives its first section's number.
void AddVarRec(IsamFile f, int32_t& ref_nr, std::span<uint8_t> buf);
// Replaces record ref_nr, keeping its first section (and so its keys).
void PutVarRec(IsamFile f, int32_t ref_nr, std::span<uint8_t> buf);
// Frees every section of the record.
void DeleteVarRec(IsamFile f, int32_t ref_nr);
// Reads at most len bytes (and at most buf.size()); len receives the count read.
void GetVarRecPart(IsamFile f, int32_t ref_nr, std::span<uint8_t> buf, uint16_t& len);
// The whole record, or its first 65,520 bytes (or buf.size()) when longer.
void GetVarRec(IsamFile f, int32_t ref_nr, std::span<uint8_t> buf, uint16_t& len);

// The most sections a record can take with section length s.
inline int MaxSections(int s) {
  return (65525 - s) / (s - 6) + 2;
}

}  // namespace quillo::engine
