#include "mainwin/dialogs/fit_to_content.h"

#include <QDialog>
#include <QLayout>
#include <QWidget>
#include <algorithm>

namespace quillo {

void FitToContent(QDialog* dialog, QSize smallest) {
  // Free the window from the size an earlier opening fixed, so the layout
  // measures the present text and font afresh.
  dialog->setMinimumSize(smallest);
  dialog->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  QLayout* layout = dialog->layout();
  if (!layout) {
    dialog->setFixedSize(dialog->size().expandedTo(smallest));
    return;
  }
  layout->setSizeConstraint(QLayout::SetDefaultConstraint);
  dialog->ensurePolished();
  // The layout keeps the heights a panel needed for its earlier text until
  // the panel is laid out again, later in the event loop: drop them now.
  for (QWidget* child : dialog->findChildren<QWidget*>()) child->updateGeometry();
  layout->invalidate();
  layout->activate();
  const QSize hint = layout->totalSizeHint();
  const QSize least = layout->totalMinimumSize();
  const int width = std::max({smallest.width(), hint.width(), least.width()});
  // A word-wrapped label needs more lines at a narrower width than its hint.
  const int height =
      std::max({smallest.height(), least.height(),
                layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : hint.height()});
  dialog->setFixedSize(width, height);
}

}  // namespace quillo
