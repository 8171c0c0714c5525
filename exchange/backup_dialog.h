#pragma once
// The rules of the in-program backup window: where the archive goes, which
// files it takes, the default destination in "QLOBACKUP.INI", the help
// shown once, the destination's drive class and every message of a backup.
// The window shows this state and calls these handlers.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/ui/ui_services.h"
#include "exchange/drive_class.h"

namespace quillo {

// What the window (or a test) does for the logic.
struct BackupDialogHooks {
  std::function<void()> show_help;
  std::function<void(const std::filesystem::path& archive, const std::filesystem::path& folder)>
      show_archive;
  std::function<void(int percent)> progress;
  std::function<DriveClass(const std::filesystem::path&)> classify;  // the mount table's when empty
  // The user's home folder; $HOME when empty.
  std::function<std::filesystem::path()> home_folder;
};

// The destination class as the window's type label shows it.
const char* DriveClassText(DriveClass kind);

// A file that could not be written for lack of room on its disk, and what
// it holds ("the backup settings"), for the one message about the disk.
struct UnwrittenFile {
  std::filesystem::path file;
  std::string what;
};
// True when a failed write failed for lack of room (a full disk or quota).
bool NoRoomLeft(int system_error);

class BackupDialog {
 public:
  BackupDialog(AppState& state, UiServices& ui, BackupDialogHooks hooks);

  void FormCreate();
  // The one-time help, and one message when files could not be written
  // for lack of room (those of `no_room` included).
  void FormActivate();
  void DataSetTreeChange(const std::filesystem::path& folder);
  void DestinationTreeChange(const std::filesystem::path& folder);
  // True when the archive was written.
  bool BackUpButtonClick();
  void ViewArchiveBtnClick();
  // True when the window may close.
  bool DoneButtonClick();
  // Escape: one question, and only when nothing was backed up or stopped;
  // No says the steps of a backup, as Done's No does. True when the window
  // may close.
  bool LeaveByEscape();

  std::filesystem::path ArchivePath() const;

  // The window's state.
  std::filesystem::path from_folder, base_folder, to_folder;
  std::filesystem::path from_tree_root, to_tree_root;
  // What the FROM tree offers: the data sets of the folder that holds the
  // current one, as the data-set menu finds them.
  std::filesystem::path data_sets_folder;
  std::vector<std::filesystem::path> data_set_choices;
  std::string archive_base_name;
  DriveClass destination_class = DriveClass::kHardDrive;
  std::string destination_type_text;
  bool backed_up = false;
  bool entire = true, entire_enabled = true;
  bool new_default = false;
  // View shows the archive the last backup of this window wrote, from the
  // folder it backed up; a backup that fails after starting to write
  // leaves none to view.
  bool view_enabled = false;
  std::filesystem::path viewed_archive, viewed_folder;
  // Where the last backup went ("ZEPHA.QLZ written in /media/ann/USB"); empty
  // until a backup of this window succeeds, and while the next one runs.
  std::string written_text;
  // A backup of this window was stopped: button 3 was clicked, so leaving
  // asks no question about it. Cleared by a backup that is written.
  bool stopped = false;
  // The line after the last backup, when it was stopped (BackupStoppedLine);
  // empty otherwise, and while the next one runs.
  std::string stopped_text;
  // Files not written for lack of room since the window was asked for:
  // told in one message once the window is up, which stays usable.
  std::vector<UnwrittenFile> no_room;

 private:
  // Back in the window after leaving was declined: the steps of a backup.
  void TellBackupSteps();
  void ClassifyDestination();
  // Where backups go when no usable default is set: the home folder, never
  // the data set itself.
  std::filesystem::path FallbackDestination() const;
  bool WriteDefaultDestination();
  // Writes a text file of the program folder through the program's save
  // calls. A lack of room is noted in `no_room`; any other failure is told.
  bool WriteProgramFile(const std::string& name, const std::vector<std::string>& lines,
                        const std::string& what);

  AppState& state_;
  UiServices& ui_;
  BackupDialogHooks hooks_;
};

}  // namespace quillo
