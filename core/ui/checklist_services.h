#pragma once
// What the core and the main window call in the checklists and master
// checklist maintenance. Each member is filled in by the code that builds it;
// an empty member is not built yet, and the commands that need it stay
// disabled rather than pretending to work.
#include <cstdint>
#include <functional>
#include <string>

namespace quillo {

struct AppState;
struct SpeciesNode;
class UiServices;

struct ChecklistServices {
  // Builds "WLDCODE.QLO" and "WORLDSEL.QLO" of the data set from the master
  // checklist and loads both again; false when the build failed.
  std::function<bool(AppState&, UiServices&)> BuildBandCodeFiles;
  // Checks the master checklist's order and removes sighting records with
  // invalid keys; true when the data set passed without exceptions.
  std::function<bool(AppState&, UiServices&)> CertifyDataSet;
  // Number of used checklist slots (from slot 1 up to the first empty one).
  std::function<int(const AppState&)> ChecklistCount;
  // The name window: modes 0 new species, 1 new family, 2 edit species,
  // 3 edit family; each text with the most characters it may hold (36 for
  // the English name, 24 for each Latin name). True when confirmed, and only
  // then are the texts changed (Windows-1252, cut to their maxima).
  std::function<bool(std::string& english, int english_max, std::string& genus, int genus_max,
                     std::string& epithet, int epithet_max, int mode)>
      EditBirdName;
  // Invokes checklist slot 1..15 as the current checklist.
  std::function<void(AppState&, UiServices&, int slot)> InvokeChecklist;
  std::function<void(AppState&, UiServices&)> LoadAbaAreaList;
  // Loads the range data of the data set; sets AppState::RangeDataLoaded.
  std::function<bool(AppState&, UiServices&)> LoadRangeList;
  // False when the window asks to be shown again.
  std::function<bool(AppState&, UiServices&, SpeciesNode*)> ShowChecklistStatus;
  std::function<void(AppState&, UiServices&)> ShowMassPlaceChange;
  // The "Nation / Continent Scan" window, offered after a certification.
  std::function<void(AppState&, UiServices&)> ShowContinentScan;
  // The windows "Checklists", "Certify Nation Checklists", "Re-number Master
  // Checklist" and "Update the Master Checklist".
  std::function<void(AppState&, UiServices&)> ShowChecklistMenu;
  // True only when the comparison ran to its end and both lists match; a
  // window left before or during the run answers false.
  std::function<bool(AppState&, UiServices&)> ShowCertifyNationChecklists;
  std::function<void(AppState&, UiServices&)> ShowRenumberMaster;
  std::function<void(AppState&, UiServices&)> ShowUpdateMaster;
};

}  // namespace quillo
