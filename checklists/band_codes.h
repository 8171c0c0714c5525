#pragma once
// Building the world band-code files of a data set from its master checklist
// (the codes and the files' format are core/files/band_code_files.h).
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/files/band_code_files.h"
#include "core/ui/ui_services.h"

namespace quillo {

using WorldBandCodeLines = BandCodeLines;

// Saves a changed master checklist, writes both world files into the data
// set and loads them again. False (after a message) when a file could not be
// written; the files on disk are then the ones before.
bool BuildBandCodeFiles(AppState& state, UiServices& ui);

}  // namespace quillo
