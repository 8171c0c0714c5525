/*
 * Runs the nation checklist certification from a modal window. Start calls CertifyNationChecklists
 * with a progress callback that moves the gauge, processes pending events and tells the work
 * whether Cancel was asked for. The running_ and cancel_ flags link the Start and Cancel paths. A
 * Cancel during the work only sets cancel_, while a Cancel when idle closes the window. The result
 * is kept in outcome_, which decides between accept (lists matched) and reject.
 */
#include "checklists/windows/match_wm_form.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ui/ui_services.h"
#include "core/ui/wait_stages.h"
#include "platform/window_helpers.h"

namespace quillo {

TMatchWMForm::TMatchWMForm(AppState& state, UiServices& ui, QWidget* parent)
    : QDialog(parent), state_(state), ui_(ui) {
  setObjectName("MatchWMForm");
  setWindowTitle("Certify Nation Checklists");
  // Only a title is shown, with no close or system buttons, so the window closes through its own
  // buttons or through Escape, and Escape reaches reject().
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  Label1 = new QLabel(
      "Compare Quillo Master Checklist and Nation Checklists. Report differences. Run this once, "
      "and then only after taxonomy changes to the Master or Nation Checklists.",
      this);
  Label1->setObjectName("Label1");
  Label1->setWordWrap(true);
  Label2 = new QLabel("192 million iterations -- please be patient . . .", this);
  Label2->setObjectName("Label2");
  Gauge1 = new QProgressBar(this);
  Gauge1->setObjectName("Gauge1");
  Gauge1->setRange(0, 100);
  Gauge1->setTextVisible(true);
  Gauge1->setStyleSheet(
      "QProgressBar { background: black; color: white; border: 1px solid gray; "
      "text-align: center; } QProgressBar::chunk { background: red; }");
  StartBtn = new QPushButton(" &Start", this);
  StartBtn->setObjectName("StartBtn");
  StartBtn->setDefault(true);
  CancelBtn = new QPushButton("&Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  CancelBtn->setAutoDefault(false);
  if (ui.LargeFonts) ApplyLargeFont(this);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(Label2);
  layout->addWidget(Gauge1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(StartBtn);
  buttons->addWidget(CancelBtn);
  buttons->addStretch();
  layout->addLayout(buttons);
  resize(460, 190);
  Label1->setMinimumWidth(420);

  connect(StartBtn, &QPushButton::clicked, this, [this] { StartBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  // Called here so a new window starts idle, with an empty gauge and both flags cleared.
  FormActivate();
}

void TMatchWMForm::FormActivate() {
  Gauge1->setValue(0);
  cancel_ = false;
  running_ = false;
}

void TMatchWMForm::StartBtnClick() {
  // Events are processed inside the callback, so a Start that arrives while a run is under way
  // must do nothing.
  if (running_) return;
  running_ = true;
  cancel_ = false;
  StartBtn->setEnabled(false);
  ui_.WaitOn(wait_stages::kCertifyNationChecklists);
  outcome_ = CertifyNationChecklists(state_, ui_, [this](int gauge) {
    // The value is clamped to the bar's range, so a callback value of 105 shows as 100.
    Gauge1->setValue(std::min(gauge, 100));
    // Input is taken here so that Cancel can be clicked during the passes.
    QApplication::processEvents();
    if (OnProgress) OnProgress(gauge);
    // Returning false after CancelBtnClick set cancel_ is how a cancel request reaches the
    // certification.
    return !cancel_;
  });
  ui_.WaitOff();
  running_ = false;
  StartBtn->setEnabled(true);
  // Only a matched outcome accepts. Any other outcome, a cancelled run included, goes to the base
  // reject directly rather than through the override.
  if (outcome_.Matched())
    accept();
  else
    QDialog::reject();
}

void TMatchWMForm::CancelBtnClick() {
  // While a run is under way, Cancel only raises the flag. The callback hands it to the work at
  // the next gauge step, and the window stays open until the run returns.
  if (running_) {
    cancel_ = true;
    return;
  }
  QDialog::reject();
}

// Escape and other rejects take the same path as the Cancel button, so they cannot close the
// window in the middle of a run.
void TMatchWMForm::reject() {
  CancelBtnClick();
}

}  // namespace quillo
