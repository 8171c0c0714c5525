#pragma once
// The places table's rules: six level pages of 15 columns by 30 rows, adding,
// renaming, deleting, filtering and annotating places, linking a place to its
// parent, type-ahead, and picking a place under the rules a sighting's place
// must meet. The window (TPlacesTable) only shows this model and forwards
// clicks and keys to it.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/rules/place_levels.h"
#include "core/ui/nation_selection.h"
#include "core/ui/ui_services.h"
#include "entry/place_references.h"

namespace quillo {

struct ReportServices;

// The dialogs the places table opens that other parts of the program own.
struct PlacesEditorHooks {
  // The name entry dialog for a place name (at most 30 characters): the text
  // entered, empty when nothing was entered or it was cancelled.
  std::function<std::string(const std::string& initial_text)> GetPlaceName;
  // The field-note editor for a place's note: `note_number` in and out (0 =
  // a new note), `deleted` out, `title` the place's name.
  std::function<void(int32_t& note_number, bool& deleted, const std::string& title)> EditFieldNote;
  // The linkage view of state.LinkChain.
  std::function<void()> ShowPlaceLinkage;
  // Whether sightings name a place; the data set's sighting file when unset.
  std::function<PlaceUse(int place_number)> SightingsNamePlace;
  // The caller's own check of a place chosen with OK, Enter or a double
  // click: false (after its message) keeps the window open for another
  // choice. Unset: every place the window allows is taken.
  std::function<bool(int place_number)> AcceptChoice;
};

class FieldNoteView;

// The place-note hook over the field-note editor shown by `view`.
std::function<void(int32_t& note_number, bool& deleted, const std::string& title)> PlaceNoteEditor(
    AppState& state, UiServices& ui, FieldNoteView& view, const ReportServices* reports = nullptr);

// What a click or key leaves the window to do.
enum class PlacesOutcome { kStay, kCloseOk, kCloseCancel };

// One cell of the page shown.
struct PlaceCell {
  std::string text;        // "! " or two blanks, then the name; empty cell: ""
  std::string upper_name;  // the name in upper case, for type-ahead
  bool filled = false;
  bool in_filter = true;  // with a filter: the place lies under the filter place
};

class PlacesEditor {
 public:
  static constexpr int kColumns = 15;
  static constexpr int kRows = 30;
  static constexpr int kSearchMax = 30;

  // The page is filled column by column: cell (column, row) shows the page's
  // slot 30 * column + row, counted from 0.
  static constexpr int CellOffset(int column, int row) { return kRows * column + row; }
  // The cell of the k-th place of a page (k from 1).
  static constexpr int ColumnOfPosition(int k) { return (k - 1) / kRows; }
  static constexpr int RowOfPosition(int k) { return (k - 1) % kRows; }

  PlacesEditor(AppState& state, UiServices& ui, NationPicker& nations, PlacesEditorHooks hooks);

  // Each opening: no place chosen yet, the start page, no typed text.
  void Open();
  // An opening on the page and cell of a place chosen before (a criterion
  // being changed); the start page when the place is not in the table.
  void OpenAt(int place_number);
  // Each closing, whatever closed it: a link in progress ends, and a change
  // whose save failed is saved. Every change (an add, a rename, a delete, a
  // link, a note) is saved to the places file as it is made.
  void Close();

  int Level() const { return level_; }
  int Tab() const { return level_ - 1; }
  int PageStart() const { return LevelFirstSlot(level_); }
  int PageSize() const { return LevelLastSlot(level_) - LevelFirstSlot(level_) + 1; }
  int FilledCount() const { return filled_; }
  // Bumped whenever the cells of the page are refilled.
  uint64_t PageRevision() const { return page_revision_; }

  const PlaceCell& Cell(int column, int row) const;
  // The slot a cell shows when it holds a place; 0 otherwise.
  int SlotAt(int column, int row) const;
  int SelectedColumn() const { return selected_column_; }
  int SelectedRow() const { return selected_row_; }
  int SelectedSlot() const { return SlotAt(selected_column_, selected_row_); }
  void SelectCell(int column, int row);
  // The user moved the highlight (a click or the arrow keys): the typed text
  // no longer names the place chosen, so it is dropped.
  void UserSelectCell(int column, int row);

  std::string Caption() const;
  bool Linking() const { return linking_; }
  bool FilterOn() const { return state_.PlaceFindNumber != 0; }
  const std::string& SearchText() const { return search_; }
  // The typed text begins no name of the page shown; Enter and OK then
  // choose nothing, whatever cell is highlighted.
  bool SearchUnmatched() const { return search_unmatched_; }
  // "No city begins with WAL"; empty while the typed text finds a place.
  std::string NoMatchText() const;
  // The first place of another page whose name begins with the typed text:
  // its slot, or 0.
  int MatchOnOtherPage() const;

  // The tab set: false (after a message) when the page may not be shown.
  bool ChangeTab(int tab);
  void NextPage();
  void PreviousPage();

  // Double click, OK or Enter.
  PlacesOutcome Choose();
  // The Cancel button.
  PlacesOutcome Cancel();
  // Esc: clears the typed text, or cancels when there is none.
  PlacesOutcome Escape();
  void Add();
  void Edit();
  void Delete();
  void See();
  void Link();
  void Note();
  void Filter();

  // A typed character (Windows-1252): true when it went into the search.
  bool TypeCharacter(unsigned char ch);
  void Backspace();
  void ClearSearch() {
    search_.clear();
    search_unmatched_ = false;
  }

 private:
  // A name of blanks only is told and not taken (it could not be told from
  // no name in any list).
  bool BlankPlaceName(const std::string& name);
  void FillPlacesPage();
  void RebuildSlotIndex();
  int SlotOfNumber(int n) const;
  bool UnderFilter(int slot) const;
  std::string ChainText(int slot) const;
  void SelectSlot(int slot);
  void TableChanged();
  void SaveTable();
  void Search();
  // Enter or OK while the typed text finds nothing on the page: says so and
  // offers the page where a place does begin with it.
  void RefuseUnmatched();

  // Linking.
  void StartLink();
  bool WarnRelink(const PlaceRecType& place);
  void ChooseLinkTarget(int slot);
  void CompleteLink();
  void CancelLink();
  void EndLink();

  AppState& state_;
  UiServices& ui_;
  NationPicker& nations_;
  PlacesEditorHooks hooks_;

  int level_ = 1;
  int filled_ = 0;
  std::vector<PlaceCell> cells_;
  uint64_t page_revision_ = 0;
  int selected_column_ = 0;
  int selected_row_ = 0;
  std::string search_;
  bool search_unmatched_ = false;
  // Place number -> slot, as FindPlace answers; rebuilt when the table changes.
  std::array<int16_t, kPlaceSlots + 1> slot_of_number_{};

  bool linking_ = false;
  int16_t link_number_ = 0;
  int link_level_ = 0;
  std::string link_name_;
  std::string added_during_link_;
  bool added_during_link_flag_ = false;
};

// "United States", "US-Hawaii" and "Canada": sightings and places below a
// state must go to one of their states, never to the nation itself.
bool IsStatesOnlyNation(const std::string& name);

// Why the place in `target_slot` cannot be the parent of a place of
// `link_level`; empty when it can.
std::string LinkTargetRefusal(const PlaceRecType& target, int target_slot, int link_level);

}  // namespace quillo
