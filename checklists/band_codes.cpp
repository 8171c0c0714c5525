#include "checklists/band_codes.h"

#include <algorithm>
#include <system_error>

#include "core/files/band_code_files.h"
#include "core/files/banders_codes.h"
#include "core/files/master_file.h"
#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"
#include "core/ui/wait_stages.h"

namespace quillo {
namespace {

// Fixes the one master-checklist name that older files spell with two blanks.
void FixCrestedBarbet(AppState& state) {
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next) {
    if (node->record.IsFamily() || node->record.english_name != "Crested  Barbet") continue;
    int16_t number = node->record.species_number;
    node->record.english_name = "Crested Barbet";
    // The other lists hold copies of the World entry.
    for (SpeciesList* copies : {&state.NAList, &state.CLList}) {
      for (SpeciesNode* copy = copies->head(); copy; copy = copy->next)
        if (copy->record.species_number == number) copy->record.english_name = "Crested Barbet";
    }
    state.MasterChanged = true;
    return;
  }
}

}  // namespace

bool BuildBandCodeFiles(AppState& state, UiServices& ui) {
  ui.WaitOn(wait_stages::kBuildBandCodes);
  FixCrestedBarbet(state);
  if (state.MasterChanged) {
    state.MasterDirty = true;
    SaveMasterIfChanged(state, ui);
    ui.WaitOn(wait_stages::kBuildBandCodes);
  }
  // The banders' codes the builder left in the program folder: without
  // them their birds would get codes made from names, which their codes
  // would not find. A file that cannot be read stops the build, so that the
  // files before stay.
  std::vector<BandersCode> banders;
  std::string error;
  bool written = LoadBandersCodes(state.ProgDir, banders, &error);
  if (!written) {
    ui.ShowInfo(
        "The world band codes were not made again: the banders' codes could not be "
        "read.\n\r" +
        error);
  } else {
    // Built from the World list in memory, which is what "MASTER.QLO" holds
    // after the save above (and the newer copy if that save was cancelled).
    BandCodeLines lines = MakeWorldBandCodeLines(state.WorldList, banders);
    std::string failed_file;
    written = SaveWorldBandCodeFiles(state.DataDir, lines, &error, &failed_file);
    if (!written) ui.ShowInfo("Failed writing " + PathText(failed_file) + "\n\r" + error);
  }
  // An older build's work file is of no further use.
  if (auto work = FindFileNoCase(state.DataDir, file_names::kWorldCodesWork)) {
    std::error_code ignored;
    std::filesystem::remove(*work, ignored);
  }
  ui.WaitOff();
  state.WorldCodesLoaded = state.WorldSelLoaded = false;
  state.WorldSelIndex.fill(-1);
  state.WorldCodeList = LoadWorldBandCodes(state, ui);
  state.WorldSelList = LoadWorldSelCodes(state, ui);
  return written;
}

}  // namespace quillo
