#include "platform/typed_letters.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include "platform/typed_path.h"

namespace quillo {
namespace {

// What a widget that finds rows by letters answers the input method. It
// shows no text being composed, so nothing is to be predicted or
// capitalized for it.
QVariant Answer(QWidget* widget, Qt::InputMethodQuery query) {
  switch (query) {
    case Qt::ImEnabled:
      return true;
    case Qt::ImHints:
      return int(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    default:
      return widget->inputMethodQuery(query);
  }
}

// The key a letter's key press carries: Qt names a character's key by its
// capital.
int KeyOf(char32_t character) {
  return static_cast<int>(QChar::toUpper(character));
}

// `text`, the letters the input method made, as the key presses (and
// releases) of those letters, to `widget`. A capital comes with Shift, as
// typed. Any of them may close the widget's window.
void TypeLetters(QWidget* widget, const QString& text) {
  const QPointer<QWidget> to(widget);
  for (const char32_t character : text.toUcs4()) {
    if (!to) return;
    const QString letter = QString::fromUcs4(&character, 1);
    const Qt::KeyboardModifiers modifiers =
        QChar::isUpper(character) ? Qt::ShiftModifier : Qt::NoModifier;
    QKeyEvent press(QEvent::KeyPress, KeyOf(character), modifiers, letter);
    QCoreApplication::sendEvent(to, &press);
    if (!to) return;
    QKeyEvent release(QEvent::KeyRelease, KeyOf(character), modifiers, letter);
    QCoreApplication::sendEvent(to, &release);
  }
}

class LetterFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::InputMethodQuery && type != QEvent::InputMethod) return false;
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!FindsRowsByLetters(widget) || !widget->isEnabled()) return false;
    if (type == QEvent::InputMethodQuery) {
      // A view whose current row is edited in place answers itself.
      if (widget->testAttribute(Qt::WA_InputMethodEnabled)) return false;
      auto* query = static_cast<QInputMethodQueryEvent*>(event);
      for (int bit = 0; bit < 32; ++bit) {
        const auto asked = static_cast<Qt::InputMethodQuery>(query->queries().toInt() & (1 << bit));
        if (asked) query->setValue(asked, Answer(widget, asked));
      }
      query->accept();
      return true;
    }
    // Only letters made whole; what is still being composed, or replaces
    // text, is the view's own business (an editor it opens shows it).
    auto* input = static_cast<QInputMethodEvent*>(event);
    if (input->commitString().isEmpty() || !input->preeditString().isEmpty() ||
        input->replacementLength() != 0)
      return false;
    TypeLetters(widget, input->commitString());
    input->accept();
    return true;
  }
};

}  // namespace

bool FindsRowsByLetters(const QWidget* widget) {
  if (auto* view = qobject_cast<const QAbstractItemView*>(widget)) return !FieldOfNameList(view);
  if (auto* combo = qobject_cast<const QComboBox*>(widget)) return !combo->isEditable();
  return false;
}

void LettersReachLists() {
  static QPointer<LetterFilter> filter;
  if (filter || !qApp) return;
  filter = new LetterFilter(qApp);
  qApp->installEventFilter(filter);
}

}  // namespace quillo
