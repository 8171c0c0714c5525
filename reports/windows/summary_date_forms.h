#pragma once
// The census date questions: "Date Entry" (one number) and "Spreadsheet Day
// Count". Their rules are in reports/summary_dates.h.
#include <QDialog>
#include <optional>

#include "core/ui/ui_services.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace quillo {

class TSmDateForm : public QDialog {
  Q_OBJECT
 public:
  // `offered` is the last answer of this question (-1: none yet).
  TSmDateForm(int mode, int offered, int today_year2, bool large_fonts, QWidget* parent = nullptr);
  void OKBtnClick();
  void CancelBtnClick();
  void SpinUpClick() { Spin(true); }
  void SpinDownClick() { Spin(false); }
  // The accepted number; empty when cancelled.
  std::optional<int> Result() const { return result_; }

  QLineEdit* InstEdit;
  QLineEdit* SmDateEdit;
  QToolButton* SpinUp;
  QToolButton* SpinDown;
  QLabel* ErrLabel;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Spin(bool up);
  void ShowHint(bool shown);
  void TextChanged();

  int mode_;
  std::optional<int> result_;
  bool filtering_ = false;
};

// AskSummaryDates: the number, or empty when the question was cancelled.
std::optional<int> AskSummaryDates(int mode, int offered, bool large_fonts, QWidget* parent);

class TDayCountForm : public QDialog {
  Q_OBJECT
 public:
  TDayCountForm(UiServices& ui, bool dots, bool large_fonts, QWidget* parent = nullptr);
  void OKBtnClick();
  void CancelBtnClick();
  int Result() const { return result_; }
  bool Dots() const;

  QLabel* Label1;
  QLabel* Label2;
  QLineEdit* Edit1;
  QCheckBox* DotsBox;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  UiServices& ui_;
  int result_ = 0;
};

}  // namespace quillo
