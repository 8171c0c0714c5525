/*
 * Keeps the session Journal, a vector of species, place and date nodes each tagged with its
 * sighting record number, and keeps it in step with the sighting file. Appends go to the end, so
 * the vector stays in entry order. FollowRewrittenSightings is fed by bulk rewrites of sightings.
 * RenumberJournalSpecies is fed by a species renumbering. The Save and Restore pair copies the six
 * current entry fields into KeptEntry and back, so a command can change them and put them back
 * afterwards.
 */
#include "core/rules/journal.h"

#include <algorithm>

namespace quillo {

void AppendToJournal(AppState& state, int32_t record_number, const SightingRecType& record) {
  state.Journal.push_back({record_number, record.species, record.place, record.date});
}

bool IsInJournal(const AppState& state, const SightingRecType& record) {
  for (const JournalNodeType& node : state.Journal)
    if (node.species == record.species && node.place == record.place && node.date == record.date)
      return true;
  return false;
}

bool JournalNodeMatches(const JournalNodeType& node, const SightingRecType& record) {
  // A record with a nonzero link never matches, whatever its species, place and date.
  return record.link == 0 && record.species == node.species && record.place == node.place &&
         record.date == node.date;
}

RewrittenSighting MakeRewrittenSighting(int32_t record_number, const SightingRecType& before,
                                        const SightingRecType& after) {
  // The record number goes into both nodes. The equality test in FollowRewrittenSightings
  // therefore only moves a node that was made under that same number.
  return {record_number,
          {record_number, before.species, before.place, before.date},
          {record_number, after.species, after.place, after.date}};
}

void FollowRewrittenSightings(AppState& state, std::vector<RewrittenSighting> rewritten) {
  // With nothing to follow, or nothing to update, the sort is skipped.
  if (state.Journal.empty() || rewritten.empty()) return;
  // By record number, a record rewritten twice keeping its order: each entry
  // finds its own with one search instead of a walk of them all.
  auto by_number = [](const RewrittenSighting& a, const RewrittenSighting& b) {
    return a.record_number < b.record_number;
  };
  // The sort is stable, so rewrites of one record keep their given order and chain. For example, a
  // node A with rewrites A to B then B to C first becomes B, then matches B and ends as C.
  std::stable_sort(rewritten.begin(), rewritten.end(), by_number);
  for (JournalNodeType& node : state.Journal) {
    RewrittenSighting key;
    key.record_number = node.record_number;
    // Only record_number is set in the key, and the comparator reads nothing else. The range is
    // therefore exactly this node's rewrites.
    auto [first, last] = std::equal_range(rewritten.begin(), rewritten.end(), key, by_number);
    for (auto at = first; at != last; ++at)
      if (node == at->before) node = at->after;
  }
}

void RenumberJournalSpecies(AppState& state,
                            const std::unordered_map<int16_t, int16_t>& new_numbers) {
  for (JournalNodeType& node : state.Journal) {
    // A number the map lacks belongs to no live sighting: the entry was
    // already left behind by a deletion and stays so.
    if (auto found = new_numbers.find(node.species); found != new_numbers.end())
      node.species = found->second;
  }
}

void ClearJournal(AppState& state) {
  state.Journal.clear();
}

void SaveEntryState(AppState& state) {
  state.KeptEntry = {state.CurPlace, state.CurDate,   state.CurComment,
                     state.CurConts, state.CurNation, state.CurDir};
}

void RestoreEntryState(AppState& state) {
  const KeptEntryState& kept = state.KeptEntry;
  state.CurPlace = kept.place;
  state.CurDate = kept.date;
  state.CurComment = kept.comment;
  state.CurConts = kept.conts;
  state.CurNation = kept.nation;
  state.CurDir = kept.dir;
}

}  // namespace quillo
