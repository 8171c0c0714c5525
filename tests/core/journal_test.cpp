// The Journal following sightings that a bulk change rewrote in place.
#include "core/rules/journal.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillo {
namespace {

SightingRecType Sighting(int species, int place, DateCodeType date) {
  SightingRecType record;
  record.species = static_cast<int16_t>(species);
  record.place = static_cast<int16_t>(place);
  record.date = date;
  return record;
}

struct Rewrite {
  int32_t record_number;
  SightingRecType before, after;
};

struct FollowCase {
  const char* name;
  std::vector<JournalNodeType> journal;
  std::vector<Rewrite> rewrites;
  std::vector<JournalNodeType> expected;
};

void PrintTo(const FollowCase& c, std::ostream* out) {
  *out << c.name;
}

class FollowRewritten : public ::testing::TestWithParam<FollowCase> {};

TEST_P(FollowRewritten, EntriesFollowTheirOwnSightingsOnly) {
  AppState state;
  state.Journal = GetParam().journal;
  std::vector<RewrittenSighting> rewritten;
  for (const Rewrite& r : GetParam().rewrites)
    rewritten.push_back(MakeRewrittenSighting(r.record_number, r.before, r.after));
  FollowRewrittenSightings(state, rewritten);
  EXPECT_EQ(state.Journal, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FollowRewritten,
    ::testing::Values(FollowCase{"MovedToANewPlace",
                                 {{7, 10, 1, 950312}},
                                 {{7, Sighting(10, 1, 950312), Sighting(10, 2, 950312)}},
                                 {{7, 10, 2, 950312}}},
                      // The entry no longer named the sighting before the change (its
                      // record was deleted and reused): it stays as it was.
                      FollowCase{"AnEntryLeftBehindStays",
                                 {{7, 20, 1, 950312}},
                                 {{7, Sighting(10, 1, 950312), Sighting(10, 2, 950312)}},
                                 {{7, 20, 1, 950312}}},
                      FollowCase{"OtherRecordsStay",
                                 {{3, 10, 1, 950312}, {7, 10, 1, 950312}, {9, 10, 1, 950312}},
                                 {{7, Sighting(10, 1, 950312), Sighting(12, 4, 950401)}},
                                 {{3, 10, 1, 950312}, {7, 12, 4, 950401}, {9, 10, 1, 950312}}},
                      // Given in any order of record numbers, each entry finds its own.
                      FollowCase{"ManyInAnyOrder",
                                 {{5, 10, 1, 950312}, {2, 11, 1, 950312}, {8, 12, 1, 950312}},
                                 {{8, Sighting(12, 1, 950312), Sighting(12, 3, 950312)},
                                  {2, Sighting(11, 1, 950312), Sighting(11, 3, 950312)},
                                  {5, Sighting(10, 1, 950312), Sighting(10, 3, 950312)}},
                                 {{5, 10, 3, 950312}, {2, 11, 3, 950312}, {8, 12, 3, 950312}}},
                      // One record rewritten twice in the run: the entry follows both, in
                      // the order they were made.
                      FollowCase{"RewrittenTwiceInTurn",
                                 {{7, 10, 1, 950312}},
                                 {{7, Sighting(10, 1, 950312), Sighting(10, 2, 950312)},
                                  {7, Sighting(10, 2, 950312), Sighting(10, 5, 950312)}},
                                 {{7, 10, 5, 950312}}},
                      // The same sighting entered twice holds two entries: both follow.
                      FollowCase{"TwoEntriesOfOneRecord",
                                 {{7, 10, 1, 950312}, {7, 10, 1, 950312}},
                                 {{7, Sighting(10, 1, 950312), Sighting(10, 2, 950312)}},
                                 {{7, 10, 2, 950312}, {7, 10, 2, 950312}}},
                      FollowCase{
                          "NothingRewritten", {{7, 10, 1, 950312}}, {}, {{7, 10, 1, 950312}}}),
    [](const ::testing::TestParamInfo<FollowCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillo
