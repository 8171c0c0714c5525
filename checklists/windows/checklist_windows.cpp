/*
 * Fills the checklist entries of ChecklistServices with lambdas. Each one builds a modal Qt dialog
 * over the active window, points at its first button and runs it. Most of them open the data set's
 * sighting file with MakeDataSetSightingFile, kept alive while the dialog runs. Two lambdas
 * capture state in a shared_ptr so it lasts across calls: the status flags and the key-word table.
 */
#include "checklists/windows/checklist_windows.h"

#include <QApplication>
#include <QPushButton>

#include "checklists/checklist_services_impl.h"
#include "checklists/windows/checklist_menu_form.h"
#include "checklists/windows/checklist_status_form.h"
#include "checklists/windows/match_wm_form.h"
#include "checklists/windows/renumber_form.h"
#include "checklists/windows/scan_conts_form.h"
#include "checklists/windows/swap_place_form.h"
#include "checklists/windows/update_form.h"
#include "entry/windows/key_word_forms.h"
#include "platform/window_helpers.h"

namespace quillo {

void InstallChecklistWindows(ChecklistServices& services) {
  services.ShowChecklistMenu = [](AppState& state, UiServices& ui) {
    auto sightings = MakeDataSetSightingFile(state, ui);
    TCLMenu menu(state, ui, *sightings, QApplication::activeWindow());
    PointAt(menu.InvokeBtn);
    menu.exec();
  };
  // The flags outlive each call, so the nation list's display mode and the refresh request carry
  // over to the next call. A null species returns true without opening any window.
  services.ShowChecklistStatus = [flags = std::make_shared<ChecklistStatusFlags>()](
                                     AppState& state, UiServices& ui, SpeciesNode* species) {
    return !species || ShowChecklistStatusWindows(state, ui, *species, *flags);
  };
  services.ShowCertifyNationChecklists = [](AppState& state, UiServices& ui) {
    TMatchWMForm form(state, ui, QApplication::activeWindow());
    PointAt(form.StartBtn);
    // true only when the form was accepted and its outcome reports a match.
    return form.exec() == QDialog::Accepted && form.Outcome().Matched();
  };
  services.ShowRenumberMaster = [](AppState& state, UiServices& ui) {
    auto sightings = MakeDataSetSightingFile(state, ui);
    TReNumberForm form(state, ui, *sightings, QApplication::activeWindow());
    // Points at Start when it is enabled, otherwise at Cancel.
    PointAt(form.StartBtn->isEnabled() ? form.StartBtn : form.CancelBtn);
    form.exec();
  };
  services.ShowMassPlaceChange = [key_words = std::make_shared<KeyWordTableType>()](
                                     AppState& state, UiServices& ui) {
    auto sightings = MakeDataSetSightingFile(state, ui);
    SwapPlaceHooks hooks;
    hooks.PickPlace = state.PickPlace;
    hooks.ListRecords = state.ListPlaceRecords;
    TSwapPlaceForm form(state, ui, *sightings, hooks, QApplication::activeWindow());
    form.ResetForm();
    // The key-word table is read from the data set the first time it is used.
    key_words->loaded = false;
    key_words->entries.clear();
    // The picker captures the local form by reference, so it is valid only while exec runs.
    // key_words is shared, so the table read at the first pick is reused by later picks.
    form.SetKeyWordPicker([&ui, &state, key_words, &form] {
      QtKeyWordPicker picker(ui, state.DataDir, *key_words, &form, KeyWordPurpose::kAskingWindow);
      return picker.PickKeyWord();
    });
    PointAt(form.ArgPlaceBtn);
    form.exec();
  };
  services.ShowContinentScan = [](AppState& state, UiServices& ui) {
    auto sightings = MakeDataSetSightingFile(state, ui);
    TScanContsForm form(state, ui, *sightings, QApplication::activeWindow());
    PointAt(form.StartBtn);
    form.exec();
  };
  services.ShowUpdateMaster = [](AppState& state, UiServices& ui) {
    auto sightings = MakeDataSetSightingFile(state, ui);
    TUpdateForm form(state, ui, *sightings, QApplication::activeWindow());
    PointAt(form.StartBtn);
    form.exec();
    // The exceptions file is shown after the dialog closes, however it was closed.
    form.ShowExceptionsFile();
  };
}

}  // namespace quillo
