#pragma once
// Made-up sightings for demonstrations and benchmarks, shaped like a real
// observer's: outings to one place on one date with about 30 species each,
// most of them at a few home sites, and a few common species in most lists.
// The same plan always gives the same records.
#include <cstdint>
#include <string>

#include "core/app_state.h"
#include "core/files/sighting_file.h"

namespace quillo::data {

struct SightingPlan {
  int outings = 120;
  uint32_t seed = 20240611;
  int first_year = 2018;
  int last_year = 2024;
};

// Adds the records through the sighting file's own calls, so that every
// index is right, in one open of the file (the kept-open add path). `state` holds the places (with
// the state index built), the World list and the nation table. North American places draw from the
// North American species, places elsewhere from the others. False with a
// message when a record could not be added; `added` counts those that were.
bool GenerateSightings(const AppState& state, SightingFile& file, const SightingPlan& plan,
                       int& added, std::string* error);

}  // namespace quillo::data
