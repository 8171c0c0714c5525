#pragma once
// The test every report generator applies to each sighting record it reads.
#include <string>
#include <vector>

#include "core/files/sighting_record.h"
#include "core/rules/attributes.h"

namespace quillo {

// The fields of the report criteria that the record test reads.
struct ReportCritType {
  bool place_set = false;
  bool nation_set = false;  // the place criterion is a nation: match the code
  bool region_set = false;  // the place criterion is a region of the region set
  uint8_t region_code = 0;  // 0..11, see RecordMeetsCriteria
  std::string nation_code;  // two letters
  bool attributes_set = false;
  AttributeCodeList attributes;
  int16_t attribute_count = 0;
  bool key_word_set = false;
  std::string key_word;  // in capital letters
};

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
