#pragma once
// The county summary (report kind 20): for one state or province, how many
// species were seen in each of its counties over the sightings that pass the
// report criteria, and the total ticks. A sighting counts for a county when
// its place is the county, a site or city linked to it, or a site linked to
// a city of the county. The lines go to "COUNTY.TMP" in the data-set folder.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "reports/summary_common.h"
#include "reports/world_summary.h"

namespace quillo {

// One county of the chosen state.
struct CountyTallyType {
  std::string name;  // at most 30
  int16_t place_number = 0;
  uint16_t count = 0;
};

// The number of county slots linked to the state `state_place`.
int CountCountiesOf(const PlaceTableType& places, int state_place);
// The check of a place as it is chosen for the county summary: a state or
// province with fewer than two counties is refused with a message naming it,
// so that another can be chosen at once. Any other place passes here; the
// caller refuses what is not a state.
bool CountySummaryStateTaken(const PlaceTableType& places, UiServices& ui, int place_number);
// The counties of the state in slot order, those on `zlist` left out (null:
// none left out).
std::vector<CountyTallyType> MakeCountyLines(const PlaceTableType& places, int state_place,
                                             const std::vector<ZListEntry>* zlist);
// The row of `lines` a sighting at place number p counts for, by place
// number (0..2350); -1 for none.
std::vector<int> CountyRowsOfPlaces(const PlaceTableType& places,
                                    const std::vector<CountyTallyType>& lines);

// Counts the species of each county; `species_total` gets the number of
// species counted anywhere under the criteria. False with `error` set when
// the file fails or a counted record's species is not in the list.
bool TallyCountySummary(const PlaceTableType& places, const SpeciesNode* list,
                        SummarySightings& sightings, const SummaryTest& test,
                        std::vector<CountyTallyType>& lines, int& species_total,
                        std::string& error);

// The lines of "COUNTY.TMP": the heading, the counties sorted, the total
// ticks; `ticks` gets the sum of the county counts.
std::vector<std::string> CountySummaryLines(const std::vector<CountyTallyType>& lines, int& ticks);
std::string CountyCountText(int ticks);
// "County Summary for " and the state's name, cut to 49.
std::string CountyTitle(const PlaceTableType& places, int state_place);

struct CountySummaryResult {
  std::vector<CountyTallyType> lines;  // CountyLines
  int species_total = 0;
  int ticks = 0;
};

// The whole run for the state `state_place`: the Z-LIST question, the county
// list, the count, "COUNTY.TMP", then `print`. False when the run stopped
// before printing (the caller then says "Canceled County Summary").
bool BuildCountySummary(AppState& state, UiServices& ui, SightingFile& sightings,
                        const SummaryPrint& print, const PrintOptType& options,
                        const ReportCritType& criteria, int kind, int state_place,
                        CountySummaryResult& result);

}  // namespace quillo
