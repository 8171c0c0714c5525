/*
 * Converts report criteria to and from a fixed-size byte block and tests a sighting against them.
 * PackReportCrit and UnpackReportCrit share one offset layout, so an offset changed in one must
 * change in the other. UnpackOldReportCrit widens the older, shorter block, whose two names hold
 * 18 characters instead of 30, into the current layout and then unpacks that. RecordMeetsCriteria
 * applies the attribute and key-word filters first, then one place filter: a region, a nation code
 * or a list of place numbers.
 */
#include "core/rules/record_criteria.h"

#include <algorithm>
#include <functional>

#include "core/text/bytes.h"
#include "core/text/cp1252.h"

namespace quillo {

void PackReportCrit(const ReportCritType& c, uint8_t* out) {
  // Zeroed first, so any byte that no field writes reads back as 0.
  std::fill(out, out + kReportCritSize, uint8_t{0});
  out[0] = c.place_set;
  PutI16(out + 1, c.place_number);
  PutShortString(out + 3, 30, c.place_name);
  out[34] = c.zlist;
  out[35] = c.nation_set;
  out[36] = c.region_set;
  out[37] = c.region_code;
  PutShortString(out + 38, 2, c.nation_code);
  out[41] = c.date_set;
  PutI32(out + 42, c.start);
  PutShortString(out + 46, 10, c.start_text);
  PutI32(out + 57, c.end);
  PutShortString(out + 61, 10, c.end_text);
  PutI32(out + 72, c.start_year_index);
  PutI32(out + 76, c.end_year_index);
  PutI32(out + 80, c.start_month_day);
  PutI32(out + 84, c.end_month_day);
  out[88] = c.attributes_set;
  std::copy(c.attributes.chars.begin(), c.attributes.chars.end(), out + 89);
  PutI16(out + 101, c.attribute_count);
  out[103] = c.key_word_set;
  PutShortString(out + 104, 30, c.key_word);
  out[135] = c.checklist_set;
  PutU16(out + 136, c.checklist_bit);
  PutShortString(out + 138, 30, c.checklist_name);
  // Byte 169 is written as 0 and UnpackReportCrit never reads it.
  out[169] = 0;
  out[170] = c.seasonal;
  out[171] = c.season_wraps;
  out[172] = c.incidents;
}

ReportCritType UnpackReportCrit(const uint8_t* in) {
  ReportCritType c;
  c.place_set = in[0] != 0;
  c.place_number = GetI16(in + 1);
  c.place_name = GetShortString(in + 3, 30);
  c.zlist = in[34] != 0;
  c.nation_set = in[35] != 0;
  c.region_set = in[36] != 0;
  // A stored code above 11 becomes 11, which RecordMeetsCriteria rejects as a region.
  c.region_code = std::min<uint8_t>(in[37], 11);
  c.nation_code = GetShortString(in + 38, 2);
  c.date_set = in[41] != 0;
  c.start = GetI32(in + 42);
  c.start_text = GetShortString(in + 46, 10);
  c.end = GetI32(in + 57);
  c.end_text = GetShortString(in + 61, 10);
  c.start_year_index = GetI32(in + 72);
  c.end_year_index = GetI32(in + 76);
  c.start_month_day = GetI32(in + 80);
  c.end_month_day = GetI32(in + 84);
  c.attributes_set = in[88] != 0;
  std::copy(in + 89, in + 101, c.attributes.chars.begin());
  // Clamped to 0..6 so that a damaged count cannot go outside that range.
  c.attribute_count = std::clamp<int16_t>(GetI16(in + 101), 0, 6);
  c.key_word_set = in[103] != 0;
  c.key_word = GetShortString(in + 104, 30);
  c.checklist_set = in[135] != 0;
  c.checklist_bit = GetU16(in + 136);
  c.checklist_name = GetShortString(in + 138, 30);
  c.seasonal = in[170] != 0;
  c.season_wraps = in[171] != 0;
  c.incidents = in[172] != 0;
  return c;
}

ReportCritType UnpackOldReportCrit(const uint8_t* in) {
  // The current block's fields, 12 bytes back after the first place name
  // and 24 after the second.
  uint8_t block[kReportCritSize] = {};
  // place_set and place_number sit at bytes 0..2 in both layouts.
  std::copy(in, in + 3, block);
  PutShortString(block + 3, 30, GetShortString(in + 3, 18));
  // The 104 bytes from zlist through checklist_bit move from offset 22 to 34, 12 bytes later,
  // because the first name field grew from 18 to 30 characters.
  std::copy(in + 22, in + 126, block + 34);
  PutShortString(block + 138, 30, GetShortString(in + 126, 18));
  // Everything after the second name lands 24 bytes later, at 169 onward.
  std::copy(in + 145, in + kOldReportCritSize, block + 169);
  // The old block is exactly 24 bytes shorter, so the last copy ends exactly at the end of the new
  // block.
  static_assert(kOldReportCritSize + 24 == kReportCritSize);
  return UnpackReportCrit(block);
}

bool ContainsKeyWord(const std::string& text, const std::string& word) {
  // An empty word matches any text.
  if (word.empty()) return true;
  // Only the text is upper-cased here; the caller must pass the word already upper-cased, as
  // RecordMeetsCriteria does.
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
  // With no place criterion, the record passes once the attribute and key-word tests are met.
  if (!criteria.place_set) return true;
  if (report_kind == kStateSummaryKind || report_kind == kCountySummaryKind) return true;
  if (criteria.region_set) {
    // Region code of the criteria dialog -> region of the record's set.
    static const int kRegionOfCode[11] = {kAbaArea,  kAsia,       kCanada, kCentralAmerica,
                                          kWestPal,  kLower48,    kMexico, kOceanic,
                                          kUsStates, kWestIndies, kAouArea};
    // The clamped code 11 has no region in the table and fails.
    if (criteria.region_code > 10) return false;
    return InSet(record.regions, kRegionOfCode[criteria.region_code]);
  }
  // Only the first two characters of the criteria's code are compared with the record's nation.
  if (criteria.nation_set) return record.nation == criteria.nation_code.substr(0, 2);
  return std::find(selected_places.begin(), selected_places.end(), record.place) !=
         selected_places.end();
}

}  // namespace quillo
