// The RTF and HTML documents written from a page file, for the shapes of
// page the listing and census tests leave out: a summary's counts flush
// right under each other, texts that run into the next column, and a file
// that cannot be written; and a document killed half-way, whose half file
// the next start removes.
#include "reports/page_documents.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QWidget>
#include <csignal>
#include <fstream>

#include "core/io/staged_writes.h"
#include "core/ui/wait_stages.h"
#include "reports/page_file.h"
#include "reports/page_frame.h"
#include "reports/page_painter.h"
#include "reports/page_summaries.h"
#include "reports/report_output.h"
#include "tests/reports/document_readers.h"
#include "tests/support/killed_half_way.h"
#include "tests/support/meter_log.h"
#include "tests/support/qt_app.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

class PageDocuments : public ::testing::Test {
 protected:
  void SetUp() override { test::EnsureQtApp(); }

  void WritePages(const std::vector<PageImage>& pages) {
    PageFileWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Create(dir / "RPTFILE.TMP", 8.5, 11, error)) << error;
    for (const PageImage& page : pages) ASSERT_TRUE(writer.AddPage(page, error)) << error;
    ASSERT_TRUE(writer.Finish(error)) << error;
  }

  // A report of `count` pages, each with one line.
  void WriteMallardPages(int count) {
    std::vector<PageImage> pages(count);
    for (PageImage& page : pages) {
      page.fonts.push_back(PageFont{});
      page.texts.push_back({1.0, 2.0, 0, "Mallard"});
    }
    WritePages(pages);
  }

  // The pages as a word processor and as a browser read them.
  std::vector<std::pair<std::string, test::DocPages>> Documents() {
    std::string error;
    EXPECT_TRUE(PageFileToRtf(dir / "RPTFILE.TMP", dir / "out.rtf", error)) << error;
    EXPECT_TRUE(PageFileToHtml(dir / "RPTFILE.TMP", dir / "out.htm", error)) << error;
    std::string html_error;
    std::vector<std::pair<std::string, test::DocPages>> documents;
    documents.emplace_back("RTF", test::ReadRtf(ReadAll(dir / "out.rtf")));
    documents.emplace_back("HTML", test::ReadHtml(ReadAll(dir / "out.htm"), &html_error));
    EXPECT_TRUE(html_error.empty()) << html_error;
    return documents;
  }

  test::TempDir dir;
};

// The world summary: each nation's count flush right at the count column,
// the title lines centred over each other.
TEST_F(PageDocuments, ASummarysCountsStandFlushRightAndItsTitlesCentred) {
  {
    std::ofstream out(dir / "WORLDSUM.TMP", std::ios::binary);
    out << "- NORTH AMERICA -x\r\nMexico........ 12\r\nUnited States........ 612\r\n"
           "Canada......... 301\r\n";
  }
  ReportRun run;
  run.kind = 16;
  run.title1 = "WORLD SUMMARY";
  run.title2 = "All dates, all places";
  run.work_date = MakeDateRec(2026, 1, 2);
  run.data_set_name = "BIRDS";
  WorldSummaryPages body(dir / "WORLDSUM.TMP");
  CollectedPages pages;
  ASSERT_TRUE(RunReport(run, body, PageSelection(), pages).ok);
  WritePages(pages.pages);
  for (const auto& [name, doc] : Documents()) {
    SCOPED_TRACE(name);
    ASSERT_EQ(doc.size(), 1u);
    double count_edge = -1;
    for (const auto& [nation, count] :
         {std::pair{"Mexico", "12"}, {"United States", "612"}, {"Canada", "301"}}) {
      const test::DocLine* line = test::LineStarting(doc[0], nation);
      ASSERT_NE(line, nullptr) << nation;
      EXPECT_EQ(test::Filled(*line), (std::vector<std::string>{nation, count}));
      const test::DocCell* cell = test::CellReading(*line, count);
      EXPECT_EQ(cell->align, 'r') << nation;
      if (count_edge < 0) count_edge = cell->at;
      EXPECT_NEAR(cell->at, count_edge, 0.002) << nation;
    }
    for (const char* title : {"WORLD SUMMARY", "All dates, all places"}) {
      const test::DocLine* line = test::LineStarting(doc[0], title);
      ASSERT_NE(line, nullptr) << title;
      EXPECT_EQ(test::CellReading(*line, title)->align, 'c') << title;
    }
  }
}

// A text longer than its column runs into the next one on the page; in the
// documents the two stay apart by a blank, in one cell, and nothing is lost.
TEST_F(PageDocuments, TextsThatRunIntoEachOtherStayWholeAndApart) {
  PageImage page;
  page.fonts.push_back(PageFont{"Times New Roman", 10, false, false});
  page.fonts.push_back(PageFont{"Times New Roman", 10, false, true});
  page.texts.push_back({1.0, 2.0, 0, "Mallard"});
  page.texts.push_back({2.0, 2.0, 0, "A place name much too long for its column"});
  page.texts.push_back({3.0, 2.0, 0, "TX"});
  page.texts.push_back({5.0, 2.0, 0, "Mar 12, 2025"});
  page.texts.push_back({1.0, 2.2, 1, "Genus epithet"});
  WritePages({page});
  for (const auto& [name, doc] : Documents()) {
    SCOPED_TRACE(name);
    ASSERT_EQ(doc.size(), 1u);
    const test::DocLine* line = test::LineStarting(doc[0], "Mallard");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(test::Filled(*line),
              (std::vector<std::string>{"Mallard", "A place name much too long for its column TX",
                                        "Mar 12, 2025"}));
    const test::DocLine* latin = test::LineStarting(doc[0], "Genus epithet");
    ASSERT_NE(latin, nullptr);
    EXPECT_TRUE(test::CellReading(*latin, "Genus epithet")->runs.front().italic);
  }
}

// A document that cannot be written says which file, and an older file of
// that name is left as it was.
TEST_F(PageDocuments, AFileThatCannotBeWrittenIsNamedAndTheOldOneKept) {
  PageImage page;
  page.fonts.push_back(PageFont{});
  page.texts.push_back({1.0, 2.0, 0, "Mallard"});
  WritePages({page});
  fs::create_directories(dir / "out.rtf.new~");  // stands in the way of the new file
  std::ofstream(dir / "out.rtf") << "the report of last year";
  std::string error;
  EXPECT_FALSE(PageFileToRtf(dir / "RPTFILE.TMP", dir / "out.rtf", error));
  EXPECT_EQ(error.rfind("Cannot create " + (dir / "out.rtf").string() + ": ", 0), 0u) << error;
  EXPECT_EQ(ReadAll(dir / "out.rtf"), "the report of last year");
  error.clear();
  EXPECT_FALSE(PageFileToHtml(dir / "RPTFILE.TMP", dir / "gone" / "out.htm", error));
  EXPECT_EQ(error,
            "Cannot create " + (dir / "gone" / "out.htm").string() + ": No such file or directory");
}

// The user stops the writing of a long report (Cancel on the busy window):
// whichever page it is at, the earlier file of that name is left as it was,
// nothing is left beside it, and no error is reported.
TEST_F(PageDocuments, AStoppedDocumentLeavesTheEarlierFileAsItWas) {
  WriteMallardPages(4);
  // Each writer told as a run of steps: the PDF's pages, the documents'
  // pages read and then written.
  using Writer = std::function<bool(const fs::path&, const fs::path&, std::string&,
                                    const PageProgress&, const fs::path&)>;
  auto document = [](auto write) {
    return [write](const fs::path& from, const fs::path& to, std::string& error,
                   const PageProgress& progress, const fs::path& staging) {
      return write(
          from, to, error,
          [&progress](bool looking, int done, int total) {
            return progress(looking ? done : total + done, total);
          },
          staging);
    };
  };
  const std::pair<const char*, Writer> writers[] = {
      {"out.pdf", &PageFileToPdf},
      {"out.rtf", document(&PageFileToRtf)},
      {"out.htm", document(&PageFileToHtml)}};
  for (const auto& [name, write] : writers) {
    const std::vector<int> stops = std::string(name) == "out.pdf" ? std::vector<int>{0, 1, 3}
                                                                   : std::vector<int>{0, 1, 3, 4, 7};
    for (int stop_at : stops) {
      SCOPED_TRACE(std::string(name) + " stopped at step " + std::to_string(stop_at));
      std::ofstream(dir / name, std::ios::trunc) << "the report of last year";
      const auto before = std::distance(fs::directory_iterator(dir.path()), {});
      int asked = 0;
      int total = 0;
      std::string error;
      EXPECT_FALSE(write(dir / "RPTFILE.TMP", dir / name, error,
                         [&](int done, int all) {
                           EXPECT_EQ(done, asked);
                           ++asked;
                           total = all;
                           return done < stop_at;
                         },
                         {}));
      EXPECT_EQ(error, "");
      EXPECT_EQ(ReadAll(dir / name), "the report of last year");
      EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), before);
      EXPECT_EQ(asked, stop_at + 1);
      // Counted in the report's pages, whichever pass.
      EXPECT_EQ(total, 4);
    }
  }
}

// The preview's document written to a file: the busy window says which kind
// it writes, and its count ends on the whole.
TEST_F(PageDocuments, TheBusyWindowSaysWhatItWritesAndEndsOnEveryPage) {
  WriteMallardPages(5);
  const fs::path home = dir / "home";
  fs::create_directories(home);
  const struct {
    const char* type;
    const char* name;
    const char* said;
  } documents[] = {{"PDF", "SS.PDF", wait_stages::kWritePdfFile},
                   {"RTF", "SS.RTF", wait_stages::kWriteRtfFile},
                   {"HTM", "SS.HTM", wait_stages::kWriteHtmlFile}};
  for (const auto& document : documents) {
    SCOPED_TRACE(document.type);
    test::ScriptedUi ui;
    ui.FormsReady = true;
    ASSERT_TRUE(
        WritePreviewDocument(ui, document.type, dir / "RPTFILE.TMP", dir / document.name, home));
    ASSERT_FALSE(ui.busy_words.empty());
    EXPECT_EQ(ui.busy_words.front(), document.said);
    // Counted as it goes, in the report's five pages: a document written in
    // two passes (the pages read for their fonts, then written) counts each
    // pass to the whole.
    std::vector<std::string> counted;
    for (const std::string& stage : ui.stage_history)
      if (stage.starts_with(std::string(document.said) + ": ")) counted.push_back(stage);
    ASSERT_FALSE(counted.empty()) << ::testing::PrintToString(ui.stage_history);
    for (const std::string& stage : counted) EXPECT_TRUE(stage.ends_with(" of 5 pages")) << stage;
    EXPECT_EQ(counted.back(), std::string(document.said) + ": 5 of 5 pages");
    if (std::string(document.type) != "PDF") {
      const std::string reading = std::string(document.said) + ": reading the pages: ";
      EXPECT_NE(std::find(counted.begin(), counted.end(), reading + "5 of 5 pages"), counted.end())
          << ::testing::PrintToString(counted);
      // The reading comes first, and the meter never goes back.
      EXPECT_TRUE(counted.front().starts_with(reading)) << counted.front();
    }
    EXPECT_TRUE(fs::exists(dir / document.name));
    EXPECT_FALSE(ui.BusyShown());
  }
}

// The preview's document written to a file and the program killed half-way:
// its half file is left beside the earlier one until the next start, which
// removes it, keeps the earlier file and names both.
TEST_F(PageDocuments, ADocumentKilledHalfWayIsNamedAtTheNextStartAndItsHalfFileRemoved) {
  WriteMallardPages(4);
  const fs::path home = dir / "home";
  fs::create_directories(home);
  const struct {
    const char* type;
    const char* name;
  } documents[] = {{"PDF", "SS.PDF"}, {"RTF", "SS.RTF"}, {"HTM", "SS.HTM"}};
  for (const auto& document : documents) {
    SCOPED_TRACE(document.type);
    const fs::path out = dir / document.name;
    std::ofstream(out, std::ios::trunc) << "the report of last year";
    ASSERT_NO_FATAL_FAILURE(test::KilledHalfWay([&](test::MeterLog& dying) {
      WritePreviewDocument(dying, document.type, dir / "RPTFILE.TMP", out, home);
    }));
    // The half file is under the work's own staging name: "SS.PDF.<mark>.new~".
    const std::string half = test::HalfWrittenFileOf(out).filename().string();
    ASSERT_FALSE(half.empty());

    EXPECT_EQ(
        ResolveCutWriteNotices(home),
        std::vector<std::string>{"The writing of the report file " + out.string() +
                                 " was cut short when Quillo stopped: " + document.name +
                                 " was not written; the earlier " + document.name +
                                 " is kept as it was. The half-written " + half + " was removed."});
    EXPECT_FALSE(fs::exists(dir / half));
    EXPECT_EQ(ReadAll(out), "the report of last year");
  }
}

// A document's name that does not end in its kind's extension gets it, as
// the exports' names do; one that ends in it is kept as typed.
TEST(PageDocumentNames, ANameWithoutItsKindsExtensionGetsIt) {
  const struct {
    const char* chosen;
    const char* type;
    const char* written;
  } cases[] = {
      {"/d/SS", "PDF", "/d/SS.pdf"},
      {"/d/SS", "RTF", "/d/SS.rtf"},
      {"/d/SS", "HTM", "/d/SS.htm"},
      {"/d/SS.", "PDF", "/d/SS.pdf"},
      {"/d/SS.PDF", "PDF", "/d/SS.PDF"},
      {"/d/SS.txt", "RTF", "/d/SS.txt.rtf"},
      {"/d/Mr. Smith list", "PDF", "/d/Mr. Smith list.pdf"},
      {"/d/page.HTML", "HTM", "/d/page.HTML"},
      {"/d/my.set/SS", "HTM", "/d/my.set/SS.htm"},
      {"/d/.hidden", "PDF", "/d/.hidden.pdf"},
      {"", "PDF", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PageDocumentName(c.chosen, c.type), fs::path(c.written)) << c.chosen << " " << c.type;
}

}  // namespace
}  // namespace quillo
