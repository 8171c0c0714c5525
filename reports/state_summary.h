#pragma once
// The state and province reports over the 64 states and provinces of the
// state table, one column each:
//   kind 13, the state checklist detail: every entry of the North America
//   list with a mark per state (on the state's checklist, and seen there
//   when the user asks for sighting data);
//   kind 14, the state summary: the species seen in the states, with their
//   marks unless only the summary is wanted, then the counts per state, per
//   state group and six roll-ups.
// The report is written as "SUMTEMP.TXT" in the data-set folder, which the
// summary window shows and the report engine prints or copies.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "reports/bird_columns.h"
#include "reports/summary_common.h"
#include "reports/world_summary.h"

namespace quillo {

constexpr int kStateSummaryHawaii = 14;  // HI in the state table

// How the file is laid out for one run.
struct StateSummaryLayout {
  int kind = 14;
  bool sighting_data = true;  // kind 13: mark the species seen too
  bool summary_only = false;  // kind 14 without the species detail
  bool markers = true;        // checklist markers ("X O + .") rather than "X ."
  std::string margin;         // 8 blanks for the printer, the preview and a print file
  std::string header1, header2, header3;
};

// The three header texts of a kind for the criteria.
void StateSummaryHeaders(int kind, bool sighting_data, const ReportCritType& criteria,
                         StateSummaryLayout& layout);

// What the sighting pass found.
struct StateSummaryTally {
  // By column of the current species list: the states (bit i - 1 for state
  // i) where the species has a qualifying record.
  std::vector<uint64_t> seen;
  // Species of the ABA area (by the World list) with a qualifying record in
  // Hawaii.
  int hawaii_count = 0;
};

// The state index (1..64) of each place number (0..2350), 0 for a place in
// no state or province.
std::vector<int> StatesOfPlaces(const AppState& state);

// The pass over the sightings. A record qualifies when it passes `test`, its
// place lies in a state and its species carries the ABA-area flag in `list`
// (the current species list); `world` decides the Hawaii count's flag.
bool TallyStateSummary(const std::vector<int>& states_of_places, const SpeciesColumns& list,
                       const SpeciesColumns& world, SummarySightings& sightings,
                       const SummaryTest& test, StateSummaryTally& tally, std::string& error);

// The entries of the World list on each state's checklist, by state index.
std::array<int, kStateCount + 1> StateChecklistCounts(const SpeciesNode* world);

// Every line of "SUMTEMP.TXT".
std::vector<std::string> StateSummaryLines(const SpeciesNode* list, const SpeciesColumns& columns,
                                           const StateSummaryTally& tally,
                                           const std::array<int, kStateCount + 1>& checklist_counts,
                                           const StateNamesType& names,
                                           const StateSummaryLayout& layout);

struct StateSummaryResult {
  StateSummaryLayout layout;
  int lines_written = 0;
  bool printed = false;  // handed to the report engine
};

// The whole run of kind 13 or 14 on the current species list (the caller
// has made the North America list current). False only when the sighting
// file cannot be opened, holds no records or cannot be closed (the caller
// then says "Failed State Summary"); every later stop tells the user itself
// and prints nothing.
bool BuildStateSummary(AppState& state, UiServices& ui, SightingFile& sightings,
                       const SummaryPrint& print, const PrintOptType& options,
                       const ReportCritType& criteria, int kind, StateSummaryResult& result);

}  // namespace quillo
