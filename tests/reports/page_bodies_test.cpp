// The page bodies printed into pages in memory, from fixture files in the
// formats their producers write.
#include <gtest/gtest.h>

#include <QWidget>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>

#include "reports/page_census.h"
#include "reports/page_checklist.h"
#include "reports/page_frame.h"
#include "reports/page_summaries.h"
#include "reports/page_texts.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

// Every text line of a page's body (header and footer left out).
std::vector<std::string> BodyLines(const PageImage& page, double top = 0.9, double bottom = 10.35) {
  // Copying the whole page keeps its fonts and size. Only text items strictly between `top` and
  // `bottom` survive, and the defaults cut off the header band above and the footer band below.
  PageImage body = page;
  body.texts.clear();
  for (const TextItem& t : page.texts)
    if (t.y > top && t.y < bottom) body.texts.push_back(t);
  return body.TextLines();
}

// Whether a line reads `text`, blanks around it aside.
bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
  // Blanks are trimmed from both ends before comparing. An all-blank line has no first non-blank,
  // so it never matches, not even an empty `text`.
  for (const std::string& line : lines) {
    const size_t first = line.find_first_not_of(' ');
    const size_t last = line.find_last_not_of(' ');
    if (first != std::string::npos && line.substr(first, last - first + 1) == text) return true;
  }
  return false;
}

// A failed run is recorded as a test failure, but whatever pages were collected are still
// returned, so the caller's size checks report too.
std::vector<PageImage> Pages(const ReportRun& run, PageBody& body) {
  CollectedPages pages;
  const RunOutcome outcome = RunReport(run, body, PageSelection(), pages);
  EXPECT_TRUE(outcome.ok) << outcome.error;
  return pages.pages;
}

// The count depends on the run's font and size. Tests build their inputs from it so a page break
// lands where they mean it to, not at a fixed number of lines.
int BodyLinesPerPage(const ReportRun& run) {
  ReportCanvas canvas;
  SetUpCanvas(canvas, run);
  return canvas.LinesPerColumn();
}

// The body lines of a census page: the page's lines less the census
// column headings and the empty line under them.
int CensusLinesPerPage(const ReportRun& run) {
  ReportCanvas canvas;
  SetUpCanvas(canvas, run);
  const double line = canvas.LineHeight();
  // The body starts at whichever is lower on the page: the top margin, or five lines below half a
  // unit above it, which leaves room for the census headings.
  const double body_top = std::max(canvas.MarginTop(), canvas.MarginTop() - 0.5 + 5 * line);
  // The 1e-9 keeps an exact fit from being lost to rounding. If the quotient comes out as
  // 59.9999999999, floor still yields 60.
  return static_cast<int>(std::floor((canvas.SectionBottom() - body_top) / line + 1e-9));
}

class PageBodies : public ::testing::Test {
 protected:
  void SetUp() override {
    // A Qt application must exist before any canvas measures text. The fixed work date and
    // data-set name make the footer texts predictable.
    test::EnsureQtApp();
    run.work_date = MakeDateRec(2026, 3, 5);
    run.data_set_name = "BIRDS";
  }
  void WriteLines(const std::filesystem::path& file, const std::vector<std::string>& lines) {
    // Binary mode keeps each line ending exactly "\r\n" on every platform, the form the report
    // producers write.
    std::ofstream out(file, std::ios::binary);
    for (const std::string& line : lines) out << line << "\r\n";
  }
  test::TempDir dir;
  ReportRun run;
};

TEST_F(PageBodies, FooterNamesDateDataSetCountAndLegend) {
  run.kind = 1;
  run.count = 9999;
  // The record count gets its thousands separator, and the footer opens with six blanks.
  EXPECT_EQ(FooterText(run), "      Printed March 5, 2026 ~ BIRDS data set ~ 9,999 records");
  run.opts.use_legend = true;
  run.opts.legend = std::string(48, 'L');
  EXPECT_EQ(FooterText(run), "      Printed March 5, 2026 ~ BIRDS data set ~ 9,999 records ~ " +
                                 std::string(48, 'L'));
  // Kind 4 keeps only the legend's first 27 characters, where kind 1 printed all 48.
  run.kind = 4;
  EXPECT_EQ(FooterText(run),
            "      Printed March 5, 2026 ~ BIRDS data set ~ " + std::string(27, 'L'));
  run.kind = 5;
  run.sighted_markers = true;
  EXPECT_NE(FooterText(run).find("  '' = seen in checklist area, ' = seen anywhere ~ "),
            std::string::npos);
}

// The footer's page number of a long report has its thousands separators,
// as the preview's page field and the counts of the busy window have.
TEST_F(PageBodies, FooterPageNumbersHaveTheirSeparators) {
  // The cases cross each separator boundary, 999 to 1,000 and into seven digits, and every footer
  // text ends in six blanks.
  const std::pair<int, const char*> cases[] = {
      {1, "Page 1      "}, {999, "Page 999      "}, {1000, "Page 1,000      "},
      {36417, "Page 36,417      "}, {1019663, "Page 1,019,663      "}};
  for (const auto& [number, said] : cases) {
    ReportCanvas canvas;
    SetUpCanvas(canvas, run);
    // A footer is printed into a fresh page of the given number. The test then looks for the exact
    // text among the page's items.
    canvas.BeginPage(number);
    PrintFooter(canvas, run);
    const PageImage page = canvas.TakePage();
    std::vector<std::string> texts;
    for (const TextItem& text : page.texts) texts.push_back(text.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), said), texts.end())
        << number << ": " << ::testing::PrintToString(texts);
  }
}

TEST_F(PageBodies, LegendIsCutAtFiftyOneOutsideTheChecklists) {
  run.kind = 16;
  run.opts.use_legend = true;
  run.opts.legend = std::string(60, 'x');  // longer than a record holds
  const std::string text = FooterText(run);
  // Three characters past " ~ " is where the legend begins, and only its first 51 characters
  // remain.
  EXPECT_EQ(text.substr(text.find(" ~ x") + 3), std::string(51, 'x'));
}

TEST_F(PageBodies, HeaderRulesOnlyUpToTwelvePoints) {
  run.kind = 17;
  for (int size : {9, 10, 12, 13}) {
    run.opts.font_size = static_cast<int16_t>(size);
    NoteLinesPages body({"one"});
    const auto pages = Pages(run, body);
    ASSERT_EQ(pages.size(), 1u);
    // At 12 points and below the header has three rules; at 13 points none.
    EXPECT_EQ(pages[0].lines.size(), size <= 12 ? 3u : 0u) << size;
    if (size <= 12) {
      // The second rule's height depends on size: 0.725 at 9 points, 0.825 at 10 and at 12.
      const double second = size > 9 ? 0.825 : 0.725;
      EXPECT_DOUBLE_EQ(pages[0].lines[1].y1, second);
    }
    const auto all = pages[0].TextLines();
    EXPECT_EQ(all.back().substr(all.back().size() - 12), "Page 1      ");
  }
}

TEST_F(PageBodies, FieldNoteOneLineMoreThanAPageLosesNothing) {
  run.kind = 17;
  const int per_page = BodyLinesPerPage(run);
  std::vector<std::string> lines;
  for (int i = 1; i <= per_page + 1; ++i)
    lines.push_back("note line " + std::to_string(i) + "\r\n");
  NoteLinesPages body(lines);
  const auto pages = Pages(run, body);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(BodyLines(pages[0]).size(), static_cast<size_t>(per_page));
  EXPECT_EQ(BodyLines(pages[1]),
            std::vector<std::string>{"note line " + std::to_string(per_page + 1)});
}

// The field-note window's Print: a line wider than the page wraps at its
// blanks inside the right margin, every word kept; a tab prints as blanks.
TEST_F(PageBodies, FieldNoteLinesWrapInsideThePageAndTabsPrintAsBlanks) {
  run.kind = 17;
  std::string line;
  // The line grows a word at a time until it reaches at least 118 characters, then is cut at 124.
  // Its last word may be cut short.
  for (int n = 1; line.size() < 118; ++n) line += "godwit" + std::to_string(n) + " ";
  line = line.substr(0, 124);
  // The first line holds a non-ASCII byte and a tab. The second is too wide for the page.
  NoteLinesPages body({"Seen near Z\xFCrich\there", line});
  const auto pages = Pages(run, body);
  ASSERT_EQ(pages.size(), 1u);
  // A separate canvas set up like the run measures each printed item in its own font. The item's
  // right edge must stay within the section, with 1e-6 of slack.
  ReportCanvas measure;
  SetUpCanvas(measure, run);
  std::string printed;
  bool tab_as_blanks = false;
  for (const TextItem& item : pages[0].texts) {
    if (item.y < 0.9 || item.y > 10.35) continue;
    measure.SetFont(pages[0].fonts[item.font].name, pages[0].fonts[item.font].size);
    EXPECT_LE(item.x + measure.TextWidth(item.text), measure.SectionRight() + 1e-6) << item.text;
    // The tab must come out as eight blanks, with the non-ASCII byte kept in place.
    if (item.text == "Seen near Z\xFCrich" + std::string(8, ' ') + "here") tab_as_blanks = true;
    printed += item.text + " ";
  }
  EXPECT_TRUE(tab_as_blanks) << printed;
  // The tab line plus the wide line wrapped onto at least two lines.
  EXPECT_GE(BodyLines(pages[0]).size(), 3u);
  // Joined with blanks, the printed items must hold the wide line up to its last blank, so
  // wrapping dropped no whole word. The cut last word is left out of the check.
  EXPECT_NE(printed.find(line.substr(0, line.find_last_of(' '))), std::string::npos) << printed;
}

TEST_F(PageBodies, TripLogDashLinesPrintAsFourInchRules) {
  run.kind = 19;
  run.opts.font_size = 14;  // no header rules to tell apart
  WriteLines(dir / "TRIPLOG", {"Trip one", "------------", "Trip two"});
  // The second argument true makes a line of dashes print as a rule. The duplicate list below
  // passes false.
  TextFilePages body(dir / "TRIPLOG", true);
  const auto pages = Pages(run, body);
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].lines.size(), 1u);
  // The rule is exactly 4.0 wide and starts at 0.4 + 1.
  EXPECT_DOUBLE_EQ(pages[0].lines[0].x2 - pages[0].lines[0].x1, 4.0);
  EXPECT_DOUBLE_EQ(pages[0].lines[0].x1, 0.4 + 1);
  const auto lines = BodyLines(pages[0]);
  // The rule's two lines hold only a blank each.
  EXPECT_EQ(lines, (std::vector<std::string>{"Trip one", " ", " ", "Trip two"}));
  // The duplicate list prints its dashes as text.
  TextFilePages duplicates(dir / "TRIPLOG", false);
  run.kind = 12;
  EXPECT_TRUE(HasLine(BodyLines(Pages(run, duplicates)[0]), "------------"));
}

TEST_F(PageBodies, MissingInputStopsTheRunNamingTheFile) {
  run.kind = 12;
  TextFilePages body(dir / "DUPLICAT.TXT", false);
  CollectedPages pages;
  // No input file was written, so the run must fail. The error must name the file, and the
  // collector must be marked abandoned and never finished.
  const RunOutcome outcome = RunReport(run, body, PageSelection(), pages);
  EXPECT_FALSE(outcome.ok);
  EXPECT_NE(outcome.error.find("DUPLICAT.TXT"), std::string::npos);
  EXPECT_TRUE(pages.abandoned);
  EXPECT_FALSE(pages.finished);
}

void WriteCensus(const std::filesystem::path& file, const std::vector<CensusRowType>& rows) {
  // Rows are packed to kCensusRowSize bytes each and written back to back with no separator, the
  // layout CensusPages reads.
  std::ofstream out(file, std::ios::binary);
  for (const CensusRowType& row : rows) {
    uint8_t bytes[kCensusRowSize];
    PackCensusRow(row, bytes);
    out.write(reinterpret_cast<const char*>(bytes), kCensusRowSize);
  }
}

// The twelve counts run from `first` to `first` + 11, so SpeciesRow(10, 1) holds 1 through 12. The
// thirteenth slot, 999, is the total.
CensusRowType SpeciesRow(int16_t species, int first) {
  CensusRowType row;
  row.type = 1;
  row.species = species;
  for (int i = 0; i < 12; ++i) row.counts[static_cast<size_t>(i)] = first + i;
  row.counts[12] = 999;
  return row;
}

// The texts of the body line that starts with `name`.
std::vector<std::string> Cells(const PageImage& page, const std::string& name) {
  double y = -1;
  // The line is found by its first item: leading blanks stripped, the text equal to `name`. When
  // several items match, the last one's height wins.
  for (const TextItem& t : page.texts)
    if (t.text.substr(t.text.find_first_not_of(' ') == std::string::npos
                          ? 0
                          : t.text.find_first_not_of(' ')) == name)
      y = t.y;
  std::vector<std::string> cells;
  // Items on one printed line share the same computed y, so exact equality gathers the cells. When
  // no name matched, y stays -1, which normally leaves the result empty.
  for (const TextItem& t : page.texts)
    if (t.y == y) cells.push_back(t.text);
  return cells;
}

TEST_F(PageBodies, CensusRowsRoundTripTheirBytes) {
  CensusRowType family;
  family.type = 0;
  family.family = "Ducks";
  family.latin = "ANSERIFORMES Anatidae";
  CensusRowType totals = SpeciesRow(0, 1);
  totals.type = 2;
  totals.species = 0;
  for (const CensusRowType& row : {family, SpeciesRow(42, 3), totals}) {
    uint8_t bytes[kCensusRowSize];
    PackCensusRow(row, bytes);
    EXPECT_EQ(UnpackCensusRow(bytes), row);
  }
  uint8_t bytes[kCensusRowSize];
  PackCensusRow(SpeciesRow(42, 3), bytes);
  // SpeciesRow(42, 3) starts its counts at 3, so byte 3 holding 3 shows where species counts
  // begin. The totals row's first count is 1 and sits at byte 1.
  EXPECT_EQ(bytes[3], 3);  // a species row's counts begin at offset 3
  PackCensusRow(totals, bytes);
  EXPECT_EQ(bytes[1], 1);  // a totals row's at offset 1
}

TEST_F(PageBodies, CensusTenYearsAndTwelveDaysDashTheirUnusedColumns) {
  AppState state;
  MasterRecType mallard;
  mallard.species_number = 10;
  mallard.english_name = "Mallard";
  state.WorldList.Append(mallard, 1);
  CensusRowType family;
  family.type = 0;
  family.family = "Ducks";
  CensusRowType totals = SpeciesRow(0, 1);
  totals.type = 2;
  WriteCensus(dir / "DIST.TMP", {family, SpeciesRow(10, 1), totals});
  CensusInfo info;
  info.start_year_index = 75;  // 2005
  info.species_count = 1;
  // Every column is marked as having a species. The test then checks which columns are dashed by
  // the report kind and day count.
  info.column_species.fill(1);

  run.kind = 10;
  run.opts.font_size = 9;
  {
    CensusPages body(state, run, dir / "DIST.TMP", info);
    const auto pages = Pages(run, body);
    ASSERT_EQ(pages.size(), 1u);
    const auto row = Cells(pages[0], "Mallard");
    ASSERT_EQ(row.size(), 14u);
    // In the ten-year kind, cells 1 to 10 are years, so cell 10 shows the tenth count, 10. Cells
    // 11 and 12 are dashed, and cell 13 is the total.
    EXPECT_EQ(row[10], "10");
    EXPECT_EQ(row[11], "-     ");
    EXPECT_EQ(row[12], "-     ");
    EXPECT_EQ(row[13], "999");
    const auto heading = Cells(pages[0], "Total");
    // Start index 75 heads the first year column "05" and the tenth "14".
    EXPECT_EQ(heading[1], "05");
    EXPECT_EQ(heading[10], "14");
    EXPECT_EQ(heading[11], "-");
    const auto lines = BodyLines(pages[0], 0.9);
    EXPECT_TRUE(HasLine(lines, "1 Total Species"));
  }
  run.kind = 11;
  info.day_count = 5;
  info.days = {28, 29, 30, 31, 1};
  {
    CensusPages body(state, run, dir / "DIST.TMP", info);
    const auto pages = Pages(run, body);
    const auto row = Cells(pages[0], "Mallard");
    ASSERT_EQ(row.size(), 14u);
    // With five days, cell 5 holds the fifth count, 5, and cells 6 to 12 are dashed.
    EXPECT_EQ(row[5], "5");
    for (int column = 6; column <= 12; ++column)
      EXPECT_EQ(row[static_cast<size_t>(column)], "-     ");
    EXPECT_EQ(row[13], "999");
    const auto totals_row = Cells(pages[0], "Species Totals");
    EXPECT_EQ(totals_row[5], "1");
    EXPECT_EQ(totals_row[6], "-");
  }
  info.dots = true;
  {
    CensusRowType sparse = SpeciesRow(10, 0);
    WriteCensus(dir / "DIST.TMP", {sparse, totals});
    CensusPages body(state, run, dir / "DIST.TMP", info);
    const auto row = Cells(Pages(run, body)[0], "Mallard");
    // In dots mode a zero count prints "." and a non-zero count "X". SpeciesRow(10, 0) has 0 in
    // cell 1 and 1 in cell 2.
    EXPECT_EQ(row[1], ".   ");
    EXPECT_EQ(row[2], "X   ");
  }
}

TEST_F(PageBodies, CensusWhoseRowsFillThePageCarriesItsTotalsOver) {
  AppState state;
  run.kind = 8;
  run.opts.font_size = 9;
  // The census count is used here instead of BodyLinesPerPage because its column headings take
  // body lines.
  const int per_page = CensusLinesPerPage(run);
  std::vector<CensusRowType> rows;
  for (int i = 0; i < per_page - 2; ++i) rows.push_back(SpeciesRow(static_cast<int16_t>(i + 1), 0));
  CensusRowType totals = SpeciesRow(0, 1);
  totals.type = 2;
  rows.push_back(totals);  // an empty line and the totals: the page is full
  WriteCensus(dir / "DIST.TMP", rows);
  CensusInfo info;
  info.species_count = static_cast<int16_t>(per_page - 2);
  info.start_month = 11;
  CensusPages body(state, run, dir / "DIST.TMP", info);
  const auto pages = Pages(run, body);
  ASSERT_EQ(pages.size(), 2u);
  // The heading's "Totals" stays on the first page while the "Species Totals" row and the species
  // count carry over to the second.
  EXPECT_EQ(Cells(pages[0], "Totals").front(), "Totals");
  EXPECT_FALSE(Cells(pages[1], "Species Totals").empty());
  EXPECT_TRUE(HasLine(BodyLines(pages[1], 0.9), std::to_string(per_page - 2) + " Total Species"));
  // The twelve-months heading starts at the criteria's month.
  const auto heading = Cells(pages[0], "Total");
  EXPECT_EQ(heading[1], "Nov");
  // Starting at month 11, the heading runs Nov, Dec and then Jan, across the year's end.
  EXPECT_EQ(heading[3], "Jan");
}

TEST_F(PageBodies, CensusRowsOfEveryPageStandBelowACleanHeading) {
  // Enough species for three pages; each page's heading boxes hold the
  // heading texts alone and every species has a row of its own under them.
  AppState state;
  std::vector<CensusRowType> rows;
  CensusRowType family;
  family.type = 0;
  family.family = "Cracids";
  rows.push_back(family);
  const int species = 150;
  for (int i = 1; i <= species; ++i) {
    MasterRecType bird;
    bird.species_number = static_cast<int16_t>(i);
    bird.english_name = "Bird number " + std::to_string(i);
    state.WorldList.Append(bird, 1);
    rows.push_back(SpeciesRow(static_cast<int16_t>(i), i));
  }
  CensusRowType totals = SpeciesRow(0, 1);
  totals.type = 2;
  rows.push_back(totals);
  WriteCensus(dir / "DIST.TMP", rows);
  CensusInfo info;
  info.start_year_index = 88;  // 2018
  info.start_month = 1;
  info.species_count = species;

  struct Case {
    int kind;
    int font_size;
    std::set<std::string> heading;
  };
  // Start index 88 gives ten year headings, "18" to "27". The unused columns head with "-", and
  // the row label column with a blank.
  const std::set<std::string> years = {" ",  "18", "19", "20", "21", "22",   "23",
                                       "24", "25", "26", "27", "-",  "Total"};
  const std::set<std::string> months = {" ",   "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec", "Total"};
  for (const Case& c :
       {Case{10, 9, years}, Case{10, 10, years}, Case{8, 9, months}, Case{8, 12, months}}) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + ", " + std::to_string(c.font_size) + " pt");
    run.kind = c.kind;
    run.opts.font_size = static_cast<int16_t>(c.font_size);
    CensusPages body(state, run, dir / "DIST.TMP", info);
    const auto pages = Pages(run, body);
    ASSERT_GE(pages.size(), 3u);
    // One line is taken as 1.2 times the point size, at 72 points to the unit. Each text box
    // reaches from 0.8 of a line above its baseline to 0.2 below.
    const double line = c.font_size * 1.2 / 72;
    std::map<std::string, int> rows_of;
    for (const PageImage& page : pages) {
      SCOPED_TRACE("page " + std::to_string(page.number));
      double heading = -1;
      for (const TextItem& t : page.texts)
        if (t.text == "Total") heading = t.y;
      ASSERT_GT(heading, 0);
      // The heading's boxes: from its line's top to its bottom.
      const double box_top = heading - 0.8 * line, box_bottom = box_top + line;
      double first_row = 99;
      for (const TextItem& t : page.texts) {
        const double top = t.y - 0.8 * line, bottom = top + line;
        // Two boxes count as overlapping only past 1e-6, so a row box that just touches the
        // heading's bottom is not taken as inside it.
        const bool in_boxes = top < box_bottom - 1e-6 && bottom > box_top + 1e-6;
        if (in_boxes) {
          EXPECT_TRUE(c.heading.count(t.text)) << "\"" << t.text << "\" in the heading boxes";
        }
        // The topmost item below the heading and above the footer band is the page's first row.
        if (t.y > heading + 1e-6 && t.y < page.height - 0.9) first_row = std::min(first_row, t.y);
        if (t.text.find("Bird number ") == std::string::npos) continue;
        ++rows_of[t.text];
        // The name and its thirteen figures on one line.
        EXPECT_EQ(Cells(page, t.text.substr(t.text.find('B'))).size(), 14u) << t.text;
      }
      // The first row of the page stands on a line of its own below the heading.
      EXPECT_GE(first_row - 0.8 * line, box_bottom - 1e-6);
    }
    // Over all pages each of the 150 names appears exactly once, so no row is lost or repeated at
    // a page break.
    ASSERT_EQ(rows_of.size(), static_cast<size_t>(species));
    for (const auto& [name, count] : rows_of) EXPECT_EQ(count, 1) << name;
  }
}

std::vector<std::string> SummaryFile(int detail_lines) {
  // Three leading lines, then the two heading lines the summary repeats, then the numbered detail
  // lines.
  std::vector<std::string> lines = {"head 1", "head 2", "head 3", "HEADING ONE", "HEADING TWO"};
  for (int i = 1; i <= detail_lines; ++i) lines.push_back("detail " + std::to_string(i));
  return lines;
}

int Count(const std::vector<PageImage>& pages, const std::string& text) {
  // This counts text items, not occurrences, so an item holding the text twice adds one.
  int count = 0;
  for (const PageImage& page : pages)
    for (const TextItem& t : page.texts)
      if (t.text.find(text) != std::string::npos) ++count;
  return count;
}

TEST_F(PageBodies, StateSummaryRepeatsItsHeadingsAThirdDownThePage) {
  run.kind = 14;
  run.opts.font_name = "Courier New";
  run.opts.font_size = 9;
  const int per_page = BodyLinesPerPage(run);
  WriteLines(dir / "SUMTEMP.TXT", SummaryFile(per_page - 6));
  StateSummaryPages body(dir / "SUMTEMP.TXT", false, false);
  const auto pages = Pages(run, body);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(Count(pages, "HEADING ONE"), 3);
  const auto lines = BodyLines(pages[0]);
  EXPECT_EQ(lines[0], "HEADING ONE");
  // Of the three heading copies, the test checks the one at index per_page / 3. With 60 lines a
  // page, that is index 20.
  const int x = per_page / 3 + 4;
  EXPECT_EQ(lines[static_cast<size_t>(x - 4)], "HEADING ONE");
  EXPECT_EQ(Count(pages, "detail"), per_page - 6);

  // Plain mode (count 9999) never repeats them, indented from its window.
  StateSummaryPages plain(dir / "SUMTEMP.TXT", true, true);
  const auto plain_pages = Pages(run, plain);
  EXPECT_EQ(Count(plain_pages, "HEADING ONE"), 0);
  // Plain mode prints neither the three leading lines nor the headings, so the first body line is
  // the first detail.
  EXPECT_EQ(BodyLines(plain_pages[0])[0], std::string(10, ' ') + "detail 1");
}

TEST_F(PageBodies, StateSummaryTurnsPlainAfterItsFirstEmptyLine) {
  run.kind = 13;
  auto lines = SummaryFile(3);
  for (const char* more : {"", "skip 1", "skip 2", "skip 3", "after 1", "", "after 2"})
    lines.push_back(more);
  WriteLines(dir / "SUMTEMP.TXT", lines);
  StateSummaryPages body(dir / "SUMTEMP.TXT", false, false);
  const auto pages = Pages(run, body);
  ASSERT_EQ(pages.size(), 2u);  // the empty line ends the detail page
  EXPECT_EQ(Count(pages, "skip"), 0);
  // After the first empty line the next three lines are skipped. The rest print on a page of their
  // own without the headings.
  EXPECT_EQ(BodyLines(pages[1]), (std::vector<std::string>{"after 1", "after 2"}));
  EXPECT_EQ(Count({pages[1]}, "HEADING"), 0);
}

TEST_F(PageBodies, WorldAndCountySummaryLines) {
  // The first two characters and the two before the last are removed. "- NORTH AMERICA -x" drops
  // "- " and " -", leaving "NORTH AMERICAx".
  EXPECT_EQ(SummaryHeadingText("- NORTH AMERICA -x"), "NORTH AMERICAx");
  EXPECT_EQ(SummaryHeadingText("- ----A LIST ----"), "----A LIST --");
  std::string name, count;
  // The dot leaders are dropped from the name, and the count keeps its leading blank.
  SplitSummaryLine("United States........ 612", 28, 28, name, count);
  EXPECT_EQ(name, "United States");
  EXPECT_EQ(count, " 612");

  run.kind = 16;
  WriteLines(dir / "WORLDSUM.TMP",
             {"- NORTH AMERICA -x", "- ----A LIST ----", "Mexico........ 12"});
  WorldSummaryPages world(dir / "WORLDSUM.TMP");
  const auto pages = Pages(run, world);
  const auto lines = BodyLines(pages[0]);
  // In the printed world summary a name's dot leaders become blanks.
  EXPECT_EQ(lines, (std::vector<std::string>{"NORTH AMERICAx", "----A LIST --", "Mexico  12"}));
  for (const TextItem& t : pages[0].texts) {
    // Fifth character "H": at the name tab; "A": centred in the heading width.
    if (t.text == "NORTH AMERICAx") {
      EXPECT_DOUBLE_EQ(t.x, 0.4 + 3.125);
    }
    if (t.text == "----A LIST --") {
      EXPECT_GT(t.x, 0.4 + 3.125);
    }
  }

  run.kind = 20;
  WriteLines(dir / "COUNTY.TMP", {"- ----A LIST ----", "Harris...... 7"});
  CountySummaryPages county(dir / "COUNTY.TMP");
  const auto county_lines = BodyLines(Pages(run, county)[0]);
  ASSERT_EQ(county_lines.size(), 2u);
  EXPECT_EQ(county_lines[0], "----A LIST --");
  // In the county summary the dots turn into alternating dots and blanks, and the count stays at
  // the line's end.
  EXPECT_EQ(county_lines[1].substr(0, 10), "Harris . .");
  EXPECT_EQ(county_lines[1].substr(county_lines[1].size() - 2), " 7");
}

TEST(FamilyNames, SplitTable) {
  struct Case {
    const char* name;
    const char* first;
    const char* second;
  };
  // A name of exactly 18 characters stays whole, and 19 characters with no blank are cut at 18.
  // Names with blanks split at a blank, except the last two, whose blank falls within the first
  // three characters; they are cut at 18 instead.
  for (const Case& c : {Case{"Eighteen Chars Fam", "Eighteen Chars Fam", ""},
                        Case{"NineteenCharsFamily", "NineteenCharsFamil", "y"},
                        Case{"Tyrant Flycatchers and Allies", "Tyrant Flycatchers", "and Allies"},
                        Case{"Birds of Paradise Longnames", "Birds of Paradise", "Longnames"},
                        Case{"Abcd Efghijklmnopqrstuvw", "Abcd", "Efghijklmnopqrstuvw"},
                        Case{"Ab Cdefghijklmnopqrstuvw", "Ab Cdefghijklmnopq", "rstuvw"},
                        Case{"A Bcdefghijklmnopqrstuvw", "A Bcdefghijklmnopq", "rstuvw"}}) {
    const auto [first, second] = SplitFamilyName(c.name);
    EXPECT_EQ(first, c.first) << c.name;
    EXPECT_EQ(second, c.second) << c.name;
  }
}

class ChecklistBodies : public PageBodies {
 protected:
  void SetUp() override {
    PageBodies::SetUp();
    // Marked species get checklist bit 1 and seen species the '*' mark. The returned node lets the
    // first one, the family row numbered 0, become the checklist's starting point.
    auto add = [this](int16_t number, const char* name, bool marked, bool seen) {
      MasterRecType r;
      r.species_number = number;
      r.english_name = name;
      r.genus = "Genus";
      r.epithet = "epithet";
      r.checklist_bits = marked ? 1 : 0;
      r.seen_mark = seen ? '*' : ' ';
      return state.WorldList.Append(r, 0);
    };
    input.first = add(0, "Ducks", true, false);
    add(10, "Mallard", true, true);
    add(20, "Gadwall", true, false);
    add(30, "Unmarked Teal", false, false);
    add(40, "Vagrant Duck", false, true);
    // The vagrant is seen but not on the checklist, and it is listed as the one accidental.
    input.accidentals = {40};
    input.checklist_species = 4;
    input.report_species = 2;
    input.accidental_count = 1;
    input.family_count = 1;
    input.criteria_checklist = true;
  }
  AppState state;
  ChecklistInput input;
};

TEST_F(ChecklistBodies, SpeciesSeenPrintsAccidentalsAndStatistics) {
  run.kind = 6;
  ChecklistPages body(state, run, input);
  const auto lines = BodyLines(Pages(run, body)[0]);
  for (const char* want :
       {"Ducks", "Mallard", "Gadwall", "--------- ACCIDENTALS ---------", "Vagrant Duck",
        "--------- STATISTICS ---------", "Species in checklist - 4", "Species seen w/o acc. - 2",
        "Families w/seen species - 1", "Percent seen - 50.00%"})
    EXPECT_TRUE(HasLine(lines, want)) << want;
  // A species neither on the checklist nor seen must not print.
  EXPECT_FALSE(HasLine(lines, "Unmarked Teal"));
}

TEST_F(ChecklistBodies, SpeciesNotSeenStatistics) {
  run.kind = 7;
  input.accidental_count = 0;
  input.accidentals.clear();
  ChecklistPages body(state, run, input);
  const auto lines = BodyLines(Pages(run, body)[0]);
  EXPECT_TRUE(HasLine(lines, "Species not seen - 2"));
  EXPECT_TRUE(HasLine(lines, "Percent not seen - 50.00%"));
  // With no accidentals the section heading is left out altogether.
  EXPECT_FALSE(HasLine(lines, "--------- ACCIDENTALS ---------"));
}

TEST_F(ChecklistBodies, InvokedChecklistMarksAndCountsSightings) {
  run.kind = 5;
  run.sighted_markers = true;
  run.check_boxes = true;
  input.cl_bit = 2;
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    if (node->record.species_number == 20) {
      // Only Gadwall carries bit 2 in its checklist-area and endemic masks, matching cl_bit 2. It
      // gets the double mark and the endemic character, while Mallard, seen elsewhere, gets the
      // single mark.
      node->record.seen_in_checklist = 1 << 2;
      node->record.endemic_bits = 1 << 2;
    }
  run.endemic_markers = true;
  input.endemics_char = '!';
  ChecklistPages body(state, run, input);
  const auto lines = BodyLines(Pages(run, body)[0]);
  EXPECT_TRUE(HasLine(lines, "[ ][ ] '  Mallard"));
  EXPECT_TRUE(HasLine(lines, "[ ][ ] ''!Gadwall"));
  EXPECT_TRUE(HasLine(lines, "Seen in checklist area - 1"));
  EXPECT_TRUE(HasLine(lines, "Seen anywhere else - 1"));
  EXPECT_TRUE(HasLine(lines, "Endemic count - 1"));
  EXPECT_TRUE(HasLine(lines, "Endemics seen - 1"));
}

TEST_F(ChecklistBodies, StatisticsGoToANewPageWhenFewerThanEightLinesAreLeft) {
  run.kind = 5;
  run.sighted_markers = true;
  // One column and no family rows give each species one body line. per_page − 7 species leave
  // exactly seven lines, one short of the eight the statistics need.
  run.opts.columns = 1;
  run.opts.family = false;
  const int per_page = BodyLinesPerPage(run);
  // Enough marked species to leave exactly seven lines on the page.
  AppState big;
  ChecklistInput many;
  for (int i = 0; i < per_page - 7; ++i) {
    MasterRecType r;
    r.species_number = static_cast<int16_t>(i + 1);
    r.english_name = "Bird " + std::to_string(i + 1);
    r.checklist_bits = 1;
    SpeciesNode* node = big.WorldList.Append(r, 0);
    if (!many.first) many.first = node;
  }
  ChecklistPages body(big, run, many);
  const auto pages = Pages(run, body);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_TRUE(HasLine(BodyLines(pages[1]), "-----------  STATISTICS  -----------"));
}

}  // namespace
}  // namespace quillo
