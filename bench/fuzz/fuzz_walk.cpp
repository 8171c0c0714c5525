/*
 * Walks an open record file: each index entry by entry, reading the record it points to, then each
 * record number below FileLen. One step budget is shared by reference across all indexes and the
 * number pass, so a damaged tree that loops still ends. CloseForGood restarts the engine when a
 * close fails.
 */
#include "bench/fuzz/fuzz_walk.h"

namespace quillo::fuzz {
namespace {

using namespace quillo::engine;

// Larger record lengths are not read into a buffer of ours.
constexpr int32_t kMaxRecordBuffer = 1 << 20;

void WalkIndex(IsamFile f, int key_nr, std::vector<uint8_t>& record, int& budget,
               WalkResult& result) {
  int32_t ref_nr = 0;
  IsamKeyStr key;
  ClearKey(f, key_nr);
  while (budget-- > 0) {
    NextKey(f, key_nr, ref_nr, key);
    if (!IsamOK) break;
    ++result.entries;
    ReadRecord(f, ref_nr, record);
  }
  // Searches from what the walk met last, and from the empty key.
  FindKey(f, key_nr, ref_nr, key);
  KeyExists(f, key_nr, ref_nr, key);
  IsamKeyStr after;
  NextDiffKey(f, key_nr, ref_nr, after);
  if (IsamOK) NextKey(f, key_nr, ref_nr, after);
}

}  // namespace

int IndexCount(IsamFile f) {
  int count = 0;
  // Probes UsedKeys for index 1, 2, … until a call fails, so a file with three indexes fails at
  // index 4 and gives 3.
  while (count < kMaxKeys) {
    UsedKeys(f, count + 1);
    if (!IsamOK) break;
    ++count;
  }
  return count;
}

std::vector<uint8_t> RecordBuffer(IsamFile f) {
  int32_t length = RecLen(f);
  // A length of zero, a negative length or one over 1 MB gives an empty buffer, and ReadRecord
  // then skips GetRec.
  return std::vector<uint8_t>(length > 0 && length <= kMaxRecordBuffer ? length : 0);
}

void ReadRecord(IsamFile f, int32_t ref_nr, std::vector<uint8_t>& record) {
  if (!record.empty()) GetRec(f, ref_nr, record);
}

void WalkAll(IsamFile f, WalkResult& result) {
  std::vector<uint8_t> record = RecordBuffer(f);
  int budget = kStepBudget;
  int keys = IndexCount(f);
  for (int k = 1; k <= keys; ++k) WalkIndex(f, k, record, budget, result);
  UsedRecs(f);
  int32_t last = FileLen(f);
  for (int32_t ref_nr = 1; ref_nr < last && budget-- > 0; ++ref_nr) {
    ReadRecord(f, ref_nr, record);
    // A record counts only when its read succeeded.
    if (IsamOK && !record.empty()) ++result.records;
  }
}

void CloseForGood(IsamFile& f) {
  CloseIsamFile(f);
  if (IsamOK || f == IsamFile::Nil) return;
  IsamStop();
  if (!IsamStarted) StartEngineForFuzzing();
}

WalkResult OpenWalkClose(const std::string& name, bool read_only) {
  WalkResult result;
  IsamFile f = IsamFile::Nil;
  OpenIsamFile(f, name, read_only);
  if (!IsamOK) return result;
  result.opened = true;
  WalkAll(f, result);
  CloseForGood(f);
  return result;
}

}  // namespace quillo::fuzz
