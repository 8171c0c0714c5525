/*
 * Converts the old fixed-record note file into the note file through NoteFile and then renames the
 * old file. CheckForOldNotes is the gate: it acts only while state.CheckOldNotes is set, refuses
 * when both note files exist, and otherwise calls ConvertOldNotes. ConvertOldNotes creates and
 * opens the new file, turns each record into a note with OldRecordToNote and stores it with
 * WriteFieldNote under a wait meter, then closes it. A failure before the rename removes the new
 * note files.
 */
#include "entry/old_notes.h"

#include <system_error>

#include "core/app_state.h"
#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"
#include "core/ui/ui_services.h"
#include "core/ui/wait_stages.h"
#include "engine/isam.h"
#include "entry/field_notes.h"

namespace quillo {

namespace fs = std::filesystem;

void OldRecordToNote(std::span<const uint8_t, kOldNoteRecSize> old_record, int32_t number,
                     NoteRecType& note, UiServices& ui) {
  ClearNoteRecord(note);
  note.number = number;
  for (int i = 0; i < kOldNoteLines; ++i) {
    const uint8_t* field = old_record.data() + (kOldNoteLineMax + 1) * i;
    int length = field[0];
    if (length > kOldNoteLineMax) {
      ui.ShowMess("L + " + std::to_string(length) + " rec " + std::to_string(number) + " line " +
                  std::to_string(i + 1));
      length = kOldNoteLineMax;
    }
    std::string line(reinterpret_cast<const char*>(field + 1), static_cast<size_t>(length));
    // A line marked with byte 255 is skipped and stays as ClearNoteRecord left it; a zero length
    // gives an empty line that is stored as empty.
    if (!line.empty() && static_cast<uint8_t>(line[0]) == 255) continue;
    note.lines[static_cast<size_t>(i)] = TrimTrailingBlanks(line);
  }
}

namespace {

void RemoveNewNoteFiles(const fs::path& data_dir) {
  // The engine's delete comes first; any data or index file still found, in whatever case, is then
  // removed directly.
  engine::DeleteIsamFile(NoteFileName(data_dir));
  std::error_code ec;
  for (const char* ext : {file_names::kDataExtension, file_names::kIndexExtension}) {
    if (auto left = FindFileNoCase(data_dir, std::string(file_names::kFieldNotes) + ext))
      fs::remove(*left, ec);
  }
}

}  // namespace

bool ConvertOldNotes(const fs::path& data_dir, UiServices& ui, NoteEngineCalls* calls) {
  // The last step of bringing in an older data set.
  GuideWorkScope work(ui, "older");
  ui.ShowMess("It's time to convert your old Field Note file");
  const fs::path old_file = FileInFolder(data_dir, file_names::kOldFieldNotes);
  std::string contents, error;
  std::error_code ec;
  if (!fs::is_regular_file(old_file, ec)) {
    ui.ShowMess("Failed Read Old Note File: " + PathText(old_file) + " is not a readable file.");
    return false;
  }
  if (!ReadWholeFile(old_file, contents, &error)) {
    ui.ShowMess("Failed Read Old Note File: " + error);
    return false;
  }
  // A partial record at the end is ignored: a 2,500-byte file gives 2 records, 0 and 1, and only
  // record 1 is converted.
  const size_t records = contents.size() / kOldNoteRecSize;

  NoteFile notes(ui, data_dir);
  notes.ConvertingNotes = true;
  notes.SetEngineCalls(calls);
  if (!notes.CreateNoteFile()) {
    ui.ShowMess("Failed Create Note File - convert");
    RemoveNewNoteFiles(data_dir);
    return false;
  }
  if (!notes.OpenNoteFile()) {
    ui.ShowMess("Failed Open Note File - convert");
    RemoveNewNoteFiles(data_dir);
    return false;
  }
  ui.WaitOn(wait_stages::kConvertOldNotes);
  ui.WaitMeterTotal = static_cast<int64_t>(records);
  ui.ShowWaitMeter(true);
  bool ok = true;
  NoteRecType note;
  // Record 0 holds no note, so every other record keeps its number.
  for (size_t n = 1; n < records && ok; ++n) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(contents.data()) + n * kOldNoteRecSize;
    OldRecordToNote(std::span<const uint8_t, kOldNoteRecSize>(bytes, kOldNoteRecSize),
                    static_cast<int32_t>(n), note, ui);
    if (!notes.WriteFieldNote(note)) {
      ui.ShowMess("Failed Add Field Note Record");
      ok = false;
    }
    ui.SetWaitMeter(static_cast<int64_t>(n));
  }
  ui.ShowWaitMeter(false);
  ui.WaitOff();
  // The file is closed even after a failed write, before the new files are removed.
  if (!notes.CloseNoteFile()) {
    ui.ShowMess("Failed Close Note File");
    ok = false;
  }
  if (!ok) {
    RemoveNewNoteFiles(data_dir);
    return false;
  }
  // A rename replaces an "OLDNOTES.QLO" left by an earlier conversion.
  const fs::path kept = data_dir / file_names::kConvertedOldNotes;
  // A copy under a different case of the kept name is removed first, so the rename leaves only
  // one.
  if (auto other = FindFileNoCase(data_dir, file_names::kConvertedOldNotes);
      other && *other != kept)
    fs::remove(*other, ec);
  fs::rename(old_file, kept, ec);
  if (ec) {
    ui.ShowMess("Failed Rename Old Note File " + PathText(old_file) + ": " + ec.message());
    return false;
  }
  ui.ShowMess("Old Note file saved as OLDNOTES.QLO");
  return true;
}

bool CheckForOldNotes(AppState& state, UiServices& ui) {
  // Once the flag is cleared, later openings of the editor skip the check for the rest of the run.
  if (!state.CheckOldNotes) return true;
  if (FindFileNoCase(state.DataDir, file_names::kOldFieldNotes)) {
    if (NoteFileExists(state.DataDir)) {
      ui.ShowAttention(
          "ERROR! Both old and new Field Note files exist!\n\r\n\r"
          "Old = FLDNOTES.QLO  New = FNOTES.DAT"
          "\n\r\n\r"
          "If prior Note conversion succeeded. . . "
          "\n\r"
          "rename FLDNOTES.QLO to FLDNOTES.XXX"
          "\n\r"
          "to kill old note file"
          "\n\r"
          "Else rename FNOTES.DAT to FNOTES.XXX"
          "\n\r"
          "to kill new note file.");
      return false;
    }
    // A failed conversion leaves everything as it was; the next attempt
    // converts again.
    if (!ConvertOldNotes(state.DataDir, ui)) return false;
  }
  state.CheckOldNotes = false;
  return true;
}

}  // namespace quillo
