// Exports and stream files the user stops with Cancel or Esc on the busy
// window: the file being written is not made, what stood under its name
// before stays as it was, and one message says so.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "exchange/listing_export.h"
#include "tests/exchange/stream_fixture.h"
#include "tests/support/meter_log.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

using StoppedExports = test::ExportFixture;

// Each work stopped as it starts and half-way: the folder holds what it
// held before, byte for byte (no new file, no work file left), the one
// message says what was not written, and the busy window and its Cancel
// are gone.
TEST_F(StoppedExports, AStoppedExportLeavesTheFolderAsItWasAndSaysSo) {
  struct Work {
    const char* name;
    std::function<void()> run;
    std::string said;
  };
  const fs::path csv = out / "LIST.CSV", str = out / "LIST.STR";
  const Work works[] = {
      {"text export",
       [&] {
         ui.answers = {true, true, false};
         EXPECT_TRUE(ExportSightingsText(state, ui, sightings, listed, csv));
       },
       "Export stopped - " + csv.string() + " was not written."},
      {"stream export of the listing",
       [&] { EXPECT_TRUE(ExportSightingsStream(state, ui, sightings, listed, str)); },
       "Stream Export stopped - " + str.string() + " was not written."},
      {"Write Stream to File", [&] { WriteStreamToFile(state, ui, Pick(str)); },
       "Stream write stopped - " + str.string() + " was not written."},
  };
  struct Stop {
    const char* when;
    int poll;  // the question to Cancel, from the first
  } stops[] = {{"as it starts", 1}, {"half-way", 50}};
  for (const Work& work : works) {
    for (const Stop& stop : stops) {
      SCOPED_TRACE(std::string(work.name) + ", stopped " + stop.when);
      WriteBytes(csv, "an earlier export\r\n");
      WriteBytes(str, std::string(kStreamRecSize, 'S'));
      WriteBytes(out / "LIST.FNR", std::string(kStreamNoteRecSize, 'N'));
      const std::map<std::string, std::string> before = Files();
      ui.shown.clear();
      ui.busy_history.clear();
      ui.cancel_offers.clear();
      int asked = 0;
      ui.cancel = [&](int, int poll) {
        asked = poll;
        return poll >= stop.poll;
      };
      work.run();
      EXPECT_EQ(asked, stop.poll) << "the work did not stop when Cancel was pressed";
      EXPECT_EQ(Files(), before);
      EXPECT_EQ(ui.Texts("mess"), std::vector<std::string>{work.said});
      EXPECT_EQ(ui.cancel_offers, (std::vector<bool>{true, false}));
      EXPECT_FALSE(ui.BusyShown());
      EXPECT_FALSE(ui.meter_visible);
    }
  }
}

// Not stopped, the same works write their files whole; the stream export
// says how many records and notes went out.
TEST_F(StoppedExports, UnstoppedTheExportsSayWhatTheyWrote) {
  const fs::path str = out / "LIST.STR";
  ASSERT_TRUE(ExportSightingsStream(state, ui, sightings, listed, str));
  EXPECT_EQ(ui.LastText(), "Stream Export Complete - " + str.string() +
                               "\n\r300 records written, with 30 field notes in " +
                               (out / "LIST.FNR").string() + ".");
  EXPECT_EQ(fs::file_size(str), kRecords * kStreamRecSize);
  EXPECT_EQ(fs::file_size(out / "LIST.FNR"), 30 * kStreamNoteRecSize);
  // What Write Stream to File makes of the same records is the same file.
  const std::string exported = ReadBytes(str), exported_notes = ReadBytes(out / "LIST.FNR");
  WriteStreamToFile(state, ui, Pick(out / "MEMORY.STR"));
  EXPECT_EQ(ui.LastText().rfind("Stream saved - " + (out / "MEMORY.STR").string() + "\n\r", 0), 0u)
      << ui.LastText();
  EXPECT_EQ(ReadBytes(out / "MEMORY.STR").size(), exported.size());
  EXPECT_EQ(ReadBytes(out / "MEMORY.FNR").size(), exported_notes.size());

  const fs::path csv = out / "LIST.CSV";
  ui.answers = {false, false, false};
  ASSERT_TRUE(ExportSightingsText(state, ui, sightings, listed, csv));
  EXPECT_EQ(ui.LastText(), "Export complete - " + csv.string() + "\n\r300 records written.");
}

// The stream export runs under one meter of the busy window, which fills
// once, up only, as the records go out, and is down before the count is
// said.
TEST_F(StoppedExports, TheStreamExportFillsOneMeterAsTheRecordsGoOut) {
  test::MeterLog log;
  log.FormsReady = true;
  ASSERT_TRUE(ExportSightingsStream(state, log, sightings, listed, out / "LIST.STR"));
  EXPECT_TRUE(log.LastText().starts_with("Stream Export Complete - ")) << log.LastText();
  const std::vector<std::vector<int>> passes = log.Passes();
  ASSERT_EQ(passes.size(), 1u) << "the meter went back " << passes.size() - 1 << " times";
  EXPECT_TRUE(log.FilledInSteps(50));
  EXPECT_EQ(log.busy_history, (std::vector<bool>{true, false}));
  EXPECT_FALSE(log.BusyShown());
}

// Each export names on the busy window what it writes and how many of its
// records are out, told again only as the meter moves, up to them all.
TEST_F(StoppedExports, EachExportNamesItsWorkAndCountOnTheBusyWindow) {
  struct Work {
    const char* name;
    std::function<void(test::MeterLog&)> run;
    std::string stage;
  };
  const Work works[] = {
      {"text export",
       [&](test::MeterLog& log) {
         log.answers = {true, true, false};
         ExportSightingsText(state, log, sightings, listed, out / "LIST.CSV");
       },
       "Writing the comma-delimited file"},
      {"stream export of the listing",
       [&](test::MeterLog& log) {
         ExportSightingsStream(state, log, sightings, listed, out / "LIST.STR");
       },
       "Writing the record stream"},
      {"Write Stream to File",
       [&](test::MeterLog& log) { WriteStreamToFile(state, log, Pick(out / "MEMORY.STR")); },
       "Writing the record stream"},
  };
  for (const Work& work : works) {
    SCOPED_TRACE(work.name);
    test::MeterLog log;
    log.FormsReady = true;
    // What the busy window names as each presentation of the meter shows.
    std::vector<std::string> at_meter;
    log.on_meter = [&](const test::MeterLog::Presented& shown) {
      if (shown.visible) at_meter.push_back(shown.stage);
    };
    work.run(log);
    EXPECT_FALSE(log.LastText().empty());
    std::vector<std::string> named = log.NamedStages();
    // The window comes up naming its work; the count follows as it begins.
    ASSERT_FALSE(named.empty());
    EXPECT_EQ(named.front(), work.stage);
    named.erase(named.begin());
    ASSERT_FALSE(named.empty());
    EXPECT_EQ(named.front(), work.stage + ": 0 of 300 records");
    EXPECT_EQ(named.back(), work.stage + ": 300 of 300 records");
    // One line for each step of the meter, never more.
    EXPECT_LE(named.size(), log.VisiblePercents().size());
    EXPECT_GE(named.size(), 50u);
    long before = -1;
    for (const std::string& line : named) {
      ASSERT_TRUE(line.starts_with(work.stage + ": ")) << line;
      const long count = std::stol(line.substr(work.stage.size() + 2));
      EXPECT_GT(count, before) << line;
      before = count;
    }
    EXPECT_EQ(at_meter.back(), work.stage + ": 300 of 300 records");
    // The line goes with the busy window.
    EXPECT_EQ(log.stages.back(), "");
  }
}

// Read Stream from File stopped: the stream in memory is the one there was.
TEST_F(StoppedExports, AStoppedStreamReadLeavesTheStreamAsItWas) {
  const fs::path str = out / "LIST.STR";
  ASSERT_TRUE(ExportSightingsStream(state, ui, sightings, listed, str));
  ui.shown.clear();
  ui.choices = {0};  // append
  ui.cancel = [](int, int) { return true; };
  EXPECT_FALSE(ReadStreamFromFile(state, ui, Pick(str)));
  EXPECT_EQ(state.Stream.records.size(), static_cast<size_t>(kRecords));
  EXPECT_EQ(ui.Texts("mess"),
            std::vector<std::string>{"Stream Read stopped - " + str.string() +
                                     " was not read.\n\rNothing was added to the stream."});
  EXPECT_FALSE(ui.BusyShown());
}

}  // namespace
}  // namespace quillo
