/*
 * Builds the backup window and its help window as Qt views over logic_, a separate object that
 * holds the values the window shows and does the work. Tree selections, check boxes and buttons
 * forward to a logic_ method or field, and most then call ShowState, which copies logic_'s
 * folders, destination type, check marks and status text back into the widgets. logic_ reaches
 * back through hooks given at construction: to show the help, to show an archive's contents, and
 * to move the progress meter while a backup runs inside BackUpButtonClick. FormCreate fills the
 * trees once in the constructor, and FormActivate runs once, after the window is first shown.
 */
#include "exchange/windows/backup_window.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/text/path_text.h"
#include "exchange/drive_class.h"
#include "exchange/message_path.h"
#include "exchange/windows/archive_viewer_window.h"
#include "platform/folder_tree.h"
#include "platform/text_gate.h"
#include "platform/typed_ahead_keys.h"
#include "platform/window_helpers.h"

namespace quillo {

namespace {

const char kHelpText[] =
    "BACKING UP YOUR QUILLO DATA\n\n"
    "Do not back up to floppy disks: a data set no longer fits on one. Prefer an external hard "
    "disk, a USB flash drive or a memory card. Keep three backups and rotate them, so that a "
    "backup made from damaged data never replaces your only good one.\n\n"
    "1. In the FROM tree, select the data set you want to back up. It lists the data sets of "
    "the Quillo folder and starts at the one you have open.\n"
    "2. In the TO tree, select the folder where the backup file is to be stored. Pick "
    "a place from the list above the tree to see your home folder or a mounted drive. The tree "
    "starts at your default destination: the folder you last made the default with \"Make "
    "This the New Default Destination\", else your home folder. Keep the backup outside the "
    "data set folder: a backup stored inside it is lost with it.\n"
    "3. Click \"Back Up Selected Data Set\". The backup file is named after the data set (the "
    "data set ZEPHA gives ZEPHA.QLZ) and replaces an older backup of the same name, after you "
    "agree.\n"
    "4. Click \"View Compressed Archive Contents\" to see what the backup holds: names, sizes "
    "and dates. You can open text, PDF, RTF and HTML files from the data set this way; the data "
    "files themselves can be used only by Quillo.\n\n"
    "If a backup cannot be finished (a file of the data set cannot be read, the drive is full), "
    "you are told which file and why, and an older backup file of the same name is kept as it "
    "was. A new backup file replaces the older one only once it has been written whole and "
    "read back. Cancel on the Working window (or Esc) stops a backup at any moment, with the "
    "same result: the older backup file is kept as it was.\n\n"
    "Before you unplug a USB drive or card, eject it with your desktop's \"Safely remove\" or "
    "\"Eject\" command, so that the backup is completely written.\n\n"
    "The backup file is a standard ZIP archive: other ZIP tools can open it. To bring a backup "
    "back, use the Restore Data command of Quillo's Utilities menu.\n\n"
    "Dragging folders between the trees is not supported; copy and paste of folders with your "
    "file manager is. If you copy a data set folder that way, you are responsible for checking "
    "the copy.\n\n"
    "CDs and DVDs: writing to them needs your disc-burning program; a disc that is not written "
    "and closed correctly cannot be read back. Wait for the drive after inserting a disc.\n\n"
    "CHECK YOUR BACKUP: make a new, empty test data set, restore the backup into it and open "
    "it; Quillo rebuilds its sighting file indexes on that first opening. If the data is all "
    "there, your backup is good.\n\n"
    "Your data is your responsibility: back up often, and keep a backup away from your "
    "computer.";

}  // namespace

// A plain modal reader: Done is the default button, so Enter closes it, and the vertical scroll
// bar is always shown as a sign of the text below the first screen.
THelpForm::THelpForm(QWidget* parent) : QDialog(parent) {
  setObjectName("HelpForm");
  setWindowTitle("Backup Help");
  resize(560, 440);
  Memo1 = new QPlainTextEdit(kHelpText, this);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* pages = new QLabel("Scroll down to read all of these instructions", this);
  DoneBtn = new QPushButton("&Done", this);
  DoneBtn->setObjectName("DoneBtn");
  DoneBtn->setDefault(true);
  connect(DoneBtn, &QPushButton::clicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Memo1, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(pages);
  bottom->addStretch();
  bottom->addWidget(DoneBtn);
  layout->addLayout(bottom);
}

// Modal, so it returns only when the help is closed; used by the Help button and by logic_'s help
// hook.
void ShowBackupHelp(QWidget* parent) {
  THelpForm form(parent);
  form.exec();
}

// logic_ is built in the initializer list, before any widget exists; its progress hook touches
// ArchiveProgress, which exists only once the body below has run. The two last hooks are left
// empty.
TBackupForm::TBackupForm(AppState& state, UiServices& ui, QWidget* parent,
                         std::vector<UnwrittenFile> no_room)
    : QDialog(parent),
      ui_(ui),
      logic_(state, ui,
             BackupDialogHooks{
                 [this] { ShowBackupHelp(this); },
                 [this](const std::filesystem::path& archive, const std::filesystem::path& folder) {
                   // Opens the archive viewer over this window.
                   ShowArchiveContents(ui_, archive, folder, this);
                 },
                 [this](int percent) { SetBackupProgress(percent); },
                 {},
                 {}}) {
  setObjectName("BackupForm");
  setWindowTitle("Quillo Backup");
  // CustomizeWindowHint with only WindowTitleHint gives a title bar without the usual close
  // button, so leaving goes through Done or Escape, both of which ask logic_.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  resize(780, 580);
  if (ui.LargeFonts) ApplyLargeFont(this);

  // Each heading is a two-line bold caption whose tooltip explains its step; the '&' in the first
  // line gives it an Alt key.
  auto heading = [this](const char* first, const char* second, const char* hint) {
    auto* label = new QLabel(QString("<b>%1</b><br>%2").arg(first, second), this);
    label->setAlignment(Qt::AlignHCenter);
    label->setToolTip(hint);
    return label;
  };
  // The headings' numbers reach the folder trees, as "&3." and "&4." the
  // buttons below them.
  QLabel* heading1 = heading("&1. Select the Quillo Data Set to Back Up", "( FROM )",
                             "In the folder tree, below, browse to the data set folder you want "
                             "to back up.");
  QLabel* heading2 = heading("&2. Select the Back Up File Destination", "( TO )",
                             "In the folder tree, below, browse to the folder where you want the "
                             "backup file stored.");
  DataSetTree = new FolderTree(this);
  DataSetTree->setObjectName("DataSetTree");
  DestinationTree = new FolderTree(this);
  DestinationTree->setObjectName("DestinationTree");
  // The buddy sends a heading's Alt+1 or Alt+2 to the tree itself.
  heading1->setBuddy(DataSetTree->Tree);
  heading2->setBuddy(DestinationTree->Tree);
  DataSetTree->SetPlacesCaption("Look &in");
  DestinationTree->SetPlacesCaption("Sa&ve in");
  DataSetEdit = new QLineEdit(this);
  DataSetEdit->setObjectName("DataSetEdit");
  DataSetEdit->setReadOnly(true);
  DataSetEdit->setToolTip("This is the data set folder you have chosen in the folder tree, above.");
  DestinationEdit = new QLineEdit(this);
  DestinationEdit->setObjectName("DestinationEdit");
  DestinationEdit->setReadOnly(true);
  // Folders, shown as they are on the disk.
  SetTextGateRule(DataSetEdit, LetterRule::kKept);
  SetTextGateRule(DestinationEdit, LetterRule::kKept);
  DestinationEdit->setToolTip("This is the folder where you have chosen to store the backup file.");
  EntireBox = new QCheckBox("Back Up &Entire Folder, Not Just Data", this);
  EntireBox->setObjectName("EntireBox");
  NewDefaultBox = new QCheckBox("&Make This the New Default Destination", this);
  NewDefaultBox->setObjectName("NewDefaultBox");
  BackUpButton = new QPushButton("&3. Back Up Selected Data Set", this);
  BackUpButton->setObjectName("BackUpButton");
  // No default button: Enter in a tree or a folder box never starts a
  // backup. Enter presses a button only while it has the focus.
  BackUpButton->setAutoDefault(true);
  DestinationTypelabel = new QLabel(this);
  DestinationTypelabel->setObjectName("DestinationTypelabel");
  ArchiveProgress = new QProgressBar(this);
  ArchiveProgress->setObjectName("ArchiveProgress");
  // The meter runs from 0 to 100, the percent the progress hook passes on.
  ArchiveProgress->setRange(0, 100);
  ArchiveProgress->setValue(0);
  WrittenLabel = new QLabel(this);
  WrittenLabel->setObjectName("WrittenLabel");
  // A long folder is shortened in the middle rather than widening the window.
  WrittenLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // A one-line minimum keeps the label's row when it is empty, so the layout does not jump once a
  // result is written.
  WrittenLabel->setMinimumHeight(WrittenLabel->fontMetrics().height());
  ViewArchiveBtn = new QPushButton("&4. View Compressed Archive Contents", this);
  ViewArchiveBtn->setObjectName("ViewArchiveBtn");
  HelpButton = new QPushButton("&Help", this);
  HelpButton->setObjectName("HelpButton");
  DoneButton = new QPushButton("&Done", this);
  DoneButton->setObjectName("DoneButton");

  auto* grid = new QGridLayout;
  grid->addWidget(heading1, 0, 0);
  grid->addWidget(heading2, 0, 1);
  grid->addWidget(DataSetTree, 1, 0);
  grid->addWidget(DestinationTree, 1, 1);
  grid->addWidget(new QLabel("Selected Data Set  ( FROM )", this), 2, 0);
  grid->addWidget(new QLabel("Selected Destination (TO) Folder", this), 2, 1);
  grid->addWidget(DataSetEdit, 3, 0);
  grid->addWidget(DestinationEdit, 3, 1);
  grid->setRowStretch(1, 1);
  auto* options = new QHBoxLayout;
  options->addWidget(EntireBox);
  options->addStretch();
  options->addWidget(NewDefaultBox);
  auto* type = new QHBoxLayout;
  type->addWidget(new QLabel("Destination ( TO ) Type:", this));
  type->addWidget(DestinationTypelabel);
  type->addStretch();
  type->addWidget(ArchiveProgress, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BackUpButton);
  buttons->addWidget(ViewArchiveBtn);
  buttons->addStretch();
  buttons->addWidget(HelpButton);
  buttons->addWidget(DoneButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid, 1);
  layout->addLayout(options);
  layout->addLayout(type);
  layout->addWidget(WrittenLabel);
  layout->addLayout(buttons);

  connect(DataSetTree, &FolderTree::folderSelected, this,
          [this](const QString& folder) { DataSetTreeChange(folder); });
  connect(DestinationTree, &FolderTree::folderSelected, this,
          [this](const QString& folder) { DestinationTreeChange(folder); });
  // The check boxes write straight into logic_; no ShowState follows, since the box already shows
  // its new value.
  connect(EntireBox, &QCheckBox::toggled, this, [this](bool on) { logic_.entire = on; });
  connect(NewDefaultBox, &QCheckBox::toggled, this, [this](bool on) { logic_.new_default = on; });
  connect(BackUpButton, &QPushButton::clicked, this, [this] { BackUpButtonClick(); });
  connect(ViewArchiveBtn, &QPushButton::clicked, this, [this] { ViewArchiveBtnClick(); });
  connect(HelpButton, &QPushButton::clicked, this, [this] { ShowBackupHelp(this); });
  connect(DoneButton, &QPushButton::clicked, this, [this] { DoneButtonClick(); });
  // no_room, the files the save before the backup could not write, is handed over before logic_'s
  // FormCreate and FormActivate run.
  logic_.no_room = std::move(no_room);
  FormCreate();
  // The data set and the destination are chosen already: button 3 is the
  // next step, and Enter presses it until the focus moves on.
  BackUpButton->setFocus();
}

void TBackupForm::ShowState() {
  // The blockers keep setChecked from firing toggled, which would write values back into logic_
  // while they are being read from it.
  QSignalBlocker entire(EntireBox), fresh(NewDefaultBox);
  DataSetEdit->setText(PathQString(logic_.from_folder));
  DestinationEdit->setText(PathQString(logic_.to_folder));
  DestinationTypelabel->setText(QString::fromStdString(logic_.destination_type_text));
  EntireBox->setChecked(logic_.entire);
  EntireBox->setEnabled(logic_.entire_enabled);
  NewDefaultBox->setChecked(logic_.new_default);
  ViewArchiveBtn->setEnabled(logic_.view_enabled);
  ShowWrittenText();
}

void TBackupForm::ShowWrittenText() {
  // The written text wins over the stopped text; ShowOnOneLine fits the result to the label's
  // current width, which is why resizeEvent calls this again.
  ShowOnOneLine(WrittenLabel, DisplayText(logic_.written_text.empty() ? logic_.stopped_text
                                                                      : logic_.written_text));
}

void TBackupForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  ShowWrittenText();
}

void TBackupForm::FormCreate() {
  logic_.FormCreate();
  // from_tree_root is the data set the FROM tree starts at; it is also compared with the
  // destination below.
  QString data_set = PathQString(logic_.from_tree_root);
  // The tree shows the data-set folder among its neighbours, so that it can
  // be selected (a tree's root is not one of its rows).
  QString data_sets = PathQString(logic_.data_sets_folder);
  DataSetTree->AddPlace("Data sets", data_sets);
  // Only data sets are offered to back up, not every folder beside them.
  QStringList choices;
  for (const auto& folder : logic_.data_set_choices) choices.push_back(PathQString(folder));
  DataSetTree->OfferOnly(data_sets, choices);
  QString destination = PathQString(logic_.to_tree_root);
  // The "Default destination" place is the parent of the destination root, so the default folder
  // appears as a row among its neighbours; it is left out when the destination root is the data
  // set folder itself.
  if (destination != data_set) {
    DestinationTree->AddPlace("Default destination",
                              PathQString(logic_.to_tree_root.parent_path()));
  }
  DestinationTree->AddPlace("Data sets", data_sets);
  // Each folder F from UserDriveFolders is listed as the place "Drive F".
  for (const auto& drive : UserDriveFolders()) {
    QString folder = PathQString(drive);
    DestinationTree->AddPlace("Drive " + folder, folder);
  }
  {
    // Signals are blocked while the starting folders are selected, so DataSetTreeChange and
    // DestinationTreeChange do not run and logic_ keeps what its FormCreate set; ShowState then
    // shows that state.
    QSignalBlocker from(DataSetTree), to(DestinationTree);
    DataSetTree->SelectFolder(data_set);
    DestinationTree->SelectFolder(destination);
  }
  ShowState();
}

void TBackupForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // showEvent runs on every show; activated_ keeps FormActivate to the first one, and the
  // zero-delay timer runs it after the show has been processed.
  if (activated_) return;
  activated_ = true;
  // After the window is up, so the help shows over it.
  QTimer::singleShot(0, this, [this] { FormActivate(); });
  PointAt(BackUpButton);
}

void TBackupForm::FormActivate() {
  logic_.FormActivate();
}

void TBackupForm::DataSetTreeChange(const QString& folder) {
  logic_.DataSetTreeChange(folder.toStdString());
  ShowState();
}

void TBackupForm::DestinationTreeChange(const QString& folder) {
  logic_.DestinationTreeChange(folder.toStdString());
  ShowState();
}

// The backup runs inside BackUpButtonClick on this same thread, so the meter is repainted at once
// and pending events are let through, keeping the window drawn while the work goes on.
void TBackupForm::SetBackupProgress(int value) {
  ArchiveProgress->setValue(value);
  ArchiveProgress->repaint();
  LetPendingEventsRun();
}

void TBackupForm::BackUpButtonClick() {
  // The meter and the result line are cleared first, so a new run never shows the previous run's
  // figures.
  ArchiveProgress->setValue(0);
  WrittenLabel->clear();
  WrittenLabel->setToolTip(QString());
  // Disabled while it works, the button gives its focus away: it gets it
  // back, so the keyboard stays where the user left it.
  const bool had_focus = BackUpButton->hasFocus();
  BackUpButton->setEnabled(false);
  // A backup that stopped or failed wrote nothing: the meter does not stand
  // part way as if half of one were there.
  if (!logic_.BackUpButtonClick()) ArchiveProgress->setValue(0);
  // Enabled again whatever the outcome, so a failed backup can be tried again at once.
  BackUpButton->setEnabled(true);
  if (had_focus) BackUpButton->setFocus();
  ShowState();
}

void TBackupForm::ViewArchiveBtnClick() {
  // ShowState afterwards shows whatever logic_ changed while viewing.
  logic_.ViewArchiveBtnClick();
  ShowState();
}

void TBackupForm::DoneButtonClick() {
  // Done closes the window only when logic_ agrees; otherwise it stays open.
  if (logic_.DoneButtonClick()) accept();
}

// Escape reaches this override, which never calls QDialog::reject: it accepts when
// logic_.LeaveByEscape agrees and otherwise keeps the window open.
void TBackupForm::reject() {
  if (logic_.LeaveByEscape()) accept();
}

void ShowBackupDialog(AppState& state, UiServices& ui, QWidget* parent,
                      std::vector<UnwrittenFile> no_room) {
  // Modal: returns when the window closes, and moves no_room into the window.
  TBackupForm form(state, ui, parent, std::move(no_room));
  form.exec();
}

}  // namespace quillo
