#pragma once
// The world summary window ("World Summary") and the county summary window
// ("County Summary"): the summary lines in a fixed-pitch list, the count in a
// panel beside it, the two title lines under it, Print and Quit.
#include <QDialog>
#include <string>
#include <vector>

#include "reports/report_output.h"

class QFrame;
class QLabel;
class QListWidget;
class QPushButton;

namespace quillo {

class SummaryListForm : public QDialog {
  Q_OBJECT
 public:
  // Fills the window without showing it.
  void Fill(const std::vector<std::string>& lines, const std::string& count_text,
            const std::string& title1, const std::string& title2);
  // Shows the window modally; true when the user chose Print.
  bool ShowSummary(const std::vector<std::string>& lines, const std::string& count_text,
                   const std::string& title1, const std::string& title2);
  bool PrintChosen() const { return print_chosen_; }
  // Print asks this first: without a printer it says so and the window
  // stays open. Unset, Print always closes the window.
  void CheckPrinterWith(PrinterCheck check) { printer_check_ = std::move(check); }
  void PrintBtnClick();

  QListWidget* List;
  QFrame* CountPanel;
  QLabel* CountLabel;
  QPushButton* PrintBtn;
  QPushButton* BitBtn1;
  QLabel* Hdr1Label;
  QLabel* Hdr2Label;

 protected:
  // `list_width` and `list_height` are the list's size; `client` the window's.
  SummaryListForm(const char* caption, const char* list_name, int list_width, int list_height,
                  QSize client, QWidget* parent);
  void keyPressEvent(QKeyEvent* event) override;
  // The window sees the keys before the list does.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Q quits and P prints wherever the focus is; true when the key was one.
  bool HandleKey(QKeyEvent* key);
  bool print_chosen_ = false;
  PrinterCheck printer_check_;
};

class TWorldListForm : public SummaryListForm {
  Q_OBJECT
 public:
  explicit TWorldListForm(QWidget* parent = nullptr);
  QListWidget* WorldListBox;
};

class TCountyForm : public SummaryListForm {
  Q_OBJECT
 public:
  explicit TCountyForm(QWidget* parent = nullptr);
  QListWidget* CountyListBox;
};

}  // namespace quillo
