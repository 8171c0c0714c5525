#pragma once
// "PLACES.QLO" of the data-set folder: 2350 records of 39 bytes. A version-5
// file (2350 records of 27 bytes) is converted once, the old file kept as
// "OLDPLACE.QLO".
#include <functional>

#include "core/app_state.h"
#include "core/io/safe_replace.h"
#include "core/ui/ui_services.h"

namespace quillo {

// Loads the places of DataDir into state.Places. False after a message when
// the file is missing, damaged or cannot be converted; the table is then left
// as it was and the caller ends the program.
bool LoadPlaces(AppState& state, UiServices& ui);

// Writes state.Places, keeping the previous file as "PLACES.BKP". On a failure
// the user may try again or cancel; false when it was not saved, and the old
// file is then untouched. PlacesChanged is left to the caller.
bool SavePlaces(AppState& state, UiServices& ui);
// The same, except that a failure `leave` accepts ends the save at once,
// unasked: the caller tells the user itself.
bool SavePlacesOrLeave(AppState& state, UiServices& ui,
                       const std::function<bool(const ReplaceResult&)>& leave);

// The 39-byte records of the whole table, and the table from such bytes.
std::string PlacesFileBytes(const PlaceTableType& places);
// Writes `places` as "PLACES.QLO" into `folder` (a new data set).
bool WritePlacesFile(const std::filesystem::path& folder, const PlaceTableType& places,
                     std::string* error);
void PlacesFromBytes(const std::string& bytes, PlaceTableType& places);
// The version-6 file made from the bytes of a version-5 file.
std::string ConvertVersion5Places(const std::string& old_bytes);

}  // namespace quillo
