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
