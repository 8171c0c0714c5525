/*
 * Ends the program once; a second call while ending does nothing.
 */
#include "core/ui/program_end.h"

namespace quillo {

void EndProgram(AppState& state) {
  if (state.ProgramEnding) return;
  state.ProgramEnding = true;
  state.CloseWithoutQuestions = true;
  if (state.CloseProgram) state.CloseProgram();
}

}  // namespace quillo
