#include "mainwin/dialogs/fit_to_content.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

#include "platform/window_helpers.h"

namespace quillo {

namespace {

// Room kept for the title bar and borders that the desktop adds around a
// window (it has told none before the window is first shown).
constexpr int kLeastFrameAllowance = 32;
// A text area cut to fit still shows a few lines.
constexpr int kLeastTextLines = 3;

// Page Up and Page Down on a message box's buttons scroll its text.
class ScrollKeys : public QObject {
 public:
  ScrollKeys(QWidget* window, QScrollArea* area) : QObject(window), area_(area) {
    window->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && ScrollTextByKey(area_, static_cast<QKeyEvent*>(event)))
      return true;
    return QObject::eventFilter(watched, event);
  }

 private:
  QScrollArea* area_;
};

int FrameAllowance(const QDialog* dialog) {
  const int drawn = dialog->frameGeometry().height() - dialog->geometry().height();
  return std::max(kLeastFrameAllowance, drawn);
}

}  // namespace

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

QScrollArea* MakeTextArea(QWidget* parent, QLabel* label) {
  auto* area = new QScrollArea(parent);
  area->setObjectName("TextArea");
  area->setFrameShape(QFrame::NoFrame);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setWidgetResizable(true);
  // The panel's colour shows through, as it did behind the label alone.
  area->setBackgroundRole(QPalette::Window);
  area->viewport()->setAutoFillBackground(false);
  area->setWidget(label);
  return area;
}

FramedText MakeFramedText(QWidget* parent, QSize least) {
  FramedText text;
  text.panel = MakeTextPanel(parent);
  text.label = new QLabel(text.panel);
  text.label->setObjectName("MessageLabel");
  text.label->setTextFormat(Qt::PlainText);
  text.label->setAlignment(Qt::AlignCenter);
  text.label->setWordWrap(true);
  text.label->setMinimumSize(least);
  text.area = MakeTextArea(text.panel, text.label);
  (new QVBoxLayout(text.panel))->addWidget(text.area);
  return text;
}

void FitToContent(QDialog* dialog, QSize smallest, QScrollArea* text_area) {
  auto* label = qobject_cast<QLabel*>(text_area->widget());
  if (!label) {
    FitToContent(dialog, smallest);
    return;
  }
  dialog->ensurePolished();
  const QRect screen = dialog->screen()->availableGeometry();
  // The text at the width it asks for (never below the label's least), as
  // high as its lines need there.
  text_area->setMinimumSize(0, 0);
  text_area->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  label->updateGeometry();
  const int bar = text_area->verticalScrollBar()->sizeHint().width();
  const int widest = std::max(label->minimumWidth(), screen.width() * 3 / 4 - bar);
  const int width = std::min(std::max(label->minimumWidth(), label->sizeHint().width()), widest);
  const int whole = std::max(label->minimumHeight(), label->heightForWidth(width));
  text_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text_area->setFixedSize(width, whole);
  FitToContent(dialog, smallest);
  const int room = screen.height() - FrameAllowance(dialog);
  if (dialog->height() <= room) {
    text_area->verticalScrollBar()->setValue(0);
    return;
  }
  // Too tall for the screen: the text area gives up what the window has too
  // much, and takes a scroll bar beside the text.
  const int least = label->fontMetrics().lineSpacing() * kLeastTextLines;
  const int cut = std::max(least, whole - (dialog->height() - room));
  text_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  text_area->setFixedSize(width + bar, cut);
  FitToContent(dialog, smallest);
  text_area->verticalScrollBar()->setValue(0);
}

void KeepOnScreen(QMessageBox* box) {
  auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  auto* grid = qobject_cast<QGridLayout*>(box->layout());
  if (!label || !grid) return;
  box->ensurePolished();
  const QRect screen = box->screen()->availableGeometry();
  // The width the box gives a long text: half the screen, at most 500.
  const int width = std::min(screen.width() / 2, 500);
  int around = grid->contentsMargins().top() + grid->contentsMargins().bottom() +
               2 * std::max(0, grid->verticalSpacing());
  if (auto* buttons = box->findChild<QDialogButtonBox*>()) around += buttons->sizeHint().height();
  const int room = screen.height() - FrameAllowance(box) - around;
  label->setWordWrap(true);
  if (label->heightForWidth(width) <= room) return;
  auto* area = new QScrollArea(box);
  area->setObjectName("TextArea");
  area->setFrameShape(QFrame::NoFrame);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  area->setWidgetResizable(true);
  area->setBackgroundRole(QPalette::Window);
  delete grid->replaceWidget(label, area);
  area->setWidget(label);
  area->setFixedSize(width + area->verticalScrollBar()->sizeHint().width(), room);
  new ScrollKeys(box, area);
}

bool ScrollTextByKey(QScrollArea* text_area, const QKeyEvent* event) {
  QScrollBar* bar = text_area->verticalScrollBar();
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  switch (event->key()) {
    case Qt::Key_PageUp:
      bar->triggerAction(QAbstractSlider::SliderPageStepSub);
      return true;
    case Qt::Key_PageDown:
      bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
      return true;
    case Qt::Key_Home:
      if (!ctrl) return false;
      bar->triggerAction(QAbstractSlider::SliderToMinimum);
      return true;
    case Qt::Key_End:
      if (!ctrl) return false;
      bar->triggerAction(QAbstractSlider::SliderToMaximum);
      return true;
    default:
      return false;
  }
}

}  // namespace quillo
