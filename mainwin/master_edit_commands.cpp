/*
 * Carries out the main window's master checklist edits on the shared AppState. Each command first
 * refuses while the list is busy picking or marking, then checks the mode and asks its questions
 * through UiServices. The change itself goes through the core editing rules, and the master
 * checklist is saved only after a real change. The view supplies the cursor node and is redrawn
 * after edits, and the optional hooks let the window reset its own controls. Two flags live across
 * calls: the Delete key's one-time warning, which FormActivate clears, and the family deletion in
 * progress, readable from outside while DeleteFamily runs.
 */
#include "mainwin/master_edit_commands.h"

#include "core/files/master_file.h"
#include "core/files/sighting_file.h"
#include "core/io/file_names.h"
#include "core/rules/place_helpers.h"
#include "core/rules/seen_marks.h"
#include "core/rules/taxon_lists.h"
#include "core/text/text_helpers.h"
#include "core/ui/wait_stages.h"
#include "entry/ssdata_file.h"

namespace quillo {
namespace {

// Passed to SetSubListSighted where AbortButtonClick passes only the one slot being marked.
constexpr int kAllChecklistSlots = 16;
// Only a marked checklist whose place number falls in this inclusive range has its marks passed on
// by TransferStateMarks.
constexpr int kFirstStatePlace = 1351;
constexpr int kLastStatePlace = 1800;

}  // namespace

std::string ChecklistMarkedText(const std::string& checklist_name) {
  // The suffix takes 17 characters, so names up to 30 characters fit whole: "Ontario" gives the
  // 24-character "Ontario checklist marked", while a longer name loses the end of the suffix.
  return (checklist_name + " checklist marked").substr(0, 47);
}

std::string ChecklistMarkersText(const AppState& state) {
  int seen = 0;
  // A species counts as seen only when its seen mark is '*'; family entries never count, here or
  // per checklist.
  for (const SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    if (!node->record.IsFamily() && node->record.seen_mark == '*') ++seen;
  std::string text = "Checklist markers set: " + WithThousands(seen) + " species marked seen.";
  const int checklists = CountChecklists(state);
  // Slots run from 1 to the smaller of CountChecklists and kCheckSlotCount, and each slot's bit is
  // tested in the species' mask, so a species seen on three checklists adds one to each of their
  // lines.
  for (int k = 1; k <= checklists && k <= kCheckSlotCount; ++k) {
    const uint16_t bit = static_cast<uint16_t>(state.CheckSlots[k].bit);
    int on_list = 0;
    for (const SpeciesNode* node = state.WorldList.head(); node; node = node->next)
      if (!node->record.IsFamily() && (node->record.seen_in_checklist & bit) != 0) ++on_list;
    std::string name = PlaceNameOfNumber(state, state.CheckSlots[k].place_number);
    // A slot whose place has no name still gets a line, such as "Checklist 3".
    if (name.empty()) name = "Checklist " + std::to_string(k);
    text += "\n\r" + name + " checklist: " + WithThousands(on_list) + " species seen.";
  }
  return text;
}

// Only references are kept, so the state, services and view must outlive the commands; the hooks
// are moved in and any of them may be empty.
MasterEditCommands::MasterEditCommands(AppState& state, UiServices& ui,
                                       const ChecklistServices& checklists, SpeciesListView& view,
                                       MasterEditHooks hooks)
    : state_(state), ui_(ui), checklists_(checklists), view_(view), hooks_(std::move(hooks)) {}

void MasterEditCommands::FormActivate() {
  mass_delete_asked_ = false;
  family_deleting_ = false;
}

bool MasterEditCommands::WorldModeOnly(const char* refusal) {
  // Stricter than EditClick's check: besides World mode, no checklist may be invoked.
  if (state_.ListMode == kWorldMode && !state_.CLInvoked) return true;
  ui_.ShowMess(refusal);
  return false;
}

void MasterEditCommands::EditClick() {
  if (ListBusy()) return;
  // Only Checklist mode is refused, so both World and NA mode allow renaming.
  if (state_.ListMode == kChecklistMode) {
    ui_.ShowMess("Please edit in World or NA mode, not Checklist mode.");
    return;
  }
  SpeciesNode* node = view_.Cursor();
  if (!node || !checklists_.EditBirdName) return;
  const bool is_species = !node->record.IsFamily();
  if (!is_species) ui_.ShowMess("Caution: changing family names can affect the Jump Tables");
  std::string english = node->record.english_name;
  std::string genus = node->record.genus;
  std::string epithet = node->record.epithet;
  // The dialog edits copies, so a cancel leaves the record untouched; the results are cut to the
  // field limits again before being stored.
  if (!checklists_.EditBirdName(english, kEnglishNameMax, genus, kLatinNameMax, epithet,
                                kLatinNameMax, is_species ? 2 : 3))
    return;
  // Taken before the record is overwritten, because PropagateNameEdit and the subspecies rename
  // test both need the name as it was.
  const std::string old_english = node->record.english_name;
  node->record.english_name = english.substr(0, kEnglishNameMax);
  node->record.genus = genus.substr(0, kLatinNameMax);
  node->record.epithet = epithet.substr(0, kLatinNameMax);
  PropagateNameEdit(state_, *node, old_english, is_species);
  SaveMasterEdit(state_, ui_);
  // The subspecies file names each species it serves; renamed there too, it
  // keeps matching the master checklist and is not built again by name.
  if (is_species && node->record.english_name != old_english)
    RenameSubspeciesHeading(state_, ui_, node->record.species_number, node->record.english_name);
  view_.RedrawList();
}

void MasterEditCommands::AddSpeciesClick() {
  if (ListBusy()) return;
  if (!WorldModeOnly("Add Species only in World mode, no checklist invoked")) return;
  if (AddMasterEntry(state_, ui_, checklists_, view_.Cursor(), kSpeciesEntry))
    SaveMasterEdit(state_, ui_);
}

void MasterEditCommands::AddFamilyClick() {
  if (ListBusy()) return;
  if (!WorldModeOnly("Add Family only in World mode, no checklist invoked")) return;
  if (AddMasterEntry(state_, ui_, checklists_, view_.Cursor(), kFamilyEntry))
    SaveMasterEdit(state_, ui_);
}

void MasterEditCommands::DeleteClick() {
  if (ListBusy()) return;
  if (!WorldModeOnly("Delete species in World mode, no checklist selected, only.")) return;
  if (DeleteMasterEntry(state_, ui_, view_.Cursor(), false) == DeleteOutcome::kDeleted)
    SaveMasterEdit(state_, ui_);
}

void MasterEditCommands::DeleteByKey() {
  // The key deletes from the World list only, as the menu item does.
  if (ListBusy()) return;
  if (!WorldModeOnly("Delete species in World mode, no checklist selected, only.")) return;
  SpeciesNode* node = view_.Cursor();
  if (!node) return;
  // The warning is asked once per activation of the main window; after a Yes, later presses on
  // species delete at once.
  if (!mass_delete_asked_) {
    ui_.ConfirmNoDefault = true;
    if (!ui_.Confirm("Use DELETE key to mass DELETE species?\n\r(This is REALLY dangerous)"))
      return;
    mass_delete_asked_ = true;
  }
  // A species is deleted alone, while a family heading needs two more Yes answers every time and
  // takes its species with it.
  if (!node->record.IsFamily()) {
    if (DeleteMasterEntry(state_, ui_, node, false) == DeleteOutcome::kDeleted)
      SaveMasterEdit(state_, ui_);
    return;
  }
  ui_.ConfirmNoDefault = true;
  if (!ui_.Confirm("DELETE ENTIRE FAMILY OF BIRDS?\n\r(This is REALLY dangerous!)")) return;
  ui_.ConfirmNoDefault = true;
  if (!ui_.Confirm("Are you really sure you want to do this?")) return;
  DeleteFamily(node);
}

void MasterEditCommands::DeleteFamily(SpeciesNode* heading) {
  // Read while the heading is still in the list, before the heading is deleted.
  SpeciesNode* first_species = heading->next;
  // If the heading stays, no species is touched and nothing is saved.
  if (DeleteMasterEntry(state_, ui_, heading, false) != DeleteOutcome::kDeleted) return;
  // The species up to the next heading go too; those with records stay. The
  // walk follows the links, so a kept species at the end of the list cannot
  // hold it in place.
  family_deleting_ = true;
  // The walk stops at the next family heading or the list's end, reading each link before that
  // node is deleted; each species' outcome is ignored, and a single save follows the whole family.
  for (SpeciesNode* node = first_species; node && !node->record.IsFamily();) {
    SpeciesNode* next = node->next;
    DeleteMasterEntry(state_, ui_, node, true);
    node = next;
  }
  family_deleting_ = false;
  SaveMasterEdit(state_, ui_);
}

void MasterEditCommands::SetMarkersMenClick() {
  // Runs before the busy check, so the fixes are released even when the command then does nothing.
  if (hooks_.ReleaseFixes) hooks_.ReleaseFixes();
  if (ListBusy()) return;
  // Pending master edits are written before the marks are rebuilt from the sightings file.
  SaveMasterIfChanged(state_, ui_);
  ui_.WaitOn(wait_stages::kChecklistMarks);
  SightingFile sightings(ui_, (state_.DataDir / file_names::kSightings).string());
  const bool checklists_set = SetSubListSighted(state_, ui_, sightings, kAllChecklistSlots);
  // SetSighted is the left operand, so it runs even when the checklist marks failed; set is true
  // only when both succeeded.
  const bool set = SetSighted(state_, ui_, sightings) && checklists_set;
  ui_.WaitOff();
  view_.RedrawList();
  // A failure has been reported on its own.
  if (set) ui_.ShowMess(ChecklistMarkersText(state_));
}

void MasterEditCommands::AbortButtonClick() {
  // In pick mode the red X cancels the pick: the picked node is cleared and the criteria dialog is
  // shown again.
  if (state_.ListPickMode) {
    state_.PickedNode = nullptr;
    if (hooks_.ShowListingCriteria) hooks_.ShowListingCriteria();
    return;
  }
  if (!state_.CLMarking) return;
  state_.CLMarking = false;
  if (hooks_.MarkingEnded) hooks_.MarkingEnded();
  ui_.ShowMess(ChecklistMarkedText(state_.CLName));
  // With no mark toggled, the message is all; otherwise only this checklist's slot is set again
  // from the sightings.
  if (!state_.MarksToggled) return;
  ui_.WaitOn(wait_stages::kChecklistMarks);
  SightingFile sightings(ui_, (state_.DataDir / file_names::kSightings).string());
  SetSubListSighted(state_, ui_, sightings, state_.CLSlot);
  ui_.WaitOff();
  // The checklist's species, seen and endemic counts follow the marks just made.
  RefreshCounts(state_);
  // For a place in the state range the marks are passed on, and the master checklist is saved only
  // when TransferStateMarks returns true.
  if (state_.CLPlace >= kFirstStatePlace && state_.CLPlace <= kLastStatePlace &&
      TransferStateMarks(state_, ui_))
    SaveMasterEdit(state_, ui_);
}

}  // namespace quillo
