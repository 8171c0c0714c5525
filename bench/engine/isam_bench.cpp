// Speed of the record-file engine on a file shaped like the sighting file:
// 111-byte records with three indexes (5, 4 and 6 characters, duplicates).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/isam.h"
#include "engine/maintenance.h"

namespace quillo::engine {
namespace {

// The sighting file's record length.
constexpr int kRecLen = 111;

// A new temporary folder for each benchmark, deleted with everything in it when the benchmark
// ends.
class Folder {
 public:
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillo-bench-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  std::string Name() const { return (path_ / "SIGHTING").string(); }

 private:
  std::filesystem::path path_;
};

IsamKeyDescr SightingKeys() {
  IsamKeyDescr keys;
  // Index 1 has five characters, index 2 has four, and index 3 has six; all three allow
  // duplicates.
  keys[1] = {5, true};
  keys[2] = {4, true};
  keys[3] = {6, true};
  return keys;
}

void BuildKey(std::span<uint8_t> rec, int16_t key_nr, IsamKeyStr& key) {
  // The 24-bit number AddSightings put in bytes 4 to 6, read low byte first.
  const unsigned v = rec[4] | (rec[5] << 8) | (rec[6] << 16);
  char text[8];
  // For v = 3005, this gives "00005", then "1005", then (3005 * 7919) % 999999 = "796618". Index 1
  // has at most 3000 values, so 20,000 rows share each key about seven times.
  if (key_nr == 1) std::snprintf(text, sizeof text, "%05u", v % 3000);
  if (key_nr == 2) std::snprintf(text, sizeof text, "%04u", v % 2000);
  if (key_nr == 3) std::snprintf(text, sizeof text, "%06u", (v * 7919) % 999999);
  key = text;
}

// The records differ only in the counter i in bytes 4 to 6, and their keys come from BuildKey, so
// they match what a rebuild computes.
void AddSightings(IsamFile f, int count) {
  std::vector<uint8_t> rec(kRecLen, 0);
  for (int i = 0; i < count; ++i) {
    rec[4] = static_cast<uint8_t>(i);
    rec[5] = static_cast<uint8_t>(i >> 8);
    rec[6] = static_cast<uint8_t>(i >> 16);
    int32_t ref = 0;
    AddRec(f, ref, rec);
    for (int16_t k = 1; k <= 3; ++k) {
      IsamKeyStr key;
      BuildKey(rec, k, key);
      AddKey(f, k, ref, key);
    }
  }
}

void BM_AddSightingWithKeys(benchmark::State& state) {
  // 24 page buffers, the same default that StartEngine uses.
  IsamStart(0, 24);
  Folder folder;
  CreateIsamFile(folder.Name(), kRecLen, 3, SightingKeys());
  IsamFile f = IsamFile::Nil;
  OpenIsamFile(f, folder.Name(), false);
  // Each iteration adds one record with its three keys to the same file, which keeps growing and
  // is never reset.
  for (auto _ : state) AddSightings(f, 1);
  CloseIsamFile(f);
  IsamStop();
}
BENCHMARK(BM_AddSightingWithKeys);

void BM_WalkIndex(benchmark::State& state) {
  IsamStart(0, 24);
  Folder folder;
  CreateIsamFile(folder.Name(), kRecLen, 3, SightingKeys());
  IsamFile f = IsamFile::Nil;
  OpenIsamFile(f, folder.Name(), false);
  AddSightings(f, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // Resets index 3's position so that NextKey begins at the first entry; the walk ends when
    // NextKey fails past the last one.
    ClearKey(f, 3);
    int32_t ref = 0;
    IsamKeyStr key;
    for (NextKey(f, 3, ref, key); IsamOK; NextKey(f, 3, ref, key)) benchmark::DoNotOptimize(ref);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  CloseIsamFile(f);
  IsamStop();
}
BENCHMARK(BM_WalkIndex)->Arg(20000);

void BM_FindKey(benchmark::State& state) {
  IsamStart(0, 24);
  Folder folder;
  CreateIsamFile(folder.Name(), kRecLen, 3, SightingKeys());
  IsamFile f = IsamFile::Nil;
  OpenIsamFile(f, folder.Name(), false);
  AddSightings(f, 20000);
  unsigned i = 0;
  char text[8];
  for (auto _ : state) {
    // Steps by 37 modulo 3000. Because 37 and 3000 share no factor, each of the 3000 keys, all of
    // which exist with 20,000 rows, comes up once in every 3000 iterations.
    std::snprintf(text, sizeof text, "%05u", (i++ * 37) % 3000);
    int32_t ref = 0;
    FindKey(f, 1, ref, text);
    benchmark::DoNotOptimize(ref);
  }
  CloseIsamFile(f);
  IsamStop();
}
BENCHMARK(BM_FindKey);

void BM_RebuildSightingFile(benchmark::State& state) {
  IsamStart(0, 24);
  Folder folder;
  CreateIsamFile(folder.Name(), kRecLen, 3, SightingKeys());
  IsamFile f = IsamFile::Nil;
  OpenIsamFile(f, folder.Name(), false);
  AddSightings(f, static_cast<int>(state.range(0)));
  // Closed first, because RebuildIsamFile works on the file by name.
  CloseIsamFile(f);
  // Each iteration rebuilds the same file from its records, with keys made by BuildKey.
  for (auto _ : state) RebuildIsamFile(folder.Name(), kRecLen, 3, SightingKeys(), BuildKey);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  IsamStop();
}
BENCHMARK(BM_RebuildSightingFile)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillo::engine
