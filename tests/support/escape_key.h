#pragma once
// Escape in a dialog, against the button it stands for: each is pressed on
// a fresh window shown modally as the program shows it, and what followed is
// noted, so a table of dialogs can check that Escape does what Cancel (or
// Quit, or Close) does and never what the default button does.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/scripted_ui.h"

namespace quillo::test {

struct DialogClosing {
  bool shown = false;
  bool active = false;              // it had the keyboard when the key came
  bool closed = false;              // hidden at once by the key or the click
  int result = -1;                  // QDialog::result() afterwards
  std::string answer;               // what the dialog's own call answered, if any
  int default_presses = 0;          // clicks of the default button
  std::string default_button;       // its objectName
  std::vector<std::string> said;    // messages, questions and busy windows, in order
  std::vector<std::string> others;  // modal windows that came up on top of it
};

// Makes one dialog; `run` shows it modally and answers what its caller
// would read (empty: exec(), answering nothing).
struct DialogUnderTest {
  std::unique_ptr<QDialog> owned;
  QDialog* dialog = nullptr;
  std::function<std::string(QDialog&)> run;
};

// Shows the dialog and, once it is up and active and its `button` (when
// named) can be pressed, presses Escape on the widget with the focus
// (`by_escape`), closes it as its close box would (`by_close_box`) or clicks
// `button`.
inline DialogClosing CloseDialog(DialogUnderTest made, ScriptedUi& ui, const std::string& button,
                                 bool by_escape, bool by_close_box = false) {
  DialogClosing out;
  QDialog* dialog = made.dialog ? made.dialog : made.owned.get();
  ui.shown.clear();
  ui.busy_history.clear();
  bool acted = false;
  bool settled = false;
  bool busy = false;
  auto* named = button.empty()
                    ? nullptr
                    : dialog->findChild<QAbstractButton*>(QString::fromStdString(button));
  QTimer timer;
  timer.setInterval(5);
  // Never waits inside: the dialog may be running its own start-up work
  // (and the event loop with it) when the timer fires. Windows it opens are
  // noted and closed, even while it works on the key or the click.
  QObject::connect(&timer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    if (modal == dialog && busy) return;  // the dialog at work on the key or click
    if (modal != dialog || acted) {
      // A window the dialog opened (or one opened after it closed).
      out.others.push_back(modal->metaObject()->className());
      if (auto* other = qobject_cast<QDialog*>(modal))
        other->done(QDialog::Rejected);
      else
        modal->close();
      return;
    }
    if (!dialog->isActiveWindow()) {
      dialog->activateWindow();
      return;
    }
    if (named && !named->isEnabled()) return;
    if (!settled) {  // one more turn for what the dialog does once it is up
      settled = true;
      return;
    }
    busy = true;
    acted = true;
    out.shown = true;
    out.active = dialog->isActiveWindow();
    for (QPushButton* candidate : dialog->findChildren<QPushButton*>()) {
      if (!candidate->isDefault()) continue;
      out.default_button = candidate->objectName().toStdString();
      QObject::connect(candidate, &QAbstractButton::clicked, [&out] { ++out.default_presses; });
    }
    if (by_close_box) {
      dialog->close();
    } else if (by_escape) {
      QWidget* target = QApplication::focusWidget();
      if (!target || target->window() != dialog) target = dialog;
      QTest::keyClick(target, Qt::Key_Escape);
    } else if (named) {
      QTest::mouseClick(named, Qt::LeftButton);
    }
    out.closed = !dialog->isVisible();
    if (!out.closed) dialog->done(-2);  // left open: ended here, noted as such
    busy = false;
  });
  timer.start();
  if (made.run) {
    out.answer = made.run(*dialog);
  } else {
    dialog->exec();
  }
  QApplication::processEvents();  // whatever was queued for the closed window
  timer.stop();
  out.result = dialog->result();
  for (const auto& shown : ui.shown) out.said.push_back(shown.kind + ": " + shown.text);
  for (bool on : ui.busy_history) out.said.push_back(on ? "busy on" : "busy off");
  return out;
}

}  // namespace quillo::test
