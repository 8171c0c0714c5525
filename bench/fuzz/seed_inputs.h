#pragma once
// The fuzzers' seed inputs, made by our own engine: sound record files of a
// few shapes (with a script of calls), and companion logs for the sound file
// of the companion fuzzer. The engine must be started.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quillo::fuzz {

struct SeedInput {
  std::string name;
  std::vector<uint8_t> bytes;
  int64_t entries = 0;  // index entries of its record file (-1: not known)
  bool opens = true;    // false: a damaged file that the open must refuse
};

struct SeedInputs {
  std::vector<SeedInput> open_walk, changes, companion, rebuild;
};

// `work` is a folder for the files while they are made.
SeedInputs MakeSeedInputs(const std::filesystem::path& work);

}  // namespace quillo::fuzz
