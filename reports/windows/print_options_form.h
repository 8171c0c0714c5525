#pragma once
#include <QDialog>
#include <QHash>
#include <QString>
#include <functional>
#include <string>

#include "reports/print_options.h"
#include "reports/report_output.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace quillo {

class UiServices;

// "Report/Listing Print Options": where and how a report or listing is put
// out. Its rules are PrintOptionsState; the window keeps it between uses.
class TPrintOptForm : public QDialog {
  Q_OBJECT
 public:
  TPrintOptForm(UiServices& ui, PrintOptionsState& state, QWidget* parent = nullptr);
  ~TPrintOptForm() override;

  // Shows the window for `kind`; true with `options` filled when a
  // destination was chosen, false (options untouched) on Cancel.
  // `count_asked`: the years (kind 9) or days (kind 11) a census was asked
  // for, which its label names.
  bool GetPrintOptions(int kind, const std::string& checklist_name, PrintOptType& options,
                       int count_asked = 0);

  // The controls into the state, and the state into the controls.
  void ReadControls();
  void ShowControls();
  void EnableFor(int kind);
  void DestinationClick(PrintDestination destination);
  // The Printer button asks this first: without a printer it says so and
  // the options stay open, so that Print Preview (and its PDF) is one click
  // away. Unset, the Printer button always closes the options.
  void CheckPrinterWith(PrinterCheck check) { printer_check_ = std::move(check); }
  void FontBtnClick();
  void LegendBtnClick();
  void LegendBoxClick();
  void SelectPrinterClick();
  void ShowLegendPanel();

  QLabel* KindLabel;
  QPushButton* PreviewBtn;
  QPushButton* PrinterBtn;
  QPushButton* ViewerBtn;
  QPushButton* TextFileBtn;
  QPushButton* CancelBtn;
  QCheckBox* FieldNoteBox;
  QCheckBox* ItalBox;
  QCheckBox* BoldBox;
  QCheckBox* LatinBox;
  QCheckBox* FamilyBox;
  QCheckBox* NoCommentBox;
  QLabel* ColLabel;
  QLineEdit* ColCountEdit;
  QToolButton* ColUp;
  QToolButton* ColDown;
  QLineEdit* CopiesEdit;
  QToolButton* CopiesUp;
  QToolButton* CopiesDown;
  QRadioButton* PortRadio;
  QRadioButton* LandRadio;
  QComboBox* PageSetList;
  QLineEdit* ComplexEdit;
  QLabel* FontPanel;
  QLineEdit* SizeEdit;
  QToolButton* SizeUp;
  QToolButton* SizeDown;
  QPushButton* FontBtn;
  QLabel* PrinterPanel;
  QPushButton* SelectPrinterBtn;
  QCheckBox* LegendBox;
  QPushButton* LegendBtn;
  QLabel* LegendPanel;

  // The printer chosen with "Select Printer"; empty for the default one.
  std::string selected_printer;
  // The legend dialog (tests replace it).
  std::function<void(std::string& legend)> EditLegendHook;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  UiServices& ui_;
  PrintOptionsState& state_;
  int kind_ = 0;
  bool chosen_ = false;
  PrintDestination destination_ = kToPreview;
  PrinterCheck printer_check_;
  // The field of a number and what it said of a number out of range.
  PrintNumber NumberOf(const QLineEdit* edit) const;
  bool TellNumber(QLineEdit* edit, bool typing);
  QHash<const QLineEdit*, QString> told_;
};

}  // namespace quillo
