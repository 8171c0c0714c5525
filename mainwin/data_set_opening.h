#pragma once
// Opening a data set, at start and after a switch: the per-data-set state
// reset, the data-set files (on a switch), band codes, attributes and key
// words, the sighting file's start, the start-up requests (rebuild,
// re-marking, the "R" switch, a master-checklist update's "REBUILD.NOW" and
// "SUBFILE.UPD"), the start-up mode and checklist, the one-time fixes and
// the subspecies file. The window supplies what it shows through hooks.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/files/data_set_lift.h"
#include "core/files/rebuild_request.h"
#include "core/files/sighting_file.h"
#include "core/files/subfile_update.h"
#include "core/ui/checklist_services.h"
#include "core/ui/nation_selection.h"
#include "core/ui/ui_services.h"
#include "entry/attribute_table.h"
#include "entry/key_words.h"
#include "entry/keyed_file_repair.h"
#include "mainwin/jump_table.h"
#include "mainwin/menu_commands.h"

namespace quillo {

// What the window does for the opening; empty members are skipped.
struct OpeningHooks {
  // The World list is shown from its head (grid, scroll bar, focus).
  std::function<void()> ShowList;
  // The main window takes input or not.
  std::function<void(bool)> EnableWindow;
  // The caption and info panel after the list mode or counts changed.
  std::function<void()> ShowModeTitle;
  // The list is drawn again where it stands (after marks changed).
  std::function<void()> RefreshList;
  // Held, the list shows no species and no count of seen ones: the marks it
  // holds are not yet the data set's own (they are about to be set again).
  // Let go, it shows them.
  std::function<void(bool)> HoldList;
  // "Start in North America Mode": the list switches as the Switch button does.
  std::function<void()> SwitchToNorthAmerica;
  // The places were loaded again or saved: the places table shows them.
  std::function<void()> PlacesShown;
  // The data set's empty note file, made with a new sighting file on a switch.
  std::function<bool()> CreateNoteFile;
  // Shows a document; empty when it opened, else why not.
  std::function<std::string(const std::string&)> OpenDocument;
  // "Update Master Checklist (from update file)" enabled or not.
  std::function<void(bool)> MasterUpdateAvailable;
  // The data set's Journal is emptied and streaming stops (a switch).
  std::function<void()> ClearJournal;
  std::function<void()> StopStreaming;
};

class DataSetOpening {
 public:
  DataSetOpening(AppState& state, UiServices& ui, const ChecklistServices& checklists,
                 JumpTableModel& jump, NationPicker& nations);

  // The run's command line (without the program), read for "R" at the first
  // opening; `emergency` is the splash window's button, which asks for the
  // same rebuild.
  void SetStartRequests(std::vector<std::string> arguments, bool emergency);
  // What putting right the work left unfinished on the start-up data set
  // did; the first opening says it in its one message.
  void SetStartNotices(std::vector<std::string> notices) { notices_ = std::move(notices); }
  // The works a kill cut short while they wrote a file, and what became of
  // their half-written files: the first opening's one message says them too,
  // after what it says of the data set.
  void SetCutWriteNotices(std::vector<std::string> notices) {
    cut_write_notices_ = std::move(notices);
  }
  // The data set the start-up preference names. After an improper end the
  // first opening may be of another, the one the last run had open: its
  // message then names both.
  void SetStartUpDataSet(std::string name) { start_up_data_set_ = std::move(name); }
  // The screen's dots per inch, for the dialogs' larger font.
  void SetScreenDotsPerInch(int dots_per_inch) { dots_per_inch_ = dots_per_inch; }
  int ScreenDotsPerInch() const { return dots_per_inch_; }

  // Makes state.DataSetName (folder state.DataDir) the working data set.
  // False when the program must end; the messages have been shown and the
  // settings left as they should be found at the next start.
  bool OpenDataSet(const OpeningHooks& hooks);

  // The engine calls the sighting file of each opening uses (tests count
  // or fail them); null for the real ones.
  void SetEngineCalls(SightingEngineCalls* calls) { engine_calls_ = calls; }

  bool FirstOpenDone() const { return first_open_done_; }
  SightingFile& Sightings() { return *sightings_; }
  // The restorer restores into a data set only while no other program has
  // it open: quillo lets go of its own while the restorer it started runs
  // (`handed_over`), and holds it again once that has ended.
  void HandOverDataSet(bool handed_over);
  AttributeTableType& Attributes() { return attributes_; }
  KeyWordTableType& KeyWords() { return key_words_; }
  const StartChecklistItem& StartChecklist() const { return start_checklist_; }

  // The parts of the opening, for the menu commands that run them too.
  // Rebuilds the indexes, certifies the data set and recomputes the marks;
  // false when the program must end.
  bool RebuildAndRemark(const OpeningHooks& hooks);
  void Remark(const OpeningHooks& hooks);
  void ApplyStartChecklist();
  // Gives the species named in the records their first checklist bit word,
  // in every list, and saves the master checklist.
  void ApplySubFileUpdate(const std::vector<SubFileRecType>& records);

 private:
  bool LoadSwitchedDataSet(const OpeningHooks& hooks);
  // The rebuild request's work; `rebuilt` when the indexes were rebuilt
  // already in this opening.
  bool RunStartUpdates(const OpeningHooks& hooks, bool rebuilt);
  // The one message of an opening after an improper end or one that put
  // right unfinished work, shown once the work is done: what was found, what
  // was done, and whether the indexes were rebuilt.
  void ShowOpeningNotice(bool improper_end, bool rebuilt, std::optional<RebuildReason> asked_by);
  void RunOneTimeFixes(const OpeningHooks& hooks);
  // Whether a run that was killed left work behind in the data set: a keyed
  // file (sighting file, field notes, subspecies) marked as changed, or a
  // field note written for a sighting not yet stored. The opening then says
  // so in its one message, after PutLeftOpenFilesRight has put it right.
  bool LookForLeftOpenFiles();
  void PutLeftOpenFilesRight();
  // What the sighting file's repair in this opening wrote to its log
  // ("SIGHTING.MSG"), in words; empty when it wrote none.
  std::string RebuildLogNotice(const std::optional<std::filesystem::file_time_type>& before);
  // The line an opening's message gets when the subspecies file is built at
  // its end, which then says nothing more; empty when it is not.
  std::string SubspeciesNotice();
  // Ends the opening early: the settings go back to what they said before
  // it unless `failed` (then the next start treats this run as improper).
  bool EndOpening(bool failed);

  AppState& state_;
  UiServices& ui_;
  const ChecklistServices& checklists_;
  JumpTableModel& jump_;
  NationPicker& nations_;
  std::unique_ptr<SightingFile> sightings_;
  // Held while the data set is open, so that a converter waits for us.
  DataSetLock in_use_{DataSetProgram::kQuillo};
  SightingEngineCalls* engine_calls_ = nullptr;
  AttributeTableType attributes_;
  KeyWordTableType key_words_;
  StartChecklistItem start_checklist_;
  std::vector<std::string> arguments_;
  std::vector<std::string> notices_;
  std::vector<std::string> cut_write_notices_;
  std::string start_up_data_set_;
  // The first opening is of the data set the last run had open when it
  // stopped, not of the start-up one.
  bool reopened_after_stop_ = false;
  // What the marks' recomputation in this opening found to say (an empty
  // sighting file), for the opening's one message.
  std::string marks_notice_;
  bool marks_notice_wanted_ = false;
  LeftOpenFiles left_open_;
  bool sighting_left_open_ = false;
  bool note_awaits_sighting_ = false;
  std::vector<std::string> left_open_notices_;
  // Said before and after the line about the rebuilt indexes.
  std::vector<std::string> sighting_notices_;
  std::string rebuild_log_notice_;
  // The last run was stopped while it closed (File > Exit).
  bool closing_cut_ = false;
  bool emergency_ = false;
  bool first_open_done_ = false;
  bool date_form_shown_ = false;
  // The marks were recomputed in this opening and no record changed since.
  bool marks_current_ = false;
  bool proper_exit_before_ = true;
  bool subspecies_announced_ = false;
  int dots_per_inch_ = 96;
};

}  // namespace quillo
