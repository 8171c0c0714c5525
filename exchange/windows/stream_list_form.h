#pragma once
#include <QDialog>
#include <filesystem>

#include "core/ui/ui_services.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace quillo {

// "Stream Listing": the text listing of the stream in memory, read-only.
class TStreamListForm : public QDialog {
  Q_OBJECT
 public:
  TStreamListForm(UiServices& ui, const std::filesystem::path& listing, size_t records,
                  QWidget* parent = nullptr);

  QLabel* Panel1;
  QPlainTextEdit* StreamMemo;
  QPushButton* QuitButton;
};

// Shows the listing modally and frees the window.
void ShowStreamListWindow(UiServices& ui, const std::filesystem::path& listing, size_t records,
                          QWidget* parent);

}  // namespace quillo
