/*
 * TUnZipper builds the restorer's one dialog and passes every user action to its Unzipper, which
 * keeps the rules and the state; the window only reads back to_folder, source and make_default to
 * show them. The constructor lays out the widgets and connects their signals before calling
 * FormCreate, and it returns at once when FormCreate refuses, leaving refused_ set and the tree
 * without places. Otherwise it adds the places and calls FormActivate to fill the labels.
 * SelectSourceBtnClick loops over the open dialog until it gets a usable archive, a cancel or a
 * give-up, and RestoreBtnClick runs the restore with the meter as its progress.
 */
#include "tools/backup/unzipper_window.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/text/path_text.h"
#include "exchange/drive_class.h"
#include "platform/folder_tree.h"
#include "platform/window_helpers.h"
#include "tools/backup/backup_tool_support.h"

namespace quillo {

namespace {

// Fills the read-only Memo1 under the restore controls, so it is on view before any step is taken.
const char kCautions[] =
    "CAUTION: a restore OVERWRITES the data set you select with the files of the backup. If "
    "that is not what you want, click \"Done\" now.\n\n"
    "Be patient with CD and DVD drives: give the drive time to read the disc.\n\n"
    "A backup file carries its data set's name (ZEPHA.QLZ for the data set ZEPHA). When the "
    "names differ you are warned; you may go on, for instance after installing again under "
    "another data set name.\n\n"
    "You can restore into an empty folder to make a new data set from a backup.\n\n"
    "A backup made by copying the data set folder is restored by copying the folder back with "
    "your file manager.";

}  // namespace

TUnZipper::TUnZipper(UiServices& ui, const std::filesystem::path& program_folder,
                     const std::string& argument, QWidget* parent)
    : QDialog(parent), ui_(ui), logic_(ui, program_folder) {
  setObjectName("UnZipper");
  setWindowTitle("Quillo Data Set RESTORE (NOT a backup!)");
  // CustomizeWindowHint with only WindowTitleHint turns off the default title-bar buttons, so the
  // dialog keeps just its title and "Done" is the way out.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  resize(560, 680);
  if (ui.LargeFonts) ApplyLargeFont(this);
  // The heading's number reaches the folder tree, as "&2." and "&3." the
  // buttons below it.
  auto* heading = new QLabel("<b>&1. Select the Quillo Data Set to RESTORE  (TO)</b>", this);
  DataSetTree = new FolderTree(this);
  DataSetTree->setObjectName("DataSetTree");
  // The buddy is the inner tree view, not the FolderTree wrapper, so Alt+1 puts the keyboard focus
  // where the arrow keys move the selection.
  heading->setBuddy(DataSetTree->Tree);
  DataSetTree->SetPlacesCaption("Look &in");
  DataSetTree->setToolTip("Select the Quillo data set folder to restore (overwrite)");
  RestoreToLabel = new QLabel(this);
  RestoreToLabel->setObjectName("RestoreToLabel");
  SelectSourceBtn = new QPushButton("&2. Select the Backup file SOURCE  (FROM)", this);
  SelectSourceBtn->setObjectName("SelectSourceBtn");
  SelectSourceBtn->setToolTip("Select the source Quillo backup file");
  RestoreSourceLabel = new QLabel(this);
  RestoreSourceLabel->setObjectName("RestoreSourceLabel");
  // Both path labels get the same field-like look as the zipper's labels.
  for (QLabel* label : {RestoreToLabel, RestoreSourceLabel}) {
    label->setStyleSheet("background: white; color: black; padding: 2px");
  }
  CheckBox1 = new QCheckBox("&Make This the New Default Source", this);
  CheckBox1->setObjectName("CheckBox1");
  RestoreBtn = new QPushButton("&3. RESTORE the Selected Data Set", this);
  RestoreBtn->setObjectName("RestoreBtn");
  OvcMeter1 = new QProgressBar(this);
  OvcMeter1->setObjectName("OvcMeter1");
  OvcMeter1->setRange(0, 100);
  Memo1 = new QPlainTextEdit(kCautions, this);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setMaximumHeight(150);
  CloseBtn = new QPushButton("&Done", this);
  CloseBtn->setObjectName("CloseBtn");

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading);
  layout->addWidget(DataSetTree, 1);
  layout->addWidget(new QLabel("Selected Data Set to Restore  (TO)", this));
  layout->addWidget(RestoreToLabel);
  layout->addWidget(SelectSourceBtn);
  layout->addWidget(new QLabel("Selected Backup Source  (FROM)", this));
  layout->addWidget(RestoreSourceLabel);
  layout->addWidget(CheckBox1);
  auto* restore = new QHBoxLayout;
  restore->addWidget(RestoreBtn);
  restore->addWidget(OvcMeter1, 1);
  layout->addLayout(restore);
  layout->addWidget(Memo1);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(CloseBtn);
  layout->addLayout(bottom);

  connect(DataSetTree, &FolderTree::folderSelected, this,
          [this](const QString& folder) { DataSetTreeFolderSelected(folder); });
  connect(SelectSourceBtn, &QPushButton::clicked, this, [this] { SelectSourceBtnClick(); });
  connect(RestoreBtn, &QPushButton::clicked, this, [this] { RestoreBtnClick(); });
  // The box writes straight into the logic; the setChecked below mirrors the value FormCreate
  // chose, so the two agree from the start.
  connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) { logic_.make_default = on; });
  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);

  // On refusal the folder tree gets no places and nothing is selected; the caller checks Refused()
  // and does not show the window.
  if (!logic_.FormCreate(argument)) {
    refused_ = true;
    return;
  }
  // to_folder is empty when the command line named no folder; the tree then gets only the drive
  // places.
  if (!logic_.to_folder.empty()) {
    // The data set among its neighbours, so it shows as a row to select;
    // there only what a restore can go into is offered: the data sets and
    // the empty folders.
    const std::vector<std::filesystem::path> choices = DataSetChoices(logic_.to_folder, true);
    // All lie in the one folder of the data sets.
    QString data_sets = PathQString(choices.front().parent_path());
    DataSetTree->AddPlace("Data sets", data_sets);
    QStringList offered;
    for (const auto& folder : choices) offered.push_back(PathQString(folder));
    // LimitFolder narrows the children shown under the data-sets folder to the offered paths only.
    DataSetTree->LimitFolder(data_sets, offered);
  }
  for (const auto& drive : UserDriveFolders()) {
    QString folder = PathQString(drive);
    DataSetTree->AddPlace("Drive " + folder, folder);
  }
  CheckBox1->setChecked(logic_.make_default);
  // Runs after the box is set, so the labels and the tree selection start from the state
  // FormCreate left.
  FormActivate();
  // The first step is choosing the archive: Enter must not start a restore.
  SelectSourceBtn->setDefault(true);
  SelectSourceBtn->setFocus();
}

void TUnZipper::FormActivate() {
  OvcMeter1->setValue(0);
  QString to = PathQString(logic_.to_folder);
  {
    // Without the blocker, selecting the home folder when to_folder is empty would emit
    // folderSelected and make the home folder the restore target.
    QSignalBlocker block(DataSetTree);
    DataSetTree->SelectFolder(to.isEmpty() ? QDir::homePath() : to);
  }
  RestoreToLabel->setText(to);
  // Only a remembered backup that can be restored from is offered.
  RestoreSourceLabel->setText(PathQString(logic_.source));
}

void TUnZipper::DataSetTreeFolderSelected(const QString& folder) {
  logic_.DataSetTreeFolderSelected(folder.toStdString());
  RestoreToLabel->setText(PathQString(logic_.to_folder));
}

void TUnZipper::SelectSourceBtnClick() {
  for (;;) {
    QString start = PathQString(logic_.SourceFolder());
    QString file = QFileDialog::getOpenFileName(this, "Open", start,
                                                "Quillo Backup Files (*.QLZ *.qlz);;All files (*)");
    // An empty name means the dialog was cancelled: the chosen source and its label stay as they
    // were.
    if (file.isEmpty()) return;
    bool again = false;
    // SourceChosen tells the user why a file is refused and fills `again` with the answer; a
    // refused file never reaches the label.
    if (logic_.SourceChosen(file.toStdString(), again)) {
      RestoreSourceLabel->setText(file);
      RestoreBtn->setFocus();  // the next step; the restore still asks first
      return;
    }
    if (!again) {
      // Closing the dialog here ends the restorer, as SourceChosen's question offered.
      accept();  // the user gave up: the program ends
      return;
    }
  }
}

bool TUnZipper::RestoreBtnClick() {
  OvcMeter1->setValue(0);
  // Both buttons stay off while the restore runs, so processEvents below cannot start a second
  // restore or close the window in the middle of one.
  RestoreBtn->setEnabled(false);
  CloseBtn->setEnabled(false);
  const bool restored = logic_.RestoreBtnClick([this](int percent, const std::string& stage) {
    OvcMeter1->setValue(percent);
    // The stage under way is named on the meter as well as on the busy window.
    OvcMeter1->setFormat(stage.empty() ? QStringLiteral("%p%")
                                       : DisplayText(stage) + QStringLiteral(":  %p%"));
    // Repaints the meter and its caption during the restore while leaving keyboard and mouse input
    // queued.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  });
  // Puts the plain percent format back, so the last stage's name does not stay on the meter after
  // the restore.
  OvcMeter1->setFormat(QStringLiteral("%p%"));
  RestoreBtn->setEnabled(true);
  CloseBtn->setEnabled(true);
  return restored;
}

}  // namespace quillo
