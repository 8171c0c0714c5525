/*
 * Shows an explanation of the nation and continent scan, and runs RunContinentScan when Start is
 * pressed. While running_ is set, both buttons are disabled and reject() is ignored. Afterwards
 * Start stays enabled only if the scan did not complete, and Cancel reads Done when it did. The
 * window never closes by itself; the user closes it with Cancel or Done.
 */
#include "checklists/windows/scan_conts_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/window_helpers.h"

namespace quillo {

namespace {

constexpr char kExplanation[] =
    "This facility is used for one purpose only -- to scan your entire sighting file, placing "
    "the correct nation code and continent code in each record, as determined by the Place to "
    "which the record is directly assigned.\n\n"
    "Run it only when Utilities | Certify Data Set Quality has reported exceptions, or when "
    "you have been asked to: a data set in good order does not need it.\n\n"
    "Make a separate backup of your data set first (Utilities | Back Up Data). Quillo also "
    "keeps a copy of the sighting file while the scan runs and puts it back if the scan "
    "cannot finish.\n\n"
    "Once Start is pressed the scan cannot be stopped: it rewrites your sighting records.";

}  // namespace

TScanContsForm::TScanContsForm(AppState& state, UiServices& ui, SightingFile& sightings,
                               QWidget* parent)
    : QDialog(parent), state_(state), ui_(ui), sightings_(sightings) {
  setObjectName("ScanContsForm");
  setWindowTitle("Nation / Continent Scan");
  // The explanation holds only ASCII characters, so reading it as Latin-1 loses nothing.
  Label1 = new QLabel(QString::fromLatin1(kExplanation), this);
  Label1->setObjectName("Label1");
  Label1->setWordWrap(true);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  StartBtn = new QPushButton("&Start", this);
  StartBtn->setObjectName("StartBtn");
  StartBtn->setDefault(true);
  CancelBtn = new QPushButton("&Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  CancelBtn->setAutoDefault(false);
  if (ui.LargeFonts) ApplyLargeFont(this);

  auto* layout = new QVBoxLayout(this);
  // A stretch factor of 1 gives the explanation all the window's extra height.
  layout->addWidget(Label1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(StartBtn);
  buttons->addWidget(CancelBtn);
  buttons->addStretch();
  layout->addLayout(buttons);
  Label1->setMinimumWidth(460);
  resize(500, 240);

  connect(StartBtn, &QPushButton::clicked, this, [this] { StartBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });
}

void TScanContsForm::StartBtnClick() {
  if (running_) return;
  running_ = true;
  StartBtn->setEnabled(false);
  CancelBtn->setEnabled(false);
  // The scan runs on this thread, and its result says whether it completed.
  const bool completed = RunContinentScan(state_, ui_, sightings_);
  running_ = false;
  CancelBtn->setEnabled(true);
  // A scan that did not complete can be started again. After a completed scan, Start stays
  // disabled and only Done is left.
  StartBtn->setEnabled(!completed);
  if (completed) CancelBtn->setText("&Done");
  CancelBtn->setFocus();
}

void TScanContsForm::reject() {
  if (running_) return;
  // Closing is refused while the scan runs.
  QDialog::reject();
}

}  // namespace quillo
