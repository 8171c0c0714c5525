#pragma once
// Variable-length records, up to 65,520 bytes, stored as chains of the file's
// fixed-length records ("sections"). With section length S:
//   first section:        0 the record's first S-6 bytes
//   continuation section: 0 the byte 1, 1 up to S-7 further bytes
//   both:                 S-6 u16 bytes held here, S-4 i32 next section (0 = none)
// The indexes point at a record's first section, as for fixed records; the
// record's own first 32 bits must be 0, like every record's.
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
