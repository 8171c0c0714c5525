// The real busy window over long work on the program's thread: the index
// rebuild of a few thousand sightings, offscreen.
#include "mainwin/dialogs/busy_window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QExposeEvent>
#include <QLabel>
#include <QProgressBar>
#include <QWindow>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/files/sighting_file.h"
#include "core/files/sighting_start.h"
#include "core/ui/wait_stages.h"
#include "core/ui/wait_work.h"
#include "mainwin/dialogs/qt_ui_services.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

// Marks the engine's reindex as the work under way; `started` runs as it
// begins.
class WatchedReindex : public SightingEngineCalls {
 public:
  bool running = false;
  std::function<void()> started;
  void Reindex(const std::string& name, int num_keys, const engine::IsamKeyDescr& descr,
               const engine::IsamBuildKey& build_key) override {
    running = true;
    if (started) started();
    SightingEngineCalls::Reindex(name, num_keys, descr, build_key);
    running = false;
  }
};

// Counts a widget's paints before and during the work.
class Paints : public QObject {
 public:
  Paints(QWidget* widget, const bool& running) : running_(running) {
    widget->installEventFilter(this);
  }
  int before = 0;
  int during = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++(running_ ? during : before);
    return false;
  }

 private:
  const bool& running_;
};

class BusyWindowAtWork : public ::testing::Test {
 protected:
  static constexpr int kRecords = 3000;

  void SetUp() override {
    ui.FormsReady = true;
    ASSERT_GT(engine::IsamStart(0, 24), 0);
    ASSERT_TRUE(sightings.CreateSightingFile());
    std::vector<SightingRecType> records(kRecords);
    for (int i = 0; i < kRecords; ++i) {
      records[i].species = static_cast<int16_t>(3 + i % 50 * 3);
      records[i].place = static_cast<int16_t>(1 + i % 40);
      records[i].date = 760101 + i % 28;
    }
    std::vector<int32_t> refs;
    sightings.BeginSightingAdds();
    ASSERT_TRUE(sightings.AddOpenSightingRecords(records, refs));
    ASSERT_TRUE(sightings.CloseSF());
    sightings.SetEngineCalls(&reindex);
  }
  void TearDown() override { engine::IsamStop(); }

  QApplication& app_ = test::EnsureQtApp();
  QtUiServices ui;
  AppState state;
  test::TempDir dir;
  SightingFile sightings{ui, (dir / "SIGHTING").string()};
  WatchedReindex reindex;
};

// A window system puts a new window up in its own time: an expose that
// comes once the work is under way is painted then, not after the work; the
// meter is painted as its percent moves, about a hundred times over the
// whole rebuild (the records read for their keys, then each index written),
// under the name of the stage.
TEST_F(BusyWindowAtWork, TheRebuildPaintsALateExposeAndTheMeterByItsPercent) {
  TXWForm* busy = ui.BusyWindow();
  Paints label(busy->Label1, reindex.running);
  Paints meter(busy->WMeter, reindex.running);
  ui.WaitOn();
  ASSERT_TRUE(busy->windowHandle() && busy->windowHandle()->isExposed());
  EXPECT_GE(label.before, 1) << "the text was not painted before the work went on";

  // The window system has not put the window up yet (Qt keeps what is drawn
  // meanwhile for the expose); it does so once the work is under way.
  busy->setAttribute(Qt::WA_Mapped, false);
  busy->update();
  QString stage;
  reindex.started = [busy, &stage] {
    if (!busy->StageLabel->isHidden()) stage = busy->StageLabel->text();
    // The stage's name was drawn as it came; the window is to be drawn
    // whole again when the window system puts it up.
    busy->update();
    QCoreApplication::postEvent(busy->windowHandle(), new QExposeEvent(QRegion(busy->rect())));
  };
  ASSERT_TRUE(RebuildSightingIndexes(state, ui, sightings));
  ui.WaitOff();

  EXPECT_GE(label.during, 1) << "the text was not painted while the indexes were rebuilt";
  EXPECT_EQ(stage.toStdString(), wait_stages::kRebuildReadKeys);
  EXPECT_TRUE(busy->StageLabel->isHidden()) << "the name stayed after the work";
  // One meter over the whole rebuild, from 1 % to full once.
  EXPECT_GE(meter.during, 90);
  EXPECT_LE(meter.during, 105);
}

// Long work in stages: the busy window is up from its first moment with the
// meter at 0, names each stage under the meter, which grows the window to
// hold the name, and moves the one meter through every stage's share; at
// the end the window is down, the name gone.
TEST_F(BusyWindowAtWork, LongWorkInStagesNamesEachStageOverOneMeter) {
  TXWForm* busy = ui.BusyWindow();
  struct Seen {
    std::string stage;
    int percent;
    int height;
  };
  std::vector<Seen> seen;
  auto look = [&] {
    seen.push_back({busy->StageLabel->isHidden() ? "" : busy->StageLabel->text().toStdString(),
                    busy->WMeter->isHidden() ? -1 : busy->WMeter->value(), busy->height()});
  };
  {
    WaitWork work(ui, {{"First stage", 1}, {"Second stage", 3}});
    ASSERT_TRUE(busy->isVisible());
    look();
    ui.WaitStage("First stage");
    look();
    ui.WaitMeterTotal = 10;
    ui.SetWaitMeter(10);
    look();
    ui.WaitOff();  // a call within the work: the window stays up
    EXPECT_TRUE(busy->isVisible());
    ui.WaitStage("Second stage");
    if (const char* folder = std::getenv("QUILLO_SNAPSHOT_DIR"))
      busy->grab().save(QString(folder) + "/busy_window_stage.png");
    ui.SetWaitMeter(5);
    look();
  }
  EXPECT_FALSE(busy->isVisible());
  EXPECT_TRUE(busy->StageLabel->isHidden());
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].stage, "");
  EXPECT_EQ(seen[0].percent, 0);
  EXPECT_EQ(seen[1].stage, "First stage");
  EXPECT_GT(seen[1].height, seen[0].height);
  EXPECT_EQ(seen[2].percent, 25);
  EXPECT_EQ(seen[3].stage, "Second stage");
  EXPECT_EQ(seen[3].percent, 62);
}

}  // namespace
}  // namespace quillo
