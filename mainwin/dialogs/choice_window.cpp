/*
 * Offers one choice from a caller's list, with two check boxes, and returns the index of the
 * chosen item. Choose rebuilds the radio buttons from the setup on each call and gives each a
 * group id equal to its index, so checkedId is the answer. It then runs the dialog and copies the
 * check boxes' states back into the setup. The event filter on the radio buttons, OK and Cancel
 * turns the arrow keys into a change of the choice.
 */
#include "mainwin/dialogs/choice_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/ui/ui_services.h"
#include "mainwin/dialogs/fit_to_content.h"
#include "platform/after_work.h"
#include "platform/window_helpers.h"

namespace quillo {

namespace {
constexpr QSize kSmallest(296, 366);
}  // namespace

TChoiceForm::TChoiceForm(QWidget* parent) : QDialog(parent) {
  setObjectName("ChoiceForm");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setMinimumSize(kSmallest);
  ChoiceRadio = new QGroupBox(" Select One ", this);
  ChoiceRadio->setObjectName("ChoiceRadio");
  // The group box's own layout receives the radio buttons that Choose adds.
  new QVBoxLayout(ChoiceRadio);
  group_ = new QButtonGroup(this);
  CheckBox = new QCheckBox(this);
  CheckBox->setObjectName("CheckBox");
  CheckBox2 = new QCheckBox(this);
  CheckBox2->setObjectName("CheckBox2");
  auto* hint_panel = MakeTextPanel(this);
  PalmLabel = new QLabel(hint_panel);
  PalmLabel->setObjectName("PalmLabel");
  PalmLabel->setTextFormat(Qt::PlainText);
  (new QVBoxLayout(hint_panel))->addWidget(PalmLabel);
  OKBtn = new QPushButton("  &OK", this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(" &Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  OKBtn->installEventFilter(this);
  CancelBtn->installEventFilter(this);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ChoiceRadio);
  layout->addWidget(CheckBox);
  layout->addWidget(CheckBox2);
  layout->addWidget(hint_panel);
  layout->addLayout(buttons);
}

int TChoiceForm::Choose(ChoiceSetup& setup, bool large_fonts) {
  // A choice the user opened takes the keys typed ahead of it; one that
  // breaks in is chosen only by keys typed once it is up.
  if (setup.asked_for)
    StandOverFront(this);
  else
    OpenAsMessage(this);
  if (large_fonts) ApplyLargeFont(this);
  setWindowTitle(DisplayText(setup.caption));
  PalmLabel->setText(DisplayText(setup.hint));
  // The choices and the boxes are the caller's words: each gets a letter
  // that OK, Cancel and the ones before it left free.
  QString taken;
  for (const QPushButton* button : {OKBtn, CancelBtn})
    taken += QKeySequence::mnemonic(button->text()).toString().right(1).toUpper();
  for (QRadioButton* radio : radios_) delete radio;
  radios_.clear();
  for (size_t i = 0; i < setup.items.size(); ++i) {
    auto* radio = new QRadioButton(WithFreeLetter(DisplayText(setup.items[i]), taken), ChoiceRadio);
    radio->setObjectName(QString("ChoiceItem%1").arg(i + 1));
    ChoiceRadio->layout()->addWidget(radio);
    // Ids match the position in radios_, which eventFilter relies on to step from one item to the
    // next.
    group_->addButton(radio, static_cast<int>(i));
    radio->installEventFilter(this);
    radios_.push_back(radio);
  }
  auto box_caption = [&taken](const std::string& caption, bool enabled) {
    // A disabled box gets no letter, so it uses none up for the box after it.
    return enabled ? WithFreeLetter(DisplayText(caption), taken) : DisplayText(caption);
  };
  CheckBox->setText(box_caption(setup.check1_caption, setup.check1_enabled));
  CheckBox->setEnabled(setup.check1_enabled);
  CheckBox->setChecked(setup.check1_checked);
  CheckBox2->setText(box_caption(setup.check2_caption, setup.check2_enabled));
  CheckBox2->setEnabled(setup.check2_enabled);
  CheckBox2->setChecked(setup.check2_checked);
  // An out-of-range selected leaves every new button unchecked, and OK then returns -1, as Cancel
  // does.
  if (setup.selected >= 0 && setup.selected < static_cast<int>(radios_.size()))
    radios_[setup.selected]->setChecked(true);
  OKBtn->setFocus();
  FitToContent(this, kSmallest);
  bool accepted = ExecAfterWork(this) == QDialog::Accepted;
  // The boxes' states are written back whether OK or Cancel closed the window.
  setup.check1_checked = CheckBox->isChecked();
  setup.check2_checked = CheckBox2->isChecked();
  return accepted ? group_->checkedId() : -1;
}

bool TChoiceForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || radios_.empty())
    return QDialog::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  auto* radio = qobject_cast<QRadioButton*>(watched);
  const bool on_radio = radio != nullptr;
  int step = 0;
  // Left and Right count only on a radio button, so on OK and Cancel they keep their usual effect.
  if (key == Qt::Key_Up || (on_radio && key == Qt::Key_Left)) step = -1;
  if (key == Qt::Key_Down || (on_radio && key == Qt::Key_Right)) step = 1;
  if (step == 0) return QDialog::eventFilter(watched, event);
  // The arrows move the choice itself, not only the focus: from a radio
  // button to its neighbour, from OK or Cancel to the neighbour of the
  // chosen one.
  const auto focused = on_radio ? std::find(radios_.begin(), radios_.end(), radio) : radios_.end();
  const int from =
      focused != radios_.end() ? static_cast<int>(focused - radios_.begin()) : group_->checkedId();
  const int last = static_cast<int>(radios_.size()) - 1;
  // With nothing chosen, Down picks the first item and Up the last; otherwise the step stops at
  // the ends: with three items, Down from index 2 gives clamp(3, 0, 2) = 2.
  const int to = from < 0 ? (step > 0 ? 0 : last) : std::clamp(from + step, 0, last);
  radios_[static_cast<size_t>(to)]->setChecked(true);
  radios_[static_cast<size_t>(to)]->setFocus(step > 0 ? Qt::TabFocusReason
                                                      : Qt::BacktabFocusReason);
  // The key is consumed here, so the default arrow handling does not move the focus a second time.
  return true;
}

}  // namespace quillo
