#pragma once
// "RPTFILE.TMP": the pages of a previewed run, written page by page as the
// run makes them and read back by the preview, the printer and the PDF, RTF
// and HTML writers. Our own format, little-endian:
//
//   header, 32 bytes
//        0     8  magic "QLOPAGES"
//        8     2  version (1)
//       10     6  zero
//       16     8  page width, inches (IEEE double)
//       24     8  page height, inches
//   then one block per page
//        0     4  tag "PAGE"
//        4     4  page number (printed number; pages may be left out)
//        8     4  length of the rest of the block
//       12     8  page width, 8 page height (a page may be turned)
//       28     2  font count; each: name (length byte + text), size (double),
//                 flags (bit 0 bold, bit 1 italic)
//          4  line count; each: x1, y1, x2, y2, width (doubles, inches)
//          4  text count; each: x, y (doubles), font index (2), length (2),
//                 the Windows-1252 text
//   and a trailer
//        0     4  tag "DONE"
//        4     4  page count
// A file without its trailer was not finished and is never shown as a report.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "reports/page_sink.h"
#include "reports/report_canvas.h"

namespace quillo {

inline constexpr uint16_t kPageFileVersion = 1;

class PageFileWriter {
 public:
  // False with `error` naming the file when it cannot be made.
  bool Create(const std::filesystem::path& file, double width, double height, std::string& error);
  bool AddPage(const PageImage& page, std::string& error);
  // Writes the trailer and closes; false when anything failed on the way.
  bool Finish(std::string& error);
  int PageCount() const { return pages_; }

 private:
  std::filesystem::path file_;
  std::ofstream out_;
  int pages_ = 0;
};

// The page file as the sink of a preview run. A run that stops removes the
// file, so no page file is ever shown as a whole report.
class PageFileSink : public PageSink {
 public:
  explicit PageFileSink(std::filesystem::path file) : file_(std::move(file)) {}
  bool Begin(double width, double height, std::string& error) override {
    return writer_.Create(file_, width, height, error);
  }
  bool Page(const PageImage& page, std::string& error) override {
    return writer_.AddPage(page, error);
  }
  bool Finish(std::string& error) override { return writer_.Finish(error); }
  void Abandon() override;

 private:
  std::filesystem::path file_;
  PageFileWriter writer_;
};

class PageFileReader {
 public:
  // Reads the header and the index of pages; false with `error` for a file
  // that is missing, of another version, damaged or unfinished. `stopped`,
  // when given, is asked now and then on the way through a long file and
  // at its end; once it answers true, Open gives up: false, `error` empty.
  bool Open(const std::filesystem::path& file, std::string& error,
            const std::function<bool()>& stopped = {});
  int PageCount() const { return static_cast<int>(offsets_.size()); }
  double Width() const { return width_; }
  double Height() const { return height_; }
  // Page 0..PageCount()-1.
  bool ReadPage(int index, PageImage& page, std::string& error);

 private:
  std::filesystem::path file_;
  std::ifstream in_;
  double width_ = 8.5, height_ = 11;
  std::vector<std::streamoff> offsets_;
};

}  // namespace quillo
