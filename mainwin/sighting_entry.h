#pragma once
// The main road of the program: a double click on a species in the main
// list becomes one sighting record, with the seen and checklist marks, the
// record stream and the Journal brought up to date. Also the three Fix
// buttons, the Initialize command (one species at many places) and the
// double click's other meaning while a checklist is being marked. The
// dialogs are reached through SightingDialogs and RecordConfirmView, so the
// whole road runs without a display.
#include <cstdint>
#include <functional>
#include <string>

#include "core/app_state.h"
#include "core/files/sighting_file.h"
#include "core/ui/ui_services.h"
#include "entry/record_confirm.h"
#include "entry/sighting_dialogs.h"

namespace quillo {

// Cuts a fixed comment after its first ';' (the ';' stays): true when it had
// one, and the comment dialog then opens on the repeated part.
bool TrimFixedComment(std::string& comment);

// What the road asks of the main window.
struct SightingEntryHooks {
  // Draw the list's marks again, with the caption and the selection info.
  std::function<void()> Redraw;
  // A family heading was double-clicked: make it the first row shown.
  std::function<void(SpeciesNode* heading)> ScrollToHeading;
  // The listing criteria asked for a species (ListPickMode): show them again.
  std::function<void()> ShowListCriteria;
  // The Fix buttons' states changed (captions red while down).
  std::function<void()> FixButtonsChanged;
};

class SightingEntry {
 public:
  SightingEntry(AppState& state, UiServices& ui, SightingDialogs& dialogs,
                RecordConfirmView& confirm_view, SightingEntryHooks hooks = {});

  // Tests fail chosen steps of the sighting file through this.
  void SetEngineCalls(SightingEngineCalls* calls) { engine_calls_ = calls; }

  // The Fix buttons: a click toggles one, but none can go down before a
  // sighting was recorded since they were last released.
  bool DateButtonDown() const { return date_down_; }
  bool PlaceButtonDown() const { return place_down_; }
  bool CommentButtonDown() const { return comment_down_; }
  void DateButtonClick() { Toggle(date_down_); }
  void PlaceButtonClick() { Toggle(place_down_); }
  void CommentButtonClick() { Toggle(comment_down_); }
  // Releases all three; every command that changes places, lists or the
  // data set calls it first.
  void ClearFixButtons();
  // The user's one key for all three: they go up as if each down one were
  // clicked, and may go down again before the next sighting.
  void ReleaseFixButtons();
  bool IsAnyFixSet() const;

  // The main list's double click (and Enter) on a row.
  void MasterGridDblClick(SpeciesNode* node);
  // One sighting of the node's species.
  void RecordSighting(SpeciesNode* node);
  // File, "Initialize": the node's species at one place after another.
  void Initialize1Click(SpeciesNode* node);
  bool AddInitializeRecord(SpeciesNode* node);

 private:
  void Toggle(bool& button);
  void ToggleChecklistMark(SpeciesNode* node);
  // `told`: the refusal has had its whole message (a full disk).
  bool AddRecord(const SightingRecType& record, int32_t& ref_nr, bool& told);
  // Marks, counts and the Journal after a record was written.
  void RecordWritten(SpeciesNode* node, const SightingRecType& record, int32_t ref_nr);
  void StreamRecord(const SightingRecType& record, bool with_note, const char* failure);
  void Redraw();

  AppState& state_;
  UiServices& ui_;
  SightingDialogs& dialogs_;
  RecordConfirmView& confirm_view_;
  SightingEntryHooks hooks_;
  SightingEngineCalls* engine_calls_ = nullptr;
  bool date_down_ = false, place_down_ = false, comment_down_ = false;
};

}  // namespace quillo
