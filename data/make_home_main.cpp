// quillo_make_home: writes a ready program folder for quillo.
//
//   quillo_make_home [options] FOLDER
//     --taxonomy FILE       taxonomy CSV (eBird's layout); default: the bundled sample
//     --north-america FILE  AOS North American checklist CSV; default: the sample's list
//     --banding FILE        banding-code CSV in the bird-banding lab's layout; its
//                           codes are kept as BANDERS.QLO for every world band code
//     --iso-codes FOLDER    folder of iso_3166-1.json and iso_3166-2.json
//     --hot-spots FILE      eBird hot spots CSV (id,name,latitude,longitude,state,nation)
//     --data-set NAME       name of the data set (default SAMPLE)
//     --outings N           outings of made-up sightings to add (default 120, 0 for none)
//     --years FIRST-LAST    the years the outings fall in (default 2018-2024)
//
//   quillo_make_home --install-guide FOLDER
//     puts the user guide into an existing program folder, each of its files
//     only where it is missing (a guide the user changed stays as it is)
//
//   quillo_make_home --master-update DATASET --taxonomy FILE [--north-america FILE]
//                    [--old-taxonomy FILE] [--banding FILE] [--force]
//     writes MASTER.UPD and the name table NEWNAMES11.QLO into the data-set
//     folder DATASET, for Utilities > Update Master Checklist (from update file):
//     --old-taxonomy   the taxonomy CSV the data set was made from (birds are
//                      then followed by species code too)
//     --north-america  without it each bird keeps its North American flag
//     --banding        also makes the program folder's North American band codes
//                      and its BANDERS.QLO anew
//     --force          replace an update already waiting in the data set
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "data/home_builder.h"
#include "data/iso_codes.h"
#include "data/master_update_builder.h"
#include "data/user_guide.h"

namespace {

int Usage() {
  std::cerr << "usage: quillo_make_home [--taxonomy FILE] [--north-america FILE] [--banding FILE]\n"
               "                        [--iso-codes FOLDER] [--hot-spots FILE] [--data-set NAME]\n"
               "                        [--outings N] [--years FIRST-LAST] FOLDER\n"
               "       quillo_make_home --install-guide FOLDER\n"
               "       quillo_make_home --master-update DATASET --taxonomy FILE\n"
               "                        [--north-america FILE] [--old-taxonomy FILE]\n"
               "                        [--banding FILE] [--force]\n";
  return 2;
}

int MasterUpdateCommand(int argc, char** argv) {
  using namespace quillo::data;
  MasterUpdateSources sources;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (arg == "--master-update" && sources.data_set.empty() && (v = value())) {
      sources.data_set = v;
    } else if (arg == "--taxonomy" && (v = value())) {
      sources.taxonomy = v;
    } else if (arg == "--north-america" && (v = value())) {
      sources.north_america = v;
    } else if (arg == "--old-taxonomy" && (v = value())) {
      sources.made_from = v;
    } else if (arg == "--banding" && (v = value())) {
      sources.banding = v;
    } else if (arg == "--force") {
      sources.force = true;
    } else {
      return Usage();
    }
  }
  if (sources.data_set.empty() || sources.taxonomy.empty()) return Usage();
  MasterUpdateReport report;
  std::string error;
  if (!WriteMasterUpdate(sources, report, &error)) {
    std::cerr << "quillo_make_home: " << error << "\n";
    return 1;
  }
  for (const std::string& line : MasterUpdateSummary(sources, report)) std::cout << line << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillo::data;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--master-update") == 0) return MasterUpdateCommand(argc, argv);
  HomeSources sources;
  sources.taxonomy = QUILLO_SAMPLE_DIR "/sample_checklist.csv";
  sources.north_america = QUILLO_SAMPLE_DIR "/sample_north_america.csv";
  sources.guide = QUILLO_SAMPLE_DIR "/guide";
  if (argc == 3 && std::strcmp(argv[1], "--install-guide") == 0) {
    std::vector<std::string> installed;
    std::string error;
    if (!InstallUserGuide(argv[2], sources.guide, &installed, &error)) {
      std::cerr << "quillo_make_home: " << error << "\n";
      return 1;
    }
    if (!installed.empty())
      std::cout << "Installed the user guide's " << installed.size() << " files in " << argv[2]
                << ".\n";
    return 0;
  }
  sources.iso_codes = DefaultIsoCodesFolder();
  sources.outings = 120;
  std::filesystem::path home;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (arg == "--taxonomy" && (v = value())) {
      sources.taxonomy = v;
    } else if (arg == "--north-america" && (v = value())) {
      sources.north_america = v;
    } else if (arg == "--banding" && (v = value())) {
      sources.banding = v;
    } else if (arg == "--iso-codes" && (v = value())) {
      sources.iso_codes = v;
    } else if (arg == "--hot-spots" && (v = value())) {
      sources.hot_spots = v;
    } else if (arg == "--data-set" && (v = value())) {
      sources.data_set = v;
    } else if (arg == "--outings" && (v = value())) {
      sources.outings = std::atoi(v);
    } else if (arg == "--years" && (v = value()) && std::strchr(v, '-')) {
      sources.first_year = std::atoi(v);
      sources.last_year = std::atoi(std::strchr(v, '-') + 1);
    } else if (!arg.starts_with("--") && home.empty()) {
      home = arg;
    } else {
      return Usage();
    }
  }
  if (home.empty()) return Usage();

  HomeReport report;
  std::string error;
  if (!MakeProgramFolder(home, sources, report, &error)) {
    std::cerr << "quillo_make_home: " << error << "\n";
    return 1;
  }
  std::cout << "Made " << home.string() << ": " << report.species << " species in "
            << report.families << " families, " << report.north_american
            << " on the North American list; data set " << sources.data_set << " with "
            << report.sightings << " sightings; " << report.subspecies << " subspecies; "
            << report.hot_spots << " eBird hot spots.\n";
  for (const auto& note : report.notes) std::cout << "Note: " << note << "\n";
  return 0;
}
