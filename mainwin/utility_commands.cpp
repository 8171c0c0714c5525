/*
 * Runs the Utilities menu's sighting-file passes from the main window. Each command first checks
 * its guard (list pick or checklist marking mode, World mode, a present certification function),
 * saves the master checklist if it changed, then runs the core's pass inside UnstoppableWork.
 * Rebuild and Remark wrap the core calls in busy-meter stages and must run in that order, since
 * the marks are read through the rebuilt indexes. A failed rebuild ends the program, and the
 * command returns at once. Empty hooks are skipped through Call.
 */
#include "mainwin/utility_commands.h"

#include <string>

#include "core/files/master_file.h"
#include "core/files/sighting_start.h"
#include "core/rules/one_time_fixes.h"
#include "core/rules/seen_marks.h"
#include "core/ui/program_end.h"
#include "core/ui/wait_stages.h"
#include "core/ui/wait_stop.h"
#include "engine/isam.h"
#include "mainwin/menu_commands.h"

namespace quillo {

namespace {

constexpr int kAllChecklistSlots = 16;

void Call(const std::function<void()>& hook) {
  if (hook) hook();
}

// The marks follow the rebuilt indexes.
void Remark(AppState& state, UiServices& ui, SightingFile& sightings) {
  ui.WaitOn(wait_stages::kChecklistMarks);
  // The sub-list marks are set before the main list's marks.
  SetSubListSighted(state, ui, sightings, kAllChecklistSlots);
  SetSighted(state, ui, sightings);
  ui.WaitOff();
}

// Builds the indexes again; a failure has been reported and ends the program.
bool Rebuild(AppState& state, UiServices& ui, SightingFile& sightings) {
  ui.WaitOn(wait_stages::kRebuildIndexes);
  const bool rebuilt = RebuildSightingIndexes(state, ui, sightings);
  ui.WaitOff();
  // EndProgram runs before false is returned, so every caller only has to return.
  if (!rebuilt) EndProgram(state);
  return rebuilt;
}

// The live records of the sighting file, 0 when it does not open.
int64_t IndexedRecords(SightingFile& sightings) {
  // The file is opened just for the count and closed again; a file that does not open is reported
  // as 0 records.
  if (!sightings.OpenSF()) return 0;
  const int64_t records = engine::UsedRecs(sightings.SightFile());
  sightings.CloseSF();
  return records;
}

}  // namespace

void RebuildIndexesCommand(AppState& state, UiServices& ui, SightingFile& sightings,
                           const UtilityHooks& hooks) {
  // The fixes are released even when the guard below refuses the command.
  Call(hooks.ReleaseFixes);
  if (state.ListPickMode || state.CLMarking) return;
  SaveMasterIfChanged(state, ui);
  UnstoppableWork unstoppable(ui);
  if (!Rebuild(state, ui, sightings)) return;
  Remark(state, ui, sightings);
  // A missing nation picker is reported as a failure, just as a failed scan is.
  if (!hooks.Nations || !ScanConts(state, ui, sightings, *hooks.Nations))
    ui.ShowMess("Failure Continent Scan - rebuild");
  Call(hooks.RedrawList);
  // The pass ran behind the busy meter; the user learns that it ended and
  // over how many records.
  ui.ShowMess("Rebuild done - " + std::to_string(IndexedRecords(sightings)) +
              " sighting records indexed");
}

void FindDuplicatesCommand(AppState& state, UiServices& ui, SightingFile& sightings,
                           const UtilityHooks& hooks) {
  if (!RequireWorldMode(state, ui, WorldOnlyCommand::kFindDuplicates)) return;
  SaveMasterIfChanged(state, ui);
  DuplicateCheckHooks view;
  // Turns OpenLocal's answer into the text DuplicateCheck expects: empty on success, else the
  // reason. It holds hooks by reference, which is safe only while DuplicateCheck runs.
  view.ViewTextFile = [&hooks](const std::string& file) -> std::string {
    if (!hooks.OpenLocal) return "no text viewer is set up";
    return hooks.OpenLocal(file) ? "" : "the desktop has no program for it";
  };
  view.PrintTextFile = hooks.PrintTextFile;
  DuplicateCheck(state, ui, sightings, view);
}

std::string CertifyStartQuestion() {
  return "Certify Data Set Quality rebuilds the sighting file's indexes, checks every sighting "
         "record and removes those it cannot use.\n\rOnce under way it cannot be stopped.\n\r\n\r"
         "Certify now?";
}

std::string ContinentScanQuestion() {
  return "Would you now like to scan your sightings\n\rfor proper Nation/Continent codes?"
         "\n\r\n\rThe scan rewrites your sighting records: once started, it cannot be stopped.";
}

void CertifyDataSetCommand(AppState& state, UiServices& ui, SightingFile& sightings,
                           const ChecklistServices& checklists, const UtilityHooks& hooks) {
  if (!RequireWorldMode(state, ui, WorldOnlyCommand::kCertifyDataSet)) return;
  if (!checklists.CertifyDataSet) return;
  // It rewrites the sighting file and cannot be stopped once begun: the
  // user hears so while there is still a choice.
  if (!ui.Confirm(CertifyStartQuestion())) return;
  SaveMasterIfChanged(state, ui);
  {
    // The block ends the unstoppable stretch before the scan question, so that question can still
    // be refused.
    UnstoppableWork unstoppable(ui);
    if (!Rebuild(state, ui, sightings)) return;
    if (checklists.CertifyDataSet(state, ui)) {
      Remark(state, ui, sightings);
      Call(hooks.RedrawList);
    } else {
      // When certification fails, the marks are not redone and the list is not redrawn.
      ui.ShowMess("Certify had exceptions");
    }
  }
  if (!ui.Confirm(ContinentScanQuestion())) return;
  // The checklist code's scan window is used first; without it, ScanConts runs only if a picker is
  // set, and otherwise nothing happens.
  if (checklists.ShowContinentScan) {
    checklists.ShowContinentScan(state, ui);
    Call(hooks.RedrawList);
  } else if (hooks.Nations && !ScanConts(state, ui, sightings, *hooks.Nations)) {
    ui.ShowMess("Failure Continent Scan - certify");
  }
}

}  // namespace quillo
