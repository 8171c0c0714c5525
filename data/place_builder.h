#pragma once
// The places table of a new data set: every continent and area the program
// knows, the "Z-LIST" place, every nation of the nation table under its
// continent, the states and provinces under their nations, and a few home
// places for the sample sightings. Every place is linked upward; each level
// is packed and sorted by name with numbers given in that order (the
// "Z-LIST" place takes the next number after the other continents).
#include <string>
#include <vector>

#include "core/files/place_types.h"
#include "data/nation_codes.h"

namespace quillo::data {

// A place below the states: its level (1 sites, 2 cities, 3 counties), its
// name and the level and name of its parent.
struct LocalPlace {
  int level;
  std::string name;
  int parent_level;
  std::string parent_name;
};

// The sample observer's places: a home town in Massachusetts with its
// usual spots, the coast, a trip to Arizona and a few sites abroad.
const std::vector<LocalPlace>& SampleLocalPlaces();

// The continent a nation hangs under: of the nine continents, the last whose
// region table holds the code (as a nation added by hand is linked); the
// parts of nations that no continent table holds go under Eurasia.
std::string ContinentOfNation(const std::string& code);

// False with a message when a level overflows, a name is too long or a local
// place names a parent that does not exist.
bool BuildPlaces(const std::vector<NationName>& nations,
                 const std::vector<std::string>& state_names, const std::vector<LocalPlace>& locals,
                 PlaceTableType& places, std::string* error);

}  // namespace quillo::data
