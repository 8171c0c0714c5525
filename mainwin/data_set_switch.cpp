#include "mainwin/data_set_switch.h"

#include <system_error>

#include "core/files/master_file.h"
#include "core/files/options.h"
#include "core/files/places_file.h"
#include "core/files/sighting_start.h"
#include "core/io/companion_programs.h"
#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/rules/seen_marks.h"
#include "core/text/path_text.h"
#include "core/ui/program_end.h"
#include "core/ui/wait_stop.h"
#include "exchange/message_path.h"

namespace quillo {

namespace fs = std::filesystem;

namespace {
// The menu item that starts the converter again.
constexpr char kImportCommand[] = "File > Import Version 4/5 Data";
}  // namespace

bool JournalIsEmpty(const SessionHooks& hooks) {
  return !hooks.JournalEmpty || hooks.JournalEmpty();
}

bool HasNoFreshData(const SessionHooks& hooks) {
  return !hooks.NoFreshData || hooks.NoFreshData();
}

void CloseListingWindow(const SessionHooks& hooks) {
  if (hooks.CloseListing) hooks.CloseListing();
}

bool PrepareDataSetSwitch(AppState& state, UiServices& ui, const SessionHooks& hooks,
                          const std::string& target) {
  if ((hooks.ListPickMode && hooks.ListPickMode()) || state.CLMarking) return false;
  // The questions before a switch are told where the guide tells switching.
  GuideWorkScope work(ui, "data-sets");
  // Checked first, so a switch that cannot happen leaves the Journal alone.
  const fs::path folder = state.ProgDir / target;
  if (target.empty() || !FindFileNoCase(folder, file_names::kMaster) ||
      !FindFileNoCase(folder, file_names::kPlaces)) {
    ui.ShowMess("No valid data set exists here.");
    return false;
  }
  // The listing's record numbers belong to the file being left.
  CloseListingWindow(hooks);
  // No goes on with the switch; Yes stays and says so; Esc (Cancel) leaves
  // everything as it was, the switch included.
  auto go_on = [&](const std::string& question) {
    const YesNoCancel answer = ui.ConfirmOrCancel(question);
    if (answer == YesNoCancel::kYes) ui.ShowMess("STAYING in " + state.DataSetName);
    return answer == YesNoCancel::kNo;
  };
  if (!JournalIsEmpty(hooks)) {
    if (!go_on("There is a Journal for this data set.\n\rWould you like to stay here so you can "
               "print it first?"))
      return false;
    if (hooks.WriteRunningJournal) hooks.WriteRunningJournal();
    if (hooks.FreeJournal) hooks.FreeJournal();
  }
  if (!HasNoFreshData(hooks) &&
      !go_on("You may have fresh data in the current data set.\n\rWould you like to stay here "
             "so you can back it up first?"))
    return false;
  if (hooks.ClearFixButtons) hooks.ClearFixButtons();
  if (hooks.SetNoFreshData) hooks.SetNoFreshData(true);
  return true;
}

void EnterDataSet(AppState& state, UiServices& ui, const std::string& target) {
  state.MasterDirty = true;
  if (state.MasterChanged) SaveMaster(state, ui);
  if (state.PlacesChanged) SavePlaces(state, ui);
  state.MasterChanged = state.PlacesChanged = state.MasterDirty = false;
  state.DataSetName = target;
  state.DataDir = state.ProgDir / target;
  // Every record file of the old data set is closed.
  engine::IsamStop();
}

std::string CloseQuestion(bool journal_empty, bool no_fresh_data) {
  const std::string backup = "Doing a backup is easy! (Select Utils/Backup Data)\n\r";
  const std::string question = journal_empty
                                   ? "OK to  QUIT  Quillo?"
                                   : "There is a Journal. Do you still want to QUIT Quillo?";
  return no_fresh_data ? question : backup + question;
}

bool FormCloseQuery(AppState& state, UiServices& ui, const SessionHooks& hooks,
                    const std::function<void(OptionsRecType&)>& record_window_state) {
  if (state.CloseWithoutQuestions) return true;
  if (hooks.StreamInMemory && hooks.StreamInMemory() &&
      !ui.Confirm("There is a Sighting Stream in memory\n\rDo you still want to quit?")) {
    return false;
  }
  if (!ui.Confirm(CloseQuestion(JournalIsEmpty(hooks), HasNoFreshData(hooks)))) return false;
  // Stopped from here on, the next start knows that the user did close.
  MarkClosing(state.ProgDir);
  if (hooks.ClearStream) hooks.ClearStream();
  if (hooks.WriteRunningJournal) hooks.WriteRunningJournal();
  SaveSessionState(state, ui, record_window_state);
  return true;
}

void SaveSessionState(AppState& state, UiServices& ui,
                      const std::function<void(OptionsRecType&)>& record_window_state) {
  ui.WaitOn();
  bool saved = true;
  if (state.MasterChanged) saved = SaveMaster(state, ui) && saved;
  if (state.PlacesChanged) saved = SavePlaces(state, ui) && saved;
  if (record_window_state) record_window_state(state.Options);
  // A file that could not be saved leaves the run marked as not ended
  // properly, so the next start opens this data set again and recomputes
  // what it held; else the next start goes by the preference.
  state.Options.ProperExit = saved;
  if (saved) state.Options.DataSetOnImproperExit.clear();
  SaveOptions(state, ui);
  ClosingDone(state.ProgDir);
  if (std::optional<fs::path> page_file =
          FindFileNoCase(state.DataDir, file_names::kReportPageFile)) {
    std::error_code ignored;
    fs::remove(*page_file, ignored);
  }
  ui.WaitOff();
}

fs::path FindConverterProgram(const fs::path& program_file_folder, const fs::path& prog_dir) {
  return FindCompanionProgram(file_names::kConverterProgram, program_file_folder, prog_dir);
}

std::vector<std::string> ConverterArguments(const AppState& state) {
  // The converter waits for this program to let go of the data set.
  return {FolderText(state.ProgDir), FolderText(state.DataDir), "--from-quillo"};
}

bool ImportVersion5Data(
    AppState& state, UiServices& ui, const fs::path& converter,
    const std::function<std::string(const fs::path&, const std::vector<std::string>&)>& start,
    const std::function<void(OptionsRecType&)>& record_window_state) {
  if (!ui.Confirm("Do you want to import the Version 4 or 5 data\n\rinto the CURRENT data set " +
                  state.DataSetName + " ?")) {
    ui.ShowMess("Use the File menu to select the desired data set.");
    ui.ShowMess("Do  File | Add New Data Set if necessary");
    return false;
  }
  if (converter.empty()) {
    ui.ShowMess("The data-set converter (" + std::string(file_names::kConverterProgram) +
                ") is not installed: it was looked for " +
                CompanionSearchText(state.ProgramFileFolder, state.ProgDir) +
                ".\n\rNothing was imported.\n\r" +
                CompanionMissingStepText(file_names::kConverterProgram, state.ProgramFileFolder,
                                         kImportCommand));
    return false;
  }
  // Everything this run still has to write is written before the converter
  // starts: once it runs, nothing of ours may land in the data set it is
  // replacing, and the master and places changed here go with the files it
  // keeps aside.
  if ((state.MasterChanged && !SaveMaster(state, ui)) ||
      (state.PlacesChanged && !SavePlaces(state, ui))) {
    ui.ShowMess("Nothing was imported.");
    return false;
  }
  state.MasterChanged = false;
  state.PlacesChanged = false;
  if (record_window_state) record_window_state(state.Options);
  state.Options.ProperExit = true;
  // The next start opens the data set being converted, once, whichever data
  // set starts up as a rule.
  state.Options.DataSetOnImproperExit = state.DataSetName.substr(0, 24);
  SaveOptions(state, ui);
  const std::string why = start ? start(converter, ConverterArguments(state)) : "cannot start";
  if (!why.empty()) {
    // The run goes on: a crash from here must not pass for a proper exit.
    state.Options.ProperExit = false;
    state.Options.DataSetOnImproperExit.clear();
    SaveOptions(state, ui);
    ui.ShowMess("Could not start " + PathText(converter) + ": " + why +
                "\n\rNothing was imported.\n\r" +
                CompanionBrokenStepText(file_names::kConverterProgram, converter, kImportCommand));
    return false;
  }
  // Nothing is converted yet: the converter may write the data set only once
  // this program has let go of it.
  ui.ShowInfo("Quillo now closes so that the converter can write the data set " +
              state.DataSetName +
              ".\n\rThe converter starts: click Start in its window and choose the Version 4 "
              "or 5 data set to bring in.\n\rStart Quillo again once the converter says "
              "\"Conversion done.\": it opens " +
              state.DataSetName + " then.");
  state.CloseWithoutQuestions = true;
  if (state.CloseProgram) state.CloseProgram();
  return true;
}

bool RestructureSightingFile(AppState& state, UiServices& ui, SightingFile& sightings,
                             const SessionHooks& hooks,
                             const std::function<void(OptionsRecType&)>& record_window_state) {
  if (hooks.ClearFixButtons) hooks.ClearFixButtons();
  if ((hooks.ListPickMode && hooks.ListPickMode()) || state.CLMarking) return false;
  CloseListingWindow(hooks);
  SaveMasterIfChanged(state, ui);
  // The Journal names records by number: it is written while they still
  // are where it says.
  auto write_journal = [&] {
    if (JournalIsEmpty(hooks)) return;
    if (hooks.WriteRunningJournal) hooks.WriteRunningJournal();
    if (hooks.FreeJournal) hooks.FreeJournal();
  };
  UnstoppableWork unstoppable(ui);
  ui.WaitOn();
  bool succeeded = false;
  const bool ends =
      RebuildSightingFile(state, ui, sightings, JournalIsEmpty(hooks), write_journal, &succeeded);
  if (!ends) {
    ui.WaitOff();
    return false;
  }
  if (!succeeded) {
    ui.WaitOff();
    EndProgram(state);
    return true;
  }
  SetSubListSighted(state, ui, sightings, 16);
  SetSighted(state, ui, sightings);
  ui.WaitOff();
  if (hooks.ClearStream) hooks.ClearStream();
  SaveSessionState(state, ui, record_window_state);
  state.CloseWithoutQuestions = true;
  if (state.CloseProgram) state.CloseProgram();
  return true;
}

}  // namespace quillo
