#include "core/rules/journal.h"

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
  return record.link == 0 && record.species == node.species && record.place == node.place &&
         record.date == node.date;
}

void FollowRewrittenSighting(AppState& state, int32_t record_number, const SightingRecType& before,
                             const SightingRecType& after) {
  for (JournalNodeType& node : state.Journal) {
    if (node.record_number != record_number || !JournalNodeMatches(node, before)) continue;
    node.species = after.species;
    node.place = after.place;
    node.date = after.date;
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
