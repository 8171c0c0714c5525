#pragma once
// The handheld exchange's settings and files: "QLOPALM.INI" in the folder
// "PALM" of the program folder, the checklists waiting to go to the handheld
// (PALM/<name>.CSV with <name>.IFO) and the databases come back from it
// (<user folder>/<name>.PDB with the <name>.IFO placed there at install).
//
// QLOPALM.INI, section "Palm Stuff":
//   PalmPath        folder of the handheld's desktop installer
//   JFilePath       folder of the database converter
//   BackupPath      the handheld user's folder ("User Folder")
//   ArchivePath     where Delete keeps its copies (.CSX, .IFX, .PDX)
//   DDMMYY          the handheld writes dates day first (0/1)
//   JFileConverter  the converter program itself (optional)
//   PalmInstaller   the installer program itself (optional)
// A folder key that is missing or holds "Error" is not set.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace quillo {

class UiServices;

inline constexpr char kPalmSection[] = "Palm Stuff";
inline constexpr char kPalmIniName[] = "QLOPALM.INI";
inline constexpr char kPalmIniTemplate[] = "PALMINI.TXT";
inline constexpr char kPalmNotice[] = "PALMDAT.QLO";

struct PalmSettings {
  std::filesystem::path palm_path;
  std::filesystem::path jfile_path;
  std::filesystem::path backup_path;
  std::filesystem::path archive_path;
  std::string converter;  // JFileConverter, empty when not given
  std::string installer;  // PalmInstaller, empty when not given
  bool day_first = false;

  // The three folders the install and the import need.
  bool FoldersSet() const {
    return !palm_path.empty() && !jfile_path.empty() && !backup_path.empty();
  }
};

// <program folder>/PALM and its settings file.
std::filesystem::path PalmFolderOf(const std::filesystem::path& prog_dir);
std::filesystem::path PalmIniPath(const std::filesystem::path& prog_dir);

// Reads the settings, first copying the template "PALMINI.TXT" to
// "QLOPALM.INI" when that is missing. A file that cannot be read leaves
// everything unset, after a message naming it.
PalmSettings ReadPalmSettings(UiServices& ui, const std::filesystem::path& prog_dir);
// Writes DDMMYY at once; false after a message naming the file.
bool WritePalmDayFirst(UiServices& ui, const std::filesystem::path& prog_dir, bool day_first);
// Writes the folder keys that are given (empty ones are left as they are).
bool WritePalmFolders(UiServices& ui, const std::filesystem::path& prog_dir,
                      const PalmSettings& folders);

// The checklists of the PALM folder: CSV files by name without extension,
// sorted.
std::vector<std::string> PalmChecklistNames(const std::filesystem::path& palm_folder);
// A database of the user folder that came from one of our checklists: a
// ".PDB" of at most 8 characters, not a shortened long name ("~" and a
// digit), with its ".IFO" beside it.
bool IsImportableDatabase(const std::filesystem::path& file);
std::vector<std::string> PalmDatabaseNames(const std::filesystem::path& backup_path);
// Every ".PDB" of the folder, importable or not; 0 for an unset folder.
int CountPalmDatabases(const std::filesystem::path& backup_path);

// The name Replicate gives a copy of `name`: the first free <base><n> for n
// 0 to 99, the base shortened so the name keeps to 8 characters. Empty when
// every number is taken.
std::string ReplicateName(const std::filesystem::path& palm_folder, const std::string& name);
// Copies the checklist's .CSV and .IFO under the new name. False after a message.
bool ReplicateChecklist(UiServices& ui, const std::filesystem::path& palm_folder,
                        const std::string& name, const std::string& new_name);

// Delete of a checklist (PALM/<name>.CSV, .PDB, .IFO) or of a database
// (<user folder>/<name>.CSV, .PDB, .IFO). The copies into the archive folder
// (.CSX/.PDX and .IFX) are made and their sizes checked first; without an
// archive folder, or when a copy fails, nothing is deleted. False when the
// files were not all deleted.
bool DeletePalmChecklist(UiServices& ui, const std::filesystem::path& palm_folder,
                         const PalmSettings& settings, const std::string& name);
bool DeletePalmDatabase(UiServices& ui, const PalmSettings& settings, const std::string& name);

// Watches the user folder for databases a sync brings: armed with the count
// of the moment, each poll a second or more after the last counts again and
// tells whether the count changed.
class PalmDatabaseWatch {
 public:
  using Clock = std::chrono::steady_clock;
  void Arm(const std::filesystem::path& backup_path, Clock::time_point now);
  void Stop() { armed_ = false; }
  bool Armed() const { return armed_; }
  int Count() const { return count_; }
  // True when the import list should be refreshed.
  bool Poll(Clock::time_point now);

 private:
  std::filesystem::path folder_;
  Clock::time_point last_{};
  int count_ = 0;
  bool armed_ = false;
};

}  // namespace quillo
