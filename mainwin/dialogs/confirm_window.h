#pragma once
#include <QDialog>

#include "core/ui/ui_services.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace quillo {

// "Please Confirm": a Yes/No question. Y answers Yes and N or Esc answers No
// whichever button has the focus; Enter and Space answer with the focused
// button; other keys typed answer nothing; a click on the background answers
// No. Asked with Cancel, a third button leaves the question unanswered: C,
// Esc and a click on the background press it, N still answers No. A text
// taller than the screen scrolls (Page Up and Page Down too).
class TConfirmMess : public QDialog {
  Q_OBJECT
 public:
  explicit TConfirmMess(QWidget* parent = nullptr);
  bool Ask(const QString& text, bool no_is_default, bool large_fonts);
  YesNoCancel AskWithCancel(const QString& text, bool large_fonts);

  QLabel* MessageLabel;
  QScrollArea* TextArea;
  QPushButton* YesButton;
  QPushButton* NoButton;
  QPushButton* CancelButton;
  bool ConfirmAnswer = false;
  bool Cancelled = false;

  void YesButtonClick();
  void NoButtonClick();
  void CancelButtonClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  // Both questions: Cancel shown only `with_cancel`.
  YesNoCancel AskOnce(const QString& text, bool no_is_default, bool with_cancel, bool large_fonts);
  bool HandleKey(QKeyEvent* event);
  bool CancelOffered() const;
};

}  // namespace quillo
