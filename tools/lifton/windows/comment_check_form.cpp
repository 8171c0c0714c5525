/*
 * Builds the distribution window's text and the modal dialog where the user chooses whether
 * leading numbers become quantities and whether they are then removed. ShowCounts fills the memo
 * and resets both boxes and the cancel flag. The check box handler keeps Remove usable only while
 * Quantity is ticked. Choice reads the boxes and the flag once the dialog has closed, and Escape
 * or closing the window counts as a cancel through the reject override.
 */
#include "tools/lifton/windows/comment_check_form.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/text/text_helpers.h"
#include "platform/window_helpers.h"

namespace quillo::lifton {

std::string CommentQuantityText(const QuantityCounts& counts) {
  std::string text =
      "The distribution below can help you decide whether the numerals at the start of your "
      "comments should become the quantities of your sightings.\n\r"
      "The numerals can also be removed from the comments once they have become quantities.\n\r"
      "A quantity of 1 mostly means that the comment had no numeral at its start.\n\r"
      "Large quantities are likely addresses or other numbers typed at the start of comments.\n\r"
      "\n\r";
  // The labels pair with `counts.buckets` by index.
  const char* labels[] = {"Quantity of 1  :  ",
                          "Quantity of 2 to 10  :  ",
                          "Quantity of 11 to 100  :  ",
                          "Quantity of 101 to 1000  :  ",
                          "Quantity of 1001 to 10,000  :  ",
                          "Quantity of 10,000 to huge!!  :  "};
  for (size_t i = 0; i < counts.buckets.size(); ++i) {
    text += labels[i] + WithThousands(static_cast<long>(counts.buckets[i]));
    // No line break follows the last count, so the listings below start with their own two breaks.
    if (i + 1 < counts.buckets.size()) text += "\n\r";
  }
  // The comments worth a look, each listed once, here where the choice is
  // made: nothing is asked about them, before or during the conversion.
  auto list = [&text](const ListedComments& listed, const std::string& heading) {
    if (listed.count == 0) return;
    text += "\n\r\n\r" + heading + " (" + WithThousands(static_cast<long>(listed.count)) + "):";
    for (const std::string& comment : listed.comments) text += "\n\r   \"" + comment + "\"";
    const int64_t more = listed.count - static_cast<int64_t>(listed.comments.size());
    if (more > 0) text += "\n\r   ... and " + WithThousands(static_cast<long>(more)) + " more";
  };
  list(counts.large,
       "Comments beginning with a number above 1,000, likely an address or another number "
       "typed at the start of the comment");
  list(counts.invalid,
       "Comments beginning with a number that cannot be a quantity (0, above 65,535, or more "
       "than 5 digits); converted, their quantity is 1 and the number stays in the comment");
  return text;
}

TCommentCheckForm::TCommentCheckForm(QWidget* parent) : QDialog(parent) {
  setObjectName("CommentCheckForm");
  setWindowTitle("Comment Quantity Information");
  setModal(true);
  Memo = new QPlainTextEdit(this);
  Memo->setObjectName("Memo");
  Memo->setReadOnly(true);
  Memo->setMinimumSize(520, 300);
  QuantityBox = new QCheckBox("Convert Comment Numbers to &Quantities", this);
  QuantityBox->setObjectName("QuantityBox");
  RemoveBox = new QCheckBox("&Remove Leading Numbers from Comments", this);
  RemoveBox->setObjectName("RemoveBox");
  ContinueBtn = new QPushButton("C&ontinue Conversion", this);
  ContinueBtn->setObjectName("ContinueBtn");
  ContinueBtn->setDefault(true);
  CancelBtn = new QPushButton("&Cancel Conversion", this);
  CancelBtn->setObjectName("CancelBtn");

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ContinueBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Memo);
  layout->addWidget(QuantityBox);
  layout->addWidget(RemoveBox);
  layout->addLayout(buttons);

  connect(QuantityBox, &QCheckBox::clicked, this, [this] { QuantityBoxClick(); });
  connect(ContinueBtn, &QPushButton::clicked, this, [this] { ContinueBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  // Called with empty counts, so the dialog starts with Remove unticked and disabled.
  ShowCounts({});
}

void TCommentCheckForm::ShowCounts(const QuantityCounts& counts) {
  Memo->setPlainText(DisplayText(CommentQuantityText(counts)));
  QuantityBox->setChecked(false);
  RemoveBox->setChecked(false);
  // Remove stays disabled until Quantity is ticked again, which matches the reset of both boxes.
  RemoveBox->setEnabled(false);
  // Clearing the flag keeps a cancel from an earlier showing from carrying into this one.
  cancelled_ = false;
}

QuantityChoice TCommentCheckForm::Choice() const {
  QuantityChoice choice;
  choice.options.convert = QuantityBox->isChecked();
  // Remove counts only together with convert, even if its box was left ticked.
  choice.options.remove = choice.options.convert && RemoveBox->isChecked();
  choice.cancelled = cancelled_;
  return choice;
}

void TCommentCheckForm::QuantityBoxClick() {
  // Unticking Quantity also clears Remove, so a hidden choice cannot survive.
  if (!QuantityBox->isChecked()) RemoveBox->setChecked(false);
  RemoveBox->setEnabled(QuantityBox->isChecked());
}

void TCommentCheckForm::ContinueBtnClick() {
  cancelled_ = false;
  accept();
}

// This calls QDialog::reject directly, because the class's own reject override calls
// CancelBtnClick and would otherwise recurse.
void TCommentCheckForm::CancelBtnClick() {
  cancelled_ = true;
  QDialog::reject();
}

}  // namespace quillo::lifton
