/*
 * Checks how backup file lists are built from a data-set folder and how file-name masks match. The
 * fixture fills a fresh temporary home with nineteen files under ZEPHA, and each file holds its
 * own relative name. Each fixture test calls ListBackupGroups on that folder with one BackupChoice
 * and an archive path. It then compares the names that Names pulls out of the returned groups. The
 * expectations fix the order of the groups and of the names inside them, which entries are left
 * out, and that MaskMatches ignores letter case.
 */
#include "exchange/backup_files.h"

#include <gtest/gtest.h>

#include "tests/exchange/archive_fixtures.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

using test::WriteFile;

// Flattens groups to their names, one inner vector per group in the same order, so an empty group
// stays as an empty vector and groups can be checked by index.
std::vector<std::vector<std::string>> Names(const std::vector<BackupGroup>& groups) {
  std::vector<std::vector<std::string>> names;
  for (const BackupGroup& group : groups) {
    names.emplace_back();
    for (const ArchiveSource& source : group.files) names.back().push_back(source.name);
  }
  return names;
}

class BackupFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name :
         {"MASTER.QLO", "places.qlo", "Sighting.Dat", "SIGHTING.IX", "FNOTES.DAT", "fnotes.ix",
          "NA.CLB", "LISTINGS.STO", "Home.zlf", "RUNNING JOURNAL.TXT", "REPORT.PDF", "notes.txt",
          "README", "old/MASTER.QLO", "old/deep/CHK.clb", "old/RUNNING JOURNAL.TXT", "ZEPHA.QLZ",
          "older.qlz", "QLZ-RESTORE.TMP/0"}) {
      WriteFile(home.path() / "ZEPHA" / name, name);
    }
  }
  test::TempDir home;
  fs::path from = home.path() / "ZEPHA";
};

TEST_F(BackupFiles, EntireFolderTakesEverythingButArchivesAndTheStagingFolder) {
  auto groups = ListBackupGroups(from, BackupChoice::kEntireFolder, from / "ZEPHA.QLZ");
  ASSERT_EQ(groups.size(), 1u);
  // The expected list is in plain byte order, so upper-case names sort before lower-case ones and
  // old/deep follows old/RUNNING. Both .QLZ files in the archive's own folder and the
  // QLZ-RESTORE.TMP staging folder are absent.
  EXPECT_EQ(Names(groups)[0], (std::vector<std::string>{
                                  "FNOTES.DAT", "Home.zlf", "LISTINGS.STO", "MASTER.QLO", "NA.CLB",
                                  "README", "REPORT.PDF", "RUNNING JOURNAL.TXT", "SIGHTING.IX",
                                  "Sighting.Dat", "fnotes.ix", "notes.txt", "old/MASTER.QLO",
                                  "old/RUNNING JOURNAL.TXT", "old/deep/CHK.clb", "places.qlo"}));
}

// The eBird export's staging records that earlier versions left in the
// data set are read by nothing and go into no backup, whatever their letter
// case; a file of that name deeper in the tree is the user's, and so is the
// check listing, which is there to look over.
TEST_F(BackupFiles, TheEBirdStagingFileOfEarlierVersionsIsLeftOut) {
  for (const char* name : {"EBIRDBINARY.TMP", "old/EBIRDBINARY.TMP", "ETESTER.TXT"})
    WriteFile(from / name, name);
  auto names = Names(ListBackupGroups(from, BackupChoice::kEntireFolder, from / "ZEPHA.QLZ"))[0];
  EXPECT_EQ(std::count(names.begin(), names.end(), "EBIRDBINARY.TMP"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "old/EBIRDBINARY.TMP"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "ETESTER.TXT"), 1);
  // Renaming the same file changes only its letter case, so the second listing checks that the
  // exclusion does not depend on it.
  fs::rename(from / "EBIRDBINARY.TMP", from / "eBirdBinary.tmp");
  names = Names(ListBackupGroups(from, BackupChoice::kEntireFolder, from / "ZEPHA.QLZ"))[0];
  EXPECT_EQ(std::count(names.begin(), names.end(), "eBirdBinary.tmp"), 0);
}

TEST_F(BackupFiles, ArchivesElsewhereInTheTreeAreOrdinaryFiles) {
  // Only the archive's own folder is left out; a .QLZ in another folder is data.
  fs::path elsewhere = home.path() / "backups" / "ZEPHA.QLZ";
  auto names = Names(ListBackupGroups(from, BackupChoice::kEntireFolder, elsewhere))[0];
  EXPECT_NE(std::find(names.begin(), names.end(), "ZEPHA.QLZ"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "older.qlz"), names.end());
}

TEST_F(BackupFiles, DataFilesInGroupsWhateverTheirCase) {
  auto names = Names(ListBackupGroups(from, BackupChoice::kDataFiles, from / "ZEPHA.QLZ"));
  // Six groups come in a fixed order. The expected lists put the .CLB names ahead of LISTINGS.STO
  // instead of sorting the group as a whole. SIGHTING.IX, README and the other files no data mask
  // matches appear in no group.
  std::vector<std::vector<std::string>> expected = {
      {"MASTER.QLO", "old/MASTER.QLO", "places.qlo"},
      {"Sighting.Dat"},
      {"FNOTES.DAT", "fnotes.ix"},
      {"NA.CLB", "old/deep/CHK.clb", "LISTINGS.STO"},
      {"Home.zlf"},
      {"RUNNING JOURNAL.TXT"},  // the top folder's only
  };
  EXPECT_EQ(names, expected);
}

TEST_F(BackupFiles, TheArchiversExtraGroupComesLast) {
  auto names = Names(ListBackupGroups(from, BackupChoice::kDataFilesWithExtras, from / "X.QLZ"));
  ASSERT_EQ(names.size(), 7u);
  // SIGHTING.IX is expected ahead of REPORT.PDF, which is not byte order, so this group keeps its
  // own listing order.
  EXPECT_EQ(names[6], (std::vector<std::string>{"SIGHTING.IX", "REPORT.PDF"}));
}

TEST_F(BackupFiles, WithoutTheJournalItsGroupIsEmpty) {
  fs::remove(from / "RUNNING JOURNAL.TXT");
  auto names = Names(ListBackupGroups(from, BackupChoice::kDataFiles, from / "ZEPHA.QLZ"));
  // The journal's group keeps index 5 even when empty, so the groups after it keep their
  // positions.
  EXPECT_TRUE(names[5].empty());
}

TEST_F(BackupFiles, SymbolicLinksAreNotTakenIn) {
  WriteFile(home.path() / "outside" / "secret.QLO", "x");
  // One link points at a folder and one at a file. Neither the linked folder's contents nor the
  // file link itself may appear in the list.
  fs::create_symlink(home.path() / "outside", from / "linked");
  fs::create_symlink(home.path() / "outside" / "secret.QLO", from / "LINK.QLO");
  auto names = Names(ListBackupGroups(from, BackupChoice::kEntireFolder, from / "ZEPHA.QLZ"))[0];
  for (const std::string& name : names) {
    EXPECT_EQ(name.find("secret"), std::string::npos);
    EXPECT_NE(name, "LINK.QLO");
  }
}

TEST(MaskMatches, WindowsStyleMasks) {
  struct Case {
    const char* mask;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.QLO", "master.qlo", true},
      {"*.QLO", "MASTER.QLOX", false},
      {"*.QLO", "QLO", false},
      {"FNOTES.*", "fnotes.ix", true},
      {"FNOTES.*", "FNOTESX.DAT", false},
      {"SIGHTING.DAT", "Sighting.Dat", true},
      {"*.HTML", "a.htm", false},
      {"a?c", "ABC", true},
      {"*", "", true},
      {"*.*", "a.b.c", true},
  };
  // Whole names are matched regardless of letter case. A * takes any run of characters, even an
  // empty one, and ? takes exactly one. The dot after * must be present, and *.HTML does not
  // accept a three-letter .htm.
  for (const Case& c : cases)
    EXPECT_EQ(MaskMatches(c.mask, c.name), c.matches) << c.mask << " " << c.name;
}

}  // namespace
}  // namespace quillo
