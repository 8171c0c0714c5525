#include "bench/fuzz/fuzz_harness.h"

#include <string>
#include <vector>

#include "bench/fuzz/fuzz_input.h"
#include "bench/fuzz/fuzz_walk.h"
#include "bench/fuzz/sample_files.h"
#include "engine/isam.h"

namespace quillo::fuzz {
namespace {

using namespace quillo::engine;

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

}  // namespace

void StartEngineForFuzzing() {
  if (IsamStarted) return;
  // Caches and the reindex sorter this small make the fuzzer's small files
  // go through every eviction, spill and merge path; maps of the first 8 KB
  // of each file, made at the first read, send reads both through a map and
  // past it.
  IsamStart(0, 8,
            IsamOptions{.page_store_bytes = 4 * 1024,
                        .record_cache_block_bytes = 256,
                        .record_cache_blocks = 16,
                        .sort_budget_bytes = 2 * 1024,
                        .data_map_bytes = 8 * 1024,
                        .data_map_after_reads = 0});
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
