#pragma once
// The frame every printed page shares (margins, the header with the two
// title lines, the footer with the date, data set, count, legend and page
// number, the rules) and the loop that makes a run's pages one at a time.
#include <cstdint>
#include <functional>
#include <string>

#include "core/files/print_prefs.h"
#include "core/rules/dates.h"
#include "reports/page_selection.h"
#include "reports/page_sink.h"
#include "reports/report_canvas.h"

namespace quillo {

// What the frame and the page bodies read of one run.
struct ReportRun {
  int kind = 1;
  PrintOptType opts;
  std::string title1, title2;
  int32_t count = 0;
  // A listing whose second title line was "QTY": quantities in the comments.
  bool list_quantities = false;
  DateRecType work_date;  // the day the data set was opened
  std::string data_set_name;
  // Checklist notation of kinds 3 to 5 (the page bodies read these).
  bool check_boxes = false, underline_boxes = false, sighted_markers = false;
  bool area_markers = false, endemic_markers = false;
  // The printer's unprintable border on each side, inches (0 for PDF).
  double waste = 0;
};

// One kind's page body: fills the page below the header and answers whether
// more pages follow. A body that meets an unreadable input sets Failure()
// and answers false.
class PageBody {
 public:
  virtual ~PageBody() = default;
  virtual bool PrintPage(ReportCanvas& canvas) = 0;
  // Lines of the header below the titles (the census column headings).
  virtual void PrintHeaderExtra(ReportCanvas&) {}
  const std::string& Failure() const { return failure_; }
  // How far the pages are: `Done()` of `Total()` steps (for the busy
  // window's meter); a body that cannot tell answers 0 for the total.
  virtual int64_t Total() const { return 0; }
  virtual int64_t Done() const { return 0; }

 protected:
  std::string failure_;
};

// Page size and margins: each margin is the printer's waste but at least 0.4
// inch, plus 0.5 inch at the top for the header and 0.25 at the bottom for
// the footer.
void SetUpCanvas(ReportCanvas& canvas, const ReportRun& run);
// The header: the titles and the body's column headings. Headings that reach
// below the top margin move it down for the page's body; the caller puts the
// margin back before the next page.
void PrintHeader(ReportCanvas& canvas, const ReportRun& run, PageBody& body);
void PrintFooter(ReportCanvas& canvas, const ReportRun& run);
// The footer's left text: date, data set, count, legend.
std::string FooterText(const ReportRun& run);

struct RunOutcome {
  bool ok = true;
  bool stopped = false;  // `stop` said so: the sink was abandoned
  int pages_made = 0;
  int pages_sent = 0;
  std::string error;
};

// Makes every page of the run and hands those selected to `sink`. A page
// limit stops a body that never ends; so does `stop` (the user's Cancel),
// asked before each page: the sink then drops what it was given.
RunOutcome RunReport(const ReportRun& run, PageBody& body, const PageSelection& selection,
                     PageSink& sink, const std::function<bool()>& stop = {});

}  // namespace quillo
