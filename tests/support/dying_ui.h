#pragma once

#include <csignal>

#include "tests/support/scripted_ui.h"

namespace quillo::test {

// The dialogs of a child that dies, as a kill would, when the busy window
// goes up once it is armed.
class DyingUi : public ScriptedUi {
 public:
  bool armed = false;

 protected:
  void PresentBusy(bool shown) override {
    if (shown && armed) ::raise(SIGKILL);
    ScriptedUi::PresentBusy(shown);
  }
};

}  // namespace quillo::test
