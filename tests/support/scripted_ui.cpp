/*
 * Records every dialog the program presents in `shown`, tagged with the guide's work it belongs
 * to, and answers each question from the test's queues, front first. Confirm and retry questions
 * share NextAnswer, so once their queue is empty each further question counts as unanswered and
 * gets No.
 */
#include "tests/support/scripted_ui.h"

namespace quillo::test {

std::vector<std::string> ScriptedUi::Texts(const std::string& kind) const {
  std::vector<std::string> texts;
  for (const Shown& item : shown)
    if (item.kind == kind) texts.push_back(item.text);
  return texts;
}

void ScriptedUi::Record(const std::string& kind, const std::string& text, bool no_default) {
  shown.push_back({kind, text, no_default, GuideWork()});
}

bool ScriptedUi::NextAnswer() {
  if (answers.empty()) {
    ++unanswered;
    return false;
  }
  bool answer = answers.front();
  answers.pop_front();
  return answer;
}

void ScriptedUi::PresentMessage(const std::string& text) {
  Record("mess", text);
  if (on_shown) on_shown(text);
}
void ScriptedUi::PresentInfo(const std::string& text) {
  Record("info", text);
  if (on_shown) on_shown(text);
}
// Unlike messages and information, an attention notice is not passed to on_shown.
void ScriptedUi::PresentAttention(const std::string& text) {
  Record("attention", text);
}

bool ScriptedUi::PresentConfirm(const std::string& text, bool no_is_default) {
  Record("confirm", text, no_is_default);
  if (on_confirm) on_confirm(text);
  return NextAnswer();
}

YesNoCancel ScriptedUi::PresentConfirmCancel(const std::string& text) {
  Record("confirm", text);
  if (on_confirm) on_confirm(text);
  // The Yes/No/Cancel queue is used first; once it is empty, `answers` decides, so this fallback
  // never gives Cancel.
  if (yes_no_cancel.empty()) return NextAnswer() ? YesNoCancel::kYes : YesNoCancel::kNo;
  const YesNoCancel answer = yes_no_cancel.front();
  yes_no_cancel.pop_front();
  return answer;
}

int ScriptedUi::PresentAction(const std::string& text, const std::vector<std::string>& buttons) {
  shown.push_back({"action", text, false, GuideWork()});
  action_buttons.push_back(buttons);
  if (on_confirm) on_confirm(text);
  // Unscripted, the last button is pressed: three buttons give index 2.
  if (actions.empty()) {
    ++unanswered;
    return static_cast<int>(buttons.size()) - 1;
  }
  const int answer = actions.front();
  actions.pop_front();
  return answer;
}

bool ScriptedUi::PresentRetry(const std::string& text) {
  Record("retry", text);
  return NextAnswer();
}

int ScriptedUi::PresentChoice(ChoiceSetup& setup) {
  Record("choice", setup.caption);
  // Unscripted, the choice is cancelled with -1.
  if (choices.empty()) {
    ++unanswered;
    return -1;
  }
  int choice = choices.front();
  choices.pop_front();
  return choice;
}

void ScriptedUi::PresentMeter(bool visible, int percent) {
  meter_visible = visible;
  last_percent = percent;
  ++meter_presented;
}

void ScriptedUi::PresentCancel(bool offered) {
  cancel_offers.push_back(offered);
  if (offered) ++cancel_offer_count;
  // Each offer or withdrawal restarts the poll count, so the first PollCancel within an offer
  // passes poll 1.
  cancel_polls = 0;
}

bool ScriptedUi::PollCancel() {
  ++cancel_polls;
  // With `cancel` unset, long work is never cancelled.
  return cancel && cancel(cancel_offer_count, cancel_polls);
}

}  // namespace quillo::test
