#pragma once
// Shared dialogs for tests: every message is recorded, every question is
// answered from a queue. An unanswered question answers No / cancel and is
// recorded as such, so a test that forgot to script it fails on its checks.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/ui/ui_services.h"

namespace quillo::test {

class ScriptedUi : public UiServices {
 public:
  struct Shown {
    std::string kind;  // "mess", "info", "confirm", "attention", "choice", "retry"
    std::string text;
    bool no_default = false;  // confirm: opened with No as the default
  };

  std::vector<Shown> shown;
  std::deque<bool> answers;        // Confirm and AskRetry
  std::deque<int> choices;         // ShowChoice: 0-based item, -1 cancels
  std::vector<bool> busy_history;  // every PresentBusy call
  int last_percent = -1;
  bool meter_visible = false;
  int unanswered = 0;
  // Runs as each question is asked, before it is answered: a test looks at
  // what the program has (or has not yet) done at that moment.
  std::function<void(const std::string& text)> on_confirm;

  // Texts of one kind, in order.
  std::vector<std::string> Texts(const std::string& kind) const;
  std::string LastText() const { return shown.empty() ? std::string() : shown.back().text; }

 protected:
  void PresentMessage(const std::string& text) override;
  void PresentInfo(const std::string& text) override;
  bool PresentConfirm(const std::string& text, bool no_is_default) override;
  void PresentAttention(const std::string& text) override;
  int PresentChoice(ChoiceSetup& setup) override;
  bool PresentRetry(const std::string& text) override;
  void PresentBusy(bool shown) override { busy_history.push_back(shown); }
  void PresentMeter(bool visible, int percent) override;

 private:
  bool NextAnswer();
};

}  // namespace quillo::test
