#pragma once
// What else in a data set names a place by its number: sightings and trips.
// A deleted place's number goes to the next place added at its level, so
// whatever still names it would quietly move to that new place.
#include <filesystem>
#include <string>

#include "core/app_state.h"
#include "core/ui/ui_services.h"

namespace quillo {

class ReplaceFileCalls;

enum class PlaceUse { kUnused, kUsed, kUnknown };

// Whether a sighting of the data set names `place_number` (the sighting
// file's place index). kUnknown, after a message, when the file cannot be
// opened.
PlaceUse SightingsNamePlace(const AppState& state, UiServices& ui, int place_number);

// The trips of "TRIPS.QLO" in `data_dir` that name `place_number`; 0 when
// there is no trip log.
int TripsNamingPlace(const std::filesystem::path& data_dir, int place_number);

// A renamed place keeps its number; the trips that name it by number and by
// its old name (without regard to case or blanks, as the trip log compares)
// take the new name, so the log still knows them. "TRIPS.QLO" is rewritten
// whole through the safe rewrite, only when a trip changed. False, with
// `error` naming the file and the cause, when the log could not be read whole
// or written; the file is then as it was.
bool RenamePlaceInTrips(const std::filesystem::path& data_dir, int place_number,
                        const std::string& old_name, const std::string& new_name,
                        std::string* error, const ReplaceFileCalls* calls = nullptr);

}  // namespace quillo
