#pragma once
// What the converter's Start button does, apart from its window: the folder
// choice with its checks, the pre-scan and the quantity choice, the question
// before replacing sightings, then the staged build and the swap. The window
// gives the folder dialog, the distribution window and the progress display
// as callbacks, so tests and the headless run drive the same steps.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/files/data_set_lift.h"
#include "tools/lifton/data_set_lift_run.h"

namespace quillo {
class UiServices;
}

namespace quillo::lifton {

struct QuantityChoice {
  QuantityOptions options;
  bool cancelled = false;
};

struct SessionHooks {
  // The folder dialog: a folder, or nothing when cancelled.
  std::function<std::optional<std::filesystem::path>()> choose_folder;
  // The distribution window.
  std::function<QuantityChoice(const QuantityCounts&)> ask_quantities;
  // Shows the options once they are known (the two labels of the window).
  std::function<void(const QuantityOptions&)> show_options;
  // The running count while the sighting file is built.
  LiftProgress progress;
  // Called after each staged file and move (the crash test stops there).
  std::function<void()> after_step;
};

enum class SessionResult {
  kDone,       // the data set now holds the converted data
  kCancelled,  // the user stopped before anything was written
  kFailed,     // stopped with a message; the data set is as it was
  kUnfinished  // the swap stopped; the next start of quillo or lifton completes it
};

// The program's start checks: the two folders given. A message and false
// when the program must end.
bool CheckArguments(UiServices& ui, const std::string& program_folder,
                    const std::string& data_set_folder);

// Everything after Start was pressed, for the data set `data_dir`.
SessionResult RunConversion(UiServices& ui, const std::filesystem::path& program_dir,
                            const std::filesystem::path& data_dir, const SessionHooks& hooks);

// The question before the data set's sightings are replaced: which data set,
// by what, and where the replaced files are kept.
std::string OverwriteQuestion(const std::filesystem::path& data_dir,
                              const std::filesystem::path& old_dir);

// The checks of a chosen folder: empty when it can be converted, else the
// messages to show before asking again.
std::vector<std::string> FolderRefusal(const std::filesystem::path& folder,
                                       const std::filesystem::path& data_dir);

}  // namespace quillo::lifton
