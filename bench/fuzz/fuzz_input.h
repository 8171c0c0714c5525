#pragma once
// How a fuzzer's bytes become a record file: a data file, an index file and a
// companion file, each with a 32-bit length in front (0xFFFFFFFF: the file is
// not there), followed by a script of calls to make on the opened file. A
// length beyond the input takes what is left, so every input means something.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillo::fuzz {

struct FuzzFiles {
  std::optional<std::span<const uint8_t>> data, index, companion;
  std::span<const uint8_t> script;
};

FuzzFiles SplitInput(std::span<const uint8_t> input);
std::vector<uint8_t> JoinInput(const FuzzFiles& files);

// Writes the files as Name.DAT, Name.IX and Name.DIA, removing those not
// present and any Name.SAV and Name.MSG; returns Name (without extension).
std::string WriteRecordFile(const std::filesystem::path& folder, const FuzzFiles& files);

// A folder of this process for the files of one input (on a RAM disk when
// there is one).
const std::filesystem::path& ScratchFolder();

std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path);

}  // namespace quillo::fuzz
