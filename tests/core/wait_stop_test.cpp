// Long work the user may stop, and long work that says it cannot be.
#include "core/ui/wait_stop.h"

#include <gtest/gtest.h>

#include "tests/support/scripted_ui.h"

namespace quillo {
namespace {

using test::ScriptedUi;

// For its life the work has the busy window up with Cancel offered; a press
// is seen when the work asks, and stays seen; at the end the offer goes and
// the busy window with it.
TEST(StoppableWork, OffersCancelForItsLifeAndRemembersAPress) {
  ScriptedUi ui;
  ui.FormsReady = true;
  int polls_until_press = 2;
  ui.cancel = [&](int, int poll) { return poll >= polls_until_press; };
  {
    StoppableWork work(ui, "Working on the test");
    EXPECT_TRUE(ui.BusyShown());
    EXPECT_TRUE(ui.WaitCancelOffered());
    EXPECT_FALSE(work.Stopped());
    EXPECT_FALSE(work.WasStopped());
    EXPECT_TRUE(work.Stopped());
    polls_until_press = 100;  // the window would now say no more
    EXPECT_TRUE(work.Stopped());
    EXPECT_TRUE(work.WasStopped());
  }
  EXPECT_FALSE(ui.BusyShown());
  EXPECT_FALSE(ui.WaitCancelOffered());
  EXPECT_EQ(ui.cancel_offers, (std::vector<bool>{true, false}));
  EXPECT_EQ(ui.busy_history, (std::vector<bool>{true, false}));
}

// A work inside another neither offers Cancel afresh (which would forget a
// press) nor withdraws the outer offer, and leaves the busy window to the
// caller that put it up.
TEST(StoppableWork, InsideAnotherKeepsTheOuterOfferAndBusyWindow) {
  ScriptedUi ui;
  ui.FormsReady = true;
  ui.WaitOn("Working on the test");
  {
    StoppableWork outer(ui, "Working on the test");
    { StoppableWork inner(ui, "Working on the test"); }
    EXPECT_TRUE(ui.WaitCancelOffered());
    EXPECT_TRUE(ui.BusyShown());
  }
  EXPECT_TRUE(ui.BusyShown());
  EXPECT_EQ(ui.cancel_offers, (std::vector<bool>{true, false}));
  ui.WaitOff();
}

TEST(UnstoppableWork, SaysSoForItsLifeOnce) {
  ScriptedUi ui;
  {
    UnstoppableWork outer(ui);
    EXPECT_TRUE(ui.WaitCannotStopSaid());
    { UnstoppableWork inner(ui); }
    EXPECT_TRUE(ui.WaitCannotStopSaid());
  }
  EXPECT_FALSE(ui.WaitCannotStopSaid());
  EXPECT_EQ(ui.cannot_stop_notices, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace quillo
