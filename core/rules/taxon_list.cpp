/*
 * Maintains the doubly linked SpeciesList: each node is allocated on its own and only its links
 * change, so pointers held elsewhere stay valid until that node is removed or the list is cleared.
 * Every insertion, removal, clear and move ends in Changed, which gives the list a new version.
 */
#include "core/rules/taxon_list.h"

#include <atomic>
#include <utility>

namespace quillo {

void SpeciesList::Changed() {
  // One counter serves every list, so each change anywhere gets a version no list has had before.
  static std::atomic<uint64_t> changes{0};
  version_ = ++changes;
}

SpeciesList& SpeciesList::operator=(SpeciesList&& other) noexcept {
  if (this != &other) {
    // This list's own nodes are freed before it takes over other's chain; other is left empty, and
    // both get new versions so tables over either rebuild.
    Clear();
    head_ = std::exchange(other.head_, nullptr);
    tail_ = std::exchange(other.tail_, nullptr);
    size_ = std::exchange(other.size_, 0);
    Changed();
    other.Changed();
  }
  return *this;
}

SpeciesNode* SpeciesList::Append(const MasterRecType& record, int16_t line_number) {
  SpeciesNode* node = InsertAfter(tail_, record);
  node->line_number = line_number;
  return node;
}

SpeciesNode* SpeciesList::InsertAfter(SpeciesNode* node, const MasterRecType& record) {
  auto* fresh = new SpeciesNode;
  fresh->record = record;
  fresh->prev = node;
  // With a null `node` the new node goes before the old head, or becomes the only node of an empty
  // list.
  fresh->next = node ? node->next : head_;
  if (fresh->next) {
    fresh->next->prev = fresh;
  } else {
    tail_ = fresh;
  }
  if (node) {
    node->next = fresh;
  } else {
    head_ = fresh;
  }
  ++size_;
  Changed();
  return fresh;
}

void SpeciesList::Remove(SpeciesNode* node) {
  if (!node) return;
  if (node->prev) {
    node->prev->next = node->next;
  } else {
    head_ = node->next;
  }
  if (node->next) {
    node->next->prev = node->prev;
  } else {
    tail_ = node->prev;
  }
  delete node;
  --size_;
  Changed();
}

void SpeciesList::Clear() {
  SpeciesNode* node = head_;
  while (node) {
    SpeciesNode* next = node->next;
    delete node;
    node = next;
  }
  head_ = tail_ = nullptr;
  size_ = 0;
  Changed();
}

}  // namespace quillo
