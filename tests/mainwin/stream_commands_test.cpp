// Start, suspend and clear of the record stream, and the items they leave.
#include "mainwin/stream_commands.h"

#include <gtest/gtest.h>

#include "tests/support/scripted_ui.h"

namespace quillo {
namespace {

class StreamCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Marks the scripted UI as ready for forms before each test, so the stream commands below can
    // show their messages through it.
    ui.FormsReady = true;
    state.DataSetName = "BACKYARDS";
  }
  void AddRecord() { state.Stream.records.push_back(StreamRecType()); }
  AppState state;
  test::ScriptedUi ui;
};

TEST_F(StreamCommandsTest, StartAndSuspendSayWhetherAStreamExists) {
  StartRecordStream(state, ui);
  EXPECT_EQ(ui.LastText(), "Starting a new Sighting Record Stream.");
  EXPECT_TRUE(state.Stream.Streaming);
  // The expected source is the data set name cut to its first eight characters: "BACKYARDS"
  // becomes "BACKYARD".
  EXPECT_EQ(state.Stream.StreamSource, "BACKYARD");
  // While streaming, the items offer Suspend and not Start, and has_records stays false until a
  // record is added.
  EXPECT_FALSE(StreamItems(state).start);
  EXPECT_TRUE(StreamItems(state).suspend);
  EXPECT_FALSE(StreamItems(state).has_records);

  SuspendRecordStream(state, ui);
  // Suspending with no records in the stream gives this message instead of the plain suspended
  // one.
  EXPECT_EQ(ui.LastText(), "Stream was empty - entry suspended.");
  EXPECT_FALSE(state.Stream.Streaming);

  AddRecord();
  StartRecordStream(state, ui);
  EXPECT_EQ(ui.LastText(), "Appending to existing Sighting Record Stream.");
  SuspendRecordStream(state, ui);
  EXPECT_EQ(ui.LastText(), "Sighting Record Stream entry suspended.");
  EXPECT_EQ(state.Stream.records.size(), 1u);  // suspending keeps the records
  EXPECT_TRUE(StreamItems(state).start);
  EXPECT_TRUE(StreamItems(state).has_records);
}

TEST_F(StreamCommandsTest, ClearAsksWithNoAsTheDefault) {
  AddRecord();
  StartRecordStream(state, ui);
  // The scripted answer declines the question that ClearRecordStream asks.
  ui.answers = {false};
  ClearRecordStream(state, ui);
  ASSERT_GE(ui.shown.size(), 2u);
  // The question is the second-to-last item shown, because the "NOT cleared" message follows it.
  const auto& question = ui.shown[ui.shown.size() - 2];
  EXPECT_EQ(question.text, "OK to CLEAR the current Sighting Record Stream?");
  // The question must default to No, so pressing Enter leaves the stream as it is.
  EXPECT_TRUE(question.no_default);
  EXPECT_EQ(ui.LastText(), "Stream NOT cleared.");
  EXPECT_EQ(state.Stream.records.size(), 1u);
  EXPECT_TRUE(state.Stream.Streaming);

  ui.answers = {true};
  ClearRecordStream(state, ui);
  // Answering yes empties the records, stops streaming and drops the source together.
  EXPECT_TRUE(state.Stream.records.empty());
  EXPECT_FALSE(state.Stream.Streaming);
  EXPECT_TRUE(state.Stream.StreamSource.empty());
}

}  // namespace
}  // namespace quillo
