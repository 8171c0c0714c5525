#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

namespace quillo {

// "Attention": a longer notice on a light yellow panel; made when needed.
class TAttention : public QDialog {
  Q_OBJECT
 public:
  explicit TAttention(QWidget* parent = nullptr);
  void Show(const QString& text, bool large_fonts);

  QLabel* MessageLabel;
  QPushButton* OKBtn;
};

}  // namespace quillo
