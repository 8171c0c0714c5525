#include "exchange/backup_dialog.h"

#include <sys/stat.h>

#include <cerrno>
#include <ctime>

#include "core/io/data_set_folders.h"
#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/ini_file.h"
#include "core/io/safe_replace.h"
#include "core/io/text_lines.h"
#include "core/text/path_text.h"
#include "exchange/archive_view.h"
#include "exchange/backup_destination.h"
#include "exchange/backup_files.h"
#include "exchange/backup_writing.h"
#include "exchange/message_path.h"
#include "exchange/zip_archive.h"

namespace quillo {

namespace fs = std::filesystem;

namespace {

constexpr char kQuitBackupQuestion[] =
    "You haven't clicked button 3 to back up your data. Do you want to QUIT backup anyway?";

constexpr char kSection[] = "Archive Paths";
constexpr char kKey[] = "Destination Path";
// The in-program backup packs fast; the archiver packs at the normal level.
constexpr int kFastestLevel = 1;

struct GroupFailure {
  const char* message;
  bool hardware;
};

// The data-file groups in the order of BackupGroupMasks(kDataFiles). A
// group fails only for a file it cannot read, so the message names that
// file and the system's reason rather than guessing at a full drive.
const GroupFailure kGroupFailures[] = {
    {"Error adding *.QLO files.", true},  {"Error adding SIGHTING.DAT.", true},
    {"Error adding FNOTES files.", true}, {"Error adding .CLB and/or .STO files.", false},
    {"Error adding *.ZLF files.", false}, {"Error adding RUNNING JOURNAL.TXT.", true},
};

// The one message before the window when the disk has no room left.
std::string NoRoomText(const std::vector<UnwrittenFile>& files) {
  std::string text = "THE DISK IS FULL: there was no room left to write";
  for (const UnwrittenFile& file : files)
    text += "\n\r  " + PathText(file.file) + " (" + file.what + ")";
  return text +
         ".\n\rThe Backup window can be used all the same: choose a destination folder on a "
         "drive with room for the backup file.";
}

std::string NothingToBackUpText(const fs::path& folder, bool entire, const fs::path& archive) {
  std::error_code error;
  return "Nothing to back up: " + PathText(folder) +
         (entire ? " holds no files." : " holds none of the Quillo data files.") +
         "\n\rNo backup was written" +
         (fs::exists(archive, error) ? "; the older backup file is kept as it was." : ".");
}

// One message for a backup whose archive could not be written: what went
// wrong, with the file at fault.
std::string CloseFailureText(ArchiveFailure failure, const ArchiveWriter& writer,
                             const std::string& why) {
  switch (failure) {
    case ArchiveFailure::kDiskFull:
      return "BACKUP FAILED!  THE DISK IS FULL!\n\r" + why + "\n\rBACKUP NOT COMPLETED!";
    case ArchiveFailure::kFolderRefused:
      return "BACKUP FAILED!  THE FOLDER REFUSED THE BACKUP FILE\n\r" + why +
             "\n\rBACKUP NOT COMPLETED!";
    case ArchiveFailure::kUnreadable:
      return "BACKUP FAILED!  " + ReadFailureText(writer, why) + "\n\rBACKUP NOT COMPLETED!";
    default:
      return "BACKUP FAILED!  THE SYSTEM REPORTS A DISK PROBLEM\n\r" + why +
             "\n\rBACKUP NOT COMPLETED!";
  }
}

}  // namespace

bool NoRoomLeft(int system_error) {
  return system_error == ENOSPC || system_error == EDQUOT;
}

const char* DriveClassText(DriveClass kind) {
  switch (kind) {
    case DriveClass::kFloppy:
      return "Floppy Drive";
    case DriveClass::kCardOrFlash:
      return "CF/SD card or flash drive";
    case DriveClass::kCdOrDvd:
      return "CD or DVD Drive";
    case DriveClass::kHardDrive:
      break;
  }
  return "Hard Disk";
}

BackupDialog::BackupDialog(AppState& state, UiServices& ui, BackupDialogHooks hooks)
    : state_(state), ui_(ui), hooks_(std::move(hooks)) {
  if (!hooks_.classify)
    hooks_.classify = [](const fs::path& folder) { return ClassifyFolder(folder); };
}

fs::path BackupDialog::ArchivePath() const {
  return FileInFolder(to_folder, archive_base_name + file_names::kArchiveExtension);
}

void BackupDialog::FormCreate() {
  backed_up = false;
  destination_class = DriveClass::kHardDrive;
  view_enabled = false;
  viewed_archive.clear();
  written_text.clear();
  entire = true;
  entire_enabled = true;
  const fs::path data_dir = FolderText(state_.DataDir);
  from_folder = base_folder = from_tree_root = data_dir;
  archive_base_name = LastFolderName(data_dir.string());
  data_sets_folder = data_dir.parent_path();
  data_set_choices.clear();
  for (const std::string& name : DataSetFolderNames(data_sets_folder))
    data_set_choices.push_back(data_sets_folder / name);

  // An archive kept inside the data set it backs up is lost with it, so the
  // default destination lies outside it: the one last made the default,
  // else the home folder.
  const fs::path fallback = FallbackDestination();
  std::optional<fs::path> settings = FindFileNoCase(state_.ProgDir, file_names::kBackupSettings);
  if (settings) {
    IniFile ini;
    ini.Load(*settings, nullptr);
    std::string value = ini.ReadString(kSection, kKey, "None");
    fs::path destination = fallback;
    if (value != "None") {
      std::error_code error;
      if (!fs::is_directory(value, error)) {
        ui_.ShowInfo("Default Backup Destination, " + PathText(value) +
                     " does not exist\n\rYour home folder " + PathText(fallback) +
                     " will be used when you do a backup, unless you change it.");
      } else if (!InsideDataSet(value, FolderText(state_.DataDir))) {
        destination = FolderText(value);
      }
    }
    to_folder = to_tree_root = destination;
  } else {
    const size_t unwritten = no_room.size();
    WriteProgramFile(file_names::kBackupSettings,
                     {"[Archive Paths]", std::string("Destination Path=") + fallback.string()},
                     "the backup settings");
    to_folder = to_tree_root = fallback;
    new_default = true;
    // On a full disk the one message about it asks for a destination too.
    if (no_room.size() == unwritten) {
      ui_.ShowMess(
          "You have no default backup destination -- \n\rthe folder to store your backup "
          "file.\n\r\n\rChoose one from the Destination window.");
    }
  }
  ClassifyDestination();
}

fs::path BackupDialog::FallbackDestination() const {
  return DefaultDestinationOutside(FolderText(state_.DataDir),
                                   hooks_.home_folder ? hooks_.home_folder() : UserHomeFolder());
}

bool BackupDialog::WriteProgramFile(const std::string& name, const std::vector<std::string>& lines,
                                    const std::string& what) {
  const fs::path file = FileInFolder(state_.ProgDir, name);
  ReplaceOptions options;
  options.calls = state_.SaveFileCalls;
  const ReplaceResult result = ReplaceFile(file, JoinLinesCrlf(lines), options);
  if (result.saved) return true;
  if (NoRoomLeft(result.cause)) {
    no_room.push_back({file, what});
  } else {
    ui_.ShowMess(result.error);
  }
  return false;
}

void BackupDialog::FormActivate() {
  // The marker goes first: "this one time only" holds only once it is
  // written, so on a full disk the help waits for an opening with room.
  bool help = false;
  if (!FindFileNoCase(state_.ProgDir, file_names::kBackupHelpMarker)) {
    const size_t unwritten = no_room.size();
    WriteProgramFile(file_names::kBackupHelpMarker,
                     {"Visited Backup Help on (M-D-Y) " + ShortDate(std::time(nullptr))},
                     "the note that the Backup Help was shown");
    help = no_room.size() == unwritten;
  }
  if (!no_room.empty()) {
    ui_.ShowMess(NoRoomText(no_room));
    no_room.clear();
  }
  if (!help) return;
  ui_.ShowInfo(
      "The Backup facility is brand new.\n\rThis one time only, the Backup Help will be presented "
      "to you.\n\rPlease review it carefully to ensure you are getting the most reliable "
      "backup.\n\rThe Backup Help page is available any time on the Backup dialog.");
  if (hooks_.show_help) hooks_.show_help();
}

void BackupDialog::DataSetTreeChange(const fs::path& folder) {
  from_folder = base_folder = FolderText(folder);
  archive_base_name = LastFolderName(from_folder.string());
}

void BackupDialog::ClassifyDestination() {
  destination_class = hooks_.classify(to_folder);
  destination_type_text = DriveClassText(destination_class);
  entire_enabled = destination_class != DriveClass::kFloppy;
  if (!entire_enabled) entire = false;
}

void BackupDialog::DestinationTreeChange(const fs::path& folder) {
  to_folder = FolderText(folder);
  ClassifyDestination();
  if (destination_class == DriveClass::kFloppy) {
    ui_.ShowMess(
        "Floppy drives don't have enough space to use for backup.\n\rPlease select another "
        "Destination drive type.");
  }
}

bool BackupDialog::BackUpButtonClick() {
  written_text.clear();
  stopped_text.clear();
  if (destination_class == DriveClass::kFloppy) {
    ui_.ShowMess(
        "Floppy drives don't have enough space to use for Version 6 Backup.\n\rPlease select "
        "another Destination drive type.");
    return false;
  }
  if (InsideDataSet(to_folder, base_folder)) {
    ui_.ShowMess(InsideDataSetText(to_folder, base_folder));
    return false;
  }
  if (destination_class == DriveClass::kCdOrDvd) {
    ui_.ShowInfo(
        "Destination is a CD.  You are responsible for ensuring that \n\rthe CD is written and "
        "closed correctly and that the archive \n\rfile is good.  Click Help for more "
        "information about CDs.");
  }
  std::error_code error;
  if (!fs::is_directory(to_folder, error)) {
    ui_.ShowMess("Destination folder " + PathText(to_folder) +
                 " not found or not readable. Backup failed.");
    return false;
  }
  const fs::path archive = ArchivePath();
  if (!fs::is_directory(base_folder, error)) {
    ui_.ShowMess("Data set folder " + PathText(base_folder) + " not found. Backup failed.");
    return false;
  }
  std::vector<BackupGroup> groups = ListBackupGroups(
      base_folder, entire ? BackupChoice::kEntireFolder : BackupChoice::kDataFiles, archive);
  size_t files = 0;
  for (const BackupGroup& group : groups) files += group.files.size();
  if (files == 0) {
    ui_.ShowMess(NothingToBackUpText(base_folder, entire, archive));
    return false;
  }

  if (fs::exists(archive, error)) {
    struct stat info {};
    std::string date;
    if (::stat(archive.c_str(), &info) == 0) date = ShortDate(info.st_mtime);
    if (!ui_.Confirm("OK to overwrite existing backup file dated " + date + "\n\r" +
                     PathText(archive) + "?")) {
      ui_.ShowMess("Backup operation canceled");
      return false;
    }
  }

  // The new archive is written under a work name and replaces the older one
  // only once it reads back whole: a failure below leaves the older as it was.
  ArchiveWriter writer;
  writer.RecordIn(state_.ProgDir, StagingProgram::kQuillo);
  std::string why;
  if (!writer.Create(archive, kFastestLevel, &why)) {
    ui_.ShowMess("The backup file " + PathText(archive) + " cannot be made: " + why +
                 "\n\rBackup failed.");
    return false;
  }
  // From here a failure means this backup wrote no archive: there is none
  // of it to view. A stop leaves what there was before.
  const bool could_view = view_enabled;
  const fs::path could_view_archive = viewed_archive;
  view_enabled = false;
  viewed_archive.clear();
  ArchiveFailure failure = ArchiveFailure::kNone;
  if (entire) {
    if (!writer.Add(groups.front().files, &why)) {
      const std::string text =
          "Error adding files. " + ReadFailureText(writer, why) + "\n\rBackup failed.";
      // Ended before it is told, so a stop with the message up says it no more.
      writer.Discard();
      ui_.ShowMess(text);
      return false;
    }
  } else {
    bool hardware_error = false;
    for (size_t i = 0; i < groups.size(); ++i) {
      if (writer.Add(groups[i].files, &why)) continue;
      FailureTelling told(writer.Record());
      ui_.ShowMess(std::string(kGroupFailures[i].message) + "\n\r" + ReadFailureText(writer, why));
      if (kGroupFailures[i].hardware) hardware_error = true;
    }
    if (hardware_error) {
      writer.Discard();
      ui_.ShowMess("Backup failed due to hardware errors!");
      return false;
    }
  }
  const bool closed = CloseOnBusyWindow(writer, ui_, hooks_.progress, &why, &failure);
  if (const std::string removed = RemovedStagingText(writer.RemovedStaging()); !removed.empty())
    ui_.ShowInfo(removed);
  if (!closed) {
    if (failure == ArchiveFailure::kStopped) {
      view_enabled = could_view;
      viewed_archive = could_view_archive;
      stopped = true;
      stopped_text = BackupStoppedLine(archive);
      ui_.ShowMess(BackupStoppedText(archive));
    } else {
      ui_.ShowMess(failure == ArchiveFailure::kNothingAdded
                       ? NothingToBackUpText(base_folder, entire, archive)
                       : CloseFailureText(failure, writer, why));
    }
    return false;
  }
  if (new_default) WriteDefaultDestination();
  view_enabled = true;
  viewed_archive = archive;
  viewed_folder = base_folder;
  backed_up = true;
  // The open data set is safe now: leaving it does not ask for a backup
  // again until a sighting is recorded.
  if (fs::equivalent(base_folder, state_.DataDir, error)) state_.NoFreshData = true;
  written_text = PathText(archive.filename()) + " written in " + PathText(FolderText(to_folder));
  return true;
}

bool BackupDialog::WriteDefaultDestination() {
  // Not written when the window opened (a full disk): made now.
  if (!FindFileNoCase(state_.ProgDir, file_names::kBackupSettings)) {
    if (WriteProgramFile(file_names::kBackupSettings,
                         {"[Archive Paths]", "Destination Path=" + FolderText(to_folder)},
                         "the backup settings"))
      return true;
    if (!no_room.empty()) ui_.ShowMess(NoRoomText(no_room));
    no_room.clear();
    return false;
  }
  fs::path file = FileInFolder(state_.ProgDir, file_names::kBackupSettings);
  IniFile ini;
  std::string error;
  if (!ini.Load(file, &error)) {
    ui_.ShowMess(error);
    return false;
  }
  ini.WriteString(kSection, kKey, FolderText(to_folder));
  if (!ini.Save(file, &error)) {
    ui_.ShowMess(error);
    return false;
  }
  return true;
}

void BackupDialog::ViewArchiveBtnClick() {
  if (!view_enabled) return;
  const fs::path archive = viewed_archive;
  if (destination_class == DriveClass::kCdOrDvd) {
    // The user's acknowledgement of each message gives the drive time.
    int attempt = 0;
    std::error_code error;
    while (!fs::exists(archive, error)) {
      if (++attempt > 3) {
        view_enabled = false;
        ui_.ProcessPendingEvents();
        ui_.ShowMess(PathText(archive) + " apparently dismounted\n\rCan't view it now.");
        return;
      }
      ui_.ShowMess(PathText(archive) + " not ready to view.");
    }
  }
  if (hooks_.show_archive) hooks_.show_archive(archive, viewed_folder);
}

bool BackupDialog::LeaveByEscape() {
  if (backed_up || stopped) return true;
  // Esc and Yes is a quick way out: the window closes with no more words.
  if (ui_.Confirm(kQuitBackupQuestion)) return true;
  TellBackupSteps();
  return false;
}

void BackupDialog::TellBackupSteps() {
  ui_.ShowMess(
      "If you want to back up your data, select (1) Back Up FROM path and (2) Back Up TO path, "
      "and then click button (3).");
}

bool BackupDialog::DoneButtonClick() {
  // After a stop the user knows what became of the backup: the message and
  // the window's line said it, and neither question below would be true.
  if (backed_up || stopped) return true;
  if (ui_.Confirm("Did you just do a copy-and-paste?")) {
    ui_.ShowMess("You are responsible for ensuring that the folder was successfully copied.");
    return true;
  }
  if (ui_.Confirm(kQuitBackupQuestion)) {
    ui_.ShowMess("Leaving Backup -- data NOT backed up.");
    return true;
  }
  TellBackupSteps();
  return false;
}

}  // namespace quillo
