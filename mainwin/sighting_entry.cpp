/*
 * SightingEntry turns a double-click on the master list into one of three actions: toggling a
 * checklist mark, scrolling to a family heading, or recording a sighting. A sighting passes
 * through the date, place and comment dialogs, then the confirmation, then the add to the sighting
 * file, the stream when streaming, and finally the new-sighting marks, counts and Journal. The Fix
 * buttons let the next sighting reuse the previous date, place or comment; they can be pressed
 * only after a record has been written. Initialize adds one record for each place picked until the
 * places table closes with no place chosen. All shared values live in AppState, and every hook and
 * dialog is optional.
 */
#include "mainwin/sighting_entry.h"

#include "core/files/master_file.h"
#include "core/io/file_names.h"
#include "core/rules/geography.h"
#include "core/rules/journal.h"
#include "core/rules/new_sighting_marks.h"
#include "core/rules/place_helpers.h"
#include "core/rules/stream_list.h"
#include "core/rules/taxon_lists.h"
#include "core/text/flag_words.h"
#include "core/text/text_helpers.h"
#include "entry/field_notes.h"

namespace quillo {
namespace {

// Shared by RecordSighting and AddInitializeRecord for when no nations table is set or BuildConts
// fails.
const char kNoNation[] = "No Nation in Place linkage -- cancelled.";

// A linear walk that returns the first node with the number, whether it is a family or a species;
// null when none has it.
SpeciesNode* FindInList(const SpeciesList& list, int16_t species) {
  for (SpeciesNode* node = list.head(); node; node = node->next)
    if (node->record.species_number == species) return node;
  return nullptr;
}

}  // namespace

// Keeps the text up to and including the first semicolon: "Pond;dawn" becomes "Pond;" and the
// result is true. Text with no semicolon is left untouched and the result is false.
bool TrimFixedComment(std::string& comment) {
  const size_t semicolon = comment.find(';');
  if (semicolon == std::string::npos) return false;
  comment.erase(semicolon + 1);
  return true;
}

// Holds only references to state, ui, dialogs and confirm_view, so each of these must outlive the
// entry.
SightingEntry::SightingEntry(AppState& state, UiServices& ui, SightingDialogs& dialogs,
                             RecordConfirmView& confirm_view, SightingEntryHooks hooks)
    : state_(state),
      ui_(ui),
      dialogs_(dialogs),
      confirm_view_(confirm_view),
      hooks_(std::move(hooks)) {}

// ---- Fix buttons ----

void SightingEntry::Toggle(bool& button) {
  // Turning a button on is refused while FixAllowed is false; turning it off always works.
  // FixButtonsChanged is told in either case.
  button = !button;
  if (button && !state_.FixAllowed) {
    button = false;
    ui_.ShowMess("You must record a sighting to have anything to \"Fix\"");
  }
  if (hooks_.FixButtonsChanged) hooks_.FixButtonsChanged();
}

void SightingEntry::ClearFixButtons() {
  // This also drops FixAllowed, so no Fix button can be pressed again until the next record is
  // written. The pending events are processed so the buttons redraw at once.
  date_down_ = place_down_ = comment_down_ = false;
  state_.FixAllowed = false;
  if (hooks_.FixButtonsChanged) hooks_.FixButtonsChanged();
  ui_.ProcessPendingEvents();
}

void SightingEntry::ReleaseFixButtons() {
  // Unlike ClearFixButtons, this leaves FixAllowed as it is, so the buttons can be pressed again
  // without a new record.
  date_down_ = place_down_ = comment_down_ = false;
  if (hooks_.FixButtonsChanged) hooks_.FixButtonsChanged();
}

bool SightingEntry::IsAnyFixSet() const {
  // Reads the Fix flags RecordSighting copied from the buttons, not the buttons themselves.
  return state_.FixDate || state_.FixPlace || state_.FixComment;
}

// ---- The double click ----

void SightingEntry::MasterGridDblClick(SpeciesNode* node) {
  if (node == nullptr) return;
  // FirstBit runs before the branch, so ToggleChecklistMark reads CLBit only after it.
  FirstBit(state_.CLBitWord, state_.CLBit);
  // Marking mode comes first: a family double-clicked while marking toggles the whole family
  // instead of scrolling to it.
  if (state_.CLMarking) {
    ToggleChecklistMark(node);
  } else if (node->record.IsFamily()) {
    if (hooks_.ScrollToHeading) hooks_.ScrollToHeading(node);
  } else {
    RecordSighting(node);
  }
}

void SightingEntry::ToggleChecklistMark(SpeciesNode* node) {
  state_.NoFreshData = false;
  state_.MarksToggled = true;
  const int bit = state_.CLBit;
  // The mark is copied to the node of the same species in the World and NA lists; the changed node
  // itself is skipped.
  auto copy_to_other_lists = [this](SpeciesNode* changed) {
    const int16_t species = changed->record.species_number;
    for (SpeciesList* list : {&state_.WorldList, &state_.NAList}) {
      SpeciesNode* other = FindInList(*list, species);
      if (other && other != changed) other->record.checklist_bits = changed->record.checklist_bits;
    }
  };
  if (!node->record.IsFamily()) {
    uint16_t& word = node->record.checklist_bits;
    BitTest(word, bit) ? BitClear(word, bit) : BitSet(word, bit);
    copy_to_other_lists(node);
  } else {
    // One decision for the whole family: clear when every species has the
    // mark, else set it everywhere.
    bool all_marked = true;
    // A family spans the nodes after its heading up to the next heading or the list's end. With
    // three species of which two are marked, all_marked ends false and all three get the mark. A
    // heading followed at once by another heading changes nothing.
    for (SpeciesNode* n = node->next; n && !n->record.IsFamily(); n = n->next)
      all_marked = all_marked && BitTest(n->record.checklist_bits, bit);
    for (SpeciesNode* n = node->next; n && !n->record.IsFamily(); n = n->next) {
      all_marked ? BitClear(n->record.checklist_bits, bit) : BitSet(n->record.checklist_bits, bit);
      copy_to_other_lists(n);
    }
  }
  // Each mark is kept as it is made: the list shows it at once.
  SaveMasterEdit(state_, ui_);
  // The caption counts the checklist's species as they are marked.
  RefreshCounts(state_);
  Redraw();
}

// ---- One sighting ----

void SightingEntry::RecordSighting(SpeciesNode* node) {
  // In pick mode the node is only remembered and the list criteria shown; no record is made and
  // EntryBusy is not touched.
  state_.InJournal = false;
  state_.NoFreshData = false;
  if (state_.ListPickMode) {
    state_.PickedNode = node;
    if (hooks_.ShowListCriteria) hooks_.ShowListCriteria();
    return;
  }
  if (!state_.CLMarking) SaveMasterIfChanged(state_, ui_);
  state_.EntryBusy = true;
  const int16_t species = node->record.species_number;
  // The buttons' states are copied at the start, so IsAnyFixSet and the steps below see this
  // sighting's choices.
  state_.FixDate = date_down_;
  state_.FixPlace = place_down_;
  state_.FixComment = comment_down_;
  // Every cancel path returns through this, which clears EntryBusy.
  auto stop = [this](const char* message) {
    ui_.ShowMess(message);
    state_.EntryBusy = false;
  };

  // A missing date dialog counts as a cancel.
  if (!state_.FixDate &&
      !(dialogs_.GetDateEntry && dialogs_.GetDateEntry(state_.CurDate, state_.SightDateRec, 0)))
    return stop("Sighting cancelled");

  if (!state_.FixPlace) {
    const int16_t before = state_.CurPlace;
    const bool chosen = dialogs_.ShowPlacesTable && dialogs_.ShowPlacesTable();
    if (!chosen || state_.CurPlace == 0) {
      // A cancel that left the place at 0 restores the earlier place; a cancel that left another
      // place keeps it.
      if (state_.CurPlace == 0) state_.CurPlace = before;
      return stop("Sighting Cancelled");
    }
  }

  SightingRecType record;
  // A fixed place reuses the regions, direction and nation kept from the last record. Otherwise
  // BuildConts works them out and they are stored for a later Fix.
  if (state_.FixPlace) {
    record.regions = state_.CurConts;
    record.dir = state_.CurDir;
    record.nation = state_.CurNation;
  } else {
    std::string nation = state_.CurNation;
    CountryDirType dir = state_.CurDir;
    ContSetType conts = 0;
    if (dialogs_.Nations == nullptr ||
        !BuildConts(state_, ui_, *dialogs_.Nations, conts, state_.CurPlace, nation, dir))
      return stop(kNoNation);
    record.regions = state_.CurConts = conts;
    record.dir = state_.CurDir = dir;
    record.nation = state_.CurNation = nation;
  }

  // AttrAtEnd is true only for a fixed comment that holds a semicolon. A fixed "Marsh; 3 adults"
  // becomes "Marsh;" and the comment dialog still opens with it.
  state_.AttrAtEnd = state_.FixComment && TrimFixedComment(state_.CurComment);
  std::string comment = state_.FixComment ? state_.CurComment : std::string();
  uint16_t quantity = 1;
  // NoteSpecies names the species only while the comment dialog is open; it is reset on both the
  // cancel path and the normal path.
  state_.NoteSpecies = species;
  if (!state_.FixComment || state_.AttrAtEnd) {
    // The record holds 80 characters; the dialog takes no more, so nothing
    // typed is cut afterwards.
    if (!(dialogs_.GetComment && dialogs_.GetComment(comment, kCommentMax, quantity))) {
      state_.NoteSpecies = 0;
      return stop("Sighting cancelled");
    }
    state_.CurComment = comment.substr(0, kCommentMax);
  }
  state_.NoteSpecies = 0;

  // The note number starts at 0; a note written during the confirmation is the only way a record
  // gets one.
  record.link = 0;
  record.species = species;
  record.note_number = 0;
  record.date = state_.CurDate;
  record.place = state_.CurPlace;
  record.reserved = 0;
  record.comment = state_.CurComment;
  record.quantity = quantity;

  state_.InJournal = IsInJournal(state_, record);
  // The record counts as a lifer when the species' seen mark is not '*'.
  const bool lifer = node->record.seen_mark != '*';
  // These flags are cleared before each confirmation, so values from an earlier sighting do not
  // carry into this one.
  state_.DateChanged = false;
  state_.PlaceChanged = false;
  if (!ConfirmRecord(state_, ui_, dialogs_, confirm_view_, record, lifer))
    return stop("Record cancelled");
  ApplyConfirmedChanges(state_, record);

  int32_t ref_nr = 0;
  bool told = false;
  if (!AddRecord(record, ref_nr, told)) {
    // A short write is not given the generic refusal message.
    if (!told) ui_.ShowMess("Add sighting record refused");
    // A note written in the confirmation would belong to no sighting.
    OfferOrphanNoteDeletion(state_, ui_, record.note_number);
    ClearNoteAwaitingSighting(state_.DataDir);
  } else {
    // The note-awaiting mark is cleared whether or not the add succeeded.
    ClearNoteAwaitingSighting(state_.DataDir);
    if (state_.Stream.Streaming)
      StreamRecord(record, true, "Failure adding record to Sighting Stream");
    // FixAllowed becomes true only here and in AddInitializeRecord, after a record has been
    // written.
    state_.FixAllowed = true;
    RecordWritten(node, record, ref_nr);
  }
  Redraw();
  state_.EntryBusy = false;
}

bool SightingEntry::AddRecord(const SightingRecType& record, int32_t& ref_nr, bool& told) {
  // The sighting file is opened for each record, with the engine calls this entry holds.
  SightingFile file(ui_, (state_.DataDir / file_names::kSightings).string());
  file.SetEngineCalls(engine_calls_);
  const bool added = file.AddSightingRecord(record, ref_nr);
  told = !added && file.LastAddError() == engine::kErrShortWrite;
  return added;
}

void SightingEntry::StreamRecord(const SightingRecType& record, bool with_note,
                                 const char* failure) {
  // A failed stream append stops here, before any note is streamed.
  if (!AppendSightingToStream(state_, record)) {
    ui_.ShowMess(failure);
    return;
  }
  // Initialize passes false, so its records never stream a note.
  if (!with_note || record.note_number == 0) return;
  NoteFile notes(ui_, state_.DataDir);
  if (!notes.OpenNoteFile()) ui_.ShowMess("Failed Open Note File - Stream");
  NoteRecType note;
  uint16_t lines = 0;
  // The note is read only from a file that opened; the close is tried only when the file is open.
  if (!notes.IsOpen() || !notes.ReadFieldNote(note, record.note_number, lines)) {
    ui_.ShowMess("Failed reading Field Note - Stream");
  } else if (!AppendStreamNote(state_, PackNote(note))) {
    ui_.ShowMess("Failed Stream Note");
  }
  if (notes.IsOpen() && !notes.CloseNoteFile()) ui_.ShowMess("Failed close Note File - Stream");
}

void SightingEntry::RecordWritten(SpeciesNode* node, const SightingRecType& record,
                                  int32_t ref_nr) {
  // The marks and counts are updated before the Journal gets the entry with its reference number.
  NewSightingMarker(state_).Mark(*node, record);
  RefreshCounts(state_);
  AppendToJournal(state_, ref_nr, record);
}

void SightingEntry::Redraw() {
  // The hook is used when set; the list's own redraw only when it is not.
  if (hooks_.Redraw) {
    hooks_.Redraw();
  } else if (state_.ListEvents) {
    state_.ListEvents->RedrawList();
  }
}

// ---- Initialize ----

void SightingEntry::Initialize1Click(SpeciesNode* node) {
  // A null node or a family heading does nothing.
  if (node == nullptr || node->record.IsFamily()) return;
  const std::string& name = node->record.english_name;
  // The confirmation is asked only until the explanation has been shown once.
  if (!state_.InitializeExplained &&
      !ui_.Confirm("OK to add records for " + name + "\n\rfor multiple Places?"))
    return;
  state_.EntryBusy = true;
  ClearFixButtons();
  SaveMasterIfChanged(state_, ui_);
  auto stop = [this] {
    ui_.ShowMess("Initialize cancelled");
    state_.EntryBusy = false;
  };
  if (!(dialogs_.GetDateEntry && dialogs_.GetDateEntry(state_.CurDate, state_.SightDateRec, 0)))
    return stop();
  // One date serves every place. Outside BBS mode one comment does too; in BBS mode
  // AddInitializeRecord asks for the comment at each place, starting from an empty one.
  if (!state_.Options.BBSModeOptionEntry) {
    std::string comment;
    uint16_t quantity = 1;
    if (!(dialogs_.GetComment && dialogs_.GetComment(comment, kCommentMax, quantity)))
      return stop();
    state_.CurComment = comment.substr(0, kCommentMax);
  } else {
    state_.CurComment.clear();
  }
  if (!state_.InitializeExplained) {
    ui_.ShowMess("Select Places for " + name + " records\n\rWhen you are done, click the red X " +
                 "to quit.");
    state_.InitializeExplained = true;
  }
  int count = 0;
  // The place to restore after the loop, so that CurPlace is not left at 0; it is 1 when no place
  // was current.
  int16_t last = state_.CurPlace != 0 ? state_.CurPlace : 1;
  for (;;) {
    // CurPlace is zeroed so that closing the table without a choice ends the loop; InitializeMode
    // is on only while the table is open.
    state_.CurPlace = 0;
    state_.InitializeMode = true;
    if (dialogs_.ShowPlacesTable) dialogs_.ShowPlacesTable();
    state_.InitializeMode = false;
    if (state_.CurPlace == 0) break;
    // A failed add is not counted and does not end the loop.
    if (AddInitializeRecord(node)) ++count;
    last = state_.CurPlace;
  }
  state_.CurPlace = last;
  ui_.ShowMess(WithThousands(count) + " records added.");
  Redraw();
  state_.EntryBusy = false;
}

bool SightingEntry::AddInitializeRecord(SpeciesNode* node) {
  uint16_t quantity = 1;
  state_.EntryBusy = true;
  std::string nation = state_.CurNation;
  CountryDirType dir = state_.CurDir;
  ContSetType conts = 0;
  if (dialogs_.Nations == nullptr ||
      !BuildConts(state_, ui_, *dialogs_.Nations, conts, state_.CurPlace, nation, dir)) {
    ui_.ShowMess(kNoNation);
    const int slot = FindPlace(state_.Places, state_.CurPlace);
    ui_.ShowMess("Bad Place = " + (slot ? state_.Places[slot].name : std::string()));
    return false;
  }
  // The regions belong to the current place from now on, so a Fix of the
  // place afterwards reuses the right ones.
  state_.CurConts = conts;
  state_.CurDir = dir;
  state_.CurNation = nation;
  if (state_.Options.BBSModeOptionEntry) {
    std::string comment = state_.CurComment;
    if (!(dialogs_.GetComment && dialogs_.GetComment(comment, kCommentMax, quantity))) {
      ui_.ShowMess("Record cancelled");
      return false;
    }
    state_.CurComment = comment.substr(0, kCommentMax);
  }
  SightingRecType record;
  // Fields not set here, such as the link and note number, keep the record type's defaults.
  record.species = node->record.species_number;
  record.date = state_.CurDate;
  record.place = state_.CurPlace;
  record.nation = nation;
  record.dir = dir;
  record.regions = conts;
  record.comment = state_.CurComment;
  record.quantity = quantity;
  int32_t ref_nr = 0;
  bool told = false;
  if (!AddRecord(record, ref_nr, told)) {
    if (!told) ui_.ShowMess("Add sighting record refused - Initialize");
    return false;
  }
  // The stream gets the record without a note.
  if (state_.Stream.Streaming)
    StreamRecord(record, false, "Failure adding record to Sighting Stream - INIT");
  state_.FixAllowed = true;
  RecordWritten(node, record, ref_nr);
  return true;
}

}  // namespace quillo
