#include "data/home_builder.h"

#include <unistd.h>

#include <algorithm>
#include <set>
#include <system_error>

#include "checklists/band_codes.h"
#include "core/files/band_code_files.h"
#include "core/files/checklist_slots.h"
#include "core/files/master_file.h"
#include "core/files/nation_table.h"
#include "core/files/options.h"
#include "core/files/places_file.h"
#include "core/files/range_nations.h"
#include "core/files/sighting_file.h"
#include "core/files/states.h"
#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/ini_file.h"
#include "core/io/safe_replace.h"
#include "core/io/text_lines.h"
#include "core/rules/seen_marks.h"
#include "core/rules/taxon_lists.h"
#include "core/text/cp1252.h"
#include "data/banding_codes.h"
#include "data/collecting_ui.h"
#include "data/csv_table.h"
#include "data/iso_codes.h"
#include "data/jump_table_files.h"
#include "data/master_builder.h"
#include "data/nacc_list.h"
#include "data/nation_codes.h"
#include "data/north_american_band_codes.h"
#include "data/place_builder.h"
#include "data/sighting_generator.h"
#include "data/ssdata_builder.h"
#include "data/state_names.h"
#include "data/taxonomy.h"
#include "data/user_guide.h"
#include "engine/isam.h"
#include "entry/field_notes.h"
#include "exchange/associations.h"
#include "exchange/hot_spots.h"

namespace quillo::data {

namespace {

namespace fs = std::filesystem;

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

bool ValidDataSetName(const std::string& name) {
  if (name.empty() || name.size() > 8) return false;
  const std::string allowed = "!#$%&'()-^_`{}~@";
  for (char c : name) {
    bool ok =
        (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || allowed.find(c) != std::string::npos;
    if (!ok) return false;
  }
  return true;
}

// The markers a data set carries once the program has opened it: a version 6
// data set, whose one-time New Zealand relink and region scan are done (New
// Zealand is already under the Pacific Ocean and there are no sightings yet).
bool WriteDataSetMarkers(const fs::path& data_dir, std::string* error) {
  return SaveTextLines(data_dir, file_names::kSixData, {"// SixData", "// 90990039"}, error) &&
         SaveTextLines(data_dir, file_names::kRegionCheck,
                       {"function BuildConts(var InCont :ContSetType;\n\r"
                        " PlaceNum :integer; var NationCode :NationCodeType;\n\r"
                        " var Dir :CountryDirType) :boolean;"},
                       error) &&
         SaveTextLines(data_dir, file_names::kZFile, {"NOCHG"}, error);
}

// Starter attribute and key-word tables of our own, so the comment entry's
// dialogs open on a new data set without a missing-file message. Attribute
// lines in the file form: a one-letter code and three blanks, or two code
// letters with a blank between them, then the description.
bool WriteStarterTables(const fs::path& data_dir, std::string* error) {
  return SaveTextLines(data_dir, file_names::kAttributes,
                       {"A   adult", "I   immature", "J   juvenile", "M   male", "F   female",
                        "H   heard only", "P R pair", "D I display", "N B nest building",
                        "C F carrying food", "F Y fledged young", "F O flyover"},
                       error) &&
         SaveTextLines(data_dir, file_names::kKeyWords,
                       {"Atlas", "Big Day", "Christmas Count", "Feeder", "Pelagic"}, error);
}

bool WriteSettings(const fs::path& prog_dir, const std::string& data_set, std::string* error) {
  IniOptionsType options;  // the defaults of a first start
  options.DirPref = data_set;
  options.ProperExit = true;
  IniFile ini;
  IniOptionsInto(options, ini);
  return ini.Save(FileInFolder(prog_dir, file_names::kSettings), error);
}

// The notice shown when a sighting's nation place is still called
// "Kampuchea", a name the nation table no longer has.
bool WriteKampucheaNote(const fs::path& prog_dir, std::string* error) {
  return SaveTextLines(
      prog_dir, file_names::kKampucheaNote,
      {"Kampuchea is now called Cambodia", "",
       "Your places table has a nation place named \"Kampuchea\". The nation table names that",
       "nation \"Cambodia (Kampuch)\", so Quillo cannot tell which nation code and regions a",
       "sighting there belongs to, and it stopped the step you were taking.", "",
       "To mend it: open the places table, go to the Nations page, and rename \"Kampuchea\"",
       "to \"Cambodia (Kampuch)\" exactly as the nation table spells it. Every place linked",
       "below it keeps its link. Then take the step again.", "",
       "Sightings already recorded there keep their records; after the rename, rebuilding",
       "the nation and region data of the sighting file brings them up to date."},
      error);
}

// The seen marks and the ABA-area seen marks of the master checklist, from
// the sightings just written, as the program itself computes them.
bool MarkSeenSpecies(AppState& state, SightingFile& file, CollectingUi& ui, std::string* error) {
  state.ListHead = state.WorldList.head();
  state.ListTail = state.WorldList.tail();
  BuildMasterIndex(state);
  if (!SetSighted(state, ui, file) || !SetSubListSighted(state, ui, file, 16)) {
    return Fail(error, "Cannot mark the species seen in the sample sightings: " + ui.Joined());
  }
  return true;
}

// An empty sighting file and note file made by the engine, then the sample sightings
// added in one open of it through the sighting file's own calls; then the seen marks
// of the master checklist from them.
bool WriteSightings(const fs::path& data_dir, AppState& state, const HomeSources& sources,
                    HomeReport& report, std::string* error) {
  const int outings = sources.outings;
  CollectingUi ui;
  if (engine::IsamStart(0, 24) == 0) return Fail(error, "The record-file engine did not start.");
  bool ok = true;
  {
    SightingFile file(ui, (data_dir / file_names::kSightings).string());
    ok = file.CreateSightingFile();
    // An empty note file beside it, as the program makes one with the
    // sighting file of a new data set: the first field note needs no repair.
    NoteFile notes(ui, data_dir);
    if (!ok) {
      Fail(error, "Cannot make the sighting file in " + data_dir.string() + ": " + ui.Joined());
    } else if (!notes.CreateNoteFile()) {
      ok = false;
      Fail(error, "Cannot make the field-note file in " + data_dir.string() + ": " + ui.Joined());
    } else if (outings > 0) {
      SightingPlan plan;
      plan.outings = outings;
      plan.first_year = std::clamp(sources.first_year, kFirstYear, kLastYear);
      plan.last_year = std::clamp(sources.last_year, plan.first_year, kLastYear);
      int added = 0;
      ok = GenerateSightings(state, file, plan, added, error);
      report.sightings = added;
      if (!ok && error) error->append(" ").append(ui.Joined());
      if (ok) ok = MarkSeenSpecies(state, file, ui, error);
    }
  }
  engine::IsamStop();
  return ok;
}

// The hot spots of a CSV (id, name, latitude, longitude, state, nation) as
// records of "eBirdLocs.qlo"; none without a file.
bool ReadHotSpotSource(const fs::path& source, std::vector<HotSpotRecType>& spots,
                       std::string* error) {
  spots.clear();
  if (source.empty()) return true;
  CsvTable table;
  if (!ReadCsvFile(source, table, error) ||
      !RequireColumns(table, {"id", "name", "latitude", "longitude", "state", "nation"},
                      source.string(), error)) {
    return false;
  }
  const int id = table.Column("id"), name = table.Column("name"),
            latitude = table.Column("latitude"), longitude = table.Column("longitude"),
            state = table.Column("state"), nation = table.Column("nation");
  for (size_t i = 0; i < table.rows.size(); ++i) {
    const auto& row = table.rows[i];
    HotSpotRecType spot;
    spot.location_id = row[static_cast<size_t>(id)];
    spot.description = ToCp1252(QString::fromUtf8(row[static_cast<size_t>(name)]));
    spot.latitude_text = row[static_cast<size_t>(latitude)];
    spot.longitude_text = row[static_cast<size_t>(longitude)];
    spot.state = row[static_cast<size_t>(state)].empty() ? ".." : row[static_cast<size_t>(state)];
    spot.nation = row[static_cast<size_t>(nation)];
    double lat = 0, lon = 0;
    if (spot.location_id.empty() || spot.location_id.size() > 7 || spot.description.empty() ||
        spot.description.size() > 60 || spot.state.size() > 3 || spot.nation.size() != 2 ||
        !ParseManualCoordinate(spot.latitude_text, 90, lat) ||
        !ParseManualCoordinate(spot.longitude_text, 180, lon)) {
      return Fail(error, source.string() + " line " + std::to_string(table.row_lines[i]) +
                             ": a hot spot needs an id of 1 to 7 characters, a name of 1 to 60, "
                             "latitude and longitude in range, a state of at most 3 "
                             "characters and a 2-letter nation code.");
    }
    spots.push_back(std::move(spot));
  }
  return true;
}

}  // namespace

bool WriteProgramFolder(const fs::path& prog_dir, const HomeSources& sources, HomeReport& report,
                        std::string* error) {
  if (!ValidDataSetName(sources.data_set)) {
    return Fail(error, "The data-set name \"" + sources.data_set +
                           "\" must have 1 to 8 capital letters, digits or ! # $ % & ' ( ) - ^ _ ` "
                           "{ } ~ @.");
  }
  // Inputs first: nothing is written when one of them cannot be read.
  Taxonomy taxonomy;
  if (!ReadTaxonomy(sources.taxonomy, taxonomy, error)) return false;
  std::set<std::string> north_american;
  if (!sources.north_america.empty() &&
      !ReadNorthAmericanList(sources.north_america, north_american, error)) {
    return false;
  }
  std::vector<BandingCode> banding;
  if (!sources.banding.empty() && !ReadBandingCodes(sources.banding, banding, error)) return false;
  std::vector<HotSpotRecType> hot_spots;
  if (!ReadHotSpotSource(sources.hot_spots, hot_spots, error)) return false;
  report.hot_spots = hot_spots.size();
  IsoCountries countries;
  IsoSubdivisions subdivisions;
  if (!ReadIsoCountries(sources.iso_codes / "iso_3166-1.json", countries, error) ||
      !ReadIsoSubdivisions(sources.iso_codes / "iso_3166-2.json", subdivisions, error)) {
    return false;
  }

  std::vector<NationName> nation_names;
  std::vector<std::string> state_list;
  if (!BuildNationNames(countries, nation_names, error) ||
      !BuildStateNames(subdivisions, state_list, error)) {
    return false;
  }
  SpeciesList built_world;
  if (!BuildMasterList(taxonomy, north_american, built_world, error)) return false;
  report.families = taxonomy.families.size();
  report.species = taxonomy.SpeciesCount();
  report.north_american = 0;
  bool has_wood_duck_or_bald_eagle = false;
  for (SpeciesNode* node = built_world.head(); node; node = node->next) {
    if (node->record.IsFamily() || !node->record.aba_species) continue;
    ++report.north_american;
    const auto& name = node->record.english_name;
    if (name == "Wood Duck" || name == "Bald Eagle") has_wood_duck_or_bald_eagle = true;
  }
  if (report.north_american < north_american.size()) {
    report.notes.push_back(std::to_string(north_american.size() - report.north_american) +
                           " species of the North American list are not in the taxonomy by "
                           "their scientific names and were left out.");
  }
  if (report.north_american == 0) {
    return Fail(error, "No species of " + sources.taxonomy.string() +
                           " is on the North American list; the program needs some. Give the "
                           "North American checklist that goes with the taxonomy.");
  }
  if (!has_wood_duck_or_bald_eagle) {
    report.notes.push_back(
        "Neither Wood Duck nor Bald Eagle is on the North American list: the program will not "
        "load the North American band codes.");
  }
  // What the program would hold in memory after loading these files.
  AppState state;
  if (!BuildPlaces(nation_names, state_list, SampleLocalPlaces(), state.Places, error)) {
    return false;
  }
  for (size_t k = 0; k < state_list.size(); ++k) state.StateNames[k + 1] = state_list[k];
  BuildStateIndex(state);
  RangeNationCodesType range_codes{};
  for (size_t i = 0; i < nation_names.size(); ++i) {
    NationRecType nation;
    nation.code = nation_names[i].code;
    nation.name = nation_names[i].name;
    state.NationTable.push_back(nation);
    range_codes[i + 1] = nation.code;
  }
  const SpeciesList& world = state.WorldList = std::move(built_world);

  // The program folder's reference files.
  std::vector<BandersCode> banders = BandersCodesOf(banding);
  NoteWhatBirdsBecame(taxonomy, banders);
  const auto band_lines = quillo::MakeNorthAmericanBandCodeLines(world, banders);
  // The banders' codes stay for the world codes the program makes again.
  if (!banders.empty() && !SaveBandersCodes(prog_dir, banders, error)) return false;
  if (!SaveStateNames(prog_dir, state.StateNames, error) ||
      !SaveIsoNations(prog_dir, state.NationTable, error) ||
      !SaveRangeNations(prog_dir, range_codes, error) ||
      !SaveJumpTables(prog_dir, MakeJumpTables(world), error) ||
      !SaveNorthAmericanBandCodeFiles(prog_dir, band_lines, error) ||
      !WriteSettings(prog_dir, sources.data_set, error) || !WriteKampucheaNote(prog_dir, error) ||
      !WriteHotSpots(prog_dir, hot_spots, error)) {
    return false;
  }

  // The data set.
  if (!sources.guide.empty() && !InstallUserGuide(prog_dir, sources.guide, nullptr, error))
    return false;
  const fs::path data_dir = prog_dir / sources.data_set;
  std::error_code ec;
  fs::create_directories(data_dir, ec);
  if (ec) return Fail(error, "Cannot make the folder " + data_dir.string() + ": " + ec.message());
  const auto world_codes = MakeWorldBandCodeLines(world, banders);
  if (!WritePlacesFile(data_dir, state.Places, error) ||
      !WriteChecklistsFile(data_dir, {}, error) ||
      !SaveWorldBandCodeFiles(data_dir, world_codes, error) ||
      !WriteDataSetMarkers(data_dir, error) || !WriteStarterTables(data_dir, error)) {
    return false;
  }
  if (!WriteSubspeciesData(prog_dir, data_dir, taxonomy, state, report.subspecies, error))
    return false;
  // The sightings first: the master checklist carries the marks they give.
  return WriteSightings(data_dir, state, sources, report, error) &&
         WriteMasterFile(data_dir, world, error);
}

bool MakeProgramFolder(const fs::path& requested_home, const HomeSources& sources,
                       HomeReport& report, std::string* error) {
  // "/x/home/" names the folder "home" too.
  fs::path home = requested_home.lexically_normal();
  if (!home.has_filename() && home.has_parent_path()) home = home.parent_path();
  if (home.empty() || home == home.root_path() || home.filename() == "." ||
      home.filename() == "..") {
    std::string text = requested_home.string();
    text.append(" does not name a new folder.");
    return Fail(error, text);
  }
  std::error_code ec;
  if (fs::exists(home, ec) && !(fs::is_directory(home, ec) && fs::is_empty(home, ec))) {
    return Fail(error, home.string() + " already exists and is not empty; it is left as it is.");
  }
  fs::path parent = home.parent_path().empty() ? fs::path(".") : home.parent_path();
  fs::create_directories(parent, ec);
  if (ec) return Fail(error, "Cannot make the folder " + parent.string() + ": " + ec.message());
  fs::path staging =
      parent / (home.filename().string() + ".building-" + std::to_string(::getpid()));
  fs::remove_all(staging, ec);
  fs::create_directory(staging, ec);
  if (ec) return Fail(error, "Cannot make the folder " + staging.string() + ": " + ec.message());

  bool ok = WriteProgramFolder(staging, sources, report, error);
  if (ok) {
    if (fs::exists(home, ec)) fs::remove(home, ec);  // the empty folder checked above
    fs::rename(staging, home, ec);
    if (ec)
      ok = Fail(error,
                "Cannot rename " + staging.string() + " to " + home.string() + ": " + ec.message());
  }
  if (!ok) fs::remove_all(staging, ec);
  return ok;
}

}  // namespace quillo::data
