#include "platform/window_trace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <memory>

namespace quillo {
namespace {

class WindowTrace : public QObject {
 public:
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
    QString text = detail;
    text.replace(QLatin1String("\r\n"), QLatin1String(" | "));
    text.replace(QLatin1Char('\n'), QLatin1String(" | "));
    text.replace(QLatin1Char('\r'), QLatin1String(" | "));
    QByteArray line = QByteArray::number(clock_.elapsed()) + ' ' + kind;
    if (!text.isEmpty()) line += ' ' + text.toUtf8();
    line += '\n';
    // Written at once: the test reads the file while the program runs, and
    // a program that is killed leaves what it saw.
    file_.write(line);
    file_.flush();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show && event->type() != QEvent::Hide) return false;
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!widget->isWindow()) return false;
    const Qt::WindowType type = widget->windowType();
    if (type != Qt::Window && type != Qt::Dialog) return false;
    if (event->type() == QEvent::Show)
      Write("SHOW", TraceName(widget) + ' ' + widget->windowTitle());
    else
      Write("HIDE", TraceName(widget));
    return false;
  }

 private:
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

}  // namespace

void TraceWindowsWhenAsked() {
  if (trace || !qApp) return;
  const QString path = qEnvironmentVariable("QUILLO_WINDOW_TRACE");
  if (path.isEmpty()) return;
  auto made = std::make_unique<WindowTrace>(path);
  if (!made->Open()) return;
  trace = made.release();
}

bool TracingWindows() {
  return trace != nullptr;
}

void TraceWindowEvent(const char* kind, const QString& detail) {
  if (trace) trace->Write(kind, detail);
}

QString TraceName(const QWidget* window) {
  if (!window) return QStringLiteral("-");
  if (!window->objectName().isEmpty()) return window->objectName();
  QString name = QString::fromLatin1(window->metaObject()->className());
  if (const qsizetype colons = name.lastIndexOf(QLatin1String("::")); colons >= 0)
    name = name.mid(colons + 2);
  return name;
}

}  // namespace quillo
