#include "exchange/windows/spawn_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>

#include "core/io/file_names.h"
#include "core/ui/wait_stages.h"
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
  StartBtn = new QPushButton("&Start Restore", this);
  StartBtn->setObjectName("StartBtn");
  StartBtn->setDefault(true);
  CancelBtn = new QPushButton("&Quit", this);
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
  // As wide as its longest line in any state, so that no state cuts a line
  // and the window keeps its size throughout.
  int widest = 0;
  auto fit = [&](const std::string& line) {
    widest = std::max(widest, SpawnLabel->fontMetrics().horizontalAdvance(DisplayText(line)));
  };
  for (LauncherStage stage :
       {LauncherStage::kReady, LauncherStage::kRunning, LauncherStage::kNotStarted}) {
    fit(SpawnLabelText(data_dir_, stage));
    fit(WaitLabelText(stage));
  }
  for (RestorerEnd end : {RestorerEnd::kNothingRestored, RestorerEnd::kRestored,
                          RestorerEnd::kRestoreFailed, RestorerEnd::kUnknown}) {
    fit(SpawnLabelText(data_dir_, LauncherStage::kEnded, end));
    fit(WaitLabelText(LauncherStage::kEnded, end));
  }
  fit(WaitLabelText(LauncherStage::kEnded, RestorerEnd::kNothingRestored, true));
  const QMargins margins = layout->contentsMargins();
  setMinimumWidth(std::max(520, widest + margins.left() + margins.right()));
  connect(StartBtn, &QPushButton::clicked, this, [this] { StartBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });
  wait_timer_.setInterval(100);
  connect(&wait_timer_, &QTimer::timeout, this, [this] {
    std::optional<int> status;
    if (!ProgramEnded(child_, &status)) return;
    wait_timer_.stop();
    child_ = -1;
    if (hand_over_) hand_over_(false);
    std::optional<RestorerReport> report;
    if (!report_file_.empty()) report = TakeRestorerReport(report_file_, run_);
    SpawnerCompleted(RestorerEndOf(status), OtherRestoresOf(report, data_dir_, prog_dir_));
  });
  FormActivate();
}

void TSpawnForm::AskForReport(std::filesystem::path file, std::filesystem::path prog_dir) {
  report_file_ = std::move(file);
  prog_dir_ = std::move(prog_dir);
}

void TSpawnForm::ShowStage(LauncherStage stage, RestorerEnd end, bool other_restored) {
  SpawnLabel->setText(DisplayText(SpawnLabelText(data_dir_, stage, end)));
  WaitLabel->setText(DisplayText(WaitLabelText(stage, end, other_restored)));
}

void TSpawnForm::FormActivate() {
  finished_ = false;
  may_have_changed_ = false;
  to_open_.clear();
  ShowStage(LauncherStage::kReady);
  StartBtn->setEnabled(true);
  StartBtn->setDefault(true);
  CancelBtn->setText("&Quit");
  CancelBtn->setEnabled(true);
}

void TSpawnForm::StartBtnClick() {
  if (program_.empty() || !std::filesystem::exists(program_)) {
    StartBtn->setEnabled(false);
    ShowStage(LauncherStage::kNotStarted);
    ui_.ShowMess(missing_text_.empty() ? RestorerStartErrorText(ENOENT, {}) : missing_text_);
    CancelBtn->setEnabled(true);
    return;
  }
  StartBtn->setEnabled(false);
  // Leaving is refused until the restorer has ended.
  CancelBtn->setEnabled(false);
  ShowStage(LauncherStage::kRunning);
  std::vector<std::string> arguments = RestorerArguments(data_dir_);
  if (!report_file_.empty()) {
    // A report left by an earlier run must not be taken for this one's.
    run_ = NewRestorerRun();
    std::error_code ignored;
    std::filesystem::remove(report_file_, ignored);
    arguments = RestorerArguments(data_dir_, {report_file_, run_});
  }
  request_before_ = RebuildRequestTime(data_dir_);
  int child = -1;
  if (hand_over_) hand_over_(true);
  if (int error = StartProgram(program_, arguments, &child)) {
    if (hand_over_) hand_over_(false);
    SpawnerSpawnError(error);
    return;
  }
  child_ = child;
  wait_timer_.start();
}

void TSpawnForm::SpawnerCompleted(RestorerEnd end, const OtherRestores& others) {
  finished_ = true;
  // Stopped without a word: what it left is put right now, and that says
  // whether the data set changed.
  std::string settled;
  if (end == RestorerEnd::kUnknown) {
    // Finishing or undoing a restore cut short moves files: named while it
    // runs, so the window does not stand as if the restorer were still open.
    WaitLabel->setText(DisplayText(wait_stages::kSettleStoppedRestore) + " . . .");
    ui_.WaitOn();
    ui_.WaitStage(wait_stages::kSettleStoppedRestore);
    end = SettleUnsaidRestorerEnd(data_dir_, request_before_, settled);
    ui_.WaitOff();
  }
  may_have_changed_ = DataSetMayHaveChanged(end);
  // Nothing restored: the data set on disk is the one quillo holds, so
  // another start and going back to it are both fine. Otherwise starting
  // again or going back would mix the two, so only closing (and with it
  // quillo's close) is left.
  StartBtn->setEnabled(!may_have_changed_);
  CancelBtn->setText(may_have_changed_ ? "&Close" : "&Quit");
  CancelBtn->setEnabled(true);
  // Enter leaves: after a restorer closed without restoring, the user most
  // often changed their mind, and Start is a click away.
  CancelBtn->setDefault(true);
  CancelBtn->setFocus();
  ShowStage(LauncherStage::kEnded, end, !others.restored.empty());
  // The window already reads as it will go on, behind the message.
  const std::string text = settled.empty() ? RestorerEndText(end, data_dir_, others) : settled;
  // Said whichever window is in front as the restore program closes.
  GuideWorkScope work(ui_, "restore");
  if (!settled.empty() || !OffersToOpen(end, others)) {
    ui_.ShowMess(text);
    return;
  }
  // The message asks whether to open the data set restored; Yes leaves the
  // launcher for it at once.
  if (ui_.Confirm(text)) {
    to_open_ = others.to_open;
    accept();
  }
}

void TSpawnForm::SpawnerSpawnError(int system_error) {
  ShowStage(LauncherStage::kNotStarted);
  ui_.ShowMess(RestorerStartErrorText(system_error, program_));
  CancelBtn->setEnabled(true);
}

void TSpawnForm::reject() {
  if (Running()) return;
  QDialog::reject();
}

bool RunRestorer(AppState& state, UiServices& ui, QWidget* parent, std::string* to_open,
                 const std::function<void(bool)>& hand_over) {
  std::filesystem::path program = FindRestorerProgram(state.ProgramFileFolder, state.ProgDir);
  TSpawnForm form(ui, program, state.DataDir, parent,
                  RestorerMissingText(state.ProgramFileFolder, state.ProgDir));
  form.AskForReport(state.ProgDir / file_names::kRestorerReport, state.ProgDir);
  form.HandOverWith(hand_over);
  form.exec();
  if (to_open) *to_open = form.ToOpen();
  return form.MayHaveChanged();
}

}  // namespace quillo
