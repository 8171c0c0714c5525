#pragma once
// Leaving a data set: switching to another one, closing the program with its
// reminder questions and saving the run's state, importing an older data set
// through the converter, and restructuring the sighting file, which ends the
// run.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/files/sighting_file.h"
#include "core/ui/ui_services.h"

namespace quillo {

// The Journal, the record stream and the entry state, which the recording
// of sightings keeps. Empty members mean: no Journal, no stream, nothing
// fresh, nothing to do.
struct SessionHooks {
  std::function<bool()> JournalEmpty;
  // Appends the Journal to "RUNNING JOURNAL.TXT" when its option is on.
  std::function<void()> WriteRunningJournal;
  std::function<void()> FreeJournal;
  std::function<bool()> StreamInMemory;
  std::function<void()> ClearStream;
  // False once a sighting was recorded since the data set was opened.
  std::function<bool()> NoFreshData;
  std::function<void(bool)> SetNoFreshData;
  std::function<void()> ClearFixButtons;
  // A listing is picking a species from the main list.
  std::function<bool()> ListPickMode;
  // Closes the listing window as its Quit does: its record numbers belong to
  // the sighting file about to be switched, restored, rebuilt or replaced.
  std::function<void()> CloseListing;
};

// Closes an open listing window (a no-op when none is open).
void CloseListingWindow(const SessionHooks& hooks);

bool JournalIsEmpty(const SessionHooks& hooks);
bool HasNoFreshData(const SessionHooks& hooks);

// The steps of a switch before the target is opened. True when the caller
// goes on: saves, sets state.DataSetName and DataDir to `target`, stops the
// engine and opens it. False when the current data set stays (after the
// message saying why).
bool PrepareDataSetSwitch(AppState& state, UiServices& ui, const SessionHooks& hooks,
                          const std::string& target);
// Saves the changed master checklist and places and makes `target` current.
void EnterDataSet(AppState& state, UiServices& ui, const std::string& target);

// The one closing question for the Journal and fresh-data state.
std::string CloseQuestion(bool journal_empty, bool no_fresh_data);
// The closing: true when the window may close. On Yes the stream is
// cleared, the running journal written and the session saved.
bool FormCloseQuery(AppState& state, UiServices& ui, const SessionHooks& hooks,
                    const std::function<void(OptionsRecType&)>& record_window_state);
// The changed master checklist and places, the window state and
// "ProperExit" = true (only when everything was saved), and the report page
// file removed.
void SaveSessionState(AppState& state, UiServices& ui,
                      const std::function<void(OptionsRecType&)>& record_window_state);

// The converter: beside the running program first, else in the program
// folder; empty when neither has it.
std::filesystem::path FindConverterProgram(const std::filesystem::path& program_file_folder,
                                           const std::filesystem::path& prog_dir);
// Its arguments: the program folder and the data-set folder, one each.
std::vector<std::string> ConverterArguments(const AppState& state);

// "Import Version 4/5 Data". `start` starts the program with its arguments
// without waiting and returns empty, or why it could not. True when the
// program must now close.
bool ImportVersion5Data(AppState& state, UiServices& ui, const std::filesystem::path& converter,
                        const std::function<std::string(const std::filesystem::path&,
                                                        const std::vector<std::string>&)>& start,
                        const std::function<void(OptionsRecType&)>& record_window_state);

// "Restructure Sighting File": the rebuild with its questions; the running
// journal is written before records move. True when the program must now
// end (it has been told to close).
bool RestructureSightingFile(AppState& state, UiServices& ui, SightingFile& sightings,
                             const SessionHooks& hooks,
                             const std::function<void(OptionsRecType&)>& record_window_state);

}  // namespace quillo
