/*
 * Builds and runs the modal one-line name entry window. NameEntrySetupFor(mode) fixes its caption,
 * prompt, length limit, allowed letters and tilde button, and CheckNameEntry judges the text at
 * OK. OK applies that check and then an optional rule from SetRule; only when both pass is the
 * checked text kept in result_ and the window accepted. Cancel and Esc both go through
 * PlaceCancelBtnClick. QtNameEntry runs one window per call and returns its Result() after exec
 * ends.
 */
#include "entry/windows/name_form.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/text/cp1252.h"
#include "core/ui/ui_services.h"
#include "platform/text_gate.h"
#include "platform/window_helpers.h"

namespace quillo {

TNameForm::TNameForm(UiServices& ui, uint8_t mode, const std::string& initial_text, QWidget* parent)
    : QDialog(parent), ui_(ui), mode_(mode), setup_(NameEntrySetupFor(mode)) {
  setObjectName("NameForm");
  setWindowTitle(DisplayText(setup_.caption));
  resize(340, mode == kFindBirdEntry ? 250 : 210);
  NameEnterLabel = new QLabel(this);
  NameEnterLabel->setObjectName("NameEnterLabel");
  PlaceEdit = new QLineEdit(this);
  PlaceEdit->setObjectName("PlaceEdit");
  // The edit's own limit stops typing and pasting past setup_.max_length before any check runs.
  PlaceEdit->setMaxLength(setup_.max_length);
  SetTextGateRule(PlaceEdit, setup_.letters, setup_.use);
  if (!setup_.allowed.isEmpty()) SetTextGateAllowed(PlaceEdit, setup_.allowed, setup_.allowed_in);
  // A name pasted from a page or a mail comes without what surrounds it there.
  SetTextGatePastedName(PlaceEdit);
  // The filter lets eventFilter select the whole text each time the edit gains focus.
  PlaceEdit->installEventFilter(this);
  PlaceEnterOKBtn = new QPushButton("&OK", this);
  PlaceEnterOKBtn->setObjectName("PlaceEnterOKBtn");
  PlaceEnterOKBtn->setToolTip("Accept this entry");
  PlaceEnterOKBtn->setDefault(true);
  PlaceCancelBtn = new QPushButton("&Cancel", this);
  PlaceCancelBtn->setObjectName("PlaceCancelBtn");
  PlaceCancelBtn->setToolTip("Cancel this operation");
  LowNTildeBtn = new QPushButton(FromCp1252("\xF1"), this);
  LowNTildeBtn->setObjectName("LowNTildeBtn");
  LowNTildeBtn->setFixedWidth(32);
  // Without focus, a click on this button leaves focus and the caret in the edit.
  LowNTildeBtn->setFocusPolicy(Qt::NoFocus);
  connect(PlaceEnterOKBtn, &QPushButton::clicked, this, [this] { PlaceEnterOKBtnClick(); });
  connect(PlaceCancelBtn, &QPushButton::clicked, this, [this] { PlaceCancelBtnClick(); });
  connect(LowNTildeBtn, &QPushButton::clicked, this, [this] { LowNTildeBtnClick(); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(NameEnterLabel, 1);
  auto* edit_row = new QHBoxLayout;
  edit_row->addWidget(PlaceEdit, 1);
  edit_row->addWidget(LowNTildeBtn);
  layout->addLayout(edit_row);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(PlaceEnterOKBtn);
  buttons->addWidget(PlaceCancelBtn);
  buttons->addStretch();
  layout->addLayout(buttons);
  setTabOrder(PlaceEdit, PlaceEnterOKBtn);
  setTabOrder(PlaceEnterOKBtn, PlaceCancelBtn);

  // When the setup clears the initial text, the edit starts empty; otherwise the initial text is
  // shown selected, so the first letter typed replaces it.
  PlaceEdit->setText(setup_.clear_initial_text ? QString() : FromCp1252(initial_text));
  PlaceEdit->selectAll();
  FormActivate();
}

void TNameForm::FormActivate() {
  if (ui_.LargeFonts) ApplyLargeFont(this);
  LowNTildeBtn->setVisible(setup_.tilde_button);
  NameEnterLabel->setText(DisplayText(setup_.prompt));
  NameEnterLabel->setAlignment(setup_.prompt_left_aligned ? Qt::AlignLeft | Qt::AlignVCenter
                                                          : Qt::AlignCenter);
  if (setup_.prompt_left_aligned) {
    // The help lines line up their "=" signs only in a fixed-width font.
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    NameEnterLabel->setFont(fixed);
  }
  PlaceEdit->setFocus();
}

void TNameForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  PlaceEdit->setFocus();
  PointAt(PlaceEnterOKBtn);
}

void TNameForm::PlaceEnterOKBtnClick() {
  // result_ later takes check.text, which is the checked form of the entry and need not be the
  // exact text shown.
  const NameEntryCheck check = CheckNameEntry(mode_, PlaceEdit->text());
  if (!check.passed) {
    // The text stays for the user to mend.
    if (check.notice.isEmpty()) {
      ui_.ShowMess(check.message);
    } else {
      ShowTextGateNotice(PlaceEdit, check.notice);
    }
    PlaceEdit->setFocus();
    return;
  }
  // rule_ is empty unless SetRule was called, so GetNameEntry skips this step.
  if (rule_) {
    // A non-empty string from the rule is the refusal to show; the text is selected so retyping
    // replaces it.
    if (const std::string refusal = rule_(check.text); !refusal.empty()) {
      ui_.ShowMess(refusal);
      PlaceEdit->setFocus();
      PlaceEdit->selectAll();
      return;
    }
  }
  result_ = check.text;
  accept();
}

void TNameForm::PlaceCancelBtnClick() {
  // After Cancel or Esc, Result() is CancelledNameEntry(mode), never the text typed.
  PlaceEdit->setText(FromCp1252(CancelledNameEntry(mode_)));
  result_ = CancelledNameEntry(mode_);
  // The base reject is called directly because this class's reject() calls this method and would
  // recurse.
  QDialog::reject();
}

void TNameForm::LowNTildeBtnClick() {
  // The limit is passed on, so the button cannot push the text past max_length.
  PlaceEdit->setText(AppendLowNTilde(PlaceEdit->text(), setup_.max_length));
  // The flag is never set back to true, so from now on a focus change no longer selects the text
  // and the next letter cannot replace it.
  select_all_on_focus_ = false;
  PlaceEdit->setFocus();
  PlaceEdit->deselect();
  PlaceEdit->end(false);
}

bool TNameForm::eventFilter(QObject* watched, QEvent* event) {
  // The text is captured at the moment focus arrives, for comparison when the timer fires.
  if (watched == PlaceEdit && event->type() == QEvent::FocusIn && select_all_on_focus_) {
    // After the focus change is done, or the click that gave it deselects;
    // never over letters typed meanwhile, which the next letter would replace.
    const QString shown = PlaceEdit->text();
    // A zero-delay timer runs after the pending events. With the edit as context, the call is
    // dropped if the edit is destroyed first.
    QTimer::singleShot(0, PlaceEdit, [this, shown] {
      if (select_all_on_focus_ && PlaceEdit->text() == shown) PlaceEdit->selectAll();
    });
  }
  return QDialog::eventFilter(watched, event);
}

std::string QtNameEntry::GetNameEntry(const std::string& initial_text, uint8_t mode) {
  // exec blocks until the window closes, so Result() is read only after OK, Cancel or Esc.
  TNameForm form(ui_, mode, initial_text, parent_);
  form.exec();
  return form.Result();
}

std::string QtNameEntry::GetCheckedNameEntry(const std::string& initial_text, uint8_t mode,
                                             const NameEntryRule& rule) {
  TNameForm form(ui_, mode, initial_text, parent_);
  form.SetRule(rule);
  form.exec();
  return form.Result();
}

}  // namespace quillo
