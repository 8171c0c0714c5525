#include "tools/backup/zipper.h"

#include <optional>

#include "core/files/data_set_lift.h"
#include "core/files/pending_operations.h"
#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/ini_file.h"
#include "core/io/text_lines.h"
#include "core/text/path_text.h"
#include "core/ui/wait_stages.h"
#include "exchange/backup_destination.h"
#include "exchange/backup_files.h"
#include "exchange/backup_writing.h"
#include "exchange/message_path.h"
#include "exchange/zip_archive.h"
#include "tools/backup/backup_tool_support.h"

namespace quillo {

// The messages and questions of the archiver, from its first on, are the
// guide's part on backing up, wherever the window stands.
constexpr char kArchiverChapter[] = "backup";

namespace fs = std::filesystem;

namespace {

constexpr char kSection[] = "Archive Paths";
constexpr char kKey[] = "Destination Path";
constexpr int kNormalLevel = 6;
constexpr size_t kMessageLimit = 255;

struct GroupMessages {
  const char* message;
  bool essential;  // without it the archive is no backup of the data set
};

// The groups of BackupGroupMasks(kDataFilesWithExtras), in order. A group
// fails only for a file it cannot read; the message goes on with that file
// and the system's reason.
const GroupMessages kGroupMessages[] = {
    {"Error adding *.QLO.", true},        {"Error adding SIGHTING.", true},
    {"Error adding FNOTES.", true},       {"Error adding .CLB and/or .STO.", false},
    {"Error adding *.ZLF.", false},       {"Error adding RUNNING JOURNAL.TXT.", true},
    {"Error adding extra files.", false},
};

std::string KeptText(const fs::path& archive) {
  std::error_code error;
  return fs::exists(archive, error) ? "\n\rThe older backup file is kept as it was." : "";
}

const char* CaptionFor(DriveClass kind) {
  switch (kind) {
    case DriveClass::kFloppy:
      return "Selected Destination  (TO) -- Floppy Drive";
    case DriveClass::kCardOrFlash:
      return "Selected Destination  (TO) -- CF, SD or \"fob\" Drive";
    case DriveClass::kCdOrDvd:
      return "Selected Destination  (TO) -- CD or DVD Drive";
    case DriveClass::kHardDrive:
      break;
  }
  return "Selected Destination  (TO) -- Hard Disk";
}

}  // namespace

Zipper::Zipper(UiServices& ui, fs::path program_folder,
               std::function<DriveClass(const fs::path&)> classify,
               std::function<fs::path()> home_folder)
    : ui_(ui),
      program_folder_(std::move(program_folder)),
      classify_(std::move(classify)),
      home_folder_(std::move(home_folder)) {
  if (!classify_) classify_ = [](const fs::path& folder) { return ClassifyFolder(folder); };
  if (!home_folder_) home_folder_ = UserHomeFolder;
}

void Zipper::FormCreate(const std::string& argument) {
  GuideWorkScope work(ui_, kArchiverChapter);
  backed_up = dropped = false;
  destination_class = DriveClass::kHardDrive;
  entire = true;
  from_folder = argument.empty() ? std::string() : WithoutTrailingSlash(argument);
  archive_base_name = from_folder.empty() ? std::string() : LastFolderName(from_folder);
  // An archive kept inside the data set it backs up is lost with it: the
  // default destination lies outside, the home folder unless one is set.
  const std::string fallback = DefaultDestinationOutside(from_folder, home_folder_()).string();
  std::optional<fs::path> settings = FindFileNoCase(program_folder_, file_names::kArchiverSettings);
  if (settings) {
    IniFile ini;
    ini.Load(*settings, nullptr);
    std::string value = ini.ReadString(kSection, kKey, "None");
    std::error_code error;
    default_destination =
        (value == "None" || !fs::is_directory(value, error) || InsideDataSet(value, from_folder))
            ? fallback
            : WithoutTrailingSlash(value);
  } else {
    std::string error;
    if (!SaveTextLines(program_folder_, file_names::kArchiverSettings,
                       {"[Archive Paths]", std::string("Destination Path=") + fallback}, &error)) {
      ui_.ShowMess(error);
    }
    default_destination = fallback;
    new_default = true;
    ui_.ShowMess(
        "You have no default backup destination -- \n\rthe folder to store your backup "
        "file.\n\r\n\rChoose one from the Destination window.");
  }
  to_folder = default_destination;
}

void Zipper::DataSetTreeFolderSelected(const fs::path& folder) {
  from_folder = WithoutTrailingSlash(folder.string());
  archive_base_name = LastFolderName(from_folder);
}

void Zipper::DestinationTreeFolderSelected(const fs::path& folder) {
  to_folder = WithoutTrailingSlash(folder.string());
  destination_class = classify_(to_folder);
  destination_caption = CaptionFor(destination_class);
  entire_enabled = destination_class != DriveClass::kFloppy;
  if (!entire_enabled) entire = false;
}

void Zipper::WriteDestination(const std::string& folder) {
  fs::path file = FileInFolder(program_folder_, file_names::kArchiverSettings);
  IniFile ini;
  std::string error;
  ini.Load(file, &error);
  ini.WriteString(kSection, kKey, folder);
  if (!ini.Save(file, &error)) ui_.ShowMess(error);
}

bool Zipper::BackUpBtnClick(const std::function<void(int)>& progress) {
  GuideWorkScope work(ui_, kArchiverChapter);
  stopped_text.clear();
  const bool floppy = destination_class == DriveClass::kFloppy;
  if (from_folder.empty() || fs::path(from_folder) == fs::path(from_folder).root_path()) {
    ui_.ShowMess("You can't back up an entire drive.  ( " + PathText(from_folder) +
                 " )  Please select a folder.");
    return false;
  }
  if (!FindFileNoCase(from_folder, file_names::kMaster) ||
      !FindFileNoCase(from_folder, file_names::kPlaces)) {
    // Only No backs the folder up; Esc (Cancel) leaves it, as Yes does.
    if (ui_.ConfirmOrCancel("This does not look like a Quillo Data set.\n\rDo you want to "
                            "choose another folder?") != YesNoCancel::kNo) {
      return false;
    }
    if (floppy) {
      ui_.ShowMess(
          "ARCHIVER will back up only Quillo data set files when using a floppy disk.\n\rYou may "
          "not be getting what you wish.");
    }
  }
  if (floppy && entire &&
      !ui_.Confirm("You have asked for the entire folder to be backed up,\n\rbut it might not "
                   "fit on a floppy disk. Do you want to continue?")) {
    return false;
  }
  if (to_folder.empty()) {
    ui_.ShowMess(
        "No destination folder to back up TO provided, or\n\rdefault destination folder no "
        "longer there.");
    return false;
  }
  if (InsideDataSet(to_folder, from_folder)) {
    ui_.ShowMess(InsideDataSetText(to_folder, from_folder));
    return false;
  }
  if (to_folder != default_destination && new_default) WriteDestination(to_folder);

  const fs::path archive =
      FileInFolder(to_folder, archive_base_name + file_names::kArchiveExtension);
  std::error_code error;
  if (fs::exists(archive, error)) {
    // The old archive is replaced only once the new one is written whole.
    if (!ui_.Confirm(PathText(archive) +
                     " is already there.\n\rErase the old copy to do a new backup?")) {
      ui_.ShowMess("Canceling backup");
      return false;
    }
  }
  // Held while it is read, shared as quillo holds it: a restore or a
  // conversion begun meanwhile would leave the backup half old, half new.
  DataSetLock reading(DataSetProgram::kArchiver);
  if (!reading.AcquireShared(from_folder) && DataSetBeingLifted(from_folder)) {
    ui_.ShowMess(DataSetHeldText(from_folder, "Back it up") + "\n\rNo backup was written." +
                 KeptText(archive));
    return false;
  }
  std::vector<BackupGroup> groups = ListBackupGroups(from_folder,
                                                     entire   ? BackupChoice::kEntireFolder
                                                     : floppy ? BackupChoice::kDataFiles
                                                              : BackupChoice::kDataFilesWithExtras,
                                                     archive);
  size_t files = 0;
  for (const BackupGroup& group : groups) files += group.files.size();
  if (files == 0) {
    ui_.ShowMess("Nothing to back up: " + PathText(from_folder) +
                 (entire ? " holds no files." : " holds none of the Quillo data files.") +
                 "\n\rNo backup was written." + KeptText(archive));
    return false;
  }
  ui_.WaitOn(wait_stages::kWriteBackup);
  // The new archive is written under a work name and replaces the older one
  // only once it reads back whole: a failure leaves the older as it was.
  ArchiveWriter writer;
  writer.RecordIn(program_folder_, StagingProgram::kArchiver);
  std::string why;
  if (!fs::is_directory(to_folder, error) || !writer.Create(archive, kNormalLevel, &why)) {
    ui_.WaitOff();
    if (destination_class == DriveClass::kCdOrDvd) {
      ui_.ShowMess("Maybe you didn't format the CD? See the instructions.");
    }
    ui_.ShowMess(
        "Failed to open an archive for backup.\n\rThe backup destination device is not ready or "
        "defective.");
    return false;
  }
  // From here a failure means this backup wrote no archive: there is none
  // of it to view. A stop leaves what there was before.
  const bool could_view = view_enabled;
  const fs::path could_view_archive = last_archive;
  view_enabled = false;
  last_archive.clear();
  bool essential_missing = false;
  if (entire) {
    if (!writer.Add(groups.front().files, &why)) {
      ui_.ShowMess("Error adding all files to the archive.\n\r" + ReadFailureText(writer, why));
      essential_missing = true;
    }
  } else {
    for (size_t i = 0; i < groups.size(); ++i) {
      if (writer.Add(groups[i].files, &why)) continue;
      ui_.ShowMess(std::string(kGroupMessages[i].message) + "\n\r" + ReadFailureText(writer, why));
      if (kGroupMessages[i].essential) essential_missing = true;
    }
  }
  if (essential_missing) {
    // An archive without the data set's own files is no backup: it must not
    // take the place of an older, whole one.
    writer.Discard();
    ui_.WaitOff();
    ui_.ShowMess("Backup failed: files of the data set could not be read." + KeptText(archive));
    return false;
  }
  // The busy window over the archiver's window and the window's own meter
  // show the same progress.
  ArchiveFailure failure;
  bool closed = CloseOnBusyWindow(writer, ui_, progress, &why, &failure);
  ui_.WaitOff();
  if (!closed && failure == ArchiveFailure::kStopped) {
    view_enabled = could_view;
    last_archive = could_view_archive;
    stopped = true;
    stopped_text = BackupStoppedLine(archive);
    ui_.ShowMess(BackupStoppedText(archive));
    return false;
  }
  if (!closed) {
    // Nothing was written: no success message, no backed-up flag.
    std::string reason =
        failure == ArchiveFailure::kDiskFull       ? "Disk full. It won't fit on this disk!"
        : failure == ArchiveFailure::kNothingAdded ? "Nothing to back up: no file could be added."
                                                   : ReadFailureText(writer, why);
    ui_.ShowMess("Error closing archive: " + reason + "\n\rNo backup was written." +
                 KeptText(archive));
    return false;
  }
  backed_up = true;
  close_caption = "Done";
  std::string text = "Data set " + PathText(from_folder) + " backed up to " + PathText(archive) +
                     "\n\r\n\rYou can view the backup archive contents if you wish.\n\r\n\rClick "
                     "\"Done\" if you have no more data sets to back up.";
  ui_.ShowMess(text.substr(0, kMessageLimit));
  last_archive = archive;
  view_enabled = true;
  return true;
}

bool Zipper::CloseBtnClick() {
  GuideWorkScope work(ui_, kArchiverChapter);
  // After a stop the user knows what became of the backup: the message and
  // the window's line said it, and neither question below would be true.
  if (!backed_up && !dropped && !stopped) {
    if (ui_.Confirm("Did you just do a drag-and-drop?")) {
      ui_.ShowMess("You are responsible for ensuring that the folder was successfully copied.");
    } else if (ui_.Confirm("You haven't clicked button 3 to back up your data. Do you want to "
                           "QUIT backup anyway?")) {
      ui_.ShowMess("Leaving Backup -- data NOT backed up.");
    } else {
      ui_.ShowMess(
          "If you want to back up your data, select the Back Up FROM path and the Back Up TO "
          "path, and then click button 3.");
      return false;
    }
  }
  if (dropped) ui_.ShowMess("I sensed a drag-and-drop operation.");
  KeepNewDefault();
  return true;
}

void Zipper::KeepNewDefault() {
  // A folder inside the data set never becomes the default.
  if (new_default && !InsideDataSet(to_folder, from_folder)) WriteDestination(to_folder);
}

}  // namespace quillo
