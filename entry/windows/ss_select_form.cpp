/*
 * Lets the user pick one line from a list of subspecies lines under a bold heading, with a fixed
 * note on how leading * markers group them. Fill loads the heading and lines and makes the first
 * line current. Select, a double click or Enter in the list stores the current line, converted to
 * CP1252 and trimmed, in picked_line and sets picked, then accepts. Cancel clears both and
 * rejects. QtSubspeciesPicker::PickLine runs the dialog modally and hands the result back.
 */
#include "entry/windows/ss_select_form.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/text/cp1252.h"
#include "core/text/text_helpers.h"
#include "core/ui/ui_services.h"
#include "platform/window_helpers.h"

namespace quillo {

TSSSelectForm::TSSSelectForm(bool large_fonts, QWidget* parent) : QDialog(parent) {
  setObjectName("SSSelectForm");
  setWindowTitle("Select Subspecies");
  Label1 = new QLabel("Subspecies of:", this);
  Label1->setObjectName("Label1");
  NameLabel = new QLabel(this);
  NameLabel->setObjectName("NameLabel");
  QFont bold = NameLabel->font();
  bold.setBold(true);
  NameLabel->setFont(bold);
  SSListBox = new QListWidget(this);
  SSListBox->setObjectName("SSListBox");
  // Lines stay in the order given, since a *2 or *> line refers to the lines after it.
  SSListBox->setSortingEnabled(false);
  SSListBox->installEventFilter(this);
  Label2 = new QLabel(
      "No leading *, and no preceding group = a subspecies on its own.\n\n"
      "Leading * = subspecies group with one subspecies.\n\n"
      "Leading *2 = subspecies group of two, the two lines following.\n\n"
      "Leading *> = subspecies group of more than two, the lines following up to the next "
      "species or group.",
      this);
  Label2->setObjectName("Label2");
  Label2->setWordWrap(true);
  SelectBtn = new QPushButton("&Select", this);
  SelectBtn->setObjectName("SelectBtn");
  SelectBtn->setToolTip("Select the highlighted subspecies");
  SelectBtn->setDefault(true);
  CancelBtn = new QPushButton("&Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  CancelBtn->setToolTip("Cancel this dialog");
  if (large_fonts) ApplyLargeFont(this);

  auto* layout = new QVBoxLayout(this);
  auto* name_row = new QHBoxLayout;
  name_row->addWidget(Label1);
  name_row->addWidget(NameLabel, 1);
  layout->addLayout(name_row);
  layout->addWidget(SSListBox, 1);
  layout->addWidget(Label2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(SelectBtn);
  buttons->addWidget(CancelBtn);
  layout->addLayout(buttons);
  resize(460, 480);

  connect(SelectBtn, &QPushButton::clicked, this, [this] { SelectBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  connect(SSListBox, &QListWidget::itemDoubleClicked, this, [this] { SelectBtnClick(); });
}

void TSSSelectForm::Fill(const std::string& heading, const std::vector<std::string>& lines,
                         bool ok_caption) {
  NameLabel->setText(ShownField(heading));
  SSListBox->clear();
  for (const auto& line : lines) SSListBox->addItem(ShownField(line));
  // With no lines there is no current item, so Select then closes without a pick.
  if (!lines.empty()) SSListBox->setCurrentRow(0);
  // ok_caption changes only the button's text; the button acts the same either way.
  SelectBtn->setText(ok_caption ? "&OK" : "&Select");
  SSListBox->setFocus();
}

void TSSSelectForm::SelectBtnClick() {
  // Without a current item, picked and picked_line keep what they had, which on a freshly filled
  // form is nothing.
  if (QListWidgetItem* item = SSListBox->currentItem()) {
    // The shown text is converted back to CP1252 bytes and its blanks are trimmed before it is
    // kept.
    picked_line = TrimBlanks(ToCp1252(item->text()));
    picked = true;
  }
  accept();
}

void TSSSelectForm::CancelBtnClick() {
  picked = false;
  picked_line.clear();
  reject();
}

bool TSSSelectForm::eventFilter(QObject* watched, QEvent* event) {
  // Enter in the list is handled here and returns true, so the list does not also act on it.
  if (watched == SSListBox && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      SelectBtnClick();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

bool QtSubspeciesPicker::PickLine(const std::string& heading, const std::vector<std::string>& lines,
                                  bool ok_caption, std::string& picked) {
  TSSSelectForm form(ui_.LargeFonts, QApplication::activeWindow());
  form.Fill(heading, lines, ok_caption);
  PointAt(form.SelectBtn);
  form.exec();
  // Escape or the close box leave picked false, so the caller gets an empty string and false.
  picked = form.picked ? form.picked_line : std::string();
  return form.picked;
}

}  // namespace quillo
