#pragma once
#include <QMainWindow>

namespace quillo {

// The main window of quillo.
class TMainForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TMainForm(QWidget* parent = nullptr);
};

}  // namespace quillo
