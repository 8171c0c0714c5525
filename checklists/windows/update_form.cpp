/*
 * Runs the master checklist update from a modal window through RunMasterUpdate, wiring its hooks
 * to this window. follow moves the gauge, enable_cancel greys or restores Cancel, and view_text
 * passes an exceptions file to ViewText. By default ViewText only stores the path, and
 * ShowExceptionsFile opens it after the window has closed. reject() is blocked while running_ is
 * set, and Start always ends by accepting the window.
 */
#include "checklists/windows/update_form.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>

#include "core/text/path_text.h"
#include "platform/window_helpers.h"

namespace quillo {

TUpdateForm::TUpdateForm(AppState& state, UiServices& ui, SightingFile& sightings, QWidget* parent)
    : QDialog(parent), state_(state), ui_(ui), sightings_(sightings) {
  setObjectName("UpdateForm");
  setWindowTitle("Update the Master Checklist");
  Label1 =
      new QLabel("Update the Master Checklist to match a new list provided in MASTER.UPD", this);
  Label1->setObjectName("Label1");
  Label1->setWordWrap(true);
  Label2 = new QLabel(
      "Study chapter 13 of the User's Guide, \"Moving to a newer taxonomy\" (Help > Contents), "
      "and carefully perform the recommended actions before running this utility.",
      this);
  Label2->setObjectName("Label2");
  Label2->setWordWrap(true);
  UpdateGauge = new QProgressBar(this);
  UpdateGauge->setObjectName("UpdateGauge");
  UpdateGauge->setRange(0, 100);
  UpdateGauge->setStyleSheet(
      "QProgressBar { border: 1px solid gray; text-align: center; } "
      "QProgressBar::chunk { background: green; }");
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
  layout->addWidget(UpdateGauge);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(StartBtn);
  buttons->addWidget(CancelBtn);
  buttons->addStretch();
  layout->addLayout(buttons);
  Label2->setMinimumWidth(440);
  resize(480, 200);

  // Shown once this window has gone, so that the reader is not closed with it.
  ViewText = [this](const std::filesystem::path& file) { exceptions_file_ = file; };
  connect(StartBtn, &QPushButton::clicked, this, [this] { StartBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });
  // Resets the gauge when the window is built.
  FormActivate();
}

void TUpdateForm::FormActivate() {
  UpdateGauge->setValue(0);
}

void TUpdateForm::StartBtnClick() {
  if (running_) return;
  running_ = true;
  StartBtn->setEnabled(false);
  UpdateHooks hooks;
  // The gauge keeps step with the busy window's meter over the copy and the
  // rewrite.
  hooks.follow = [this](int percent, const std::string&) {
    // Steps with the same value are dropped. repaint() draws the bar at once, because the update
    // lets no input through.
    if (UpdateGauge->value() == percent) return;
    UpdateGauge->setValue(std::min(percent, 100));
    UpdateGauge->repaint();
  };
  // The update decides when Cancel may be pressed; this hook only reflects that decision on the
  // button.
  hooks.enable_cancel = [this](bool enabled) {
    CancelBtn->setEnabled(enabled);
    // Greyed at once: the work that follows lets no input through.
    CancelBtn->repaint();
  };
  // ViewText is read at call time, so a ViewText set after construction is the one used; when
  // ViewText is null, the file is dropped.
  hooks.view_text = [this](const std::filesystem::path& file) {
    if (ViewText) ViewText(file);
  };
  // The update runs on this thread, and the window accepts afterwards in every case.
  RunMasterUpdate(state_, ui_, sightings_, hooks);
  running_ = false;
  StartBtn->setEnabled(true);
  accept();
}

void TUpdateForm::ShowExceptionsFile() {
  if (exceptions_file_.empty()) return;
  // std::exchange empties the stored path, so after one update the file opens on the first call
  // and a second call shows nothing.
  const std::filesystem::path file = std::exchange(exceptions_file_, {});
  // Without a program of the desktop for text files, the program's own
  // reader shows it.
  if (state_.OpenDocument) {
    state_.OpenDocument(file, nullptr);
  } else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(PathQString(file)))) {
    ui_.ShowInfo("Could not open " + PathText(file));
  }
}

void TUpdateForm::reject() {
  // Cancel and Escape are ignored while the update runs.
  if (running_) return;
  QDialog::reject();
}

}  // namespace quillo
