// Writes the fuzzers' seed inputs, made by our own engine, into
// <folder>/open_walk, <folder>/changes and <folder>/companion.
//
//   quillo_fuzz_seeds <folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/fuzz/fuzz_input.h"
#include "bench/fuzz/sample_files.h"
#include "engine/isam.h"

namespace {

using quillo::fuzz::FuzzFiles;
using quillo::fuzz::SampleFiles;

void Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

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
  return quillo::fuzz::JoinInput(parts);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  std::filesystem::path out = argv[1];
  for (const char* target : {"open_walk", "changes", "companion"}) {
    std::filesystem::create_directories(out / target);
  }
  quillo::engine::IsamStart(0, 24);
  std::filesystem::path work = out / "work";
  const std::vector<SampleFiles> samples = {
      quillo::fuzz::MakeSightingSample(work, 0, 0),
      quillo::fuzz::MakeSightingSample(work, 20, 0),
      quillo::fuzz::MakeSightingSample(work, 150, 0),
      quillo::fuzz::MakeSightingSample(work, 150, 4),
      quillo::fuzz::MakeMixedSample(work, 100),
      quillo::fuzz::MakeUnindexedSample(work, 12),
  };
  const auto logs = quillo::fuzz::MakeCompanionLogs(samples[2]);
  std::filesystem::remove_all(work);

  int n = 0;
  for (const SampleFiles& sample : samples) {
    auto script = Script(300, static_cast<uint32_t>(n));
    auto name = "seed-" + std::to_string(n++);
    Write(out / "open_walk" / name, Input(sample, nullptr, script));
    Write(out / "changes" / name, Input(sample, nullptr, script));
  }
  // Small files with a companion log beside them.
  for (size_t i = 0; i < logs.size(); ++i) {
    auto name = "seed-log-" + std::to_string(i);
    Write(out / "open_walk" / name, Input(samples[2], &logs[i], Script(50, 7)));
    Write(out / "companion" / name, logs[i]);
  }
  quillo::engine::IsamStop();
  return 0;
}
