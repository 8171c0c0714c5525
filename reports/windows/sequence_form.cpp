/*
 * A small dialog that asks for a listing's sequence: by species, by date or by place. Ask checks
 * the radio for the current value, runs the dialog, and writes the checked radio back only when
 * the dialog is accepted. showEvent puts the focus on the checked radio. A double click on any
 * radio accepts at once through the event filter.
 */
#include "reports/windows/sequence_form.h"

#include <QEvent>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/window_helpers.h"

namespace quillo {

TSequenceForm::TSequenceForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("SequenceForm");
  setWindowTitle("Sequence");
  SequenceGroup = new QGroupBox("Sequence", this);
  SequenceGroup->setObjectName("SequenceGroup");
  SpeciesBtn = new QRadioButton(" &Species", SequenceGroup);
  SpeciesBtn->setObjectName("SpeciesBtn");
  DateBtn = new QRadioButton(" &Date", SequenceGroup);
  DateBtn->setObjectName("DateBtn");
  PlaceBtn = new QRadioButton(" &Place", SequenceGroup);
  PlaceBtn->setObjectName("PlaceBtn");
  SpeciesBtn->setChecked(true);
  auto* group_layout = new QVBoxLayout(SequenceGroup);
  for (QRadioButton* radio : {SpeciesBtn, DateBtn, PlaceBtn}) {
    group_layout->addWidget(radio);
    // The dialog watches each radio for double clicks.
    radio->installEventFilter(this);
  }
  OKBtn = new QPushButton("&OK", this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setToolTip("Accept this sequence");
  OKBtn->setDefault(true);
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(SequenceGroup);
  layout->addWidget(OKBtn, 0, Qt::AlignHCenter);
  setMinimumWidth(180);
}

ListSequenceType TSequenceForm::Checked() const {
  if (DateBtn->isChecked()) return kByDate;
  if (PlaceBtn->isChecked()) return kByPlace;
  // Species is the answer whenever neither of the other radios is checked.
  return kBySpecies;
}

bool TSequenceForm::Ask(ListSequenceType& sequence) {
  (sequence == kByDate ? DateBtn : sequence == kByPlace ? PlaceBtn : SpeciesBtn)->setChecked(true);
  // When the dialog is cancelled, sequence is left as it was.
  if (exec() != QDialog::Accepted) return false;
  sequence = Checked();
  return true;
}

void TSequenceForm::FormActivate() {
  QRadioButton* checked = Checked() == kByDate    ? DateBtn
                          : Checked() == kByPlace ? PlaceBtn
                                                  : SpeciesBtn;
  checked->setFocus();
}

void TSequenceForm::OKBtnClick() {
  accept();
}

void TSequenceForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

bool TSequenceForm::eventFilter(QObject* watched, QEvent* event) {
  // A double click on a sequence takes it at once.
  if (event->type() == QEvent::MouseButtonDblClick) {
    if (auto* radio = qobject_cast<QRadioButton*>(watched)) {
      radio->setChecked(true);
      OKBtnClick();
      // Returning true stops the double click here, after the dialog has accepted.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace quillo
