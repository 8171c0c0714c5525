#pragma once
// A UiServices for benchmarks: shows nothing, answers every question Yes and
// keeps the last message for a bench that checks what a run said.
#include <string>

#include "core/ui/ui_services.h"

namespace quillo::bench {

class SilentUi : public UiServices {
 public:
  std::string last;

 protected:
  void PresentMessage(const std::string& text) override { last = text; }
  void PresentInfo(const std::string& text) override { last = text; }
  bool PresentConfirm(const std::string&, bool) override { return true; }
  void PresentAttention(const std::string&) override {}
  int PresentChoice(ChoiceSetup&) override { return 0; }
  bool PresentRetry(const std::string&) override { return false; }
  void PresentBusy(bool) override {}
  void PresentMeter(bool, int) override {}
};

}  // namespace quillo::bench
