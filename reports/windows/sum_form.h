#pragma once
// The state summary window: "SUMTEMP.TXT" in a one-column grid whose first
// two rows (the state letters) stay in view, a red guide line where the user
// clicks (to follow a state's column down), the criteria under the grid,
// Print (which stays open without a printer), a bold/normal font switch
// and Quit.
#include <QDialog>
#include <filesystem>
#include <string>

#include "reports/report_output.h"

class QFrame;
class QLabel;
class QPushButton;
class QTableWidget;

namespace quillo {

class TSumForm : public QDialog {
  Q_OBJECT
 public:
  explicit TSumForm(QWidget* parent = nullptr);

  // Reads the file as the run wrote it: `margin` characters are taken off
  // the front of every line; `count` is the count handed to the report
  // engine (9999 for a summary without species detail). False with `error`
  // naming the file when it cannot be read.
  bool Load(const std::filesystem::path& file, int count, int kind, bool summary_only, int margin,
            std::string& error);
  // Shows the window modally; true when the user chose Print.
  bool ShowModal();
  bool PrintChosen() const { return print_chosen_; }
  // Print asks this first: without a printer it says so and the window
  // stays open. Unset, Print always closes the window.
  void CheckPrinterWith(PrinterCheck check) { printer_check_ = std::move(check); }

  void PrintBtnClick();
  void FontBtnClick();
  // A click on the grid at `x` (grid coordinates) moves the guide line there.
  void SumGridMouseUp(int x);
  // The guide line's position; -1 while none is drawn.
  int GuideX() const { return guide_x_; }

  QTableWidget* SumGrid;
  QLabel* SumLabel;
  QPushButton* PrintBtn;
  QPushButton* FontBtn;
  QPushButton* QuitBtn;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void PlaceGuide();

  QTableWidget* fixed_rows_;  // rows 0 and 1 of the grid, always in view
  QFrame* guide_;
  bool guides_on_ = true;
  bool bold_ = true;
  bool print_chosen_ = false;
  PrinterCheck printer_check_;
  int guide_x_ = -1;
};

}  // namespace quillo
