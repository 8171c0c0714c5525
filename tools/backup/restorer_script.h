#pragma once
// The restorer's window operated from a script file instead of by hand, so
// that a test can start the restorer exactly as quillo does (the data-set
// folder its one argument) and still work its window. The environment
// variable QUILLO_RESTORER_SCRIPT names the file; one instruction a line:
//
//   to <folder>      the folder selected in the tree to restore into (without
//                    it, the folder the program was started on)
//   source <path>    the backup file chosen with button 2
//   stop <step> <n>  the restorer dies, as a kill would, when its restore
//                    reaches count <n> of <step> (the steps of
//                    RestoreOptions::cut: extracting, recorded, moving)
//   answer ..., log ...
//                    the answers and the log of core/ui/scripted_dialogs.h;
//                    the log ends in "result restored" or "result not
//                    restored", or in "result refused" when the folder was
//                    open in another program
//
// The window is shown as usual; the folder and the source are chosen, button
// 3 clicked, and then "Done", which ends the program.
#include <filesystem>
#include <string>

#include "core/ui/scripted_dialogs.h"

namespace quillo {

class TUnZipper;

inline constexpr char kRestorerScriptVariable[] = "QUILLO_RESTORER_SCRIPT";

struct RestorerScript : DialogScript {
  std::filesystem::path to;
  std::filesystem::path source;
  std::string stop_step;
  size_t stop_count = 0;
};

// Reads the script; false with `error` naming the file and line at fault.
bool ReadRestorerScript(const std::filesystem::path& file, RestorerScript& script,
                        std::string& error);

// Operates `window` once the event loop runs, as the script says; the
// program ends when the restore is over.
void DriveRestorerWindow(TUnZipper& window, RestorerScript& script, ScriptedDialogs& ui);

}  // namespace quillo
