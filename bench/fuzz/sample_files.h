#pragma once
// Good record files made by our own engine, as bytes: the starting points of
// the fuzzers (seed inputs) and the sound file the companion fuzzer uses.
// The engine must be started.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace quillo::fuzz {

struct SampleFiles {
  std::vector<uint8_t> data, index;
};

// A sighting-shaped file: records of 111 bytes, species, place and date keys
// allowing duplicates. `records` are added with their keys, then every
// `delete_every`-th one (0: none) is deleted with its keys again, so the data
// file and the indexes carry free chains.
SampleFiles MakeSightingSample(const std::filesystem::path& folder, int records, int delete_every);
// Short records (21 bytes) under a unique index of 1-character keys and a
// duplicates index of 30-character keys.
SampleFiles MakeMixedSample(const std::filesystem::path& folder, int records);
// Field-note-shaped: records of 10 to 3,009 bytes kept as chains of 512-byte
// sections under a unique index of 5-character keys; every
// `delete_every`-th record (0: none) is deleted again.
SampleFiles MakeNoteSample(const std::filesystem::path& folder, int records, int delete_every);
// Records without any index.
SampleFiles MakeUnindexedSample(const std::filesystem::path& folder, int records);

// Companion-file logs for the sighting sample: a page image and header images
// taken from its files, in the log layout the engine replays at open.
std::vector<std::vector<uint8_t>> MakeCompanionLogs(const SampleFiles& sighting);

}  // namespace quillo::fuzz
