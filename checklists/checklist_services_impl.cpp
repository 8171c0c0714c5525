/*
 * Fills a ChecklistServices table with the checklist functions. Each operation that reads
 * sightings builds its own SightingFile for the data set inside the lambda, so that file object
 * exists only for that one call. LoadRangeList first empties the ABA-area list, so a failed range
 * load leaves it empty.
 */
#include "checklists/checklist_services_impl.h"

#include "checklists/band_codes.h"
#include "checklists/checklist_files.h"
#include "checklists/checklist_menu.h"
#include "checklists/data_set_certify.h"
#include "checklists/range_data.h"
#include "core/io/file_names.h"

namespace quillo {

std::unique_ptr<SightingFile> MakeDataSetSightingFile(const AppState& state, UiServices& ui) {
  // The sighting file's path is the data folder joined with the sightings file name, cut to its
  // first 192 characters.
  return std::make_unique<SightingFile>(
      ui, (state.DataDir / file_names::kSightings).string().substr(0, 192));
}

ChecklistServices MakeChecklistServices() {
  ChecklistServices services;
  services.BuildBandCodeFiles = BuildBandCodeFiles;
  services.CertifyDataSet = [](AppState& state, UiServices& ui) {
    // The SightingFile is destroyed when this lambda returns, after the certification has finished
    // with it.
    auto sightings = MakeDataSetSightingFile(state, ui);
    return CertifyDataSet(state, ui, *sightings);
  };
  services.ChecklistCount = [](const AppState& state) { return ChecklistCount(state); };
  services.InvokeChecklist = [](AppState& state, UiServices& ui, int slot) {
    // As with certification, this SightingFile lives only for the call to InvokeChecklist.
    auto sightings = MakeDataSetSightingFile(state, ui);
    InvokeChecklist(state, ui, *sightings, slot);
  };
  services.LoadRangeList = [](AppState& state, UiServices& ui) {
    // The endemic list belongs to the range data: without them it stays empty.
    state.AbaAreaList.clear();
    return LoadRangeList(state, ui);
  };
  services.LoadAbaAreaList = [](AppState& state, UiServices& ui) { LoadAbaAreaList(state, ui); };
  return services;
}

}  // namespace quillo
