#pragma once
// Builds a complete program folder: the reference files every data set
// shares, the settings file, and one data set ready to open without a
// question.
#include <filesystem>
#include <string>
#include <vector>

namespace quillo::data {

struct HomeSources {
  std::filesystem::path taxonomy;       // eBird's taxonomy CSV layout
  std::filesystem::path north_america;  // optional: the AOS checklist CSV
  std::filesystem::path banding;        // optional: the banding-code CSV
  std::filesystem::path iso_codes;      // folder of iso_3166-1.json and iso_3166-2.json
  // Optional: hot spots for "eBirdLocs.qlo", a CSV with the columns id, name,
  // latitude, longitude, state, nation; without it the file holds none.
  std::filesystem::path hot_spots;
  // Optional: the folder holding the user guide (data/user_guide.h); without
  // it the program folder has none and Help > Contents stays greyed.
  std::filesystem::path guide;
  std::string data_set = "SAMPLE";      // 1 to 8 characters
  int outings = 0;                      // outings of made-up sightings; 0 for none
  int first_year = 2018;                // the years the outings fall in
  int last_year = 2024;
};

// What the builder reports besides success: counts and what it left out.
struct HomeReport {
  size_t families = 0;
  size_t species = 0;
  size_t north_american = 0;
  int sightings = 0;
  size_t subspecies = 0;
  size_t hot_spots = 0;
  std::vector<std::string> notes;
};

// Writes the folder `home`, which must not exist or be empty. Everything is
// written into a fresh folder beside it first and renamed into place at the
// end, so a failure leaves no half-made program folder behind. False with a
// message naming the input or file at fault.
bool MakeProgramFolder(const std::filesystem::path& home, const HomeSources& sources,
                       HomeReport& report, std::string* error);

// The files themselves, into existing folders (`prog_dir` and its data-set
// folder `prog_dir / sources.data_set`).
bool WriteProgramFolder(const std::filesystem::path& prog_dir, const HomeSources& sources,
                        HomeReport& report, std::string* error);

}  // namespace quillo::data
