/*
 * Asks a question answered by buttons the caller names, and returns the index of the one pressed.
 * Each Ask rebuilds the button row, runs the dialog and reads back pressed_, which Press sets
 * before accepting. Keys reach HandleKey both through the filter on every button and through
 * keyPressEvent on the dialog, so the same rule holds wherever the focus is.
 */
#include "mainwin/dialogs/action_window.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "mainwin/dialogs/fit_to_content.h"
#include "platform/after_work.h"
#include "platform/window_helpers.h"

namespace quillo {

namespace {
constexpr QSize kSmallest(748, 89);
}  // namespace

TActionMess::TActionMess(QWidget* parent) : QDialog(parent) {
  setObjectName("ActionMess");
  setWindowTitle("Please Confirm");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setMinimumSize(kSmallest);
  const FramedText text = MakeFramedText(this, QSize(705, 33));
  MessageLabel = text.label;
  TextArea = text.area;
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text.panel);
  // Ask finds the button row as layout item 1, so it must stay second, after the text panel.
  layout->addLayout(new QHBoxLayout);
}

int TActionMess::Ask(const QString& text, const std::vector<QString>& captions, bool large_fonts) {
  // Only keys typed once the question is up answer it.
  OpenAsMessage(this);
  if (large_fonts) ApplyLargeFont(this);
  for (QPushButton* button : Buttons) delete button;
  Buttons.clear();
  auto* row = static_cast<QHBoxLayout*>(layout()->itemAt(1)->layout());
  while (QLayoutItem* item = row->takeAt(0)) delete item;
  // Each button gets a letter of its own, the last (Cancel) first.
  QString taken;
  std::vector<QString> shown(captions.size());
  // Counting down with i-- > 0 visits 2, 1, 0 for three captions and skips the body when there are
  // none, so the unsigned index never wraps.
  for (size_t i = captions.size(); i-- > 0;) shown[i] = WithFreeLetter(captions[i], taken);
  for (size_t i = 0; i < captions.size(); ++i) {
    auto* button = new QPushButton(shown[i], this);
    button->setObjectName(QString("ActionButton%1").arg(i + 1));
    button->setAutoDefault(false);
    button->installEventFilter(this);
    const int index = static_cast<int>(i);
    connect(button, &QPushButton::clicked, this, [this, index] { Press(index); });
    // Stretches go only between buttons, so the first sits at the left edge and the last at the
    // right.
    if (i > 0) row->addStretch();
    row->addWidget(button);
    Buttons.push_back(button);
  }
  pressed_ = -1;
  MessageLabel->setText(text);
  QPushButton* last = Buttons.empty() ? nullptr : Buttons.back();
  if (last) last->setDefault(true);
  FitToContent(this, kSmallest, TextArea);
  if (last) {
    last->setFocus();
    PointAt(last);
  }
  ExecAfterWork(this);
  const int last_index = static_cast<int>(Buttons.size()) - 1;
  // A close with no press answers with the last button; with no captions both values are -1, so -1
  // comes back.
  return pressed_ < 0 ? last_index : pressed_;
}

void TActionMess::Press(int index) {
  pressed_ = index;
  accept();
}

bool TActionMess::HandleKey(QKeyEvent* event) {
  if (Buttons.empty()) return false;
  if (ScrollTextByKey(TextArea, event)) return true;
  const int key = event->key();
  const int last = static_cast<int>(Buttons.size()) - 1;
  if (key == Qt::Key_Escape) {
    Press(last);
    return true;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
    int index = last;
    for (int i = 0; i <= last; ++i)
      if (focusWidget() == Buttons[static_cast<size_t>(i)]) index = i;
    Press(index);
    return true;
  }
  // Alt and a letter reach the buttons' own shortcuts; any other key typed
  // (a word typed ahead, a stray letter) answers nothing.
  if (event->modifiers() & Qt::AltModifier) return false;
  // Tab and Backtab carry text but must still move the focus, so they are passed on; keys with no
  // text, such as the arrows, are passed on too.
  return !event->text().isEmpty() && key != Qt::Key_Tab && key != Qt::Key_Backtab;
}

bool TActionMess::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(event))) return true;
  return QDialog::eventFilter(watched, event);
}

void TActionMess::keyPressEvent(QKeyEvent* event) {
  if (!HandleKey(event)) QDialog::keyPressEvent(event);
}

void TActionMess::mousePressEvent(QMouseEvent*) {
  if (!Buttons.empty()) Press(static_cast<int>(Buttons.size()) - 1);
}

}  // namespace quillo
