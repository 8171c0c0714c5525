/*
 * Builds two modal dialogs, one for choosing the start-up data set and one for copying data-set
 * files. The start-up dialog fills its list from StartUpListLines. On Select or a double-click, it
 * parses the current line with StartUpLineChoice into result_, tells the user, and accepts.
 * SelectStartUpDataSet runs it modally and returns that result. The copy dialog starts
 * CopyDataSetFiles on a zero-delay timer once it is first shown, reports how the copy ended, and
 * only then enables OK, which an unmodified "O" key also presses.
 */
#include "mainwin/data_set_forms.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/text/cp1252.h"
#include "platform/window_helpers.h"

namespace quillo {

TStartUpForm::TStartUpForm(UiServices& ui, const std::vector<std::string>& data_sets,
                           const std::string& dir_pref, QWidget* parent)
    : QDialog(parent), ui_(ui) {
  setObjectName("StartUpForm");
  setWindowTitle("Select Start Up Data Set");
  if (ui.LargeFonts) ApplyLargeFont(this);
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName("ListBox1");
  for (const std::string& line : StartUpListLines(data_sets, dir_pref))
    ListBox1->addItem(DisplayText(line));
  Label1 = new QLabel("Select the Data Set you want to be loaded each time you start Quillo", this);
  Label1->setObjectName("Label1");
  Label1->setWordWrap(true);
  Label2 = new QLabel("* = current startup data set", this);
  Label2->setObjectName("Label2");
  SelectBtn = new QPushButton(" &Select", this);
  SelectBtn->setObjectName("SelectBtn");
  SelectBtn->setDefault(true);
  CancelBtn = new QPushButton(" &Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  connect(SelectBtn, &QPushButton::clicked, this, [this] { SelectBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  // A double-click comes after the item became current, so it takes the same path as Select.
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { SelectBtnClick(); });
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(ListBox1, 1);
  auto* right = new QVBoxLayout;
  right->addWidget(Label1);
  right->addWidget(Label2);
  right->addStretch();
  right->addWidget(SelectBtn);
  right->addWidget(CancelBtn);
  layout->addLayout(right, 1);
  resize(420, 260);
  ListBox1->setFocus();
}

void TStartUpForm::SelectBtnClick() {
  QListWidgetItem* item = ListBox1->currentItem();
  // With no current item the dialog stays open and result_ keeps its previous value, empty if
  // nothing was chosen before.
  if (!item) return;
  // The shown text is turned back into CP1252 before StartUpLineChoice parses it, since
  // DisplayText converted it from that encoding for display.
  result_ = StartUpLineChoice(ToCp1252(item->text()));
  ui_.ShowMess("In the future, Quillo will start with " + result_ + " loaded.");
  accept();
}

std::string SelectStartUpDataSet(UiServices& ui, const std::vector<std::string>& data_sets,
                                 const std::string& dir_pref, QWidget* parent) {
  // exec blocks until accept or reject; only SelectBtnClick sets result_, so Cancel returns an
  // empty string.
  TStartUpForm form(ui, data_sets, dir_pref, parent);
  form.exec();
  return form.Result();
}

TCopyForm::TCopyForm(std::filesystem::path from, std::filesystem::path to, bool large_fonts,
                     QWidget* parent)
    : QDialog(parent), from_(std::move(from)), to_(std::move(to)) {
  setObjectName("CopyForm");
  setWindowTitle("Copying Data Files");
  if (large_fonts) ApplyLargeFont(this);
  Label1 = new QLabel("Copying Data Files to New Directory", this);
  Label1->setObjectName("Label1");
  Label1->setFrameShape(QFrame::Panel);
  Label1->setAlignment(Qt::AlignCenter);
  Label2 = new QLabel(this);
  Label2->setObjectName("Label2");
  Label2->setFrameShape(QFrame::Panel);
  Label2->setAlignment(Qt::AlignCenter);
  Label2->setWordWrap(true);
  OKBtn = new QPushButton("  &OK", this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  // Stays disabled until FormActivate has ended the copy, whether it completed or failed.
  OKBtn->setEnabled(false);
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(Label2, 1);
  layout->addWidget(OKBtn, 0, Qt::AlignHCenter);
  resize(380, 220);
}

void TCopyForm::keyPressEvent(QKeyEvent* event) {
  // Like the other questions, the letter alone answers, once there is
  // something to answer.
  const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  // Keys held with Ctrl or Alt go to QDialog, so the "&OK" mnemonic keeps working.
  if (plain && event->key() == Qt::Key_O) {
    // An "O" pressed before the copy ends is consumed and does nothing.
    if (OKBtn->isEnabled()) OKBtnClick();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TCopyForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Deferring to the event loop lets the dialog appear before the blocking copy starts; done_
  // keeps a later show from copying again.
  if (!done_) QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TCopyForm::FormActivate() {
  done_ = true;
  Label1->setText("Copying Data Files To New Directory");
  Label2->setText("Working...");
  // Lets "Working..." paint, because the copy below holds the event loop until it returns.
  QCoreApplication::processEvents();
  copy_ = CopyDataSetFiles(from_, to_);
  Label2->setText(copy_.complete
                      ? DisplayText("Files copied...\n\r\n\rMaster Checklist, Places, Keywords, "
                                    "Attributes are intact.")
                      : DisplayText("The copy stopped:\n\r" + copy_.error));
  OKBtn->setEnabled(true);
  OKBtn->setFocus();
}

}  // namespace quillo
