/*
 * Tests the canvas that lays out report pages, the page-selection lists and the page file.
 * CanvasTest gives each test an 8.5 by 11 inch page in Times New Roman 10 with page 1 begun. The
 * tests print lines and tabbed text, then TakePage returns the placed text items, whose positions
 * are in inches. PageFileWriter is used in the order Create, AddPage, Finish, and PageFileReader's
 * Open and ReadPage read the result back. Altered copies of the file are used to check the
 * reader's refusals and their messages.
 */
#include "reports/report_canvas.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "reports/page_file.h"
#include "reports/page_selection.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::EnsureQtApp();
    canvas.SetPageSize(8.5, 11);
    // The last two margins take 1.55 of the 11 inches, which leaves the 9.45-inch body that the
    // line counts below rest on.
    canvas.SetMargins(0.4, 0.4, 0.9, 0.65);
    canvas.SetFont("Times New Roman", 10);
    canvas.BeginPage(1);
  }
  ReportCanvas canvas;
};

TEST_F(CanvasTest, LineHeightFollowsTheFontSizeAlone) {
  // A line is 1.2 times the point size: 10 * 1.2 / 72 = 1/6 inch.
  EXPECT_DOUBLE_EQ(canvas.LineHeight(), 10 * 1.2 / 72);
  // 9.45 inches of body at 1/6 inch a line.
  EXPECT_EQ(canvas.LinesPerColumn(), 56);
  // At 9 points a line is 0.15 inch, and 9.45 / 0.15 = 63. The face does not enter the count.
  canvas.SetFont("Courier New", 9);
  EXPECT_EQ(canvas.LinesPerColumn(), 63);
}

TEST_F(CanvasTest, LinesLeftCountTheColumnsStillToCome) {
  canvas.SetColumns(3, 0.1);
  // With three columns of 56 lines, LinesLeft counts only the current column (56), and
  // LinesLeftOnPage counts all three (168).
  EXPECT_EQ(canvas.LinesLeft(), 56);
  EXPECT_EQ(canvas.LinesLeftOnPage(), 168);
  for (int i = 0; i < 56; ++i) canvas.PrintLn("\tline");
  // Once the first column is full, the next line goes to column 1 (counting from 0), and the page
  // has 112 lines left.
  EXPECT_EQ(canvas.Column(), 1);
  EXPECT_EQ(canvas.LineNum(), 1);
  EXPECT_EQ(canvas.LinesLeftOnPage(), 112);
  // NewLine moves down without placing text, so the 56 text items taken from this page all come
  // from the PrintLn calls.
  for (int i = 0; i < 112; ++i) canvas.NewLine();
  EXPECT_EQ(canvas.LinesLeftOnPage(), 0);
  // A full page takes nothing more: no text lands below the bottom margin.
  const size_t texts = canvas.TakePage().texts.size();
  canvas.BeginPage(2);
  canvas.SetColumns(1, 0);
  // Sixty lines on a 56-line page give only 56 text items: the four extra lines are dropped.
  for (int i = 0; i < 60; ++i) canvas.PrintLn("x");
  EXPECT_EQ(canvas.TakePage().texts.size(), 56u);
  EXPECT_EQ(texts, 56u);
}

TEST_F(CanvasTest, TabsPlaceTextByTheirJustification) {
  canvas.ClearTabs();
  canvas.SetTab(1.0, Justify::kLeft, 2.0);
  // kAfterPrevious starts a tab where the previous tab ends. The right tab therefore spans
  // 3.0..4.0 and the center tab spans 4.0..6.0.
  canvas.SetTab(kAfterPrevious, Justify::kRight, 1.0);
  canvas.SetTab(kAfterPrevious, Justify::kCenter, 2.0);
  canvas.PrintLn("\tleft\tright\tmid");
  const PageImage page = canvas.TakePage();
  ASSERT_EQ(page.texts.size(), 3u);
  EXPECT_DOUBLE_EQ(page.texts[0].x, 1.0);
  const double right_width = canvas.TextWidth("right");
  // Right-justified text ends at its tab's right edge: x + width = 1.0 + 2.0 + 1.0.
  EXPECT_NEAR(page.texts[1].x + right_width, 4.0, 1e-9);
  const double mid_width = canvas.TextWidth("mid");
  // Centered text splits the leftover width evenly: x = 4.0 + (2.0 - width) / 2.
  EXPECT_NEAR(page.texts[2].x, 4.0 + (2.0 - mid_width) / 2, 1e-9);
}

TEST_F(CanvasTest, PrintTabCutsToTheTabsWidth) {
  canvas.ClearTabs();
  canvas.SetTab(1.0, Justify::kLeft, 0.5);
  canvas.PrintTab("A family name far too long for half an inch");
  const PageImage page = canvas.TakePage();
  ASSERT_EQ(page.texts.size(), 1u);
  // PrintTab cuts the text until it fits the tab's 0.5-inch width, which leaves fewer than 20
  // characters.
  EXPECT_LT(page.texts[0].text.size(), 20u);
  EXPECT_LE(canvas.TextWidth(page.texts[0].text), 0.5);
}

TEST_F(CanvasTest, ColumnsShiftTheTabs) {
  canvas.SetColumns(2, 0.5);
  canvas.ClearTabs();
  canvas.SetTab(0.7, Justify::kLeft, canvas.ColumnWidth());
  // With 56 lines to a column, the 57th line (index 56) starts the second column.
  for (int i = 0; i < 57; ++i) canvas.PrintLn("\tA");
  const PageImage page = canvas.TakePage();
  ASSERT_EQ(page.texts.size(), 57u);
  EXPECT_DOUBLE_EQ(page.texts[0].x, 0.7);
  // The second column starts at the same height as the first, and its tabs move right by one
  // column width plus the 0.5-inch gap.
  EXPECT_NEAR(page.texts[56].x, 0.7 + canvas.ColumnWidth() + 0.5, 1e-9);
  EXPECT_DOUBLE_EQ(page.texts[56].y, page.texts[0].y);
}

TEST_F(CanvasTest, FontNamesMapToInstalledFaces) {
  // Names stored by Windows preferences resolve to faces that are installed, and a leading space
  // in the name is ignored.
  EXPECT_EQ(InstalledFontFamily("Times New Roman"), "Liberation Serif");
  EXPECT_EQ(InstalledFontFamily(" Arial"), "Liberation Sans");
  EXPECT_EQ(InstalledFontFamily("Courier New"), "Liberation Mono");
  EXPECT_TRUE(IsFixedPitchFont("Courier New"));
  EXPECT_FALSE(IsFixedPitchFont("Times New Roman"));
  // Fixed pitch: every character the same width.
  canvas.SetFont("Courier New", 10);
  // A fixed-pitch face gives four narrow letters the same width as four wide ones.
  EXPECT_NEAR(canvas.TextWidth("iiii"), canvas.TextWidth("WWWW"), 1e-9);
}

TEST(PageSelection, Lists) {
  // ValidPageList accepts an empty list, digits joined by commas and dashes, and the letter "o".
  // It refuses a semicolon or a space as the separator.
  EXPECT_TRUE(ValidPageList(""));
  EXPECT_TRUE(ValidPageList("1,2,5-6"));
  EXPECT_TRUE(ValidPageList("o"));
  EXPECT_FALSE(ValidPageList("1;2"));
  EXPECT_FALSE(ValidPageList("1 2"));
  const PageSelection list("1,2,5-6");
  std::vector<int> chosen;
  for (int page = 1; page <= 8; ++page)
    if (list.Selected(page)) chosen.push_back(page);
  EXPECT_EQ(chosen, (std::vector<int>{1, 2, 5, 6}));
  // An empty list and "a" select every page, "o" selects the odd pages and "e" the even ones.
  EXPECT_TRUE(PageSelection("").Selected(7));
  EXPECT_TRUE(PageSelection("a").Selected(7));
  EXPECT_TRUE(PageSelection("o").Selected(3));
  EXPECT_FALSE(PageSelection("o").Selected(4));
  EXPECT_TRUE(PageSelection("e").Selected(4));
  // A range with no end ("3-") reaches any later page, such as 400.
  EXPECT_TRUE(PageSelection("3-").Selected(400));
  // A page number too long to read does not select page 1.
  EXPECT_FALSE(PageSelection("99999999999999").Selected(1));
}

TEST(PageFile, RoundTripAndRefusals) {
  test::EnsureQtApp();
  test::TempDir dir;
  const auto file = dir / "RPTFILE.TMP";
  PageImage one;
  one.number = 1;
  one.fonts = {PageFont{"Times New Roman", 10, true, false},
               PageFont{"Courier New", 9, false, true}};
  one.lines = {LineItem{0.4, 0.35, 8.1, 0.35, 0.03}};
  // The second text holds bytes above 0x7F, so the round trip has to keep them byte for byte.
  one.texts = {TextItem{1, 1.2, 0, "Mallard"}, TextItem{2.5, 1.2, 1, "Caf\xe9 \x93quoted\x94"}};
  PageImage two = one;
  two.number = 5;
  // The second page has its own number and a landscape size, so ReadPage must return each page's
  // own size rather than the 8.5 by 11 given to Create.
  two.width = 11;
  two.height = 8.5;
  PageFileWriter writer;
  std::string error;
  ASSERT_TRUE(writer.Create(file, 8.5, 11, error));
  ASSERT_TRUE(writer.AddPage(one, error));
  ASSERT_TRUE(writer.AddPage(two, error));
  ASSERT_TRUE(writer.Finish(error));

  PageFileReader reader;
  ASSERT_TRUE(reader.Open(file, error)) << error;
  ASSERT_EQ(reader.PageCount(), 2);
  PageImage back;
  ASSERT_TRUE(reader.ReadPage(0, back, error));
  EXPECT_EQ(back, one);
  ASSERT_TRUE(reader.ReadPage(1, back, error));
  EXPECT_EQ(back, two);
  // The file holds two pages, so index 2 is past the end and ReadPage fails.
  EXPECT_FALSE(reader.ReadPage(2, back, error));

  // Another version is refused with a message naming the file.
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::string other = bytes;
  // The reader takes the byte at offset 8 as the file's version. Its refusal message names both
  // the file and the version it found.
  other[8] = 2;
  std::ofstream(dir / "OTHER.TMP", std::ios::binary) << other;
  EXPECT_FALSE(reader.Open(dir / "OTHER.TMP", error));
  EXPECT_NE(error.find("OTHER.TMP"), std::string::npos);
  EXPECT_NE(error.find("version 2"), std::string::npos);
  // A file cut before its trailer was never finished.
  std::ofstream(dir / "CUT.TMP", std::ios::binary) << bytes.substr(0, bytes.size() - 8);
  // Dropping the last 8 bytes gives the message "not finished", and a five-byte file of other text
  // is also refused.
  EXPECT_FALSE(reader.Open(dir / "CUT.TMP", error));
  EXPECT_NE(error.find("not finished"), std::string::npos);
  std::ofstream(dir / "JUNK.TMP", std::ios::binary) << "hello";
  EXPECT_FALSE(reader.Open(dir / "JUNK.TMP", error));
}

// The preview opens a long page file within the work of its run: reading
// the index of pages asks now and then whether the user stopped it, and once
// more at its end; a stop leaves nothing open and no error, and a file read
// whole gives any page at once by the index.
TEST(PageFile, OpeningALongFileAsksWhetherItWasStopped) {
  test::TempDir dir;
  const auto file = dir / "RPTFILE.TMP";
  PageFileWriter writer;
  std::string error;
  ASSERT_TRUE(writer.Create(file, 8.5, 11, error));
  constexpr int kPages = 2000;
  for (int i = 1; i <= kPages; ++i) {
    PageImage page;
    page.number = i;
    page.fonts = {PageFont{"Arial", 10, false, false}};
    page.texts = {TextItem{1, 1, 0, "Page " + std::to_string(i)}};
    ASSERT_TRUE(writer.AddPage(page, error));
  }
  ASSERT_TRUE(writer.Finish(error));

  // stop_at_ask is the number of the ask whose answer stops the open, and opened is whether the
  // open is expected to succeed.
  struct Case {
    int stop_at_ask;  // 0: never stopped
    bool opened;
  } cases[] = {{1, false}, {3, false}, {4, false}, {0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stop_at_ask);
    PageFileReader reader;
    int asks = 0;
    error = "earlier";
    // The callback returns true only on the ask numbered stop_at_ask. Asks are counted from 1, so
    // a stop_at_ask of 0 never matches and the file opens.
    const bool opened = reader.Open(file, error, [&] { return ++asks == c.stop_at_ask; });
    EXPECT_EQ(opened, c.opened);
    // Three asks on the way through 2,000 pages, one at the end.
    EXPECT_EQ(asks, c.opened ? 4 : c.stop_at_ask);
    if (!c.opened) {
      // A stopped open clears the error that was passed in ("earlier") and leaves no pages open.
      EXPECT_EQ(error, "");
      EXPECT_EQ(reader.PageCount(), 0);
      continue;
    }
    ASSERT_EQ(reader.PageCount(), kPages);
    // The pages are read last, first, then middle, so each one is found through the index rather
    // than by reading forward.
    for (int index : {kPages - 1, 0, 1234}) {
      PageImage page;
      ASSERT_TRUE(reader.ReadPage(index, page, error)) << error;
      EXPECT_EQ(page.number, index + 1);
      EXPECT_EQ(page.texts.at(0).text, "Page " + std::to_string(index + 1));
    }
  }
}

}  // namespace
}  // namespace quillo
