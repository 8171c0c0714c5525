#pragma once
// The text files of the checklists: a checklist backup file (".CLB", one
// species name a line, as the checklist report writes it) marks a checklist
// again in this data set or another; its names that match no species go to
// "CLEXCEPT.TXT"; and the endemic list "EABA.QLO" of the program folder names
// the species endemic to the ABA area, Hawaii, California and the US.
#include <filesystem>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/ui/ui_services.h"

namespace quillo {

// Longest line read from a backup file or from the endemic list.
constexpr size_t kChecklistFileLineMax = 50;

// Cleans one line of a backup file: blanks and tabs trimmed, the typographic
// apostrophe (character 146) made "'", a line whose second character is a
// capital letter rejected (family headings), the text cut before the first
// of ", / : ; |". True with the text when something is left.
bool CleanBackupLine(const std::string& line, std::string& cleaned);

// The names of a backup file's lines, in order: an optional header (a first
// line "CHECKLIST" and the subtitle line after it) is skipped, and so is every
// line that is not accepted.
std::vector<std::string> BackupNamesOfLines(const std::vector<std::string>& lines);

// Reads a backup file whole, each line cut to 50 characters. False with
// `error` when the stream could not be read to its end.
bool ReadBackupLines(std::istream& in, std::vector<std::string>& lines, std::string& error);

// Clears bit b of every World species, then sets membership bit b of every
// species whose English name equals a name (exactly, letter case counts).
// The names that matched no species are returned, in order.
std::vector<std::string> ApplyBackupNames(AppState& state, int b,
                                          const std::vector<std::string>& names);

// "CLEXCEPT.TXT" in `folder`: the heading, an empty line, then the names.
bool WriteBackupExceptions(const std::filesystem::path& folder,
                           const std::vector<std::string>& unmatched, std::string& error);

// True when `folder` holds at least one file ending in ".clb" (any case).
bool HasChecklistBackupFiles(const std::filesystem::path& folder);

// What the marking from a backup file needs from the windows.
struct BackupMarkHooks {
  // The backup file the user picked in the data-set folder; empty when cancelled.
  std::function<std::filesystem::path()> ChooseFile;
  // Opens the file for reading; the default is the file itself. Tests put a
  // failing stream here.
  std::function<std::unique_ptr<std::istream>(const std::filesystem::path&)> OpenFile;
  // The desktop's text viewer; AppState::OpenLocal when not set.
  std::function<bool(const std::filesystem::path&)> OpenLocal;
};

// Marks checklist bit b from a backup file the user picks. The whole file is
// read and cleaned before any bit changes, so a failed read leaves the
// checklist as it was. False when the user cancelled the file choice or the
// file could not be read (after the message).
bool MarkFromBackupFile(AppState& state, UiServices& ui, int b, const BackupMarkHooks& hooks);

// Parses the endemic list's lines: comment lines (first character ";")
// skipped, each other line one entry with its three markers.
AbaAreaListType ParseAbaAreaLines(const std::vector<std::string>& lines);
// Reads "EABA.QLO" of the program folder into AppState::AbaAreaList. A
// missing or unreadable file leaves the list empty (no endemics) after a
// message naming the file.
void LoadAbaAreaList(AppState& state, UiServices& ui);

}  // namespace quillo
