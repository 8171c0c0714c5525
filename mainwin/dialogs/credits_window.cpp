/*
 * Builds the Credits dialog, with a centred title, a fixed list of thanks and an OK button that
 * accepts it. ShowCredits makes one on the stack, runs it modally and returns once it is closed,
 * so nothing of it outlives the call.
 */
#include "mainwin/dialogs/credits_window.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillo {

TCreditForm::TCreditForm(QWidget* parent) : QDialog(parent) {
  setObjectName("CreditForm");
  setWindowTitle("Credits");
  setMinimumSize(262, 306);
  auto* title = new QLabel("Special People", this);
  title->setAlignment(Qt::AlignCenter);
  PeopleList = new QListWidget(this);
  PeopleList->setObjectName("PeopleList");
  PeopleList->addItems({"The birders who kept the first records", "Everyone who tested Quillo",
                        "Our families, for their patience"});
  OKBtn = new QPushButton("  OK", this);
  OKBtn->setObjectName("OKBtn");
  // Default, so Enter pressed in the list closes the window as well.
  OKBtn->setDefault(true);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title);
  layout->addWidget(PeopleList);
  layout->addWidget(OKBtn, 0, Qt::AlignHCenter);
}

void ShowCredits(QWidget* parent) {
  TCreditForm form(parent);
  form.exec();
}

}  // namespace quillo
