/*
 * Builds the Qt windows behind sighting entry and wires them into the SightingDialogs function
 * slots and the record editor's hooks. The constructor creates the pickers in dependency order:
 * the field-note view takes the subspecies picker, and the comment entry takes the attribute,
 * key-word and subspecies pickers. Every slot and hook is a lambda capturing this, so they work
 * only while this object lives. The comment window reads its flags from comment_state_, which is
 * copied from the shared state just before each opening.
 */
#include "mainwin/sighting_windows.h"

#include <QDialog>

#include "entry/places_editor.h"
#include "entry/ssdata_file.h"
#include "entry/windows/attribute_forms.h"
#include "entry/windows/comment_form.h"
#include "entry/windows/date_entry_form.h"
#include "entry/windows/field_note_window.h"
#include "entry/windows/key_word_forms.h"
#include "entry/windows/places_table.h"
#include "entry/windows/rec_confirm.h"
#include "entry/windows/ss_select_form.h"
#include "mainwin/dialogs/nation_window.h"

namespace quillo {

QtSightingWindows::QtSightingWindows(AppState& state, UiServices& ui, NameEntryService& names,
                                     QWidget* parent)
    : state_(state), ui_(ui), names_(names), parent_(parent) {
  // The date window's working date starts at today.
  MakeTodayRec(dates_.WorkDateRec);
  nations_ = std::make_unique<QtNationPicker>(ui_, state_.NationTable);
  subspecies_ = std::make_unique<QtSubspeciesPicker>(ui_);
  notes_ = std::make_unique<QtFieldNoteView>(state_, ui_, subspecies_.get());
  NameAsker ask = [this](const std::string& initial, uint8_t mode) {
    return names_.GetNameEntry(initial, mode);
  };
  attribute_picker_ =
      std::make_unique<QtAttributePicker>(ui_, state_.DataDir, attributes_, ask, parent_);
  key_word_picker_ = std::make_unique<QtKeyWordPicker>(ui_, state_.DataDir, key_words_, parent_);
  date_entry_ = std::make_unique<QtDateEntry>(ui_, dates_, state_.Options.DateOKFocus, parent_);
  CommentPickers pickers;
  pickers.attributes = attribute_picker_.get();
  pickers.key_words = key_word_picker_.get();
  // The comment window asks with a species number, and SelectSubspecies shows that species'
  // subspecies in the one shared picker.
  pickers.subspecies = [this](int16_t species) {
    return SelectSubspecies(state_, ui_, *subspecies_, species);
  };
  comment_entry_ = std::make_unique<QtCommentEntry>(
      ui_, comment_state_, std::move(pickers), state_.ProgDir, state_.Options.QTYFocus, parent_);
  confirm_view_ = std::make_unique<QtRecordConfirmView>(ui_);

  dialogs_.Nations = nations_.get();
  dialogs_.GetDateEntry = [this](DateCodeType& code, DateRecType& record, uint8_t mode) {
    return date_entry_->GetDateEntry(code, record, mode);
  };
  dialogs_.ShowPlacesTable = [this] {
    PlacesEditorHooks hooks;
    hooks.GetPlaceName = [this](const std::string& initial) {
      return names_.GetNameEntry(initial, kPlaceNameEntry);
    };
    hooks.EditFieldNote = PlaceNoteEditor(state_, ui_, *notes_, reports_);
    // The table is built for each call and destroyed on return; the result is true only when the
    // user accepted it.
    TPlacesTable table(state_, ui_, *nations_, hooks, parent_);
    return table.ShowModal() == QDialog::Accepted;
  };
  dialogs_.GetComment = [this](std::string& comment, size_t capacity, uint16_t& quantity) {
    // The tables are small files; reading them each time shows what other
    // windows changed since.
    LoadAttributes(state_.DataDir, attributes_);
    LoadKeyWords(state_.DataDir, key_words_);
    comment_state_.AttrAtEnd = state_.AttrAtEnd;
    comment_state_.QtyFocusRequest = state_.QtyFocusRequest;
    comment_state_.NoteSpecies = state_.NoteSpecies;
    return comment_entry_->GetComment(comment, capacity, quantity);
  };
  dialogs_.EditFieldNote = [this](int32_t& note_number, const std::string& title,
                                  const std::string& subtitle) {
    bool clear_note = false, created = false;
    EditFieldNote(state_, ui_, *notes_, note_number, clear_note, created, title, subtitle, nullptr,
                  reports_);
    // When the user cleared the note, the caller's number becomes 0, so the record no longer
    // points at that note.
    if (clear_note) note_number = 0;
  };
}

QtSightingWindows::~QtSightingWindows() = default;

RecordEditHooks QtSightingWindows::RecordEditing() {
  RecordEditHooks hooks;
  hooks.GetDateEntry = [this](DateCodeType& code, DateRecType& record, int mode) {
    return dialogs_.GetDateEntry(code, record, static_cast<uint8_t>(mode));
  };
  // The table's accepted or cancelled result is dropped, and the passed AppState is ignored: the
  // table always works on state_.
  hooks.ShowPlacesTable = [this](AppState&) { dialogs_.ShowPlacesTable(); };
  hooks.GetComment = [this](std::string& comment, uint16_t& quantity, int species,
                            bool quantity_first) {
    // The comment window offers this species' subspecies and starts in the
    // quantity box on request, for this call only.
    const bool focus_before = state_.QtyFocusRequest;
    const int16_t species_before = state_.NoteSpecies;
    state_.QtyFocusRequest = quantity_first;
    state_.NoteSpecies = static_cast<int16_t>(species);
    // The record editor passes no capacity, so the full kCommentMax is offered.
    const bool accepted = dialogs_.GetComment(comment, kCommentMax, quantity);
    // Restored whether or not the comment was accepted, so later comment windows from the entry
    // road see the entry road's own focus and species again.
    state_.QtyFocusRequest = focus_before;
    state_.NoteSpecies = species_before;
    return accepted;
  };
  return hooks;
}

void QtSightingWindows::ShowScannedNote(int32_t number, NoteRecType& note) {
  bool clear_note = false, created = false;
  // No title or subtitle here; `note` is passed so the editor fills it with the note as it reads
  // it.
  EditFieldNote(state_, ui_, *notes_, number, clear_note, created, "", "", &note, reports_);
}

RecordConfirmView& QtSightingWindows::ConfirmView() {
  return *confirm_view_;
}

}  // namespace quillo
