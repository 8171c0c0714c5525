#include "core/rules/chrono_sort.h"

#include <algorithm>

#include "core/ui/ui_services.h"

namespace quillo {

int CompareChronoDates(const ChronoNode& a, const ChronoNode& b) {
  if (a.date < b.date) return -1;
  if (a.date > b.date) return 1;
  return 0;
}

void ChronoSorter::ChronoSortInput(const ChronoList& list) {
  elements_.insert(elements_.end(), list.begin(), list.end());
}

bool ChronoSorter::ChronoSortOutput(ChronoList& list, UiServices& ui) {
  std::stable_sort(
      elements_.begin(), elements_.end(),
      [](const ChronoNode& a, const ChronoNode& b) { return CompareChronoDates(a, b) < 0; });
  // The whole node moves, not only its record number, so every node's date
  // still belongs to its record afterwards.
  size_t written = std::min(elements_.size(), list.size());
  std::copy_n(elements_.begin(), written, list.begin());
  elements_.clear();
  if (written < list.size()) {
    ui.ShowMess("Failure, output, ChronoSort");
    return false;
  }
  return true;
}

bool SortChronologically(ChronoList& list, UiServices& ui) {
  ChronoSorter sorter;
  sorter.ChronoSortInput(list);
  return sorter.ChronoSortOutput(list, ui);
}

}  // namespace quillo
