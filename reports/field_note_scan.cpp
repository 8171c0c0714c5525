#include "reports/field_note_scan.h"

#include "core/app_state.h"
#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/io/text_lines.h"
#include "core/text/path_text.h"
#include "core/ui/ui_services.h"

namespace quillo {

void AppendScannedNote(const NoteRecType& note, std::vector<std::string>& lines) {
  lines.emplace_back();
  for (const std::string& line : note.lines)
    if (!line.empty()) lines.push_back(line);
  lines.emplace_back();
  lines.emplace_back(45, '=');
}

namespace {

// The numbers of every stored note, ascending; false after a message.
bool StoredNoteNumbers(AppState& state, UiServices& ui, std::vector<int32_t>& numbers) {
  NoteFile file(ui, state.DataDir);
  if (!file.OpenNoteFile()) {
    ui.ShowMess("The field-note file " + NoteFileName(state.DataDir) + ".DAT in " +
                PathText(state.DataDir) + " could not be opened.");
    return false;
  }
  const bool read = file.NoteNumbersInUse(numbers);
  file.CloseNoteFile();
  return read;
}

}  // namespace

bool ScanFieldNotes(AppState& state, UiServices& ui, const ShowScannedNote& show) {
  if (!ui.Confirm("Secret function: OK to scan field notes sequentially?")) return false;
  std::vector<int32_t> numbers;
  if (!StoredNoteNumbers(state, ui, numbers)) return false;
  if (numbers.empty()) {
    ui.ShowMess("There are no field notes to scan.");
    return false;
  }
  ui.ShowMess(
      "Esc key will move to next note\n\rDelete and then Cancel on any note will terminate scan");
  std::vector<std::string> lines;
  state.NoteFromListing = true;
  for (const int32_t number : numbers) {
    NoteRecType note;
    ClearNoteRecord(note);
    if (show) show(number, note);
    if (note.number != 0) AppendScannedNote(note, lines);
    if (!state.NoteFromListing) break;
  }
  state.NoteFromListing = false;
  // A text file for reading elsewhere: CR LF line ends, as the program's others.
  // The old file is simply replaced; it only ever held a copy of the notes.
  ReplaceOptions options;
  options.keep_backup = false;
  std::string error;
  const auto file = FileInFolder(state.DataDir, file_names::kNoteScanFile);
  if (!ReplaceFileSafely(file, JoinLinesCrlf(lines), &error, options)) {
    ui.ShowMess("Failed to write the note scan file -- " + error);
    return false;
  }
  ui.ShowMess("File " + PathText(file) + " written");
  return true;
}

}  // namespace quillo
