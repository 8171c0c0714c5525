#include "core/rules/record_criteria.h"

#include <algorithm>
#include <functional>

#include "core/text/cp1252.h"

namespace quillo {

bool ContainsKeyWord(const std::string& text, const std::string& word) {
  if (word.empty()) return true;
  const std::string upper = UpperCp1252(text);
  return std::search(upper.begin(), upper.end(),
                     std::boyer_moore_horspool_searcher(word.begin(), word.end())) != upper.end();
}

bool RecordMeetsCriteria(const SightingRecType& record, const ReportCritType& criteria,
                         int report_kind, const std::vector<int16_t>& selected_places) {
  if (criteria.attributes_set &&
      !MatchAttributes(criteria.attributes, criteria.attribute_count, record.comment))
    return false;
  if (criteria.key_word_set &&
      !ContainsKeyWord((" " + record.comment + " ").substr(0, 82), UpperCp1252(criteria.key_word)))
    return false;
  if (!criteria.place_set) return true;
  if (report_kind == kStateSummaryKind || report_kind == kCountySummaryKind) return true;
  if (criteria.region_set) {
    // Region code of the criteria dialog -> region of the record's set.
    static const int kRegionOfCode[11] = {kAbaArea,  kAsia,       kCanada, kCentralAmerica,
                                          kWestPal,  kLower48,    kMexico, kOceanic,
                                          kUsStates, kWestIndies, kAouArea};
    if (criteria.region_code > 10) return false;
    return InSet(record.regions, kRegionOfCode[criteria.region_code]);
  }
  if (criteria.nation_set) return record.nation == criteria.nation_code.substr(0, 2);
  return std::find(selected_places.begin(), selected_places.end(), record.place) !=
         selected_places.end();
}

}  // namespace quillo
