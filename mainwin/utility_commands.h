#pragma once
// The Utilities menu's sighting-file maintenance from the main window: the
// index rebuild, the duplicate check and the data-set certification. Each
// guards, runs the core's pass and redraws the list through the hooks; no
// display is needed.
#include <filesystem>
#include <functional>

#include "core/app_state.h"
#include "core/files/sighting_file.h"
#include "core/ui/checklist_services.h"
#include "core/ui/nation_selection.h"
#include "core/ui/ui_services.h"

namespace quillo {

struct UtilityHooks {
  // Releases the fixed date, place and comment of sighting entry.
  std::function<void()> ReleaseFixes;
  // Redraws the list from its top line with fresh marks and the selection.
  std::function<void()> RedrawList;
  // Opens a local file with the desktop's program for it.
  std::function<bool(const std::filesystem::path&)> OpenLocal;
  // Prints a text file through the report engine (the duplicate list).
  std::function<bool(const std::string& file, const std::string& title)> PrintTextFile;
  // The continent scan's nation picker (asked for codes it cannot place).
  NationPicker* Nations = nullptr;
};

// "Rebuild Sighting File Indexes". A failed rebuild ends the program after
// its report.
void RebuildIndexesCommand(AppState& state, UiServices& ui, SightingFile& sightings,
                           const UtilityHooks& hooks);
// "Find Duplicate Records": World mode only; the list of duplicates opens
// on the desktop.
void FindDuplicatesCommand(AppState& state, UiServices& ui, SightingFile& sightings,
                           const UtilityHooks& hooks);
// "Certify Data Set Quality": World mode only; needs the checklist code's
// certification. It asks first, as the work cannot be stopped once begun,
// and offers the nation / continent scan after it.
std::string CertifyStartQuestion();
std::string ContinentScanQuestion();
void CertifyDataSetCommand(AppState& state, UiServices& ui, SightingFile& sightings,
                           const ChecklistServices& checklists, const UtilityHooks& hooks);

}  // namespace quillo
