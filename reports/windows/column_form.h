#pragma once
// The checklist report window: the report's rows in two columns of 24, the
// statistics, and the buttons and keys that page through it. The rows and
// moves are in reports/column_report.h.
#include <QDialog>
#include <memory>
#include <string>

#include "reports/column_report.h"
#include "reports/report_output.h"

class QLabel;
class QPushButton;
class QScrollBar;
class QTableWidget;

namespace quillo {

class TColumnForm : public QDialog {
  Q_OBJECT
 public:
  TColumnForm(const AppState& state, int kind, const ChecklistInput& input,
              const std::string& title1, const std::string& title2, bool large_fonts,
              QWidget* parent = nullptr);
  ~TColumnForm() override;

  void PrintButtonClick();
  void CancelButtonClick();
  bool PrintChosen() const { return print_; }
  // Print asks this first: without a printer it says so and the report
  // stays open. Unset, Print always closes the window.
  void CheckPrinterWith(PrinterCheck check) { printer_check_ = std::move(check); }
  const ColumnReport& Report() const { return *report_; }
  // Shows the rows from the top row and puts the scroll bar there.
  void ShowRows();

  QTableWidget* ColumnGrid;
  QScrollBar* ScrollBar1;
  QLabel* StatLabel;
  QPushButton* PrintButton;
  QPushButton* CancelButton;
  QPushButton* ScrollUpButton;
  QPushButton* ScrollDownButton;
  QPushButton* UpButton;
  QPushButton* DownButton;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Move(bool moved);

  std::unique_ptr<ColumnReport> report_;
  bool print_ = false;
  bool showing_ = false;
  PrinterCheck printer_check_;
};

// The viewer of kinds 3 to 7: true when Print was pressed. With `printer`
// set, Print on a system without a printer says so and leaves it open.
bool ShowColumnReport(const AppState& state, int kind, const ChecklistInput& input,
                      const std::string& title1, const std::string& title2, bool large_fonts,
                      QWidget* parent, PrinterCheck printer = {});

}  // namespace quillo
