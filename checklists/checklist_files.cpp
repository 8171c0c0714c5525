/*
 * Reads checklist backup text files and marks one checklist bit of the World list from the names
 * they hold. Names that no species matches go into an exceptions file. The order is: read the
 * lines, clean them into names, clear bit b and set it again, save the master list, then report.
 * The same file holds the parser and loader for the ABA area endemic list, which sets
 * AppState.AbaAreaList.
 */
#include "checklists/checklist_files.h"

#include <sstream>
#include <system_error>
#include <unordered_map>

#include "checklists/checklist_menu.h"
#include "core/files/master_file.h"
#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/io/text_lines.h"
#include "core/text/flag_words.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"
#include "core/ui/wait_stages.h"

namespace quillo {
namespace {

// A backup file whose first line is this word has a subtitle line after it, and both are skipped.
constexpr char kHeaderLine[] = "CHECKLIST";
constexpr char kTypographicApostrophe = '\x92';

bool IsCapital(char c) {
  return c >= 'A' && c <= 'Z';
}

// Removes a CR left by CRLF line ends and cuts the line to kChecklistFileLineMax.
std::string CutLine(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > kChecklistFileLineMax) line.resize(kChecklistFileLineMax);
  return line;
}

}  // namespace

// True when `cleaned` is a species name, or the header word itself. Lines are trimmed, and
// typographic apostrophes (byte 0x92) become ASCII apostrophes so they match the master names.
bool CleanBackupLine(const std::string& line, std::string& cleaned) {
  cleaned = TrimBlanks(line);
  for (char& c : cleaned)
    if (c == kTypographicApostrophe) c = '\'';
  if (cleaned == kHeaderLine) return true;
  // A capital second letter marks a line that is not a name. For example, "NOTES" is dropped while
  // "Mallard" is kept.
  if (cleaned.size() >= 2 && IsCapital(cleaned[1])) {
    cleaned.clear();
    return false;
  }
  // Anything after the first separator is a note. For example, "Mallard, pair" becomes "Mallard".
  const size_t separator = cleaned.find_first_of(",/:;|");
  if (separator != std::string::npos) cleaned.resize(separator);
  // What was before the separator may end in blanks ("Name , note").
  cleaned = TrimTrailingBlanks(cleaned);
  return !cleaned.empty();
}

std::vector<std::string> BackupNamesOfLines(const std::vector<std::string>& lines) {
  std::vector<std::string> names;
  size_t i = 0;
  std::string cleaned;
  // The header check uses the cleaned first line, so blanks around "CHECKLIST" still count as the
  // header.
  if (!lines.empty() && CleanBackupLine(lines[0], cleaned) && cleaned == kHeaderLine)
    i = 2;  // the header and its subtitle
  for (; i < lines.size(); ++i)
    if (CleanBackupLine(lines[i], cleaned)) names.push_back(cleaned);
  return names;
}

bool ReadBackupLines(std::istream& in, std::vector<std::string>& lines, std::string& error) {
  lines.clear();
  std::string line;
  while (std::getline(in, line)) lines.push_back(CutLine(line));
  // Only a read that reaches end of file succeeds; a stream error stops the read part way.
  if (in.bad() || !in.eof()) {
    error = "the file could not be read to its end";
    return false;
  }
  return true;
}

// Replaces checklist bit b by the names given. Matching is exact and case-sensitive on the English
// name. The returned list keeps the unmatched names in file order, duplicates included.
std::vector<std::string> ApplyBackupNames(AppState& state, int b,
                                          const std::vector<std::string>& names) {
  // One walk of the list: every species of a name, since two may share one.
  std::unordered_map<std::string, std::vector<SpeciesNode*>> by_name;
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    if (!node->record.IsFamily()) by_name[node->record.english_name].push_back(node);
  // Cleared after the name map is built, so species missing from the file end up unmarked.
  ClearChecklistBit(state, b);
  std::vector<std::string> unmatched;
  for (const std::string& name : names) {
    auto found = by_name.find(name);
    if (found == by_name.end()) {
      unmatched.push_back(name);
      continue;
    }
    // A name held by several species marks each of them.
    for (SpeciesNode* node : found->second) BitSet(node->record.checklist_bits, b);
  }
  return unmatched;
}

bool WriteBackupExceptions(const std::filesystem::path& folder,
                           const std::vector<std::string>& unmatched, std::string& error) {
  // A fixed title line and a blank line come before the names.
  std::vector<std::string> lines = {"Birds in backup file not found in Master Checklist.", ""};
  lines.insert(lines.end(), unmatched.begin(), unmatched.end());
  return SaveTextLines(folder, file_names::kChecklistExceptions, lines, &error);
}

bool HasChecklistBackupFiles(const std::filesystem::path& folder) {
  std::error_code ec;
  // Any directory error ends the scan, and the result is then false.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    // The extension is compared without case, so ".CLB" and ".clb" are the same.
    if (EqualNoCase(it->path().extension().string(), file_names::kChecklistBackupExtension))
      return true;
  }
  return false;
}

// Returns false when nothing was marked. Once names are applied it returns true, even if the
// exceptions file could not be written.
bool MarkFromBackupFile(AppState& state, UiServices& ui, int b, const BackupMarkHooks& hooks) {
  const std::filesystem::path file =
      hooks.ChooseFile ? hooks.ChooseFile() : std::filesystem::path();
  if (file.empty()) {
    ui.ShowMess("Aborted checklist file opening");
    return false;
  }
  std::vector<std::string> lines;
  // This is the message kept when OpenFile gives no stream or a stream that is already failed.
  std::string error = "the file could not be opened";
  // What the message says when the file cannot be read: the checked reader
  // names the file itself.
  std::string why;
  ui.WaitOn(wait_stages::kReadChecklistBackup);
  bool read = false;
  if (hooks.OpenFile) {
    std::unique_ptr<std::istream> in = hooks.OpenFile(file);
    read = in && *in && ReadBackupLines(*in, lines, error);
  } else {
    // A folder, a named pipe or a device chosen in the dialog is refused
    // with its reason, never read as empty or waited on.
    std::string contents;
    // ReadWholeFile fills `why` with its own message, which is then shown as it is.
    read = ReadWholeFile(file, contents, &why);
    if (read) {
      std::istringstream in(std::move(contents));
      read = ReadBackupLines(in, lines, error);
    }
  }
  ui.WaitOff();
  if (!read) {
    if (why.empty())
      why = "Could not read the checklist backup file " + PathText(file) + ": " + error;
    ui.ShowMess(why + ".\n\rThe checklist is unchanged.");
    return false;
  }

  ui.WaitOn(wait_stages::kMarkFromBackup);
  // The backup names are read fully before the bit is cleared, so a file that cannot be read
  // leaves the checklist unchanged.
  const std::vector<std::string> unmatched = ApplyBackupNames(state, b, BackupNamesOfLines(lines));
  ui.WaitOff();
  // The marks are saved before the exceptions are reported.
  SaveMasterEdit(state, ui);

  if (unmatched.empty()) {
    ui.ShowMess("Marking done -- no exceptions.");
    return true;
  }
  const std::filesystem::path exceptions =
      FileInFolder(state.DataDir, file_names::kChecklistExceptions);
  if (!WriteBackupExceptions(state.DataDir, unmatched, error)) {
    ui.ShowMess("Marking done, but " + PathText(exceptions) + " could not be written: " + error);
    return true;
  }
  ui.ShowMess("Done -- Exception records posted in CLEXCEPT.TXT");
  if (ui.Confirm("Do you want to View/Print the CLEXCEPT.TXT mismatch file?")) {
    // A hook passed in takes precedence over the application's own local opener.
    const auto& open = hooks.OpenLocal ? hooks.OpenLocal : state.OpenLocal;
    // A missing opener is reported the same way as one that failed.
    if (!open || !open(exceptions))
      ui.ShowInfo("The text viewer failed to open " + PathText(exceptions) + ".");
    ui.ShowInfo("If CLEXCEPT.TXT was not presented for you, if it is on the task bar, click it.");
  }
  return true;
}

AbaAreaListType ParseAbaAreaLines(const std::vector<std::string>& lines) {
  AbaAreaListType list;
  for (const std::string& raw : lines) {
    const std::string line = CutLine(raw);
    // A ';' as the first character makes the line a comment.
    if (!line.empty() && line[0] == ';') continue;
    AbaAreaEntry entry;
    std::string name;
    // Each marker character anywhere in the line sets its flag and is left out of the name. For
    // example, "*Nene" gives Hawaii and "Nene".
    for (char c : line) {
      if (c == '*') {
        entry.hawaii = true;
      } else if (c == '=') {
        entry.california = true;
      } else if (c == ';') {
        entry.united_states = true;
      } else {
        name += c;
      }
    }
    // The name is cut to kAbaAreaNameMax before trimming, so the trimmed name may be shorter.
    if (name.size() > kAbaAreaNameMax) name.resize(kAbaAreaNameMax);
    entry.name = TrimBlanks(name);
    list.push_back(std::move(entry));
  }
  return list;
}

void LoadAbaAreaList(AppState& state, UiServices& ui) {
  // Cleared first, so a missing or unreadable file leaves no endemics marked, as the messages say.
  state.AbaAreaList.clear();
  const auto file = FindFileNoCase(state.ProgDir, file_names::kAbaAreaEndemics);
  if (!file) {
    ui.ShowMess("The endemic list " + PathText(state.ProgDir / file_names::kAbaAreaEndemics) +
                " was not found: no species are marked endemic to the ABA area.");
    return;
  }
  std::string contents, error;
  if (!ReadWholeFile(*file, contents, &error)) {
    ui.ShowMess("The endemic list could not be read (" + error +
                "): no species are marked endemic to the ABA area.");
    return;
  }
  // The lines still go through CutLine, so a CR left on a line is removed before the markers are
  // read.
  state.AbaAreaList = ParseAbaAreaLines(SplitLines(contents));
}

}  // namespace quillo
