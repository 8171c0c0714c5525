/*
 * Records what the user sees change into the file named by QUILLO_WINDOW_TRACE, through one
 * WindowTrace object that TraceWindowsWhenAsked creates only when that file opens. The object
 * filters every application event to log top-level windows and dialogs as they show or hide, and
 * it logs each change of the focus window. The free functions write through the shared `trace`
 * pointer and do nothing while it is null. NoticeWatcher delays a notice's trace to the event
 * loop, so that the layout has placed the notice first.
 */
#include "platform/window_trace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <memory>

#include "platform/text_gate.h"

namespace quillo {
namespace {

QString Place(const QWidget* widget, const QWidget* window);
QString Places(const QWidget* window);

class WindowTrace : public QObject {
 public:
  // The trace is a child of qApp, so the application owns and deletes it. When the file cannot
  // open, no filter or connection is installed, and Open() reports false.
  explicit WindowTrace(const QString& path) : QObject(qApp), file_(path) {
    clock_.start();
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
      Write("FOCUS", focus ? NameOfWindow(focus) : QStringLiteral("-"));
    });
  }

  bool Open() const { return file_.isOpen(); }

  void Write(const char* kind, const QString& detail) {
    if (!file_.isOpen()) return;
    // Line breaks become " | " so that each entry stays on one line. "\r\n" is replaced first, so
    // "a\r\nb" gives "a | b" and not two separators.
    QString text = detail;
    text.replace(QLatin1String("\r\n"), QLatin1String(" | "));
    text.replace(QLatin1Char('\n'), QLatin1String(" | "));
    text.replace(QLatin1Char('\r'), QLatin1String(" | "));
    // Each line starts with the milliseconds since construction. An empty detail leaves just "<ms>
    // <KIND>".
    QByteArray line = QByteArray::number(clock_.elapsed()) + ' ' + kind;
    if (!text.isEmpty()) line += ' ' + text.toUtf8();
    line += '\n';
    // Written at once: the test reads the file while the program runs, and
    // a program that is killed leaves what it saw.
    file_.write(line);
    file_.flush();
  }

  // Always returns false, so every event still reaches its widget. Only top-level widgets of type
  // Window or Dialog are logged; popups and tool tips have other window types and pass unlogged.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show && event->type() != QEvent::Hide) return false;
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!widget->isWindow()) return false;
    const Qt::WindowType type = widget->windowType();
    if (type != Qt::Window && type != Qt::Dialog) return false;
    // On show, the lines come in the order SHOW, then BUTTONS, then PLACES.
    if (event->type() == QEvent::Show) {
      Write("SHOW", TraceName(widget) + ' ' + widget->windowTitle());
      WriteButtons(widget);
      Write("PLACES", Places(widget));
    } else {
      Write("HIDE", TraceName(widget));
    }
    return false;
  }

  // Where the window's buttons stand as it shows, for a test that clicks
  // where the user saw one.
  void WriteButtons(const QWidget* window) {
    QString detail = TraceName(window);
    for (const QPushButton* button : window->findChildren<QPushButton*>()) {
      // Unnamed buttons and buttons in nested windows are skipped. Visibility is judged relative
      // to the window, because the window may not yet count as visible while its Show event is
      // handled.
      if (button->objectName().isEmpty() || button->window() != window ||
          !button->isVisibleTo(window))
        continue;
      detail += ' ' + button->objectName() + '=' + Place(button, window);
    }
    Write("BUTTONS", detail);
  }

 private:
  // Maps a QWindow to the widget that owns it, so FOCUS lines use the same names as SHOW lines.
  // When no widget matches, it falls back to the QWindow's object name, or "?".
  static QString NameOfWindow(const QWindow* window) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget* widget : windows)
      if (widget->windowHandle() == window) return TraceName(widget);
    return window->objectName().isEmpty() ? QStringLiteral("?") : window->objectName();
  }

  QFile file_;
  QElapsedTimer clock_;
};

WindowTrace* trace = nullptr;

// Gives "x,y,w,h" with the position relative to the window's top-left corner, for example
// "12,40,80,24".
QString Place(const QWidget* widget, const QWidget* window) {
  const QPoint at = widget->mapTo(window, QPoint(0, 0));
  return QStringLiteral("%1,%2,%3,%4")
      .arg(at.x())
      .arg(at.y())
      .arg(widget->width())
      .arg(widget->height());
}

// The window's size, and where each of its named buttons and text fields
// stands in it.
QString Places(const QWidget* window) {
  QString detail = TraceName(window) + ' ' + QString::number(window->width()) + 'x' +
                   QString::number(window->height());
  for (const QWidget* widget : window->findChildren<QWidget*>()) {
    const bool control =
        qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
        qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget);
    if (!control || widget->objectName().isEmpty() || widget->window() != window ||
        !widget->isVisibleTo(window))
      continue;
    detail += ' ' + widget->objectName() + '=' + Place(widget, window);
  }
  return detail;
}

}  // namespace

void TraceWindowsWhenAsked() {
  // A second call returns here. Without an application there is nothing to filter.
  if (trace || !qApp) return;
  const QString path = qEnvironmentVariable("QUILLO_WINDOW_TRACE");
  if (path.isEmpty()) return;
  auto made = std::make_unique<WindowTrace>(path);
  // When the open fails, unique_ptr deletes the object and `trace` stays null, so a later call
  // tries again.
  if (!made->Open()) return;
  trace = made.release();
}

bool TracingWindows() {
  return trace != nullptr;
}

void TraceWindowEvent(const char* kind, const QString& detail) {
  if (trace) trace->Write(kind, detail);
}

void TraceNotice(const QWidget* notice) {
  if (!trace || !notice) return;
  const QWidget* window = notice->window();
  const QRect at(notice->mapTo(window, QPoint(0, 0)), notice->size());
  QStringList covered;
  for (const QWidget* widget : ControlsUnder(notice))
    covered << (widget->objectName().isEmpty() ? TraceName(widget) : widget->objectName());
  // The notice is inside only when its whole rectangle lies within the window. A notice that
  // reaches past an edge is marked " outside".
  const bool inside = window->rect().contains(at);
  const auto* label = qobject_cast<const QLabel*>(notice);
  trace->Write("NOTICE", TraceName(window) + ' ' + Place(notice, window) + " in " +
                             QString::number(window->width()) + 'x' +
                             QString::number(window->height()) + " covers " +
                             (covered.isEmpty() ? QStringLiteral("nothing") : covered.join(',')) +
                             (inside ? QString() : QStringLiteral(" outside")) + " | " +
                             (label ? label->text() : QString()));
  TracePlaces(window);
}

void TracePlaces(const QWidget* window) {
  if (trace && window) trace->Write("PLACES", Places(window));
}

namespace {

class NoticeWatcher : public QObject {
 public:
  // The watcher is a child of the notice, so it dies with it, and `notice_` never outlives its
  // widget. The window is watched too, unless the notice is itself the window.
  explicit NoticeWatcher(QWidget* notice) : QObject(notice), notice_(notice) {
    notice->installEventFilter(this);
    if (QWidget* window = notice->window(); window != notice) window->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    const bool notice_moved = watched == notice_ && (type == QEvent::Show || type == QEvent::Move ||
                                                     type == QEvent::Resize);
    const bool window_resized = watched != notice_ && type == QEvent::Resize;
    // `pending_` joins a burst such as Move plus Resize into one trace. The zero-delay timer runs
    // after the pending events, once the layout has placed the notice, and it skips a notice that
    // is hidden by then.
    if ((notice_moved || window_resized) && !pending_) {
      pending_ = true;
      QTimer::singleShot(0, this, [this] {
        pending_ = false;
        if (notice_->isVisible()) TraceNotice(notice_);
      });
    }
    return false;
  }

 private:
  QWidget* notice_;
  bool pending_ = false;
};

}  // namespace

void TraceNoticeAsItMoves(QWidget* notice) {
  if (trace && notice) new NoticeWatcher(notice);
}

QString TraceName(const QWidget* window) {
  if (!window) return QStringLiteral("-");
  if (!window->objectName().isEmpty()) return window->objectName();
  QString name = QString::fromLatin1(window->metaObject()->className());
  // Drops any namespace prefix from the class name, so "ns::Foo" becomes "Foo".
  if (const qsizetype colons = name.lastIndexOf(QLatin1String("::")); colons >= 0)
    name = name.mid(colons + 2);
  return name;
}

}  // namespace quillo
