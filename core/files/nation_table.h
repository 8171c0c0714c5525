#pragma once
// "ISONAT.DAT": 253 nation records of 24 bytes, from the program folder when
// it holds one, else from the data-set folder.
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/ui/ui_services.h"

namespace quillo {

// Loads state.NationTable and corrects some names. False (after a message)
// when no file can be read; a short file is reported and what it holds used.
bool LoadIsoNations(AppState& state, UiServices& ui);
// The names that older files spell otherwise, set by code.
void CorrectNationNames(std::vector<NationRecType>& nations);
// Writes the records as "ISONAT.DAT" in `folder`.
bool SaveIsoNations(const std::filesystem::path& folder, const std::vector<NationRecType>& nations,
                    std::string* error);

}  // namespace quillo
