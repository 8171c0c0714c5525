#pragma once
// Quillo's main window started as the program starts it, over the scripted
// dialogs, on a fresh copy of a sample program folder built once for the
// suite: for tests of what the opening makes of what an earlier run left.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "checklists/checklist_services_impl.h"
#include "core/files/options.h"
#include "engine/isam.h"
#include "entry/windows/name_form.h"
#include "mainwin/main_window.h"
#include "tests/support/meter_log.h"
#include "tests/support/qt_app.h"
#include "tests/support/sample_home.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo::test {

class SampleHomeOpening : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    engine::IsamStop();
    made_ = new TempDir;
    MakeHome(*made_ / "home", SampleHomeSources(3));
  }
  static void TearDownTestSuite() {
    delete made_;
    made_ = nullptr;
  }

  void SetUp() override {
    ui.FormsReady = true;
    FreshHome();
  }
  void TearDown() override { Stop(); }

  // The builder's program folder as it was made.
  void FreshHome() {
    Stop();
    std::filesystem::remove_all(home());
    std::filesystem::copy(*made_ / "home", home(), std::filesystem::copy_options::recursive);
  }
  void Stop() {
    window.reset();
    engine::IsamStop();
  }
  std::filesystem::path home() const { return dir / "home"; }
  std::filesystem::path data() const { return home() / "SAMPLE"; }

  // What the settings say of the last run: ended with File > Exit or not.
  void SetProperExit(bool proper) {
    AppState edit;
    edit.ProgDir = home();
    ScriptedUi quiet;
    LoadOptions(edit, quiet);
    edit.Options.ProperExit = proper;
    ASSERT_TRUE(SaveOptions(edit, quiet));
  }

  // Starts quillo's main window and opens the start-up data set, as the
  // program does; false when the opening ended the program. `before_opening`
  // runs once the window is shown.
  bool Start(const std::function<void()>& before_opening = {}) {
    Stop();
    ui.shown.clear();
    ui.presented.clear();
    ui.stages.clear();
    state = std::make_unique<AppState>();
    state->ProgDir = home();
    window = std::make_unique<TQloMain>(*state, ui, MakeChecklistServices(), names);
    if (!window->FormCreate()) return false;
    window->SetStartRequests({}, false);
    window->show();
    if (before_opening) before_opening();
    return window->OpenDataSet();
  }

  // The one thing the opening said: a single information message.
  std::string OnlyMessage() const {
    EXPECT_EQ(ui.shown.size(), 1u) << ui.LastText();
    for (const auto& shown : ui.shown) EXPECT_EQ(shown.kind, "info") << shown.text;
    return ui.shown.empty() ? std::string() : ui.shown.front().text;
  }

  inline static TempDir* made_ = nullptr;
  QApplication& app_ = EnsureQtApp();
  TempDir dir;
  std::unique_ptr<AppState> state;
  // Every meter and stage the opening shows is kept too.
  MeterLog ui;
  QtNameEntry names{ui};
  std::unique_ptr<TQloMain> window;
};

}  // namespace quillo::test
