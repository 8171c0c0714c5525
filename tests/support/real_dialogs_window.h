#pragma once
// The main window over the real shared dialogs (QtUiServices), for tests of
// what the user meets when a question or a message really comes up. It is
// opened and closed with every question answered Yes and every message read.
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <memory>
#include <utility>

#include "checklists/checklist_services_impl.h"
#include "engine/isam.h"
#include "mainwin/dialogs/confirm_window.h"
#include "mainwin/dialogs/message_window.h"
#include "mainwin/dialogs/qt_ui_services.h"
#include "mainwin/main_window.h"
#include "tests/support/modal_answerer.h"

namespace quillo::test {

// Yes to a question, OK to a message, and any other dialog accepted.
inline void AgreeToAll(QWidget* modal) {
  if (auto* confirm = qobject_cast<TConfirmMess*>(modal)) {
    confirm->YesButton->click();
  } else if (auto* message = qobject_cast<TQloMess*>(modal)) {
    message->MessOKBtn->click();
  } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
    dialog->accept();
  }
}

// The main window on the program folder `home`, shown and opened; null when
// it did not open. `checklists` are its checklist services, with whatever
// windows the test installed in them.
inline std::unique_ptr<TQloMain> OpenOverRealDialogs(
    AppState& state, QtUiServices& real, NameEntryService& names, const std::filesystem::path& home,
    ChecklistServices checklists = MakeChecklistServices()) {
  state.ProgDir = home;
  real.FormsReady = true;
  ModalAnswerer opening(AgreeToAll);
  auto window = std::make_unique<TQloMain>(state, real, std::move(checklists), names);
  if (!window->FormCreate()) return nullptr;
  window->show();
  if (!window->OpenDataSet() || !QTest::qWaitForWindowExposed(window.get())) return nullptr;
  return window;
}

// Closes it as the user leaves the program, and stops the engine.
inline void CloseOverRealDialogs(std::unique_ptr<TQloMain>& window) {
  ModalAnswerer leaving(AgreeToAll);
  if (window) window->close();
  window.reset();
  engine::IsamStop();
}

}  // namespace quillo::test
