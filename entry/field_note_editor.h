#pragma once
// The rules of the field-note editor: which note it shows, the header of a
// new note, what Save, Delete, Cancel and Print do, and what the caller
// learns afterwards. The window (TFieldNoteForm) shows the note and passes
// the memo's lines in; nothing here needs a display.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "entry/field_notes.h"

namespace quillo {

struct AppState;
struct ReportServices;
class UiServices;

// The first lines of a new note: the title centred in 58 characters, the
// subtitle on one line (42 characters or fewer, or no colon to split at) or
// split at its first colon onto two, then one blank line. Each line is cut
// to the 124 characters a note line holds.
std::vector<std::string> NewNoteHeader(const std::string& Title, const std::string& SubTitle);
// `text` placed in a line of 58 blanks from position (58 - length) div 2 + 1;
// text of 58 characters or more is returned as it is.
std::string CenterIn58(const std::string& text);
// The memo's lines as the note stores them: a line longer than a note line
// (a paragraph the memo wraps on screen) becomes as many lines as it needs,
// broken at blanks; however many there are.
std::vector<std::string> NoteLinesOfMemo(const std::vector<std::string>& memo_lines);
// The first 60 of `lines` into the note.
void MemoLinesToNote(const std::vector<std::string>& lines, NoteRecType& note);

class FieldNoteEditor {
 public:
  FieldNoteEditor(AppState& state, UiServices& ui, const ReportServices* reports = nullptr);
  ~FieldNoteEditor();

  // Steps before the window: the old-note check, opening (or creating) the
  // note file, reading the note or making a new one. True when the window is
  // to be shown; false when the call ends here (after its messages).
  bool Begin(int32_t NoteNo, const std::string& Title, const std::string& SubTitle);

  // What the window shows.
  const NoteRecType& NoteBuf() const { return NoteBuf_; }
  uint16_t NoteLines() const { return NoteLines_; }
  std::vector<std::string> ShownLines() const;
  const std::string& Caption() const { return caption_; }
  bool SSEnabled() const;
  bool PrintEnabled() const;
  // The mouse pointer goes to Cancel for a new note, else to OK.
  bool PointAtCancel() const { return NoteNoAtEntry_ <= 0; }
  std::string NumPanelText() const;

  // OK and Save: store the memo's lines when the note is new or was changed.
  // False, after a message and with nothing stored, when they need more
  // lines than a note holds or the disk is full: the window stays open for
  // the user to shorten it, or to save it again once there is room.
  bool Save(const std::vector<std::string>& memo_lines, bool modified);
  void Cancel();
  // Esc, or the window closed otherwise than by a button: as Cancel, after
  // asking (No the default) when the memo was changed. True when the window
  // closes.
  bool Escape(bool modified);
  // True when the window closes.
  bool Delete();
  void Print(const std::vector<std::string>& memo_lines);

  // After the window: the caller's results, then the note file is closed.
  // `listing_note` (may be null) receives a copy of the note as shown.
  void End(int32_t& NoteNo, bool& ClearNote, bool& Created, NoteRecType* listing_note);

  // Each note editing call shows one of these; tests script it.
  bool Found() const { return found_; }
  bool NoteDeleted() const { return NoteDeleted_; }
  int32_t StoredNumber() const { return stored_number_; }

 private:
  AppState& state_;
  UiServices& ui_;
  const ReportServices* reports_;
  std::unique_ptr<NoteFile> file_;
  NoteRecType NoteBuf_;
  NoteRecType shown_;
  uint16_t NoteLines_ = 0;
  int32_t NoteNoAtEntry_ = 0;
  bool NoteIsNew_ = false;
  bool NoteIsExisting_ = false;
  bool NoteDeleted_ = false;
  bool Created_ = false;
  bool found_ = false;
  bool began_ = false;
  bool show_window_ = false;
  int32_t stored_number_ = 0;
  std::string caption_ = "Field Note";
  // The record the note belongs to (the caller's title and subtitle).
  std::string record_title_, record_subtitle_;
};

// Shows the editor window modally; the window library supplies it, tests
// script it.
class FieldNoteView {
 public:
  virtual ~FieldNoteView() = default;
  virtual void ShowModal(FieldNoteEditor& editor) = 0;
};

// Shows field note NoteNo (0 or below: a new note with Title and SubTitle as
// its header). Afterwards NoteNo holds the new note's number when a new note
// was stored (and only then); ClearNote tells the caller to clear its number
// (the note was deleted, or it was missing and the user agreed); Created is
// true when a new note was generated, stored or not.
void EditFieldNote(AppState& state, UiServices& ui, FieldNoteView& view, int32_t& NoteNo,
                   bool& ClearNote, bool& Created, const std::string& Title,
                   const std::string& SubTitle, NoteRecType* listing_note = nullptr,
                   const ReportServices* reports = nullptr);

}  // namespace quillo
