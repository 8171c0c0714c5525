#pragma once
// The test every report generator applies to each sighting record it reads.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/files/sighting_record.h"
#include "core/rules/attributes.h"

namespace quillo {

// The report criteria: what the report dialog sets and every report
// generator reads. Its stored form (PackReportCrit) is 173 bytes and is kept
// byte for byte in stored reports.
struct ReportCritType {
  bool place_set = false;
  int16_t place_number = 0;
  std::string place_name;   // up to 30 characters; "Z-LIST" for the Places Z-LIST
  bool zlist = false;       // the place stands for every place of the Z-LIST
  bool nation_set = false;  // the place criterion is a nation: match the code
  bool region_set = false;  // the place criterion is a region of the region set
  uint8_t region_code = 0;  // 0..11, see RecordMeetsCriteria
  std::string nation_code;  // two letters
  bool date_set = false;
  int32_t start = 0;  // a date code, or a census encoding by kind
  std::string start_text;
  int32_t end = 0;
  std::string end_text;
  int32_t start_year_index = 0;  // start / 10000
  int32_t end_year_index = 0;
  int32_t start_month_day = 0;  // month * 100 + day
  int32_t end_month_day = 0;
  bool attributes_set = false;
  AttributeCodeList attributes;
  int16_t attribute_count = 0;
  bool key_word_set = false;
  std::string key_word;  // in capital letters
  bool checklist_set = false;
  uint16_t checklist_bit = 0;  // the bit of the invoked checklist's slot
  std::string checklist_name;
  bool seasonal = false;      // the range is a season repeated over the years
  bool season_wraps = false;  // the season runs over the year end
  bool incidents = false;     // census counts sighting incidents, not birds

  bool operator==(const ReportCritType&) const = default;
};

constexpr size_t kReportCritSize = 173;
// The stored form. Unpacking clamps what a damaged block could carry past
// its field: lengths, the attribute count (0..6) and the region code (0..11).
void PackReportCrit(const ReportCritType& criteria, uint8_t* out);
ReportCritType UnpackReportCrit(const uint8_t* in);

// The block as version 4 and 5 data sets stored it: 149 bytes, the same
// fields in the same order with both place names (the place at 3 and the
// invoked checklist's at 126) string[18] instead of string[30]. Read for
// the data-set converter with the same clamping as the current block.
constexpr size_t kOldReportCritSize = 149;
ReportCritType UnpackOldReportCrit(const uint8_t* in);

// The report kinds whose place criterion is applied elsewhere.
constexpr int kStateSummaryKind = 14;
constexpr int kCountySummaryKind = 20;

// `selected_places` is the list of place numbers the place criterion covers;
// an empty list matches no record.
bool RecordMeetsCriteria(const SightingRecType& record, const ReportCritType& criteria,
                         int report_kind, const std::vector<int16_t>& selected_places);

// Whether `word` (already in capital letters) stands in `text` without regard
// to case.
bool ContainsKeyWord(const std::string& text, const std::string& word);

}  // namespace quillo
