#pragma once
// Inside the engine: sequential reading and appending for the maintenance
// passes, a block of up to 128 KB of whole records at a time.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/file_block.h"
#include "engine/isam_file_rec.h"

namespace quillo::engine {

// Reads records of the old data file ahead, in blocks.
class ReadAhead {
 public:
  ReadAhead(const IsamFileBlock& block, int rec_len);
  // Len bytes at byte pos; 10070 past the end of the file.
  bool Read(int64_t pos, size_t len, uint8_t* out);
  // Empties the buffer unless it starts at record 1: a buffer holding the
  // whole file serves the next index's pass without reading.
  void Rewind();
  // A record deleted by the pass is seen as deleted in the held copy too.
  void MarkDeleted(int32_t ref_nr);

 private:
  // The block from byte `from` on; got: the bytes read (short at the end).
  bool Fill(int64_t from, size_t& got);

  const IsamFileBlock& block_;
  int64_t rec_len_;
  std::vector<uint8_t> records_;
  int64_t capacity_ = 0;  // records
  int32_t first_ = 1;
  int32_t held_ = 0;
};

// Appends records to the new data file of a restructure.
class Appender {
 public:
  Appender(IsamFileRec& target, int rec_len);
  bool Append(const uint8_t* record);
  // A variable record as consecutive sections, head first.
  bool AppendVar(std::span<const uint8_t> record);
  bool Flush();
  int32_t NextRefNr() const;

 private:
  IsamFileRec& target_;
  int rec_len_;
  std::vector<uint8_t> records_;
  int32_t capacity_ = 0;
  int32_t first_ = 1;
  int32_t count_ = 0;
  std::vector<uint8_t> section_;
};

// The next variable record after ref_nr in a file of section length s: its
// length in len, whether it fit in out (complete). len 0: no more records.
// A chain longer than a record can be, empty, or holding more bytes than a
// section gives 10415, one reaching past the end of the file 10070; ref_nr
// is then the record found, so the caller goes on after it. When incomplete
// ref_nr stays before the record, so a caller with a larger buffer reads it
// again.
bool ReadNextVarRecord(ReadAhead& reader, int s, int32_t& ref_nr, uint16_t& len, bool& complete,
                       std::span<uint8_t> out);

// Grows a buffer; false (10411) when the memory cannot be had.
bool GrowPassBuffer(std::vector<uint8_t>& buffer, size_t size);

}  // namespace quillo::engine
