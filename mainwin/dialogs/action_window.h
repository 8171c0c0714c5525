#pragma once
#include <QDialog>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;

namespace quillo {

// "Please Confirm" with buttons named for what each does, asked before work
// that a stray key must not start. The last button starts nothing: it has
// the focus and is the default, Esc presses it, and so does a click on the
// background. Another button is pressed only by a click, by Alt and its
// letter, or by Enter or Space once the user has moved the focus to it
// (Tab, arrows); other keys typed answer nothing. A text taller than the
// screen scrolls (Page Up and Page Down too).
class TActionMess : public QDialog {
  Q_OBJECT
 public:
  explicit TActionMess(QWidget* parent = nullptr);
  // The index of the button pressed, from 0.
  int Ask(const QString& text, const std::vector<QString>& captions, bool large_fonts);

  QLabel* MessageLabel;
  QScrollArea* TextArea;
  // ActionButton1, ActionButton2, ... in the order given.
  std::vector<QPushButton*> Buttons;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  bool HandleKey(QKeyEvent* event);
  void Press(int index);
  int pressed_ = -1;
};

}  // namespace quillo
