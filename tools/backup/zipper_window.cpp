/*
 * TZipper builds the archiver's dialog, with a FROM tree for the data set and a TO tree for the
 * backup's folder, and passes every user action to its Zipper. After each call into the logic,
 * ShowState copies the logic's fields (paths, caption, box states, view button, stopped line,
 * close caption) into the widgets, so the window never keeps its own state. The constructor's
 * order matters: the signals are connected first, then FormCreate sets from_folder and
 * default_destination, the places are built from those, and only then does FormActivate select
 * them. Escape and the close box are routed to accept without the logic's leaving questions.
 */
#include "tools/backup/zipper_window.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/text/path_text.h"
#include "exchange/windows/archive_viewer_window.h"
#include "platform/folder_tree.h"
#include "platform/window_helpers.h"
#include "tools/backup/backup_tool_support.h"

namespace quillo {

namespace {

const char kInstructions[] =
    "Select the data set folder to back up in the FROM tree and the folder for the backup "
    "file in the TO tree, outside the data set folder, then click button 3.\n\n"
    "CDs and DVDs: write the backup to a folder first and burn it with your disc-burning "
    "program; never format a hard disk. Be patient with CD and DVD drives.\n\n"
    "You can also copy the data set folder to the destination with your file manager.\n\n"
    "Keep three backups and rotate them. When you suspect your data is damaged, back it up to "
    "a fresh disk or folder so a good backup is never replaced.\n\n"
    "The backup file is a standard ZIP archive named after the data set. Restore it with the "
    "Restore Data command of Quillo's Utilities menu. After a backup you can view its contents "
    "with button 4.\n\n"
    "Your data is your responsibility.";

}  // namespace

TZipper::TZipper(UiServices& ui, const std::filesystem::path& program_folder,
                 const std::string& argument, QWidget* parent)
    : QDialog(parent), ui_(ui), logic_(ui, program_folder) {
  setObjectName("Zipper");
  setWindowTitle("Quillo Data Set Back Up");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  resize(820, 640);
  if (ui.LargeFonts) ApplyLargeFont(this);
  // Makes a centred heading with its first part in bold and its second on the line below, as used
  // for the FROM and TO columns.
  auto heading = [this](const char* first, const char* second) {
    auto* label = new QLabel(QString("<b>%1</b><br>%2").arg(first, second), this);
    label->setAlignment(Qt::AlignHCenter);
    return label;
  };
  DataSetTree = new FolderTree(this);
  DataSetTree->setObjectName("DataSetTree");
  DestinationTree = new FolderTree(this);
  DestinationTree->setObjectName("DestinationTree");
  BackupLabel = new QLabel(this);
  BackupLabel->setObjectName("BackupLabel");
  DestinationCaption = new QLabel("Selected Destination   (TO)", this);
  DestinationCaption->setObjectName("DestinationCaption");
  DestinationLabel = new QLabel(this);
  DestinationLabel->setObjectName("DestinationLabel");
  DestinationLabel->setStyleSheet("background: white; color: black; padding: 2px");
  BackupLabel->setStyleSheet("background: white; color: black; padding: 2px");
  EntireBox = new QCheckBox("Back Up &Entire Folder", this);
  EntireBox->setObjectName("EntireBox");
  NewDefaultBox = new QCheckBox("&Make This the New Default Destination", this);
  NewDefaultBox->setObjectName("NewDefaultBox");
  BackUpBtn = new QPushButton("&3. Back Up Selected Data Set", this);
  BackUpBtn->setObjectName("BackUpBtn");
  // Enter starts the backup, whichever widget has the focus, unless another button does.
  BackUpBtn->setDefault(true);
  ViewArchiveBtn = new QPushButton("&4. View the Backup Archive Contents", this);
  ViewArchiveBtn->setObjectName("ViewArchiveBtn");
  OvcMeter1 = new QProgressBar(this);
  OvcMeter1->setObjectName("OvcMeter1");
  OvcMeter1->setRange(0, 100);
  StoppedLabel = new QLabel(this);
  StoppedLabel->setObjectName("StoppedLabel");
  // Its one line keeps its room while hidden, so that the buttons stay where
  // they were when it shows; a long name is shortened rather than widening
  // the window or taking a second line.
  QSizePolicy line(QSizePolicy::Ignored, QSizePolicy::Fixed);
  line.setRetainSizeWhenHidden(true);
  StoppedLabel->setSizePolicy(line);
  // One font line high, so a shown stopped line never pushes the layout.
  StoppedLabel->setFixedHeight(StoppedLabel->fontMetrics().height());
  // It shows only after a stopped backup, when ShowState finds stopped_text not empty.
  StoppedLabel->hide();
  Memo1 = new QPlainTextEdit(kInstructions, this);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setMaximumHeight(130);
  CloseBtn = new QPushButton("&Quit", this);
  CloseBtn->setObjectName("CloseBtn");

  // Column 0 holds everything FROM and column 1 everything TO; row 1, with the trees, takes the
  // extra height.
  auto* grid = new QGridLayout;
  // The headings' numbers reach the folder trees, as "&3." and "&4." the
  // buttons below them.
  QLabel* heading1 = heading("&1. Select the Quillo Data Set to Back Up", "( FROM )");
  QLabel* heading2 = heading("&2. Select the Back Up File Destination", "( TO )");
  heading1->setBuddy(DataSetTree->Tree);
  heading2->setBuddy(DestinationTree->Tree);
  DataSetTree->SetPlacesCaption("Look &in");
  DestinationTree->SetPlacesCaption("Sa&ve in");
  grid->addWidget(heading1, 0, 0);
  grid->addWidget(heading2, 0, 1);
  grid->addWidget(DataSetTree, 1, 0);
  grid->addWidget(DestinationTree, 1, 1);
  grid->addWidget(new QLabel("Selected Data Set   (FROM)", this), 2, 0);
  grid->addWidget(DestinationCaption, 2, 1);
  grid->addWidget(BackupLabel, 3, 0);
  grid->addWidget(DestinationLabel, 3, 1);
  grid->setRowStretch(1, 1);
  auto* options = new QHBoxLayout;
  options->addWidget(EntireBox);
  options->addStretch();
  options->addWidget(NewDefaultBox);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BackUpBtn);
  buttons->addWidget(ViewArchiveBtn);
  buttons->addWidget(OvcMeter1, 1);
  buttons->addWidget(CloseBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid, 1);
  layout->addLayout(options);
  layout->addWidget(Memo1);
  layout->addLayout(buttons);
  layout->addWidget(StoppedLabel);

  connect(DataSetTree, &FolderTree::folderSelected, this,
          [this](const QString& folder) { DataSetTreeFolderSelected(folder); });
  connect(DestinationTree, &FolderTree::folderSelected, this,
          [this](const QString& folder) { DestinationTreeFolderSelected(folder); });
  // Both boxes write straight into the logic; ShowState blocks their signals while it sets them
  // from the logic, so its updates do not echo back.
  connect(EntireBox, &QCheckBox::toggled, this, [this](bool on) { logic_.entire = on; });
  connect(NewDefaultBox, &QCheckBox::toggled, this, [this](bool on) { logic_.new_default = on; });
  connect(BackUpBtn, &QPushButton::clicked, this, [this] { BackUpBtnClick(); });
  connect(ViewArchiveBtn, &QPushButton::clicked, this, [this] { ViewArchiveBtnClick(); });
  // The window closes only when the logic's CloseBtnClick allows it.
  connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });

  // FormCreate may show messages and write "ARCHIVE.INI" before the window is on screen.
  logic_.FormCreate(argument);
  // The default destination's parent becomes a place, so the default itself appears as a row under
  // it.
  if (!logic_.default_destination.empty()) {
    // The default destination among its neighbours, so it shows as a row.
    DestinationTree->AddPlace(
        "Default destination",
        PathQString(std::filesystem::path(logic_.default_destination).parent_path()));
  }
  if (!logic_.from_folder.empty()) {
    // The data set among its neighbours, so it shows as a row to select;
    // there the FROM tree offers only data sets, as the main program does.
    const std::vector<std::filesystem::path> choices = DataSetChoices(logic_.from_folder, false);
    // All lie in the one folder of the data sets.
    QString data_sets = PathQString(choices.front().parent_path());
    DataSetTree->AddPlace("Data sets", data_sets);
    // The data-sets folder is a TO place as well, but only the FROM tree is limited to data sets;
    // BackUpBtnClick refuses a destination inside the data set being backed up.
    DestinationTree->AddPlace("Data sets", data_sets);
    QStringList offered;
    for (const auto& folder : choices) offered.push_back(PathQString(folder));
    DataSetTree->LimitFolder(data_sets, offered);
  }
  // Each drive is a place in both trees.
  for (const auto& drive : UserDriveFolders()) {
    QString folder = PathQString(drive);
    DataSetTree->AddPlace("Drive " + folder, folder);
    DestinationTree->AddPlace("Drive " + folder, folder);
  }
  FormActivate();
}

void TZipper::FormActivate() {
  OvcMeter1->setValue(0);
  QString from = PathQString(logic_.from_folder);
  QString to = PathQString(logic_.default_destination);
  {
    // With no data set given the home folder is only shown; blocking keeps it out of from_folder,
    // so a backup still asks for a folder to be selected.
    QSignalBlocker block(DataSetTree);
    DataSetTree->SelectFolder(from.isEmpty() ? QDir::homePath() : from);
  }
  if (!to.isEmpty()) {
    DestinationTree->SelectFolder(to);
    // The explicit call makes to_folder, the drive class, the caption and the entire box follow
    // the default even if selecting it emits nothing.
    logic_.DestinationTreeFolderSelected(to.toStdString());
  }
  // No archive was written in this window yet, so button 4 starts disabled.
  logic_.view_enabled = false;
  ShowState();
}

void TZipper::ShowState() {
  QSignalBlocker entire(EntireBox), fresh(NewDefaultBox);
  BackupLabel->setText(PathQString(logic_.from_folder));
  DestinationCaption->setText(DisplayText(logic_.destination_caption));
  DestinationLabel->setText(PathQString(logic_.to_folder));
  EntireBox->setChecked(logic_.entire);
  // entire_enabled is false for a floppy destination, where the logic also clears entire.
  EntireBox->setEnabled(logic_.entire_enabled);
  NewDefaultBox->setChecked(logic_.new_default);
  ViewArchiveBtn->setEnabled(logic_.view_enabled);
  ShowStoppedText();
  // The label keeps its room while hidden, so showing it moves no buttons.
  StoppedLabel->setVisible(!logic_.stopped_text.empty());
  // "Quit" or "Done": each takes its first letter.
  CloseBtn->setText("&" + QString::fromStdString(logic_.close_caption));
}

void TZipper::ShowStoppedText() {
  // ShowOnOneLine fits the text to the label's current width; resizeEvent calls it again so the
  // fit follows the window.
  ShowOnOneLine(StoppedLabel, DisplayText(logic_.stopped_text));
}

void TZipper::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  ShowStoppedText();
}

void TZipper::DataSetTreeFolderSelected(const QString& folder) {
  logic_.DataSetTreeFolderSelected(folder.toStdString());
  ShowState();
}

void TZipper::DestinationTreeFolderSelected(const QString& folder) {
  logic_.DestinationTreeFolderSelected(folder.toStdString());
  ShowState();
}

void TZipper::BackUpBtnClick() {
  OvcMeter1->setValue(0);
  // The previous stop's line goes away at once; the logic clears stopped_text as the new backup
  // starts.
  StoppedLabel->hide();
  const bool written = logic_.BackUpBtnClick([this](int percent) {
    OvcMeter1->setValue(percent);
    // Repaints the meter during the backup while leaving keyboard and mouse input queued.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  });
  // A backup that stopped or failed wrote nothing: the meter does not stand
  // part way as if half of one were there.
  if (!written) OvcMeter1->setValue(0);
  ShowState();
}

void TZipper::ViewArchiveBtnClick() {
  // Button 4 is enabled only while the logic's view_enabled is set, which names a last_archive
  // written or kept after a stop.
  ShowArchiveContents(ui_, logic_.last_archive, logic_.from_folder, this, true);
}

void TZipper::CloseBtnClick() {
  // The logic's CloseBtnClick asks its questions and may store a new default destination before
  // returning true.
  if (logic_.CloseBtnClick()) accept();
}

void TZipper::reject() {
  // Escape and the close box leave without a question and store nothing: a
  // folder only looked at in the destination tree never becomes the default
  // (a backup, or Quit, stores a new default).
  accept();
}

}  // namespace quillo
