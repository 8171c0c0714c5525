/*
 * Lays out, stores and deletes field notes for an editor window, and works out what the caller
 * learns afterwards. Begin opens the note file (offering to create it when missing), reads the
 * note or builds a new note's header into NoteBuf_, and keeps a copy for the listing. The window
 * then calls Save, Escape, Cancel, Delete or Print with the memo's lines, which are rewrapped and
 * cut to note lines before they are stored or printed. End reports the number and the clear and
 * created flags from the state those calls left, then closes the file. EditFieldNote runs Begin,
 * the modal view and End in that order.
 */
#include "entry/field_note_editor.h"

#include <algorithm>

#include "core/app_state.h"
#include "core/text/line_wrap.h"
#include "core/text/text_helpers.h"
#include "core/ui/report_services.h"
#include "core/ui/ui_services.h"
#include "entry/old_notes.h"

namespace quillo {

namespace {

constexpr size_t kCentreWidth = 58;
constexpr size_t kOneLineSubTitle = 42;
constexpr size_t kSubTitleWidth = 80;

// Keeps the first kNoteLineMax characters; shorter lines pass unchanged.
std::string CutToNoteLine(std::string line) {
  if (line.size() > static_cast<size_t>(kNoteLineMax)) line.resize(kNoteLineMax);
  return line;
}

// Centred in 80 columns: a 40-character subtitle gets (80 - 40) / 2 = 20 leading blanks; one of 80
// or more gets none and is not cut here.
std::string OneLineSubTitle(const std::string& SubTitle) {
  size_t indent = SubTitle.size() < kSubTitleWidth ? (kSubTitleWidth - SubTitle.size()) / 2 : 0;
  return std::string(indent, ' ') + SubTitle;
}

}  // namespace

// A 10-character text starts at (58 - 10) / 2 = 24 and is followed by 24 blanks, so the line is 58
// characters long.
std::string CenterIn58(const std::string& text) {
  if (text.size() >= kCentreWidth) return text;
  std::string line(kCentreWidth, ' ');
  line.replace((kCentreWidth - text.size()) / 2, text.size(), text);
  return line;
}

std::vector<std::string> NewNoteHeader(const std::string& Title, const std::string& SubTitle) {
  std::vector<std::string> lines;
  lines.push_back(CenterIn58(Title));
  const size_t colon = SubTitle.find(':');
  // A subtitle of 42 characters or fewer, or one without a colon, stays on one line centred in 80
  // columns.
  if (SubTitle.size() <= kOneLineSubTitle || colon == std::string::npos) {
    lines.push_back(OneLineSubTitle(SubTitle));
  } else {
    // The part before the first colon, with the colons at its end removed, goes on its own line
    // centred in 58.
    std::string first = SubTitle.substr(0, colon + 1);
    while (!first.empty() && first.back() == ':') first.pop_back();
    std::string rest = SubTitle.substr(colon);
    // Drops every colon at the start of the rest; when the rest is all colons it becomes empty.
    rest.erase(0, rest.find_first_not_of(':') == std::string::npos ? rest.size()
                                                                   : rest.find_first_not_of(':'));
    // One blank after the colon is dropped, so "Place: north bank" splits into "Place" and "north
    // bank".
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    lines.push_back(CenterIn58(first));
    lines.push_back(rest);
  }
  // The blank line ends the header, which is therefore three or four lines long.
  lines.push_back(" ");
  for (auto& line : lines) line = CutToNoteLine(line);
  return lines;
}

std::vector<std::string> NoteLinesOfMemo(const std::vector<std::string>& memo_lines) {
  std::vector<std::string> lines;
  // Each memo line goes to WrapAtBlanks with the note line width, and its pieces are kept in
  // order; no count limit applies here, as Save and Print check it.
  for (const std::string& memo_line : memo_lines)
    for (std::string& line : WrapAtBlanks(memo_line, static_cast<size_t>(kNoteLineMax)))
      lines.push_back(std::move(line));
  return lines;
}

void MemoLinesToNote(const std::vector<std::string>& lines, NoteRecType& note) {
  // Only the first count slots are written; later slots keep the text they held.
  const size_t count = std::min(lines.size(), static_cast<size_t>(kNoteLines));
  for (size_t i = 0; i < count; ++i) note.lines[i] = CutToNoteLine(lines[i]);
}

FieldNoteEditor::FieldNoteEditor(AppState& state, UiServices& ui, const ReportServices* reports)
    : state_(state), ui_(ui), reports_(reports) {}

FieldNoteEditor::~FieldNoteEditor() = default;

bool FieldNoteEditor::Begin(int32_t NoteNo, const std::string& Title, const std::string& SubTitle) {
  NoteNoAtEntry_ = NoteNo;
  record_title_ = Title;
  record_subtitle_ = SubTitle;
  // The old-note check runs only when the state asks for it, and a refusal ends Begin before the
  // file is touched.
  if (state_.CheckOldNotes && !CheckForOldNotes(state_, ui_)) return false;

  file_ = std::make_unique<NoteFile>(ui_, state_.DataDir);
  // When opening fails and the file exists, it is left alone; only a missing file may be replaced
  // by an empty one once the user agrees, and it is then opened again.
  if (!file_->OpenNoteFile()) {
    ui_.ShowMess("Failed Open Note File - read");
    if (NoteFileExists(state_.DataDir)) return false;
    if (!ui_.Confirm("Field Note file missing -- OK to create new EMPTY file?")) return false;
    if (!file_->CreateNoteFile() || !file_->OpenNoteFile()) {
      ui_.ShowMess("Fatal error trying to create Field Note file.");
      return false;
    }
  }
  file_->StreamNoteImport = state_.StreamNoteImport;
  // Set only once the file is open, so End closes the file only when Begin got this far.
  began_ = true;

  Created_ = false;
  NoteDeleted_ = false;
  NoteIsNew_ = false;
  NoteIsExisting_ = false;
  ClearNoteRecord(NoteBuf_);
  if (NoteNo > 0) {
    // found_ reports whether the numbered note could be read; NoteLines_ receives its line count.
    found_ = file_->ReadFieldNote(NoteBuf_, NoteNo, NoteLines_);
  } else {
    const auto header = NewNoteHeader(Title, SubTitle);
    for (size_t i = 0; i < header.size(); ++i) NoteBuf_.lines[i] = header[i];
    NoteLines_ = static_cast<uint16_t>(header.size());
    found_ = true;
    Created_ = true;
    NoteIsNew_ = true;
  }
  if (Created_) {
    caption_ = "Creating a New Field Note";
  } else {
    caption_ = "Editing a Field Note";
    NoteIsExisting_ = true;
  }
  // The listing reads the note after this call: it gets a copy of its own.
  shown_ = NoteBuf_;
  // A missing note still shows the window when it was opened from the listing; otherwise End
  // reports it missing.
  show_window_ = found_ || state_.NoteFromListing;
  return show_window_;
}

std::vector<std::string> FieldNoteEditor::ShownLines() const {
  // Clamped to kNoteLines so a count read from the file cannot run past the buffer.
  const size_t count = std::min<size_t>(NoteLines_, kNoteLines);
  return std::vector<std::string>(NoteBuf_.lines.begin(),
                                  NoteBuf_.lines.begin() + static_cast<long>(count));
}

bool FieldNoteEditor::SSEnabled() const {
  return state_.NotePlace > 0;
}

bool FieldNoteEditor::PrintEnabled() const {
  // Both print callbacks must be set, not only the services object.
  return reports_ && reports_->GetPrintOptions && reports_->PrintNote;
}

std::string FieldNoteEditor::NumPanelText() const {
  // Shows 0 before the note file has been created.
  return std::to_string(file_ ? file_->LastNoteNo : 0);
}

bool FieldNoteEditor::Save(const std::vector<std::string>& memo_lines, bool modified) {
  // An existing note left unchanged is not written: its buffer lines are cleared and the window
  // may close.
  if (!NoteIsNew_ && !(NoteIsExisting_ && modified)) {
    for (auto& line : NoteBuf_.lines) line.clear();
    return true;
  }
  const std::vector<std::string> lines = NoteLinesOfMemo(memo_lines);
  // The length check comes before the buffer is touched, so a refused save leaves the note as it
  // was.
  if (lines.size() > static_cast<size_t>(kNoteLines)) {
    ui_.ShowMess("This Field Note needs " + std::to_string(lines.size()) + " lines of at most " +
                 std::to_string(kNoteLineMax) + " characters; a note holds " +
                 std::to_string(kNoteLines) + ".\n\rNothing is stored yet: shorten it, then OK.");
    return false;
  }
  // Clearing first drops lines left from earlier text when the new text is shorter.
  for (auto& line : NoteBuf_.lines) line.clear();
  MemoLinesToNote(lines, NoteBuf_);
  // Any write failure other than a short write returns true after its message, so the window
  // closes with nothing stored.
  if (file_->WriteFieldNote(NoteBuf_)) {
    stored_number_ = NoteBuf_.number;
  } else if (file_->LastWriteError() == engine::kErrShortWrite) {
    return false;  // the text stays, to be saved once there is room
  } else {
    ui_.ShowMess("Failed adding Field Note");
  }
  return true;
}

void FieldNoteEditor::Cancel() {
  // With NoteIsNew_ false, End hands no number back to the caller.
  NoteIsNew_ = false;
}

bool FieldNoteEditor::Escape(bool modified) {
  if (modified) {
    // Esc comes easily while typing; what was typed is asked for, not lost.
    ui_.ConfirmNoDefault = true;
    if (!ui_.Confirm("Throw away what you typed in this Field Note?")) return false;
  }
  Cancel();
  return true;
}

bool FieldNoteEditor::Delete() {
  // Opened from the listing, Delete only clears the listing flag and keeps the window open.
  if (state_.NoteFromListing) {
    state_.NoteFromListing = false;
    return false;
  }
  if (NoteIsNew_) {
    ui_.ShowMess("This Field Note not written. (Use Cancel?)");
    return false;
  }
  ui_.ConfirmNoDefault = true;
  if (!ui_.Confirm("OK to DELETE this Field Note?")) return false;
  // Deletes the note the file last read or wrote; a failed delete still closes the window but
  // leaves NoteDeleted_ false.
  if (file_->DeleteFieldNote(file_->LastNoteNo)) {
    NoteDeleted_ = true;
  } else {
    ui_.ShowMess("Deletion Failed");
  }
  return true;
}

void FieldNoteEditor::Print(const std::vector<std::string>& memo_lines) {
  if (!PrintEnabled()) return;
  if (!reports_->GetPrintOptions(state_, ui_, kFieldNoteReport)) {
    ui_.ShowMess("Print cancelled");
    return;
  }
  // Printed as it would be stored, every line of it, stored or not.
  const std::vector<std::string> lines = NoteLinesOfMemo(memo_lines);
  // The buffer and its count take the first kNoteLines lines, while PrintNote receives every
  // wrapped line.
  NoteLines_ = static_cast<uint16_t>(std::min(lines.size(), static_cast<size_t>(kNoteLines)));
  MemoLinesToNote(lines, NoteBuf_);
  if (!reports_->PrintNote(state_, ui_, lines)) ui_.ShowMess("Print cancelled");
}

void FieldNoteEditor::End(int32_t& NoteNo, bool& ClearNote, bool& Created,
                          NoteRecType* listing_note) {
  // Created and ClearNote are set before the began_ check, so the caller gets defined values even
  // when Begin stopped early.
  Created = Created_;
  ClearNote = false;
  if (!began_) return;
  if (show_window_) {
    // The listing gets the copy made in Begin, not text edited since.
    if (listing_note) *listing_note = shown_;
    // A new note's number reaches the caller only when the note was stored.
    if (NoteIsNew_ && stored_number_ > 0) NoteNo = stored_number_;
    // ClearNote is true only when the delete succeeded, so a failed delete keeps the caller's
    // number.
    ClearNote = NoteDeleted_;
  } else {
    ui_.ShowMess("Field Note missing! Note number " + std::to_string(NoteNo));
    // Yes rewrites the sighting record: the question names it when known.
    std::string record;
    if (!TrimBlanks(record_title_).empty()) record = "\n\r\n\r" + TrimBlanks(record_title_);
    if (!TrimBlanks(record_subtitle_).empty()) record += "\n\r" + TrimBlanks(record_subtitle_);
    if (ui_.Confirm("OK to clear this bad note pointer from the record?" + record))
      ClearNote = true;
  }
  // Reached only with began_ set, so the file being closed was opened in Begin.
  if (!file_->CloseNoteFile()) ui_.ShowMess("Failed Close Note File - read");
}

void EditFieldNote(AppState& state, UiServices& ui, FieldNoteView& view, int32_t& NoteNo,
                   bool& ClearNote, bool& Created, const std::string& Title,
                   const std::string& SubTitle, NoteRecType* listing_note,
                   const ReportServices* reports) {
  FieldNoteEditor editor(state, ui, reports);
  // Results are reset first; End sets them again whether or not the window was shown.
  ClearNote = false;
  Created = false;
  if (editor.Begin(NoteNo, Title, SubTitle)) view.ShowModal(editor);
  // End runs even when Begin returned false, so a missing note is reported and an opened file is
  // closed.
  editor.End(NoteNo, ClearNote, Created, listing_note);
}

}  // namespace quillo
