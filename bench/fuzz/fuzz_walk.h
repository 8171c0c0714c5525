#pragma once
// Walking a record file the fuzzers built, whatever state it is in: every
// index with its records, then every record by number.
#include <cstdint>
#include <string>
#include <vector>

#include "bench/fuzz/fuzz_harness.h"
#include "engine/isam.h"

namespace quillo::fuzz {

// Walks are cut short after this many steps: the files are small, so a walk
// this long has met a damaged tree that the engine need not detect (each call
// still returns).
inline constexpr int kStepBudget = 20000;

// The number of indexes of an open file.
int IndexCount(engine::IsamFile f);
// A buffer of the file's record length (empty when that is not sensible).
std::vector<uint8_t> RecordBuffer(engine::IsamFile f);
void ReadRecord(engine::IsamFile f, int32_t ref_nr, std::vector<uint8_t>& record);
void WalkAll(engine::IsamFile f, WalkResult& result);
// Closes, and when that fails stops and restarts the engine, so no open file
// outlives the input.
void CloseForGood(engine::IsamFile& f);
WalkResult OpenWalkClose(const std::string& name, bool read_only);

}  // namespace quillo::fuzz
