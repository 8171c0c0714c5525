/*
 * Shows stored report names in a fixed-size, sorted, single-selection list.
 * StoredReportWindowPicker fills a TStoredReportForm with the names and a delete callback, runs it
 * modally, and returns the chosen name, or nothing on Cancel or close. Delete takes a name off the
 * list only after the callback agrees.
 */
#include "reports/windows/stored_reports_form.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "core/text/cp1252.h"
#include "platform/window_helpers.h"

namespace quillo {

TStoredReportForm::TStoredReportForm(QWidget* parent) : QDialog(parent) {
  setObjectName("StoredReportForm");
  setWindowTitle("Stored Report Selection");
  setFixedSize(413, 503);
  Label1 = new QLabel("Stored Reports", this);
  Label1->setGeometry(16, 10, 380, 20);
  StoredReportListBox = new QListWidget(this);
  StoredReportListBox->setObjectName("StoredReportListBox");
  StoredReportListBox->setGeometry(16, 34, 381, 410);
  // Sorting ignores the order of the names passed to Fill.
  StoredReportListBox->setSortingEnabled(true);
  StoredReportListBox->setSelectionMode(QAbstractItemView::SingleSelection);
  StoredReportListBox->setStyleSheet("QListWidget { background: #FFFFE1; }");
  SelectBtn = new QPushButton("&Select", this);
  SelectBtn->setObjectName("SelectBtn");
  SelectBtn->setGeometry(16, 458, 110, 30);
  SelectBtn->setDefault(true);
  DeleteBtn = new QPushButton("&Delete", this);
  DeleteBtn->setObjectName("DeleteBtn");
  DeleteBtn->setGeometry(151, 458, 110, 30);
  CancelBtn = new QPushButton("&Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  CancelBtn->setGeometry(287, 458, 110, 30);
  connect(SelectBtn, &QPushButton::clicked, this, [this] { SelectBtnClick(); });
  connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(StoredReportListBox, &QListWidget::itemDoubleClicked, this, [this] { SelectBtnClick(); });
}

void TStoredReportForm::Fill(const std::vector<std::string>& names,
                             std::function<bool(const std::string&)> remove) {
  remove_ = std::move(remove);
  // Cleared so that a refilled form never reports an earlier choice.
  chosen_.reset();
  StoredReportListBox->clear();
  // Names are stored in Windows-1252, as typed.
  for (const auto& name : names) StoredReportListBox->addItem(ShownField(name));
  // Row 0 is the first name after sorting.
  if (StoredReportListBox->count() > 0) StoredReportListBox->setCurrentRow(0);
}

void TStoredReportForm::SelectBtnClick() {
  QListWidgetItem* item = StoredReportListBox->currentItem();
  // Select needs an item that is both current and selected; with single selection, the current
  // item can be unselected, and then Select does nothing.
  if (!item || !item->isSelected()) return;
  chosen_ = ToCp1252(item->text()).substr(0, 36);
  accept();
}

void TStoredReportForm::DeleteBtnClick() {
  QListWidgetItem* item = StoredReportListBox->currentItem();
  if (!item || !item->isSelected()) return;
  // Without a callback the name leaves the list only; a callback answering false keeps it in the
  // list.
  if (remove_ && !remove_(ToCp1252(item->text()))) return;
  delete StoredReportListBox->takeItem(StoredReportListBox->row(item));
}

std::optional<std::string> StoredReportWindowPicker::Pick(
    std::vector<std::string> names, const std::function<bool(const std::string&)>& remove) {
  TStoredReportForm form(parent_);
  form.Fill(names, remove);
  // Cancel, the close button or Escape give nullopt; an accepted form always holds the name
  // SelectBtnClick stored.
  if (form.exec() != QDialog::Accepted) return std::nullopt;
  return form.Chosen();
}

}  // namespace quillo
