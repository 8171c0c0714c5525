#pragma once
// The shared dialogs of a program worked from a script file instead of by
// hand, as the end-to-end tests start lifton and the restorer from quillo's
// menu: every text goes to a log file, every question takes the script's
// answer. The two instructions every such script knows:
//
//   answer yes|no [text]
//                    with a text: the answer to every question that begins
//                    with it; without: the next other question's answer, in
//                    order; questions left over are answered No
//   log <path>       every message and question, then the program's result,
//                    are appended to this file, one line each, in UTF-8
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/ui/ui_services.h"

namespace quillo {

struct DialogScript {
  std::deque<bool> answers;
  std::vector<std::pair<std::string, bool>> answers_by_text;
  std::filesystem::path log;
};

// Reads a script file of `program` ("converter", "restorer"): "answer" and
// "log" into `dialogs`, every other instruction (its first word and the rest
// of the line) to `own`, which refuses what it does not know. False with
// `error` naming the file and the line at fault.
bool ReadDialogScript(
    const std::filesystem::path& file, const std::string& program, DialogScript& dialogs,
    const std::function<bool(const std::string& word, const std::string& rest)>& own,
    std::string& error);

class ScriptedDialogs : public UiServices {
 public:
  explicit ScriptedDialogs(DialogScript& script) : script_(script) {}
  // One line "<kind> <text>" in the log, the text's line breaks as blanks
  // and its letters in UTF-8.
  void Log(const std::string& kind, const std::string& text);

 protected:
  void PresentMessage(const std::string& text) override { Log("mess", text); }
  void PresentInfo(const std::string& text) override { Log("info", text); }
  bool PresentConfirm(const std::string& text, bool) override;
  // Logged; answered with the last button, which starts nothing.
  int PresentAction(const std::string& text, const std::vector<std::string>& buttons) override {
    Log("action", text);
    return static_cast<int>(buttons.size()) - 1;
  }
  void PresentAttention(const std::string& text) override { Log("attention", text); }
  int PresentChoice(ChoiceSetup& setup) override;
  bool PresentRetry(const std::string& text) override;
  void PresentBusy(bool) override {}
  void PresentMeter(bool, int) override {}

 private:
  DialogScript& script_;
};

}  // namespace quillo
