#pragma once
// The nation, part of nation and region set of a place, as a sighting
// carries them, and whether a place lies inside an area place.
#include <string>

#include "core/app_state.h"
#include "core/rules/regions.h"
#include "core/ui/nation_selection.h"
#include "core/ui/ui_services.h"

namespace quillo {

// Asks the user for the nation of a place under the continent in
// `continent_slot` ("North America" when there is none). Cancel: false, code "..".
bool AskNationForPlace(AppState& state, NationPicker& picker, std::string& code,
                       int continent_slot);

// The guide's part on the question whether a sighting in Russia lies west
// of the Urals.
inline constexpr char kRussiaQuestionChapter[] = "russia";

// The region set, nation code and part of nation of `place_number`, asking
// the user where the places do not tell. `nation_code` and `dir` come in with
// the caller's values and are kept where nothing better is found. False when
// the user cancelled or the place cannot be used for a sighting yet.
bool BuildConts(AppState& state, UiServices& ui, NationPicker& picker, ContSetType& in_cont,
                int place_number, std::string& nation_code, CountryDirType& dir);

// The same for the rebuild of every record's regions: it asks less and
// reports to the information box.
bool BuildContsForRebuild(AppState& state, UiServices& ui, NationPicker& picker,
                          ContSetType& in_cont, int place_number, std::string nation_code,
                          CountryDirType& dir);

// Whether `name` is exactly one of the 64 state and province names.
bool IsStateName(const AppState& state, const std::string& name);
// Whether a nation place (a filled slot of the nations level) has exactly
// this name.
bool IsNationPlace(const AppState& state, const std::string& name);

// Whether place `place` lies inside area place `area` (itself included).
bool PlaceInArea(const AppState& state, int area, int place, const std::string& nation_code);

}  // namespace quillo
