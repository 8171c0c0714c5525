#include <gtest/gtest.h>

#include "core/ui/wait_meter_pass.h"
#include "core/ui/wait_stop.h"
#include "core/ui/wait_work.h"
#include "tests/support/meter_log.h"
#include "tests/support/scripted_ui.h"

namespace quillo {
namespace {

using test::ScriptedUi;

TEST(SharedDialogs, MessagesBeforeTheWindowsExistAreStillShown) {
  ScriptedUi ui;
  ui.ShowMess("Places file missing");
  ui.answers = {false};
  EXPECT_FALSE(ui.Confirm("Delete it?"));
  ASSERT_EQ(ui.shown.size(), 2u);
  EXPECT_EQ(ui.shown[0].kind, "info");
  EXPECT_EQ(ui.shown[1].kind, "confirm");
}

TEST(SharedDialogs, MessageTakesTheBusyWindowDownAndPutsItBack) {
  ScriptedUi ui;
  ui.FormsReady = true;
  ui.WaitOn("Working on the test");
  ui.busy_history.clear();
  ui.ShowMess("hello");
  EXPECT_EQ(ui.busy_history, (std::vector<bool>{false, true}));
  EXPECT_TRUE(ui.BusyShown());
  ui.busy_history.clear();
  ui.ShowAttention("look");
  ui.choices = {0};
  ui.ShowChoice("t", "a", "b", "", "", "");
  EXPECT_TRUE(ui.busy_history.empty());
}

// A press of Cancel counts only while the work offers it.
TEST(SharedDialogs, CancelCountsOnlyWhileOffered) {
  ScriptedUi ui;
  ui.cancel = [](int, int) { return true; };
  EXPECT_FALSE(ui.WaitCancelled());
  ui.OfferWaitCancel(true);
  EXPECT_TRUE(ui.WaitCancelled());
  ui.OfferWaitCancel(false);
  EXPECT_FALSE(ui.WaitCancelled());
  EXPECT_EQ(ui.cancel_offers, (std::vector<bool>{true, false}));
}

TEST(SharedDialogs, NoDefaultIsOneShot) {
  ScriptedUi ui;
  ui.FormsReady = true;
  ui.answers = {true, true};
  ui.ConfirmNoDefault = true;
  ui.Confirm("Delete?");
  ui.Confirm("Save?");
  EXPECT_TRUE(ui.shown[0].no_default);
  EXPECT_FALSE(ui.shown[1].no_default);
  EXPECT_FALSE(ui.ConfirmNoDefault);
}

// A failed step asked again: a question that gives its answers as "(Y/N)"
// (the exports' "Re-try? (Y/N) ") is asked with Yes and No, so No gives up
// as it says; the others keep Retry and Cancel. Either takes the busy
// window down while it is asked.
TEST(SharedDialogs, ARetryQuestionIsAskedWithTheAnswersItNames) {
  const struct {
    std::string text;
    const char* asked_as;
  } questions[] = {
      {"Cannot write /o/E.CSV: Disk full\n\rError writing to export file. Re-try? (Y/N) ",
       "confirm"},
      {"Error writing to eBird export file. Re-try? (Y/N)", "confirm"},
      {"Error writing Stream file. Re-try? (Y/N) ", "confirm"},
      {"Failed writing QUILLO.INI\n\rCannot write QUILLO.INI: Disk full", "retry"},
      {"Hard drive error reading MASTER.QLO (Y/N) was typed in it", "retry"},
  };
  for (const auto& question : questions) {
    SCOPED_TRACE(question.text);
    for (const bool answer : {true, false}) {
      ScriptedUi ui;
      ui.FormsReady = true;
      ui.WaitOn("Writing the export file");
      ui.busy_history.clear();
      ui.answers = {answer};
      EXPECT_EQ(ui.AskRetry(question.text), answer);
      ASSERT_EQ(ui.shown.size(), 1u);
      EXPECT_EQ(ui.shown[0].kind, question.asked_as);
      EXPECT_EQ(ui.busy_history, (std::vector<bool>{false, true}));
    }
  }
}

TEST(ChoiceSetup, KeptThirdChoiceFallsBackWithoutAThirdItem) {
  ChoiceSetup setup = MakeChoiceSetup("Export", "Append", "Replace", "", "", "Keep", 3, true, true);
  EXPECT_EQ(setup.items, (std::vector<std::string>{"Append", "Replace"}));
  EXPECT_EQ(setup.selected, 0);
  EXPECT_EQ(setup.check1_caption, " Not used");
  EXPECT_FALSE(setup.check1_enabled);
  EXPECT_TRUE(setup.check1_checked);  // kept although disabled
  EXPECT_TRUE(setup.check2_enabled);
  EXPECT_TRUE(setup.check2_checked);
  EXPECT_TRUE(setup.hint.empty());

  ChoiceSetup palm = MakeChoiceSetup("Checklist Notations", "a", "b", "c", "x", "", 3, false, true);
  EXPECT_EQ(palm.selected, 2);
  EXPECT_FALSE(palm.check2_checked);  // disabled second box is unchecked
  EXPECT_EQ(palm.hint.substr(0, 28), "For a Palm Checklist select:");
}

TEST(ChoiceSetup, ShowChoiceRemembersAndCancels) {
  ScriptedUi ui;
  ui.choices = {1, -1};
  EXPECT_EQ(ui.ShowChoice("t", "a", "b", "c", "", ""), 2);
  EXPECT_EQ(ui.ShowChoice("t", "a", "b", "c", "", ""), 0);
  EXPECT_EQ(MakeChoiceSetup("t", "a", "b", "c", "", "", 2, false, false).selected, 1);
}

TEST(WaitMeter, PercentAndZeroTotal) {
  EXPECT_EQ(WaitMeterPercent(0, 200), 1);
  EXPECT_EQ(WaitMeterPercent(100, 200), 51);
  EXPECT_EQ(WaitMeterPercent(200, 200), 101);
  EXPECT_EQ(WaitMeterPercent(5, 0), 0);
  EXPECT_EQ(WaitMeterPercent(3'000'000'000LL, 3'000'000'000LL), 101);
  ScriptedUi ui;
  ui.ShowWaitMeter(true);
  ui.SetWaitMeter(10);  // total still 0
  EXPECT_EQ(ui.last_percent, 0);
}

// A pass calls the meter for every record; the window is redrawn only when
// the percent it shows changes, and a new pass starts again from nothing.
TEST(WaitMeter, RedrawsOnlyWhenThePercentChanges) {
  ScriptedUi ui;
  ui.WaitMeterTotal = 1'000'000;
  for (int pass = 0; pass < 2; ++pass) {
    ui.ShowWaitMeter(true);
    ui.meter_presented = 0;
    for (int64_t count = 1; count <= ui.WaitMeterTotal; ++count) ui.SetWaitMeter(count);
    EXPECT_EQ(ui.meter_presented, 101) << "pass " << pass;
    EXPECT_EQ(ui.last_percent, 101);
    EXPECT_TRUE(ui.meter_visible);
  }
  ui.ShowWaitMeter(false);
  EXPECT_FALSE(ui.meter_visible);
  EXPECT_EQ(ui.last_percent, 0);
}

// A pass that names itself on the busy window tells its count with the
// meter: once for each step the meter takes, the numbers in thousands, and
// "record" for a pass of one.
TEST(WaitMeter, ACountedPassTellsItsCountAsTheMeterMoves) {
  test::MeterLog ui;
  ui.WaitOn("Working on the test");
  ui.stages.clear();
  {
    WaitMeterPass pass(ui, 995'568, "Writing the record stream", "record", "records");
    for (int64_t done = 0; done <= 995'568; ++done) pass.Step(done);
  }
  const std::vector<std::string> named = ui.NamedStages();
  ASSERT_EQ(named.size(), 101u);
  EXPECT_EQ(named.front(), "Writing the record stream: 0 of 995,568 records");
  EXPECT_EQ(named[1], "Writing the record stream: 9,956 of 995,568 records");
  EXPECT_EQ(named.back(), "Writing the record stream: 995,568 of 995,568 records");
  ui.stages.clear();
  {
    WaitMeterPass pass(ui, 1, "Reading the listing", "record", "records");
    pass.Step(0);
    pass.Step(1);
  }
  EXPECT_EQ(ui.NamedStages(), (std::vector<std::string>{"Reading the listing: 0 of 1 record",
                                                        "Reading the listing: 1 of 1 record"}));
  ui.WaitOff();
  EXPECT_EQ(ui.stages.back(), "");
}

// Long work in stages: each stage's passes fill only its share of one
// meter; a stage left out leaves its share to the stages after it; a work
// begun inside another fills the outer stage under way. A message takes the
// busy window down for its life, and only the work's end does so for good.
TEST(WaitWork, PassesFillTheirStagesShareOfOneMeter) {
  test::MeterLog ui;
  ui.FormsReady = true;
  auto pass = [&ui](int64_t steps) {
    WaitMeterPass meter(ui, steps);
    for (int64_t step = 1; step <= steps; ++step) meter.Step(step);
  };
  {
    WaitWork work(ui, {{"a", 1}, {"b", 1}, {"c", 2}});
    EXPECT_TRUE(ui.BusyShown());
    ui.WaitStage("a");
    pass(4);
    ui.ShowMess("half way");
    ui.WaitOff();  // a call the work makes: the window stays up
    EXPECT_TRUE(ui.BusyShown());
    ui.WaitStage("c");  // "b" is left out
    {
      WaitWork inner(ui, {{"c1", 1}, {"c2", 1}});
      ui.WaitStage("c1");
      pass(2);
      ui.WaitStage("c2");
      pass(2);
    }
    ui.WaitStage("not a stage of the work");
    pass(3);  // the stage under way is full: nothing moves
  }
  EXPECT_FALSE(ui.BusyShown());
  EXPECT_EQ(ui.VisiblePercents(), (std::vector<int>{0, 6, 12, 18, 25, 43, 62, 81, 100}));
  EXPECT_EQ(ui.busy_history, (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(ui.NamedStages(),
            (std::vector<std::string>{"a", "c", "c1", "c2", "c", "not a stage of the work"}));
  EXPECT_EQ(ui.stages.back(), "");
  // Without a work a pass fills the meter alone, as before.
  ui.presented.clear();
  ui.WaitOn("Working on the test");
  pass(2);
  ui.WaitOff();
  EXPECT_EQ(ui.VisiblePercents(), (std::vector<int>{0, 51, 101}));
}

// The parts of a stage ("<stage>: <part>", the indexes of a rebuild) are
// named as they come and share that stage's share: the first part enters
// the stage, the next ones move the meter only as far as their passes go;
// a part after another stage enters its stage again. A work done shows
// its meter full, whatever its last stage left.
TEST(WaitWork, ThePartsOfAStageShareItsShareAndTheEndIsFull) {
  test::MeterLog ui;
  {
    WaitWork work(ui, {{"rebuild", 2}, {"marks", 2}});
    ui.WaitMeterTotal = 4;
    ui.WaitStage("rebuild: read");
    ui.SetWaitMeter(1);  // 12 %
    ui.WaitStage("rebuild: first index");
    ui.SetWaitMeter(2);  // 25 %
    ui.WaitStage("rebuild: second index");
    ui.SetWaitMeter(4);                      // the stage's share, 50 %
    ui.WaitStage("rebuilding: not a part");  // no stage of the work: nothing moves
    ui.SetWaitMeter(4);
    ui.WaitStage("marks");
    ui.SetWaitMeter(1);  // 62 %
    work.Finish();
  }
  EXPECT_EQ(ui.VisiblePercents(), (std::vector<int>{0, 12, 25, 50, 62, 100}));
  EXPECT_EQ(ui.NamedStages(),
            (std::vector<std::string>{"rebuild", "rebuild: read", "rebuild: first index",
                                      "rebuild: second index", "rebuilding: not a part", "marks"}));
}

// A work whose later stage is weighed again once it is better known: the
// meter stands where it stood and the stages still to come share the rest.
TEST(WaitWork, AStageWeighedAgainTakesItsShareFromWhereTheMeterStands) {
  test::MeterLog ui;
  WaitWork work(ui, {{"find", 1}, {"move", 1}, {"marks", 2}});
  ui.WaitStage("find");
  ui.WaitMeterTotal = 2;
  ui.SetWaitMeter(1);  // ended early: 12 %
  work.Reweigh("move", 6);
  ui.WaitStage("move");
  ui.SetWaitMeter(2);  // "move" takes 6 of the 8 left: up to 78 %
  ui.WaitStage("marks");
  ui.SetWaitMeter(2);
  EXPECT_EQ(ui.VisiblePercents(), (std::vector<int>{0, 12, 78, 100}));
}

// No busy window stands without words: each way long work puts it up
// names the work before the window shows, a work inside another names
// itself in its place, and a window put up afresh never keeps the words of
// earlier work.
TEST(BusyWords, EveryBusyWindowSaysWhatItDoesFromItsFirstMoment) {
  ScriptedUi ui;
  ui.FormsReady = true;
  ui.WaitOn("Making the print preview");
  EXPECT_EQ(ui.busy_words, std::vector<std::string>{"Making the print preview"});
  ui.ShowMess("a message on the way");  // the window goes and comes back as it was
  EXPECT_EQ(ui.busy_words.back(), "Making the print preview");
  {
    StoppableWork inner(ui, "Writing the PDF file");
    EXPECT_EQ(ui.WaitStageName(), "Writing the PDF file");
  }
  ui.WaitOff();
  EXPECT_EQ(ui.WaitStageName(), "");

  ui.busy_words.clear();
  { StoppableWork alone(ui, "Reading the record stream file"); }
  {
    // A counted pass says its count before its first step.
    ui.WaitOn("Selecting the records to list");
    WaitMeterPass pass(ui, 1'019'663, "Selecting the records to list", "record read",
                       "records read");
    EXPECT_EQ(ui.WaitStageName(), "Selecting the records to list: 0 of 1,019,663 records read");
    ui.WaitOff();
  }
  {
    WaitWork work(ui, {{"Copying the sighting file", 1}, {"Setting the seen marks", 1}});
    ui.WaitStage("Setting the seen marks");
  }
  {
    // A work whose first stage may be left out names the whole work.
    WaitWork work(ui, "Opening the data set", {{"Rebuilding the sighting file's indexes", 1}});
  }
  EXPECT_EQ(ui.busy_words, (std::vector<std::string>{
                               "Reading the record stream file", "Selecting the records to list",
                               "Copying the sighting file", "Opening the data set"}));
  EXPECT_FALSE(ui.BusyShown());
  EXPECT_EQ(ui.WaitStageName(), "");
}

// Within long work in stages, work put up by a call it makes enters the
// stage of the same name: the repair at an opening names its check.
TEST(BusyWords, WorkInsideLongWorkEntersItsStage) {
  test::MeterLog ui;
  {
    WaitWork work(ui, "Opening the data set", {{"Rebuilding", 1}, {"Checking", 1}});
    ui.WaitOn("Checking");
    ui.WaitMeterTotal = 2;
    ui.SetWaitMeter(2);
    ui.WaitOff();
    EXPECT_TRUE(ui.BusyShown());
  }
  EXPECT_EQ(ui.NamedStages(), (std::vector<std::string>{"Opening the data set", "Checking"}));
  EXPECT_EQ(ui.VisiblePercents(), (std::vector<int>{0, 100}));
}

TEST(IOErrorText, KnownAndUnknownCodes) {
  EXPECT_EQ(IOErrorText("MASTER.QLO", "Rename", 101).substr(0, 52),
            "I/O Error: 101 on MASTER.QLO Rename Disk write error");
  EXPECT_EQ(IOErrorText("X", "Open", 5), "I/O Error: 5 on X Open 5 Undefined I/O Error returned.");
}

}  // namespace
}  // namespace quillo
