#pragma once
// "Stored Report Selection": the sorted names of the stored report set-ups,
// with Select, Delete and Cancel.
#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "reports/stored_reports.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace quillo {

class TStoredReportForm : public QDialog {
  Q_OBJECT
 public:
  explicit TStoredReportForm(QWidget* parent = nullptr);
  // Fills the list; `remove` is asked to delete a name from the file.
  void Fill(const std::vector<std::string>& names, std::function<bool(const std::string&)> remove);
  void SelectBtnClick();
  void DeleteBtnClick();
  // The chosen name, set by Select or a double click; empty otherwise.
  std::optional<std::string> Chosen() const { return chosen_; }

  QLabel* Label1;
  QListWidget* StoredReportListBox;
  QPushButton* SelectBtn;
  QPushButton* DeleteBtn;
  QPushButton* CancelBtn;

 private:
  std::function<bool(const std::string&)> remove_;
  std::optional<std::string> chosen_;
};

// The picker of LoadStoredReport, showing the window modally.
class StoredReportWindowPicker : public StoredReportPicker {
 public:
  explicit StoredReportWindowPicker(QWidget* parent) : parent_(parent) {}
  std::optional<std::string> Pick(std::vector<std::string> names,
                                  const std::function<bool(const std::string&)>& remove) override;

 private:
  QWidget* parent_;
};

}  // namespace quillo
