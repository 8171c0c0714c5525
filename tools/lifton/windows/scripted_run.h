#pragma once
// The converter's window operated from a script file instead of by hand, so
// that a test can start lifton exactly as quillo does (program and data-set
// folders as its arguments) and still work its window. The environment
// variable QUILLO_LIFTON_SCRIPT names the file; one instruction a line:
//
//   folder <path>    what the folder dialog answers (once; then Cancel)
//   quantities       tick "convert the comment numbers" in the distribution window
//   remove           tick "remove them from the comments" as well
//   answer yes|no [text]
//                    with a text: the answer to every question that begins
//                    with it; without: the next other question's answer, in
//                    order; questions left over are answered No
//   log <path>       every message and question, then "result <name>", are
//                    appended to this file
//
// The window is shown as usual; Start is clicked, the distribution window's
// boxes are ticked and Continue clicked, and once the run ends Quit (or Done)
// is clicked, which ends the program.
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/ui/ui_services.h"
#include "tools/lifton/lifton_session.h"

namespace quillo::lifton {

class TConvert6Form;

inline constexpr char kScriptVariable[] = "QUILLO_LIFTON_SCRIPT";

struct LiftonScript {
  std::optional<std::filesystem::path> folder;
  bool quantities = false;
  bool remove = false;
  std::deque<bool> answers;
  std::vector<std::pair<std::string, bool>> answers_by_text;
  std::filesystem::path log;
};

// Reads the script; false with `error` naming the file and line at fault.
bool ReadLiftonScript(const std::filesystem::path& file, LiftonScript& script, std::string& error);

// The word the log gives a run's result: done, cancelled, failed, unfinished.
std::string ResultName(SessionResult result);

// The shared dialogs of a scripted run: each text goes to the log, each
// question takes the script's next answer.
class ScriptedLiftonUi : public UiServices {
 public:
  explicit ScriptedLiftonUi(LiftonScript& script) : script_(script) {}
  void Log(const std::string& kind, const std::string& text);

 protected:
  void PresentMessage(const std::string& text) override { Log("mess", text); }
  void PresentInfo(const std::string& text) override { Log("info", text); }
  bool PresentConfirm(const std::string& text, bool) override;
  void PresentAttention(const std::string& text) override { Log("attention", text); }
  int PresentChoice(ChoiceSetup& setup) override;
  bool PresentRetry(const std::string& text) override;
  void PresentBusy(bool) override {}
  void PresentMeter(bool, int) override {}

 private:
  LiftonScript& script_;
};

// Operates `window` once the event loop runs, as the script says; the
// program ends when the run is over.
void DriveConvertWindow(TConvert6Form& window, LiftonScript& script, ScriptedLiftonUi& ui);

}  // namespace quillo::lifton
