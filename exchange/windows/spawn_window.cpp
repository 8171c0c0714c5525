#include "exchange/windows/spawn_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cerrno>

#include "exchange/restore_handover.h"
#include "platform/window_helpers.h"

namespace quillo {

TSpawnForm::TSpawnForm(UiServices& ui, std::filesystem::path program,
                       std::filesystem::path data_dir, QWidget* parent, std::string missing_text)
    : QDialog(parent),
      ui_(ui),
      program_(std::move(program)),
      data_dir_(std::move(data_dir)),
      missing_text_(std::move(missing_text)) {
  setObjectName("SpawnForm");
  setWindowTitle("Quillo Restore");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  if (ui.LargeFonts) ApplyLargeFont(this);
  SpawnLabel = new QLabel(this);
  SpawnLabel->setObjectName("SpawnLabel");
  WaitLabel = new QLabel(this);
  WaitLabel->setObjectName("WaitLabel");
  StartBtn = new QPushButton("Start Restore", this);
  StartBtn->setObjectName("StartBtn");
  StartBtn->setDefault(true);
  CancelBtn = new QPushButton("Quit", this);
  CancelBtn->setObjectName("CancelBtn");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(SpawnLabel);
  layout->addWidget(WaitLabel);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(StartBtn);
  buttons->addWidget(CancelBtn);
  buttons->addStretch();
  layout->addLayout(buttons);
  setMinimumWidth(520);
  connect(StartBtn, &QPushButton::clicked, this, [this] { StartBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });
  wait_timer_.setInterval(100);
  connect(&wait_timer_, &QTimer::timeout, this, [this] {
    if (!ProgramEnded(child_)) return;
    wait_timer_.stop();
    child_ = -1;
    SpawnerCompleted();
  });
  FormActivate();
}

void TSpawnForm::FormActivate() {
  finished_ = false;
  WaitLabel->clear();
  SpawnLabel->setText(DisplayText(SpawnLabelText(data_dir_)));
  StartBtn->setEnabled(true);
  StartBtn->setDefault(true);
  CancelBtn->setText("Quit");
  CancelBtn->setEnabled(true);
}

void TSpawnForm::StartBtnClick() {
  if (program_.empty() || !std::filesystem::exists(program_)) {
    StartBtn->setEnabled(false);
    if (missing_text_.empty()) {
      SpawnerSpawnError(ENOENT);
      return;
    }
    ui_.ShowMess(missing_text_);
    WaitLabel->clear();
    CancelBtn->setEnabled(true);
    return;
  }
  StartBtn->setEnabled(false);
  // Leaving is refused until the restorer has ended.
  CancelBtn->setEnabled(false);
  WaitLabel->setText("Waiting for restore to start . . . ");
  int child = -1;
  if (int error = StartProgram(program_, RestorerArguments(data_dir_), &child)) {
    SpawnerSpawnError(error);
    return;
  }
  child_ = child;
  wait_timer_.start();
}

// The data set on disk is now the restored one while quillo still holds the
// one from before: starting again or going back to it would mix the two, so
// only closing (and with it quillo's close) is left.
void TSpawnForm::SpawnerCompleted() {
  finished_ = true;
  StartBtn->setEnabled(false);
  CancelBtn->setText("Close");
  CancelBtn->setEnabled(true);
  CancelBtn->setDefault(true);
  CancelBtn->setFocus();
  WaitLabel->setText("Restore program finished: Quillo closes when this window is closed.");
  // The window already reads as it will go on, behind the message.
  ui_.ShowMess("Restore program finished.");
}

void TSpawnForm::SpawnerSpawnError(int system_error) {
  ui_.ShowMess(SpawnErrorText(system_error));
  WaitLabel->clear();
  CancelBtn->setEnabled(true);
}

void TSpawnForm::reject() {
  if (Running()) return;
  QDialog::reject();
}

bool RunRestorer(AppState& state, UiServices& ui, QWidget* parent) {
  std::filesystem::path program = FindRestorerProgram(state.ProgramFileFolder, state.ProgDir);
  TSpawnForm form(ui, program, state.DataDir, parent,
                  RestorerMissingText(state.ProgramFileFolder, state.ProgDir));
  form.exec();
  return form.Finished();
}

}  // namespace quillo
