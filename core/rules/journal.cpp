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
