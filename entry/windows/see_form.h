#pragma once
#include <QDialog>

#include "core/app_state.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace quillo {

class UiServices;

// "Linkage": the upward chain of one place, one row a level. A click
// anywhere, OK or Esc closes it.
class TSeeForm : public QDialog {
  Q_OBJECT
 public:
  TSeeForm(const AppState& state, bool large_fonts, QWidget* parent = nullptr);

  // Fills the rows and the label from state.LinkChain.
  void FormActivate();
  void LinkageOKBtnClick() { accept(); }

  QTableWidget* LinkageGrid;
  QLabel* Label1;
  QPushButton* LinkageOKBtn;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const AppState& state_;
};

// Shows the chain the caller has just put into state.LinkChain.
void ShowPlaceLinkage(const AppState& state, UiServices& ui, QWidget* parent);

}  // namespace quillo
