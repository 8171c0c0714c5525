#pragma once
// The converter's window operated from a script file instead of by hand, so
// that a test can start lifton exactly as quillo does (program and data-set
// folders as its arguments) and still work its window. The environment
// variable QUILLO_LIFTON_SCRIPT names the file; one instruction a line:
//
//   folder <path>    what the folder dialog answers (once; then Cancel)
//   quantities       tick "convert the comment numbers" in the distribution window
//   remove           tick "remove them from the comments" as well
//   answer ..., log ...
//                    the answers and the log of core/ui/scripted_dialogs.h
//
// The window is shown as usual; Start is clicked, the distribution window's
// boxes are ticked and Continue clicked, and once the run ends Quit (or Done)
// is clicked, which ends the program.
#include <filesystem>
#include <optional>
#include <string>

#include "core/ui/scripted_dialogs.h"
#include "tools/lifton/lifton_session.h"

namespace quillo::lifton {

class TConvert6Form;

inline constexpr char kScriptVariable[] = "QUILLO_LIFTON_SCRIPT";

struct LiftonScript : DialogScript {
  std::optional<std::filesystem::path> folder;
  bool quantities = false;
  bool remove = false;
};

// Reads the script; false with `error` naming the file and line at fault.
bool ReadLiftonScript(const std::filesystem::path& file, LiftonScript& script, std::string& error);

// The word the log gives a run's result: done, cancelled, failed, unfinished.
std::string ResultName(SessionResult result);

// The shared dialogs of a scripted run: each text goes to the log, each
// question takes the script's next answer.
using ScriptedLiftonUi = ScriptedDialogs;

// Operates `window` once the event loop runs, as the script says; the
// program ends when the run is over.
void DriveConvertWindow(TConvert6Form& window, LiftonScript& script, ScriptedLiftonUi& ui);

}  // namespace quillo::lifton
