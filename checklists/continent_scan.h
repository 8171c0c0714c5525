#pragma once
// The nation / continent scan: every sighting's nation code and region set
// are computed again from the place it is assigned to, each with its own
// stored part of nation, and sightings assigned directly to a continent or
// area move to the nation place their nation code names. Every place is
// checked before anything is written; the writes are guarded like every
// bulk change of the sighting file (guarded_sighting_run.h).
#include <cstdint>
#include <string>
#include <vector>

#include "checklists/guarded_sighting_run.h"
#include "core/app_state.h"
#include "core/files/sighting_file.h"
#include "core/ui/ui_services.h"

namespace quillo {

// One nation of the scan's table: at most 50 nations with sightings
// assigned directly to a continent.
struct ScanNation {
  std::string code;
  std::string name;        // from the nation table; empty when it lacks the code
  int16_t place = 0;       // the nation place of that name; 0 when there is none
};
constexpr size_t kScanNationsMax = 50;

struct ScanResult {
  bool completed = false;
  int64_t checked = 0;
  int64_t changed = 0;
};

// The scan itself, without the marks. ScanRunning is set while it runs and
// cleared on every path.
ScanResult ScanForConts(AppState& state, UiServices& ui, SightingFile& sightings,
                        const RunCheckpoint& checkpoint = {});

// Start: the scan, then (when it completed) the marks and the closing count.
bool RunContinentScan(AppState& state, UiServices& ui, SightingFile& sightings);

}  // namespace quillo
