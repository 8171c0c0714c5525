#pragma once
// What the fuzz targets do with a record file built from the fuzzer's bytes.
// None of it checks results: a damaged file may give any error number, but
// every call must return, without a crash, a hang or a sanitizer report.
#include <cstdint>
#include <span>

namespace quillo::fuzz {

// What a walk met, so a test can tell that the harness reaches the files.
struct WalkResult {
  bool opened = false;
  int64_t entries = 0;  // index entries walked, all indexes together
  int64_t records = 0;  // records read successfully by number
};

// Starts the engine with the smallest page cache, so pages are evicted and
// read again as often as possible.
void StartEngineForFuzzing();

// Opens the data, index and companion files of the input and walks every
// index, reading each record; then tries searches.
WalkResult OpenAndWalk(std::span<const uint8_t> input);
// Opens the files of the input, runs the input's script of adds, deletes,
// rewrites and searches on it, closes it, and opens and walks what the engine
// wrote; the result is that of the second open.
WalkResult OpenAndChange(std::span<const uint8_t> input);
// Runs a maintenance pass over the files of the input, as the program does
// for a file it refused: the script's first byte picks the rebuild or the
// reindex, of the sighting file (fixed records) or of a field-note file
// (variable records). Then opens and walks the result, reading every record
// by its index and every section chain by number.
WalkResult RebuildAndWalk(std::span<const uint8_t> input);
// A good record file with the input as its companion file; the result is
// that of the first open, which replays the log.
WalkResult ReplayCompanion(std::span<const uint8_t> input);

}  // namespace quillo::fuzz
