// Where the build leaves the programs and how quillo finds the ones it
// starts: the restorer and the converter beside itself first, else in the
// program folder, and a message naming both folders when neither has one.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/app_state.h"
#include "core/io/companion_programs.h"
#include "exchange/restore_handover.h"
#include "mainwin/data_set_switch.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// The built quillo's own folder (QUILLO_PROGRAM_FOLDER, from the build)
// holds the other three programs, and quillo's searches find the restorer
// and the converter there with a program folder that holds neither.
TEST(ProgramLayout, TheBuiltQuilloFindsTheRestorerAndTheConverterBesideItself) {
  const fs::path bin = QUILLO_PROGRAM_FOLDER;
  test::TempDir home;
  for (const char* program : {"quillo", "archiver", "restorer", "lifton"})
    EXPECT_TRUE(fs::is_regular_file(bin / program)) << (bin / program);
  EXPECT_EQ(FindRestorerProgram(bin, home.path()), bin / "restorer");
  EXPECT_EQ(FindConverterProgram(bin, home.path()), bin / "lifton");
}

void Put(const fs::path& file, bool executable) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "#!/bin/sh\n";
  fs::permissions(file, executable ? fs::perms::owner_all : fs::perms::owner_read);
}

// Which copy each search takes: beside quillo first, then the program
// folder; a file that cannot be run, or a folder of that name, is passed by.
TEST(ProgramLayout, BesideQuilloFirstThenTheProgramFolder) {
  struct Case {
    const char* name;
    int beside;  // 0 none, 1 a program, 2 a file that cannot be run, 3 a folder
    bool in_home;
    const char* found;  // "bin", "home" or ""
  } cases[] = {
      {"both", 1, true, "bin"},           {"beside only", 1, false, "bin"},
      {"home only", 0, true, "home"},     {"not runnable beside", 2, true, "home"},
      {"folder beside", 3, true, "home"}, {"neither", 0, false, ""},
      {"folder only", 3, false, ""},
  };
  for (const Case& c : cases) {
    for (const char* program : {"restorer", "lifton"}) {
      SCOPED_TRACE(std::string(c.name) + ", " + program);
      test::TempDir dir;
      const fs::path bin = dir / "bin", home = dir / "home";
      fs::create_directories(bin);
      fs::create_directories(home);
      if (c.beside == 1 || c.beside == 2) Put(bin / program, c.beside == 1);
      if (c.beside == 3) {
        fs::create_directories(bin / program);
        fs::permissions(bin / program, fs::perms::owner_all);
      }
      if (c.in_home) Put(home / program, true);
      const fs::path found = std::string(program) == "restorer" ? FindRestorerProgram(bin, home)
                                                                : FindConverterProgram(bin, home);
      const std::string where = c.found;
      EXPECT_EQ(found, where.empty() ? fs::path() : dir / where / program);
    }
  }
}

// A program found nowhere is reported with its name and every folder it was
// looked for in.
TEST(ProgramLayout, AMissingProgramIsReportedWithTheFoldersSearched) {
  EXPECT_EQ(RestorerMissingText("/opt/quillo/bin", "/home/ann/quillo"),
            std::string("Error running restore program 2 ") + std::strerror(ENOENT) +
                "\n\rThe restore program (restorer) was looked for beside Quillo in "
                "/opt/quillo/bin and in the program folder /home/ann/quillo.\n\rPut the "
                "restorer program of this Quillo beside quillo in /opt/quillo/bin (the build "
                "and the install put the four programs side by side), then choose Utilities > "
                "Restore Data again.");
  EXPECT_EQ(CompanionSearchText("/opt/quillo/bin/", "/opt/quillo/bin"),
            "beside Quillo in /opt/quillo/bin");
  EXPECT_EQ(CompanionSearchText("", "/home/ann/quillo"), "in the program folder /home/ann/quillo");

  test::TempDir dir;
  AppState state;
  state.ProgramFileFolder = dir / "bin";
  state.ProgDir = dir / "home";
  state.DataDir = dir / "home/ZEPHA";
  state.DataSetName = "ZEPHA";
  test::ScriptedUi ui;
  ui.answers = {true};
  EXPECT_FALSE(ImportVersion5Data(state, ui, {}, {}, {}));
  EXPECT_EQ(ui.LastText(),
            "The data-set converter (lifton) is not installed: it was looked for "
            "beside Quillo in " +
                (dir / "bin").string() + " and in the program folder " + (dir / "home").string() +
                ".\n\rNothing was imported.\n\rPut the lifton program of this Quillo beside "
                "quillo in " +
                (dir / "bin").string() +
                " (the build and the install put the four programs side by side), then choose "
                "File > Import Version 4/5 Data again.");

  // Found but not started: the system's words, and the program to replace.
  ui.answers = {true};
  fs::create_directories(state.DataDir);
  const fs::path converter = dir / "bin" / "lifton";
  EXPECT_FALSE(ImportVersion5Data(
      state, ui, converter,
      [](const fs::path&, const std::vector<std::string>&) { return std::strerror(EACCES); }, {}));
  EXPECT_EQ(ui.LastText(), "Could not start " + converter.string() + ": " + std::strerror(EACCES) +
                               "\n\rNothing was imported.\n\rReplace " + converter.string() +
                               " with the lifton program of this Quillo (the build and the "
                               "install put it beside quillo), then choose File > Import Version "
                               "4/5 Data again.");
}

}  // namespace
}  // namespace quillo
