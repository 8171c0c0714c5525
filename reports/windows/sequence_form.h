#pragma once
// The Sequence dialog: the order of a listing (Species, Date or Place).
#include <QDialog>

#include "core/rules/listing_criteria.h"

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace quillo {

class TSequenceForm : public QDialog {
  Q_OBJECT
 public:
  explicit TSequenceForm(QWidget* parent = nullptr);

  // Shows the dialog on `sequence`; true (with the checked sequence) on OK.
  bool Ask(ListSequenceType& sequence);
  void FormActivate();
  void OKBtnClick();
  ListSequenceType Checked() const;

  QGroupBox* SequenceGroup;
  QRadioButton* SpeciesBtn;
  QRadioButton* DateBtn;
  QRadioButton* PlaceBtn;
  QPushButton* OKBtn;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
};

}  // namespace quillo
