#pragma once
// The chronological order of a listing's first sightings: the listing builds
// a list of nodes (record number and date), hands them to the sorter, and
// reads the record numbers back from the same list in date order.
#include <cstdint>
#include <vector>

#include "core/rules/dates.h"

namespace quillo {

class UiServices;

// One node of the listing's list. `carried` is a field the sort carries along.
struct ChronoNode {
  int32_t record_ref = 0;
  DateCodeType date = 0;
  int32_t carried = 0;
  bool operator==(const ChronoNode&) const = default;
};
// The list headed by the listing's selection head, in list order.
using ChronoList = std::vector<ChronoNode>;

// -1, 0 or 1: the dates as signed numbers, ascending; equal dates are equal.
int CompareChronoDates(const ChronoNode& a, const ChronoNode& b);

// The sorter the listing creates for one sort. Nodes with equal dates keep
// their list order.
class ChronoSorter {
 public:
  // Hands every node of `list`, in list order, to the sorter.
  void ChronoSortInput(const ChronoList& list);
  // Writes the sorted nodes into the nodes of `list` from its head on. When
  // the list has more nodes than the sorter was given, "Failure, output,
  // ChronoSort" is shown, the rest is left as it was, and the answer is false.
  bool ChronoSortOutput(ChronoList& list, UiServices& ui);

 private:
  std::vector<ChronoNode> elements_;
};

// Input then output with a fresh sorter.
bool SortChronologically(ChronoList& list, UiServices& ui);

}  // namespace quillo
