#include "checklists/windows/checklist_windows.h"

#include <QApplication>
#include <QPushButton>

#include "checklists/checklist_services_impl.h"
#include "checklists/windows/checklist_menu_form.h"
#include "checklists/windows/checklist_status_form.h"
#include "checklists/windows/match_wm_form.h"
#include "checklists/windows/renumber_form.h"
#include "checklists/windows/update_form.h"
#include "platform/window_helpers.h"

namespace quillo {

void InstallChecklistWindows(ChecklistServices& services) {
  services.ShowChecklistMenu = [](AppState& state, UiServices& ui) {
    auto sightings = MakeDataSetSightingFile(state, ui);
    TCLMenu menu(state, ui, *sightings, QApplication::activeWindow());
    PointAt(menu.InvokeBtn);
    menu.exec();
  };
  services.ShowChecklistStatus = [flags = std::make_shared<ChecklistStatusFlags>()](
                                     AppState& state, UiServices& ui, SpeciesNode* species) {
    return !species || ShowChecklistStatusWindows(state, ui, *species, *flags);
  };
  services.ShowCertifyNationChecklists = [](AppState& state, UiServices& ui) {
    TMatchWMForm form(state, ui, QApplication::activeWindow());
    PointAt(form.StartBtn);
    form.exec();
  };
  services.ShowRenumberMaster = [](AppState& state, UiServices& ui) {
    auto sightings = MakeDataSetSightingFile(state, ui);
    TReNumberForm form(state, ui, *sightings, QApplication::activeWindow());
    PointAt(form.StartBtn->isEnabled() ? form.StartBtn : form.CancelBtn);
    form.exec();
  };
  services.ShowUpdateMaster = [](AppState& state, UiServices& ui) {
    auto sightings = MakeDataSetSightingFile(state, ui);
    TUpdateForm form(state, ui, *sightings, QApplication::activeWindow());
    PointAt(form.StartBtn);
    form.exec();
  };
}

}  // namespace quillo
