#include "mainwin/data_set_opening.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/files/band_code_files.h"
#include "core/files/checklist_slots.h"
#include "core/files/maintenance_marker.h"
#include "core/files/master_file.h"
#include "core/files/nation_table.h"
#include "core/files/options.h"
#include "core/files/pending_operations.h"
#include "core/files/places_file.h"
#include "core/files/rebuild_request.h"
#include "core/files/sighting_start.h"
#include "core/files/states.h"
#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/io/text_lines.h"
#include "core/rules/one_time_fixes.h"
#include "core/rules/place_helpers.h"
#include "core/rules/place_linkage.h"
#include "core/rules/seen_marks.h"
#include "core/rules/taxon_lists.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"
#include "core/ui/program_end.h"
#include "core/ui/wait_stages.h"
#include "core/ui/wait_stop.h"
#include "core/ui/wait_work.h"
#include "entry/field_notes.h"
#include "entry/old_notes.h"
#include "entry/record_confirm.h"
#include "entry/ssdata_file.h"
#include "mainwin/start_up.h"

namespace quillo {

namespace fs = std::filesystem;

namespace {

void Call(const std::function<void()>& hook) {
  if (hook) hook();
}

// Whether the system can open the sighting file's data, index and rebuild
// files under this name (the engine adds the extensions).
bool SightingNameFits(const std::string& name) {
  long most = ::pathconf("/", _PC_PATH_MAX);
  if (most <= 0) most = PATH_MAX;
  size_t extension = 0;
  for (const char* added : {file_names::kDataExtension, file_names::kIndexExtension,
                            file_names::kRebuildMarkerExtension, file_names::kRebuildLogExtension})
    extension = std::max(extension, std::string(added).size());
  const size_t longest = name.size() + extension;
  return name.find('\0') == std::string::npos && longest < static_cast<size_t>(most);
}

// The stages of an opening that sets the marks again, each weighed by the
// walks of the sighting file it makes. A rebuild of the indexes comes first
// when asked for; else the check comes first, and the rebuild only when the
// check finds the indexes out of step.
std::vector<WaitWorkStage> OpeningStages() {
  return {{wait_stages::kRebuildIndexes, 4},
          {wait_stages::kCheckSightings, 2},
          {wait_stages::kChecklistMarks, 1},
          {wait_stages::kSeenMarks, 1}};
}

// What the opening says before it rebuilds the indexes on a request.
std::string RebuildingNotice(RebuildReason asked_by) {
  switch (asked_by) {
    case RebuildReason::kRestore:
      return "Rebuilding the Sighting File Indexes after a restore.\n\rThis could take a while.";
    case RebuildReason::kRenumber:
      return "Rebuilding the Sighting File Indexes after the master checklist was "
             "renumbered.\n\rThis could take a while.";
    case RebuildReason::kImport:
      return "Rebuilding the Sighting File Indexes after an import cut short was "
             "undone.\n\rThis could take a while.";
    case RebuildReason::kMasterChecklistUpdate:
      break;
  }
  return "Updating records --- Master Checklist update.\n\rThis could take a while.";
}

// The guide's part that tells of the rebuild each request asks for.
const char* RebuildingChapter(RebuildReason asked_by) {
  switch (asked_by) {
    case RebuildReason::kRestore:
      return "restore";
    case RebuildReason::kRenumber:
      return "renumber";
    case RebuildReason::kImport:
      return "trouble";
    case RebuildReason::kMasterChecklistUpdate:
      break;
  }
  return "taxonomy";
}

bool DeleteFileReported(UiServices& ui, const fs::path& file, const std::string& failure) {
  std::error_code code;
  fs::remove(file, code);
  if (!code) return true;
  ui.ShowInfo(failure);
  return false;
}

}  // namespace

DataSetOpening::DataSetOpening(AppState& state, UiServices& ui, const ChecklistServices& checklists,
                               JumpTableModel& jump, NationPicker& nations)
    : state_(state), ui_(ui), checklists_(checklists), jump_(jump), nations_(nations) {}

void DataSetOpening::SetStartRequests(std::vector<std::string> arguments, bool emergency) {
  arguments_ = std::move(arguments);
  emergency_ = emergency;
}

std::string DataSetOpening::SubspeciesNotice() {
  if (!SubspeciesData::BuildDue(state_)) return {};
  subspecies_announced_ = true;
  return "\n\rThe Subspecies File will be built too -- this will take a while.";
}

void DataSetOpening::Remark(const OpeningHooks& hooks) {
  if (hooks.EnableWindow) hooks.EnableWindow(false);
  ui_.WaitOn(wait_stages::kChecklistMarks);
  SetSubListSighted(state_, ui_, *sightings_, 16);
  SetSighted(state_, ui_, *sightings_, marks_notice_wanted_ ? &marks_notice_ : nullptr);
  ui_.WaitOff();
  if (hooks.EnableWindow) hooks.EnableWindow(true);
  Call(hooks.RefreshList);
  marks_current_ = true;
}

bool DataSetOpening::RebuildAndRemark(const OpeningHooks& hooks) {
  ui_.WaitOn(wait_stages::kRebuildIndexes);
  const bool rebuilt = RebuildSightingIndexes(state_, ui_, *sightings_);
  ui_.WaitOff();
  if (!rebuilt) return false;
  if (checklists_.CertifyDataSet && !checklists_.CertifyDataSet(state_, ui_)) return true;
  Remark(hooks);
  return true;
}

void DataSetOpening::ApplyStartChecklist() {
  StartChecklistItem item;
  int found = 0;
  if (state_.Options.StartCLNum != 0) {
    const int count =
        checklists_.ChecklistCount ? checklists_.ChecklistCount(state_) : CountChecklists(state_);
    for (int k = 1; k <= count && found == 0; ++k) {
      if (state_.CheckSlots[k].place_number == state_.Options.StartCLNum) found = k;
    }
  }
  if (found != 0) {
    const int slot = FindPlace(state_.Places, state_.CheckSlots[found].place_number);
    item.checked = true;
    item.na_start_enabled = false;
    item.caption = "Start with " + (slot > 0 ? TrimBlanks(state_.Places[slot].name) : "") +
                   " Checklist Invoked";
    if (checklists_.InvokeChecklist) checklists_.InvokeChecklist(state_, ui_, found);
  } else {
    state_.Options.StartCLNum = 0;
  }
  start_checklist_ = item;
}

void DataSetOpening::ApplySubFileUpdate(const std::vector<SubFileRecType>& records) {
  // The World list is the master checklist that is saved; the other lists
  // hold copies of its nodes.
  bool changed = false;
  for (const SubFileRecType& record : records) {
    for (SpeciesNode* node = state_.WorldList.head(); node; node = node->next) {
      if (node->record.english_name != record.english_name) continue;
      node->record.checklist_bits = record.checklist_bits;
      changed = true;
      const int16_t species = node->record.species_number;
      for (SpeciesList* copies : {&state_.NAList, &state_.CLList}) {
        for (SpeciesNode* copy = copies->head(); copy; copy = copy->next) {
          if (copy->record.species_number == species && !copy->record.IsFamily()) {
            copy->record.checklist_bits = record.checklist_bits;
          }
        }
      }
      break;
    }
  }
  if (changed) {
    state_.MasterChanged = true;
    state_.MasterDirty = true;
  }
}

bool DataSetOpening::EndOpening(bool failed) {
  state_.Options.ProperExit = failed ? false : proper_exit_before_;
  // The next start opens this data set again only to finish what failed
  // here, and only once: a data set whose opening the user declined, or
  // that failed again when opened for that, leaves the start to the
  // preference, so no start is stuck on it.
  if (!failed || reopened_after_stop_) state_.Options.DataSetOnImproperExit.clear();
  SaveOptions(state_, ui_);
  state_.StartingUp = false;
  EndProgram(state_);
  return false;
}

bool DataSetOpening::LoadSwitchedDataSet(const OpeningHooks& hooks) {
  // Work a program began on this data set (a lift, a restore, a
  // master-checklist maintenance) is undone or finished before anything of
  // it is read.
  if (!ResolveInterruptedWork(state_.DataDir, ui_, notices_) || !LoadPlaces(state_, ui_)) {
    for (const std::string& notice : notices_) ui_.ShowInfo(notice);
    notices_.clear();
    state_.CloseWithoutQuestions = true;
    EndProgram(state_);
    return false;
  }
  BuildStateIndex(state_);
  Call(hooks.PlacesShown);
  if (!LoadMaster(state_, ui_)) {
    state_.CloseWithoutQuestions = true;
    EndProgram(state_);
    return false;
  }
  LoadIsoNations(state_, ui_);
  LoadChecklists(state_, ui_);
  LoadJumpTables(jump_, state_.ProgDir, ui_);
  state_.RangeDataLoaded = false;
  if (checklists_.LoadRangeList) checklists_.LoadRangeList(state_, ui_);
  if (state_.RangeDataLoaded && checklists_.LoadAbaAreaList)
    checklists_.LoadAbaAreaList(state_, ui_);
  return true;
}

bool DataSetOpening::RunStartUpdates(const OpeningHooks& hooks, bool rebuilt) {
  std::optional<fs::path> rebuild_now = FindFileNoCase(state_.DataDir, file_names::kRebuildNow);
  if (!rebuild_now) return true;
  // The sighting file's start may have rebuilt them already, finding them
  // out of step with the records.
  if (!rebuilt) {
    ui_.WaitOn(wait_stages::kRebuildIndexes);
    const bool done = RebuildSightingIndexes(state_, ui_, *sightings_);
    ui_.WaitOff();
    if (!done) return false;
  }
  DeleteFileReported(ui_, *rebuild_now,
                     "Failed to delete REBUILD.NOW -- please delete using your file manager");
  bool bits_given = false;
  if (std::optional<fs::path> subfile =
          FindFileNoCase(state_.DataDir, file_names::kSubFileUpdate)) {
    bits_given = true;
    std::string bytes;
    std::string error;
    if (!ReadWholeFile(*subfile, bytes, &error)) {
      ui_.ShowInfo(error);
    } else {
      ui_.WaitOn(wait_stages::kApplyChecklistUpdate);
      ApplySubFileUpdate(SubFileRecords(bytes));
      ui_.WaitOff();
      // The bit words live in the master checklist file: the update file goes
      // only once they are saved there.
      if (!state_.MasterChanged || SaveMaster(state_, ui_)) {
        state_.MasterChanged = false;
        DeleteFileReported(ui_, *subfile, "Failed to delete SUBFILE.UPD");
      }
    }
  }
  // Marks set already in this opening, from the rebuilt indexes, are not
  // set a second time.
  if (bits_given || !marks_current_) Remark(hooks);
  return true;
}

void DataSetOpening::ShowOpeningNotice(bool improper_end, bool rebuilt,
                                       std::optional<RebuildReason> asked_by) {
  std::vector<std::string> lines;
  // A user who did use File > Exit is not told to use it.
  const bool while_closing = improper_end && closing_cut_;
  // Opened in place of the start-up data set, the data set the stop was in
  // is named, and the start-up one too, so neither is taken for the other.
  const bool reopened = improper_end && reopened_after_stop_;
  const std::string with_open =
      reopened ? ", with the data set " + state_.DataSetName + " open" : std::string();
  if (while_closing) {
    lines.push_back("Quillo was stopped while it was closing (File > Exit) when last used" +
                    with_open + ".");
  } else if (improper_end) {
    lines.push_back("Quillo was improperly terminated when last used" + with_open + ".");
  }
  if (reopened) {
    lines.push_back("Quillo has opened " + state_.DataSetName +
                    " again, in place of the start-up data set " + start_up_data_set_ +
                    ", to put right what the stop left in it. " + start_up_data_set_ +
                    " opens at the next start, as usual.");
  }
  if (while_closing) {
    lines.push_back(
        "What it had finished saving is kept, and the seen marks are set again from your "
        "sightings.");
  }
  const bool said_why = !notices_.empty();
  // Nothing was under way: the message says what the opening did all the
  // same, once it has done it.
  const bool plain = improper_end && !while_closing && !said_why && sighting_notices_.empty() &&
                     left_open_notices_.empty() && !asked_by && rebuild_log_notice_.empty();
  lines.insert(lines.end(), notices_.begin(), notices_.end());
  notices_.clear();
  lines.insert(lines.end(), sighting_notices_.begin(), sighting_notices_.end());
  sighting_notices_.clear();
  if (rebuilt) {
    if (asked_by == RebuildReason::kRestore) {
      lines.push_back("The sighting file's indexes were rebuilt after the restore.");
    } else if (asked_by == RebuildReason::kRenumber && !said_why) {
      lines.push_back(
          "The sighting file's indexes were rebuilt after the master checklist was renumbered.");
    } else if (asked_by && asked_by != RebuildReason::kImport && !said_why) {
      // The request alone says who asked for the rebuild.
      lines.push_back(
          "The sighting file's indexes were rebuilt, as the last master checklist update or "
          "renumbering asked.");
    } else {
      lines.push_back("The sighting file's indexes were rebuilt.");
    }
  }
  if (!rebuild_log_notice_.empty()) lines.push_back(std::exchange(rebuild_log_notice_, {}));
  lines.insert(lines.end(), left_open_notices_.begin(), left_open_notices_.end());
  left_open_notices_.clear();
  const std::string marks = TrimBlanks(std::exchange(marks_notice_, {}));
  if (!marks.empty()) {
    lines.push_back(marks);
  } else if (plain) {
    lines.push_back(
        "The sighting file was checked, and the seen and checklist marks were set again from "
        "your sightings.");
  }
  lines.insert(lines.end(), cut_write_notices_.begin(), cut_write_notices_.end());
  cut_write_notices_.clear();
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n\r") + line;
  if (!text.empty() && !subspecies_announced_) text += SubspeciesNotice();
  if (improper_end && !while_closing)
    text += "\n\rPower off only after exiting Quillo with File/Exit.";
  if (!text.empty()) ui_.ShowInfo(text);
}

bool DataSetOpening::LookForLeftOpenFiles() {
  left_open_ = FindLeftOpenFiles(state_.DataDir);
  sighting_left_open_ =
      engine::IsamFileLeftChanged((state_.DataDir / file_names::kSightings).string());
  note_awaits_sighting_ = NoteAwaitsSighting(state_.DataDir);
  return left_open_.Any() || sighting_left_open_ || note_awaits_sighting_;
}

void DataSetOpening::PutLeftOpenFilesRight() {
  left_open_notices_ = quillo::PutLeftOpenFilesRight(state_, ui_, left_open_);
  left_open_ = {};
  // The sighting file itself was repaired by its start: what a program
  // killed while it changed the file had written stays.
  if (std::exchange(sighting_left_open_, false)) {
    sighting_notices_.push_back(
        "The sighting file " +
        PathText(FileInFolder(state_.DataDir,
                              std::string(file_names::kSightings) + file_names::kDataExtension)) +
        " was open for changes when Quillo stopped: every change written to it is kept.");
  }
  if (std::exchange(note_awaits_sighting_, false)) {
    const std::string said = SettleNoteAwaitingSighting(state_, ui_, *sightings_);
    if (!said.empty()) left_open_notices_.push_back(said);
  }
}

std::string DataSetOpening::RebuildLogNotice(const std::optional<fs::file_time_type>& before) {
  const std::string name = std::string(file_names::kSightings) + file_names::kRebuildLogExtension;
  const std::optional<fs::path> log = FindFileNoCase(state_.DataDir, name);
  if (!log) return {};
  std::error_code code;
  const fs::file_time_type written = fs::last_write_time(*log, code);
  if (code || (before && *before == written)) return {};
  std::string text;
  if (!ReadWholeFile(*log, text)) return {};
  int dropped = 0, repaired = 0, unindexed = 0;
  for (const std::string& line : SplitLines(text)) {
    if (line.find(engine::kLogDeletedDropped) != std::string::npos) {
      ++dropped;
    } else if (line.find(engine::kLogDamagedWordKept) != std::string::npos) {
      ++repaired;
    } else if (line.find(engine::kLogKeyNotAdded) != std::string::npos) {
      ++unindexed;
    }
  }
  std::vector<std::string> parts;
  if (dropped > 0)
    parts.push_back(
        CountedText(dropped, "record deleted earlier was", "records deleted earlier were") +
        " dropped for good");
  if (repaired > 0)
    parts.push_back(CountedText(repaired, "record was", "records were") +
                    " kept with a damaged first word set right");
  if (unindexed > 0)
    parts.push_back(CountedText(unindexed, "key", "keys") + " could not be added to the indexes");
  std::string found = JoinedWithAnd(parts);
  if (found.empty()) found = "what it could not index";
  return "The rebuild of the sighting file wrote to " + PathText(*log) +
         " what it found: " + found + ".";
}

void DataSetOpening::RunOneTimeFixes(const OpeningHooks& hooks) {
  RelinkNewZealand(state_, ui_);
  FixNationNames(state_);
  ShowRegionsNotice(state_, ui_, hooks.OpenDocument);
  if (!FindFileNoCase(state_.DataDir, file_names::kRegionCheck)) {
    if (ScanConts(state_, ui_, *sightings_, nations_)) {
      WriteRegionCheckMarker(state_, ui_);
    } else {
      ui_.ShowInfo("Failed ScanConts - StartUp");
    }
  }
  if (!BermudaFix(state_, ui_)) ui_.ShowInfo("Failed BermudaFix - StartUp");
  if (!InsertAouArea(state_, ui_)) ui_.ShowInfo("Failed AOU Insertion");
  InsertZListPlace(state_, ui_);
  // The field notes of a lifted data set come over at its first opening, so
  // that listings and reports show them before the note editor is used. The
  // editor checks again for each data set opened.
  state_.CheckOldNotes = true;
  if (FindFileNoCase(state_.DataDir, file_names::kOldFieldNotes) && !NoteFileExists(state_.DataDir))
    CheckForOldNotes(state_, ui_);
}

bool DataSetOpening::OpenDataSet(const OpeningHooks& hooks) {
  const bool first = !first_open_done_;
  const bool switching = state_.SwitchingDataSet;
  subspecies_announced_ = false;
  first_open_done_ = true;
  marks_current_ = false;
  ui_.ShowWaitMeter(false);
  state_.CLPlace = 0;
  state_.PalmImportDone = false;

  if (switching) {
    Call(hooks.StopStreaming);
    state_.MasterDirty = true;
    state_.ListHead = state_.ListTail = nullptr;
    state_.MasterIndex.clear();
    state_.CLList.Clear();
    state_.NAList.Clear();
    state_.WorldList.Clear();
  }
  state_.ZList.clear();
  Call(hooks.ClearJournal);
  state_.ListingOpen = false;
  state_.RemarkOnOpen = false;
  state_.MasterDirty = false;
  state_.CLMarking = false;
  state_.CLInvoked = false;
  state_.CLBitWord = 0;
  state_.CLBit = 0;
  key_words_ = KeyWordTableType{};
  attributes_ = AttributeTableType{};
  key_words_.loaded = LoadKeyWords(state_.DataDir, key_words_);
  attributes_.loaded = LoadAttributes(state_.DataDir, attributes_);
  // An opening that put right work left unfinished says so in one message,
  // with what it then did about the indexes; so does one that finds a
  // rebuild request after an improper end, or a note or subspecies file that
  // a killed run left marked as changed.
  bool improper_end = false;
  left_open_notices_.clear();
  marks_notice_.clear();
  // A data set switched to is looked at below, once work left unfinished on
  // it is put right.
  bool one_notice = !switching && LookForLeftOpenFiles();
  reopened_after_stop_ = false;
  if (first) {
    improper_end = !state_.Options.ProperExit;
    // Taken at the first opening only: it speaks of the last run's end.
    closing_cut_ = TakeClosingMark(state_.ProgDir) && improper_end;
    reopened_after_stop_ =
        improper_end && !start_up_data_set_.empty() && start_up_data_set_ != state_.DataSetName;
    // After an improper end the opening asks nothing and says nothing before
    // its work: its one message, once the work is done, says what it found
    // and what it did. The seen and checklist marks are set again.
    one_notice = one_notice || !notices_.empty() || !cut_write_notices_.empty() || improper_end;
    state_.RemarkOnOpen = improper_end;
  } else {
    notices_.clear();
    cut_write_notices_.clear();
  }

  // Checked before the settings say that the program runs, so an older
  // installation's folder is left exactly as it was.
  if (OlderInstallation(state_.ProgDir)) {
    ui_.ShowInfo("This is not a valid Version 6 installation!\n\rClosing to protect your data!");
    state_.CloseWithoutQuestions = true;
    EndProgram(state_);
    return false;
  }
  proper_exit_before_ = state_.Options.ProperExit;
  state_.Options.ProperExit = false;
  // Should the run stop before its proper end, the next start opens this
  // data set again, whichever is the start-up one: what the stop cut short
  // in it is put right there, and named with it.
  state_.Options.DataSetOnImproperExit = state_.DataSetName.substr(0, 24);
  SaveOptions(state_, ui_);

  if (hooks.EnableWindow) hooks.EnableWindow(false);
  if (switching) {
    if (!LoadSwitchedDataSet(hooks)) return false;
    // Looked for now that work left unfinished on the data set is put right.
    one_notice = LookForLeftOpenFiles() || !notices_.empty();
  }
  if (!in_use_.AcquireShared(state_.DataDir) && DataSetBeingLifted(state_.DataDir)) {
    // The converter or the restorer took the data set after it was checked.
    ui_.ShowInfo(DataSetHeldText(state_.DataDir, "Open it again"));
    state_.CloseWithoutQuestions = true;
    EndProgram(state_);
    return false;
  }
  LoadDataSetBandCodes(state_, ui_, checklists_);
  if (hooks.EnableWindow) hooks.EnableWindow(true);
  state_.PlacesChanged = false;
  state_.MasterChanged = false;

  // The whole path: a shortened one would name another file.
  const std::string sighting_name = (state_.DataDir / file_names::kSightings).string();
  if (!SightingNameFits(sighting_name)) {
    ui_.ShowInfo("The data set's folder path is too long to name its files:\n\r" +
                 PathText(state_.DataDir) + "\n\rMove the data set to a shorter path.");
    return EndOpening(false);
  }
  sightings_ = std::make_unique<SightingFile>(ui_, sighting_name);
  sightings_->SetEngineCalls(engine_calls_);
  SetWorldMode(state_);
  BuildStateIndex(state_);
  bool rebuild_requested = first && (emergency_ || state_.RebuildOnOpen);
  if (first && !rebuild_requested) {
    for (const std::string& argument : arguments_) {
      if (argument == "R" || argument == "r") rebuild_requested = true;
    }
  }
  const std::optional<fs::path> request = FindFileNoCase(state_.DataDir, file_names::kRebuildNow);
  // The marks are set again in this opening. Until they are, the list shows
  // none of those it holds: they may be another data set's (this one's
  // master checklist was copied from it) or out of step with the sightings.
  const bool marks_to_set = state_.RemarkOnOpen || rebuild_requested || request.has_value();
  bool list_held = marks_to_set && static_cast<bool>(hooks.HoldList);
  if (list_held) hooks.HoldList(true);
  auto let_list_show = [&] {
    if (std::exchange(list_held, false)) hooks.HoldList(false);
  };
  Call(hooks.ShowList);

  const bool busy = ui_.BusyShown();
  if (busy) ui_.WaitOff();
  DataInitHooks init;
  init.CreateNoteFile = hooks.CreateNoteFile ? hooks.CreateNoteFile : std::function<bool()>([this] {
    return NoteFile(ui_, state_.DataDir).CreateNoteFile();
  });
  init.PlacesSaved = hooks.PlacesShown;
  init.Remark = [&] { Remark(hooks); };
  init.MarksCleared = [&] {
    Call(hooks.RefreshList);
    Call(hooks.ShowModeTitle);
  };
  // The request says who left it: a restore rebuilds the indexes of the
  // sighting file it put in place, an update those of the records it changed.
  std::optional<RebuildReason> asked_by;
  if (request) asked_by = ReadRebuildReason(*request);
  if (request && !one_notice) {
    GuideWorkScope work(ui_, RebuildingChapter(*asked_by));
    ui_.ShowInfo(RebuildingNotice(*asked_by) + SubspeciesNotice());
  }
  // An opening that sets the marks again is long work in stages on one
  // meter, up from its first moment, each stage named; its message comes
  // once the work is done. It repairs and marks the data set, with no
  // Cancel: the busy window says from the start that it cannot be stopped.
  std::optional<UnstoppableWork> unstoppable;
  std::optional<WaitWork> work;
  if (marks_to_set && !busy) {
    unstoppable.emplace(ui_);
    work.emplace(ui_, wait_stages::kOpenDataSet, OpeningStages());
  }
  marks_notice_wanted_ = one_notice;
  DataInitRequest start_request;
  start_request.indexes_to_rebuild = request || improper_end || rebuild_requested;
  start_request.rebuild_first = request.has_value();
  // What the repair finds it logs there; the opening says where.
  std::optional<fs::file_time_type> log_before;
  if (auto log = FindFileNoCase(
          state_.DataDir, std::string(file_names::kSightings) + file_names::kRebuildLogExtension)) {
    std::error_code code;
    log_before = fs::last_write_time(*log, code);
    if (code) log_before.reset();
  }
  const DataInitResult started = DataInit(state_, ui_, *sightings_, init, &start_request);
  bool rebuilt = start_request.rebuilt;
  rebuild_log_notice_ = RebuildLogNotice(log_before);
  if (!one_notice && !rebuild_log_notice_.empty())
    ui_.ShowInfo(std::exchange(rebuild_log_notice_, {}));
  if (busy) ui_.WaitOn(wait_stages::kOpenDataSet);
  // Ending early, the user still learns what was put right.
  auto end_opening = [&](bool failed) {
    work.reset();
    unstoppable.reset();
    let_list_show();
    if (one_notice) ShowOpeningNotice(improper_end, rebuilt, asked_by);
    return EndOpening(failed);
  };
  if (started != DataInitResult::kReady) return end_opening(started == DataInitResult::kFailed);
  PutLeftOpenFilesRight();
  if (!MasterCoversSightings(state_, ui_, *sightings_)) {
    // Nothing may be saved from the short list.
    state_.CloseWithoutQuestions = true;
    return end_opening(false);
  }

  if (!date_form_shown_) {
    DateRecType today;
    MakeTodayRec(today);
    state_.FromDateRec = state_.ToDateRec = today;
    state_.DateFrom = state_.DateTo = today.date_code;
    date_form_shown_ = true;
  }
  WriteFamilyTrack(state_, ui_);
  Call(hooks.ShowModeTitle);

  // One rebuild, whichever asked for it; it recomputes the marks itself.
  if (rebuild_requested) {
    if (!RebuildAndRemark(hooks)) return end_opening(true);
    rebuilt = true;
  } else if (state_.RemarkOnOpen && !marks_current_) {
    // A sighting file made or repaired just now has had its marks set.
    Remark(hooks);
  }
  CheckPlaceLinkage(state_, ui_);
  RefreshCounts(state_);
  if (!FindFileNoCase(state_.DataDir, file_names::kSixData)) WriteSixDataMarker(state_, ui_);

  // Before the start-up mode and checklist are chosen, so the lists they
  // build carry the updated bit words.
  if (!RunStartUpdates(hooks, rebuilt)) return end_opening(true);
  rebuilt = rebuilt || request.has_value();
  if (work) work->Finish();
  work.reset();
  unstoppable.reset();
  let_list_show();
  if (one_notice) ShowOpeningNotice(improper_end, rebuilt, asked_by);
  marks_notice_wanted_ = false;

  if (state_.Options.UseNA) Call(hooks.SwitchToNorthAmerica);
  if (first) ApplyStartChecklist();
  state_.StartingUp = false;
  emergency_ = false;
  state_.RebuildOnOpen = false;
  if (hooks.MasterUpdateAvailable) {
    hooks.MasterUpdateAvailable(
        FindFileNoCase(state_.DataDir, file_names::kMasterUpdate).has_value());
  }
  if (first) ui_.LargeFonts = dots_per_inch_ != 96;

  RunOneTimeFixes(hooks);
  if (state_.PlacesChanged) Call(hooks.PlacesShown);

  state_.SubspeciesFailed = false;
  state_.SubspeciesOK = true;
  SubspeciesData subspecies(state_, ui_);
  if (std::exchange(subspecies_announced_, false)) subspecies.SetBuildAnnounced();
  subspecies.PrepareSubspeciesData();
  Call(hooks.ShowModeTitle);
  return true;
}

void DataSetOpening::HandOverDataSet(bool handed_over) {
  if (handed_over) {
    in_use_.Release();
  } else {
    in_use_.AcquireShared(state_.DataDir);
  }
}

}  // namespace quillo
