/*
 * Turns the stream's Streaming flag on and off with a message that depends on whether the stream
 * already holds records, clears the stream only after a confirmation, and reads the same flag and
 * records to tell the submenu which items can run.
 */
#include "mainwin/stream_commands.h"

#include "core/rules/stream_list.h"

namespace quillo {

void StartRecordStream(AppState& state, UiServices& ui) {
  state.Stream.Streaming = true;
  ui.ShowMess(state.Stream.records.empty() ? "Starting a new Sighting Record Stream."
                                           : "Appending to existing Sighting Record Stream.");
  // substr keeps at most the first eight characters of the data set's name, and the whole name
  // when it is shorter.
  state.Stream.StreamSource = state.DataSetName.substr(0, 8);
}

void SuspendRecordStream(AppState& state, UiServices& ui) {
  state.Stream.Streaming = false;
  ui.ShowMess(state.Stream.records.empty() ? "Stream was empty - entry suspended."
                                           : "Sighting Record Stream entry suspended.");
}

void ClearRecordStream(AppState& state, UiServices& ui) {
  ui.ConfirmNoDefault = true;
  if (ui.Confirm("OK to CLEAR the current Sighting Record Stream?"))
    ClearStream(state);
  else
    ui.ShowMess("Stream NOT cleared.");
}

StreamItemStates StreamItems(const AppState& state) {
  StreamItemStates items;
  // Start and suspend are always opposite: exactly one of them is offered.
  items.start = !state.Stream.Streaming;
  items.suspend = state.Stream.Streaming;
  items.has_records = !state.Stream.records.empty();
  return items;
}

}  // namespace quillo
