#pragma once
#include <QDialog>

class QListWidget;
class QPushButton;

namespace quillo {

// "Credits": the people thanked, shown from the splash window.
class TCreditForm : public QDialog {
  Q_OBJECT
 public:
  explicit TCreditForm(QWidget* parent = nullptr);

  QListWidget* PeopleList;
  QPushButton* OKBtn;
};

void ShowCredits(QWidget* parent);

}  // namespace quillo
