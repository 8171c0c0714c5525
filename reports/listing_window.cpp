/*
 * Drives a listing window over a ListingResult: which records fill its slots, which row is
 * highlighted, and what edits, deletions and note changes do to the file and to the session's
 * state. first_ is the list position shown first, and row_ is the highlighted row, two rows to a
 * slot. Refill reads up to kSlots records from first_ into slots_, skipping those no longer there,
 * and then calls the Refresh hook. Edits go through WriteSingle, or through WriteMass when the
 * user carries the last written edit to further records, and both end in AfterWrite. Close runs
 * once per Show: it recomputes the sighted marks when a species or place moved or a record was
 * deleted, sets the sequence mark, and releases the listings.
 */
#include "reports/listing_window.h"

#include <algorithm>
#include <vector>

#include "core/files/states.h"
#include "core/rules/dates.h"
#include "core/rules/journal.h"
#include "core/rules/place_helpers.h"
#include "core/rules/seen_marks.h"
#include "core/rules/stream_list.h"
#include "core/rules/taxon_lists.h"
#include "core/text/text_helpers.h"
#include "engine/isam.h"
#include "reports/listing_edits.h"

namespace quillo {

ListingWindowLogic::ListingWindowLogic(AppState& state, UiServices& ui, Listings& listings,
                                       ListingWindowHooks hooks)
    : state_(state), ui_(ui), listings_(listings), hooks_(std::move(hooks)) {}

// Each Show starts with no edit model and nothing pending. A Journal listing set to start at the
// bottom opens on its last page with the second row of its last slot highlighted: 4 records on
// that page, with kSlots at least 4, give row_ 7.
void ListingWindowLogic::Show(ListingResult result) {
  result_ = std::move(result);
  open_ = true;
  last_written_ = mass_modify_ = changed_ = deleted_ = marks_dirty_ = false;
  model_flags_ = {};
  if (result_.start_at_last && !result_.records.empty()) {
    first_ = result_.LastPageStart();
    row_ = static_cast<int>(std::min<size_t>(result_.records.size() - first_, kSlots)) * 2 - 1;
  } else {
    first_ = 0;
    row_ = 0;
  }
  Refill();
  if (result_.records.empty()) ui_.ShowMess("List Empty");
}

// The 1-based list position of the highlighted slot, capped at the list's size: first_ 20 and slot
// 3 give 24.
size_t ListingWindowLogic::HighlightedPosition() const {
  return std::min(first_ + HighlightedSlot() + 1, result_.records.size());
}

// Opens the file again if it is closed. Returns false when the read fails or the record's link is
// not 0; Refill treats both as a record no longer there.
bool ListingWindowLogic::ReadRecord(int32_t ref, SightingRecType& record) {
  SightingFile& file = listings_.File();
  // Recording a sighting meanwhile closes the file.
  if (!file.IsOpen() && !file.OpenSF()) return false;
  std::array<uint8_t, kSightingRecSize> bytes{};
  engine::GetRec(file.SightFile(), ref, bytes);
  if (!engine::IsamOK) return false;
  record = UnpackSighting(bytes.data());
  return record.link == 0;
}

void ListingWindowLogic::Refill() {
  count_ = 0;
  const auto& records = result_.records;
  // The window fills fewer than kSlots slots at the list's end or when records are skipped. count_
  // says how many slots are filled, and slot_refs_ keeps each slot's record number.
  for (size_t i = first_; i < records.size() && count_ < kSlots; ++i) {
    SightingRecType record;
    // A record deleted behind the listing's back is skipped.
    if (!ReadRecord(records[i], record)) continue;
    slots_[count_] = record;
    slot_refs_[count_] = records[i];
    ++count_;
  }
  Changed();
}

void ListingWindowLogic::Changed() {
  if (hooks_.Refresh) hooks_.Refresh();
}

// first_ never passes the last record, so a page down always leaves a record to show.
void ListingWindowLogic::PageDown() {
  if (result_.records.empty()) return;
  first_ = std::min(first_ + kSlots, result_.records.size() - 1);
  row_ = 0;
  Refill();
}

void ListingWindowLogic::PageUp() {
  // This does nothing only at the very top; from anywhere else it lands kSlots earlier, or at the
  // start.
  if (first_ == 0 && row_ == 0) return;
  first_ = first_ >= kSlots ? first_ - kSlots : 0;
  row_ = 0;
  Refill();
}

void ListingWindowLogic::ScrollDown() {
  if (result_.records.empty()) return;
  const bool at_last = first_ + 1 >= result_.records.size();
  // At the bottom row, the list moves up by one record, unless first_ is already the last record.
  if (row_ == kRows - 1) {
    if (at_last) return;
    ++first_;
    Refill();
    return;
  }
  ++row_;
  Changed();
}

void ListingWindowLogic::ScrollUp() {
  if (row_ == 0) {
    if (first_ == 0) return;
    --first_;
    Refill();
    return;
  }
  --row_;
  Changed();
}

void ListingWindowLogic::NextRecord() {
  if (result_.records.empty()) return;
  const int k = HighlightedSlot();
  // Inside the filled slots, the highlight moves to the next slot's first row, which is twice the
  // slot number.
  if (k + 1 < count_) {
    row_ = 2 * (k + 1);
    Changed();
    return;
  }
  // From the last slot of a full window the window moves on one record.
  if (k != kSlots - 1 || first_ + kSlots >= result_.records.size()) return;
  ++first_;
  row_ = 2 * (kSlots - 1);
  Refill();
  // Refill may have skipped records and filled fewer slots; the highlight then moves to the last
  // filled slot.
  if (count_ > 0 && HighlightedSlot() >= count_) HighlightRow(2 * (count_ - 1));
}

void ListingWindowLogic::PreviousRecord() {
  const int k = HighlightedSlot();
  if (k > 0) {
    // The min keeps the highlight inside the filled slots when it was sitting beyond them.
    HighlightRow(2 * std::min(k - 1, std::max(count_ - 1, 0)));
    return;
  }
  if (first_ > 0) {
    --first_;
    row_ = 0;
    Refill();
    return;
  }
  if (row_ != 0) HighlightRow(0);
}

void ListingWindowLogic::FirstPage() {
  first_ = 0;
  row_ = 0;
  Refill();
}

void ListingWindowLogic::LastPage() {
  // LastPageStart counts back kListingPageSize records from the end, not kSlots.
  first_ = result_.LastPageStart();
  row_ = 0;
  Refill();
}

void ListingWindowLogic::MoveTo(size_t first) {
  if (result_.records.empty()) return;
  first_ = std::min(first, result_.records.size() - 1);
  row_ = 0;
  Refill();
}

void ListingWindowLogic::HighlightRow(int row) {
  row_ = std::clamp(row, 0, kRows - 1);
  Changed();
}

// A call from the edit button starts afresh and leaves mass mode. Any other call keeps mass mode,
// so each further record gets the same changes without the editor.
void ListingWindowLogic::Edit(bool from_edit_button) {
  // The edit's questions are told where the guide tells editing a record.
  GuideWorkScope work(ui_, "editing");
  if (from_edit_button) {
    if (listings_.PlaceSwapListing()) {
      ui_.ShowMess("Can't Edit during a Mass Place Change operation.");
      return;
    }
    mass_modify_ = false;
    last_written_ = false;
  }
  const int k = HighlightedSlot();
  if (k >= count_) {
    ui_.ShowMess("Empty Position");
    return;
  }
  // The record editor moves CurPlace; a Fix button pressed since the last
  // entry is not in the Fix copies, so the state is kept around every edit.
  SaveEntryState(state_);
  // The mass question comes only after a written single edit that changed the species, place, date
  // or quantity, and never once mass mode is on. Answering No also clears last_written_, so the
  // question is not asked again until another edit is written.
  if (last_written_ && !mass_modify_ &&
      (model_flags_.EditSpecies || model_flags_.EditPlace || model_flags_.EditDate ||
       model_flags_.EditQuantity)) {
    // Yes writes the last edit's changes over this record at once, without
    // the editor: the question says which record that is.
    if (ui_.Confirm("Do you want to do mass modifications?\n\r" + MassModifyCarries() + "\n\r\n\r" +
                    SlotQuestionLines(k)))
      mass_modify_ = true;
    else
      last_written_ = false;
  }
  if (mass_modify_)
    WriteMass(k);
  else
    WriteSingle(k);
  RestoreEntryState(state_);
}

void ListingWindowLogic::WriteSingle(int k) {
  SightingRecType edited = slots_[k];
  RecordEditFlags flags;
  // Nothing is written unless the editor hook exists, returns true and reports a change, and the
  // user confirms. If any of these fails, or the write fails, last_written_ is cleared, so no mass
  // modify is offered.
  if (!hooks_.EditRecord || !hooks_.EditRecord(edited, flags) || !flags.EditChanged ||
      !ui_.Confirm("OK to write modified record to disk?\n\rIt replaces this record:\n\r\n\r" +
                   SlotQuestionLines(k))) {
    last_written_ = false;
    return;
  }
  // The editor's record and flags become the model that WriteMass copies from.
  model_ = edited;
  model_flags_ = flags;
  if (flags.EditComment) {
    // The comment edit is kept as a modifier: EditCommentText when the editor gave one, otherwise
    // the whole edited comment. It is applied here to the stored comment, and in mass mode to each
    // record's own comment.
    const std::string modifier =
        flags.EditCommentText.empty() ? edited.comment : flags.EditCommentText;
    model_flags_.EditCommentText = modifier;
    edited.comment = ApplyCommentModifier(modifier, slots_[k].comment);
  }
  edited.link = 0;
  if (!listings_.File().IsOpen() && !listings_.File().OpenSF()) {
    last_written_ = false;
    return;
  }
  // slots_[k] is the stored form, from which WriteEditedRecord tells which keys changed.
  if (!WriteEditedRecord(listings_.File(), ui_, slot_refs_[k], slots_[k], edited)) {
    last_written_ = false;
    return;
  }
  // Only a change that reached the file goes to the stream.
  if (listings_.StreamSyncListing() && !state_.Stream.records.empty())
    SyncStreamRecord(state_, slots_[k], edited, false);
  AfterWrite(k, edited, flags);
  last_written_ = true;
}

// Copies only the model's flagged fields, and a place brings its nation, regions and dir along.
// The comment changes only under the quantity flag, through the kept modifier or through
// KeepLeadingNumber; the quantity itself is never copied.
void ListingWindowLogic::WriteMass(int k) {
  SightingRecType edited = slots_[k];
  const RecordEditFlags& f = model_flags_;
  if (f.EditSpecies) edited.species = model_.species;
  if (f.EditPlace) {
    edited.place = model_.place;
    edited.nation = model_.nation;
    edited.regions = model_.regions;
    edited.dir = model_.dir;
  }
  if (f.EditDate) edited.date = model_.date;
  if (f.EditQuantity) {
    edited.comment = f.EditComment ? ApplyCommentModifier(f.EditCommentText, edited.comment)
                                   : KeepLeadingNumber(edited.comment, model_.comment);
  }
  edited.link = 0;
  if (!listings_.File().IsOpen() && !listings_.File().OpenSF()) return;
  if (!WriteEditedRecord(listings_.File(), ui_, slot_refs_[k], slots_[k], edited)) {
    // A full disk has had its whole message.
    if (engine::IsamError != engine::kErrShortWrite) ui_.ShowMess("Failed mass modify write");
    return;
  }
  if (listings_.StreamSyncListing() && !state_.Stream.records.empty())
    SyncStreamRecord(state_, slots_[k], edited, false);
  AfterWrite(k, edited, f);
}

void ListingWindowLogic::AfterWrite(int k, const SightingRecType& written,
                                    const RecordEditFlags& flags) {
  // Any written edit of this listing that moved a species or a place counts
  // at close, not only the last one.
  if ((flags.EditSpecies && written.species != slots_[k].species) ||
      (flags.EditPlace && written.place != slots_[k].place))
    marks_dirty_ = true;
  slots_[k] = written;
  // Every Journal entry for this record number takes the record's new species, place and date.
  for (JournalNodeType& entry : state_.Journal) {
    if (entry.record_number != slot_refs_[k]) continue;
    entry.species = written.species;
    entry.place = written.place;
    entry.date = written.date;
  }
  changed_ = true;
  Changed();
}

void ListingWindowLogic::Delete() {
  // The question is told where the guide tells editing a record.
  GuideWorkScope work(ui_, "editing");
  if (listings_.PlaceSwapListing()) {
    ui_.ShowMess("Can't Delete during a Mass Place Change operation.");
    return;
  }
  const int k = HighlightedSlot();
  if (k >= count_) {
    ui_.ShowMess("Empty Position");
    return;
  }
  // The question is asked with ConfirmNoDefault on, and the earlier setting is put back whatever
  // the answer.
  const bool old_default = ui_.ConfirmNoDefault;
  ui_.ConfirmNoDefault = true;
  const bool yes = ui_.Confirm("OK to DELETE this record?\n\r\n\r" + SlotQuestionLines(k));
  ui_.ConfirmNoDefault = old_default;
  if (!yes) return;
  const SightingRecType record = slots_[k];
  const int32_t ref = slot_refs_[k];
  SightingFile& file = listings_.File();
  // A file that cannot be opened is reported like a failed delete: the message names the record
  // number and, when found, the species' English name.
  if ((!file.IsOpen() && !file.OpenSF()) || !file.DeleteSightingRecord(record, ref)) {
    const SpeciesNode* node = FindMasterRecord(state_, ui_, record.species);
    ui_.ShowMess("Failed delete " + std::to_string(ref) + " " +
                 (node ? node->record.english_name : std::string()));
    return;
  }
  // A deletion always sets marks_dirty_, so Close recomputes the sighted marks.
  deleted_ = marks_dirty_ = true;
  if (listings_.StreamSyncListing() && !state_.Stream.records.empty())
    SyncStreamRecord(state_, record, record, true);
  std::erase_if(state_.Journal,
                [ref](const JournalNodeType& entry) { return entry.record_number == ref; });
  auto& records = result_.records;
  // The search starts at first_, because every slot's record lies at or after that position.
  const auto at =
      std::find(records.begin() + static_cast<std::ptrdiff_t>(first_), records.end(), ref);
  if (at != records.end()) records.erase(at);
  if (result_.file_record_count > 0) --result_.file_record_count;
  // Deleting the last selected record hides the window through the Hide hook and then closes it.
  if (records.empty()) {
    ui_.ShowMess("Last selected record deleted");
    count_ = 0;
    if (hooks_.Hide) hooks_.Hide();
    Close();
    return;
  }
  // first_ is pulled back onto the last record when the deletion left it past the end.
  if (first_ >= records.size()) first_ = records.size() - 1;
  Refill();
}

void ListingWindowLogic::Note() {
  if (listings_.PlaceSwapListing()) {
    ui_.ShowMess("Can't Edit Notes during a Mass Place Change operation.");
    return;
  }
  const int k = HighlightedSlot();
  if (k >= count_) {
    ui_.ShowMess("Empty Position");
    return;
  }
  if (!hooks_.EditNote) return;
  const SightingRecType old = slots_[k];
  const SlotTexts texts = Texts(k, false);
  // The note window's title is the species and the place, cut to 72 characters; its subtitle is
  // the date and the comment.
  const std::string title = (texts.species + ":::: " + texts.place).substr(0, 72);
  const std::string subtitle = texts.date + " :::: " + old.comment;
  int32_t note = old.note_number;
  // The note window offers this species' subspecies while it is open.
  const int16_t note_species = state_.NotePlace;
  state_.NotePlace = old.species;
  hooks_.EditNote(note, title, subtitle);
  state_.NotePlace = note_species;
  // An unchanged note number writes nothing.
  if (note == old.note_number) return;
  SightingRecType updated = old;
  updated.note_number = note;
  updated.link = 0;
  SightingFile& file = listings_.File();
  if (!file.IsOpen() && !file.OpenSF()) return;
  std::array<uint8_t, kSightingRecSize> bytes{};
  PackSighting(updated, bytes.data());
  // Only note_number differs from the stored record, which is put back in place with PutRec alone,
  // without WriteEditedRecord's key moves.
  file.EngineCalls().PutRec(file.SightFile(), slot_refs_[k], bytes);
  if (!engine::IsamOK) {
    ui_.ShowMess(" PutRec failed - Note");
    return;
  }
  slots_[k] = updated;
  if (listings_.StreamSyncListing() && !state_.Stream.records.empty()) StreamNote(old, updated);
  Changed();
}

// The record change goes to the stream first, and the note's text follows only when the record has
// a note. Once the note file is open, it is closed even after a failed read.
void ListingWindowLogic::StreamNote(const SightingRecType& old, const SightingRecType& updated) {
  SyncStreamRecord(state_, old, updated, false);
  if (updated.note_number == 0) return;
  NoteFile notes(ui_, state_.DataDir);
  if (!notes.OpenNoteFile()) {
    ui_.ShowMess("Failed Open Note File - Stream - Edit");
    return;
  }
  NoteRecType note;
  uint16_t lines = 0;
  if (!notes.ReadFieldNote(note, updated.note_number, lines))
    ui_.ShowMess("Failed reading Field Note - Stream - Edit");
  else if (!AppendStreamNote(state_, PackNote(note)))
    ui_.ShowMess("Failed Stream Note - Edit");
  if (!notes.CloseNoteFile()) ui_.ShowMess("Failed close Note File - Stream - Edit");
}

void ListingWindowLogic::ScanFieldNotes() {
  quillo::ScanFieldNotes(state_, ui_, hooks_.ShowScanNote);
}

void ListingWindowLogic::Close() {
  // A second call does nothing, so a Close from Delete and a later one from the window do not
  // repeat the work.
  if (!open_) return;
  open_ = false;
  // The sighted marks are recomputed under the wait cursor, and the master list is flagged as
  // changed, only when a species or place moved or a record was deleted.
  if (marks_dirty_) {
    ui_.WaitOn();
    SightingFile& file = listings_.File();
    SetSubListSighted(state_, ui_, file, 16);
    RestoreModeIndex(state_);
    SetSighted(state_, ui_, file);
    UseWorldIndex(state_);
    ui_.WaitOff();
    state_.MasterChanged = true;
  }
  // The sequence key's mark set for this listing goes back.
  CriterionMarks& marks = listings_.Criteria().Marks();
  if (result_.sequence_mark_added) {
    // A date listing sets the date mark, a place listing the place mark, and any other listing the
    // species mark, each to 1.
    uint8_t& mark = result_.sequence == kByDate    ? marks.date
                    : result_.sequence == kByPlace ? marks.place
                                                   : marks.species;
    mark = 1;
  }
  RefreshCounts(state_);
  listings_.Release();
  // MarksRecomputed is called only after Release, and only when the marks were recomputed.
  if (marks_dirty_ && hooks_.MarksRecomputed) hooks_.MarksRecomputed();
  result_.records.clear();
  // shrink_to_fit gives the list's memory back.
  result_.records.shrink_to_fit();
  count_ = 0;
  first_ = 0;
  row_ = 0;
}

// Joins the names of the place's chain, from level 1 to the last, with " - ". An empty level shows
// as "[]", and a last level named North America shows as NA, so an empty level 1, Ohio and North
// America give " [] - Ohio - NA". A place that is not found gives an empty text.
std::string ListingWindowLogic::PlaceChainText(int place) const {
  const int slot = FindPlace(state_.Places, place);
  if (slot == 0) return {};
  const PlaceChainType chain = MakePlaceChain(state_.Places, slot);
  std::string text;
  bool any = false;
  for (int level = 1; level < static_cast<int>(chain.size()); ++level) {
    const int s = chain[level];
    if (s == 0) {
      text += any ? " - []" : " [] - ";
      continue;
    }
    std::string name = state_.Places[s].name;
    if (level == static_cast<int>(chain.size()) - 1 && name == "North America") name = "NA";
    text += any ? " - " + name : name;
    any = true;
  }
  return text;
}

namespace {

// Places of the same name in two states are told apart by the state.
std::string PlaceWithState(const ListingWindowLogic::SlotTexts& texts) {
  std::string place = TrimBlanks(texts.place);
  // Having no state, or the ".." state, adds nothing.
  if (!texts.state.empty() && texts.state != "..") place += ", " + texts.state;
  return place;
}

std::string QuotedStart(const std::string& text) {
  constexpr size_t kShown = 40;
  const std::string trimmed = TrimBlanks(text);
  // Takes up to 40 characters of the trimmed text; a longer text ends in ... inside the closing
  // quote.
  return "\"" + trimmed.substr(0, kShown) + (trimmed.size() > kShown ? "...\"" : "\"");
}

}  // namespace

std::string ListingWindowLogic::SlotQuestionLines(int k) const {
  const SlotTexts texts = Texts(k, false);
  const SightingRecType& record = slots_[k];
  return SightingQuestionLines(texts.species, PlaceWithState(texts), texts.date, record.quantity,
                               record.comment);
}

std::string ListingWindowLogic::MassModifyCarries() const {
  // Said part by part as WriteMass takes them: the quantity is never among them.
  const RecordEditFlags& f = model_flags_;
  const SlotTexts model = RecordTexts(model_, false);
  std::vector<std::string> parts;
  if (f.EditSpecies) parts.push_back("the species " + TrimBlanks(model.species));
  if (f.EditPlace) parts.push_back("the place " + PlaceWithState(model));
  if (f.EditDate) parts.push_back("the date " + TrimBlanks(model.date));
  if (f.EditQuantity) {
    parts.push_back(f.EditComment ? "the comment change " + QuotedStart(f.EditCommentText)
                                  : "the comment " + QuotedStart(model_.comment) +
                                        " (after the number its own comment starts with, if any)");
  }
  // JoinedWithAnd lists the parts in the order in which WriteMass applies them.
  return "Yes gives this record at once, without the edit window, " + JoinedWithAnd(parts) +
         " from the last edit.\n\rIts quantity is not carried: the record keeps its own.";
}

ListingWindowLogic::SlotTexts ListingWindowLogic::Texts(int k, bool show_quantity) const {
  return RecordTexts(slots_[k], show_quantity);
}

// Species and place names carry a trailing blank, and a species or place that is not found leaves
// its text empty. The comment line starts with "@ " for a record with a note, otherwise with two
// blanks, then adds "--- " under the CommentBlack option and, when asked, " = 3 = " for a quantity
// of 3.
ListingWindowLogic::SlotTexts ListingWindowLogic::RecordTexts(const SightingRecType& r,
                                                              bool show_quantity) const {
  SlotTexts t;
  const SpeciesNode* node = FindMasterRecord(const_cast<AppState&>(state_), ui_, r.species);
  if (node) {
    t.species = node->record.english_name + " ";
    t.latin = node->record.genus + " " + node->record.epithet;
  }
  const int slot = FindPlace(state_.Places, r.place);
  if (slot) {
    t.place = state_.Places[slot].name + " ";
    t.state = StateAbbrev(state_, slot);
  }
  t.nation = r.nation;
  t.date = FormatLongDate(r.date);
  std::string line = r.note_number != 0 ? "@ " : "  ";
  if (state_.Options.CommentBlack) line += "--- ";
  if (show_quantity) line += " = " + std::to_string(r.quantity) + " = ";
  t.comment = line + r.comment;
  // Each text is drawn on the record's own row.
  for (std::string* text : {&t.species, &t.latin, &t.place, &t.state, &t.nation, &t.comment})
    *text = OneLineText(*text);
  return t;
}

}  // namespace quillo
