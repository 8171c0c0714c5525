// The maintenance passes over a record file made of the fuzzer's bytes.
#include <algorithm>
#include <string>
#include <vector>

#include "bench/fuzz/fuzz_harness.h"  // RebuildAndWalk
#include "bench/fuzz/fuzz_input.h"
#include "bench/fuzz/fuzz_walk.h"
#include "engine/isam.h"
#include "engine/maintenance.h"
#include "engine/var_records.h"

namespace quillo::fuzz {
namespace {

using namespace quillo::engine;

IsamKeyDescr SightingKeys() {
  IsamKeyDescr descr;
  descr[1] = {5, true};
  descr[2] = {4, true};
  descr[3] = {6, true};
  return descr;
}

IsamKeyDescr NoteKeys() {
  IsamKeyDescr descr;
  descr[1] = {5, false};
  return descr;
}

// Keys for the passes, taken from the record's own bytes, so a damaged record
// gives an odd key as it would in the program.
// The lengths fit the sighting keys (5, 4, 6) and the note key (5), but a key
// that begins with '~' is 8 bytes long, too long for its index.
void KeyFromRecord(std::span<uint8_t> rec, int16_t key_nr, IsamKeyStr& key) {
  static constexpr size_t kLengths[] = {5, 4, 6};
  size_t from = std::min(rec.size(), static_cast<size_t>(4 + 2 * key_nr));
  const bool too_long = from < rec.size() && rec[from] == '~';
  size_t length = std::min(rec.size() - from, too_long ? 8 : kLengths[(key_nr + 2) % 3]);
  key.assign(reinterpret_cast<const char*>(rec.data()) + from, length);
}

// Opens a file of variable records as the program opens its field notes, and
// reads each record through its index, then every chain by section number.
WalkResult WalkVarRecords(const std::string& name) {
  WalkResult result;
  IsamFile f = IsamFile::Nil;
  OpenIsamFile(f, name, false);
  if (!IsamOK) return result;
  result.opened = true;
  CreateVarRecBuffer(f);
  std::vector<uint8_t> record(kMaxVarRecLen);
  int budget = kStepBudget;
  int32_t ref_nr = 0;
  IsamKeyStr key;
  uint16_t len = 0;
  ClearKey(f, 1);
  while (budget-- > 0) {
    NextKey(f, 1, ref_nr, key);
    if (!IsamOK) break;
    ++result.entries;
    GetVarRec(f, ref_nr, record, len);
  }
  int32_t last = FileLen(f);
  for (ref_nr = 1; ref_nr < last && budget-- > 0; ++ref_nr) {
    len = static_cast<uint16_t>(ref_nr * 37);
    GetVarRecPart(f, ref_nr, record, len);
    if (IsamOK) ++result.records;
  }
  CloseForGood(f);
  return result;
}

}  // namespace

WalkResult RebuildAndWalk(std::span<const uint8_t> input) {
  FuzzFiles files = SplitInput(input);
  std::string name = WriteRecordFile(ScratchFolder(), files);
  bool log_written = false;
  switch (files.script.empty() ? 0 : files.script[0] % 5) {
    case 0:
      RebuildIsamFile(name, 111, 3, SightingKeys(), KeyFromRecord);
      return OpenWalkClose(name, false);
    case 1:
      RebuildVarIsamFile(name, 512, 1, NoteKeys(), KeyFromRecord);
      return WalkVarRecords(name);
    case 2:
      ReindexIsamFile(name, 3, SightingKeys(), false, KeyFromRecord, true, log_written);
      return OpenWalkClose(name, false);
    case 3:
      ReindexIsamFile(name, 1, NoteKeys(), true, KeyFromRecord, true, log_written);
      return WalkVarRecords(name);
    default:
      // A longer record, as a new version of the program might want; the
      // restructured file asks for its reindex before it opens.
      RestructureIsamFile(name, 120, 111, false, 0,
                          [](std::span<uint8_t> old_rec, std::span<uint8_t> new_rec, uint16_t&) {
                            size_t n = std::min(old_rec.size(), new_rec.size());
                            std::copy_n(old_rec.begin(), n, new_rec.begin());
                            return true;
                          });
      if (IsamOK) {
        ReindexIsamFile(name, 3, SightingKeys(), false, KeyFromRecord, true, log_written);
      }
      return OpenWalkClose(name, false);
  }
}

}  // namespace quillo::fuzz
