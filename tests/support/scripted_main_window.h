#pragma once
// The end of a test of the main window over the scripted dialogs (the real
// dialogs have CloseOverRealDialogs).
#include <memory>

#include "engine/isam.h"
#include "mainwin/main_window.h"
#include "tests/support/scripted_ui.h"

namespace quillo::test {

// Closes the window, when there is one, as the user leaves the program (Yes
// to the question on the way out), and stops the engine so that the next
// test starts without the improper-exit notices.
inline void CloseMainWindow(std::unique_ptr<TQloMain>& window, ScriptedUi& ui) {
  if (window) {
    ui.answers = {true};
    window->close();
    window.reset();
  }
  engine::IsamStop();
}

}  // namespace quillo::test
