// The real busy window over long work on the program's thread: the index
// rebuild of a few thousand sightings, offscreen.
#include "mainwin/dialogs/busy_window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QExposeEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/app_state.h"
#include "core/files/sighting_file.h"
#include "core/files/sighting_start.h"
#include "core/io/file_names.h"
#include "core/rules/journal.h"
#include "core/ui/wait_stages.h"
#include "core/ui/wait_stop.h"
#include "core/ui/wait_work.h"
#include "mainwin/dialogs/qt_ui_services.h"
#include "mainwin/running_journal.h"
#include "platform/typed_ahead_keys.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_dir.h"
#include "tests/support/typist.h"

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
  ui.WaitOn("Working on the test");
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
// meter at 0 and its first stage named under the meter, the window grown to
// hold the name; it names each stage and moves the one meter through every
// stage's share; at the end the window is down, the name gone.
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
  // Up from its first moment with the first stage named: never without words.
  EXPECT_EQ(seen[0].stage, "First stage");
  EXPECT_EQ(seen[0].percent, 0);
  EXPECT_EQ(seen[1].stage, "First stage");
  EXPECT_GT(seen[0].height, 98);
  EXPECT_EQ(seen[1].height, seen[0].height);
  EXPECT_EQ(seen[2].percent, 25);
  EXPECT_EQ(seen[3].stage, "Second stage");
  EXPECT_EQ(seen[3].percent, 62);
}

// The Journal appended to the running journal at a close: the busy window
// names the work with its count of entries, then the file it adds them to,
// each line whole.
TEST_F(BusyWindowAtWork, TheRunningJournalCountsItsEntriesUnderTheMeter) {
  struct Recording : QtUiServices {
    std::vector<std::string> stages;
    void PresentStage(const std::string& name) override {
      stages.push_back(name);
      QtUiServices::PresentStage(name);
    }
  } ui;
  ui.FormsReady = true;
  TXWForm* busy = ui.BusyWindow();
  state.DataDir = dir.path();
  state.Options.WriteJournalOnClose = true;
  ASSERT_TRUE(sightings.OpenSF());
  std::array<uint8_t, kSightingRecSize> bytes{};
  for (int32_t ref = 1; ref < engine::FileLen(sightings.SightFile()); ++ref) {
    engine::GetRec(sightings.SightFile(), ref, bytes);
    AppendToJournal(state, ref, UnpackSighting(bytes.data()));
  }
  ASSERT_TRUE(sightings.CloseSF());
  ASSERT_EQ(state.Journal.size(), static_cast<size_t>(kRecords));
  // Kept up by the caller, so the last line stays to be looked at.
  ui.WaitOn(wait_stages::kWriteRunningJournal);
  ASSERT_TRUE(WriteRunningJournal(state, ui, sightings, "today"));
  busy->layout()->activate();
  ASSERT_FALSE(busy->StageLabel->isHidden());
  EXPECT_NE(std::find(ui.stages.begin(), ui.stages.end(),
                      std::string(wait_stages::kWriteRunningJournal) + ": 3,000 of 3,000 entries"),
            ui.stages.end());
  EXPECT_EQ(busy->StageLabel->text().toStdString(),
            std::string(wait_stages::kWriteRunningJournal) + ": adding the entries to " +
                file_names::kRunningJournal);
  const QRect stage = busy->StageLabel->geometry();
  EXPECT_LE(busy->StageLabel->sizeHint().width(), stage.width()) << "the line is cut";
  EXPECT_GE(stage.left(), 0);
  EXPECT_LE(stage.right(), busy->width());
  EXPECT_GE(busy->height(), stage.bottom());
  if (const char* folder = std::getenv("QUILLO_SNAPSHOT_DIR"))
    busy->grab().save(QString(folder) + "/busy_window_running_journal.png");
  ui.WaitOff();
  EXPECT_TRUE(std::filesystem::exists(dir / file_names::kRunningJournal));
}

// The longest words a work says, with its count at a million and the
// notice that it cannot be stopped: nothing is cut, the stage takes a
// second line inside the window rather than running past its edges.
TEST_F(BusyWindowAtWork, TheLongestWordsAreShownWhole) {
  TXWForm* busy = ui.BusyWindow();
  for (const std::string& words :
       {std::string(wait_stages::kSelectListing) + ": 1,019,663 of 1,019,663 records read",
        std::string(wait_stages::kReadStreamFile) + ": 187,098,329 of 187,098,329 bytes",
        std::string(wait_stages::kApplyChecklistUpdate),
        std::string(wait_stages::kCertifyDelete)}) {
    SCOPED_TRACE(words);
    UnstoppableWork unstoppable(ui);
    ui.WaitOn(words);
    QCoreApplication::processEvents();
    ASSERT_TRUE(busy->isVisible());
    QLabel* stage = busy->StageLabel;
    EXPECT_EQ(stage->text().toStdString(), words);
    EXPECT_GE(stage->height(), stage->heightForWidth(stage->width()));
    EXPECT_GE(stage->geometry().left(), 0);
    EXPECT_LE(stage->geometry().right(), busy->width());
    EXPECT_LE(busy->NoStopLabel->geometry().bottom(), busy->height());
    EXPECT_GE(busy->NoStopLabel->geometry().top(), stage->geometry().bottom());
    if (const char* folder = std::getenv("QUILLO_SNAPSHOT_DIR"))
      busy->grab().save(QString(folder) + "/busy_window_words_" + QString::number(words.size()) +
                        ".png");
    ui.WaitOff();
  }
}

// Work the user may stop, with the keys keeper at work as in the program:
// Esc and Alt+C stop it whichever window the window system hands them to
// (the busy window, or the window it blocks, which takes no key), and so
// does a click on Cancel; every other key typed meanwhile, Space and Enter
// too, waits for the window in front once the work is done and never
// presses Cancel.
class StopLongWork : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.FormsReady = true;
    KeepKeysTypedAhead();
    edit = new QLineEdit(&front);
    front.resize(300, 80);
    front.show();
    front.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&front));
    KeysFollowWindow(&front);
    edit->setFocus();
  }

  QApplication& app_ = test::EnsureQtApp();
  QtUiServices ui;
  QWidget front;
  QLineEdit* edit = nullptr;
};

TEST_F(StopLongWork, EscAltCAndAClickStopItAndOtherKeysWaitForTheWindowInFront) {
  TXWForm* busy = ui.BusyWindow();
  QWindow* front_window = front.windowHandle();
  struct Case {
    const char* name;
    std::function<void()> stop;
  } cases[] = {
      {"Esc sent to the window that had the keys",
       [&] { QTest::keyClick(front_window, Qt::Key_Escape); }},
      {"Esc sent to the busy window",
       [&] { QTest::keyClick(busy->windowHandle(), Qt::Key_Escape); }},
      {"Alt+C sent to the busy window",
       [&] { QTest::keyClick(busy->windowHandle(), Qt::Key_C, Qt::AltModifier); }},
      {"Alt+C sent to the window that had the keys",
       [&] { QTest::keyClick(front_window, Qt::Key_C, Qt::AltModifier); }},
      {"a click on Cancel",
       [&] {
         QTest::mouseClick(busy->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                           busy->CancelBtn->mapTo(busy, busy->CancelBtn->rect().center()));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    edit->clear();
    {
      StoppableWork work(ui, "Working on the test");
      ASSERT_TRUE(busy->isVisible());
      ASSERT_TRUE(busy->CancelBtn->isVisible());
      EXPECT_EQ(busy->CancelBtn->focusPolicy(), Qt::NoFocus);
      EXPECT_GE(busy->height(), busy->CancelBtn->geometry().bottom());
      if (const char* folder = std::getenv("QUILLO_SNAPSHOT_DIR"))
        busy->grab().save(QString(folder) + "/busy_window_cancel.png");
      // Typed for what comes next.
      for (Qt::Key key : {Qt::Key_X, Qt::Key_Space, Qt::Key_Return, Qt::Key_Y, Qt::Key_Enter})
        QTest::keyClick(busy->windowHandle(), key);
      EXPECT_FALSE(work.Stopped());
      c.stop();
      EXPECT_TRUE(work.Stopped());
    }
    EXPECT_FALSE(busy->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return edit->text() == "x y"; }, 2000))
        << edit->text().toStdString();
  }
}

// The lines that name the stages of the backup and of the exports, at
// their longest (a million records counted), show whole under the meter,
// each above Cancel, none cut and nothing overlapping.
TEST_F(StopLongWork, EveryStageLineOfStoppableWorkShowsWholeAboveCancel) {
  TXWForm* busy = ui.BusyWindow();
  const std::string count = ": 995,568 of 995,568 records";
  const std::string lines[] = {
      wait_stages::kWriteBackup,
      wait_stages::kCheckBackup,
      wait_stages::kWriteCommaFile + count,
      wait_stages::kWriteRecordStream + count,
      wait_stages::kEBirdReadListing + count,
      wait_stages::kEBirdSort,
      wait_stages::kEBirdWriteUpload + count,
      wait_stages::kEBirdWriteCheckListing + count,
  };
  StoppableWork work(ui, "Working on the test");
  ui.ShowWaitMeter(true);
  ui.WaitMeterTotal = 100;
  ui.SetWaitMeter(40);
  int shot = 0;
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    ui.WaitStage(line);
    busy->layout()->activate();
    const QRect stage = busy->StageLabel->geometry();
    EXPECT_EQ(busy->StageLabel->text().toStdString(), line);
    EXPECT_LE(busy->StageLabel->sizeHint().width(), stage.width()) << "the line is cut";
    EXPECT_GE(stage.left(), 0);
    EXPECT_LE(stage.right(), busy->width());
    EXPECT_LT(busy->WMeter->geometry().bottom(), stage.top());
    EXPECT_LT(stage.bottom(), busy->CancelBtn->geometry().top());
    EXPECT_GE(busy->height(), busy->CancelBtn->geometry().bottom());
    if (const char* folder = std::getenv("QUILLO_SNAPSHOT_DIR"))
      busy->grab().save(QString(folder) + "/busy_window_stage_cancel_" + QString::number(++shot) +
                        ".png");
  }
  ui.ShowWaitMeter(false);
}

// Work that rewrites the data set says so where Cancel would stand, and
// nothing typed stops it: Esc waits for the window in front like any key.
TEST_F(StopLongWork, UnstoppableWorkSaysSoAndEscWaitsForTheWindowInFront) {
  TXWForm* busy = ui.BusyWindow();
  int escapes = 0;
  struct CountEsc : QObject {
    int* count;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::KeyPress &&
          static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        ++*count;
      return false;
    }
  } count_esc;
  count_esc.count = &escapes;
  edit->installEventFilter(&count_esc);
  {
    UnstoppableWork unstoppable(ui);
    ui.WaitOn("Working on the test");
    EXPECT_FALSE(busy->NoStopLabel->isHidden());
    EXPECT_TRUE(busy->CancelBtn->isHidden());
    EXPECT_GE(busy->height(), busy->NoStopLabel->geometry().bottom());
    if (const char* folder = std::getenv("QUILLO_SNAPSHOT_DIR"))
      busy->grab().save(QString(folder) + "/busy_window_cannot_stop.png");
    QTest::keyClick(busy->windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(ui.WaitCancelled());
    ui.WaitOff();
  }
  EXPECT_TRUE(busy->NoStopLabel->isHidden());
  EXPECT_TRUE(QTest::qWaitFor([&] { return escapes == 1; }, 2000)) << escapes;
  edit->removeEventFilter(&count_esc);
}

}  // namespace
}  // namespace quillo

namespace quillo {
namespace {

// The window a work is started from, in front with the keys: a field, and
// a default button that counts its clicks.
class KeysTypedDuringWork : public ::testing::Test {
 protected:
  // Before the busy and message windows are made.
  static void SetUpTestSuite() { test::EnsureQtApp(); }

  void SetUp() override {
    ui.FormsReady = true;
    KeepKeysTypedAhead();
    edit = new QLineEdit(&window);
    again = new QPushButton("&Again", &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(edit);
    layout->addWidget(again);
    again->setDefault(true);
    QObject::connect(again, &QPushButton::clicked, [this] { ++clicks; });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    KeysFollowWindow(&window);
    edit->setFocus();
    busy = ui.BusyWindow();
  }

  QtUiServices ui;
  QDialog window;
  QLineEdit* edit = nullptr;
  QPushButton* again = nullptr;
  int clicks = 0;
  TXWForm* busy = nullptr;
};

// Keys typed while work runs wait for the window in front once it is done;
// when that is the window the work was started from, they type in it but
// press none of its buttons: an Enter meant for what the work would bring
// must not start the work again.
TEST_F(KeysTypedDuringWork, PressNoButtonOfTheWindowTheWorkWasStartedFrom) {
  {
    StoppableWork work(ui, "Working on the test");
    ASSERT_TRUE(busy->isVisible());
    QTest::keyClick(busy->windowHandle(), Qt::Key_X);
    QTest::keyClick(busy->windowHandle(), Qt::Key_Return);
    QTest::keyClick(busy->windowHandle(), Qt::Key_A, Qt::AltModifier);
    QTest::keyClick(busy->windowHandle(), Qt::Key_Y);
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return edit->text() == "xy"; }, test::kPatienceMs))
      << edit->text().toStdString();
  QTest::qWait(100);
  EXPECT_EQ(clicks, 0) << "a key typed during the work pressed a button";
  // Typed now, the same keys work as ever.
  QTest::keyClick(window.windowHandle(), Qt::Key_A, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return clicks == 1; }, test::kPatienceMs));
}

// Work that cannot be stopped lets no input run: the window system holds
// the keys typed meanwhile until the work is done. They are typed during
// the work all the same, and press no button of the window it was started
// from when it ends.
TEST_F(KeysTypedDuringWork, ThatCannotBeStoppedPressNoButtonWhenItEnds) {
  {
    UnstoppableWork unstoppable(ui);
    ui.WaitOn("Working on the test");
    ASSERT_TRUE(busy->isVisible());
    test::Typist typist;
    typist.Type(test::Keys({"X", "Return", "Space", "Alt+A", "Y", "Enter"}));
    // The work goes on, letting only paints and timers run.
    while (!typist.Typed()) LetPendingEventsRun();
    LetPendingEventsRun();
    EXPECT_EQ(edit->text(), "");
    ui.WaitOff();
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return edit->text() == "x y"; }, test::kPatienceMs))
      << edit->text().toStdString();
  QTest::qWait(100);
  EXPECT_EQ(clicks, 0) << "a key typed during the work pressed a button";
}

// Enter and a button's letter typed as a window opens, still sent to the
// window that had the keys: Enter closes the new window, which starts a
// work of a second; the letter is for the window the work brings. Once that
// window is up and has the keys, the letter works its button there, once.
// The wait for the first window to have the keys, which that Enter cut
// short, decides nothing for the next one.
TEST_F(KeysTypedDuringWork, TypedAheadGoToTheWindowTheWorkBringsOnceItHasThem) {
  QDialog asked(&window);
  auto* ok = new QPushButton("OK", &asked);
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &asked, &QDialog::accept);
  (new QVBoxLayout(&asked))->addWidget(ok);
  QDialog brought(&window);
  auto* go = new QPushButton("&Go", &brought);
  (new QVBoxLayout(&brought))->addWidget(go);
  int went = 0;
  QObject::connect(go, &QPushButton::clicked, &brought, [&] {
    ++went;
    brought.accept();
  });
  bool brought_up = false;
  QObject::connect(again, &QPushButton::clicked, &window, [&] {
    if (asked.exec() != QDialog::Accepted) return;
    {
      UnstoppableWork unstoppable(ui);
      ui.WaitOn("Making the next window");
      QElapsedTimer work;
      work.start();
      while (work.elapsed() < 1000) LetPendingEventsRun();
      ui.WaitOff();
    }
    brought_up = true;
    brought.exec();
  });
  // The new window is up, and the window system has not yet given it the
  // keys.
  struct OnShow : QObject {
    std::function<void()> shown;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Show && shown) std::exchange(shown, nullptr)();
      return false;
    }
  } asked_shown;
  asked_shown.shown = [&] {
    QTest::keyClick(window.windowHandle(), Qt::Key_Return);
    QTest::keyClick(window.windowHandle(), Qt::Key_G, Qt::AltModifier);
  };
  asked.winId();
  asked.windowHandle()->installEventFilter(&asked_shown);
  // A window the keys left open is left after a while, so a failure ends.
  QTimer leaving;
  QObject::connect(&leaving, &QTimer::timeout, [&] {
    if (brought.isVisible()) brought.reject();
    if (asked.isVisible()) asked.reject();
  });
  leaving.start(test::kPatienceMs);
  QTimer::singleShot(0, again, &QPushButton::click);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return brought_up && !brought.isVisible(); }, 2 * test::kPatienceMs));
  EXPECT_EQ(went, 1) << "the letter typed ahead did not work its button";
}

}  // namespace
}  // namespace quillo
