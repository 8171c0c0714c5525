#pragma once
// What the fuzz targets do with a record file built from the fuzzer's bytes.
// None of it checks results: a damaged file may give any error number, but
// every call must return, without a crash, a hang or a sanitizer report.
#include <cstdint>
#include <span>

namespace quillo::fuzz {

// Starts the engine with the smallest page cache, so pages are evicted and
// read again as often as possible.
void StartEngineForFuzzing();

// Opens the data, index and companion files of the input and walks every
// index, reading each record; then tries searches.
void OpenAndWalk(std::span<const uint8_t> input);
// Opens the files of the input, runs the input's script of adds, deletes,
// rewrites and searches on it, closes it, and opens and walks what the engine
// wrote.
void OpenAndChange(std::span<const uint8_t> input);
// A good record file with the input as its companion file.
void ReplayCompanion(std::span<const uint8_t> input);

}  // namespace quillo::fuzz
