#pragma once
// The rules of the restorer's window: the data-set folder to restore into,
// the archive to restore from (remembered in "RESTORER.INI"), the questions
// before a restore and its messages.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/files/data_set_lift.h"
#include "core/files/restore_record.h"
#include "core/io/safe_replace.h"
#include "core/ui/ui_services.h"
#include "core/ui/wait_work.h"
#include "exchange/archive_restore.h"
#include "exchange/restore_handover.h"
#include "exchange/restorer_report.h"

namespace quillo {

// The stages of a restore on its one meter, with their weights.
std::vector<WaitWorkStage> RestoreStages();

class Unzipper {
 public:
  Unzipper(UiServices& ui, std::filesystem::path program_folder);

  // `argument` is the command line's data-set folder, empty when none.
  // False, after one message and with nothing changed, when that data set is
  // open in another program (quillo, or the converter working on it): the
  // restorer then ends. Otherwise the folder is held, as quillo holds the
  // data set it has open, until the program ends.
  bool FormCreate(const std::string& argument);
  void DataSetTreeFolderSelected(const std::filesystem::path& folder);
  // A file chosen in the open dialog: true when it is a backup archive.
  // Otherwise the user is told and asked whether to choose again;
  // `choose_again` then holds the answer.
  bool SourceChosen(const std::filesystem::path& file, bool& choose_again);
  // Why the source chosen is no backup file a restore can use (none chosen,
  // gone, a folder, another kind of file, an archive of something else);
  // empty when it is one.
  std::string SourceRefusal() const;
  // Where the file window for the backup opens: the folder of the backup
  // chosen, else the default backup destination (quillo's Back Up's, then
  // the archiver's), else the home folder: where backups are, never the
  // data set.
  std::filesystem::path SourceFolder() const;
  // `progress` follows the meter: the percent of the whole restore and the
  // stage under way.
  bool RestoreBtnClick(const WaitWorkFollower& progress);
  // What the restores of this run did to the folder the program was started
  // on: quillo, which started it there, reads it from the exit code.
  RestorerEnd EndForStartFolder() const;
  // Quillo asked for a report of every folder the restores change
  // (restorer_report.h): it is written now, and again after each change.
  void AskForReport(const ReportRequest& request);
  const RestorerReport& Report() const { return report_; }

  std::string to_folder;      // no trailing "/"
  std::string data_set_name;  // upper-cased last folder name
  // The source remembered; `source` starts as it only when it is a backup
  // file still there.
  std::string default_source;
  std::string source;  // spelled as on disk: this file system minds letter case
  bool make_default = false;
  // Test seams handed to every restore (interrupt, fail_move, cut,
  // free_space); the progress is the window's.
  RestoreOptions restore_seams;
  // The file calls that write "RESTORER.INI"; null for the real ones.
  const ReplaceFileCalls* settings_calls = nullptr;

 private:
  bool TargetAcceptable();
  // Holds `folder` alone for the restore into it, in `hold`; false, after
  // one message, when another program has it open.
  bool HoldForRestore(const std::filesystem::path& folder, bool into_start_folder,
                      DataSetLock& hold);
  // Replaces "RESTORER.INI" with `text` (CR LF lines).
  ReplaceResult WriteSettings(const std::string& text);
  // A folder the restore changed: restored, or changed by a restore that
  // failed.
  void NoteChange(const std::string& folder, bool into_start_folder, bool restored);
  void NoteResolution(const std::string& folder, bool into_start_folder, RestoreResolution outcome);
  void WriteReport();

  UiServices& ui_;
  std::filesystem::path program_folder_;
  std::string start_folder_;  // the command line's folder
  // Held while the program runs, so that no converter takes the data set
  // from under it; quillo, which hands its data set over, lets go of it
  // before it starts us.
  DataSetLock start_hold_{DataSetProgram::kRestorer};
  bool start_folder_tried_ = false, start_folder_restored_ = false;
  RestorerReport report_;
  std::optional<std::filesystem::path> report_file_;
};

}  // namespace quillo
