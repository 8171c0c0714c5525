#pragma once
// The world summary (report kind 16): how many species were seen in each
// nation, each continent or ocean, each area of the region set and in all,
// over the sightings that pass the report criteria. The lines go to
// "WORLDSUM.TMP" in the data-set folder, which the report engine prints or
// copies.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/files/print_prefs.h"
#include "core/rules/record_criteria.h"
#include "core/rules/taxon_list.h"
#include "reports/summary_common.h"

namespace quillo {

class UiServices;
struct ReportInput;

// One nation of the nation table with the species counted there.
struct NationTallyType {
  std::string name;  // at most 30
  std::string code;
  uint16_t count = 0;
};

// A continent, ocean or area of the region set.
struct AreaTallyType {
  int region = 0;  // the one region of ContSetType it stands for
  std::string name;
  uint16_t count = 0;
};

constexpr int kAreaTallies = 19;

struct WorldSummaryTally {
  std::vector<NationTallyType> nations;  // in nation-table order
  std::array<AreaTallyType, kAreaTallies> areas;
  int species_total = 0;
};

// The areas in their fixed order, counts 0.
std::array<AreaTallyType, kAreaTallies> EmptyAreaTallies();

// Counts the species of `list` (the current species list) per nation, area
// and in all. A record's own nation code and region set decide where it
// counts. False with `error` set when the file fails or a counted record's
// species is not in the list; nothing is to be printed then.
bool TallyWorldSummary(const std::vector<NationRecType>& nation_table, const SpeciesNode* list,
                       SummarySightings& sightings, const SummaryTest& test,
                       WorldSummaryTally& tally, std::string& error);

// The lines of "WORLDSUM.TMP": the nations seen, sorted; the continents, the
// areas and the total.
std::vector<std::string> WorldSummaryLines(const WorldSummaryTally& tally);
// The count panel's text (lines separated by "\n").
std::string WorldCountText(int species_total);

// The whole run: count, write "WORLDSUM.TMP", hand over to `print`. False
// when the run stopped before printing (the caller then says "Canceled World
// Summary"); every stop has told the user why. `tally` keeps the counts.
bool BuildWorldSummary(AppState& state, UiServices& ui, SightingFile& sightings,
                       const SummaryPrint& print, const PrintOptType& options,
                       const ReportCritType& criteria, int kind, WorldSummaryTally& tally);

}  // namespace quillo
