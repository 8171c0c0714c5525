#pragma once
// The rules of the record confirmation, the last step before a new sighting
// is written: the record in words with its lifer, duplicate and streaming
// markers, and the changes of date, place, comment, quantity and field note
// the user may make first. TRecConfirm shows this model. It never writes the
// sighting file: the caller gets the record back, and applies ConfDate or
// ConfPlace (with ConfNation, ConfDir, ConfConts) when DateChanged or
// PlaceChanged is set.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/files/sighting_file.h"
#include "core/files/sighting_record.h"
#include "core/ui/ui_services.h"
#include "entry/sighting_dialogs.h"

namespace quillo {

// The names of the regions 0..18 as the confirmation lists them.
extern const std::array<const char*, 19> ConfirmAreaNames;

// The six level captions, "Site :" .. "Continent :".
std::vector<std::string> ConfirmLevelLines();
// The place of each level on the chain of `place_number`, Sites to
// Continents; an empty line where the chain has none.
std::vector<std::string> ConfirmPlaceLines(const AppState& state, int place_number);
// The names of the regions in the set, in region order.
std::vector<std::string> ConfirmRegionLines(ContSetType regions);
// "December 28, 2028".
std::string ConfirmDateText(const DateRecType& date);

// Offers to delete a field note that no sighting will carry (its record was
// cancelled or refused), so it is not left behind unreachable. True when it
// was deleted.
bool OfferOrphanNoteDeletion(AppState& state, UiServices& ui, int32_t note_number);

// "ENTRY.RUN" of the data-set folder, the text "NOTE=<number>" (LF): a note
// written in the confirmation waits for its sighting to be stored. Marked
// when the note is written; cleared once the sighting is stored, or once it
// was not and the user answered the offer above. A program stopped between
// the two leaves it for the next opening, which then does what the offer
// would have: SettleNoteAwaitingSighting deletes the note unless a sighting
// carries it (the program stopped just after storing it), and says what it
// did in one line (empty when there is nothing to say).
void MarkNoteAwaitingSighting(const std::filesystem::path& data_dir, int32_t note_number);
void ClearNoteAwaitingSighting(const std::filesystem::path& data_dir);
bool NoteAwaitsSighting(const std::filesystem::path& data_dir);
std::string SettleNoteAwaitingSighting(AppState& state, UiServices& ui, SightingFile& sightings);

class RecordConfirm {
 public:
  enum class Marker { kNone, kLifer, kDuplicate };

  RecordConfirm(AppState& state, UiServices& ui, SightingDialogs& dialogs);

  // A fresh working copy of the record and the window's texts.
  void Begin(const SightingRecType& record, bool lifer);

  // What the window shows.
  const std::string& SpeciesText() const { return species_text_; }
  const std::string& DateText() const { return date_text_; }
  const std::vector<std::string>& PlaceLines() const { return place_lines_; }
  const std::vector<std::string>& RegionLines() const { return region_lines_; }
  const std::string& CommentText() const { return work_.comment; }
  std::string QuantityText() const { return std::to_string(work_.quantity); }
  Marker DupeMarker() const { return marker_; }
  bool StreamMarker() const { return state_.Stream.Streaming; }
  const SightingRecType& Working() const { return work_; }
  int32_t WorkingNote() const { return note_; }

  void DateEditBtnClick();
  void PlaceEditBtnClick();
  // Also the Quantity button (`quantity` set): the dialog starts there.
  void CommentBtnClick(bool quantity = false);
  void NoteBtnClick();
  void OKBtnClick() { ok_ = true; }
  void CancelBtnClick() { ok_ = false; }
  bool Accepted() const { return ok_; }

  // After the window closed. On OK the record gets the working copy and the
  // answer is true; otherwise the record is left alone, and a note written
  // here is offered for deletion.
  bool Finish(SightingRecType& record);

 private:
  void Fill();
  void RefreshDate();
  void RefreshMarker();
  // The record as it will be written: the working copy with a date or place
  // chosen without moving the fixed one.
  SightingRecType RecordToWrite() const;

  AppState& state_;
  UiServices& ui_;
  SightingDialogs& dialogs_;
  SightingRecType work_;
  int32_t note_ = 0;
  int32_t note_at_begin_ = 0;
  bool lifer_ = false;
  bool ok_ = false;
  std::string species_text_, date_text_;
  std::vector<std::string> place_lines_, region_lines_;
  Marker marker_ = Marker::kNone;
};

// Shows the confirmation window modally; the window library supplies it,
// tests script it.
class RecordConfirmView {
 public:
  virtual ~RecordConfirmView() = default;
  virtual void ShowModal(RecordConfirm& confirm) = 0;
};

// The whole confirmation: true when the user pressed OK, and `record` then
// holds the confirmed record. The caller sets up CurPlace, SightDateRec,
// InJournal, the Fix states and EntryBusy, and clears DateChanged and
// PlaceChanged.
bool ConfirmRecord(AppState& state, UiServices& ui, SightingDialogs& dialogs,
                   RecordConfirmView& view, SightingRecType& record, bool lifer);
// Puts a date or place the confirmation chose without moving the fixed one
// (DateChanged, PlaceChanged) into the record, and clears both flags.
void ApplyConfirmedChanges(AppState& state, SightingRecType& record);

}  // namespace quillo
