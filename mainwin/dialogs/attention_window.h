#pragma once
#include <QDialog>

class QLabel;
class QPushButton;
class QScrollArea;

namespace quillo {

// "Attention": a longer notice on a light yellow panel; made when needed. A
// text taller than the screen scrolls (Page Up and Page Down too).
class TAttention : public QDialog {
  Q_OBJECT
 public:
  explicit TAttention(QWidget* parent = nullptr);
  void Show(const QString& text, bool large_fonts);

  QLabel* MessageLabel;
  QScrollArea* TextArea;
  QPushButton* OKBtn;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace quillo
