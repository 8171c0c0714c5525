/*
 * Helpers that the archiver and restorer mains call before and while their windows run. They find
 * the program folder from environment variables and the executable's folder, name the lock file,
 * report interrupted writes in one message, and list the folders offered as restore targets.
 * DataSetChoices relies on EmptyForRestore, which relies on a case-blind name compare; the other
 * helpers stand alone.
 */
#include "tools/backup/backup_tool_support.h"

#include <QDir>
#include <QStandardPaths>
#include <algorithm>
#include <cstdlib>

#include "core/io/data_set_folders.h"
#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/staged_writes.h"
#include "core/ui/ui_services.h"

namespace quillo {

namespace fs = std::filesystem;

void SayCutWrites(UiServices& ui, const fs::path& program_folder) {
  const std::vector<CutWrite> cuts = ResolveCutWrites(program_folder);
  if (cuts.empty()) return;
  std::string text;
  bool backups_only = true;
  for (const CutWrite& cut : cuts) {
    // Notices are joined with "\n\r" between them and none before the first, so two cuts give
    // "A\n\rB".
    text += (text.empty() ? "" : "\n\r") + CutWriteNotice(cut);
    // One unreadable cut, or one whose work was not a backup, sends F1 to the trouble chapter.
    backups_only = backups_only && !cut.unreadable && cut.record.work == StagedWork::kBackup;
  }
  GuideWorkScope work(ui, backups_only ? "backup" : "trouble");
  ui.ShowInfo(text);
}

fs::path ToolProgramFolder(const fs::path& executable_folder) {
  if (const char* home = std::getenv("QUILLO_HOME"); home && *home) return home;
  // The executable's folder wins only when it holds the states file, found whatever its letter
  // case.
  if (!executable_folder.empty() && FindFileNoCase(executable_folder, file_names::kStates)) {
    return executable_folder;
  }
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
    return fs::path(data) / "quillo";
  const char* user_home = std::getenv("HOME");
  // Without HOME the fallback is /tmp/.local/share/quillo.
  return fs::path(user_home ? user_home : "/tmp") / ".local/share/quillo";
}

fs::path ToolLockFile(const std::string& program, const fs::path& lock_folder) {
  fs::path folder = lock_folder;
  if (folder.empty()) {
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    folder = (runtime.isEmpty() ? QDir::tempPath() : runtime).toStdString();
  }
  return folder / ("quillo-" + program + ".lock");
}

std::string WithoutTrailingSlash(const std::string& path) {
  // Keeping sizes above one spares the root "/"; "a/" becomes "a", but "a//" loses only one slash.
  if (path.size() > 1 && path.back() == '/') return path.substr(0, path.size() - 1);
  return path;
}

bool EmptyForRestore(const fs::path& folder) {
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return false;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) return false;
    // Any entry other than the restore staging folder, or any read error, makes the folder unfit.
    if (!EqualNoCase(it->path().filename().string(), file_names::kRestoreStaging)) return false;
  }
  return !error;
}

std::vector<fs::path> DataSetChoices(const fs::path& folder, bool empty_folders) {
  std::error_code error;
  const fs::path trimmed = WithoutTrailingSlash(folder.string());
  fs::path given = fs::absolute(trimmed, error);
  // If making the path absolute fails, the trimmed path is used as given, so the parent may be
  // relative.
  if (error) given = trimmed;
  const fs::path parent = given.parent_path();
  std::vector<fs::path> choices;
  for (const std::string& name : DataSetFolderNames(parent)) choices.push_back(parent / name);
  if (empty_folders) {
    error.clear();
    for (fs::directory_iterator it(parent, error), end; !error && it != end; it.increment(error)) {
      std::error_code unreadable;
      if (it->is_directory(unreadable) && EmptyForRestore(it->path()))
        choices.push_back(it->path());
    }
  }
  // The started folder is added whatever it holds; sorting before unique drops its copy when it is
  // also a data set or an empty folder.
  choices.push_back(given);
  std::sort(choices.begin(), choices.end());
  choices.erase(std::unique(choices.begin(), choices.end()), choices.end());
  return choices;
}

}  // namespace quillo
