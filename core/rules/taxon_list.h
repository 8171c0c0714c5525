#pragma once
// A doubly linked list of master-checklist entries. Three exist: the World
// list (every record of the file), the North America list (copies of the
// ABA-area records) and the invoked checklist's list. Windows and scans hold
// node pointers (first row shown, cursor), so nodes never move in memory.
#include <cstdint>

#include "core/files/master_record.h"

namespace quillo {

struct SpeciesNode {
  SpeciesNode* prev = nullptr;
  MasterRecType record;
  int16_t line_number = 0;  // position in its list, for the main scroll bar
  SpeciesNode* next = nullptr;
};

class SpeciesList {
 public:
  SpeciesList() = default;
  ~SpeciesList() { Clear(); }
  SpeciesList(const SpeciesList&) = delete;
  SpeciesList& operator=(const SpeciesList&) = delete;
  SpeciesList(SpeciesList&& other) noexcept { *this = std::move(other); }
  SpeciesList& operator=(SpeciesList&& other) noexcept;

  SpeciesNode* head() const { return head_; }
  SpeciesNode* tail() const { return tail_; }
  int size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Changes with every node added or removed (unique over all lists), so a
  // table of node pointers kept elsewhere knows when to rebuild.
  uint64_t version() const { return version_; }

  SpeciesNode* Append(const MasterRecType& record, int16_t line_number);
  // Inserts after `node`, or at the head when `node` is null.
  SpeciesNode* InsertAfter(SpeciesNode* node, const MasterRecType& record);
  void Remove(SpeciesNode* node);
  void Clear();

 private:
  SpeciesNode* head_ = nullptr;
  SpeciesNode* tail_ = nullptr;
  int size_ = 0;
  uint64_t version_ = 0;
  void Changed();
};

}  // namespace quillo
