#pragma once
// The rules of the archiver's window: the data set to back up, the
// destination remembered in "ARCHIVE.INI", the drive class, the backup with
// its groups and messages, and leaving.
#include <filesystem>
#include <functional>
#include <string>

#include "core/ui/ui_services.h"
#include "exchange/drive_class.h"

namespace quillo {

class Zipper {
 public:
  // `home_folder` gives the user's home folder (UserHomeFolder when empty).
  Zipper(UiServices& ui, std::filesystem::path program_folder,
         std::function<DriveClass(const std::filesystem::path&)> classify = {},
         std::function<std::filesystem::path()> home_folder = {});

  void FormCreate(const std::string& argument);
  void DataSetTreeFolderSelected(const std::filesystem::path& folder);
  void DestinationTreeFolderSelected(const std::filesystem::path& folder);
  bool BackUpBtnClick(const std::function<void(int)>& progress);
  // True when the window may close.
  bool CloseBtnClick();

  std::string from_folder, archive_base_name;
  std::string default_destination, to_folder;
  DriveClass destination_class = DriveClass::kHardDrive;
  std::string destination_caption = "Selected Destination   (TO)";
  bool entire = true, entire_enabled = true, new_default = false;
  bool backed_up = false, dropped = false;
  // A backup of this window was stopped: button 3 was clicked, so leaving
  // asks no question about it.
  bool stopped = false;
  // The line after the last backup, when it was stopped (BackupStoppedLine);
  // empty otherwise, and while the next one runs.
  std::string stopped_text;
  std::string close_caption = "Quit";
  std::filesystem::path last_archive;
  bool view_enabled = false;

 private:
  void WriteDestination(const std::string& folder);
  void KeepNewDefault();

  UiServices& ui_;
  std::filesystem::path program_folder_;
  std::function<DriveClass(const std::filesystem::path&)> classify_;
  std::function<std::filesystem::path()> home_folder_;
};

}  // namespace quillo
