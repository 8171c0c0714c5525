/*
 * Frames every page of a report run and drives the run one page at a time. RunReport sets up the
 * canvas once. For each page it asks `stop`, prints the header, lets the body fill the page,
 * restores the top margin, prints the footer and sends the page to the sink if it is selected. The
 * body's Failure, a stop, the page limit or a refused page ends the loop. The sink is finished
 * only when no error was recorded and no stop came; otherwise it is abandoned.
 */
#include "reports/page_frame.h"

#include <algorithm>

#include "core/text/text_helpers.h"

namespace quillo {

namespace {

// A body whose PrintPage keeps answering true ends here with an error rather than running on.
constexpr int kPageLimit = 1000000;
// The header and footer rules: a two-point pen.
constexpr double kRulePen = 2.0 / 72.0;

std::string Cut(const std::string& text, size_t max) {
  return text.size() > max ? text.substr(0, max) : text;
}

}  // namespace

void SetUpCanvas(ReportCanvas& canvas, const ReportRun& run) {
  if (run.opts.landscape)
    canvas.SetPageSize(11, 8.5);
  else
    canvas.SetPageSize(8.5, 11);
  // A printer waste of 0.25 inch gives 0.4 inch sides, with 0.9 at the top and 0.65 at the bottom.
  const double side = std::max(run.waste, 0.4);
  canvas.SetMargins(side, side, side + 0.5, side + 0.25);
  canvas.SetFont(run.opts.font_name, run.opts.font_size);
  canvas.ClearTabs();
  canvas.ClearColumns();
}

void PrintHeader(ReportCanvas& canvas, const ReportRun& run, PageBody& body) {
  const double top = canvas.MarginTop();
  // The titles print in the 0.5 inch kept above the body's margin: Home starts at the raised top.
  canvas.SetMarginTop(top - 0.5);
  canvas.ClearColumns();
  canvas.Home();
  canvas.SetFont(run.opts.font_name, run.opts.font_size);
  canvas.ClearTabs();
  canvas.SetTab(canvas.SectionLeft(), Justify::kCenter, 7.5);
  canvas.SetBold(true);
  canvas.SetItalic(false);
  // The leading tab puts each title on the single centred tab set just above.
  canvas.PrintLn("\t" + OneLineText(run.title1));
  canvas.PrintLn("\t" + OneLineText(run.title2));
  canvas.NewLine();
  const int titles_end = canvas.LineNum();
  body.PrintHeaderExtra(canvas);
  // Column headings below the titles reach into the page: the body starts
  // under them, so no row is drawn over the heading boxes.
  double body_top = top;
  // This applies only when PrintHeaderExtra printed lines. The max keeps the body's top from ever
  // rising above the original margin.
  if (canvas.LineNum() > titles_end)
    body_top = std::max(top, canvas.SectionTop() + (canvas.LineNum() - 1) * canvas.LineHeight());
  canvas.SetMarginTop(body_top);
  canvas.Home();
  canvas.SetBold(false);
  if (run.opts.font_size <= 12) {
    // Both rules are drawn only at 12 points or less. The second stands at a fixed distance from
    // the page top, chosen by font size, whatever the margin.
    canvas.Rule(canvas.SectionLeft(), top - 0.55, canvas.SectionRight(), top - 0.55, kRulePen);
    const double second = run.opts.font_size > 9 ? 0.825 : 0.725;
    canvas.Rule(canvas.SectionLeft(), second, canvas.SectionRight(), second, kRulePen);
  }
}

std::string FooterText(const ReportRun& run) {
  const DateRecType& date = run.work_date;
  // A month outside 1 to 12 gives an empty name instead of indexing past MonthNames.
  const std::string month = date.month >= 1 && date.month <= 12 ? MonthNames[date.month - 1] : "";
  std::string text = "      Printed " + month + " " + date.day_text + ", " + date.year4_text +
                     " ~ " + run.data_set_name + " data set";
  if (run.kind == 5 && run.sighted_markers)
    text += "  '' = seen in checklist area, ' = seen anywhere";
  if (run.kind == 1) text += " ~ " + Cut(WithThousands(run.count) + " records", 30);
  if (run.opts.use_legend) {
    // A 40-character legend on a kind 4 run keeps its first 27 characters; on kind 2 it keeps all
    // 40.
    const size_t max = run.kind >= 3 && run.kind <= 5 ? 27 : 51;
    text += " ~ " + Cut(run.opts.legend, max);
  }
  return text;
}

void PrintFooter(ReportCanvas& canvas, const ReportRun& run) {
  const double bottom = canvas.SectionBottom();
  canvas.SetFont(run.opts.font_name, run.opts.font_size);
  canvas.SetBold(true);
  canvas.SetItalic(false);
  // The footer baseline sits 0.25 inch below the section's bottom, raised by a quarter of a line.
  const double baseline = bottom + 0.25 - canvas.LineHeight() * 0.25;
  canvas.PrintAt(canvas.SectionLeft(), baseline, FooterText(run), Justify::kLeft);
  canvas.PrintAt(canvas.SectionRight(), baseline,
                 "Page " + WithThousands(canvas.PageNumber()) + "      ", Justify::kRight);
  canvas.SetBold(false);
  if (run.opts.font_size <= 12)
    canvas.Rule(canvas.SectionLeft(), bottom, canvas.SectionRight(), bottom, kRulePen);
}

RunOutcome RunReport(const ReportRun& run, PageBody& body, const PageSelection& selection,
                     PageSink& sink, const std::function<bool()>& stop) {
  RunOutcome outcome;
  ReportCanvas canvas;
  SetUpCanvas(canvas, run);
  if (!sink.Begin(canvas.PageWidth(), canvas.PageHeight(), outcome.error)) {
    outcome.ok = false;
    return outcome;
  }
  bool more = true;
  for (int number = 1; more; ++number) {
    if (stop && stop()) {
      outcome.stopped = true;
      break;
    }
    if (number > kPageLimit) {
      outcome.error = "The report stopped after " + WithThousands(kPageLimit) + " pages.";
      break;
    }
    canvas.BeginPage(number);
    const double top = canvas.MarginTop();
    PrintHeader(canvas, run, body);
    canvas.SetFont(run.opts.font_name, run.opts.font_size);
    more = body.PrintPage(canvas);
    // PrintHeader may have lowered the margin for this page's body. Restoring it lets the next
    // page's header start from the same top.
    canvas.SetMarginTop(top);
    if (!body.Failure().empty()) {
      outcome.error = body.Failure();
      break;
    }
    PrintFooter(canvas, run);
    ++outcome.pages_made;
    // Unselected pages are still drawn and counted, so the page numbers and the body's progress
    // advance, but they are not sent.
    if (!selection.Selected(number)) continue;
    if (!sink.Page(canvas.TakePage(), outcome.error)) break;
    ++outcome.pages_sent;
  }
  if (outcome.error.empty() && !outcome.stopped && sink.Finish(outcome.error)) return outcome;
  sink.Abandon();
  outcome.ok = false;
  return outcome;
}

}  // namespace quillo
