/*
 * Draws PageImage pages with QPainter and writes them into PDF files through PdfPageSink.
 * PaintPage maps the page's inch coordinates to font units and then to device dots, drawing the
 * rules before the text. PdfPageSink expects the PageSink call order: Begin, then Page for each
 * page, then Finish or Abandon. It writes to a staging file, and only a successful Finish renames
 * that file onto the target. SendPageFile reads a page file and drives any sink through this
 * order, abandoning it when a step fails or progress asks to stop.
 */
#include "reports/page_painter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

#include "core/text/cp1252.h"
#include "core/text/path_text.h"
#include "reports/report_fonts.h"

namespace quillo {

namespace fs = std::filesystem;

void PaintPage(QPainter& painter, const PageImage& page, double dpi) {
  painter.save();
  // The painter then works in font units, and dpi / kFontUnitsPerInch turns them into device dots.
  const double scale = dpi / kFontUnitsPerInch;
  painter.scale(scale, scale);
  for (const LineItem& line : page.lines) {
    QPen pen(Qt::black);
    // Rule widths are stored in inches, like their ends.
    pen.setWidthF(line.width * kFontUnitsPerInch);
    painter.setPen(pen);
    painter.drawLine(QPointF(line.x1 * kFontUnitsPerInch, line.y1 * kFontUnitsPerInch),
                     QPointF(line.x2 * kFontUnitsPerInch, line.y2 * kFontUnitsPerInch));
  }
  painter.setPen(Qt::black);
  int current = -1;
  for (const TextItem& text : page.texts) {
    // The font changes only when the index changes; an index outside page.fonts keeps the current
    // font.
    if (text.font != current && text.font < page.fonts.size()) {
      painter.setFont(ReportFont(page.fonts[text.font]));
      current = text.font;
    }
    painter.drawText(QPointF(text.x * kFontUnitsPerInch, text.y * kFontUnitsPerInch),
                     FromCp1252(text.text));
  }
  painter.restore();
}

namespace {

// Orientation follows the longer side, and the size is given upright. An 11 × 8.5 page becomes
// named Letter in landscape, while other sizes become custom inch sizes. The zero margins keep
// page coordinates at the paper's edge.
QPageLayout LayoutFor(double width, double height) {
  const bool landscape = width > height;
  const double w = landscape ? height : width, h = landscape ? width : height;
  QPageSize size = (std::abs(w - 8.5) < 1e-6 && std::abs(h - 11) < 1e-6)
                       ? QPageSize(QPageSize::Letter)
                       : QPageSize(QSizeF(w, h), QPageSize::Inch);
  return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(0, 0, 0, 0));
}

}  // namespace

PdfPageSink::PdfPageSink(fs::path file, std::string title, fs::path staging)
    : file_(std::move(file)), temp_(std::move(staging)), title_(std::move(title)) {}

// A sink dropped while still painting discards its staging file rather than leaving it behind.
PdfPageSink::~PdfPageSink() {
  if (painter_) Abandon();
}

bool PdfPageSink::Begin(double width, double height, std::string& error) {
  // Written beside the target and renamed at the end, so a run that stops
  // never leaves a PDF that looks whole.
  if (temp_.empty()) {
    temp_ = file_;
    temp_ += ".part";
  }
  writer_ = std::make_unique<QPdfWriter>(PathQString(temp_));
  // PaintPage receives this 1200 dpi through resolution().
  writer_->setResolution(1200);
  writer_->setTitle(QString::fromStdString(title_));
  writer_->setCreator("Quillo");
  writer_->setPageLayout(LayoutFor(width, height));
  painter_ = std::make_unique<QPainter>();
  if (!painter_->begin(writer_.get())) {
    painter_.reset();
    writer_.reset();
    error = "Could not write " + PathText(file_);
    return false;
  }
  // The first page uses the layout set here; later pages set their own layout before newPage.
  first_ = true;
  return true;
}

bool PdfPageSink::Page(const PageImage& page, std::string& error) {
  if (!painter_) {
    error = "Could not write " + PathText(file_);
    return false;
  }
  // Each later page can differ in size or orientation, so its layout is set before the page is
  // opened.
  if (!first_) {
    writer_->setPageLayout(LayoutFor(page.width, page.height));
    if (!writer_->newPage()) {
      error = "Could not write " + PathText(file_);
      return false;
    }
  }
  first_ = false;
  PaintPage(*painter_, page, writer_->resolution());
  return true;
}

bool PdfPageSink::Finish(std::string& error) {
  // The staging file is renamed onto the target only if the painter ended cleanly; on any failure
  // it is removed instead.
  const bool ended = painter_ && painter_->end();
  painter_.reset();
  writer_.reset();
  std::error_code ec;
  if (ended) fs::rename(temp_, file_, ec);
  if (!ended || ec) {
    fs::remove(temp_, ec);
    error = "Could not write " + PathText(file_);
    return false;
  }
  return true;
}

// Removes the staging file without renaming it, so no partial PDF takes the target's name.
void PdfPageSink::Abandon() {
  if (painter_) painter_->end();
  painter_.reset();
  writer_.reset();
  std::error_code ec;
  fs::remove(temp_, ec);
}

bool SendPageFile(const fs::path& page_file, PageSink& sink, std::string& error,
                  const PageProgress& progress) {
  PageFileReader reader;
  if (!reader.Open(page_file, error)) return false;
  if (!sink.Begin(reader.Width(), reader.Height(), error)) return false;
  PageImage page;
  for (int i = 0; i < reader.PageCount(); ++i) {
    // Progress is told the page index and count before each page. A stop abandons the sink and
    // leaves error empty.
    if (progress && !progress(i, reader.PageCount())) {
      sink.Abandon();
      error.clear();
      return false;
    }
    // error keeps the message from whichever of the reader or the sink failed.
    if (!reader.ReadPage(i, page, error) || !sink.Page(page, error)) {
      sink.Abandon();
      return false;
    }
  }
  return sink.Finish(error);
}

bool PageFileToPdf(const fs::path& page_file, const fs::path& out, std::string& error,
                   const PageProgress& progress, const fs::path& staging) {
  PdfPageSink sink(out, "Quillo Report", staging);
  return SendPageFile(page_file, sink, error, progress);
}

}  // namespace quillo
