/*
 * Shows a fixed-size window whose grid has one row per place level: the level's name beside the
 * name MakeLinkageView finds for it in the shared state, with a label below and an OK button. The
 * constructor only builds the widgets, so FormActivate must run before the window is shown. A
 * press on the dialog or on the grid accepts and closes it.
 */
#include "entry/windows/see_form.h"

#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/rules/place_levels.h"
#include "core/ui/ui_services.h"
#include "entry/place_linkage_view.h"
#include "platform/window_helpers.h"

namespace quillo {

TSeeForm::TSeeForm(const AppState& state, bool large_fonts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), state_(state) {
  setObjectName("SeeForm");
  setWindowTitle("Linkage");
  setFixedSize(379, 242);
  if (large_fonts) ApplyLargeFont(this);
  LinkageGrid = new QTableWidget(kPlaceLevels, 2, this);
  LinkageGrid->setObjectName("LinkageGrid");
  LinkageGrid->horizontalHeader()->hide();
  LinkageGrid->verticalHeader()->hide();
  LinkageGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  LinkageGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  LinkageGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  LinkageGrid->setSelectionMode(QAbstractItemView::NoSelection);
  LinkageGrid->setFocusPolicy(Qt::NoFocus);
  // The name column takes what the window leaves; 30 characters fit.
  constexpr int kMargin = 8;
  const int frame = 2 * LinkageGrid->frameWidth();
  // The name column gets the width left after both margins, the 100-pixel level column and the
  // grid frame; with a one-pixel frame that is 379 - 16 - 100 - 2 = 261.
  const int name_width = 379 - 2 * kMargin - 100 - frame;
  LinkageGrid->setColumnWidth(0, 100);
  LinkageGrid->setColumnWidth(1, name_width);
  for (int row = 0; row < kPlaceLevels; ++row) LinkageGrid->setRowHeight(row, 22);
  // The grid is sized to its columns and rows plus the frame, so every level shows without scroll
  // bars; its width comes back to 379 - 16, the room inside the margins.
  LinkageGrid->setFixedSize(100 + name_width + frame, 22 * kPlaceLevels + frame);
  // Presses on the table reach its viewport, not the dialog, so mousePressEvent would miss them;
  // this filter lets them close the window too.
  LinkageGrid->viewport()->installEventFilter(this);
  Label1 = new QLabel(this);
  Label1->setObjectName("Label1");
  Label1->setAlignment(Qt::AlignCenter);
  LinkageOKBtn = new QPushButton("&OK", this);
  LinkageOKBtn->setObjectName("LinkageOKBtn");
  LinkageOKBtn->setDefault(true);
  connect(LinkageOKBtn, &QPushButton::clicked, this, [this] { LinkageOKBtnClick(); });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  layout->addWidget(LinkageGrid, 0, Qt::AlignHCenter);
  layout->addWidget(Label1);
  layout->addWidget(LinkageOKBtn, 0, Qt::AlignHCenter);
}

void TSeeForm::FormActivate() {
  const LinkageView view = MakeLinkageView(state_);
  // Levels count from 1: level n goes to row n - 1, and both name arrays are read at index n.
  for (int level = 1; level <= kPlaceLevels; ++level) {
    LinkageGrid->setItem(level - 1, 0, new QTableWidgetItem(PlaceLevelNames[level]));
    LinkageGrid->setItem(level - 1, 1, new QTableWidgetItem(DisplayText(view.names[level])));
  }
  Label1->setText(DisplayText(view.label));
  LinkageGrid->clearSelection();
}

void TSeeForm::mousePressEvent(QMouseEvent* event) {
  event->accept();
  accept();
}

bool TSeeForm::eventFilter(QObject* watched, QEvent* event) {
  // Returning true keeps the press from the table once the dialog has accepted.
  if (watched == LinkageGrid->viewport() && event->type() == QEvent::MouseButtonPress) {
    accept();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void ShowPlaceLinkage(const AppState& state, UiServices& ui, QWidget* parent) {
  TSeeForm form(state, ui.LargeFonts, parent);
  form.FormActivate();
  PointAt(form.LinkageOKBtn);
  form.exec();
}

}  // namespace quillo
