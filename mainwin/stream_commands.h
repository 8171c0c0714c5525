#pragma once
// The File menu's record stream commands that need no file: start, suspend
// and clear, and which of the stream items can run now.
#include "core/app_state.h"
#include "core/ui/ui_services.h"

namespace quillo {

// "(Re)Start Sighting Record Stream": each new sighting is appended from now
// on, and the stream remembers this data set as its source.
void StartRecordStream(AppState& state, UiServices& ui);
// "Suspend Sighting Record Stream": appending stops; the records stay.
void SuspendRecordStream(AppState& state, UiServices& ui);
// "Clear Sighting Record Stream": asked with No as the default.
void ClearRecordStream(AppState& state, UiServices& ui);

// What the stream submenu offers in the stream's present state.
struct StreamItemStates {
  bool start = true;
  bool suspend = false;
  // Clearing, viewing, writing and importing want records to work on.
  bool has_records = false;
};
StreamItemStates StreamItems(const AppState& state);

}  // namespace quillo
