#pragma once
// The program folder the end-to-end tests open, built from the bundled
// sample files. Test programs that include this define QUILLO_SAMPLE_DIR.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/home_builder.h"
#include "data/iso_codes.h"

namespace quillo::test {

// The sample World and North America checklists and the ISO codes, with
// `outings` outings of made-up sightings in the data set (0 for none).
inline data::HomeSources SampleHomeSources(int outings) {
  data::HomeSources sources;
  sources.taxonomy = std::filesystem::path(QUILLO_SAMPLE_DIR) / "sample_checklist.csv";
  sources.north_america = std::filesystem::path(QUILLO_SAMPLE_DIR) / "sample_north_america.csv";
  sources.iso_codes = data::DefaultIsoCodesFolder();
  sources.outings = outings;
  return sources;
}

// Builds the program folder `folder` from `sources`; a failure is fatal,
// with the builder's reason.
inline void MakeHome(const std::filesystem::path& folder, const data::HomeSources& sources) {
  data::HomeReport report;
  std::string error;
  ASSERT_TRUE(data::MakeProgramFolder(folder, sources, report, &error)) << error;
}

}  // namespace quillo::test
