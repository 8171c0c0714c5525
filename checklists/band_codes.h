#pragma once
// Band codes: the four-letter alpha code of a species made from its English
// name, and the world band-code files of a data set built from its master
// checklist.
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/ui_services.h"

namespace quillo {

// The code of an English name; the letters keep their case. A name without
// blanks or hyphens gives its first four characters, a shorter one itself.
std::string MakeBandCode(const std::string& name);

// The contents of "WLDCODE.QLO" and "WORLDSEL.QLO" for the species of a
// master checklist (family rows and names with an apostrophe as their second
// character are left out), as lines.
struct WorldBandCodeLines {
  std::vector<std::string> codes;
  std::vector<std::string> shared;
};
WorldBandCodeLines MakeWorldBandCodeLines(const SpeciesList& world);

// Saves a changed master checklist, writes both world files into the data
// set and loads them again. False (after a message) when a file could not be
// written; the files on disk are then the ones before.
bool BuildBandCodeFiles(AppState& state, UiServices& ui);

}  // namespace quillo
