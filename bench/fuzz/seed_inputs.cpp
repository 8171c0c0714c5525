#include "bench/fuzz/seed_inputs.h"

#include "bench/fuzz/fuzz_input.h"
#include "bench/fuzz/sample_files.h"

namespace quillo::fuzz {
namespace {

// A fixed script of calls; the fuzzer varies it from there.
std::vector<uint8_t> Script(int length, uint32_t seed) {
  std::vector<uint8_t> script(static_cast<size_t>(length));
  for (uint8_t& b : script) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(seed >> 16);
  }
  return script;
}

std::vector<uint8_t> Input(const SampleFiles& files, const std::vector<uint8_t>* companion,
                           const std::vector<uint8_t>& script) {
  FuzzFiles parts;
  parts.data = std::span<const uint8_t>(files.data);
  if (!files.index.empty()) parts.index = std::span<const uint8_t>(files.index);
  if (companion) parts.companion = std::span<const uint8_t>(*companion);
  parts.script = script;
  return JoinInput(parts);
}

}  // namespace

SeedInputs MakeSeedInputs(const std::filesystem::path& work) {
  struct Sample {
    SampleFiles files;
    int64_t entries;
  };
  const Sample samples[] = {
      {MakeSightingSample(work, 0, 0), 0},
      {MakeSightingSample(work, 20, 0), 3 * 20},
      {MakeSightingSample(work, 150, 0), 3 * 150},
      {MakeSightingSample(work, 150, 4), 3 * (150 - 150 / 4)},
      {MakeMixedSample(work, 100), 2 * 100},
      {MakeUnindexedSample(work, 12), 0},
  };
  std::filesystem::remove_all(work);

  SeedInputs seeds;
  int n = 0;
  for (const Sample& sample : samples) {
    auto script = Script(300, static_cast<uint32_t>(n));
    auto name = "seed-" + std::to_string(n++);
    seeds.open_walk.push_back({name, Input(sample.files, nullptr, script), sample.entries});
    seeds.changes.push_back({name, Input(sample.files, nullptr, script), sample.entries});
  }
  // The rebuild target: a sighting file and a field-note file, each also as a
  // crash leaves it (changed flag set); the script's first byte picks the pass
  // (0 and 2 fixed rebuild and reindex, 1 and 3 variable, 4 restructure and
  // reindex).
  const SampleFiles notes = MakeNoteSample(work, 60, 7);
  std::filesystem::remove_all(work);
  for (bool crashed : {false, true}) {
    for (uint8_t pass = 0; pass < 5; ++pass) {
      SampleFiles files = pass % 2 == 1 ? notes : samples[3].files;
      if (crashed) files.data[20] = 1;
      // The fixed passes keep every live record's three keys; the unique note
      // index loses the duplicates among keys taken from the notes' bytes.
      int64_t entries = pass % 2 == 0 ? samples[3].entries : -1;
      std::vector<uint8_t> script{pass};
      auto name = "seed-pass-" + std::to_string(pass) + (crashed ? "-crashed" : "");
      seeds.rebuild.push_back({name, Input(files, nullptr, script), entries});
    }
  }
  // Damaged files. The open refuses each of these...
  const SampleFiles& sound = samples[3].files;  // 150 records, every 4th deleted
  const int rec_len = 111;
  auto damaged = [&](size_t at, int32_t value, bool in_index) {
    SampleFiles files = sound;
    std::vector<uint8_t>& bytes = in_index ? files.index : files.data;
    for (int b = 0; b < 4; ++b)
      bytes[at + static_cast<size_t>(b)] = static_cast<uint8_t>(value >> (8 * b));
    return files;
  };
  const struct {
    const char* name;
    SampleFiles files;
  } refused[] = {
      {"seed-record-count-0", damaged(8, 0, false)},
      {"seed-record-count-beyond", damaged(8, 1000000, false)},
      {"seed-entry-count-largest", damaged(22, 0x7FFFFFFF, true)},
      {"seed-root-page-0", damaged(16, 0, true)},
  };
  for (const auto& r : refused) {
    seeds.open_walk.push_back({r.name, Input(r.files, nullptr, Script(50, 3)), 0, false});
    seeds.changes.push_back({r.name, Input(r.files, nullptr, Script(300, 3)), 0, false});
  }
  // ...and opens these: bytes the engine does not use in the data header, and
  // a free page chain that names live page 1.
  SampleFiles spare = sound;
  spare.data[17] = 0xAB;
  spare.data[19] = 0xEF;
  seeds.open_walk.push_back(
      {"seed-header-spare-bytes", Input(spare, nullptr, Script(50, 4)), samples[3].entries});
  SampleFiles live_page = damaged(0, 1, true);
  live_page.index[4] = 1;
  seeds.changes.push_back(
      {"seed-free-page-live", Input(live_page, nullptr, Script(300, 5)), samples[3].entries});
  // The rebuild brings back every live record of a file whose record count,
  // first words or keys are damaged (pass 0: the fixed rebuild).
  SampleFiles words = sound;
  for (int32_t ref : {1, 2, 3}) words.data[static_cast<size_t>(ref * rec_len + 1)] = 0x42;
  SampleFiles long_key = sound;
  long_key.data[static_cast<size_t>(5 * rec_len + 6)] = '~';
  SampleFiles header_only = sound;
  header_only.data.resize(static_cast<size_t>(rec_len));
  const struct {
    const char* name;
    SampleFiles files;
    int64_t entries;
  } rebuilt[] = {
      {"seed-rebuild-record-count-0", damaged(8, 0, false), samples[3].entries},
      {"seed-rebuild-record-count-beyond", damaged(8, 1000000, false), samples[3].entries},
      {"seed-rebuild-header-only", header_only, 0},
      {"seed-rebuild-first-words", words, samples[3].entries},
      {"seed-rebuild-key-too-long", long_key, samples[3].entries},
  };
  for (const auto& r : rebuilt) {
    seeds.rebuild.push_back({r.name, Input(r.files, nullptr, {0}), r.entries});
  }
  // The 150-record file with each companion log beside it; the logs rewrite
  // what the file holds already, so the entries stay as they are.
  const auto logs = MakeCompanionLogs(samples[2].files);
  for (size_t i = 0; i < logs.size(); ++i) {
    auto name = "seed-log-" + std::to_string(i);
    seeds.open_walk.push_back({name, Input(samples[2].files, &logs[i], Script(50, 7)), 450});
    seeds.companion.push_back({name, logs[i], 450});
  }
  return seeds;
}

}  // namespace quillo::fuzz
