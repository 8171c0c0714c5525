#pragma once
// Tables the summaries count with: a species number to its column (the
// position of its first entry in the species list), and per row (a nation, an
// area, a county) the set of species columns already counted there.
#include <cstdint>
#include <vector>

#include "core/rules/taxon_list.h"

namespace quillo {

class SpeciesColumns {
 public:
  explicit SpeciesColumns(const SpeciesNode* list);
  // -1 for a species the list does not hold.
  int Column(int species) const {
    return species >= 0 && species < static_cast<int>(column_.size()) ? column_[species] : -1;
  }
  int Count() const { return static_cast<int>(nodes_.size()); }
  const SpeciesNode* Node(int column) const { return nodes_[column]; }

 private:
  std::vector<int> column_;  // by species number
  std::vector<const SpeciesNode*> nodes_;
};

class SpeciesSets {
 public:
  SpeciesSets(size_t rows, int columns)
      : words_((static_cast<size_t>(columns) + 63) / 64), bits_(rows * words_, 0) {}
  // True when `column` was not yet in `row`'s set.
  bool Add(size_t row, int column) {
    uint64_t& word = bits_[row * words_ + static_cast<size_t>(column) / 64];
    const uint64_t bit = uint64_t{1} << (column % 64);
    if (word & bit) return false;
    word |= bit;
    return true;
  }

 private:
  size_t words_;
  std::vector<uint64_t> bits_;
};

}  // namespace quillo
