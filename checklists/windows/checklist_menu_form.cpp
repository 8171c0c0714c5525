/*
 * Builds the Checklists dialog: a one-column grid with one row per checklist slot, beside a column
 * of buttons, with every rule delegated to the ChecklistMenu member menu_. Each button handler
 * first copies the grid's current row into menu_ with SelectRow(GridRow()), then calls the
 * matching menu_ operation. It refills the grid from menu_.RowText when that operation can change
 * the slots. Invoke, Mark into marking mode and Quit close the dialog, while Add, Remove and Mark
 * from a backup file keep it open. The constructor hands menu_ the backup-file chooser as a hook,
 * so menu_ can ask for a file without knowing this window.
 */
#include "checklists/windows/checklist_menu_form.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/files/reference_types.h"
#include "core/text/path_text.h"
#include "core/ui/ui_services.h"
#include "platform/window_helpers.h"

namespace quillo {
namespace {

// Pixel width of the single grid column.
constexpr int kGridWidth = 267;
// Smallest row height; the constructor raises it to the font height plus two when the font is
// taller.
constexpr int kRowHeight = 17;

// Auto-default is off, so a button that takes focus does not become the dialog's default button
// for Enter.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* text, const char* hint) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setToolTip(hint);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

TCLMenu::TCLMenu(AppState& state, UiServices& ui, SightingFile& sightings, QWidget* parent)
    : QDialog(parent), state_(state), menu_(state, ui, sightings) {
  setObjectName("CLMenu");
  setWindowTitle("Checklists");
  // Closed only by its own buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

  // The rows are fixed, one per slot. An empty item is created for each row so FillChecklistGrid
  // can call item(row, 0) without getting null.
  CLMenuGrid = new QTableWidget(kCheckSlotCount, 1, this);
  CLMenuGrid->setObjectName("CLMenuGrid");
  CLMenuGrid->horizontalHeader()->hide();
  CLMenuGrid->verticalHeader()->hide();
  CLMenuGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  CLMenuGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  CLMenuGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  CLMenuGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  CLMenuGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  CLMenuGrid->setColumnWidth(0, kGridWidth);
  // Example: with a font 18 pixels high the rows are 20 pixels, not 17.
  const int row_height = std::max(kRowHeight, CLMenuGrid->fontMetrics().height() + 2);
  // The header clamps row heights to its minimum section size, so setting that minimum to
  // row_height lets every row take exactly this height.
  CLMenuGrid->verticalHeader()->setMinimumSectionSize(row_height);
  for (int row = 0; row < kCheckSlotCount; ++row) {
    CLMenuGrid->setRowHeight(row, row_height);
    CLMenuGrid->setItem(row, 0, new QTableWidgetItem);
  }
  const int frame = CLMenuGrid->frameWidth() * 2;
  // The size is the rows plus the frame on both sides, and the scroll bars are off, so every slot
  // shows at once and none is reached by scrolling.
  CLMenuGrid->setFixedSize(kGridWidth + frame, row_height * kCheckSlotCount + frame);

  InvokeBtn = MakeButton(this, "InvokeBtn", "&Invoke", "Invoke the highlighted checklist");
  AddBtn = MakeButton(this, "AddBtn", "&Add", "Add a new checklist to the menu");
  DeleteBtn =
      MakeButton(this, "DeleteBtn", "&Remove", "Remove the highlighted checklist from the menu");
  MarkButton = MakeButton(this, "MarkButton", "&Mark", "Add/Delete Species in Checklist");
  CancelButton = MakeButton(this, "CancelButton", "&Quit", "Quit, and close any invoked checklist");

  MenuLabel = new QLabel(this);
  MenuLabel->setObjectName("MenuLabel");
  MenuLabel->setWordWrap(true);
  MenuLabel->setText(
      "This menu holds up to 15 checklists (birds that CAN be seen) of states, provinces, "
      "nations (if you have the Nation Checklist Add-on), or custom checklists you have created "
      "or received from others.\n\nState and nation checklists can be added to, or removed from, "
      "this menu as you see fit.  The cached (permanent) checklists of states and nations are "
      "always preserved -- just add state and nation checklists to this menu as you need them, "
      "or remove one or more to make room for others.  You can back up custom checklists -- see "
      "the User's Guide -- Chapter 3.");
  if (ui.LargeFonts) ApplyLargeFont(this);

  auto* buttons = new QVBoxLayout;
  for (QPushButton* button : {InvokeBtn, AddBtn, DeleteBtn, MarkButton, CancelButton})
    buttons->addWidget(button);
  buttons->addStretch();
  auto* top = new QHBoxLayout;
  top->addWidget(CLMenuGrid);
  top->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(MenuLabel);
  // The label is as wide as the grid plus the button column plus 24 pixels, so its wrapped text
  // spans the whole row above it.
  MenuLabel->setFixedWidth(CLMenuGrid->width() + InvokeBtn->sizeHint().width() + 24);

  // Double-clicking any cell acts as Invoke on the current row.
  connect(CLMenuGrid, &QTableWidget::cellDoubleClicked, this, [this] { CLMenuGridDblClick(); });
  connect(InvokeBtn, &QPushButton::clicked, this, [this] { InvokeBtnClick(); });
  connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
  connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
  connect(MarkButton, &QPushButton::clicked, this, [this] { MarkButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
  setTabOrder(CLMenuGrid, InvokeBtn);
  // Only ChooseFile is filled in the hooks handed to menu_.
  BackupMarkHooks hooks;
  hooks.ChooseFile = [this] { return ChooseBackupFile(); };
  menu_.SetBackupHooks(std::move(hooks));
  // Called here so the grid holds the slots before the dialog is first shown.
  FormActivate();
}

void TCLMenu::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Focus starts in the grid, so the arrow keys move the highlight straight away.
  CLMenuGrid->setFocus();
}

void TCLMenu::FormActivate() {
  // menu_ is activated before the fill, so RowText and SelectedRow reflect its current state.
  menu_.Activate();
  FillChecklistGrid();
}

void TCLMenu::FillChecklistGrid() {
  for (int row = 0; row < kCheckSlotCount; ++row)
    CLMenuGrid->item(row, 0)->setText(DisplayText(menu_.RowText(row)));
  // After the texts are replaced, the grid highlight is moved back to the row menu_ has selected.
  SelectRow(menu_.SelectedRow());
  CLMenuGrid->viewport()->update();
}

void TCLMenu::SelectRow(int row) {
  // Keeps menu_'s selection and the grid's current cell in step.
  menu_.SelectRow(row);
  CLMenuGrid->setCurrentCell(row, 0);
}

int TCLMenu::GridRow() const {
  const int row = CLMenuGrid->currentRow();
  // currentRow is -1 when there is no current cell; mapping it to 0 means the handlers never pass
  // a negative row to menu_.
  return row < 0 ? 0 : row;
}

void TCLMenu::CLMenuGridDblClick() {
  InvokeBtnClick();
}

void TCLMenu::InvokeBtnClick() {
  menu_.SelectRow(GridRow());
  // Rows count from 0, so with 3 checklists rows 0 to 2 can be invoked. Row 3 is an empty slot: it
  // clears CLMarking and leaves the dialog open.
  if (menu_.SelectedRow() + 1 > ChecklistCount(state_)) {
    state_.CLMarking = false;
    return;
  }
  menu_.Invoke();
  accept();
}

void TCLMenu::AddBtnClick() {
  menu_.SelectRow(GridRow());
  menu_.Add();
  // The grid is refilled after every Add, whatever Add did.
  FillChecklistGrid();
}

void TCLMenu::DeleteBtnClick() {
  menu_.SelectRow(GridRow());
  // The grid is refilled only when Remove reports that it removed something.
  if (menu_.Remove()) FillChecklistGrid();
}

void TCLMenu::MarkButtonClick() {
  menu_.SelectRow(GridRow());
  // kMarking closes the dialog. kFromFile refills the grid, since loading a backup can change the
  // slots. Any other outcome leaves the window as it was.
  switch (menu_.Mark()) {
    case ChecklistMenu::MarkOutcome::kMarking:
      accept();
      break;
    case ChecklistMenu::MarkOutcome::kFromFile:
      FillChecklistGrid();
      break;
    default:
      break;
  }
}

std::filesystem::path TCLMenu::ChooseBackupFile() {
  // The dialog opens in DataDir and lists only files ending in CLB or clb. CLOpenDialog is
  // non-null only while it runs.
  CLOpenDialog = new QFileDialog(this, "Open Checklist Backup File", PathQString(state_.DataDir),
                                 "Checklist Files (*.CLB *.clb)");
  CLOpenDialog->setObjectName("CLOpenDialog");
  // With delete-on-close off, the explicit delete below is the dialog's only deletion, and
  // selectedFiles is still readable after exec returns.
  CLOpenDialog->setAttribute(Qt::WA_DeleteOnClose, false);
  CLOpenDialog->setOption(QFileDialog::DontUseNativeDialog);
  CLOpenDialog->setFileMode(QFileDialog::ExistingFile);
  CLOpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
  std::filesystem::path chosen;
  if (CLOpenDialog->exec() == QDialog::Accepted && !CLOpenDialog->selectedFiles().isEmpty())
    chosen = std::filesystem::path(CLOpenDialog->selectedFiles().front().toStdString());
  delete CLOpenDialog;
  CLOpenDialog = nullptr;
  return chosen;
}

void TCLMenu::CancelButtonClick() {
  menu_.Quit();
  // QDialog::reject is called directly because this class's reject calls back into
  // CancelButtonClick and would recurse.
  QDialog::reject();
}

// Routes Esc and the other ways of closing the dialog through Quit, so menu_.Quit always runs.
void TCLMenu::reject() {
  CancelButtonClick();
}

}  // namespace quillo
