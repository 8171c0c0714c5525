#pragma once
// "MASTER.QLO" of the data-set folder: the master checklist, 110-byte
// records in checklist order, no header.
#include <functional>
#include <string>

#include "core/app_state.h"
#include "core/files/sighting_file.h"
#include "core/io/safe_replace.h"
#include "core/ui/ui_services.h"

namespace quillo {

// Reads the file into the World and North America lists, makes the World
// list active and builds the index. False (after a message, lists left as
// they were) when the file is missing or unreadable, holds no record, or no
// North American species; the caller then ends the program. `progress` gets
// a percentage every 100 records (the splash window's gauge).
bool LoadMaster(AppState& state, UiServices& ui,
                const std::function<void(int percent)>& progress = {});

// Whether the loaded World list reaches every species the sightings name: a
// sighting numbered above the list's last species means "MASTER.QLO" was cut
// short at a record boundary, which its load cannot see. False after a
// message naming the file (the caller ends the program without saving);
// true as well when the sighting file cannot be opened, which its own
// opening reports.
bool MasterCoversSightings(const AppState& state, UiServices& ui, SightingFile& sightings);

// Writes the World list, keeping the previous file as "MASTER.BKP". False
// when it was not saved (the user cancelled after a failure); the file on
// disk is then the one before.
bool SaveMaster(AppState& state, UiServices& ui);
// The same, except that a failure `leave` accepts ends the save at once,
// unasked: the caller tells the user itself.
bool SaveMasterOrLeave(AppState& state, UiServices& ui,
                       const std::function<bool(const ReplaceResult&)>& leave);
// Saves when MasterChanged and MasterDirty are both set, and clears them
// only after a successful save.
bool SaveMasterIfChanged(AppState& state, UiServices& ui);
// A change the user made to the master checklist (a name, an entry added or
// deleted, a checklist's marks, a species' state bits) is written at once,
// so that what the list shows is what is stored however the run ends. No
// busy window: the save takes milliseconds. A save that fails (the user
// cancelled its retry) stays pending, MasterChanged and MasterDirty set.
bool SaveMasterEdit(AppState& state, UiServices& ui);

std::string MasterFileBytes(const SpeciesList& world);
// Writes `world` as "MASTER.QLO" into `folder` (a new data set).
bool WriteMasterFile(const std::filesystem::path& folder, const SpeciesList& world,
                     std::string* error);

// Writes "FAMILYTRACK.TXT" into the data-set folder (families and species of
// the World and North America lists) and returns the World species count.
int WriteFamilyTrack(AppState& state, UiServices& ui);

}  // namespace quillo
