/*
 * Shows a backup archive's contents in a modal dialog: one row per entry with its name, modified
 * date, original and compressed size, and labels for the totals and the ratio. The constructor
 * builds the widgets and then calls FormCreate, which loads the archive through LoadArchiveView
 * into view_ and fills the list and labels from it. Clicking a row hands each selected name to
 * ViewableFile and opens every file it returns with the desktop's default application.
 * ShowArchiveContents asks ArchiveToView first and only then runs the dialog.
 */
#include "exchange/windows/archive_viewer_window.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "core/text/path_text.h"
#include "platform/window_helpers.h"

namespace quillo {

// `archiver_style` hides the instruction line and labels the button OK instead of DONE; `ui_` is
// held by reference, so the UiServices must outlive the dialog.
TViewArchiveForm::TViewArchiveForm(UiServices& ui, const std::filesystem::path& archive,
                                   const std::filesystem::path& folder, bool archiver_style,
                                   QWidget* parent)
    : QDialog(parent), ui_(ui), archive_(archive), folder_(folder) {
  setObjectName("ViewArchiveForm");
  setWindowTitle("View the Quillo Backup Compressed Archive");
  resize(640, 480);
  if (ui.LargeFonts) ApplyLargeFont(this);
  ListView = new QTreeWidget(this);
  ListView->setObjectName("ListView");
  ListView->setRootIsDecorated(false);
  ListView->setHeaderLabels({"Name", "Modified Date", "Original Size", "Compressed"});
  ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListView->setMouseTracking(true);
  ListView->header()->setSectionsClickable(false);
  UnCompressedLabel = new QLabel(this);
  UnCompressedLabel->setObjectName("UnCompressedLabel");
  CompressedLabel = new QLabel(this);
  CompressedLabel->setObjectName("CompressedLabel");
  RatioLabel = new QLabel(this);
  RatioLabel->setObjectName("RatioLabel");
  InstructionLabel = new QLabel("You can click viewable (pdf, txt, html, rtf) files", this);
  InstructionLabel->setObjectName("InstructionLabel");
  InstructionLabel->setVisible(!archiver_style);
  BitBtn1 = new QPushButton(archiver_style ? "&OK" : "&DONE", this);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setDefault(true);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  // The handler walks all selected items, not only the clicked one, so a click that extends the
  // selection opens every viewable file in it.
  connect(ListView, &QTreeWidget::itemClicked, this, [this] { ListViewClick(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ListView, 1);
  auto* totals = new QHBoxLayout;
  totals->addWidget(UnCompressedLabel);
  totals->addStretch();
  totals->addWidget(CompressedLabel);
  totals->addStretch();
  totals->addWidget(RatioLabel);
  layout->addLayout(totals);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(InstructionLabel);
  bottom->addStretch();
  bottom->addWidget(BitBtn1);
  layout->addLayout(bottom);
  // FormCreate comes last because it fills ListView and the three total labels, which must already
  // exist.
  FormCreate();
}

void TViewArchiveForm::FormCreate() {
  setWindowTitle(windowTitle() + " -- " + PathQString(archive_));
  std::string error;
  // A failed load shows its message, yet the list and labels are still filled from whatever view_
  // holds.
  if (!LoadArchiveView(archive_, view_, &error)) ui_.ShowMess(error);
  ListView->clear();
  for (const ArchiveViewRow& row : view_.rows) {
    auto* item = new QTreeWidgetItem(ListView);
    item->setText(0, QString::fromStdString(row.name));
    item->setText(1, QString::fromStdString(row.modified));
    item->setText(2, QString::fromStdString(row.original_size));
    item->setText(3, QString::fromStdString(row.compressed_size));
    for (int column : {2, 3}) item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
  }
  for (int column = 0; column < 4; ++column) ListView->resizeColumnToContents(column);
  // After fitting to content the name column gains 24 pixels and is at least 220: content 150
  // gives 220, content 250 gives 274.
  ListView->setColumnWidth(0, std::max(ListView->columnWidth(0) + 24, 220));
  UnCompressedLabel->setText(QString::fromStdString(view_.data_size_text));
  CompressedLabel->setText(QString::fromStdString(view_.archive_size_text));
  RatioLabel->setText(QString::fromStdString(view_.ratio_text));
}

void TViewArchiveForm::ListViewClick() {
  for (QTreeWidgetItem* item : ListView->selectedItems()) {
    std::optional<std::filesystem::path> file =
        ViewableFile(item->text(0).toStdString(), folder_, ui_);
    // A name for which ViewableFile gives no path is skipped without opening anything.
    if (file) QDesktopServices::openUrl(QUrl::fromLocalFile(PathQString(*file)));
  }
}

void ShowArchiveContents(UiServices& ui, const std::filesystem::path& archive,
                         const std::filesystem::path& folder, QWidget* parent,
                         bool archiver_style) {
  // When ArchiveToView answers false, no dialog is built; otherwise exec blocks until the dialog
  // is closed.
  if (!ArchiveToView(archive, ui)) return;
  TViewArchiveForm form(ui, archive, folder, archiver_style, parent);
  form.exec();
}

}  // namespace quillo
