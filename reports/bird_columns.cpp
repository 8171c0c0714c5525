/*
 * Walks the species list once and maps each positive species number to the position of its first
 * entry.
 */
#include "reports/bird_columns.h"

namespace quillo {

SpeciesColumns::SpeciesColumns(const SpeciesNode* list) : column_(32768, -1) {
  for (const SpeciesNode* node = list; node; node = node->next) {
    const int species = node->record.species_number;
    if (species <= 0 || column_[species] >= 0) continue;  // headings; later entries
    column_[species] = static_cast<int>(nodes_.size());
    nodes_.push_back(node);
  }
}

}  // namespace quillo
