#pragma once
#include <QDialog>
#include <string>

class QLineEdit;
class QPushButton;

namespace quillo {

// "Report Legend": one line for the foot of every page.
class TLegendForm : public QDialog {
  Q_OBJECT
 public:
  TLegendForm(const std::string& legend, QWidget* parent = nullptr);
  void FormActivate();
  void DittoBtnClick();
  // The edited legend: trimmed, at most 48 characters; after Cancel the
  // legend as it was.
  std::string Result() const;

  QLineEdit* LegendEdit;
  QPushButton* DittoBtn;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

 public slots:
  // Cancel, and Escape with it.
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  std::string legend_;
  bool cancelled_ = false;
};

// Shows the legend dialog; `legend` then holds the edited legend.
void EditLegend(std::string& legend, QWidget* parent);

}  // namespace quillo
