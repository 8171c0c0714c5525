/*
 * Builds the county summary in stages that BuildCountySummary runs in order. The state's counties
 * are taken from the county slots, less any on the Z-LIST. Each place number is mapped to its
 * county's row, and the sightings that pass the summary test are ticked once per species and
 * county. The lines are then written to a file, printed, and the file deleted. The row map indexes
 * the final lines, so TallyCountySummary builds it only after the lines are settled.
 */
#include "reports/county_summary.h"

#include <algorithm>
#include <filesystem>

#include "core/files/place_types.h"
#include "core/files/sighting_file.h"
#include "core/rules/place_helpers.h"
#include "core/ui/ui_services.h"
#include "core/ui/wait_stages.h"
#include "reports/bird_columns.h"
#include "reports/report_output.h"

namespace quillo {

namespace {

// Place numbers and slots 901 to 1350, both ends included, are the counties.
constexpr int kFirstCounty = 901;
constexpr int kLastCounty = 1350;
constexpr size_t kCountyNameWidth = 30;

bool IsCountyNumber(int n) {
  return n >= kFirstCounty && n <= kLastCounty;
}

std::string StateName(const PlaceTableType& places, int state_place) {
  // A slot of 0 gives an empty name, so the message then names no state.
  const int slot = FindPlace(places, state_place);
  return slot ? places[slot].name : std::string();
}

bool TooFewCounties(UiServices& ui, const PlaceTableType& places, int state_place) {
  // The guide's chapter on reports says why, over the places table too.
  GuideWorkScope work(ui, "reports");
  ui.ShowInfo("Fewer than two counties for " + StateName(places, state_place) +
              ". Use a Species Seen report");
  ui.ShowInfo("Canceling operation.");
  // Answers false so that callers can return it straight away.
  return false;
}

}  // namespace

bool CountySummaryStateTaken(const PlaceTableType& places, UiServices& ui, int place_number) {
  // Places that are not at level 4 pass here unchecked.
  if (LevelOfSlot(place_number) != 4) return true;  // not a state or province
  if (CountCountiesOf(places, place_number) >= 2) return true;
  GuideWorkScope work(ui, "reports");
  ui.ShowInfo("Fewer than two counties for " + StateName(places, place_number) +
              ".\n\rChoose another state, or use a Species Seen report.");
  return false;
}

int CountCountiesOf(const PlaceTableType& places, int state_place) {
  int count = 0;
  for (int slot = kFirstCounty; slot <= kLastCounty; ++slot)
    if (!places[slot].Empty() && places[slot].parent == state_place) ++count;
  return count;
}

std::vector<CountyTallyType> MakeCountyLines(const PlaceTableType& places, int state_place,
                                             const std::vector<ZListEntry>* zlist) {
  std::vector<CountyTallyType> lines;
  for (int slot = kFirstCounty; slot <= kLastCounty; ++slot) {
    const PlaceRecType& place = places[slot];
    if (place.Empty() || place.parent != state_place) continue;
    // The Z-LIST is searched once per county by place number.
    if (zlist && std::any_of(zlist->begin(), zlist->end(), [&](const ZListEntry& entry) {
          return entry.place_number == place.place_number;
        }))
      continue;
    // The name is cut to 30 characters to fit kCountyNameWidth, and each count starts at 0.
    lines.push_back({place.name.substr(0, 30), place.place_number, 0});
  }
  return lines;
}

std::vector<int> CountyRowsOfPlaces(const PlaceTableType& places,
                                    const std::vector<CountyTallyType>& lines) {
  std::vector<int> row_of_county(kLastCounty + 1, -1);
  // Walking backward lets the earliest row win when two lines share a place number. Counties with
  // no line, such as another state's or a Z-listed one, stay -1.
  for (size_t row = lines.size(); row-- > 0;)
    if (IsCountyNumber(lines[row].place_number))
      row_of_county[lines[row].place_number] = static_cast<int>(row);
  std::vector<int> rows(kPlaceSlots + 1, -1);
  for (int slot = 1; slot <= kPlaceSlots; ++slot) {
    const int p = places[slot].place_number;
    // Place numbers above 1350 map to no row, so sightings there never count for a county.
    if (places[slot].Empty() || p < 1 || p > kLastCounty) continue;  // states and above: none
    if (IsCountyNumber(p)) {
      rows[p] = row_of_county[p];
      continue;
    }
    // A site or a city: its own link, else its city's, when that is a county.
    const PlaceChainType chain = MakePlaceChain(places, slot);
    // chain[1] is tried before chain[2], and the first whose parent is a county decides, even when
    // that county has no row. A place linked to another state's county gets -1 and does not fall
    // back to the next level.
    for (int level : {1, 2}) {
      const int at = chain[level];
      if (at == 0) continue;
      const int parent = places[at].parent;
      if (IsCountyNumber(parent)) {
        rows[p] = row_of_county[parent];
        break;
      }
    }
  }
  return rows;
}

bool TallyCountySummary(const PlaceTableType& places, const SpeciesNode* list,
                        SummarySightings& sightings, const SummaryTest& test,
                        std::vector<CountyTallyType>& lines, int& species_total,
                        std::string& error) {
  for (CountyTallyType& line : lines) line.count = 0;
  species_total = 0;
  const std::vector<int> rows = CountyRowsOfPlaces(places, lines);
  const SpeciesColumns species(list);
  // One bit per county and species column, so repeated records of a species add to a county only
  // once. For example, three records of one species in row 2 raise lines[2].count by 1.
  SpeciesSets in_county(lines.size(), species.Count());
  return TickCountedRecords(
      species, sightings, test, species_total, error,
      [&](const SightingRecType& record, int column) {
        // A place outside 1..kPlaceSlots counts for no county rather than indexing past rows.
        const int row = record.place >= 1 && record.place <= kPlaceSlots ? rows[record.place] : -1;
        if (row >= 0 && in_county.Add(row, column)) ++lines[row].count;
      });
}

std::vector<std::string> CountySummaryLines(const std::vector<CountyTallyType>& lines, int& ticks) {
  // ticks sums the county counts, so a species seen in three counties adds 3, unlike
  // species_total.
  ticks = 0;
  std::vector<std::string> counties;
  for (const CountyTallyType& line : lines) {
    counties.push_back(CountLine(line.name, kCountyNameWidth, line.count));
    ticks += line.count;
  }
  SortSummaryLines(counties);
  // The heading leads, whatever the names sort like.
  std::vector<std::string> out{"------ COUNTIES ------"};
  out.insert(out.end(), counties.begin(), counties.end());
  out.push_back("------ TOTAL TICKS -----");
  // Counts of 3 and 5 give ticks 8 and the line "----      8      ----".
  out.push_back("----      " + std::to_string(ticks) + "      ----");
  return out;
}

std::string CountyCountText(int ticks) {
  return "Total\nTicks\n\n" + std::to_string(ticks);
}

std::string CountyTitle(const PlaceTableType& places, int state_place) {
  // The whole title, prefix included, is cut to 49 characters.
  return ("County Summary for " + StateName(places, state_place)).substr(0, 49);
}

bool BuildCountySummary(AppState& state, UiServices& ui, SightingFile& sightings,
                        const SummaryPrint& print, const PrintOptType& options,
                        const ReportCritType& criteria, int kind, int state_place,
                        CountySummaryResult& result) {
  bool use_zlist = false;
  if (ui.Confirm("Would you like to use the Z-LIST to eliminate\n\rspecial non-county Places from "
                 "this report?")) {
    // The Z-LIST window, when one is set, lets the list be edited before it is read. An empty list
    // after that is not used.
    if (state.ShowZListWindow) state.ShowZListWindow();
    use_zlist = !state.ZList.empty();
    if (!use_zlist) ui.ShowMess("Z-LIST empty -- won't be used.");
  }
  // The state's counties are checked again after the Z-LIST has removed some. For example, three
  // counties with two Z-listed leave one line, which is refused.
  if (CountCountiesOf(state.Places, state_place) < 2)
    return TooFewCounties(ui, state.Places, state_place);
  result.lines = MakeCountyLines(state.Places, state_place, use_zlist ? &state.ZList : nullptr);
  if (result.lines.size() < 2) return TooFewCounties(ui, state.Places, state_place);

  const SummaryTest test = MakeSummaryTest(state, criteria, kind);
  const bool counted = CountSummarySightings(
      sightings, ui,
      {wait_stages::kCountCountySummary, "Can't open Sighting File - County Summary",
       "Failed Close Sighting File CountySum"},
      [&](SummarySightings& records, std::string& error) {
        return TallyCountySummary(state.Places, state.ListHead, records, test, result.lines,
                                  result.species_total, error);
      });
  // Nothing is written when the count fails.
  if (!counted) return false;
  const std::filesystem::path file = ReportInputFile(state, kCountySummary);
  const bool printed = WriteAndPrintSummary(
      ui, file, CountySummaryLines(result.lines, result.ticks), "county summary", print, kind,
      options, 0, CountyTitle(state.Places, state_place), SummaryCriteriaText(criteria),
      "Failed County Summary report");
  // The lines were only the report's input: the run is over, so they go.
  std::error_code ignored;
  // The file goes whether or not printing succeeded. A failure to remove it is ignored and does
  // not change the answer.
  std::filesystem::remove(file, ignored);
  return printed;
}

}  // namespace quillo
