#include "exchange/restorer_report.h"

#include <gtest/gtest.h>

#include "exchange/restore_handover.h"
#include "tests/exchange/archive_fixtures.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// Any folder name comes back as written, one line each however it is
// spelled; a report is of one run only, and anything else in the file makes
// it no report.
TEST(RestorerReport, ReadsBackWhatWasWrittenAndOnlyForItsOwnRun) {
  RestorerReport report;
  report.run = NewRestorerRun();
  report.folders = {{"/home/ann/QLO6/ZEPHA", true},
                    {"/home/ann/QLO6/100% MINE", false},
                    {"/home/ann/QLO6/TWO\nLINES\r", true},
                    {"/home/ann/QLO6/%0A", true}};
  const std::string text = RestorerReportText(report);
  EXPECT_EQ(text.rfind("QUILLO RESTORER REPORT\r\nRUN " + report.run +
                           "\r\nRESTORED "
                           "/home/ann/QLO6/ZEPHA\r\nFAILED /home/ann/QLO6/100%25 MINE\r\n",
                       0),
            0u)
      << text;
  std::optional<RestorerReport> read = ParseRestorerReport(text, report.run);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->run, report.run);
  EXPECT_EQ(read->folders, report.folders);

  const std::string head = "QUILLO RESTORER REPORT\r\nRUN " + report.run + "\r\n";
  const struct {
    const char* name;
    std::string text, run;
  } refused[] = {
      {"another run", text, NewRestorerRun()},
      {"no run asked for", text, ""},
      {"no heading", text.substr(text.find("RUN ")), report.run},
      {"empty", "", report.run},
      {"a line of no kind", head + "RESTORED /a\r\nMOVED /b\r\n", report.run},
      {"a folder not absolute", head + "RESTORED ZEPHA\r\n", report.run},
      {"no folder", head + "RESTORED \r\n", report.run},
      {"a broken escape", head + "RESTORED /a%4\r\n", report.run},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ParseRestorerReport(c.text, c.run).has_value());
  }
  // A report of a run that restored nothing is a report all the same.
  RestorerReport empty{report.run, {}};
  std::optional<RestorerReport> nothing =
      ParseRestorerReport(RestorerReportText(empty), report.run);
  ASSERT_TRUE(nothing.has_value());
  EXPECT_TRUE(nothing->folders.empty());
}

// Taking the report removes the file whatever it held, so that no later run
// can read it.
TEST(RestorerReport, TakingTheReportRemovesTheFile) {
  test::TempDir dir;
  const fs::path file = dir / "RESTORER.END";
  RestorerReport report{NewRestorerRun(), {{"/q/ZEPHA", true}}};
  ASSERT_TRUE(WriteRestorerReport(file, report).saved);
  EXPECT_FALSE(fs::exists(dir / "RESTORER.BKP"));
  EXPECT_FALSE(TakeRestorerReport(file, NewRestorerRun()).has_value());
  EXPECT_FALSE(fs::exists(file));
  ASSERT_TRUE(WriteRestorerReport(file, report).saved);
  std::optional<RestorerReport> taken = TakeRestorerReport(file, report.run);
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(taken->folders, report.folders);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(TakeRestorerReport(file, report.run).has_value());  // missing
}

// A folder's later change stands in place of its earlier one, however the
// folder was spelled, and the list keeps the order of the last changes.
TEST(RestorerReport, AFoldersLastChangeCounts) {
  test::TempDir dir;
  fs::create_directories(dir / "QLO6/ZEPHA");
  fs::create_directories(dir / "QLO6/OTHER");
  RestorerReport report;
  NoteReportedFolder(report, dir / "QLO6/ZEPHA", false);
  NoteReportedFolder(report, dir / "QLO6/OTHER", true);
  NoteReportedFolder(report, dir / "QLO6/../QLO6/ZEPHA/", true);
  EXPECT_EQ(report.folders,
            (std::vector<ReportedFolder>{{dir / "QLO6/OTHER", true}, {dir / "QLO6/ZEPHA", true}}));
}

// What quillo makes of a report: the open data set is left to the exit
// code; a data set of the program folder restored last is the one offered;
// a folder elsewhere is told, never offered.
TEST(RestorerReport, QuilloOffersTheLastDataSetOfItsProgramFolderRestored) {
  test::TempDir dir;
  const fs::path home = dir / "QLO6";
  for (const char* name : {"OPEN", "SAMPLE", "ZULU"}) {
    test::WriteFile(home / name / "MASTER.QLO", "m");
    test::WriteFile(home / name / "PLACES.QLO", "p");
  }
  test::WriteFile(dir / "ELSEWHERE/MASTER.QLO", "m");
  test::WriteFile(dir / "ELSEWHERE/PLACES.QLO", "p");
  RestorerReport report{"run",
                        {{home / "ZULU", true},
                         {home / "SAMPLE", true},
                         {dir / "ELSEWHERE", true},
                         {home / "OPEN", true},
                         {home / "GONE", false}}};
  // The folder restored last is no data set of the program folder: the one
  // before it is offered. The open data set, however spelled, is left out.
  OtherRestores others = OtherRestoresOf(report, home / "OPEN/", home);
  EXPECT_TRUE(others.known);
  EXPECT_EQ(others.restored,
            (std::vector<fs::path>{home / "ZULU", home / "SAMPLE", dir / "ELSEWHERE"}));
  EXPECT_EQ(others.failed, (std::vector<fs::path>{home / "GONE"}));
  EXPECT_EQ(others.to_open, "SAMPLE");
  EXPECT_TRUE(OffersToOpen(RestorerEnd::kNothingRestored, others));
  // Quillo closes after a change to the open data set: nothing is offered.
  EXPECT_FALSE(OffersToOpen(RestorerEnd::kRestored, others));

  report.folders = {{dir / "ELSEWHERE", true}};
  others = OtherRestoresOf(report, home / "OPEN", home);
  EXPECT_TRUE(others.to_open.empty());
  EXPECT_FALSE(OffersToOpen(RestorerEnd::kNothingRestored, others));
  EXPECT_FALSE(OtherRestoresOf(std::nullopt, home / "OPEN", home).known);
}

// The launcher's one message says what became of each folder; the texts of
// a restorer that restored nowhere else stay as they were.
TEST(RestorerReport, TheEndsMessageNamesEveryFolder) {
  const fs::path open = "/q/OPEN";
  OtherRestores none;
  none.known = true;
  OtherRestores unknown;
  OtherRestores sample;
  sample.known = true;
  sample.restored = {"/q/SAMPLE"};
  sample.to_open = "SAMPLE";
  OtherRestores outside;
  outside.known = true;
  outside.restored = {"/mnt/ELSEWHERE"};
  outside.failed = {"/q/ZULU"};
  const std::string closes =
      "Quillo closes when you close this window, so that it goes on with no file that the "
      "restore may have replaced.";
  const struct {
    const char* name;
    RestorerEnd end;
    const OtherRestores& others;
    std::string text;
  } cases[] = {
      {"nothing anywhere", RestorerEnd::kNothingRestored, none,
       "The restore program ended without restoring: nothing was restored.\n\rThe data set "
       "/q/OPEN is as it was, and Quillo goes on with it."},
      {"no report", RestorerEnd::kNothingRestored, unknown,
       "The restore program ended without restoring into the data set /q/OPEN: it is as it "
       "was, and Quillo goes on with it."},
      {"another data set", RestorerEnd::kNothingRestored, sample,
       "The data set /q/SAMPLE was restored from a backup.\n\rThe data set /q/OPEN, open here, "
       "is as it was.\n\rOpen SAMPLE now? Its sighting file indexes are rebuilt as it opens."},
      {"folders Quillo cannot open", RestorerEnd::kNothingRestored, outside,
       "The data set /mnt/ELSEWHERE was restored from a backup.\n\rThe restore into /q/ZULU did "
       "not succeed; the restore program said why.\n\rThe data set /q/OPEN, open here, is as it "
       "was, and Quillo goes on with it."},
      {"the open one and another", RestorerEnd::kRestored, sample,
       "The data set /q/SAMPLE was restored from a backup.\n\rThe data set /q/OPEN was restored "
       "from a backup.\n\r" +
           closes + " The next time you open the data set, its sighting file indexes are rebuilt."},
      {"the open one failed", RestorerEnd::kRestoreFailed, none,
       "The restore into /q/OPEN did not succeed; the restore program said why.\n\r" + closes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RestorerEndText(c.end, open, c.others), c.text);
  }
  EXPECT_EQ(RestorerEndText(RestorerEnd::kNothingRestored, open),
            RestorerEndText(RestorerEnd::kNothingRestored, open, none));
}

}  // namespace
}  // namespace quillo
