#pragma once
// Runs a report from the main window's real Reports menu: the item is
// triggered, the criteria window that comes up is filled through its own
// buttons (the pickers behind them answer from the script) and Run is
// pressed; what Run opens (the print options first) is answered by the
// caller; then the criteria window is left with Cancel.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mainwin/main_window.h"
#include "reports/windows/rpt_crit_form.h"
#include "tests/support/qt_app.h"

namespace quillo::test {

struct ReportCriteriaScript {
  // A date range entered through the Date Range button (kinds 6, 7, 14, 16, 20).
  std::optional<std::pair<DateRecType, DateRecType>> range;
  // The census questions' answers in the order asked (kind 8: month, year;
  // 9: year, years; 10: year); kind 11 takes `range`'s start and `days`.
  std::vector<int> census_answers;
  int days = 0;
  // Kind 11's dots answer; unset leaves the window's own.
  std::optional<bool> dots;
  // A place chosen through the Place button (a place number).
  int place = 0;
  // A key word through the Key Word button.
  std::string key_word;
  // Incidents instead of quantities (census kinds).
  bool incidents = false;
  // Anything else done to the window before Run.
  std::function<void(TRptCritForm&)> more;
};

// Fills the criteria window as the script says, through its buttons.
inline void FillReportCriteria(TRptCritForm& form, const ReportCriteriaScript& script) {
  ReportCriteriaHooks& hooks = form.criteria().Hooks();
  const ReportCriteriaHooks kept = hooks;
  if (script.range || !script.census_answers.empty()) {
    int asked = 0;
    hooks.GetDateEntry = [&script](DateCodeType& code, DateRecType& record, uint8_t mode) {
      record = mode == 1 ? script.range->first : script.range->second;
      code = record.date_code;
      return true;
    };
    hooks.AskSummaryDates = [&script, asked](int, int) mutable -> std::optional<int> {
      if (asked >= static_cast<int>(script.census_answers.size())) return std::nullopt;
      return script.census_answers[static_cast<size_t>(asked++)];
    };
    hooks.AskDayCount = [&script](bool& dots) {
      if (script.dots) dots = *script.dots;
      return script.days;
    };
    QTest::mouseClick(form.DateButton, Qt::LeftButton);
  }
  if (script.place != 0) {
    hooks.PickPlace = [&script] { return script.place; };
    QTest::mouseClick(form.PlaceButton, Qt::LeftButton);
  }
  if (!script.key_word.empty()) {
    hooks.PickKeyWord = [&script] { return script.key_word; };
    QTest::mouseClick(form.KeyWordButton, Qt::LeftButton);
  }
  if (script.incidents) QTest::mouseClick(form.IncidentRadio, Qt::LeftButton);
  if (script.more) script.more(form);
  hooks = kept;
}

// With the criteria window up: `script` fills it, `after_run` is set to
// answer what Run opens (it is given that window, the print options first),
// Run is pressed, and Cancel closes the criteria window.
inline void RunCriteriaWindow(TRptCritForm* form, const ReportCriteriaScript& script,
                              std::function<void(QWidget* options)> after_run) {
  FillReportCriteria(*form, script);
  // Answers what Run opens; stopped once Run has returned.
  QTimer timer;
  timer.setInterval(5);
  QObject::connect(&timer, &QTimer::timeout, [&timer, form, after_run] {
    QWidget* next = QApplication::activeModalWidget();
    if (!next || next == form || !next->isVisible()) return;
    timer.stop();
    after_run(next);
  });
  if (after_run) timer.start();
  QTest::mouseClick(form->OKButton, Qt::LeftButton);
  timer.stop();
  QTest::mouseClick(form->CancelButton, Qt::LeftButton);
}

// Triggers the Reports menu item `item` of `window` and runs the criteria
// window that comes up as RunCriteriaWindow does. False when no criteria
// window came.
inline bool RunReportFromMenu(TQloMain& window, const std::string& item,
                              const ReportCriteriaScript& script,
                              std::function<void(QWidget* options)> after_run) {
  auto* action = window.menuBar()->findChild<QAction*>(QString::fromStdString(item));
  if (!action || !action->isEnabled()) {
    ADD_FAILURE() << item << " is not an enabled item of the menu";
    return false;
  }
  bool came = false;
  WhenModalShows([&](QWidget* modal) {
    auto* form = qobject_cast<TRptCritForm*>(modal);
    if (!form) {
      ADD_FAILURE() << "Expected the criteria window, got " << modal->metaObject()->className();
      modal->close();
      return;
    }
    came = true;
    RunCriteriaWindow(form, script, after_run);
  });
  action->trigger();
  QApplication::processEvents();
  return came;
}

}  // namespace quillo::test
