// What the main window says about the screen speaks of this system's
// desktop: the start refused on a screen narrower than 1024, and the eBird
// windows refused on a small screen with large fonts. The tests run on such
// screens under their own names (tests/mainwin/CMakeLists.txt); on the usual
// test screen there is nothing to tell, and they are skipped.
#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "checklists/checklist_services_impl.h"
#include "data/home_builder.h"
#include "engine/isam.h"
#include "entry/windows/name_form.h"
#include "mainwin/main_window.h"
#include "tests/support/qt_app.h"
#include "tests/support/sample_home.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

class ScreenMessages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = new test::TempDir;
    test::MakeHome(*home_ / "home", test::SampleHomeSources(1));
  }
  static void TearDownTestSuite() { delete home_; }

  void SetUp() override {
    state.ProgDir = *home_ / "home";
    ui.FormsReady = true;
    window = std::make_unique<TQloMain>(state, ui, MakeChecklistServices(), names);
  }
  void TearDown() override {
    if (started) {
      ui.answers = {true};
      window->close();
    }
    window.reset();
    engine::IsamStop();
  }

  static test::TempDir* home_;
  QApplication& app_ = test::EnsureQtApp();
  AppState state;
  test::ScriptedUi ui;
  QtNameEntry names{ui};
  std::unique_ptr<TQloMain> window;
  bool started = false;
};

test::TempDir* ScreenMessages::home_ = nullptr;

TEST_F(ScreenMessages, SendTheUserToThisDesktopsDisplaySettings) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen->availableGeometry();
  const bool large_fonts = screen->logicalDotsPerInch() > 96;
  // What the user did, and the first thing he was told.
  std::vector<std::pair<std::string, std::string>> told;
  if (area.width() < 1024) {
    EXPECT_FALSE(window->FormCreate());
    const std::vector<std::string> infos = ui.Texts("info");
    ASSERT_FALSE(infos.empty());
    EXPECT_EQ(infos.front().rfind(
                  "Quillo Version 6 requires a screen resolution of at least 1024 X 600.", 0),
              0u)
        << infos.front();
    EXPECT_EQ(infos.back(), "Quitting Quillo");
    told.emplace_back("the start", infos.front());
  } else if (area.height() < 768 && large_fonts) {
    ASSERT_TRUE(window->FormCreate());
    started = true;
    window->show();
    window->OpenDataSet();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    for (const char* item : {"ManageeBirdAssociations1", "EBirdExportKey"}) {
      auto* action = window->findChild<QAction*>(item);
      ASSERT_NE(action, nullptr) << item;
      ui.shown.clear();
      action->trigger();
      ASSERT_EQ(ui.shown.size(), 1u) << item << ": " << ui.LastText();
      EXPECT_EQ(ui.LastText().rfind("eBird functions not available", 0), 0u) << ui.LastText();
      told.emplace_back(item, ui.LastText());
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  } else {
    GTEST_SKIP() << "a screen of " << area.width() << " X " << area.height()
                 << " has nothing to tell";
  }
  for (const auto& [what, text] : told) {
    SCOPED_TRACE(what);
    EXPECT_NE(text.find("your desktop's display settings"), std::string::npos) << text;
    for (const char* other : {"Windows", "Properties | Settings", "Right-click", "RIGHT-CLICK"})
      EXPECT_EQ(text.find(other), std::string::npos) << other << " in: " << text;
  }
}

}  // namespace
}  // namespace quillo
