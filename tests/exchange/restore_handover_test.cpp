#include "exchange/restore_handover.h"

#include <gtest/gtest.h>

#include "core/io/ini_file.h"
#include "tests/exchange/archive_fixtures.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

TEST(RestoreHandOver, TheRestorerGetsTheFolderAsOneArgument) {
  EXPECT_EQ(RestorerArguments("/home/ann/QLO6/MY DATA/"),
            (std::vector<std::string>{"/home/ann/QLO6/MY DATA"}));
  EXPECT_EQ(RestorerArguments("/home/ann/QLO6/ZEPHA"),
            (std::vector<std::string>{"/home/ann/QLO6/ZEPHA"}));
  EXPECT_EQ(SpawnLabelText("/q/ZEPHA/"),
            "Quillo Data RESTORE Facility -- Ready to Restore - \"/q/ZEPHA\"");
  EXPECT_EQ(SpawnErrorText(2), "Error running restore program 2 No such file or directory");
}

TEST(RestoreHandOver, TheRestorerBesideTheProgramComesFirst) {
  test::TempDir dir;
  test::WriteFile(dir / "bin/restorer", "#!/bin/sh\n");
  test::WriteFile(dir / "home/restorer", "#!/bin/sh\n");
  EXPECT_TRUE(FindRestorerProgram(dir / "bin", dir / "home").empty());  // not executable yet
  fs::permissions(dir / "home/restorer", fs::perms::owner_all);
  EXPECT_EQ(FindRestorerProgram(dir / "bin", dir / "home"), dir / "home/restorer");
  fs::permissions(dir / "bin/restorer", fs::perms::owner_all);
  EXPECT_EQ(FindRestorerProgram(dir / "bin", dir / "home"), dir / "bin/restorer");
}

TEST(RestoreHandOver, AfterTheRestoreTheProgramSavesItsSettingsAndCloses) {
  test::TempDir dir;
  AppState state;
  state.ProgDir = dir.path();
  state.DataDir = dir / "ZEPHA";
  state.DataSetName = "ZEPHA";
  state.Options.ProperExit = false;
  test::WriteFile(state.DataDir / "rptfile.tmp", "page file");
  int closed = 0;
  state.CloseProgram = [&] { ++closed; };
  test::ScriptedUi ui;
  FinishRestoreHandOver(state, ui, [](OptionsRecType& options) { options.MainX = 77; });
  EXPECT_FALSE(fs::exists(state.DataDir / "rptfile.tmp"));
  EXPECT_EQ(ui.Texts("info"),
            (std::vector<std::string>{"Quillo will now close.",
                                      "IMPORTANT: The next time you start this data set in "
                                      "Quillo, \n\rits Sighting File Indexes are rebuilt by "
                                      "themselves."}));
  EXPECT_TRUE(state.CloseWithoutQuestions);
  EXPECT_EQ(closed, 1);
  IniFile ini;
  ASSERT_TRUE(ini.Load(dir / "QUILLO.INI", nullptr));
  EXPECT_TRUE(ini.ReadBool("Options", "ProperExit", false));
  EXPECT_EQ(ini.ReadString("Options", "DataSetOnImproperExit", ""), "ZEPHA");
  EXPECT_EQ(ini.ReadInteger("Options", "MainX", 0), 77);
}

}  // namespace
}  // namespace quillo
