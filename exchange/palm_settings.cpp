/*
 * Keeps the handheld exchange's settings file and its files of checklists and databases. Each
 * settings write loads the INI file anew, changes its keys and saves it. The listings match files
 * by upper-cased extension and return their sorted stems. Replicate copies a checklist under a
 * free numbered name. Delete first copies files into the archive folder through KeepCopies and
 * deletes only when every copy matched its source in size. PalmDatabaseWatch holds the database
 * count of the user folder between polls.
 */
#include "exchange/palm_settings.h"

#include <algorithm>
#include <system_error>

#include "core/io/file_lookup.h"
#include "core/io/ini_file.h"
#include "core/io/safe_replace.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"
#include "core/ui/ui_services.h"

namespace quillo {
namespace fs = std::filesystem;

namespace {

// Only ASCII letters are upper-cased, dot included, so ".csv" compares equal to ".CSV".
std::string UpperExtension(const fs::path& file) {
  std::string ext = file.extension().string();
  for (char& c : ext)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return ext;
}

// The regular files of one folder (not its sub-folders) whose extension is
// `ext` in any case.
std::vector<fs::path> FilesWithExtension(const fs::path& folder, const std::string& ext) {
  std::vector<fs::path> files;
  std::error_code error;
  if (folder.empty()) return files;
  // A folder that cannot be listed ends the listing quietly with what was found so far, and a file
  // whose type cannot be read is left out. On a case-sensitive file system, "a.csv" and "a.CSV"
  // both match and give the same stem twice.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code ignored;
    if (it->is_regular_file(ignored) && UpperExtension(it->path()) == ext)
      files.push_back(it->path());
  }
  return files;
}

// std::sort orders by byte value, so upper-case names come before lower-case ones.
std::vector<std::string> SortedStems(const std::vector<fs::path>& files) {
  std::vector<std::string> names;
  for (const fs::path& file : files) names.push_back(file.stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// "Error" is also the default, so a missing key and one holding "Error" both give an empty path,
// which FoldersSet counts as unset. The value is not trimmed.
fs::path FolderSetting(const IniFile& ini, const char* key) {
  const std::string value = ini.ReadString(kPalmSection, key, "Error");
  if (value == "Error") return {};
  return fs::path(value);
}

// The file `stem` + `ext` in `folder`, found in any case; the upper-case
// name when it is not there.
fs::path Member(const fs::path& folder, const std::string& stem, const std::string& ext) {
  return FileInFolder(folder, stem + ext);
}

struct ArchiveCopy {
  fs::path from;
  fs::path to;
};

// Makes each copy and compares its size with the original's; the first that
// fails is reported and stops the rest.
bool KeepCopies(UiServices& ui, const fs::path& archive, const std::vector<ArchiveCopy>& copies) {
  if (archive.empty()) {
    ui.ShowMess(
        "No archive folder (ArchivePath in QLOPALM.INI) to keep a copy in.\n\rNothing was "
        "deleted.");
    return false;
  }
  for (const ArchiveCopy& copy : copies) {
    std::error_code error;
    // A source that does not exist is skipped, so a checklist without its .IFO still passes. An
    // existing archive copy of the same name is overwritten, and copies made before a failure stay
    // in the archive.
    if (!fs::exists(copy.from, error)) continue;
    fs::copy_file(copy.from, copy.to, fs::copy_options::overwrite_existing, error);
    std::error_code size_error;
    // Both file_size calls share size_error, which is checked after both. A failed copy has
    // already set error and short-circuits the comparison.
    const bool same_size =
        !error && fs::file_size(copy.from, size_error) == fs::file_size(copy.to, size_error) &&
        !size_error;
    if (!same_size) {
      ui.ShowMess("Failed to keep a copy of " + PathText(copy.from) + " in " + PathText(copy.to) +
                  (error ? " -- " + error.message() : std::string()) + "\n\rNothing was deleted.");
      return false;
    }
  }
  return true;
}

// Goes on after a failure, so every file gets its try and its own message; a missing file neither
// fails nor is reported.
bool DeleteEach(UiServices& ui, const std::vector<fs::path>& files) {
  bool all = true;
  for (const fs::path& file : files) {
    std::error_code error;
    if (!fs::exists(file, error)) continue;
    if (!fs::remove(file, error) || error) {
      ui.ShowMess("Failed to delete " + PathText(file));
      all = false;
    }
  }
  return all;
}

bool LoadIni(UiServices& ui, const fs::path& file, IniFile& ini) {
  std::string error;
  if (ini.Load(file, &error)) return true;
  ui.ShowMess("Cannot read " + PathText(file) + " -- " + error);
  return false;
}

}  // namespace

fs::path PalmFolderOf(const fs::path& prog_dir) {
  return prog_dir / "PALM";
}

fs::path PalmIniPath(const fs::path& prog_dir) {
  return FileInFolder(PalmFolderOf(prog_dir), kPalmIniName);
}

PalmSettings ReadPalmSettings(UiServices& ui, const fs::path& prog_dir) {
  PalmSettings settings;
  const fs::path folder = PalmFolderOf(prog_dir);
  const fs::path ini_file = PalmIniPath(prog_dir);
  std::error_code error;
  // An error while checking counts as missing. A template copy that fails is reported, then
  // LoadIni reports the file again and the settings stay unset. With no template found, only
  // LoadIni's message appears.
  if (!fs::exists(ini_file, error)) {
    if (auto sample = FindFileNoCase(folder, kPalmIniTemplate)) {
      std::string text, why;
      if (!ReadWholeFile(*sample, text, &why) || !ReplaceFileSafely(ini_file, text, &why))
        ui.ShowMess("Failed to make " + PathText(ini_file) + " from " + PathText(*sample) + " -- " +
                    why);
    }
  }
  IniFile ini;
  if (!LoadIni(ui, ini_file, ini)) return settings;
  settings.palm_path = FolderSetting(ini, "PalmPath");
  settings.jfile_path = FolderSetting(ini, "JFilePath");
  settings.backup_path = FolderSetting(ini, "BackupPath");
  settings.archive_path = FolderSetting(ini, "ArchivePath");
  // Program names are trimmed of blanks; folder values are not.
  settings.converter = TrimBlanks(ini.ReadString(kPalmSection, "JFileConverter", ""));
  settings.installer = TrimBlanks(ini.ReadString(kPalmSection, "PalmInstaller", ""));
  settings.day_first = ini.ReadBool(kPalmSection, "DDMMYY", false);
  return settings;
}

bool WritePalmDayFirst(UiServices& ui, const fs::path& prog_dir, bool day_first) {
  const fs::path file = PalmIniPath(prog_dir);
  IniFile ini;
  if (!LoadIni(ui, file, ini)) return false;
  // Only this key is changed in the freshly loaded file before it is saved.
  ini.WriteBool(kPalmSection, "DDMMYY", day_first);
  std::string error;
  if (ini.Save(file, &error)) return true;
  ui.ShowMess("Failed to write " + PathText(file) + " -- " + error);
  return false;
}

bool WritePalmFolders(UiServices& ui, const fs::path& prog_dir, const PalmSettings& folders) {
  const fs::path file = PalmIniPath(prog_dir);
  IniFile ini;
  if (!LoadIni(ui, file, ini)) return false;
  const std::pair<const char*, const fs::path*> keys[] = {{"PalmPath", &folders.palm_path},
                                                          {"JFilePath", &folders.jfile_path},
                                                          {"BackupPath", &folders.backup_path},
                                                          {"ArchivePath", &folders.archive_path}};
  // An empty path is skipped, so a folder key can be set here but never cleared.
  for (const auto& [key, value] : keys)
    if (!value->empty()) ini.WriteString(kPalmSection, key, value->string());
  std::string error;
  if (ini.Save(file, &error)) return true;
  ui.ShowMess("Failed to write " + PathText(file) + " -- " + error);
  return false;
}

std::vector<std::string> PalmChecklistNames(const fs::path& palm_folder) {
  return SortedStems(FilesWithExtension(palm_folder, ".CSV"));
}

bool IsImportableDatabase(const fs::path& file) {
  if (UpperExtension(file) != ".PDB") return false;
  const std::string stem = file.stem().string();
  // "BIRDS~1", for example, is refused by the loop below. The .IFO beside the file is found in any
  // case.
  if (stem.size() > 8) return false;
  for (size_t i = 0; i + 1 < stem.size(); ++i)
    if (stem[i] == '~' && stem[i + 1] >= '0' && stem[i + 1] <= '9') return false;
  return FindFileNoCase(file.parent_path(), stem + ".IFO").has_value();
}

std::vector<std::string> PalmDatabaseNames(const fs::path& backup_path) {
  std::vector<fs::path> files = FilesWithExtension(backup_path, ".PDB");
  std::erase_if(files, [](const fs::path& file) { return !IsImportableDatabase(file); });
  return SortedStems(files);
}

// Because nothing is filtered, the watch also notices databases that PalmDatabaseNames leaves out.
int CountPalmDatabases(const fs::path& backup_path) {
  return static_cast<int>(FilesWithExtension(backup_path, ".PDB").size());
}

std::string ReplicateName(const fs::path& palm_folder, const std::string& name) {
  std::string base = name;
  // Example "SPRING24": the base becomes "SPRING2", giving "SPRING20" to "SPRING29"; from n = 10
  // the base "SPRING" gives "SPRING10" onward. "BIRDS" keeps its base and gives "BIRDS0" to
  // "BIRDS99". Only the .CSV decides whether a name is taken, and the name passed in is skipped
  // the same way, since its .CSV exists.
  if (base.size() > 7) base.pop_back();
  for (int n = 0; n <= 99; ++n) {
    // Two-digit numbers still fit in 8 characters.
    if (n == 10 && base.size() > 6) base.pop_back();
    const std::string candidate = base + std::to_string(n);
    if (!FindFileNoCase(palm_folder, candidate + ".CSV")) return candidate;
  }
  return {};
}

bool ReplicateChecklist(UiServices& ui, const fs::path& palm_folder, const std::string& name,
                        const std::string& new_name) {
  // A missing .CSV or .IFO is skipped, so with neither present this returns true having copied
  // nothing. An existing target is overwritten, and the target always gets the upper-case
  // extension.
  for (const char* ext : {".CSV", ".IFO"}) {
    const fs::path from = Member(palm_folder, name, ext);
    std::error_code error;
    if (!fs::exists(from, error)) continue;
    const fs::path to = palm_folder / (new_name + ext);
    if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, error) || error) {
      ui.ShowMess("Failed to copy " + PathText(from) + " to " + PathText(to) + " -- " +
                  error.message());
      return false;
    }
  }
  return true;
}

bool DeletePalmChecklist(UiServices& ui, const fs::path& palm_folder, const PalmSettings& settings,
                         const std::string& name) {
  // Only the .CSV and .IFO are archived; the .PDB of the PALM folder is deleted without a copy.
  const fs::path& archive = settings.archive_path;
  if (!KeepCopies(ui, archive,
                  {{Member(palm_folder, name, ".CSV"), archive / (name + ".CSX")},
                   {Member(palm_folder, name, ".IFO"), archive / (name + ".IFX")}}))
    return false;
  return DeleteEach(ui, {Member(palm_folder, name, ".CSV"), Member(palm_folder, name, ".PDB"),
                         Member(palm_folder, name, ".IFO")});
}

bool DeletePalmDatabase(UiServices& ui, const PalmSettings& settings, const std::string& name) {
  const fs::path& folder = settings.backup_path;
  const fs::path& archive = settings.archive_path;
  if (!KeepCopies(ui, archive,
                  {{Member(folder, name, ".PDB"), archive / (name + ".PDX")},
                   {Member(folder, name, ".IFO"), archive / (name + ".IFX")}}))
    return false;
  // The install left the information file read-only.
  std::error_code ignored;
  // Errors are ignored here; a missing .IFO is skipped by DeleteEach anyway.
  fs::permissions(Member(folder, name, ".IFO"), fs::perms::owner_write, fs::perm_options::add,
                  ignored);
  // The .CSV is deleted too, although only the .PDB and .IFO were archived.
  return DeleteEach(ui, {Member(folder, name, ".CSV"), Member(folder, name, ".PDB"),
                         Member(folder, name, ".IFO")});
}

// The count taken here is the baseline the first Poll compares against.
void PalmDatabaseWatch::Arm(const fs::path& backup_path, Clock::time_point now) {
  folder_ = backup_path;
  count_ = CountPalmDatabases(folder_);
  last_ = now;
  armed_ = true;
}

// last_ moves only when a count is taken. Any change, up or down, returns true once and becomes
// the new baseline: counts of 3, 3, 4, 4 on successive polls give false, false, true, false.
bool PalmDatabaseWatch::Poll(Clock::time_point now) {
  if (!armed_ || now - last_ < std::chrono::milliseconds(1000)) return false;
  last_ = now;
  const int count = CountPalmDatabases(folder_);
  if (count == count_) return false;
  count_ = count;
  return true;
}

}  // namespace quillo
