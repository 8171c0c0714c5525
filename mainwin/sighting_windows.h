#pragma once
// The real windows behind sighting entry: the date entry, the places table,
// the comment entry with its attribute, key-word and subspecies pickers, the
// field-note editor and the record confirmation, gathered as the
// SightingDialogs the entry road calls, and as the record editor's hooks.
#include <memory>

#include "core/app_state.h"
#include "core/ui/ui_services.h"
#include "entry/attribute_table.h"
#include "entry/comment_entry.h"
#include "entry/date_entry.h"
#include "entry/field_notes.h"
#include "entry/key_words.h"
#include "entry/name_entry.h"
#include "entry/record_confirm.h"
#include "entry/record_edit.h"
#include "entry/sighting_dialogs.h"

class QWidget;

namespace quillo {

struct ReportServices;

class QtAttributePicker;
class QtCommentEntry;
class QtDateEntry;
class QtFieldNoteView;
class QtKeyWordPicker;
class QtNationPicker;
class QtRecordConfirmView;
class QtSubspeciesPicker;

class QtSightingWindows {
 public:
  QtSightingWindows(AppState& state, UiServices& ui, NameEntryService& names,
                    QWidget* parent = nullptr);
  ~QtSightingWindows();

  SightingDialogs& Dialogs() { return dialogs_; }
  // The print of a field note from its editor.
  void SetReportServices(const ReportServices* reports) { reports_ = reports; }
  RecordConfirmView& ConfirmView();
  // The record editor's date (in its editing mode), place and comment
  // windows, for whatever window edits a stored record. They stay valid
  // while this object lives.
  RecordEditHooks RecordEditing();
  // The field-note window in the note scan: shows note `number`, and `note`
  // receives it as read.
  void ShowScannedNote(int32_t number, NoteRecType& note);

 private:
  const ReportServices* reports_ = nullptr;
  AppState& state_;
  UiServices& ui_;
  NameEntryService& names_;
  QWidget* parent_;
  EntryDates dates_;
  CommentEntryState comment_state_;
  AttributeTableType attributes_;
  KeyWordTableType key_words_;
  std::unique_ptr<QtNationPicker> nations_;
  std::unique_ptr<QtSubspeciesPicker> subspecies_;
  std::unique_ptr<QtFieldNoteView> notes_;
  std::unique_ptr<QtAttributePicker> attribute_picker_;
  std::unique_ptr<QtKeyWordPicker> key_word_picker_;
  std::unique_ptr<QtDateEntry> date_entry_;
  std::unique_ptr<QtCommentEntry> comment_entry_;
  std::unique_ptr<QtRecordConfirmView> confirm_view_;
  SightingDialogs dialogs_;
};

}  // namespace quillo
