/*
 * Builds the text lines of the window that confirms a sighting record, and carries out its date,
 * place, comment and field-note edits before the record is written. ConfirmRecord drives one pass:
 * Begin copies the record and fills the lines, the view runs modally and calls the button
 * handlers, and Finish hands back the edited record or drops it. A date or place picked while the
 * fixed one is kept goes into the state's Conf fields with DateChanged or PlaceChanged set;
 * RecordToWrite and ApplyConfirmedChanges later lay those over the record. A new field note
 * written outside a stream confirm is recorded in a marker file in the data folder. If the
 * sighting is never stored, SettleNoteAwaitingSighting later uses that marker to delete the note.
 */
#include "entry/record_confirm.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/rules/geography.h"
#include "core/rules/journal.h"
#include "core/rules/place_helpers.h"
#include "entry/field_notes.h"

namespace quillo {
namespace {

// Caps the title and subtitle handed to the field-note editor; longer text is cut, not refused.
constexpr size_t kNoteHeaderMax = 128;
// Shown when BuildConts cannot derive regions and a nation for the picked place; the pick is then
// undone.
const char kNoNation[] = "No Nation in Place linkage -- cancelled.";

// FindPlace answers 0 for a number not in the table, which gives an empty name here.
std::string PlaceName(const AppState& state, int place_number) {
  const int slot = FindPlace(state.Places, place_number);
  return slot ? state.Places[slot].name : std::string();
}

}  // namespace

// Indexed by region number: region k of a ContSetType is shown as entry k, so the order must match
// the set's bits.
const std::array<const char*, 19> ConfirmAreaNames = {"ABA Area",
                                                      "Canada",
                                                      "USA",
                                                      "Lower 48",
                                                      "West Indies",
                                                      "Mexico",
                                                      "Central America",
                                                      "Western Palearctic",
                                                      "Asia",
                                                      "Atlantic Ocean",
                                                      "Pacific Ocean",
                                                      "Indian Ocean",
                                                      "Oceanic",
                                                      "North America",
                                                      "South America",
                                                      "Africa",
                                                      "Australasia",
                                                      "Eurasia",
                                                      "South Polar"};

std::vector<std::string> ConfirmLevelLines() {
  return {"Site :", "City :", "County :", "State :", "Nation :", "Continent :"};
}

// One entry per level, level 1 first; a level the place's chain does not reach gives an empty
// string. An unknown place number is passed to MakePlaceChain as slot 0.
std::vector<std::string> ConfirmPlaceLines(const AppState& state, int place_number) {
  const PlaceChainType chain = MakePlaceChain(state.Places, FindPlace(state.Places, place_number));
  std::vector<std::string> lines;
  for (int level = 1; level <= kPlaceLevels; ++level)
    lines.push_back(chain[level] ? state.Places[chain[level]].name : std::string());
  return lines;
}

// Lists, in table order, the area names whose bit is set; an empty set gives no lines.
std::vector<std::string> ConfirmRegionLines(ContSetType regions) {
  std::vector<std::string> lines;
  for (size_t region = 0; region < ConfirmAreaNames.size(); ++region)
    if (InSet(regions, static_cast<int>(region))) lines.push_back(ConfirmAreaNames[region]);
  return lines;
}

// Month 3 with day_text "5" and year4_text "1999" gives MonthNames[2] + " 5, 1999"; a month
// outside 1..12 gives an empty string.
std::string ConfirmDateText(const DateRecType& date) {
  if (date.month < 1 || date.month > 12) return {};
  return std::string(MonthNames[date.month - 1]) + " " + date.day_text + ", " + date.year4_text;
}

// True only when the user agreed and the note was deleted. A note number of 0 or below, a refusal
// or a note file that will not open all leave the note in place.
bool OfferOrphanNoteDeletion(AppState& state, UiServices& ui, int32_t note_number) {
  if (note_number <= 0) return false;
  ui.ConfirmNoDefault = true;
  if (!ui.Confirm("Field Note " + std::to_string(note_number) +
                  " was written for this record, which was not saved.\n\rDelete the Field Note?"))
    return false;
  NoteFile notes(ui, state.DataDir);
  if (!notes.OpenNoteFile()) {
    ui.ShowMess("Failed opening the Field Note file - Field Note " + std::to_string(note_number) +
                " was kept.");
    return false;
  }
  const bool deleted = notes.DeleteFieldNote(note_number);
  notes.CloseNoteFile();
  return deleted;
}

namespace {

std::filesystem::path AwaitingFile(const std::filesystem::path& data_dir) {
  return data_dir / file_names::kNoteAwaitingSighting;
}

// Whether a live sighting carries the note; true too when the file cannot
// be read, so that a note is never deleted on a guess.
bool SightingCarriesNote(SightingFile& sightings, int32_t note_number) {
  // Returning true when the file cannot be opened makes the caller keep the note.
  if (!sightings.OpenSF()) return true;
  const engine::IsamFile file = sightings.SightFile();
  // Reads up to 512 records per call; ref counts records from 1, and each pass advances it by the
  // number read.
  std::vector<uint8_t> block(kSightingRecSize * 512);
  bool carried = false;
  for (int32_t ref = 1; !carried && ref < engine::FileLen(file);) {
    const int32_t count = engine::GetRecs(file, ref, block);
    // A read that returns nothing before the file's end is also treated as carrying the note, so a
    // partial scan never leads to a deletion.
    if (count <= 0) {
      carried = true;
      break;
    }
    for (int32_t i = 0; i < count && !carried; ++i) {
      const SightingRecType record =
          UnpackSighting(block.data() + static_cast<size_t>(i) * kSightingRecSize);
      // Only records whose link is 0 count.
      carried = record.link == 0 && record.note_number == note_number;
    }
    ref += count;
  }
  sightings.CloseSF();
  return carried;
}

}  // namespace

// The marker holds a single "NOTE=n" line, and each mark replaces the previous one, so only the
// latest note is tracked. No backup copy is kept.
void MarkNoteAwaitingSighting(const std::filesystem::path& data_dir, int32_t note_number) {
  ReplaceOptions no_backup;
  no_backup.keep_backup = false;
  ReplaceFileSafely(AwaitingFile(data_dir), "NOTE=" + std::to_string(note_number) + "\n", nullptr,
                    no_backup);
}

// A missing marker or a failed removal is ignored.
void ClearNoteAwaitingSighting(const std::filesystem::path& data_dir) {
  std::error_code ignored;
  std::filesystem::remove(AwaitingFile(data_dir), ignored);
}

// An error while checking counts as no marker.
bool NoteAwaitsSighting(const std::filesystem::path& data_dir) {
  std::error_code ignored;
  return std::filesystem::exists(AwaitingFile(data_dir), ignored);
}

// The returned text is for the user; it is empty when there is no marker, the number is out of
// range, or the note is no longer in the note file.
std::string SettleNoteAwaitingSighting(AppState& state, UiServices& ui, SightingFile& sightings) {
  std::string text;
  // An unreadable marker returns at once and leaves the file where it is.
  if (!ReadWholeFile(AwaitingFile(state.DataDir), text)) return {};
  int32_t note_number = 0;
  // Text without the "NOTE=" prefix leaves the number at 0, and the file is then simply cleared.
  if (text.rfind("NOTE=", 0) == 0) note_number = std::atoi(text.c_str() + 5);
  std::string said;
  if (note_number > 0 && note_number <= kMaxNoteNumber) {
    const std::string note = "Field Note " + std::to_string(note_number);
    if (SightingCarriesNote(sightings, note_number)) {
      said = "The sighting being recorded when Quillo stopped was stored, with its " + note + ".";
    } else if (NoteFileExists(state.DataDir)) {
      NoteFile notes(ui, state.DataDir);
      std::vector<int32_t> numbers;
      if (notes.OpenNoteFile() && notes.NoteNumbersInUse(numbers) &&
          std::binary_search(numbers.begin(), numbers.end(), note_number)) {
        said = notes.DeleteFieldNote(note_number)
                   ? note +
                         " was written for a sighting that was not yet stored when Quillo "
                         "stopped: the sighting was not stored, so the note was deleted."
                   : note +
                         " was written for a sighting that was not stored when Quillo "
                         "stopped; it could not be deleted and stays in the note file.";
      }
      if (notes.IsOpen()) notes.CloseNoteFile();
    }
  }
  // Any marker that was read is removed here, whatever the outcome, so each marker is settled only
  // once.
  ClearNoteAwaitingSighting(state.DataDir);
  return said;
}

RecordConfirm::RecordConfirm(AppState& state, UiServices& ui, SightingDialogs& dialogs)
    : state_(state), ui_(ui), dialogs_(dialogs) {}

void RecordConfirm::Begin(const SightingRecType& record, bool lifer) {
  lifer_ = lifer;
  ok_ = false;
  work_ = record;
  // Only a stream confirm starts from the record's own note. note_at_begin_ then lets Finish and
  // NoteBtnClick tell apart a note made in this window.
  note_ = state_.StreamConfirm ? record.note_number : 0;
  note_at_begin_ = note_;
  Fill();
  RefreshMarker();
}

void RecordConfirm::Fill() {
  // After a place chosen without moving the fixed one, the new place is what
  // the record will get, so it is what the window shows.
  const int shown_place = state_.PlaceChanged ? state_.ConfPlace : state_.CurPlace;
  place_lines_ = ConfirmPlaceLines(state_, shown_place);
  region_lines_ = ConfirmRegionLines(state_.PlaceChanged ? state_.ConfConts : work_.regions);
  // A species missing from MasterIndex, or mapped to a null entry, shows an empty name.
  auto found = state_.MasterIndex.find(work_.species);
  species_text_ = found != state_.MasterIndex.end() && found->second
                      ? found->second->record.english_name
                      : std::string();
  RefreshDate();
}

void RecordConfirm::RefreshDate() {
  date_text_ = ConfirmDateText(state_.DateChanged ? state_.ConfDateRec : state_.SightDateRec);
}

// Used for the journal check: the pending Conf date and place replace the record's own. Regions,
// direction and nation are left to ApplyConfirmedChanges.
SightingRecType RecordConfirm::RecordToWrite() const {
  SightingRecType record = work_;
  if (state_.DateChanged) record.date = state_.ConfDate;
  if (state_.PlaceChanged) record.place = state_.ConfPlace;
  return record;
}

void RecordConfirm::RefreshMarker() {
  if (lifer_) {
    marker_ = Marker::kLifer;
    return;
  }
  marker_ = state_.InJournal ? Marker::kDuplicate : Marker::kNone;
}

void RecordConfirm::DateEditBtnClick() {
  if (dialogs_.GetDateEntry &&
      dialogs_.GetDateEntry(state_.ConfDate, state_.ConfDateRec, /*sighting date*/ 0)) {
    bool move_current = !state_.FixDate;
    // With a fixed date the user decides: Yes moves the current date too, No keeps the fixed date
    // and marks the record's date as pending in ConfDate.
    if (state_.FixDate) {
      const DateRecType& d = state_.ConfDateRec;
      ui_.ConfirmNoDefault = true;
      const std::string month =
          d.month >= 1 && d.month <= 12 ? MonthAbbrevs[d.month - 1] : std::string("???");
      move_current = ui_.Confirm("Also change FIXED date to " + month + " " + d.day_text + ", " +
                                 d.year4_text + "?");
      if (!move_current) state_.DateChanged = true;
    }
    if (move_current) {
      state_.CurDate = state_.ConfDate;
      state_.SightDateRec = state_.ConfDateRec;
      work_.date = state_.CurDate;
    }
  }
  // These steps run even when the date dialog is cancelled, so the marker always matches the
  // record as it would be written.
  RefreshDate();
  state_.InJournal = IsInJournal(state_, RecordToWrite());
  RefreshMarker();
}

void RecordConfirm::PlaceEditBtnClick() {
  // ShowPlacesTable reports the pick through state_.CurPlace; the earlier value is restored when
  // nothing was chosen or the pick was 0.
  const int16_t before = state_.CurPlace;
  const bool chosen = dialogs_.ShowPlacesTable && dialogs_.ShowPlacesTable();
  if (!chosen || state_.CurPlace == 0) {
    state_.CurPlace = before;
  } else {
    const int16_t picked = state_.CurPlace;
    bool move_current = !state_.FixPlace;
    if (state_.FixPlace) {
      ui_.ConfirmNoDefault = true;
      move_current = ui_.Confirm("Also change FIXED Place to " + PlaceName(state_, picked) + "?");
    }
    ContSetType conts = 0;
    // BuildConts starts from the nation on the side that the pick will change, and updates conts,
    // nation and dir for the picked place.
    std::string nation = move_current ? state_.CurNation : state_.ConfNation;
    CountryDirType dir = kNoDir;
    // A failed pick changes nothing and leaves the entry running, so the
    // next pick still follows a sighting's place rules.
    if (dialogs_.Nations == nullptr ||
        !BuildConts(state_, ui_, *dialogs_.Nations, conts, picked, nation, dir)) {
      ui_.ShowMess(kNoNation);
      state_.CurPlace = before;
    } else if (move_current) {
      state_.CurConts = conts;
      state_.CurDir = dir;
      state_.CurNation = nation;
      work_.place = picked;
      work_.regions = conts;
      work_.dir = dir;
      work_.nation = nation;
      // The record itself now holds the newest place; an earlier choice
      // that kept the fixed place no longer applies.
      state_.PlaceChanged = false;
    } else {
      state_.PlaceChanged = true;
      state_.ConfPlace = picked;
      state_.ConfConts = conts;
      state_.ConfNation = nation;
      state_.ConfDir = dir;
      // The fixed place stays current; the pick waits in the Conf fields until RecordToWrite or
      // ApplyConfirmedChanges uses it.
      state_.CurPlace = before;
    }
    Fill();
  }
  state_.InJournal = IsInJournal(state_, RecordToWrite());
  RefreshMarker();
}

void RecordConfirm::CommentBtnClick(bool quantity) {
  // Both flags hold only while the comment dialog is open and are cleared whether or not it was
  // accepted.
  state_.QtyFocusRequest = quantity;
  state_.NoteSpecies = work_.species;
  std::string comment = work_.comment;
  uint16_t count = work_.quantity;
  // The record holds 80 characters: the dialog never takes more.
  const bool accepted = dialogs_.GetComment && dialogs_.GetComment(comment, kCommentMax, count);
  state_.NoteSpecies = 0;
  state_.QtyFocusRequest = false;
  if (!accepted) return;
  // Cut again to kCommentMax, so the stored comment never exceeds the record's width even if the
  // dialog returns more.
  work_.comment = comment.substr(0, kCommentMax);
  work_.quantity = count;
  if (state_.FixComment) {
    ui_.ConfirmNoDefault = true;
    if (ui_.Confirm("Also change FIXED comment?")) state_.CurComment = work_.comment;
  }
}

void RecordConfirm::NoteBtnClick() {
  if (!dialogs_.EditFieldNote) return;
  const std::string title =
      (species_text_ + " ::: " + PlaceName(state_, state_.CurPlace)).substr(0, kNoteHeaderMax);
  const std::string subtitle = (date_text_ + " ::: " + work_.comment).substr(0, kNoteHeaderMax);
  state_.NotePlace = work_.species;
  // note_ can come back as a new number, or changed in place by the editor.
  dialogs_.EditFieldNote(note_, title, subtitle);
  state_.NotePlace = 0;
  // A note of the stream's is the import's: it goes with the import.
  if (!state_.StreamConfirm && note_ != 0 && note_ != note_at_begin_)
    MarkNoteAwaitingSighting(state_.DataDir, note_);
}

bool RecordConfirm::Finish(SightingRecType& record) {
  if (!ok_) {
    // Only a note made in this window is offered for deletion; one the record already had is left
    // alone.
    if (note_ != 0 && note_ != note_at_begin_) {
      OfferOrphanNoteDeletion(state_, ui_, note_);
      if (!state_.StreamConfirm) ClearNoteAwaitingSighting(state_.DataDir);
    }
    return false;
  }
  work_.note_number = note_;
  // A lone ";" counts as no comment, and with AttrAtEnd a trailing ";" is dropped.
  if (work_.comment == ";") work_.comment.clear();
  if (state_.AttrAtEnd && !work_.comment.empty() && work_.comment.back() == ';')
    work_.comment.pop_back();
  record = work_;
  return true;
}

bool ConfirmRecord(AppState& state, UiServices& ui, SightingDialogs& dialogs,
                   RecordConfirmView& view, SightingRecType& record, bool lifer) {
  RecordConfirm confirm(state, ui, dialogs);
  confirm.Begin(record, lifer);
  view.ShowModal(confirm);
  // The view must set ok_ for the record to be returned; otherwise Finish leaves record unchanged
  // and returns false.
  return confirm.Finish(record);
}

// Lays the pending date and place over the record, then clears both flags so that the next record
// starts from the fixed values.
void ApplyConfirmedChanges(AppState& state, SightingRecType& record) {
  if (state.DateChanged) record.date = state.ConfDate;
  if (state.PlaceChanged) {
    record.regions = state.ConfConts;
    record.dir = state.ConfDir;
    record.nation = state.ConfNation;
    record.place = state.ConfPlace;
  }
  state.DateChanged = false;
  state.PlaceChanged = false;
}

}  // namespace quillo
