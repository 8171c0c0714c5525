#pragma once
#include <QDialog>

class QLabel;
class QPushButton;
class QScrollArea;

namespace quillo {

// "Message": one text and an OK button. Closes on OK, Enter, Esc, any key
// typed on the button, or a click anywhere on the text or the background. A
// text taller than the screen scrolls (Page Up and Page Down too).
class TQloMess : public QDialog {
  Q_OBJECT
 public:
  explicit TQloMess(QWidget* parent = nullptr);
  void Show(const QString& text, bool large_fonts);

  QLabel* MessageLabel;
  QScrollArea* TextArea;
  QPushButton* MessOKBtn;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace quillo
