#pragma once
// Repairs of place links, names and region sets that every data-set opening
// runs. Some run once per data set and leave a marker file behind; the others
// change nothing once the data are right.
//
// Marker files of the data-set folder (text, CR LF):
//   "ZFILE.QLO"     one line: NO, MISSING, NOCHG or CHGD (the New Zealand relink)
//   "REGCHECK.CKA"  the region scan has run (three lines, see WriteRegionCheckMarker)
//   "SIXDATA.QLO"   a version 6 data set: "// SixData", "// 90990039"
#include <functional>
#include <string>

#include "core/app_state.h"
#include "core/files/sighting_file.h"
#include "core/ui/nation_selection.h"
#include "core/ui/ui_services.h"

namespace quillo {

// New Zealand under the Pacific Ocean instead of Australasia; once per data set.
void RelinkNewZealand(AppState& state, UiServices& ui);
// Eritrea's code in the nation table, two misspelt nation places.
void FixNationNames(AppState& state);
// Shows "REGIONS.WRI" once when "REGIONT.QLO" is in the program folder.
// `open_document` shows a document and returns empty, or why it could not.
void ShowRegionsNotice(AppState& state, UiServices& ui,
                       const std::function<std::string(const std::string&)>& open_document);
// Twelve island nations under their ocean or continent. A target continent
// that does not exist leaves its nations as they are. True when a link changed.
bool RelinkIslandNations(AppState& state);
// Recomputes the region set of every sighting. False when the scan did not
// run to its end; the sighting file is closed on every path.
bool ScanConts(AppState& state, UiServices& ui, SightingFile& sightings, NationPicker& picker);
// Bermuda under the Atlantic Ocean. Always true.
bool BermudaFix(AppState& state, UiServices& ui);
// The area place "[AOU]"; false when no continent slot or number is free.
bool InsertAouArea(AppState& state, UiServices& ui);
// The "Z-LIST" place that criteria choose the Z-LIST by; a data set made
// without it gets it. False, after saying so, when the level has no room.
bool InsertZListPlace(AppState& state, UiServices& ui);

// The marker files; false after a message naming the file.
bool WriteRegionCheckMarker(const AppState& state, UiServices& ui);
bool WriteSixDataMarker(const AppState& state, UiServices& ui);

}  // namespace quillo
