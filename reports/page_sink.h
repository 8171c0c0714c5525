#pragma once
// Where the pages of a run go as they are made: the page file, a PDF file,
// the printer, or a list in memory (tests). A run hands each page over and
// keeps none, so memory does not grow with the pages.
#include <functional>
#include <string>
#include <vector>

#include "reports/report_canvas.h"

namespace quillo {

// Told as a page file is written out that `done` of `total` steps are done;
// false stops the writing, which then leaves no file and no error.
using PageProgress = std::function<bool(int done, int total)>;

class PageSink {
 public:
  virtual ~PageSink() = default;
  // Each returns false with `error` naming what failed; the run then stops.
  virtual bool Begin(double width, double height, std::string& error) = 0;
  virtual bool Page(const PageImage& page, std::string& error) = 0;
  virtual bool Finish(std::string& error) = 0;
  // The run stopped: what was written must not pass for a whole report.
  virtual void Abandon() {}
};

class CollectedPages : public PageSink {
 public:
  bool Begin(double, double, std::string&) override { return true; }
  bool Page(const PageImage& page, std::string&) override {
    pages.push_back(page);
    return true;
  }
  bool Finish(std::string&) override {
    finished = true;
    return true;
  }
  void Abandon() override { abandoned = true; }
  std::vector<PageImage> pages;
  bool finished = false;
  bool abandoned = false;
};

}  // namespace quillo
