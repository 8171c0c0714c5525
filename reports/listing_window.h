#pragma once
// The rules of the listing window: ten records of the listing at a time on
// twenty rows (two per record), paging over the listing's vector of record
// numbers, editing one record or many (mass modify), deleting records, and
// the close that recomputes the seen marks when the file changed.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "core/app_state.h"
#include "core/files/sighting_record.h"
#include "core/ui/ui_services.h"
#include "entry/record_edit.h"
#include "reports/field_note_scan.h"
#include "reports/listing_selection.h"
#include "reports/listings.h"

namespace quillo {

struct ListingWindowHooks {
  // Runs the record editor on `record` (a copy); true when Finished was
  // pressed, `record` and `flags` then tell what changed.
  std::function<bool(SightingRecType& record, RecordEditFlags& flags)> EditRecord;
  // The field-note editor on `note_number` (0: a new note, whose number
  // comes back when stored; 0 back when the note was deleted or cleared).
  std::function<void(int32_t& note_number, const std::string& title, const std::string& subtitle)>
      EditNote;
  // A note shown in the field-note window's scan mode (the note scan).
  ShowScannedNote ShowScanNote;
  // The window repaints its rows and status.
  std::function<void()> Refresh;
  // The window hides (its last record was deleted); Close() follows.
  std::function<void()> Hide;
  // The main list is redrawn after the seen marks were recomputed.
  std::function<void()> MarksRecomputed;
};

class ListingWindowLogic {
 public:
  static constexpr int kSlots = 10;
  static constexpr int kRows = 2 * kSlots;

  ListingWindowLogic(AppState& state, UiServices& ui, Listings& listings,
                     ListingWindowHooks hooks = {});

  ListingWindowHooks& Hooks() { return hooks_; }

  // Takes a new listing: the first page, or the last page with its last row
  // highlighted for the Journal.
  void Show(ListingResult result);
  bool IsOpen() const { return open_; }
  const ListingResult& Result() const { return result_; }
  const std::vector<int32_t>& Records() const { return result_.records; }

  // The window: index of its first record in the listing, the highlighted
  // row (0-19), and the slots filled from the file.
  size_t First() const { return first_; }
  int Row() const { return row_; }
  int ListingCount() const { return count_; }
  int HighlightedSlot() const { return row_ / 2; }
  const SightingRecType& Slot(int k) const { return slots_[k]; }
  int32_t SlotRecordNumber(int k) const { return slot_refs_[k]; }
  size_t SelectedCount() const { return result_.records.size(); }
  int32_t FileRecordCount() const { return result_.file_record_count; }
  // The record number shown in RecNumPanel (1-based position of the
  // highlighted slot, at most the listing's size).
  size_t HighlightedPosition() const;

  // Paging. Each refill reads at most ten records.
  void PageDown();
  void PageUp();
  void ScrollDown();
  void ScrollUp();
  // The Down and Up keys: one record on or back, to its first line (a
  // record's comment line is part of it, not a stop of its own).
  void NextRecord();
  void PreviousRecord();
  void FirstPage();
  void LastPage();
  // Shows the window from listing index `first` (the scroll bar's thumb).
  void MoveTo(size_t first);
  void HighlightRow(int row);
  // End / Home: the highlight to the last / first row of the window.
  void EndOfWindow() { HighlightRow(kRows - 1); }
  void StartOfWindow() { HighlightRow(0); }
  // The scroll bar's range and position: the index of the first record.
  size_t ScrollMaximum() const { return result_.records.empty() ? 0 : result_.records.size() - 1; }

  // Edit (the Edit button forgets the last edit and mass modify first).
  void Edit(bool from_edit_button);
  bool MassModify() const { return mass_modify_; }
  void Delete();
  // The field note of the highlighted record (Note, the right button).
  void Note();
  // The note scan (a double-click on the record-number panel).
  void ScanFieldNotes();
  // Closes the listing: the marks are recomputed when an edit changed a
  // species or a place or a record was deleted; the file is let go.
  void Close();
  // True when closing will recompute the seen marks.
  bool MarksNeedRecompute() const { return marks_dirty_; }

  // The text of a place's chain from site to continent or area.
  std::string PlaceChainText(int place) const;
  // The first and second line texts of slot k, as drawn.
  struct SlotTexts {
    std::string species, place, state, nation, date, comment, latin;
  };
  SlotTexts Texts(int k, bool show_quantity) const;

 private:
  SlotTexts RecordTexts(const SightingRecType& r, bool show_quantity) const;
  void Refill();
  void Changed();
  // Slot k's record as the questions that delete or overwrite it name it.
  std::string SlotQuestionLines(int k) const;
  // What mass modify gives a record from the last written edit, for its question.
  std::string MassModifyCarries() const;
  bool ReadRecord(int32_t ref, SightingRecType& record);
  void WriteSingle(int k);
  void WriteMass(int k);
  void AfterWrite(int k, const SightingRecType& written, const RecordEditFlags& flags);
  void StreamNote(const SightingRecType& old, const SightingRecType& updated);

  AppState& state_;
  UiServices& ui_;
  Listings& listings_;
  ListingWindowHooks hooks_;
  ListingResult result_;
  bool open_ = false;
  size_t first_ = 0;
  int row_ = 0;
  int count_ = 0;
  std::array<SightingRecType, kSlots> slots_{};
  std::array<int32_t, kSlots> slot_refs_{};
  // The model of mass modify: the last written edit and its flags.
  SightingRecType model_;
  RecordEditFlags model_flags_;
  bool last_written_ = false;
  bool mass_modify_ = false;
  bool changed_ = false;
  bool deleted_ = false;
  bool marks_dirty_ = false;
};

}  // namespace quillo
