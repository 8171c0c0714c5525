#include "exchange/backup_destination.h"

#include <gtest/gtest.h>

#include "tests/exchange/archive_fixtures.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// The data set may be reached under several spellings; a destination is
// inside it whichever is used, and a neighbour that only shares the start of
// its name is not.
TEST(BackupDestination, InsideTheDataSetWhateverTheSpelling) {
  test::TempDir dir;
  const fs::path data_set = dir / "QLO6/ZEPHA";
  fs::create_directories(data_set / "sub");
  fs::create_directories(dir / "QLO6/ZEPHA2");
  fs::create_directory_symlink(data_set, dir / "LINKED");
  struct Case {
    fs::path folder, data_set;
    bool inside;
  } cases[] = {
      {data_set, data_set, true},
      {data_set.string() + "/", data_set, true},
      {data_set / "sub", data_set, true},
      {data_set / "sub/../sub/", data_set, true},
      {data_set / "new/folder", data_set, true},  // not made yet
      {dir / "LINKED", data_set, true},
      {data_set / "sub", dir / "LINKED/", true},
      {dir / "QLO6/ZEPHA2", data_set, false},
      {dir / "QLO6", data_set, false},
      {dir.path(), data_set, false},
      {data_set, fs::path(), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InsideDataSet(c.folder, c.data_set), c.inside) << c.folder << " in " << c.data_set;
  }
  // Relative to where the program runs.
  const fs::path working = fs::current_path();
  fs::current_path(dir / "QLO6");
  EXPECT_TRUE(InsideDataSet("ZEPHA/sub", data_set));
  EXPECT_TRUE(InsideDataSet(data_set / "sub", "ZEPHA"));
  EXPECT_FALSE(InsideDataSet("ZEPHA2", "ZEPHA"));
  fs::current_path(working);
}

TEST(BackupDestination, TheDefaultIsTheHomeFolderUnlessItIsInsideTheDataSet) {
  test::TempDir dir;
  const fs::path data_set = dir / "QLO6/ZEPHA";
  fs::create_directories(data_set / "home");
  fs::create_directories(dir / "ann");
  struct Case {
    fs::path home;
    fs::path destination;
  } cases[] = {
      {dir / "ann", dir / "ann"},   {(dir / "ann").string() + "/", dir / "ann"},
      {dir / "gone", dir / "QLO6"}, {data_set / "home", dir / "QLO6"},
      {fs::path(), dir / "QLO6"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DefaultDestinationOutside(data_set, c.home), c.destination) << c.home;
  }
  // Without a data set (the archiver started alone) only the home folder counts.
  EXPECT_EQ(DefaultDestinationOutside({}, dir / "ann"), dir / "ann");
  EXPECT_EQ(DefaultDestinationOutside({}, dir / "gone"), fs::path());
}

}  // namespace
}  // namespace quillo
