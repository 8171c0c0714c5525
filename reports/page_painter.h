#pragma once
// Pages drawn with QPainter: on a printer, a PDF file or the preview.
#include <QPainter>
#include <filesystem>
#include <memory>
#include <string>

#include "reports/page_file.h"
#include "reports/page_sink.h"

class QPdfWriter;

namespace quillo {

// Draws `page` with its top left at the painter's origin, `dpi` device dots
// to the inch.
void PaintPage(QPainter& painter, const PageImage& page, double dpi);

// A PDF file written page by page.
class PdfPageSink : public PageSink {
 public:
  // Written under `staging` (empty: "<file>.part") and renamed into place.
  PdfPageSink(std::filesystem::path file, std::string title, std::filesystem::path staging = {});
  ~PdfPageSink() override;
  bool Begin(double width, double height, std::string& error) override;
  bool Page(const PageImage& page, std::string& error) override;
  bool Finish(std::string& error) override;
  void Abandon() override;

 private:
  std::filesystem::path file_;
  std::filesystem::path temp_;
  std::string title_;
  std::unique_ptr<QPdfWriter> writer_;
  std::unique_ptr<QPainter> painter_;
  bool first_ = true;
};

// The page file of a preview written into a PDF file (the RTF and HTML
// documents: page_documents.h). False with `error` on a failure.
bool PageFileToPdf(const std::filesystem::path& page_file, const std::filesystem::path& out,
                   std::string& error, const PageProgress& progress = {},
                   const std::filesystem::path& staging = {});

// The page file's pages into any sink (the printer of the preview's Print).
// With `progress`, told before each page; when it stops the sending, the
// sink abandons what it had and `error` stays empty.
bool SendPageFile(const std::filesystem::path& page_file, PageSink& sink, std::string& error,
                  const PageProgress& progress = {});

}  // namespace quillo
