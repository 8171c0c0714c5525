#pragma once
// The marks a new sighting sets on its species: seen, seen in the ABA area,
// seen in each checklist whose place holds the sighting's place, and the
// copies of those marks in the species lists not active. Entry, Initialize
// and the stream import all go through here, so a record gets the same marks
// however it arrived.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "core/app_state.h"
#include "core/files/sighting_record.h"

namespace quillo {

struct NewSightingMarks {
  bool first_seen = false;     // the species had no seen mark before
  bool first_na_seen = false;  // the ABA-area mark was set now
};

// One marker serves one record (entry) or a whole run of records (an
// import): the lookups it builds are kept for the run, so a long import asks
// PlaceInArea once per checklist slot, place and nation code, and finds the
// other lists' nodes through an index. The species lists must not change
// while a marker lives.
class NewSightingMarker {
 public:
  explicit NewSightingMarker(AppState& state) : state_(state) {}

  // Sets the marks of `node` for `record`, copies them into the other lists
  // and sets MasterChanged where a mark changed. Counts are the caller's
  // (RefreshCounts), except SeenCount and NASeenCount, kept as they go.
  NewSightingMarks Mark(SpeciesNode& node, const SightingRecType& record);
  // The species' seen mark and its two words into the lists not active.
  void PropagateMarks(int16_t species, uint16_t seen_in_checklist, uint8_t aba_seen);

 private:
  bool InArea(int slot, int area, int place, const std::string& nation);
  SpeciesNode* FindIn(const SpeciesList& list, int16_t species);

  AppState& state_;
  std::unordered_map<uint64_t, bool> in_area_;
  std::unordered_map<const SpeciesList*, std::unordered_map<int16_t, SpeciesNode*>> lists_;
};

}  // namespace quillo
