#pragma once
#include <QDialog>
#include <array>

#include "entry/date_entry.h"

class QButtonGroup;
class QCalendarWidget;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace quillo {

class UiServices;
class UpDownButton;

// The date dialog; its rules are DateEntry, this class only shows them.
class TDateEntryForm : public QDialog {
  Q_OBJECT
 public:
  TDateEntryForm(UiServices& ui, DateEntry& entry, bool date_ok_focus, QWidget* parent = nullptr);

  void FormActivate();
  void DateOKButtonClick();
  void DittoBtnClick();
  void CancelButtonClick();
  void CalChange();
  void CalDblClick();

  QLineEdit* MonthEdit;
  QLineEdit* DayEdit;
  QLineEdit* YearEdit;
  UpDownButton* MonthSpin;
  UpDownButton* DaySpin;
  UpDownButton* YearSpin;
  QPushButton* DateOKButton;
  QPushButton* DittoBtn;
  QPushButton* CancelButton;
  QLabel* BadDatePanel;
  std::array<QToolButton*, 12> MonthButtons;  // SpeedButton1 .. SpeedButton12
  QToolButton* ThisYrBtn;
  QToolButton* LastYrBtn;
  QLabel* CMonthPanel;
  UpDownButton* CMonthSpin;
  QLabel* CYearPanel;
  UpDownButton* CYearSpin;
  QCalendarWidget* Cal;

 public slots:
  void reject() override { CancelButtonClick(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QLineEdit* EditOf(DateField field) const;
  // The typed texts into the model, and the model back onto every control.
  void PushEdits();
  void Refresh();
  // Focus to an edit without running the exit step of the one left (the
  // model has already run it).
  void MoveToField(DateField field);
  bool HandleKey(int key);

  UiServices& ui_;
  DateEntry& entry_;
  bool date_ok_focus_;
  bool skip_exit_ = false;
  bool closing_ = false;
};

// GetDateEntry with the real window.
class QtDateEntry : public DateEntryService {
 public:
  QtDateEntry(UiServices& ui, const EntryDates& dates, const bool& date_ok_focus,
              QWidget* parent = nullptr)
      : ui_(ui), dates_(dates), date_ok_focus_(date_ok_focus), parent_(parent) {}
  bool GetDateEntry(DateCodeType& code, DateRecType& record, uint8_t mode) override;

 private:
  UiServices& ui_;
  const EntryDates& dates_;
  const bool& date_ok_focus_;
  QWidget* parent_;
};

}  // namespace quillo
