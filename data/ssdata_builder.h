#pragma once
// The subspecies of a program folder: the source "SSDATA.QLO" made from the
// taxonomy's subspecies groups, and the data set's subspecies file built
// from it as the program builds it, so the first opening has nothing to do.
#include <filesystem>
#include <string>
#include <vector>

#include "data/taxonomy.h"

namespace quillo {
struct AppState;
}

namespace quillo::data {

// The plain source lines: a species line for each species with subspecies,
// then one line for each of its subspecies.
std::vector<std::string> MakeSubspeciesLines(const Taxonomy& taxonomy);

// Writes "SSDATA.QLO" into `prog_dir` and builds "SSDATA.DAT"/"SSDATA.IX" in
// `data_dir` for the master checklist `state` holds (its WorldList).
// `subspecies` gets the number of subspecies the file holds.
bool WriteSubspeciesData(const std::filesystem::path& prog_dir,
                         const std::filesystem::path& data_dir, const Taxonomy& taxonomy,
                         AppState& state, size_t& subspecies, std::string* error);

}  // namespace quillo::data
