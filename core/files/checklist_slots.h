#pragma once
// "CHKLIST.QLO" of the data-set folder: the 15 checklist slots, 4 bytes each.
#include "core/app_state.h"
#include "core/ui/ui_services.h"

namespace quillo {

// Loads state.CheckSlots; a missing file is created with 15 empty slots.
// A file of another length is reported and at most 15 of its slots are
// used. A used slot whose bit word is not one bit of 1..15 held by no slot
// before it is reported and left out; the slots after it move up. False
// when a missing file could not be created, or an existing one could not be
// read and the user gave up; the slots are then empty and must not be saved.
bool LoadChecklists(AppState& state, UiServices& ui);
// Writes the 15 slots; false when the user cancelled after a failure.
bool SaveChecklists(AppState& state, UiServices& ui);

std::string ChecklistsFileBytes(const CheckSlotsType& slots);
// Writes `slots` as "CHKLIST.QLO" into `folder` (a new data set).
bool WriteChecklistsFile(const std::filesystem::path& folder, const CheckSlotsType& slots,
                         std::string* error);

}  // namespace quillo
