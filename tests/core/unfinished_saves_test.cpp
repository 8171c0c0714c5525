// What a save killed before its rename leaves beside a file, and the sweep
// that clears it: only the writer's own leftovers of the files named, never
// a user's file, a folder or a link under such a name.
#include "core/io/unfinished_saves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "core/io/safe_replace.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

TEST(UnfinishedSaves, OnlyTheWritersLeftoversOfTheNamedFilesAreTaken) {
  const std::vector<std::string> files = {"PLACES.QLO", "MAINTAIN.RUN", "TRIPLOG"};
  const struct {
    const char* name;
    bool leftover;
  } cases[] = {
      {"PLACES.QLO.new~", true},
      {"places.qlo.new~", true},    // a data set copied with lower-case names
      {"PLACES.BKP.new~", true},    // the backup copy being made
      {"MAINTAIN.RUN.new~", true},  // a marker cut off while written
      {"TRIPLOG.new~", true},
      {"TRIPLOG.BKP.new~", true},
      {"PLACES.QLO", false},
      {"PLACES.BKP", false},
      {"PLACES.QLO.new", false},
      {"PLACES.QLO.NEW~", false},  // not the writer's ending
      {"PLACES.QLO.new~.new~", false},
      {"XPLACES.QLO.new~", false},
      {"NOTES.TXT.new~", false},  // a file the programs do not write
      {".new~", false},
      {"MASTER.QLO.new~", false},  // not among the files named
  };
  for (const auto& c : cases) EXPECT_EQ(IsUnfinishedSaveOf(c.name, files), c.leftover) << c.name;
}

TEST(UnfinishedSaves, TheSweepDeletesLeftoversAndNothingElse) {
  test::TempDir dir;
  auto put = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
  };
  put("PLACES.QLO", "places");
  put("PLACES.QLO.new~", "half a pla");
  put("places.bkp.new~", "half a backup");
  put("MAINTAIN.RUN.new~", "OPERATION=UPD");
  put("NOTES.TXT.new~", "the user's own");
  put("PLACES.QLO.new", "the user's own too");
  // A folder or a link under a leftover's name is not the writer's.
  fs::create_directories(dir / "WORLDSEL.QLO.new~");
  put("elsewhere", "kept");
  fs::create_symlink(dir / "elsewhere", dir / "MASTER.QLO.new~");

  std::vector<std::string> removed = RemoveUnfinishedSaves(dir.path(), DataSetFilesWrittenWhole());
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed,
            (std::vector<std::string>{"MAINTAIN.RUN.new~", "PLACES.QLO.new~", "places.bkp.new~"}));
  for (const char* gone : {"PLACES.QLO.new~", "places.bkp.new~", "MAINTAIN.RUN.new~"})
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / gone))) << gone;
  for (const char* kept : {"PLACES.QLO", "NOTES.TXT.new~", "PLACES.QLO.new", "WORLDSEL.QLO.new~",
                           "MASTER.QLO.new~", "elsewhere"})
    EXPECT_TRUE(fs::exists(fs::symlink_status(dir / kept))) << kept;
  std::string text;
  ASSERT_TRUE(ReadWholeFile(dir / "PLACES.QLO", text));
  EXPECT_EQ(text, "places");
  // A folder that cannot be read holds nothing to sweep.
  EXPECT_TRUE(RemoveUnfinishedSaves(dir / "missing", DataSetFilesWrittenWhole()).empty());
}

}  // namespace
}  // namespace quillo
