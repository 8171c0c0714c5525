#pragma once
// The four band-code text files: "BANDCODE.QLO" and "BANDSEL.QLO" (the North
// American codes, delivered with the program) and "WLDCODE.QLO" and
// "WORLDSEL.QLO" (the world codes, made from the data set's master checklist).
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/checklist_services.h"
#include "core/ui_services.h"

namespace quillo {

// The parsers, on the lines of a file. Bad lines are reported through `ui`
// where the format asks for it.
std::vector<BandCodeNodeType> ParseBandCodes(const std::vector<std::string>& lines,
                                             UiServices* report_bad_lines);
std::vector<BandSelNodeType> ParseBandSelCodes(const std::vector<std::string>& lines,
                                               UiServices& ui);
std::vector<BandCodeNodeType> ParseWorldBandCodes(const std::vector<std::string>& lines);
std::vector<WorldSelNodeType> ParseWorldSelCodes(const std::vector<std::string>& lines);
WorldSelIndexType BuildWorldSelIndex(const std::vector<WorldSelNodeType>& list);

// The files: "BANDCODE.QLO" from the program folder, else the data-set
// folder; "BANDSEL.QLO" from the program folder; the world files from the
// data-set folder. A missing file gives an empty list (with a message for the
// two North American ones).
std::vector<BandCodeNodeType> LoadBandCodes(const AppState& state, UiServices& ui);
std::vector<BandSelNodeType> LoadBandSelCodes(const AppState& state, UiServices& ui);
// These two also set WorldCodesLoaded, and WorldSelIndex with WorldSelLoaded.
std::vector<BandCodeNodeType> LoadWorldBandCodes(AppState& state, UiServices& ui);
std::vector<WorldSelNodeType> LoadWorldSelCodes(AppState& state, UiServices& ui);

// Writers for a new program folder: "BANDCODE.QLO" (one "code name" line a
// species) and "BANDSEL.QLO" (groups of a code line and two name lines, "-"
// standing for no name), in `folder`.
bool SaveBandCodes(const std::filesystem::path& folder, const std::vector<BandCodeNodeType>& list,
                   std::string* error);
bool SaveBandSelCodes(const std::filesystem::path& folder, const std::vector<BandSelNodeType>& list,
                      std::string* error);

// The band-code step of opening a data set: the North American lists when
// the master checklist covers North America, then the world lists, built
// first from the master checklist when either is missing or empty.
void LoadDataSetBandCodes(AppState& state, UiServices& ui, const ChecklistServices& checklists);

}  // namespace quillo
