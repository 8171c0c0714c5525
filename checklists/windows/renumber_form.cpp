/*
 * Drives the master checklist renumbering from a modal window. FormActivate asks PlanRenumber for
 * a plan and shows its notice or its refusal, enabling Run only when the plan is allowed.
 * StartBtnClick passes that same plan to RunRenumber, with a hook that moves the gauge. While the
 * run is under way both buttons are disabled and reject() is blocked by running_, so the window
 * stays open until the run returns; it then always accepts. An unfinished rewrite sets
 * MasterUpdated in the shared AppState.
 */
#include "checklists/windows/renumber_form.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/text/cp1252.h"
#include "platform/window_helpers.h"

namespace quillo {

TReNumberForm::TReNumberForm(AppState& state, UiServices& ui, SightingFile& sightings,
                             QWidget* parent)
    : QDialog(parent), state_(state), ui_(ui), sightings_(sightings) {
  setObjectName("ReNumberForm");
  setWindowTitle("Re-number Master Checklist");
  Label1 = new QLabel("Re-numbering the species in the Master Checklist", this);
  Label1->setObjectName("Label1");
  Label2 = new QLabel(
      "Use this utility only if you are adding species to the Master Checklist and need more "
      "room.",
      this);
  Label2->setObjectName("Label2");
  Label2->setWordWrap(true);
  NoStopLabel = new QLabel(
      "Run rewrites every sighting record. Once under way the renumbering cannot be stopped.",
      this);
  NoStopLabel->setObjectName("NoStopLabel");
  NoStopLabel->setWordWrap(true);
  NoticeLabel = new QLabel(this);
  NoticeLabel->setObjectName("NoticeLabel");
  NoticeLabel->setWordWrap(true);
  NoticeLabel->setStyleSheet("color: maroon;");
  ReNumberGauge = new QProgressBar(this);
  ReNumberGauge->setObjectName("ReNumberGauge");
  ReNumberGauge->setRange(0, 100);
  StartBtn = new QPushButton(" &Run", this);
  StartBtn->setObjectName("StartBtn");
  StartBtn->setDefault(true);
  CancelBtn = new QPushButton("&Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  CancelBtn->setAutoDefault(false);
  if (ui.LargeFonts) ApplyLargeFont(this);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(Label2);
  layout->addWidget(NoStopLabel);
  layout->addWidget(NoticeLabel);
  layout->addWidget(ReNumberGauge);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(StartBtn);
  buttons->addWidget(CancelBtn);
  buttons->addStretch();
  layout->addLayout(buttons);
  Label2->setMinimumWidth(420);
  resize(460, 200);

  connect(StartBtn, &QPushButton::clicked, this, [this] { StartBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });
  // The plan is computed at construction, so the plan shown is the one Run will use.
  FormActivate();
}

void TReNumberForm::FormActivate() {
  ReNumberGauge->setValue(0);
  plan_ = PlanRenumber(state_, sightings_);
  // An allowed plan shows its notice and a refused plan shows its reason; an empty text hides the
  // label.
  const std::string text = plan_.allowed ? plan_.notice : plan_.refusal;
  // The text is held as Windows-1252 and may break lines with "\n\r"; each of these becomes a
  // single newline for the label.
  NoticeLabel->setText(FromCp1252(text).replace("\n\r", "\n"));
  NoticeLabel->setVisible(!text.empty());
  StartBtn->setEnabled(plan_.allowed);
  // When the plan is refused, Cancel is the only usable button, so it takes the focus.
  if (!plan_.allowed) CancelBtn->setFocus();
}

void TReNumberForm::StartBtnClick() {
  // This does nothing while a run is under way or when the plan refused the run, whatever enabled
  // the button.
  if (running_ || !plan_.allowed) return;
  running_ = true;
  StartBtn->setEnabled(false);
  CancelBtn->setEnabled(false);
  // Greyed before the work starts: it lets no input through until its end.
  repaint();
  RenumberHooks hooks;
  // The gauge keeps step with the busy window's meter over the whole run.
  hooks.follow = [this](int percent, const std::string&) {
    // Repeated percentages are skipped, so the bar is redrawn only on a change. repaint() draws it
    // at once because the run lets no events through.
    if (ReNumberGauge->value() == percent) return;
    ReNumberGauge->setValue(std::min(percent, 100));
    ReNumberGauge->repaint();
  };
  // The run uses the plan from FormActivate; of its outcomes, only kUnfinished is acted on here.
  const RewriteOutcome outcome = RunRenumber(state_, ui_, sightings_, plan_, hooks);
  running_ = false;
  if (outcome == RewriteOutcome::kUnfinished) {
    // The next opening finishes the run: the lists in memory are the old ones.
    state_.MasterUpdated = true;
  }
  // The window accepts whatever the outcome, so the caller learns of an unfinished run from
  // MasterUpdated, not from the dialog result.
  accept();
}

void TReNumberForm::reject() {
  // Ignored while the run is under way, so neither Escape nor Cancel can close the window during
  // the rewrite.
  if (running_) return;
  QDialog::reject();
}

}  // namespace quillo
