/*
 * Counts distinct species per nation and per continent, ocean or area, then lays the counts out as
 * the summary's text lines. TallyWorldSummary resets the tally and maps each nation code to a
 * nation index. It then lets TickCountedRecords call back once for each counted record with the
 * species' column. A nation's or area's count rises only when its set's Add returns true for that
 * column. WorldSummaryLines turns the tally into sorted nation lines, then continents, areas and
 * the total. BuildWorldSummary links the criteria test, the counting, the writing of the file and
 * the printing.
 */
#include "reports/world_summary.h"

#include "core/files/sighting_file.h"
#include "core/ui/ui_services.h"
#include "core/ui/wait_stages.h"
#include "reports/bird_columns.h"
#include "reports/report_output.h"

namespace quillo {

namespace {

// The areas in table order with the names shown.
constexpr std::array<std::pair<int, const char*>, kAreaTallies> kAreas = {{
    {kAbaArea, "[ABA Area]"},
    {kCanada, "[Canada]"},
    {kUsStates, "[US]"},
    {kLower48, "[Lower 48]"},
    {kWestIndies, "[West Indies]"},
    {kMexico, "[Mexico]"},
    {kCentralAmerica, "[Central America]"},
    {kWestPal, "[Europe, West Pal]"},
    {kAsia, "[Asia]"},
    {kAtlantic, "Atlantic Ocean"},
    {kPacific, "Pacific Ocean"},
    {kIndianOcean, "Indian Ocean"},
    {kOceanic, "[Oceanic]"},
    {kNorthAmerica, "North America"},
    {kSouthAmerica, "South America"},
    {kAfrica, "Africa"},
    {kAustralasia, "Australasia"},
    {kEurasia, "Eurasia"},
    {kSouthPolar, "South Polar"},
}};

// Width given to CountLine for the name column of nation and area lines.
constexpr size_t kNationNameWidth = 18;

std::string AreaLine(const AreaTallyType& area) {
  // "[US]" says that Hawaii is in it; the note takes ten of the filler dots.
  const std::string name = area.region == kUsStates ? area.name + ".(incl HI)" : area.name;
  return CountLine(name, kNationNameWidth, area.count);
}

// Packs the first two bytes into one 16-bit key; a missing byte counts as 0, and codes that share
// their first two bytes share a key. For example, "US" gives 85 << 8 | 83 = 21843.
int NationKey(const std::string& code) {
  const unsigned char a = code.size() > 0 ? static_cast<unsigned char>(code[0]) : 0;
  const unsigned char b = code.size() > 1 ? static_cast<unsigned char>(code[1]) : 0;
  return a << 8 | b;
}

}  // namespace

std::array<AreaTallyType, kAreaTallies> EmptyAreaTallies() {
  std::array<AreaTallyType, kAreaTallies> areas;
  // Each area is built in kAreas order, so tally.areas[i] always stands for kAreas[i].
  for (int i = 0; i < kAreaTallies; ++i) areas[i] = {kAreas[i].first, kAreas[i].second, 0};
  return areas;
}

bool TallyWorldSummary(const std::vector<NationRecType>& nation_table, const SpeciesNode* list,
                       SummarySightings& sightings, const SummaryTest& test,
                       WorldSummaryTally& tally, std::string& error) {
  tally.nations.clear();
  // Names are cut to their first 30 characters.
  for (const NationRecType& nation : nation_table)
    tally.nations.push_back({nation.name.substr(0, 30), nation.code, 0});
  tally.areas = EmptyAreaTallies();
  tally.species_total = 0;

  // The first nation of each code; -1 for a code no nation has.
  std::vector<int> nation_of_code(1 << 16, -1);
  // The loop walks backwards, so an earlier nation overwrites a later one with the same key and
  // the first in the table wins.
  for (size_t i = tally.nations.size(); i-- > 0;)
    nation_of_code[NationKey(tally.nations[i].code)] = static_cast<int>(i);

  const SpeciesColumns species(list);
  // One species set per nation and one per area, each with room for every column of the list.
  SpeciesSets in_nation(tally.nations.size(), species.Count());
  SpeciesSets in_area(kAreaTallies, species.Count());
  return TickCountedRecords(
      species, sightings, test, tally.species_total, error,
      [&](const SightingRecType& record, int column) {
        // A record whose code matches no nation gives -1 and counts in no nation, but its areas
        // still count.
        const int nation = nation_of_code[NationKey(record.nation)];
        if (nation >= 0 && in_nation.Add(nation, column)) ++tally.nations[nation].count;
        // A record counts in every area its region set contains, so one sighting can raise several
        // area counts.
        for (int a = 0; a < kAreaTallies; ++a)
          if (InSet(record.regions, tally.areas[a].region) && in_area.Add(a, column))
            ++tally.areas[a].count;
      });
}

std::vector<std::string> WorldSummaryLines(const WorldSummaryTally& tally) {
  std::vector<std::string> lines;
  for (const NationTallyType& nation : tally.nations)
    if (nation.count > 0) lines.push_back(CountLine(nation.name, kNationNameWidth, nation.count));
  // Only the nation lines are sorted; the continent and area lines keep the fixed entry order
  // below.
  SortSummaryLines(lines);
  lines.push_back("------ CONTINENTS ------");
  // Entries are 1-based positions in kAreas: 10 to 12 are the oceans and 14 to 19 the continents.
  // For example, entry 14 reads areas[13], North America. Areas with a count of 0 are left out.
  for (int entry : {10, 11, 12, 14, 15, 16, 17, 18, 19})
    if (tally.areas[entry - 1].count > 0) lines.push_back(AreaLine(tally.areas[entry - 1]));
  lines.push_back("----- AREAS/REGIONS ----");
  // Entries 1 to 9 are the named areas and 13 is Oceanic.
  for (int entry : {1, 2, 3, 4, 5, 6, 7, 8, 9, 13})
    if (tally.areas[entry - 1].count > 0) lines.push_back(AreaLine(tally.areas[entry - 1]));
  lines.push_back("------ TOTAL WORLD -----");
  lines.push_back("----      " + std::to_string(tally.species_total) + "      ----");
  return lines;
}

std::string WorldCountText(int species_total) {
  return "Total\nSpecies\nSeen\n\n" + std::to_string(species_total);
}

bool BuildWorldSummary(AppState& state, UiServices& ui, SightingFile& sightings,
                       const SummaryPrint& print, const PrintOptType& options,
                       const ReportCritType& criteria, int kind, WorldSummaryTally& tally) {
  const SummaryTest test = MakeSummaryTest(state, criteria, kind);
  const bool counted = CountSummarySightings(
      sightings, ui,
      {wait_stages::kCountWorldSummary, "Can't open Sighting File - WorldSummary",
       "Failed Close Sighting File WSum"},
      [&](SummarySightings& records, std::string& error) {
        return TallyWorldSummary(state.NationTable, state.ListHead, records, test, tally, error);
      });
  // Because of the &&, nothing is written or printed when the counting failed.
  return counted &&
         WriteAndPrintSummary(ui, ReportInputFile(state, kWorldSummary), WorldSummaryLines(tally),
                              "world summary", print, kind, options, 0, "World Summary",
                              SummaryCriteriaText(criteria), "Failed World Summary reportU");
}

}  // namespace quillo
