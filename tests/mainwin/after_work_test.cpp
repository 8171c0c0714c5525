// The windows that come up at the end of work while the user has gone to
// another program's window, driven offscreen. The test answers in place of
// the window system whether the user is away; how the window manager stacks
// the windows is seen in the real-window tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "exchange/windows/stream_list_form.h"
#include "mainwin/dialogs/busy_window.h"
#include "mainwin/dialogs/qt_ui_services.h"
#include "platform/after_work.h"
#include "reports/page_file.h"
#include "reports/report_output.h"
#include "reports/windows/preview_window.h"
#include "reports/windows/report_output_windows.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

// The dialog of the program that waits behind another program's window.
QDialog* WaitingDialog() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(window);
    if (dialog && dialog->isVisible() && WaitingForTheUser(dialog)) return dialog;
  }
  return nullptr;
}

// Runs `step` once a dialog waits behind, then `answer` once it is up modal.
void WhenItWaits(std::function<void(QDialog*)> step, std::function<void(QWidget*)> answer) {
  auto* timer = new QTimer(QApplication::instance());
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, step, answer] {
    QDialog* dialog = WaitingDialog();
    if (!dialog) return;
    timer->stop();
    timer->deleteLater();
    test::WhenModalShows(answer);
    step(dialog);
  });
  timer->start();
}

class AfterWork : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.FormsReady = true;
    SetUserAwayForTesting([this] { return away; });
    main_window.setWindowTitle("The program's window");
    start = new QPushButton("&Start", &main_window);
    QObject::connect(start, &QPushButton::clicked, [this] { ++started; });
    main_window.resize(400, 300);
    main_window.show();
    // Stands for the other program's window the user goes to.
    other_program.setWindowTitle("Another program");
    other_program.show();
  }
  void TearDown() override { SetUserAwayForTesting({}); }

  // What a window waiting behind is like, then the user comes back to the
  // program's window. Empty when all held.
  std::string CheckWhileItWaits(QDialog* dialog) {
    std::string faults;
    if (QApplication::activeModalWidget())
      faults += "a modal window is up while the user is away; ";
    if (dialog->isModal()) faults += "it is modal while it waits; ";
    // The program's other windows take no click or key meanwhile.
    QTest::mouseClick(start, Qt::LeftButton);
    QTest::keyClick(&main_window, Qt::Key_S, Qt::AltModifier);
    if (started != 0) faults += "the window beneath took a click or a key; ";
    // Made active while the user is still away (the offscreen platform
    // activates what it shows), it goes on waiting.
    main_window.activateWindow();
    QApplication::processEvents();
    if (WaitingDialog() != dialog) faults += "it stopped waiting with the user away; ";
    // The user goes to the other program, then comes back to this one.
    other_program.activateWindow();
    QApplication::processEvents();
    away = false;
    main_window.activateWindow();
    return faults;
  }

  QApplication& app = test::EnsureQtApp();
  QtUiServices ui;
  bool away = true;
  QWidget main_window;
  QWidget other_program;
  QPushButton* start = nullptr;
  int started = 0;
};

// The busy window stays above its own program's windows as a modal window
// does, never above every program's.
TEST_F(AfterWork, TheBusyWindowIsModalAndNotAboveOtherPrograms) {
  TXWForm* busy = ui.BusyWindow();
  EXPECT_FALSE(busy->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(busy->windowModality(), Qt::ApplicationModal);
  ui.WaitOn("Working on the test");
  EXPECT_TRUE(busy->isVisible());
  EXPECT_FALSE(busy->windowFlags() & Qt::WindowStaysOnTopHint);
  ui.WaitOff();
}

// Every message and question waits behind, shut off from input, and opens
// modal once the user is back; the answer typed then is the one returned.
TEST_F(AfterWork, EveryMessageAndQuestionWaitsBehindUntilTheUserIsBack) {
  auto press = [](const char* button) {
    return [button](QWidget* window) {
      auto* found = window->findChild<QPushButton*>(button);
      ASSERT_NE(found, nullptr) << button;
      QTest::mouseClick(found, Qt::LeftButton);
    };
  };
  auto key = [](Qt::Key typed) {
    return [typed](QWidget* window) {
      QWidget* focus = QApplication::focusWidget();
      QTest::keyClick(focus && focus->window() == window ? focus : window, typed);
    };
  };
  struct Case {
    const char* name;
    std::function<int(UiServices&)> open;
    std::function<void(QWidget*)> answer;
    int expected;
  };
  const std::vector<Case> cases = {
      {"the export's message",
       [](UiServices& u) {
         u.ShowMess("12,345 records were written to /home/ann/E.CSV.");
         return 0;
       },
       press("MessOKBtn"), 0},
      {"the information box",
       [](UiServices& u) {
         u.ShowInfo("The PDF file was written.");
         return 0;
       },
       key(Qt::Key_Return), 0},
      {"a Yes/No question", [](UiServices& u) { return int(u.Confirm("Open the PDF file?")); },
       press("YesButton"), 1},
      {"a question with Cancel",
       [](UiServices& u) { return int(u.ConfirmOrCancel("Print the report now?")); },
       key(Qt::Key_Escape), int(YesNoCancel::kCancel)},
      {"a question of actions",
       [](UiServices& u) {
         return u.AskAction("Where to?", {"Open", "Show Folder", "Cancel"});
       },
       key(Qt::Key_Return), 2},
      {"an attention",
       [](UiServices& u) {
         u.ShowAttention("Some records were not read.");
         return 0;
       },
       key(Qt::Key_Return), 0},
      {"a choice",
       [](UiServices& u) {
         return u.ShowChoice("Export Mode", "Comma", "Stream", "eBird", "", "");
       },
       key(Qt::Key_Return), 1},
      {"a retry", [](UiServices& u) { return int(u.AskRetry("The disk is full.")); },
       key(Qt::Key_Escape), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    away = true;
    started = 0;
    std::string faults = "it never waited behind";
    WhenItWaits([&](QDialog* dialog) { faults = CheckWhileItWaits(dialog); }, c.answer);
    EXPECT_EQ(c.open(ui), c.expected);
    EXPECT_EQ(faults, "");
    EXPECT_EQ(WaitingDialog(), nullptr);
  }
}

// With the user in the program, a message opens modal at once, as ever.
TEST_F(AfterWork, WithTheUserHereAMessageOpensModalAtOnce) {
  away = false;
  bool modal = false;
  test::WhenModalShows([&](QWidget* window) {
    modal = WaitingDialog() == nullptr && window->isModal();
    QTest::mouseClick(window->findChild<QPushButton*>("MessOKBtn"), Qt::LeftButton);
  });
  ui.ShowMess("Done.");
  EXPECT_TRUE(modal);
}

// A dialog the program closes itself while it waits returns its result and
// never opens modal.
TEST_F(AfterWork, ADialogClosedWhileItWaitsReturnsItsResult) {
  QDialog dialog(&main_window);
  QTimer::singleShot(0, &dialog, [&] {
    ASSERT_TRUE(WaitingForTheUser(&dialog));
    dialog.done(7);
  });
  EXPECT_EQ(ExecAfterWork(&dialog), 7);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The print preview and the stream's listing, each made at the end of long
// work, come up through the same rule.
TEST_F(AfterWork, ThePreviewAndTheStreamListingWaitBehindToo) {
  test::TempDir dir;
  {
    PageFileWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Create(dir / "RPTFILE.TMP", 8.5, 11, error)) << error;
    PageImage page;
    page.number = 1;
    page.fonts.push_back({"Arial", 10, false, false});
    page.texts = {{1, 1, 0, "page 1"}};
    ASSERT_TRUE(writer.AddPage(page, error)) << error;
    ASSERT_TRUE(writer.Finish(error)) << error;
  }
  {
    std::ofstream listing(dir / "STREAM.LST");
    listing << "Sighting 1\r\nSighting 2\r\n";
  }
  AppState state;
  ReportOutputWindows output(state, ui, &main_window);
  const struct {
    const char* name;
    std::function<void()> open;
  } cases[] = {
      {"the print preview",
       [&] { output.devices.ShowPreview(dir / "RPTFILE.TMP", ReportRun(), PreviewOpening()); }},
      {"the stream's listing",
       [&] { ShowStreamListWindow(ui, dir / "STREAM.LST", 2, &main_window); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    away = true;
    started = 0;
    std::string faults = "it never waited behind";
    QString waited;
    WhenItWaits(
        [&](QDialog* dialog) {
          waited = dialog->metaObject()->className();
          faults = CheckWhileItWaits(dialog);
        },
        [](QWidget* window) { static_cast<QDialog*>(window)->reject(); });
    c.open();
    EXPECT_EQ(faults, "");
    EXPECT_FALSE(waited.isEmpty());
  }
}

}  // namespace
}  // namespace quillo
