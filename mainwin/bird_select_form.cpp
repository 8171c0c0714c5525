/*
 * Shows the names sharing a band code as a modal list with the first row current, and records how
 * it closed. Select, Enter or a double-click on a non-blank row sets PickDone and Picked. Cancel,
 * Escape or the close box goes through reject and sets PickCancelled. QtSpeciesPicker runs the
 * dialog and turns those flags into the row index, kCancelled or kClosed.
 */
#include "mainwin/bird_select_form.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/window_helpers.h"

namespace quillo {

TSpeciesSelectForm::TSpeciesSelectForm(const std::vector<std::string>& names, bool large_fonts,
                                       QWidget* parent, const std::string& note)
    : QDialog(parent) {
  setObjectName("SpeciesSelectForm");
  setWindowTitle("Species Selection");
  if (large_fonts) ApplyLargeFont(this);
  resize(320, 240);
  Label1 = new QLabel("Select the Bird to Go To", this);
  SpecList = new QListWidget(this);
  SpecList->setObjectName("SpecList");
  SpecList->setToolTip("Highlight the desired species & press Enter");
  // Rows are added in the order of `names`, so a row number is also an index into `names`.
  for (const std::string& name : names) SpecList->addItem(DisplayText(name));
  SpecList->setCurrentRow(0);
  // The filter catches Enter in the list itself, so it selects the highlighted species.
  SpecList->installEventFilter(this);
  SelectBtn = new QPushButton("&Select", this);
  SelectBtn->setObjectName("SelectBtn");
  SelectBtn->setToolTip("Select the highlighted species");
  SelectBtn->setDefault(true);
  CancelBtn = new QPushButton("&Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  CancelBtn->setToolTip("Cancel the band search");
  connect(SelectBtn, &QPushButton::clicked, this, [this] { SelectBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  connect(SpecList, &QListWidget::itemDoubleClicked, this, [this] { SelectBtnClick(); });
  auto* layout = new QVBoxLayout(this);
  // The note label goes above the prompt, and only when there is a note.
  if (!note.empty()) {
    NoteLabel = new QLabel(DisplayText(note), this);
    NoteLabel->setObjectName("NoteLabel");
    NoteLabel->setWordWrap(true);
    layout->addWidget(NoteLabel);
  }
  layout->addWidget(Label1);
  layout->addWidget(SpecList, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(SelectBtn);
  buttons->addWidget(CancelBtn);
  layout->addLayout(buttons);
  SpecList->setFocus();
}

void TSpeciesSelectForm::SelectBtnClick() {
  QListWidgetItem* item = SpecList->currentItem();
  // A blank row is no choice; the dialog stays open.
  if (!item || item->text().trimmed().isEmpty()) return;
  PickDone = true;
  Picked = SpecList->currentRow();
  accept();
}

void TSpeciesSelectForm::CancelBtnClick() {
  reject();
}

void TSpeciesSelectForm::reject() {
  // The flag is set before the dialog closes, so the picker can tell any cancel from a pick.
  PickCancelled = true;
  QDialog::reject();
}

bool TSpeciesSelectForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == SpecList && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      SelectBtnClick();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

int QtSpeciesPicker::PickSpecies(const std::vector<std::string>& names, const std::string& note) {
  TSpeciesSelectForm form(names, large_fonts_, parent_, note);
  form.exec();
  // The caller checks that the returned row is within range of its names.
  if (form.PickDone) return form.Picked;
  return form.PickCancelled ? kCancelled : kClosed;
}

}  // namespace quillo
