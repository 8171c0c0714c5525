#include "tools/backup/unzipper.h"

#include <optional>

#include "core/files/pending_operations.h"
#include "core/files/restore_record.h"
#include "core/io/data_set_folders.h"
#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/ini_file.h"
#include "core/io/text_lines.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"
#include "core/ui/wait_meter_pass.h"
#include "core/ui/wait_stages.h"
#include "core/ui/wait_stop.h"
#include "exchange/archive_restore.h"
#include "exchange/backup_destination.h"
#include "exchange/backup_dialog.h"
#include "exchange/message_path.h"
#include "tools/backup/backup_tool_support.h"

namespace quillo {

// The restorer's messages and questions are the guide's part on restoring.
constexpr char kRestorerChapter[] = "restore";

namespace fs = std::filesystem;

namespace {

constexpr char kSection[] = "Restore Data";
constexpr char kKey[] = "Restore Source";
constexpr char kNothingRestoredText[] = "Nothing was restored: the data set is as it was.";

// A data set that another program has open is never restored under it:
// the program would go on with what it read before, and write it back.
std::string InUseText(const fs::path& folder, bool at_start) {
  const std::string end = at_start ? " Terminating . . . " : "\n\rNothing was restored.";
  const DataSetHolders holders = DataSetHoldersOf(folder);
  // Quillo restores the data set it has open from its own menu.
  if (holders.quillo && !holders.alone && !DataSetBeingRestored(folder)) {
    return "The data set " + PathText(folder) +
           " is open in Quillo.\n\rLeave Quillo and start the restore again, or restore it from "
           "Quillo's own menu: Utilities > Restore Data." +
           end;
  }
  return DataSetHeldText(folder, "Restore it") + end;
}

std::string AsciiUpper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool HasBackupExtension(const fs::path& file) {
  return AsciiUpper(file.extension().string()).rfind(".QLZ", 0) == 0;
}

// A remembered source worth offering: a backup file that is still there. The
// first start remembers the data set's own folder, and a file may be gone.
bool Offerable(const std::string& remembered) {
  std::error_code error;
  return !remembered.empty() && fs::is_regular_file(remembered, error) &&
         HasBackupExtension(remembered);
}

constexpr char kSelectSourceHint[] =
    "\n\rSelect a Quillo backup file (.QLZ) with \"2. Select the Backup file SOURCE (FROM)\".";

}  // namespace

Unzipper::Unzipper(UiServices& ui, fs::path program_folder)
    : ui_(ui), program_folder_(std::move(program_folder)) {}

bool Unzipper::FormCreate(const std::string& argument) {
  GuideWorkScope work(ui_, kRestorerChapter);
  to_folder = argument.empty() ? std::string() : WithoutTrailingSlash(argument);
  start_folder_ = to_folder;
  start_folder_tried_ = start_folder_restored_ = false;
  report_.folders.clear();
  data_set_name = AsciiUpper(LastFolderName(to_folder));
  std::error_code unreadable;
  if (!to_folder.empty() && fs::is_directory(to_folder, unreadable)) {
    // Alone for a moment, to learn that no other program has it open; then
    // shared, as an open data set is held.
    if (!start_hold_.Acquire(to_folder)) {
      ui_.ShowInfo(InUseText(to_folder, true));
      return false;
    }
    start_hold_.AcquireShared(to_folder);
  }
  // A restore of this data set that was cut short is finished or put back
  // before anything else is done with it.
  if (!to_folder.empty() && fs::is_directory(to_folder, unreadable)) {
    RestoreResolution outcome = RestoreResolution::kNone;
    ResolveInterruptedRestore(to_folder, ui_, nullptr, &outcome);
    NoteResolution(to_folder, true, outcome);
  }
  std::optional<fs::path> settings = FindFileNoCase(program_folder_, file_names::kRestorerSettings);
  if (!settings) {
    const ReplaceResult written = WriteSettings(
        JoinLinesCrlf({"[Restore Data]", std::string("Restore Source=") + to_folder}));
    // On a full disk nothing is lost by waiting for a start with room; a
    // restore onto that disk says itself that there is none.
    if (!written.saved && !NoRoomLeft(written.cause)) ui_.ShowMess(written.error);
    default_source.clear();
    source.clear();
    make_default = true;
    return true;
  }
  IniFile ini;
  ini.Load(*settings, nullptr);
  std::string value = ini.ReadString(kSection, kKey, "None");
  default_source = value == "None" ? to_folder : value;
  source = Offerable(default_source) ? default_source : std::string();
  return true;
}

void Unzipper::DataSetTreeFolderSelected(const fs::path& folder) {
  to_folder = WithoutTrailingSlash(folder.string());
  data_set_name = AsciiUpper(LastFolderName(to_folder));
}

bool Unzipper::SourceChosen(const fs::path& file, bool& choose_again) {
  GuideWorkScope work(ui_, kRestorerChapter);
  choose_again = false;
  if (HasBackupExtension(file)) {
    source = file.string();
    return true;
  }
  ui_.ShowMess(
      "You have not chosen a backup file with the extension .QLZ\n\rYou must choose a Quillo "
      "backup file in the form \"ZEPHA.QLZ\"");
  choose_again = ui_.Confirm("Do you wish to select another file?");
  return false;
}

std::string Unzipper::SourceRefusal() const {
  if (source.empty())
    return "No backup file to restore from has been selected." + std::string(kSelectSourceHint);
  std::error_code error;
  const fs::file_status status = fs::status(source, error);
  if (!fs::exists(status))
    return "No such source for restore: " + PathText(source) + " Canceling restore.";
  if (fs::is_directory(status))
    return PathText(source) + " is a folder, not a backup file." + kSelectSourceHint;
  if (!fs::is_regular_file(status) || !HasBackupExtension(source))
    return PathText(source) + " is not a Quillo backup file." + kSelectSourceHint;
  if (std::string why = WhyNotABackup(source); !why.empty())
    return PathText(source) + "\n\r" + why + "\n\r" + kNothingRestoredText;
  return {};
}

fs::path Unzipper::SourceFolder() const {
  std::error_code error;
  if (!source.empty() && fs::is_regular_file(source, error)) return fs::path(source).parent_path();
  for (const char* name : {file_names::kBackupSettings, file_names::kArchiverSettings}) {
    std::optional<fs::path> settings = FindFileNoCase(program_folder_, name);
    if (!settings) continue;
    IniFile ini;
    ini.Load(*settings, nullptr);
    const std::string folder = ini.ReadString("Archive Paths", "Destination Path", "None");
    if (folder != "None" && fs::is_directory(folder, error) &&
        (to_folder.empty() || !InsideDataSet(folder, to_folder)))
      return folder;
  }
  return DefaultDestinationOutside(to_folder, UserHomeFolder());
}

ReplaceResult Unzipper::WriteSettings(const std::string& text) {
  ReplaceOptions options;
  options.calls = settings_calls;
  return ReplaceFile(FileInFolder(program_folder_, file_names::kRestorerSettings), text, options);
}

// A restore goes into a data set or an empty folder that becomes one; never
// into the root or a folder of other things.
bool Unzipper::TargetAcceptable() {
  fs::path target = to_folder;
  std::error_code error;
  if (target == target.root_path() || fs::canonical(target, error) == "/") {
    ui_.ShowMess("You can't restore into an entire drive.  ( " + PathText(target) +
                 " )  Please select a folder.");
    return false;
  }
  if (!fs::is_directory(target, error)) {
    ui_.ShowMess("The folder " + PathText(target) + " does not exist.");
    return false;
  }
  if (IsDataSetFolder(target) || EmptyForRestore(target)) return true;
  ui_.ShowMess(PathText(target) +
               " is neither a Quillo data set folder nor an empty folder.\n\rPlease select the "
               "data set folder to restore, or an empty folder for a new one.");
  return false;
}

bool Unzipper::HoldForRestore(const fs::path& folder, bool into_start_folder, DataSetLock& hold) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) return true;  // told by TargetAcceptable
  // Our own shared hold would stand in the way of the lock taken alone.
  if (into_start_folder) start_hold_.Release();
  if (hold.Acquire(folder)) return true;
  // Told before our own hold is back, which the text would name too.
  const std::string refusal = InUseText(folder, false);
  if (into_start_folder) start_hold_.AcquireShared(start_folder_);
  ui_.ShowMess(refusal);
  return false;
}

std::vector<WaitWorkStage> RestoreStages() {
  // Extracting is nearly all of the work: reading and writing every byte.
  // Putting the files in place renames them; removing the ones replaced
  // gives their space back.
  return {{wait_stages::kExtractBackup, 90},
          {wait_stages::kPlaceRestoredFiles, 5},
          {wait_stages::kRemoveReplacedFiles, 5}};
}

bool Unzipper::RestoreBtnClick(const WaitWorkFollower& progress) {
  GuideWorkScope work(ui_, kRestorerChapter);
  // Nothing is asked about a restore that could not be done.
  if (std::string refusal = SourceRefusal(); !refusal.empty()) {
    ui_.ShowMess(refusal);
    return false;
  }
  if (!ui_.Confirm(
          "You are about to restore (overwrite) the " + PathText(data_set_name) +
          " data set with data from a backup file.\n\rOnce under way the restore cannot be "
          "stopped.\n\rIs that what you want to do?")) {
    ui_.ShowMess("Quitting restore operation.");
    return false;
  }
  if (to_folder.empty()) {
    ui_.ShowMess("No Quillo data set folder to restore provided.");
    return false;
  }
  // The folder may be spelled otherwise than on the command line.
  std::error_code other_spelling;
  const bool into_start_folder =
      !start_folder_.empty() && fs::equivalent(to_folder, start_folder_, other_spelling);
  // The folder is ours alone until the restore is over: no quillo opens it
  // meanwhile, and one that has it open already keeps it from us.
  DataSetLock restoring(DataSetProgram::kRestorer);
  if (!HoldForRestore(to_folder, into_start_folder, restoring)) return false;
  struct HoldAgain {
    Unzipper* self;
    bool into_start_folder;
    DataSetLock& restoring;
    ~HoldAgain() {
      if (!into_start_folder) return;
      restoring.Release();
      self->start_hold_.AcquireShared(self->start_folder_);
    }
  } hold_again{this, into_start_folder, restoring};
  // The folder chosen in the tree may hold a restore cut short, which is
  // put right first (and is no longer in the way of the check below).
  std::error_code unreadable;
  if (fs::is_directory(to_folder, unreadable)) {
    RestoreResolution outcome = RestoreResolution::kNone;
    const bool usable = ResolveInterruptedRestore(to_folder, ui_, nullptr, &outcome);
    NoteResolution(to_folder, into_start_folder, outcome);
    if (!usable) return false;
  }
  if (!TargetAcceptable()) return false;
  // A full disk is told once, by the restore's own message.
  std::string unremembered;
  if (source != default_source && make_default) {
    IniFile ini;
    ini.Load(FileInFolder(program_folder_, file_names::kRestorerSettings), nullptr);
    ini.WriteString(kSection, kKey, source);
    const ReplaceResult written = WriteSettings(ini.Text());
    if (!written.saved && NoRoomLeft(written.cause)) {
      unremembered =
          "\n\rThe backup file is not remembered as the default source: there was no "
          "room left to write " +
          PathText(FileInFolder(program_folder_, file_names::kRestorerSettings)) + ".";
    } else if (!written.saved) {
      ui_.ShowMess(written.error);
    }
    default_source = source;
  }
  std::error_code error;
  if (!fs::is_regular_file(source, error)) {
    ui_.ShowMess("No such source for restore: " + PathText(source) + " Canceling restore.");
    return false;
  }
  std::string archive_name = AsciiUpper(fs::path(source).stem().string());
  if (archive_name != data_set_name &&
      !ui_.Confirm("WARNING -- you are about to restore the Quillo data set " +
                   PathText(data_set_name) + "\n\rfrom a backup file named " +
                   PathText(archive_name) +
                   ".\n\rThe names don't match. Is that what you intend to do?")) {
    ui_.ShowMess("Quitting restore operation.");
    return false;
  }
  ui_.WaitOn(wait_stages::kExtractBackup);
  RestoreOptions options = restore_seams;
  RestoreResult result;
  {
    // One meter over the whole restore, which names each stage and is full
    // only once the last is done; the busy window over the restorer's window
    // and the window's own meter show the same.
    WaitWork work(ui_, RestoreStages(), progress);
    // It replaces the data set's files: the busy window says it cannot stop.
    UnstoppableWork unstoppable(ui_);
    std::optional<WaitMeterPass> stage;
    options.stage = [this, &stage](const std::string& name) {
      stage.reset();
      ui_.WaitStage(name);
      stage.emplace(ui_, 100);
    };
    options.progress = [&stage](int percent) {
      if (stage) stage->Step(percent);
    };
    result = ExtractArchive(source, to_folder, options);
  }
  // A restore that left the folder as it was changes nothing quillo holds.
  if (!result.unchanged) NoteChange(to_folder, into_start_folder, result.ok);
  ui_.WaitOff();
  if (!result.earlier.empty()) ui_.ShowInfo(result.earlier);
  if (!result.ok) {
    ui_.ShowMess("RESTORE FAILED!\n\rERROR " + result.error + "\n\rusing " +
                 PathText(result.file.empty() ? source : result.file) + "\n\r" +
                 (result.unchanged ? kNothingRestoredText : "Quitting restore"));
    return false;
  }
  ui_.ShowMess("Data set " + PathText(to_folder) + " restored from the backup file " +
               PathText(source) + unremembered);
  return true;
}

void Unzipper::NoteChange(const std::string& folder, bool into_start_folder, bool restored) {
  if (into_start_folder) {
    start_folder_tried_ = true;
    start_folder_restored_ = restored;
  }
  NoteReportedFolder(report_, folder, restored);
  WriteReport();
}

// Putting right a restore cut short changes the folder as a restore does:
// quillo, which may have that data set open, must learn of it.
void Unzipper::NoteResolution(const std::string& folder, bool into_start_folder,
                              RestoreResolution outcome) {
  if (outcome == RestoreResolution::kNone || outcome == RestoreResolution::kStagingRemoved) return;
  NoteChange(folder, into_start_folder, outcome == RestoreResolution::kFinished);
}

void Unzipper::AskForReport(const ReportRequest& request) {
  report_.run = request.run;
  report_file_ = request.file;
  WriteReport();
}

// Written silently: the report is quillo's, and a report that cannot be
// written is removed, so that quillo never reads an older list of this run
// and speaks only of the data set it had open.
void Unzipper::WriteReport() {
  if (!report_file_) return;
  if (WriteRestorerReport(*report_file_, report_).saved) return;
  std::error_code ignored;
  fs::remove(*report_file_, ignored);
}

RestorerEnd Unzipper::EndForStartFolder() const {
  if (!start_folder_tried_) return RestorerEnd::kNothingRestored;
  return start_folder_restored_ ? RestorerEnd::kRestored : RestorerEnd::kRestoreFailed;
}

}  // namespace quillo
