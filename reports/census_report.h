#pragma once
// The census tables (kinds 8 to 11): for each species of the World list, how
// many birds were seen (or how many sightings were made) in each of up to
// twelve periods, counted into "DIST.TMP" of the data-set folder (75-byte
// rows, see page_census.h) and handed to the output engine, whose viewer is
// the census spreadsheet.
//
//   kind 8   twelve months from a start month, by calendar month
//   kind 9   the twelve calendar months summed over N whole years
//   kind 10  ten years from a start year, by year
//   kind 11  up to twelve consecutive days, by day
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/files/print_prefs.h"
#include "core/rules/dates.h"
#include "core/rules/record_criteria.h"
#include "core/rules/taxon_list.h"
#include "core/ui/ui_services.h"
#include "reports/page_census.h"

namespace quillo {

class SightingFile;
class ReplaceFileCalls;
struct ReportDevices;
struct ReportState;

// A column count above this is told once per column and run (the count
// itself goes on and is written in full).
constexpr int32_t kCensusCapacity = 99999;

// The twelve census column labels: " 1 " .. " 9 ", " 10", " 11", " 12" with
// numbers, else "Jan" .. "Dec".
std::array<std::string, 12> CensusColLabels(bool use_numbers);

// The dates a census counts and the column of each. The criteria's start
// value carries a different form for each kind (see StoreCensusDates).
struct CensusPeriod {
  int kind = 8;
  // Every date code the census may count lies within first..last.
  DateCodeType first = 0, last = 0;
  int start_year_index = 0;  // years since 1930 of the start
  int start_month = 1;       // kind 8: the first column's month
  int years = 0;             // kind 9: the years counted
  int day_count = 0;         // kind 11: the days counted
  DaySeries days{};          // kind 11: the census days, the rest zero
  // The months, years or days asked and those counted: a census reaching
  // past 31 December 2029, the last date a sighting can carry, counts fewer.
  int asked = 0, counted = 0;
  // The columns that carry counts (kinds 8, 10 and 11 lose those past 2029;
  // kind 9's twelve months always do).
  int Columns() const { return kind == 9 ? 12 : counted; }

  // The column (1 to 12) a sighting dated `date` counts in; 0 when the date
  // lies outside the period.
  int Column(DateCodeType date) const;
};

// False when the start value makes no period of the kind (a month outside
// 1..12, no years, a day count outside 1..12).
bool MakeCensusPeriod(int kind, DateCodeType start, int day_count, CensusPeriod& period);

// What the user is told when the census stops at 31 December 2029 before
// the months, years or days asked; empty when it counts them all.
std::string CensusCutMessage(const CensusPeriod& period);

// "19" or "20" and the two-digit year of a year index, as the titles show it.
std::string CensusYearText(int year_index);

struct CensusTitles {
  std::string line1, line2;
};
// The two title lines, each cut to 120 characters. `place_name` is the name
// of the criteria's place; `cl_name` the invoked checklist's.
CensusTitles MakeCensusTitles(const CensusPeriod& period, const ReportCritType& criteria,
                              const std::string& place_name, const std::string& cl_name);

// The nodes of a species list by species number, kept between runs so that
// a census looks its species up instead of walking the whole list. It is
// rebuilt when the list gained or lost a node since (its version) and once
// a run when a number is not where the table has it (a renumbering).
class SpeciesNodeTable {
 public:
  struct Entry {
    SpeciesNode* node = nullptr;
    const SpeciesNode* heading = nullptr;  // the nearest family heading before it
    int position = 0;                      // in the list, from 0
    int heading_position = -1;
    int16_t max_before = 0;  // the largest species number before it
  };
  void NewRun() { fresh_ = false; }
  // The entry of `species`, or null when the list has none.
  const Entry* Find(const SpeciesList& list, int16_t species);

 private:
  void Build(const SpeciesList& list);
  const Entry* At(int16_t species) const;

  const SpeciesList* list_ = nullptr;
  uint64_t version_ = 0;
  bool fresh_ = false;
  std::vector<Entry> entries_;
};

// What the census reads besides the criteria.
struct CensusSetup {
  // The list the rows follow, in ascending species numbers with its family
  // headings; null takes the World list.
  const SpeciesList* list = nullptr;
  // The caller's table of that list's nodes, kept between runs; null builds
  // one for this run.
  SpeciesNodeTable* table = nullptr;
  int day_count = 12;        // kind 11: the number of census days
  bool dots = false;         // kind 11: counts shown as marks
  bool use_numbers = false;  // month columns labelled by number
  // Where the rows go; empty: "DIST.TMP" in the data-set folder.
  std::filesystem::path dist_file;
  // The file calls of the write; null for the real ones (tests fail a step).
  const ReplaceFileCalls* file_calls = nullptr;
};

// What a census run made, for its callers and tests.
struct CensusResult {
  bool written = false;  // "DIST.TMP" holds this run's rows
  int32_t rows = 0;      // family, species and totals rows written
  CensusTitles titles;
  CensusInfo info;
};

// The census of `kind` (8 to 11) under `criteria`, written to the census
// file and sent to the output engine with `options`. False only when no
// species of the sighting file passes the checklist filter (or the file
// holds none); every other failure is told here, leaves no census file and
// prints nothing, and answers true. The busy window is down and the place
// list freed on every way out.
bool BuildDistributionReport(AppState& state, UiServices& ui, ReportDevices& devices,
                             SightingFile& sightings, const PrintOptType& options,
                             const ReportCritType& criteria, uint8_t kind, const CensusSetup& setup,
                             ReportState* report_state = nullptr, CensusResult* result = nullptr);

}  // namespace quillo
