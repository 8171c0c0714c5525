#pragma once
// Work on a data set that a program began and that must be finished or undone
// before the data set is opened. Each kind of work leaves a marker file in
// the data-set folder while it runs; the step below looks for every known
// marker and lets that kind's resolver roll the work back or forward. Both
// quillo (before places and master are loaded) and the programs that leave
// markers run it when they start on a data set.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quillo {

class UiServices;

struct PendingOperation {
  std::string marker;  // the file name in the data-set folder
  // Finishes or undoes the work; false after a message naming what failed.
  // What was done goes to `notice` (empty when there is nothing to tell).
  std::function<bool(const std::filesystem::path& data_dir, UiServices& ui, std::string& notice)>
      resolve;
};

// The registered kinds, in the order they are resolved. The converter's and
// the import's (import_run.h) are always there.
std::vector<PendingOperation>& PendingOperations();
void RegisterPendingOperation(PendingOperation operation);

// What is said of a data set another program holds, naming that program: a
// restore under way, the converter, the restorer about to restore it or with
// it open, quillo, the archiver backing it up. `what_then` says what the
// user may do once that program has finished with it ("Open it again").
std::string DataSetHeldText(const std::filesystem::path& data_dir, const std::string& what_then);

// Refuses a data set that the converter or the restorer is working on
// (message, false), then
// resolves every marker found. False when the data set must not be opened.
// What was done goes to `notices`, or is shown when it is null.
bool ResolvePendingOperations(const std::filesystem::path& data_dir, UiServices& ui,
                              std::vector<std::string>* notices = nullptr);
// The markers only, for a program that holds the data set's lock itself.
bool ResolvePendingMarkers(const std::filesystem::path& data_dir, UiServices& ui,
                           std::vector<std::string>* notices = nullptr);

// A registered kind of work, or a restore, was under way in `folder` when
// its program stopped: its marker or the restore's staging folder is there.
// Until it is finished or undone the folder may lack the files that make it
// a data set, so the search for data sets counts it too.
bool WorkUnderWay(const std::filesystem::path& folder);

}  // namespace quillo
