#pragma once
// The census spreadsheet: a census (kinds 8 to 11) on screen as a grid, one
// line per family and counted species, one column per period, the totals,
// the species counted per column and the number of species. Print closes it
// and asks for the census on the printer; without a printer it stays open.
#include <QDialog>
#include <filesystem>
#include <functional>
#include <string>

#include "core/app_state.h"
#include "core/ui/ui_services.h"
#include "reports/census_sheet.h"
#include "reports/report_output.h"

class QFrame;
class QLabel;
class QPushButton;
class QTableWidget;

namespace quillo {

class TSpreadForm : public QDialog {
  Q_OBJECT
 public:
  explicit TSpreadForm(QWidget* parent = nullptr);
  // Fills the grid and the titles from `sheet`.
  void ShowSheet(const CensusSheet& sheet);
  bool PrintChosen() const { return print_chosen_; }
  // Print asks this first: without a printer it says so and the
  // spreadsheet stays open. Unset, Print always closes the window.
  void CheckPrinterWith(PrinterCheck check) { printer_check_ = std::move(check); }

  void FormActivate();
  void PrintBtnClick();
  void OKBtnClick();

  QTableWidget* SpreadGrid;
  QFrame* BtnPanel;
  QLabel* TitleLabel;
  QPushButton* PrintBtn;
  QPushButton* OKBtn;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool print_chosen_ = false;
  PrinterCheck printer_check_;
};

// The spreadsheet of the census in `file`, shown modally: true when the user
// pressed Print. A census file that cannot be read is told, naming it, and
// answers false. With `has_printer` set, Print on a system without a printer
// says so and leaves the spreadsheet open.
bool ShowSpreadsheet(const AppState& state, UiServices& ui, int kind, const std::string& title1,
                     const std::string& title2, const CensusInfo& info,
                     const std::filesystem::path& file, QWidget* parent,
                     std::function<bool()> has_printer = {});

}  // namespace quillo
