/*
 * NewSightingMarker sets a species' marks for one sighting and copies them into the two inactive
 * lists. Mark sets the ABA-area and seen marks, counting only changes from unset, then sets each
 * checklist slot's bit whose area holds the sighting's place. The place check goes through the
 * in_area_ cache. The other lists' nodes are found through a per-list species index built on first
 * use. Both caches live as long as the marker, so later changes to places or lists are not seen by
 * it.
 */
#include "core/rules/new_sighting_marks.h"

#include "core/rules/geography.h"
#include "core/rules/taxon_lists.h"
#include "core/text/flag_words.h"

namespace quillo {

NewSightingMarks NewSightingMarker::Mark(SpeciesNode& node, const SightingRecType& record) {
  NewSightingMarks marks;
  MasterRecType& master = node.record;
  // The ABA mark and NASeenCount change only on the first ABA-area sighting.
  if (InSet(record.regions, kAbaArea) && master.aba_seen == 0) {
    master.aba_seen = 1;
    ++state_.NASeenCount;
    marks.first_na_seen = true;
  }
  if (master.seen_mark != '*') {
    ++state_.SeenCount;
    state_.MasterChanged = true;
    master.seen_mark = '*';
    marks.first_seen = true;
  }
  const int slots = CountChecklists(state_);
  // Slots are numbered from 1 and are capped both by the checklists in use and by the slot array.
  for (int k = 1; k <= slots && k <= kCheckSlotCount; ++k) {
    int bit = 0;
    // A slot without a bit has nothing to mark.
    if (!FirstBit(static_cast<uint16_t>(state_.CheckSlots[k].bit), bit)) continue;
    if (BitTest(master.seen_in_checklist, bit)) continue;
    if (!InArea(k, state_.CheckSlots[k].place_number, record.place, record.nation)) continue;
    BitSet(master.seen_in_checklist, bit);
    // When the slot is the invoked checklist, bit 0 is set as well.
    if (state_.CLInvoked && state_.CLBit == bit) BitSet(master.seen_in_checklist, 0);
    state_.MasterChanged = true;
  }
  // Copied on every call, even when nothing changed, so the other lists always match this node.
  PropagateMarks(master.species_number, master.seen_in_checklist, master.aba_seen);
  return marks;
}

void NewSightingMarker::PropagateMarks(int16_t species, uint16_t seen_in_checklist,
                                       uint8_t aba_seen) {
  const SpeciesList* others[2] = {nullptr, nullptr};
  switch (state_.ListMode) {
    case kWorldMode:
      others[0] = &state_.NAList, others[1] = &state_.CLList;
      break;
    case kNorthAmericaMode:
      others[0] = &state_.WorldList, others[1] = &state_.CLList;
      break;
    case kChecklistMode:
      others[0] = &state_.NAList, others[1] = &state_.WorldList;
      break;
  }
  for (const SpeciesList* list : others) {
    SpeciesNode* node = FindIn(*list, species);
    if (node == nullptr) continue;
    node->record.seen_in_checklist = seen_in_checklist;
    node->record.aba_seen = aba_seen;
    // The copies always get the seen mark, even where they lacked it before.
    node->record.seen_mark = '*';
  }
}

bool NewSightingMarker::InArea(int slot, int area, int place, const std::string& nation) {
  // The nation code decides for places whose links do not name a nation.
  const std::string code = nation.substr(0, 2);
  // The key packs the slot into bits 48 to 63, the place into bits 32 to 47, the code's length
  // into bits 16 to 23 and its two characters into the low 16 bits. The area is not part of the
  // key, so for a slot the first answer's area stands.
  const uint64_t key =
      (static_cast<uint64_t>(static_cast<uint16_t>(slot)) << 48) |
      (static_cast<uint64_t>(static_cast<uint16_t>(place)) << 32) |
      (static_cast<uint64_t>(code.size() > 0 ? static_cast<uint8_t>(code[0]) : 0) << 8) |
      (code.size() > 1 ? static_cast<uint8_t>(code[1]) : 0) |
      (static_cast<uint64_t>(code.size()) << 16);
  auto found = in_area_.find(key);
  if (found != in_area_.end()) return found->second;
  const bool answer = PlaceInArea(state_, area, place, code);
  in_area_.emplace(key, answer);
  return answer;
}

SpeciesNode* NewSightingMarker::FindIn(const SpeciesList& list, int16_t species) {
  auto [index, fresh] = lists_.try_emplace(&list);
  if (fresh) {
    for (SpeciesNode* node = list.head(); node; node = node->next)
      index->second.try_emplace(node->record.species_number, node);
  }
  auto found = index->second.find(species);
  return found == index->second.end() ? nullptr : found->second;
}

}  // namespace quillo
