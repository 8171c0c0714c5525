#include "mainwin/start_up.h"

#include <algorithm>
#include <optional>
#include <set>

#include "core/files/band_code_files.h"
#include "core/files/checklist_slots.h"
#include "core/files/maintenance_marker.h"
#include "core/files/master_file.h"
#include "core/files/nation_table.h"
#include "core/files/options.h"
#include "core/files/pending_operations.h"
#include "core/files/places_file.h"
#include "core/files/range_nations.h"
#include "core/files/restore_record.h"
#include "core/files/states.h"
#include "core/io/data_set_folders.h"
#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/staged_writes.h"
#include "core/io/unfinished_saves.h"
#include "core/rules/taxon_lists.h"
#include "core/text/path_text.h"
#include "exchange/associations.h"
#include "exchange/ebird_upload.h"
#include "mainwin/data_sets.h"
#include "reports/report_output.h"
#include "reports/stored_reports.h"

namespace quillo {

bool CheckScreen(UiServices& ui, const ScreenArea& screen) {
  if (screen.width >= kMinimumScreenWidth) return true;
  ui.ShowInfo(
      "Quillo Version 6 requires a screen resolution of at least 1024 X 600.\n\rYour resolution "
      "is " +
      std::to_string(screen.width) + " X " + std::to_string(screen.height) +
      "\n\rOpen your desktop's display settings and see if you can change it.");
  ui.ShowInfo(
      "If you cannot change the resolution, please write to Quillo support for help.\n\rBetter "
      "still, run Quillo on a computer with a larger screen.");
  ui.ShowInfo("Quitting Quillo");
  return false;
}

bool IsCompactScreen(const ScreenArea& screen) {
  return screen.width >= kMinimumScreenWidth && screen.height < 768;
}

bool OlderInstallation(const std::filesystem::path& prog_dir) {
  return FindFileNoCase(prog_dir, file_names::kOlderProgram).has_value() ||
         FindFileNoCase(prog_dir, file_names::kOlderHelp).has_value();
}

namespace {

// The data-set files the user's own work is saved in, with what the user
// knows each by, in the order the opening names them. The program's work
// files, markers and report files are not here: a save of one cut short is
// of no concern to anyone.
constexpr std::pair<const char*, const char*> kUserFiles[] = {
    {file_names::kMaster, "the master checklist"},
    {file_names::kPlaces, "the places table"},
    {file_names::kChecklists, "the checklists"},
    {file_names::kPrintPrefs, "the print preferences"},
    {file_names::kStoredListings, "the stored listings"},
    {kStoredReportsFileName, "the stored reports"},
    {file_names::kTrips, "the trip log"},
    {file_names::kAttributes, "the attributes"},
    {file_names::kAttributeList, "the attribute list"},
    {file_names::kKeyWords, "the key words"},
    {file_names::kKeyWordList, "the key word list"},
    {kAssociationsFile, "the eBird associations"},
};

// What saves cut short left beside the data set's files: once the work under
// way is put right, nothing can still be writing them. Each save of the
// user's own work that was cut short is told: its file is as it was before
// that save, so the last change made there before the program stopped is
// not in it.
std::vector<std::string> RemoveUnfinishedSavesOf(const std::filesystem::path& data_dir) {
  std::vector<std::string> files = DataSetFilesWrittenWhole();
  for (const char* name :
       {kStoredReportsFileName, kAssociationsFile, kEBirdStagingFile, kEBirdCheckListing})
    files.push_back(name);
  // The input files the report engine prints from.
  AppState in_folder;
  in_folder.DataDir = data_dir;
  for (int kind : {kCensus12Months, kStateSummary, kWorldSummary, kCountySummary})
    files.push_back((ReportInputFile(in_folder, kind).filename()).string());
  const std::vector<std::string> removed = RemoveUnfinishedSaves(data_dir, files);
  std::vector<std::string> lines;
  for (const auto& [name, words] : kUserFiles) {
    const bool cut = std::any_of(removed.begin(), removed.end(), [name = name](const auto& file) {
      return IsUnfinishedSaveOf(file, {name});
    });
    if (!cut) continue;
    lines.push_back(std::string("A save of ") + words + " (" + name +
                    ") was cut short: the file is as it was before that save, so the last change "
                    "made there before Quillo stopped is not in it.");
  }
  return lines;
}

}  // namespace

bool ResolveInterruptedWork(const std::filesystem::path& data_dir, UiServices& ui,
                            std::vector<std::string>& notices, bool lock_held) {
  std::string restore, maintenance;
  const bool lift_resolved = lock_held ? ResolvePendingMarkers(data_dir, ui, &notices)
                                       : ResolvePendingOperations(data_dir, ui, &notices);
  const bool resolved =
      lift_resolved && ResolveInterruptedRestore(data_dir, ui, &restore) &&
      ResolveMaintenanceMarker(data_dir, ui, &maintenance) != MaintenanceResolution::kFailed;
  for (std::string* notice : {&restore, &maintenance})
    if (!notice->empty()) notices.push_back(std::move(*notice));
  if (resolved) {
    for (std::string& line : RemoveUnfinishedSavesOf(data_dir)) notices.push_back(std::move(line));
    // What writes cut short left in the data set with no record to tell of
    // them (a data set copied while one wrote into it).
    if (std::string removed = RemovedStagingText(RemoveDeadStaging(data_dir)); !removed.empty())
      notices.push_back(std::move(removed));
    // The preview's pages of a run that stopped with it open: no one else
    // reads them (quillo runs once, the converter holds the data set alone).
    if (std::optional<std::filesystem::path> page_file =
            FindFileNoCase(data_dir, file_names::kReportPageFile)) {
      std::error_code ignored;
      std::filesystem::remove(*page_file, ignored);
    }
  }
  return resolved;
}

StartUpResult LoadStartUpDataSet(AppState& state, UiServices& ui, JumpTableModel& jump,
                                 const ChecklistServices& checklists,
                                 const std::function<void(int)>& progress) {
  StartUpResult result;
  // Checked before anything is read or written, so an older program's
  // files are never touched.
  if (OlderInstallation(state.ProgDir)) {
    ui.ShowInfo("This is not a valid Version 6 installation!\n\rClosing to protect your data!");
    state.CloseWithoutQuestions = true;
    return result;
  }
  LoadOptions(state, ui);
  // What a program killed while it wrote a file left beside that file.
  result.cut_writes = ResolveCutWriteNotices(state.ProgDir);
  // Work a program began on a data set (a lift, a restore, a
  // master-checklist maintenance) is undone or finished before anything of
  // it is read. Undone, a restore into a new folder leaves no data set
  // there: the start then looks again.
  std::set<std::string> resolved;
  // A data set opened again after the last run left it is opened once in
  // its place: the opening names it again in the settings. Should this start
  // fail before then, the next goes by the preference, never stuck on it.
  bool reopened = false;
  auto give_up = [&] {
    if (reopened) SaveOptions(state, ui);
    return result;
  };
  for (;;) {
    result.data_sets = FindDataSets(state.ProgDir, ui);
    if (result.data_sets.empty()) {
      ui.ShowInfo("Data directory missing - can't continue.");
      return result;
    }
    const StartUpChoice choice = ChooseStartUpDataSet(result.data_sets, state.Options.DirPref,
                                                      state.Options.DataSetOnImproperExit);
    result.start_up_data_set =
        ChooseStartUpDataSet(result.data_sets, state.Options.DirPref).data_set;
    reopened = reopened || choice.data_set != result.start_up_data_set;
    state.Options.DataSetOnImproperExit.clear();
    state.Options.DirPref = choice.dir_pref;
    state.DataSetName = choice.data_set;
    state.DataDir = state.ProgDir / state.DataSetName;

    if (resolved.empty() && !LoadStateNames(state, ui)) return give_up();
    if (!ResolveInterruptedWork(state.DataDir, ui, result.notices)) {
      state.CloseWithoutQuestions = true;
      return give_up();
    }
    if (!resolved.insert(state.DataSetName).second || IsDataSetFolder(state.DataDir)) break;
  }
  if (!LoadPlaces(state, ui)) {
    state.CloseWithoutQuestions = true;
    return give_up();
  }
  LoadRangeNations(state, ui);
  if (!LoadMaster(state, ui, progress)) return give_up();
  LoadIsoNations(state, ui);
  LoadChecklists(state, ui);
  LoadJumpTables(jump, state.ProgDir, ui);
  state.RangeDataLoaded = false;
  if (checklists.LoadRangeList) checklists.LoadRangeList(state, ui);
  if (state.RangeDataLoaded && checklists.LoadAbaAreaList) checklists.LoadAbaAreaList(state, ui);

  // The part of the data set's opening that the list needs; the band codes
  // come with the opening itself.
  BuildStateIndex(state);
  SetWorldMode(state);
  result.ok = true;
  return result;
}

}  // namespace quillo
