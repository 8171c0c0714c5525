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
    // "mess", "info", "confirm" (ConfirmOrCancel too), "action", "attention", "choice",
    // "retry"
    std::string kind;
    std::string text;
    bool no_default = false;  // confirm: opened with No as the default
    std::string work;         // the guide's chapter of the work it belongs to
  };

  std::vector<Shown> shown;
  std::deque<bool> answers;  // Confirm and AskRetry
  // ConfirmOrCancel; when empty, the next of `answers` (Yes or No).
  std::deque<YesNoCancel> yes_no_cancel;
  std::deque<int> choices;  // ShowChoice: 0-based item, -1 cancels
  // AskAction: the index of the button pressed; when empty, the last
  // button (which starts nothing), counted as unanswered.
  std::deque<int> actions;
  // The buttons of every AskAction, in order.
  std::vector<std::vector<std::string>> action_buttons;
  std::vector<bool> busy_history;  // every PresentBusy call
  // What the busy window said each time it was put up, in order, and every
  // name it was given meanwhile ("" when the name went).
  std::vector<std::string> busy_words;
  std::vector<std::string> stage_history;
  int last_percent = -1;
  int meter_presented = 0;  // every PresentMeter call
  int pumped = 0;           // every ProcessPendingEvents call
  bool meter_visible = false;
  // Whether Cancel is pressed when long work asks: given the offer (1 for
  // the first since the start) and the question within it (from 1). Unset:
  // never. cancel_offers records every offer and withdrawal.
  std::function<bool(int offer, int poll)> cancel;
  int cancel_offer_count = 0;
  int cancel_polls = 0;
  std::vector<bool> cancel_offers;
  // Every time the busy window was told to say, or no longer say, that the
  // work cannot be stopped.
  std::vector<bool> cannot_stop_notices;
  int unanswered = 0;
  // Runs as each question is asked, before it is answered: a test looks at
  // what the program has (or has not yet) done at that moment.
  std::function<void(const std::string& text)> on_confirm;
  // Runs as each message or information is shown.
  std::function<void(const std::string& text)> on_shown;

  // Texts of one kind, in order.
  std::vector<std::string> Texts(const std::string& kind) const;
  std::string LastText() const { return shown.empty() ? std::string() : shown.back().text; }

 protected:
  void PresentMessage(const std::string& text) override;
  void PresentInfo(const std::string& text) override;
  bool PresentConfirm(const std::string& text, bool no_is_default) override;
  YesNoCancel PresentConfirmCancel(const std::string& text) override;
  int PresentAction(const std::string& text, const std::vector<std::string>& buttons) override;
  void PresentAttention(const std::string& text) override;
  int PresentChoice(ChoiceSetup& setup) override;
  bool PresentRetry(const std::string& text) override;
  void PresentBusy(bool shown) override {
    busy_history.push_back(shown);
    if (shown) busy_words.push_back(WaitStageName());
  }
  void PresentMeter(bool visible, int percent) override;
  void PumpEvents() override { ++pumped; }
  void PresentCancel(bool offered) override;
  bool PollCancel() override;
  void PresentCannotStop(bool said) override { cannot_stop_notices.push_back(said); }
  void PresentStage(const std::string& name) override { stage_history.push_back(name); }

 private:
  bool NextAnswer();
  // Records what is shown, with the work it belongs to.
  void Record(const std::string& kind, const std::string& text, bool no_default = false);
};

}  // namespace quillo::test
