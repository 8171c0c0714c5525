#pragma once
// What a listing hands to the eBird export: its records and the place and
// dates of its criteria. The listing window keeps its last one in the state
// (the main list's Ctrl+F7 exports it again) and calls the export through
// an EBirdExportCall that the main window fills.
#include <cstdint>
#include <functional>
#include <vector>

#include "core/rules/dates.h"

class QWidget;

namespace quillo {

struct AppState;
class UiServices;

struct EBirdListingType {
  std::vector<int32_t> records;  // sighting record numbers, in list order
  int16_t place_number = 0;      // the criteria place; 0 = none
  DateCodeType date_from = 0;    // the criteria dates; 0 = all dates
  DateCodeType date_to = 0;
};

// Shows the "eBird Export Manager" modally for a listing.
using EBirdExportCall =
    std::function<void(AppState&, UiServices&, const EBirdListingType&, QWidget* parent)>;

}  // namespace quillo
