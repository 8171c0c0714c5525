#pragma once
#include <QDialog>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace quillo {

struct ChoiceSetup;

// The three-way choice window: a radio group, two check boxes and a hint.
// Up and Down change the choice, from OK and Cancel as from the radio
// buttons (Left and Right too on a radio button).
class TChoiceForm : public QDialog {
  Q_OBJECT
 public:
  explicit TChoiceForm(QWidget* parent = nullptr);
  // Shows the window for `setup`; returns the 0-based item, -1 when
  // cancelled, and leaves the check boxes' states in `setup`.
  int Choose(ChoiceSetup& setup, bool large_fonts);

  QGroupBox* ChoiceRadio;
  QCheckBox* CheckBox;
  QCheckBox* CheckBox2;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  QLabel* PalmLabel;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<QRadioButton*> radios_;
  QButtonGroup* group_;
};

}  // namespace quillo
