#pragma once
// The shared dialogs for a program without windows: every message is kept
// for the caller to report, every question is answered No, and a failed
// step is not retried.
#include <string>
#include <vector>

#include "core/ui/ui_services.h"

namespace quillo::data {

class CollectingUi : public UiServices {
 public:
  std::vector<std::string> messages;

  // The messages joined, for an error text.
  std::string Joined() const;

 protected:
  void PresentMessage(const std::string& text) override { messages.push_back(text); }
  void PresentInfo(const std::string& text) override { messages.push_back(text); }
  bool PresentConfirm(const std::string& text, bool) override {
    messages.push_back(text);
    return false;
  }
  void PresentAttention(const std::string& text) override { messages.push_back(text); }
  int PresentChoice(ChoiceSetup&) override { return -1; }
  bool PresentRetry(const std::string& text) override {
    messages.push_back(text);
    return false;
  }
  void PresentBusy(bool) override {}
  void PresentMeter(bool, int) override {}
};

}  // namespace quillo::data
