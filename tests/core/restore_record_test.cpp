// The record a restore keeps while it moves files into place, and what the
// next start does with a restore that was cut short.
#include "core/files/restore_record.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

void Put(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

std::string Get(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every file of the data set `root` with its contents, the staging folder
// left out.
std::map<std::string, std::string> Files(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    if (it->path().filename() == "QLZ-RESTORE.TMP") {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file()) files[it->path().lexically_relative(root).string()] = Get(*it);
  }
  return files;
}

RestoreRecord Sample() {
  RestoreRecord record;
  record.phase = RestorePhase::kMoving;
  record.archive = "/media/usb/odd\\name\nZEPHA.QLZ";
  record.folders = {"NEW", "NEW/deep"};
  record.moves = {{true, "REBUILD.NOW"}, {true, "MASTER.QLO"}, {false, "NEW/deep/NOTE 1.TXT"}};
  return record;
}

TEST(RestoreRecordText, ReadsBackAndOnlyWhole) {
  const RestoreRecord record = Sample();
  const std::string text = RestoreRecordText(record);
  RestoreRecord read;
  ASSERT_TRUE(ParseRestoreRecord(text, read));
  EXPECT_EQ(read, record);
  // A write cut off anywhere, or any byte changed, is no record.
  for (size_t keep = 0; keep < text.size(); ++keep)
    EXPECT_FALSE(ParseRestoreRecord(text.substr(0, keep), read)) << keep;
  for (size_t at = 0; at < text.size(); ++at) {
    std::string changed = text;
    changed[at] = changed[at] == 'x' ? 'y' : 'x';
    EXPECT_FALSE(ParseRestoreRecord(changed, read)) << at;
  }
  // A name that leaves the data set is never a move of one.
  for (const char* name : {"../evil", "/etc/x", "a/../../b", ""}) {
    RestoreRecord hostile = record;
    hostile.moves[2].relative = name;
    EXPECT_FALSE(ParseRestoreRecord(RestoreRecordText(hostile), read)) << name;
  }
}

// A data set with a restore stopped part way: move 0 made (its old file
// kept), moves 1 and 2 still waiting.
class CutRestore : public ::testing::Test {
 protected:
  void SetUp() override {
    Put(data / "MASTER.QLO", "old master");
    Put(data / "REBUILD.NOW", "old request");
    Put(data / "PLACES.QLO", "places");
    before = Files(data);
    record = Sample();
    fs::create_directories(staging);
    Put(StagedFile(staging, 0), "new request");
    Put(StagedFile(staging, 1), "new master");
    Put(StagedFile(staging, 2), "note");
    std::string error;
    ASSERT_TRUE(WriteRestoreRecord(staging, record, &error)) << error;
    bool stopped = false;
    ASSERT_FALSE(MoveRestoredFiles(
        data, staging, record, &error,
        [](size_t moved) { return moved == 1 ? MoveCheck::kStop : MoveCheck::kGoOn; }, &stopped));
    ASSERT_TRUE(stopped);
    ASSERT_EQ(Get(data / "REBUILD.NOW"), "new request");
  }
  std::map<std::string, std::string> Restored() {
    auto files = before;
    files["REBUILD.NOW"] = "new request";
    files["MASTER.QLO"] = "new master";
    files["NEW/deep/NOTE 1.TXT"] = "note";
    return files;
  }

  test::TempDir dir;
  fs::path data = dir / "ZEPHA";
  fs::path staging = data / "QLZ-RESTORE.TMP";
  RestoreRecord record;
  std::map<std::string, std::string> before;
  test::ScriptedUi ui;
};

TEST_F(CutRestore, AWholeRecordIsFinished) {
  ASSERT_TRUE(ResolveInterruptedRestore(data, ui));
  EXPECT_EQ(Files(data), Restored());
  EXPECT_FALSE(fs::exists(staging));
  ASSERT_EQ(ui.Texts("info").size(), 1u);
  EXPECT_NE(
      ui.LastText().find("from the backup file /media/usb/odd\\name\nZEPHA.QLZ was cut short"),
      std::string::npos)
      << ui.LastText();
  EXPECT_NE(ui.LastText().find("It has now been finished"), std::string::npos);
  // Once put right, there is nothing more to do.
  EXPECT_EQ(ResolveInterruptedRestoreQuietly(data).result, RestoreResolution::kNone);
}

TEST_F(CutRestore, AnUndoingRecordIsPutBackWholeFolderAndAll) {
  record.phase = RestorePhase::kPuttingBack;
  std::string error;
  ASSERT_TRUE(WriteRestoreRecord(staging, record, &error));
  // Undone in part already, by the run that was cut short.
  ASSERT_TRUE(PutRestoredFilesBack(data, staging, record, &error));
  fs::create_directories(staging);
  ASSERT_TRUE(WriteRestoreRecord(staging, record, &error));
  const RestoreRecovery recovery = ResolveInterruptedRestoreQuietly(data);
  EXPECT_EQ(recovery.result, RestoreResolution::kPutBack);
  EXPECT_EQ(Files(data), before);
  EXPECT_FALSE(fs::exists(data / "NEW"));
  EXPECT_FALSE(fs::exists(staging));
  EXPECT_NE(recovery.notice.find("It has now been undone"), std::string::npos) << recovery.notice;
}

TEST_F(CutRestore, WhatCannotBeFinishedIsPutBack) {
  // A file where the restore makes a folder.
  fs::remove_all(data / "NEW");
  Put(data / "NEW", "in the way");
  const RestoreRecovery recovery = ResolveInterruptedRestoreQuietly(data);
  EXPECT_EQ(recovery.result, RestoreResolution::kPutBack);
  auto expected = before;
  expected["NEW"] = "in the way";
  EXPECT_EQ(Files(data), expected);
  EXPECT_FALSE(fs::exists(staging));
  EXPECT_NE(recovery.notice.find(data.string() + "/NEW"), std::string::npos) << recovery.notice;
}

// A record that is not whole was being written when the run stopped: no
// move can have been made, so the staging goes and nothing else changes.
TEST_F(CutRestore, AHalfWrittenRecordMeansNothingMoved) {
  // Set the data set back as it was before the first move, then spoil the
  // record as a cut write would leave it.
  std::string error;
  ASSERT_TRUE(PutRestoredFilesBack(data, staging, record, &error));
  const std::string text = RestoreRecordText(record);
  Put(staging / "RESTORE.RUN", text.substr(0, text.size() / 2));
  const RestoreRecovery recovery = ResolveInterruptedRestoreQuietly(data);
  EXPECT_EQ(recovery.result, RestoreResolution::kStagingRemoved);
  EXPECT_EQ(Files(data), before);
  EXPECT_FALSE(fs::exists(staging));
  EXPECT_NE(recovery.notice.find("while the backup was being read"), std::string::npos);
}

}  // namespace
}  // namespace quillo
