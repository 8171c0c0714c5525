#pragma once
// The census pages (kinds 8 to 11) from "DIST.TMP", and the census row of
// that file, 75 bytes, little-endian:
//
//   offset  size  field
//        0     1  row type: 0 family heading, 1 species row, 2 totals row
//   type 0:
//        1    37  family name (length byte + 36)
//       38    37  Latin family text (length byte + 36), empty without Latin names
//   type 1:
//        1     2  species number (signed)
//        3    52  thirteen 32-bit signed counts: columns 1..12, the row total
//       55    20  not used
//   type 2:
//        1    52  thirteen 32-bit signed counts: column totals, the grand total
//       53    22  not used
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>

#include "core/app_state.h"
#include "reports/page_frame.h"

namespace quillo {

inline constexpr size_t kCensusRowSize = 75;

struct CensusRowType {
  uint8_t type = 1;
  std::string family, latin;  // type 0
  int16_t species = 0;        // type 1
  std::array<int32_t, 13> counts{};
  bool operator==(const CensusRowType&) const = default;
};

CensusRowType UnpackCensusRow(const uint8_t* bytes);
void PackCensusRow(const CensusRowType& row, uint8_t* bytes);

// The census run's headings and totals, filled by its generator.
struct CensusInfo {
  std::array<int32_t, 13> column_species{};  // CensusColumnSpecies
  int16_t species_count = 0;                 // CensusSpeciesCount
  int day_count = 12;                        // SpreadDayCount (kind 11)
  int unused_days = 0;                       // SpreadUnusedDays
  bool dots = false;                         // CensusDots
  std::array<int, 12> days{};                // day of the month of each census day
  int start_year_index = 0;                  // years since 1930 of the start (kind 10)
  int start_month = 1;                       // month of the criteria's start date (kind 8)
  std::array<std::string, 12> col_labels{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Kinds 8 and 10: the months or years up to 2029, the last a date holds.
  int counted_columns = 12;
};

// The columns 1.. that carry counts; the others up to 12 (kind 10: up to
// 10, its last two are never used) print a dash.
int CensusCountedColumns(int kind, const CensusInfo& info);
// Whether count column `column` (1 to 12) carries counts. The printed census
// and the spreadsheet window both show a dash in the others.
bool CensusColumnCounted(int kind, const CensusInfo& info, int column);

// The twelve labels starting at `start_month`, wrapping after December.
std::array<std::string, 12> SetCensusMonths(const std::array<std::string, 12>& labels,
                                            int start_month);

// The heads of the twelve count columns of kinds 8 to 10, as the printed
// census and its spreadsheet file show them: the months from the start
// month (kind 8) or January (kind 9), the two-digit years (kind 10); a
// column that carries no counts is headed "-".
std::array<std::string, 12> CensusColumnHeads(int kind, const CensusInfo& info);

class CensusPages : public PageBody {
 public:
  CensusPages(AppState& state, const ReportRun& run, const std::filesystem::path& file,
              const CensusInfo& info);
  bool PrintPage(ReportCanvas& canvas) override;
  void PrintHeaderExtra(ReportCanvas& canvas) override;

 private:
  void SetCensusTabs(ReportCanvas& canvas, Justify justify) const;
  std::string CountText(int column, int32_t value, bool totals) const;
  bool ReadRow(CensusRowType& row);

  const ReportRun& run_;
  std::filesystem::path file_;
  std::ifstream in_;
  CensusInfo info_;
  std::unordered_map<int16_t, std::string> names_;
  int end_step_ = 0;  // 0 rows, 1 empty line, 2 species totals, 3 total species, 4 done
};

}  // namespace quillo
