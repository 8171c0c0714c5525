#pragma once
// What the main window's Edit menu, its Delete key, "Set Checklist Markers"
// and the red X do to the master checklist: the guards of each command, the
// questions, and the work done through the core's editing rules. No display
// is needed; the window calls these from its menu items, keys and buttons.
#include <functional>
#include <string>

#include "core/app_state.h"
#include "core/rules/master_edit.h"
#include "core/ui/checklist_services.h"
#include "core/ui/ui_services.h"
#include "mainwin/bird_list_view.h"

namespace quillo {

struct MasterEditHooks {
  // Shows the listing criteria dialog again after a cancelled pick.
  std::function<void()> ShowListingCriteria;
  // The marking has ended: the red X is disabled and the two labels hidden
  // with their ordinary texts.
  std::function<void()> MarkingEnded;
  // Releases the fixed date, place and comment of sighting entry.
  std::function<void()> ReleaseFixes;
};

class MasterEditCommands {
 public:
  MasterEditCommands(AppState& state, UiServices& ui, const ChecklistServices& checklists,
                     SpeciesListView& view, MasterEditHooks hooks = {});

  // Each activation of the main window asks the Delete key's warning anew.
  void FormActivate();

  void EditClick();
  void AddSpeciesClick();
  void AddFamilyClick();
  void DeleteClick();
  void DeleteByKey();
  void SetMarkersMenClick();
  void AbortButtonClick();

  bool MassDeleteAsked() const { return mass_delete_asked_; }
  bool FamilyDeleting() const { return family_deleting_; }

 private:
  // Picking a species for a listing or marking a checklist: the list is busy.
  bool ListBusy() const { return state_.ListPickMode || state_.CLMarking; }
  // World mode and no checklist invoked; otherwise `refusal` is shown.
  bool WorldModeOnly(const char* refusal);
  void DeleteFamily(SpeciesNode* heading);

  AppState& state_;
  UiServices& ui_;
  const ChecklistServices& checklists_;
  SpeciesListView& view_;
  MasterEditHooks hooks_;
  bool mass_delete_asked_ = false;
  bool family_deleting_ = false;
};

// "<name> checklist marked", at most 47 characters.
std::string ChecklistMarkedText(const std::string& checklist_name);
// What "Set Checklist Markers" set: the species marked seen, and the species
// seen on each checklist.
std::string ChecklistMarkersText(const AppState& state);

}  // namespace quillo
