#pragma once
// "WMARRAY.QLO" of the program folder: the 320 codes of the nations that have
// range data for nation checklists, one a line.
#include "core/app_state.h"
#include "core/ui/ui_services.h"

namespace quillo {

// False (after a message) when the file is missing or unreadable. A file of
// fewer lines is reported; the codes after its end are empty.
bool LoadRangeNations(AppState& state, UiServices& ui);
bool SaveRangeNations(const std::filesystem::path& prog_dir, const RangeNationCodesType& codes,
                      std::string* error);

}  // namespace quillo
