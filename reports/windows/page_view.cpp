/*
 * Shows one report page as white paper with a shadow on a dark ground inside a scroll area, sized
 * by the zoom times the screen's logical dots per inch. Every change of page, zoom mode or view
 * size goes through Relayout, which sets the fitting zoom and the scroll bar ranges in LayoutOnce
 * while keeping the view's middle point in place. PaperRect then places the paper from those
 * ranges, and paintEvent draws the page there through PaintPage, signalling PageDrawn once for
 * each page shown.
 */
#include "reports/windows/page_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "reports/page_painter.h"

namespace quillo {

namespace {

// Grey ground around the paper, and the paper's shadow on it, in pixels.
constexpr int kMargin = 12;
constexpr int kShadow = 3;
// Bounds for ZoomIn and ZoomOut; LayoutOnce allows the fitting modes down to a tenth of the least
// (0.005).
constexpr double kLeastZoom = 0.05, kMostZoom = 10;

}  // namespace

PageView::PageView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAutoFillBackground(false);
  // paintEvent fills its whole rectangle with the ground first, so Qt need not clear the viewport
  // before it.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  horizontalScrollBar()->setSingleStep(20);
  verticalScrollBar()->setSingleStep(20);
}

void PageView::ShowPage(PageImage page, int number) {
  page_ = std::move(page);
  number_ = number;
  // Cleared so that the next paint signals PageDrawn for this page.
  drawn_ = false;
  Relayout();
  // Relayout keeps the old middle point, so a new page is put back at its head here.
  verticalScrollBar()->setValue(0);
  viewport()->update();
}

void PageView::FitInView() {
  mode_ = Zoom::kFitInView;
  Relayout();
}

void PageView::FitToWidth() {
  mode_ = Zoom::kFitToWidth;
  Relayout();
  // As wide as the view, read from the page's head.
  verticalScrollBar()->setValue(0);
}

void PageView::ZoomIn(double factor) {
  mode_ = Zoom::kCustom;
  zoom_ = std::min(zoom_ * factor, kMostZoom);
  Relayout();
}

void PageView::ZoomOut(double factor) {
  mode_ = Zoom::kCustom;
  zoom_ = std::max(zoom_ / factor, kLeastZoom);
  Relayout();
}

double PageView::DotsPerInch() const {
  return zoom_ * logicalDpiY();
}

QRectF PageView::PaperRect() const {
  const double dpi = DotsPerInch();
  const double width = page_.width * dpi, height = page_.height * dpi;
  const QSize view = viewport()->size();
  // Centred when paper and margins fit: a page 8.5 inches wide at 96 dots is 816 pixels, and in a
  // view 900 wide x is (900 - 816) / 2 = 42. Otherwise it is offset by the scroll value.
  const double x = width + 2 * kMargin <= view.width() ? (view.width() - width) / 2
                                                       : kMargin - horizontalScrollBar()->value();
  const double y = height + 2 * kMargin <= view.height() ? (view.height() - height) / 2
                                                         : kMargin - verticalScrollBar()->value();
  return QRectF(x, y, width, height);
}

void PageView::Relayout() {
  // Showing or hiding a scroll bar resizes the viewport, which asks for
  // this again from within: that is done once this round is over.
  if (laying_out_) {
    again_ = true;
    return;
  }
  laying_out_ = true;
  // A scroll bar appearing shrinks the viewport and changes the fitting zoom, which may hide it
  // again; three rounds bound that back and forth.
  for (int round = 0; round < 3; ++round) {
    again_ = false;
    LayoutOnce();
    if (!again_) break;
  }
  laying_out_ = false;
  viewport()->update();
}

void PageView::LayoutOnce() {
  QScrollBar* across = horizontalScrollBar();
  QScrollBar* down = verticalScrollBar();
  const QSize view = viewport()->size();
  const double screen_dpi = logicalDpiY();
  // At least 1, so a view narrower than its margins still gives a positive zoom.
  const double room_w = std::max(1, view.width() - 2 * kMargin);
  const double room_h = std::max(1, view.height() - 2 * kMargin);
  if (mode_ == Zoom::kFitInView)
    zoom_ = std::min(room_w / (page_.width * screen_dpi), room_h / (page_.height * screen_dpi));
  else if (mode_ == Zoom::kFitToWidth)
    zoom_ = room_w / (page_.width * screen_dpi);
  zoom_ = std::clamp(zoom_, kLeastZoom / 10, kMostZoom);

  // The point at the middle of the view, as a share of the whole, stays
  // there; a page read from its head or left side stays so.
  const bool at_left = across->value() == 0, at_top = down->value() == 0;
  const double middle_x =
      content_width_ > 0 ? (across->value() + view.width() / 2.0) / content_width_ : 0.5;
  const double middle_y =
      content_height_ > 0 ? (down->value() + view.height() / 2.0) / content_height_ : 0;
  const double dpi = DotsPerInch();
  content_width_ = static_cast<int>(std::lround(page_.width * dpi)) + 2 * kMargin;
  content_height_ = static_cast<int>(std::lround(page_.height * dpi)) + 2 * kMargin;
  across->setPageStep(view.width());
  down->setPageStep(view.height());
  across->setRange(0, std::max(0, content_width_ - view.width()));
  down->setRange(0, std::max(0, content_height_ - view.height()));
  across->setValue(
      at_left ? 0 : static_cast<int>(std::lround(middle_x * content_width_ - view.width() / 2.0)));
  down->setValue(
      at_top ? 0 : static_cast<int>(std::lround(middle_y * content_height_ - view.height() / 2.0)));
}

void PageView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  Relayout();
}

void PageView::scrollContentsBy(int, int) {
  // Scroll values only move where PaperRect places the paper, so a repaint is enough.
  viewport()->update();
}

void PageView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  painter.fillRect(event->rect(), palette().color(QPalette::Dark));
  // Number 0 means no page has been shown yet: only the ground is drawn.
  if (number_ == 0) return;
  const QRectF paper = PaperRect();
  painter.fillRect(paper.translated(kShadow, kShadow), palette().color(QPalette::Shadow));
  painter.fillRect(paper, Qt::white);
  painter.setClipRect(paper.intersected(QRectF(event->rect())));
  painter.translate(paper.topLeft());
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  PaintPage(painter, page_, DotsPerInch());
  painter.end();
  // Signalled after the first full paint, so the page is on screen when it is heard.
  if (!drawn_) {
    drawn_ = true;
    emit PageDrawn(number_);
  }
}

}  // namespace quillo
