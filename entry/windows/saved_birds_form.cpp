/*
 * Lets the user look at, delete from, or choose from the saved-species slots of a SavedSpeciesList
 * that Prepare attaches. The grid has one row per slot and always shows all of them. Double-click,
 * Enter in the grid, and OK in select mode all ask ActivateSavedRow what the current row means;
 * only kChoose stores the row in chosen_row and accepts. QtSavedSpeciesWindow keeps one form,
 * prepares it on each call and returns chosen_row, which is -1 when nothing was chosen.
 */
#include "entry/windows/saved_birds_form.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/window_helpers.h"

namespace quillo {

TSavSpecForm::TSavSpecForm(UiServices& ui, QWidget* parent) : QDialog(parent), ui_(ui) {
  setObjectName("SavSpecForm");
  setWindowTitle("Saved Species");
  // One row per saved slot and a single column of names.
  SavGrid = new QTableWidget(kSavedSpeciesCount, 1, this);
  SavGrid->setObjectName("SavGrid");
  SavGrid->horizontalHeader()->hide();
  SavGrid->verticalHeader()->hide();
  SavGrid->horizontalHeader()->setStretchLastSection(true);
  SavGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  SavGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  SavGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SavGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  SavGrid->installEventFilter(this);
  const int row_height = SavGrid->verticalHeader()->defaultSectionSize();
  // The height fits every row plus the frame exactly, and the scroll bars are off, so all slots
  // show at once.
  SavGrid->setFixedHeight(row_height * kSavedSpeciesCount + 2 * SavGrid->frameWidth());
  // The minimum width is that of 36 'n' characters in the grid's font.
  SavGrid->setMinimumWidth(SavGrid->fontMetrics().horizontalAdvance(QString(36, 'n')));
  OKBtn = new QPushButton(" &OK", this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("&Done", this);
  CancelBtn->setObjectName("CancelBtn");
  CancelBtn->setAutoDefault(false);
  DeleteBtn = new QPushButton("De&lete", this);
  DeleteBtn->setObjectName("DeleteBtn");
  DeleteBtn->setAutoDefault(false);
  if (ui_.LargeFonts) ApplyLargeFont(this);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(SavGrid);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(DeleteBtn);
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(SavGrid, &QTableWidget::cellDoubleClicked, this, [this] { SavGridDblClick(); });
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
}

void TSavSpecForm::Prepare(SavedSpeciesList& list, bool select_mode) {
  list_ = &list;
  select_mode_ = select_mode;
  // Reset so a choice from an earlier showing cannot come back from this one.
  chosen_row = -1;
  FillGrid();
  // Each showing starts on the first slot.
  SavGrid->setCurrentCell(0, 0);
}

void TSavSpecForm::FillGrid() {
  for (int row = 0; row < kSavedSpeciesCount; ++row) {
    const SavedSpeciesEntry& entry = list_->Entry(row);
    // A species number of 0 marks an empty slot, which shows as a blank row.
    const QString text = entry.species_number ? ShownField(entry.english_name) : QString();
    // Items are made on the first fill and only have their text replaced after that.
    if (QTableWidgetItem* item = SavGrid->item(row, 0)) {
      item->setText(text);
    } else {
      SavGrid->setItem(row, 0, new QTableWidgetItem(text));
    }
  }
}

void TSavSpecForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The zero-delay timer puts the focus on the grid after the show has finished being handled.
  QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TSavSpecForm::FormActivate() {
  SavGrid->setFocus();
}

void TSavSpecForm::SavGridDblClick() {
  const int row = SavGrid->currentRow();
  switch (ActivateSavedRow(*list_, row, select_mode_)) {
    case SavedRowAction::kChoose:
      chosen_row = row;
      accept();
      break;
    case SavedRowAction::kNoReason:
      ui_.ShowMess(kNoReasonToSelect);
      break;
    case SavedRowAction::kNothing:
      break;
  }
}

void TSavSpecForm::OKBtnClick() {
  if (select_mode_) {
    // In select mode OK chooses the current row, as a double-click does; otherwise it closes, as
    // Done does.
    SavGridDblClick();
  } else {
    CancelBtnClick();
  }
}

void TSavSpecForm::CancelBtnClick() {
  // A cancel always leaves chosen_row at -1.
  chosen_row = -1;
  reject();
}

void TSavSpecForm::DeleteBtnClick() {
  list_->Delete(SavGrid->currentRow());
  // The grid is refilled from the list, so rows after the deleted slot show whatever the list now
  // holds.
  FillGrid();
}

bool TSavSpecForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == SavGrid && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      SavGridDblClick();
      // Returning true stops Enter here, so it does not also press the default OK button.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

QtSavedSpeciesWindow::~QtSavedSpeciesWindow() {
  // The form is made without a parent, so this owner deletes it.
  delete form_;
}

int QtSavedSpeciesWindow::Show(SavedSpeciesList& list, bool select_mode) {
  // Made on the first call and reused after, with Prepare resetting it each time.
  if (!form_) form_ = new TSavSpecForm(ui_);
  form_->Prepare(list, select_mode);
  PointAt(form_->OKBtn);
  form_->exec();
  return form_->chosen_row;
}

void QtSavedSpeciesWindow::ShowSavedSpecies(SavedSpeciesList& list) {
  // The chosen row is not used when the list is only being shown.
  Show(list, false);
}

int QtSavedSpeciesWindow::SelectSavedSpecies(SavedSpeciesList& list) {
  return Show(list, true);
}

}  // namespace quillo
