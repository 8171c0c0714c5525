#pragma once
#include <QWidget>

class QToolButton;

namespace quillo {

// A pair of small arrow buttons stacked on one another, beside an edit or a
// panel: the up/down button of the entry dialogs. It never takes the focus,
// so pressing it leaves the edit being typed in as it is.
class UpDownButton : public QWidget {
  Q_OBJECT
 public:
  explicit UpDownButton(const QString& name, QWidget* parent = nullptr);
  QToolButton* up() const { return up_; }
  QToolButton* down() const { return down_; }

 signals:
  void clicked(bool up);

 private:
  QToolButton* up_;
  QToolButton* down_;
};

}  // namespace quillo
