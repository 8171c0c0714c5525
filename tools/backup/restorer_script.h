#pragma once
// The restorer's window operated from a script file instead of by hand, so
// that a test can start the restorer exactly as quillo does (the data-set
// folder its one argument) and still work its window. The environment
// variable QUILLO_RESTORER_SCRIPT names the file; one instruction a line:
//
//   source <path>    the backup file chosen with button 2
//   answer yes|no    the next question's answer, in order; questions left
//                    over are answered No
//   log <path>       every message and question, then "result restored" or
//                    "result not restored", are appended to this file
//
// The window is shown as usual; the source is chosen, button 3 clicked, and
// then "Done", which ends the program.
#include <deque>
#include <filesystem>
#include <string>

#include "core/ui/ui_services.h"

namespace quillo {

class TUnZipper;

inline constexpr char kRestorerScriptVariable[] = "QUILLO_RESTORER_SCRIPT";

struct RestorerScript {
  std::filesystem::path source;
  std::deque<bool> answers;
  std::filesystem::path log;
};

// Reads the script; false with `error` naming the file and line at fault.
bool ReadRestorerScript(const std::filesystem::path& file, RestorerScript& script,
                        std::string& error);

// The shared dialogs of a scripted run: each text goes to the log, each
// question takes the script's next answer.
class ScriptedRestorerUi : public UiServices {
 public:
  explicit ScriptedRestorerUi(RestorerScript& script) : script_(script) {}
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
  RestorerScript& script_;
};

// Operates `window` once the event loop runs, as the script says; the
// program ends when the restore is over.
void DriveRestorerWindow(TUnZipper& window, RestorerScript& script, ScriptedRestorerUi& ui);

}  // namespace quillo
