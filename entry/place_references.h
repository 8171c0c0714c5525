#pragma once
// What else in a data set names a place by its number: sightings and trips.
// A deleted place's number goes to the next place added at its level, so
// whatever still names it would quietly move to that new place.
#include <filesystem>

#include "core/app_state.h"
#include "core/ui/ui_services.h"

namespace quillo {

enum class PlaceUse { kUnused, kUsed, kUnknown };

// Whether a sighting of the data set names `place_number` (the sighting
// file's place index). kUnknown, after a message, when the file cannot be
// opened.
PlaceUse SightingsNamePlace(const AppState& state, UiServices& ui, int place_number);

// The trips of "TRIPS.QLO" in `data_dir` that name `place_number`; 0 when
// there is no trip log.
int TripsNamingPlace(const std::filesystem::path& data_dir, int place_number);

}  // namespace quillo
