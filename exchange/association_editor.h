#pragma once
// The rules of the association windows: which places may be associated,
// the work record a hot spot or typed coordinates make, and the changes to
// the data set's association file.
#include <filesystem>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "exchange/associations.h"
#include "exchange/hot_spots.h"

namespace quillo {

class UiServices;

// The nation code above a place slot: ".." after " not completely linked"
// when a link is missing on the way, or when the nation is not in the table.
std::string PlaceNationForAssoc(const AppState& state, UiServices& ui, int slot);

// The Add checks for a chosen place number: its kind (0 Sites, 1 Cities),
// or -1 after the message that refuses it.
int CheckPlaceForAssociation(const AppState& state, UiServices& ui, int place_number);

// A new work record for a place.
AssocRecType StartWork(const std::string& place_name, int kind, int place_number);
// The work record of a chosen hot spot.
void TakeHotSpotRow(const HotSpotRecType& spot, AssocRecType& work);
// MANUAL STORE: coordinates typed by hand, in range and written with ".".
// False after the message when they are not.
bool StoreManualCoordinates(const AppState& state, UiServices& ui, int slot,
                            const std::string& latitude_text, const std::string& longitude_text,
                            AssocRecType& work);

// Appends an association and saves the file; false after a message (no
// hot-spot name, or the file could not be saved: it then stays as it was).
bool AddExternalAssociation(const std::filesystem::path& data_dir, UiServices& ui,
                            const AssocRecType& association);
// Deletes the association of a place and saves; false after a message.
bool DeleteAssociation(const std::filesystem::path& data_dir, UiServices& ui,
                       const AssocRecType& association);

}  // namespace quillo
