#pragma once
// One page of a report on screen, as a sheet of paper on a grey ground: the
// page fitted into the view, fitted to its width, or zoomed in and out, with
// scroll bars when it is larger than the view. It holds the one page it
// shows and nothing else, so its cost does not grow with the report.
#include <QAbstractScrollArea>

#include "reports/report_canvas.h"

namespace quillo {

class PageView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  enum class Zoom { kFitInView, kFitToWidth, kCustom };

  explicit PageView(QWidget* parent = nullptr);

  // Shows `page` from its top; `number` (from 1) tells PageDrawn which it is.
  void ShowPage(PageImage page, int number);
  int PageNumber() const { return number_; }
  const PageImage& Page() const { return page_; }

  void FitInView();
  void FitToWidth();
  void ZoomIn(double factor = 1.1);
  void ZoomOut(double factor = 1.1);
  Zoom ZoomMode() const { return mode_; }
  // 1 is the paper at its own size on this screen.
  double ZoomFactor() const { return zoom_; }

  // Where the paper stands in the viewport.
  QRectF PaperRect() const;

 signals:
  // A page was drawn for the first time since it was turned to.
  void PageDrawn(int number);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  // Screen dots to the inch of the paper at the zoom of the moment.
  double DotsPerInch() const;
  // The zoom of the fitting modes, then the scroll bars' ranges, keeping
  // the point at the middle of the view where it was.
  void Relayout();
  void LayoutOnce();

  PageImage page_;
  int number_ = 0;
  bool drawn_ = false;
  Zoom mode_ = Zoom::kFitInView;
  double zoom_ = 1;
  // The paper with the ground around it, in pixels at the zoom of the moment.
  int content_width_ = 0, content_height_ = 0;
  bool laying_out_ = false, again_ = false;
};

}  // namespace quillo
