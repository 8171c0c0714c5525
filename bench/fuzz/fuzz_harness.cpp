#include "bench/fuzz/fuzz_harness.h"

#include <algorithm>
#include <string>
#include <vector>

#include "bench/fuzz/fuzz_input.h"
#include "bench/fuzz/sample_files.h"
#include "engine/isam.h"
#include "engine/maintenance.h"
#include "engine/var_records.h"

namespace quillo::fuzz {
namespace {

using namespace quillo::engine;

// Walks are cut short after this many steps: the files are small, so a walk
// this long has met a damaged tree that the engine need not detect (each call
// still returns).
constexpr int kStepBudget = 20000;
// Larger record lengths are not read into a buffer of ours.
constexpr int32_t kMaxRecordBuffer = 1 << 20;

// Reads the script's bytes one at a time; zeros once it is used up.
class Script {
 public:
  explicit Script(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool done() const { return next_ >= bytes_.size(); }
  uint8_t Byte() { return done() ? 0 : bytes_[next_++]; }
  uint16_t Word() {
    uint8_t low = Byte();  // in this order, whatever the compiler
    return static_cast<uint16_t>(low | Byte() << 8);
  }
  // 0 to 31 characters, so keys longer than any index allows occur too.
  std::string Key() {
    std::string key(Byte() % 32, '\0');
    for (char& c : key) c = static_cast<char>(Byte());
    return key;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t next_ = 0;
};

int IndexCount(IsamFile f) {
  int count = 0;
  while (count < kMaxKeys) {
    UsedKeys(f, count + 1);
    if (!IsamOK) break;
    ++count;
  }
  return count;
}

std::vector<uint8_t> RecordBuffer(IsamFile f) {
  int32_t length = RecLen(f);
  return std::vector<uint8_t>(length > 0 && length <= kMaxRecordBuffer ? length : 0);
}

void ReadRecord(IsamFile f, int32_t ref_nr, std::vector<uint8_t>& record) {
  if (!record.empty()) GetRec(f, ref_nr, record);
}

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

void WalkAll(IsamFile f, WalkResult& result) {
  std::vector<uint8_t> record = RecordBuffer(f);
  int budget = kStepBudget;
  int keys = IndexCount(f);
  for (int k = 1; k <= keys; ++k) WalkIndex(f, k, record, budget, result);
  UsedRecs(f);
  int32_t last = FileLen(f);
  for (int32_t ref_nr = 1; ref_nr < last && budget-- > 0; ++ref_nr) {
    ReadRecord(f, ref_nr, record);
    if (IsamOK && !record.empty()) ++result.records;
  }
}

// Closes, and when that fails stops and restarts the engine, so no open file
// outlives the input.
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

void RunScript(IsamFile f, Script& script) {
  std::vector<uint8_t> record = RecordBuffer(f);
  const int keys = IndexCount(f);
  int32_t ref_nr = 0;
  IsamKeyStr key;
  int budget = kStepBudget;
  while (!script.done() && budget > 0) {
    uint8_t op = script.Byte();
    // Index 0 and one past the last are asked for now and then.
    int key_nr = script.Byte() % (keys + 2);
    switch (op % 9) {
      case 0: {  // a new record with a key in every index
        if (record.empty()) break;
        for (size_t i = 4; i < record.size(); ++i) record[i] = script.Byte();
        record[0] = record[1] = record[2] = record[3] = 0;
        AddRec(f, ref_nr, record);
        for (int k = 1; IsamOK && k <= keys; ++k) AddKey(f, k, ref_nr, script.Key());
        break;
      }
      case 1:
        AddKey(f, key_nr, static_cast<int32_t>(script.Word()), script.Key());
        break;
      case 2:
        DeleteKey(f, key_nr, ref_nr, key);
        break;
      case 3:
        DeleteRec(f, static_cast<int32_t>(script.Word()) - 1);
        break;
      case 4:
        if (!record.empty()) PutRec(f, static_cast<int32_t>(script.Word()), record);
        break;
      case 5:
        FindKey(f, key_nr, ref_nr, script.Key());
        break;
      case 6:
        key = script.Key();
        NextDiffKey(f, key_nr, ref_nr, key);
        break;
      case 7:
        for (int steps = script.Byte() % 70; steps > 0 && budget-- > 0; --steps) {
          NextKey(f, key_nr, ref_nr, key);
          if (!IsamOK) break;
        }
        break;
      case 8:
        ClearKey(f, key_nr);
        ReadRecord(f, static_cast<int32_t>(script.Word()), record);
        break;
    }
    --budget;
  }
}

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
// The lengths fit the sighting keys (5, 4, 6) and the note key (5).
void KeyFromRecord(std::span<uint8_t> rec, int16_t key_nr, IsamKeyStr& key) {
  static constexpr size_t kLengths[] = {5, 4, 6};
  size_t from = std::min(rec.size(), static_cast<size_t>(4 + 2 * key_nr));
  size_t length = std::min(rec.size() - from, kLengths[(key_nr + 2) % 3]);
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

void StartEngineForFuzzing() {
  if (!IsamStarted) IsamStart(0, 8);
}

WalkResult OpenAndWalk(std::span<const uint8_t> input) {
  FuzzFiles files = SplitInput(input);
  std::string name = WriteRecordFile(ScratchFolder(), files);
  bool read_only = !files.script.empty() && (files.script[0] & 1);
  return OpenWalkClose(name, read_only);
}

WalkResult OpenAndChange(std::span<const uint8_t> input) {
  FuzzFiles files = SplitInput(input);
  std::string name = WriteRecordFile(ScratchFolder(), files);
  IsamFile f = IsamFile::Nil;
  OpenIsamFile(f, name, false);
  if (!IsamOK) return {};
  Script script(files.script);
  RunScript(f, script);
  CloseForGood(f);
  // Whatever the engine left behind must open (or be refused) safely too.
  return OpenWalkClose(name, false);
}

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

WalkResult ReplayCompanion(std::span<const uint8_t> input) {
  static const SampleFiles sample = MakeSightingSample(ScratchFolder() / "sample", 150, 0);
  FuzzFiles files;
  files.data = std::span<const uint8_t>(sample.data);
  files.index = std::span<const uint8_t>(sample.index);
  files.companion = input;
  std::string name = WriteRecordFile(ScratchFolder(), files);
  WalkResult result = OpenWalkClose(name, false);
  OpenWalkClose(name, false);
  return result;
}

}  // namespace quillo::fuzz
