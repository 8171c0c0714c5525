// The name a report or a listing's file is written under, whatever window
// it was chosen in.
#include "reports/report_file_names.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// A period inside a name is part of it; a name ends in its kind's extension
// or gets it; blanks around the name and dots after it go.
TEST(ReportFileNames, ANameThatDoesNotEndInTheKindsExtensionGetsIt) {
  const std::vector<std::string> pdf = {".pdf"};
  const std::vector<std::string> rtf = {".rtf"};
  const std::vector<std::string> htm = {".htm", ".html"};
  const std::vector<std::string> text = {".TXT", ".CSV"};
  const std::vector<std::string> export_file = {".CSV", ".TXT"};
  const std::vector<std::string> backup = {".CLB"};
  const struct {
    const char* chosen;
    const std::vector<std::string>& endings;
    const char* written;
  } cases[] = {
      // Without an extension, with a period inside, with another's extension.
      {"/d/SS", pdf, "/d/SS.pdf"},
      {"/d/Mr. Smith list", pdf, "/d/Mr. Smith list.pdf"},
      {"/d/Mr. Smith list", rtf, "/d/Mr. Smith list.rtf"},
      {"/d/Birds 2024.v2", pdf, "/d/Birds 2024.v2.pdf"},
      {"/d/Birds 2024.v2", htm, "/d/Birds 2024.v2.htm"},
      {"/d/ss.txt", pdf, "/d/ss.txt.pdf"},
      {"/d/ss.pdf.txt", pdf, "/d/ss.pdf.txt.pdf"},
      // Its own extension, in any case, or one of the kind's others.
      {"/d/SS.pdf", pdf, "/d/SS.pdf"},
      {"/d/SS.PDF", pdf, "/d/SS.PDF"},
      {"/d/Birds 2024.v2.Rtf", rtf, "/d/Birds 2024.v2.Rtf"},
      {"/d/page.html", htm, "/d/page.html"},
      {"/d/page.htm", htm, "/d/page.htm"},
      // Blanks around the name, a dot or blanks after it.
      {"/d/ SS", pdf, "/d/SS.pdf"},
      {"/d/\tSS.pdf ", pdf, "/d/SS.pdf"},
      {"/d/SS.", pdf, "/d/SS.pdf"},
      {"/d/SS. .", rtf, "/d/SS.rtf"},
      {"/d/ Mr. Smith list ", pdf, "/d/Mr. Smith list.pdf"},
      // A folder's period is no extension of the file.
      {"/d/my.set/SS", htm, "/d/my.set/SS.htm"},
      {"/d/my set /SS", pdf, "/d/my set /SS.pdf"},
      {"/d/.hidden", pdf, "/d/.hidden.pdf"},
      {"/d/.pdf", pdf, "/d/.pdf.pdf"},
      // The text kinds: a text file is a .TXT or a .CSV, a checklist backup
      // a .CLB, the listing's export a .CSV or a .TXT.
      {"/d/Mr. Smith list", text, "/d/Mr. Smith list.TXT"},
      {"/d/census.csv", text, "/d/census.csv"},
      {"/d/census.lst", text, "/d/census.lst.TXT"},
      {"/d/Birds 2024.v2", backup, "/d/Birds 2024.v2.CLB"},
      {"/d/yard.txt", backup, "/d/yard.txt.CLB"},
      {"/d/yard.clb", backup, "/d/yard.clb"},
      {"/d/Mr. Smith list", export_file, "/d/Mr. Smith list.CSV"},
      {"/d/all.txt", export_file, "/d/all.txt"},
      // No name at all.
      {"", pdf, ""},
      {"/d/", pdf, ""},
      {"/d/   ", pdf, ""},
      {"/d/..", pdf, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReportFileName(c.chosen, c.endings), fs::path(c.written))
        << "\"" << c.chosen << "\" for " << c.endings.front();
}

// The save window asked about the name as typed; a file the rule names
// instead is asked about before it is replaced, No showing the window
// again, and the name as typed is never asked about twice.
TEST(ReportFileNames, AnExistingFileTheRuleNamesIsAskedAboutFirst) {
  test::TempDir dir;
  std::ofstream(dir / "Mr. Smith list.pdf") << "last year's list";
  std::ofstream(dir / "SS.pdf") << "an earlier report";
  test::ScriptedUi ui;
  ui.FormsReady = true;
  std::vector<fs::path> offered;
  auto choose = [&offered](std::vector<fs::path> names) {
    return [&offered, names, next = size_t{0}]() mutable {
      const fs::path name = next < names.size() ? names[next++] : fs::path();
      offered.push_back(name);
      return name;
    };
  };

  // Replaced once the user agrees.
  ui.answers = {true};
  EXPECT_EQ(ChooseReportFile(ui, choose({dir / "Mr. Smith list"}), {".pdf"}),
            dir / "Mr. Smith list.pdf");
  ASSERT_EQ(ui.Texts("confirm").size(), 1u);
  EXPECT_EQ(ui.Texts("confirm")[0], (dir / "Mr. Smith list.pdf").string() +
                                        " already exists.\n\rDo you want to replace it?");
  EXPECT_TRUE(ui.shown.back().no_default);

  // No: the window again, and the next name chosen.
  ui.shown.clear();
  offered.clear();
  ui.answers = {false};
  EXPECT_EQ(
      ChooseReportFile(ui, choose({dir / "Mr. Smith list", dir / "Mr. Jones list"}), {".pdf"}),
      dir / "Mr. Jones list.pdf");
  EXPECT_EQ(offered.size(), 2u);
  EXPECT_EQ(ui.Texts("confirm").size(), 1u);

  // The very name the window confirmed, or a name of no file: no question.
  ui.shown.clear();
  EXPECT_EQ(ChooseReportFile(ui, choose({dir / "SS.pdf"}), {".pdf"}), dir / "SS.pdf");
  EXPECT_EQ(ChooseReportFile(ui, choose({dir / "new list"}), {".pdf"}), dir / "new list.pdf");
  // A blank before a name that exists makes it another name: asked about.
  ui.answers = {false};
  EXPECT_EQ(ChooseReportFile(ui, choose({dir / " SS.pdf"}), {".pdf"}), fs::path());
  EXPECT_EQ(ui.Texts("confirm").size(), 1u);

  // Cancelled, or no name left: nothing.
  ui.shown.clear();
  EXPECT_EQ(ChooseReportFile(ui, choose({}), {".pdf"}), fs::path());
  EXPECT_EQ(ChooseReportFile(ui, choose({dir / "  "}), {".pdf"}), fs::path());
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_EQ(ui.unanswered, 0);
}

}  // namespace
}  // namespace quillo
