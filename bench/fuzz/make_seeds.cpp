// Writes the fuzzers' seed inputs, made by our own engine, into
// <folder>/open_walk, <folder>/changes, <folder>/companion and <folder>/rebuild.
//
//   quillo_fuzz_seeds <folder>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "bench/fuzz/seed_inputs.h"
#include "engine/isam.h"

namespace {

// Writes each seed as its own file, named by the seed, holding exactly its bytes; the folder is
// made first if needed, and an existing file of the same name is overwritten.
void WriteAll(const std::filesystem::path& folder,
              const std::vector<quillo::fuzz::SeedInput>& inputs) {
  std::filesystem::create_directories(folder);
  for (const auto& input : inputs) {
    std::ofstream out(folder / input.name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(input.bytes.data()),
              static_cast<std::streamsize>(input.bytes.size()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument, the output folder, is accepted; anything else prints the usage and exits
  // with 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  std::filesystem::path out = argv[1];
  // The engine is started before any sample is made, because MakeSeedInputs builds its files
  // through it, and it is stopped only after all four folders are written.
  quillo::engine::IsamStart(0, 24);
  // The sample files are built under out/work, which MakeSeedInputs removes again before it
  // returns.
  auto seeds = quillo::fuzz::MakeSeedInputs(out / "work");
  WriteAll(out / "open_walk", seeds.open_walk);
  WriteAll(out / "changes", seeds.changes);
  WriteAll(out / "companion", seeds.companion);
  WriteAll(out / "rebuild", seeds.rebuild);
  quillo::engine::IsamStop();
  return 0;
}
