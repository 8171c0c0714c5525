/*
 * Runs the Palm Operations window, which shows two lists and the folder settings they come from,
 * all held by a PalmExchange. One list holds the JFile databases to import and the other the Palm
 * checklists to install. The constructor builds the layout, makes sure the Palm folder exists, and
 * reads the settings. Each showing or activation reloads the notice text and both lists, then arms
 * a one-second timer. The timer polls a PalmDatabaseWatch on the user (backup) folder and
 * refreshes the import list when the watch reports a change. Most command handlers stop the timer
 * while they work and arm it again afterwards, so a poll never refreshes a list mid-command;
 * closing and done stop it too.
 */
#include "exchange/windows/palm_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <system_error>

#include "core/io/file_lookup.h"
#include "core/io/safe_replace.h"
#include "core/text/path_text.h"
#include "platform/window_helpers.h"

namespace quillo {
namespace fs = std::filesystem;

namespace {

// The line break placed between the lines of this window's messages.
constexpr const char* kBreak = "\n\r";

// Each button gets a minimum size from the given width and height. Auto-default is off, so
// focusing a button does not let Enter click it.
QPushButton* Button(QWidget* parent, const char* name, const QString& caption, const QString& hint,
                    int width, int height) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setToolTip(hint);
  button->setAutoDefault(false);
  button->setMinimumSize(width, height);
  return button;
}

// Fixed at 110 pixels wide so both lists line up in the right-hand column.
QListWidget* List(QWidget* parent, const char* name, const QString& hint) {
  auto* list = new QListWidget(parent);
  list->setObjectName(name);
  list->setToolTip(hint);
  list->setFixedWidth(110);
  list->setMinimumHeight(130);
  return list;
}

// Plain text only, so a folder path is shown exactly as written and never read as markup.
QLabel* Label(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// A sunken styled panel used to group the notice, the folder paths and the folder buttons.
QFrame* Bevel(QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setFrameShape(QFrame::StyledPanel);
  frame->setFrameShadow(QFrame::Sunken);
  return frame;
}

}  // namespace

TPalmForm::TPalmForm(AppState& state, UiServices& ui, PalmExchange& palm, QWidget* parent)
    : QDialog(parent), state_(state), ui_(ui), palm_(palm) {
  setObjectName("PalmForm");
  setWindowTitle("Palm Operations");
  // The window has only a title and a close box, with no minimize or maximize.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  QFont form_font = font();
  form_font.setPixelSize(13);
  setFont(form_font);

  auto* panel = Bevel(this);
  panel->setObjectName("Panel1");
  // The read-only notice area; FormActivate fills it from the notice file in the Palm folder when
  // that file is found.
  Memo1 = new QPlainTextEdit(panel);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Fixed at 91 pixels high; the vertical scroll bar is always on for longer notices.
  Memo1->setFixedHeight(91);
  (new QVBoxLayout(panel))->addWidget(Memo1);

  ImportBtn = Button(this, "ImportBtn", "&Import Palm Data to Quillo",
                     "Use this after a HotSync to bring your Palm records into Quillo", 295, 33);
  PalmImportList = List(this, "PalmImportList", "List of JFile databases");
  ImportDeleteBtn = Button(this, "ImportDeleteBtn", "&Delete",
                           "Delete a database - seldom used, use the Palm", 79, 26);
  ImportDeleteBtn->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
  ImportRefreshBtn = Button(this, "ImportRefreshBtn", "&Refresh",
                            "Refresh the list of databases on your Palm", 79, 26);
  DMYCheck = new QCheckBox("D/M/&Y dates", this);
  DMYCheck->setObjectName("DMYCheck");
  DMYCheck->setToolTip("Let Quillo know you use DDMMYY dates on Palm");
  PalmInstBtn = Button(this, "PalmInstBtn", "Install New &Checklist on Your Palm Device",
                       "Send a checklist to your Palm device", 295, 33);
  PalmCLList = List(this, "PalmCLList", "List of checklists available for Palm");
  InstallDeleteBtn =
      Button(this, "InstallDeleteBtn", "De&lete", "Delete an available checklist", 79, 26);
  InstallDeleteBtn->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
  InstallRefreshBtn = Button(this, "InstallRefreshBtn", "R&efresh",
                             "Refresh the list of available checklists", 79, 26);
  ReplicateBtn =
      Button(this, "ReplicateBtn", "Re&plicate", "Make a copy of the selected checklist", 79, 26);

  auto* import_row = new QHBoxLayout;
  auto* import_left = new QVBoxLayout;
  import_left->addWidget(ImportBtn);
  auto* import_buttons = new QHBoxLayout;
  import_buttons->addWidget(DMYCheck);
  import_buttons->addStretch();
  import_buttons->addWidget(ImportDeleteBtn);
  import_buttons->addWidget(ImportRefreshBtn);
  import_left->addLayout(import_buttons);
  import_left->addStretch();
  import_row->addLayout(import_left, 1);
  import_row->addWidget(PalmImportList);

  auto* install_row = new QHBoxLayout;
  auto* install_left = new QVBoxLayout;
  install_left->addWidget(PalmInstBtn);
  auto* install_buttons = new QHBoxLayout;
  install_buttons->addStretch();
  install_buttons->addWidget(InstallDeleteBtn);
  install_buttons->addWidget(InstallRefreshBtn);
  install_buttons->addWidget(ReplicateBtn);
  install_left->addLayout(install_buttons);
  install_left->addStretch();
  install_row->addLayout(install_left, 1);
  install_row->addWidget(PalmCLList);

  auto* folders = Bevel(this);
  PalmPathLabel = Label(folders, "PalmPathLabel", "Palm Folder:");
  PalmLabel = Label(folders, "PalmLabel", "None");
  JFilePathLabel = Label(folders, "JFilePathLabel", "JFile Folder:");
  JFileLabel = Label(folders, "JFileLabel", "None");
  BKLabel = Label(folders, "BKLabel", "User Folder:");
  BackupLabel = Label(folders, "BackupLabel", "None");
  Image1 = new QLabel(folders);
  Image1->setObjectName("Image1");
  Image1->setPixmap(style()->standardIcon(QStyle::SP_DriveFDIcon).pixmap(64, 64));
  Image1->setFixedSize(73, 88);
  Image1->setAlignment(Qt::AlignCenter);
  auto* folder_grid = new QGridLayout(folders);
  folder_grid->addWidget(PalmPathLabel, 0, 0);
  folder_grid->addWidget(PalmLabel, 0, 1);
  folder_grid->addWidget(JFilePathLabel, 1, 0);
  folder_grid->addWidget(JFileLabel, 1, 1);
  folder_grid->addWidget(BKLabel, 2, 0);
  folder_grid->addWidget(BackupLabel, 2, 1);
  folder_grid->addWidget(Image1, 0, 2, 3, 1);
  folder_grid->setColumnStretch(1, 1);
  // The path labels keep a 200-pixel minimum, but their width hint is ignored, so a long path does
  // not widen the window. ShowFolders puts the full path in the tooltip.
  for (QLabel* value : {PalmLabel, JFileLabel, BackupLabel}) {
    value->setMinimumWidth(200);
    value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  }

  auto* folder_buttons = Bevel(this);
  FolderBtn = Button(folder_buttons, "FolderBtn", "&Find Required Folders",
                     "Auto-locate Palm and JFile folders", 203, 33);
  ManualBtn = Button(folder_buttons, "ManualBtn", "(&Manual)",
                     "Manually enter Palm and JFile folders", 73, 33);
  auto* folder_button_row = new QHBoxLayout(folder_buttons);
  folder_button_row->addWidget(FolderBtn);
  folder_button_row->addWidget(ManualBtn);
  // The close button is captioned "&Quit"; it calls DoneButtonClick, which closes the window.
  DoneButton = Button(this, "DoneButton", "&Quit", "", 99, 33);
  DoneButton->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(folder_buttons);
  bottom->addStretch();
  bottom->addWidget(DoneButton, 0, Qt::AlignBottom);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(panel);
  layout->addLayout(import_row);
  layout->addSpacing(4);
  layout->addLayout(install_row);
  layout->addWidget(folders);
  layout->addLayout(bottom);

  // The timer fires every 1000 ms but does not start here; only ArmPalmTimer starts it.
  PalmTimer = new QTimer(this);
  PalmTimer->setObjectName("PalmTimer");
  PalmTimer->setInterval(1000);

  // Tab starts in the notice, then the checklist list, then the import list, before moving through
  // the buttons.
  setTabOrder(Memo1, PalmCLList);
  setTabOrder(PalmCLList, PalmImportList);
  setTabOrder(PalmImportList, DMYCheck);
  setTabOrder(DMYCheck, ImportBtn);
  setTabOrder(ImportBtn, ImportRefreshBtn);
  setTabOrder(ImportRefreshBtn, ImportDeleteBtn);
  setTabOrder(ImportDeleteBtn, PalmInstBtn);
  setTabOrder(PalmInstBtn, InstallDeleteBtn);
  setTabOrder(InstallDeleteBtn, InstallRefreshBtn);
  setTabOrder(InstallRefreshBtn, ReplicateBtn);
  setTabOrder(ReplicateBtn, FolderBtn);
  setTabOrder(FolderBtn, ManualBtn);
  setTabOrder(ManualBtn, DoneButton);

  connect(ImportBtn, &QPushButton::clicked, this, [this] { ImportBtnClick(); });
  connect(ImportDeleteBtn, &QPushButton::clicked, this, [this] { ImportDeleteBtnClick(); });
  connect(ImportRefreshBtn, &QPushButton::clicked, this, [this] { ImportRefreshBtnClick(); });
  connect(DMYCheck, &QCheckBox::clicked, this, [this] { DMYCheckClick(); });
  connect(PalmInstBtn, &QPushButton::clicked, this, [this] { PalmInstBtnClick(); });
  connect(InstallDeleteBtn, &QPushButton::clicked, this, [this] { InstallDeleteBtnClick(); });
  connect(InstallRefreshBtn, &QPushButton::clicked, this, [this] { InstallRefreshBtnClick(); });
  connect(ReplicateBtn, &QPushButton::clicked, this, [this] { ReplicateBtnClick(); });
  connect(FolderBtn, &QPushButton::clicked, this, [this] { FolderBtnClick(); });
  connect(ManualBtn, &QPushButton::clicked, this, [this] { ManualBtnClick(); });
  connect(DoneButton, &QPushButton::clicked, this, [this] { DoneButtonClick(); });
  connect(PalmTimer, &QTimer::timeout, this, [this] { PalmTimerTimer(); });

  // By default a folder dialog is used. A cancel returns an empty string, which ends
  // FolderBtnClick's questions.
  ChooseFolder = [this](const QString& title, const QString& start) {
    return QFileDialog::getExistingDirectory(this, title, start);
  };

  // FormCreate: the folders are read again each time the window opens.
  StopPalmTimer();
  std::error_code error;
  const fs::path folder = palm_.PalmFolder();
  // If the Palm folder is neither an existing folder nor can be made, the settings are reset to
  // defaults and the failure is shown, with the system's reason when there is one. Otherwise the
  // settings are read and shown.
  if (!fs::is_directory(folder, error) && !fs::create_directories(folder, error)) {
    palm_.Settings() = PalmSettings{};
    ui_.ShowMess("Failed making Palm directory" + std::string(kBreak) + PathText(folder) +
                 (error ? " -- " + error.message() : std::string()));
  } else {
    ReadSettings();
  }
  // The starting size of the window.
  resize(443, 572);
}

// Rereads the settings from the PalmExchange and shows the three folders and the D/M/Y choice.
void TPalmForm::ReadSettings() {
  palm_.ReadSettings();
  settings_read_ = true;
  ShowFolders();
}

void TPalmForm::ShowFolders() {
  const PalmSettings& settings = palm_.Settings();
  // Pairs each label with the path it shows. An empty path reads "None", and the tooltip repeats
  // the text because a long path may be clipped.
  const std::pair<QLabel*, const fs::path*> labels[] = {{PalmLabel, &settings.palm_path},
                                                        {JFileLabel, &settings.jfile_path},
                                                        {BackupLabel, &settings.backup_path}};
  for (const auto& [label, path] : labels) {
    label->setText(path->empty() ? QString("None") : PathQString(*path));
    label->setToolTip(label->text());
  }
  // The box's signals are blocked while it is set from the settings.
  const QSignalBlocker block(DMYCheck);
  DMYCheck->setChecked(settings.day_first);
}

void TPalmForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

void TPalmForm::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // This runs again whenever the window becomes active, e.g. after a message it showed is closed.
  // The activating_ guard and paths_message_shown_ stop that from looping or repeating the
  // message.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible()) FormActivate();
}

void TPalmForm::FormActivate() {
  // Guards against reentry, because a message shown inside would reactivate the window and call
  // back here.
  if (activating_) return;
  activating_ = true;
  if (ui_.LargeFonts) ApplyLargeFont(this);
  // The notice file is looked up in the Palm folder ignoring case. When it is missing or
  // unreadable, the memo keeps its earlier text.
  if (auto notice = FindFileNoCase(palm_.PalmFolder(), kPalmNotice)) {
    std::string text;
    if (ReadWholeFile(*notice, text)) Memo1->setPlainText(DisplayText(text));
  }
  RefreshChecklistList();
  RefreshImportList();
  // Once per opening: closing the message activates the window again.
  if (!palm_.Settings().FoldersSet() && !paths_message_shown_) {
    paths_message_shown_ = true;
    ui_.ShowMess(
        std::string("No paths to required files. Click the \"Find Required Folders\" button") +
        kBreak + "or the \"Manual\" button");
  }
  // The timer is armed last, after both lists are filled.
  ArmPalmTimer();
  activating_ = false;
}

// Replaces the list's contents and then sorts by display text, so any earlier selection is lost.
void TPalmForm::FillList(QListWidget* list, const std::vector<std::string>& names) {
  list->clear();
  for (const std::string& name : names) list->addItem(DisplayText(name));
  list->sortItems();
}

void TPalmForm::RefreshChecklistList() {
  FillList(PalmCLList, PalmChecklistNames(palm_.PalmFolder()));
}

void TPalmForm::RefreshImportList() {
  FillList(PalmImportList, PalmDatabaseNames(palm_.Settings().backup_path));
}

// Starts the watch on the current user folder from now, then starts the one-second polling.
void TPalmForm::ArmPalmTimer() {
  watch_.Arm(palm_.Settings().backup_path, PalmDatabaseWatch::Clock::now());
  PalmTimer->start();
}

void TPalmForm::StopPalmTimer() {
  watch_.Stop();
  PalmTimer->stop();
}

// The import list is refreshed only when the watch reports that a refresh is due.
void TPalmForm::PalmTimerTimer() {
  if (watch_.Poll(PalmDatabaseWatch::Clock::now())) RefreshImportList();
}

// Returns empty when nothing is current or the current row is not selected; callers take empty as
// no choice.
std::string TPalmForm::Selected(const QListWidget* list) {
  const QListWidgetItem* item = list->currentItem();
  if (!item || !item->isSelected()) return {};
  return item->text().toStdString();
}

void TPalmForm::DoneButtonClick() {
  close();
}

void TPalmForm::closeEvent(QCloseEvent* event) {
  StopPalmTimer();
  QDialog::closeEvent(event);
}

// Stopping here too covers the ways out of exec that go through accept or reject, such as Escape,
// not only close.
void TPalmForm::done(int result) {
  StopPalmTimer();
  QDialog::done(result);
}

// Asks for the three folders in order and stops at the first cancel, leaving the later ones empty.
// They are written only when a Palm folder was chosen and the write succeeds; the settings are
// then reread. For example, choosing the first folder and cancelling the second writes that folder
// with empty JFile and user folders.
void TPalmForm::FolderBtnClick() {
  // The folders are chosen here and written to the settings file.
  StopPalmTimer();
  PalmSettings chosen;
  const PalmSettings& now = palm_.Settings();
  const struct {
    const char* title;
    const fs::path* current;
    fs::path* out;
  } asks[] = {{"Palm desktop folder (the installer)", &now.palm_path, &chosen.palm_path},
              {"JFile folder (the converter)", &now.jfile_path, &chosen.jfile_path},
              {"User folder (databases from your Palm)", &now.backup_path, &chosen.backup_path}};
  for (const auto& ask : asks) {
    // Each dialog starts at the folder set now, or at the program directory when none is set.
    const QString start = PathQString(ask.current->empty() ? state_.ProgDir : *ask.current);
    const QString folder = ChooseFolder ? ChooseFolder(ask.title, start) : QString();
    if (folder.isEmpty()) break;
    *ask.out = folder.toStdString();
  }
  if (!chosen.palm_path.empty() && WritePalmFolders(ui_, state_.ProgDir, chosen)) ReadSettings();
  // The import list is refreshed whatever happened, because the user folder it reads may have
  // changed.
  RefreshImportList();
  ArmPalmTimer();
}

void TPalmForm::ManualBtnClick() {
  StopPalmTimer();
  EditPalmIni();
  ArmPalmTimer();
}

// When the INI file is missing, it is first written with only its section header. It is then
// opened through the OpenDocument handler, and the message shown depends on where it opened.
void TPalmForm::EditPalmIni() {
  const fs::path file = PalmIniPath(state_.ProgDir);
  std::error_code error;
  if (!fs::exists(file, error)) {
    std::string why;
    if (!ReplaceFileSafely(file, std::string("[Palm Stuff]\r\n"), &why)) {
      ui_.ShowInfo("Failed to make " + PathText(file) + " -- " + why);
      return;
    }
  }
  // One message at most, told after the file is shown, so that it says
  // where it is shown and whether it can be changed there.
  bool in_reader = false;
  if (!state_.OpenDocument) {
    ui_.ShowInfo("Could not open " + PathText(file));
    return;
  }
  if (!state_.OpenDocument(file, &in_reader)) return;  // said why
  // In the reader the file can't be edited, so the message points to the folder button or an
  // outside editor instead.
  if (in_reader) {
    ui_.ShowMess("The desktop has no text editor for " + PathText(file) +
                 ": it is shown in Quillo's reader, where it cannot be changed." + kBreak +
                 "To set the folders, click \"Find Required Folders\"; or change the file in "
                 "a text editor, then close the Palm Operations dialog and re-open it.");
    return;
  }
  ui_.ShowMess(std::string("If the INI file is not displayed in your text editor,") + kBreak +
               "it will be on your task bar." + kBreak +
               "If you change the INI file, close the Palm Operations" + kBreak +
               "dialog and re-open it for the change to be effective");
}

// Updates the setting in memory and in the settings file; the timer is not stopped for this.
void TPalmForm::DMYCheckClick() {
  palm_.Settings().day_first = DMYCheck->isChecked();
  WritePalmDayFirst(ui_, state_.ProgDir, DMYCheck->isChecked());
}

void TPalmForm::ImportRefreshBtnClick() {
  StopPalmTimer();
  RefreshImportList();
  ArmPalmTimer();
}

void TPalmForm::InstallRefreshBtnClick() {
  StopPalmTimer();
  RefreshChecklistList();
  ArmPalmTimer();
}

// Deletes only after a selected checklist is confirmed, then reloads the checklist list.
void TPalmForm::InstallDeleteBtnClick() {
  StopPalmTimer();
  const std::string name = Selected(PalmCLList);
  if (name.empty()) {
    ui_.ShowMess(std::string("No Palm Checklist Selected in List") + kBreak +
                 "Please Select one to delete");
  } else if (ui_.Confirm("OK to DELETE " + name)) {
    DeletePalmChecklist(ui_, palm_.PalmFolder(), palm_.Settings(), name);
    RefreshChecklistList();
  }
  ArmPalmTimer();
}

// Deletes only after a selected database is confirmed, then reloads the import list.
void TPalmForm::ImportDeleteBtnClick() {
  StopPalmTimer();
  const std::string name = Selected(PalmImportList);
  if (name.empty()) {
    ui_.ShowMess(std::string("No Palm Checklist Selected in List") + kBreak +
                 "Please Select one to delete");
  } else if (ui_.Confirm("OK to DELETE " + name)) {
    DeletePalmDatabase(ui_, palm_.Settings(), name);
    RefreshImportList();
  }
  ArmPalmTimer();
}

// Copies the selected checklist under a new name from ReplicateName. After the refresh, the same
// row number is selected again.
void TPalmForm::ReplicateBtnClick() {
  StopPalmTimer();
  const std::string name = Selected(PalmCLList);
  if (name.empty()) {
    ui_.ShowMess(std::string("No Palm Checklist Selected in List") + kBreak +
                 "Please Select one to replicate");
  } else {
    const int row = PalmCLList->currentRow();
    const std::string copy = ReplicateName(palm_.PalmFolder(), name);
    // An empty name from ReplicateName means no name was left for the copy.
    if (copy.empty()) {
      ui_.ShowMess("No more names available for this file");
    } else if (ReplicateChecklist(ui_, palm_.PalmFolder(), name, copy)) {
      RefreshChecklistList();
      PalmCLList->setCurrentRow(row);
    }
  }
  ArmPalmTimer();
}

// When the folders aren't set, the command is called with no checklist and no imports only for its
// message, and the timer is left alone. Otherwise it gets the selected checklist (possibly empty)
// and every name in the import list.
void TPalmForm::PalmInstBtnClick() {
  if (!palm_.Settings().FoldersSet()) {
    palm_.InstallCommand("", {});  // says which folders are missing
    return;
  }
  StopPalmTimer();
  std::vector<std::string> imports;
  for (int i = 0; i < PalmImportList->count(); ++i)
    imports.push_back(PalmImportList->item(i)->text().toStdString());
  palm_.InstallCommand(Selected(PalmCLList), imports);
  ArmPalmTimer();
}

// The import list is refreshed only when the import reports success. The window closes afterwards
// whenever state_.PalmListing is set.
void TPalmForm::ImportBtnClick() {
  StopPalmTimer();
  if (palm_.ImportCommand(Selected(PalmImportList))) RefreshImportList();
  ArmPalmTimer();
  // The Journal listing of the import is used while this window is away.
  if (state_.PalmListing) close();
}

// A new window is built for each opening, so its constructor reads the folders again; it is then
// run modally.
void ShowPalmOperations(AppState& state, UiServices& ui, PalmExchange& palm, QWidget* parent) {
  TPalmForm form(state, ui, palm, parent);
  form.exec();
}

}  // namespace quillo
