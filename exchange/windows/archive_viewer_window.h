#pragma once
#include <QDialog>
#include <filesystem>

#include "core/ui/ui_services.h"
#include "exchange/archive_view.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace quillo {

// "View the Quillo Backup Compressed Archive": the files of an archive with
// their dates and sizes, the totals and the compression ratio.
class TViewArchiveForm : public QDialog {
  Q_OBJECT
 public:
  // The archiver's viewer has an "OK" button and no instruction line.
  TViewArchiveForm(UiServices& ui, const std::filesystem::path& archive,
                   const std::filesystem::path& folder, bool archiver_style = false,
                   QWidget* parent = nullptr);

  void FormCreate();
  void ListViewClick();

  QTreeWidget* ListView;
  QLabel* UnCompressedLabel;
  QLabel* CompressedLabel;
  QLabel* RatioLabel;
  QLabel* InstructionLabel;
  QPushButton* BitBtn1;

 private:
  UiServices& ui_;
  std::filesystem::path archive_, folder_;
  ArchiveView view_;
};

// Shows the viewer modally, or tells the user the archive does not exist.
void ShowArchiveContents(UiServices& ui, const std::filesystem::path& archive,
                         const std::filesystem::path& folder, QWidget* parent = nullptr,
                         bool archiver_style = false);

}  // namespace quillo
