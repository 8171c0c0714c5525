#pragma once
// The whole check of an open sighting file: every record of "SIGHTING.DAT"
// read once, every entry of the three indexes walked once. Sound when the
// data header counts the live records, and each index holds its entries in
// order, one for every live record and none for anything else, each under
// that record's key. Made at every opening of a data set: damage below an
// index's root (pages cut off, zeroed or garbled, wrong child links, keys out
// of order) or a header a killed program never wrote back would otherwise
// open as if nothing happened, in a file closed properly too.
#include <cstdint>
#include <functional>
#include <string>

#include "core/files/sighting_file.h"

namespace quillo {

struct SightingCheckResult {
  bool sound = false;
  // The first difference found, naming the file; or why the file could not
  // be read through (an engine error number is in it).
  std::string fault;
  int64_t records = 0;  // live records read
  // The data header's counts are wrong: only the full rebuild counts afresh.
  bool header_wrong = false;
};

// The file must be open (OpenSF); it stays open and unchanged. `progress`
// is told, now and then, how many of the check's steps are done: one a
// record slot, then one an entry of each index.
SightingCheckResult CheckSightingFileWhole(
    SightingFile& sightings, const std::function<void(int64_t done, int64_t total)>& progress = {});

}  // namespace quillo
