#pragma once
#include <QDialog>

#include "tools/lifton/lifton_session.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace quillo::lifton {

// "Comment Quantity Information": how the numbers at the start of the old
// comments are distributed, and whether they become quantities.
class TCommentCheckForm : public QDialog {
  Q_OBJECT
 public:
  explicit TCommentCheckForm(QWidget* parent = nullptr);

  // Fills the memo with the counts and resets the choices.
  void ShowCounts(const QuantityCounts& counts);
  QuantityChoice Choice() const;

  void QuantityBoxClick();
  void ContinueBtnClick();
  void CancelBtnClick();

  QPlainTextEdit* Memo;
  QCheckBox* QuantityBox;
  QCheckBox* RemoveBox;
  QPushButton* ContinueBtn;
  QPushButton* CancelBtn;

 protected:
  void reject() override { CancelBtnClick(); }

 private:
  bool cancelled_ = false;
};

// The memo's text: the explanation, a blank line and the six counts, then
// the comments with numbers above 1,000 and those whose number cannot be a
// quantity.
std::string CommentQuantityText(const QuantityCounts& counts);

}  // namespace quillo::lifton
