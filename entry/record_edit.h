#pragma once
// The rules of "Edit a Sighting Record": a working copy of one sighting
// record whose species, date, place, comment and quantity are changed one at
// a time, and the flags that tell the caller (the record listing) what to
// write back. The editor never writes the sighting file.
#include <functional>
#include <string>

#include "core/app_state.h"
#include "core/files/sighting_record.h"
#include "core/ui/nation_selection.h"
#include "core/ui/ui_services.h"
#include "entry/saved_birds.h"

namespace quillo {

// What changed, cleared at each call and readable after it.
struct RecordEditFlags {
  bool EditSpecies = false;
  bool EditDate = false;
  bool EditPlace = false;
  bool EditQuantity = false;  // the comment dialog was accepted
  bool EditComment = false;   // the accepted comment is a modifier
  bool EditChanged = false;
  std::string EditCommentText;  // the last accepted modifier comment
};

// The dialogs the editor opens. Each leaves its arguments as they were when
// cancelled.
struct RecordEditHooks {
  // The date entry in the mode for editing a record's date.
  std::function<bool(DateCodeType& code, DateRecType& record, int mode)> GetDateEntry;
  // Shows the places table modally; it leaves the chosen place in CurPlace
  // (0 when cancelled).
  std::function<void(AppState& state)> ShowPlacesTable;
  // The comment entry for `species`; `quantity_first` starts in the
  // quantity box.
  std::function<bool(std::string& comment, uint16_t& quantity, int species, bool quantity_first)>
      GetComment;
};

// A comment that starts, after blanks and tabs, with "+" or "-" is an
// instruction to the caller to add to or take from the stored comment.
bool IsCommentModifier(const std::string& comment);

class RecordEditor {
 public:
  static constexpr int kEditDateMode = 3;

  RecordEditor(AppState& state, UiServices& ui, NationPicker& nations, SavedSpecies& saved,
               RecordEditHooks hooks, const SightingRecType& record, RecordEditFlags& flags);

  const SightingRecType& Working() const { return working_; }

  // The panels' texts (Windows-1252).
  std::string SpeciesText() const { return species_text_; }
  std::string DateText() const;
  std::string PlaceText() const { return place_text_; }
  std::string CommentText() const { return comment_text_; }
  std::string QuantityText() const { return std::to_string(working_.quantity); }

  void EditSpecies();
  void EditDate();
  void EditPlace();
  void EditCommentAndQuantity(bool quantity_first);

 private:
  AppState& state_;
  UiServices& ui_;
  NationPicker& nations_;
  SavedSpecies& saved_;
  RecordEditHooks hooks_;
  SightingRecType working_;
  RecordEditFlags& flags_;
  std::string species_text_, place_text_, comment_text_;
};

// The place panel's text: the place's name, its state or province code and
// its nation code.
std::string RecordPlaceText(const AppState& state, int place_number, const std::string& nation);

// Asks the window to run the editor. The window layer implements it.
class RecordEditWindow {
 public:
  virtual ~RecordEditWindow() = default;
  // Shows the editor modally; true when Finished was pressed.
  virtual bool Run(RecordEditor& editor) = 0;
};

// Edits `record` in the window; true (and the record overwritten with the
// working copy) when the user pressed Finished. `flags` tell what changed.
bool EditSightingRecord(AppState& state, UiServices& ui, NationPicker& nations, SavedSpecies& saved,
                        const RecordEditHooks& hooks, RecordEditWindow& window,
                        SightingRecType& record, RecordEditFlags& flags);

}  // namespace quillo
