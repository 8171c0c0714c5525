/*
 * Checks the file helpers: case-insensitive lookup, ReplaceFileSafely keeping one .BKP backup and
 * leaving the old file whenever a step fails, and the 39-byte SUBFILE.UPD records. It also checks
 * that ReadWholeFile and ReadFileInParts refuse folders and pipes and deliver parts in order.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "core/files/subfile_update.h"
#include "core/io/file_lookup.h"
#include "core/io/safe_replace.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

// Fails the test if the file cannot be read, so checks that use it can compare text directly.
std::string Read(const std::filesystem::path& file) {
  std::string text;
  EXPECT_TRUE(ReadWholeFile(file, text));
  return text;
}

void Write(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

TEST(FileLookup, FindsAnyCaseButPrefersExact) {
  test::TempDir dir;
  Write(dir / "places.qlo", "x");
  // Any case of the name is found. FileInFolder only joins folder and name, even when no such file
  // exists, while FindFileNoCase gives nothing then or when the folder is absent.
  EXPECT_EQ(FindFileNoCase(dir.path(), "PLACES.QLO"), dir / "places.qlo");
  EXPECT_EQ(FileInFolder(dir.path(), "MASTER.QLO"), dir / "MASTER.QLO");
  EXPECT_FALSE(FindFileNoCase(dir.path(), "MASTER.QLO"));
  EXPECT_FALSE(FindFileNoCase(dir / "nowhere", "X"));
}

// The backup takes the target's name with .BKP. The first write makes no backup because nothing
// was there before, and each later write moves the previous contents into the backup. Two entries
// at the end show no temporary file is left.
TEST(SafeReplace, KeepsThePreviousCopyAsBackup) {
  test::TempDir dir;
  auto target = dir / "PLACES.QLO";
  ASSERT_TRUE(ReplaceFileSafely(target, "first"));
  EXPECT_FALSE(std::filesystem::exists(dir / "PLACES.BKP"));
  ASSERT_TRUE(ReplaceFileSafely(target, "second"));
  EXPECT_EQ(Read(target), "second");
  EXPECT_EQ(Read(dir / "PLACES.BKP"), "first");
  ASSERT_TRUE(ReplaceFileSafely(target, "third"));
  EXPECT_EQ(Read(dir / "PLACES.BKP"), "second");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(SafeReplace, AnAbandonedWriteLeavesTheOldFileAlone) {
  test::TempDir dir;
  auto target = dir / "MASTER.QLO";
  Write(target, "old");
  Write(dir / "MASTER.BKP", "older");
  std::string error;
  // When the writer returns false the write is abandoned. The error names the target, target and
  // backup keep their contents, and the half-written data leaves no file behind.
  bool ok = ReplaceFileSafely(
      target,
      [](const ByteSink& sink) {
        sink("half of the new");
        return false;  // the writer met a fault half-way
      },
      &error);
  EXPECT_FALSE(ok);
  EXPECT_NE(error.find("MASTER.QLO"), std::string::npos);
  EXPECT_EQ(Read(target), "old");
  EXPECT_EQ(Read(dir / "MASTER.BKP"), "older");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(SafeReplace, AFolderThatCannotBeWrittenIsReportedByName) {
  test::TempDir dir;
  std::string error;
  EXPECT_FALSE(ReplaceFileSafely(dir / "missing" / "TRIPS.QLO", "x", &error));
  EXPECT_NE(error.find("TRIPS.QLO"), std::string::npos);
}

TEST(SafeReplace, AFailedBackupKeepsTheOldFile) {
  test::TempDir dir;
  auto target = dir / "PLACES.QLO";
  Write(target, "old");
  // A non-empty folder holds the backup's name, so the backup cannot be made. The old file must
  // stay and the .new~ file must be gone.
  std::filesystem::create_directory(dir / "PLACES.BKP");  // a folder where the backup goes
  Write(dir / "PLACES.BKP" / "inside", "x");
  std::string error;
  EXPECT_FALSE(ReplaceFileSafely(target, "new", &error));
  EXPECT_EQ(Read(target), "old");
  EXPECT_FALSE(std::filesystem::exists(dir / "PLACES.QLO.new~"));
}

TEST(SubFileUpdate, RecordsAreThirtyNineBytesAndRoundTrip) {
  // A record is a 37-byte short string (length byte plus 36 characters) followed by a 16-bit
  // little-endian bit word, so 0x0102 is stored as 0x02 then 0x01.
  std::vector<SubFileRecType> records = {{"Wood Duck", 0x0102}, {std::string(36, 'x'), 0xFFFF}};
  std::string bytes = SubFileBytes(records);
  ASSERT_EQ(bytes.size(), 2 * kSubFileRecSize);
  EXPECT_EQ(bytes.substr(0, 10), std::string("\x09Wood Duck", 10));
  EXPECT_EQ(bytes[37], '\x02');  // the bit word, little-endian, behind the 37-byte name
  EXPECT_EQ(bytes[38], '\x01');
  EXPECT_EQ(SubFileRecords(bytes), records);
  // Four trailing bytes are less than a record and give no record.
  EXPECT_EQ(SubFileRecords(bytes + "part"), records);  // a part record is left out

  test::TempDir dir;
  ASSERT_TRUE(WriteSubFile(dir.path(), records, nullptr));
  EXPECT_EQ(Read(dir / "SUBFILE.UPD"), bytes);
}

// A folder or a named pipe where a file belongs: refused at once with a
// message naming it; nothing waits for a writer that never comes (the alarm
// ends the test program should it block).
TEST(ReadWholeFile, RefusesFoldersAndPipesWithoutWaiting) {
  test::TempDir dir;
  std::filesystem::create_directory(dir / "STATES.QLO");
  // A pipe with no writer would block an open for reading, so the type must be checked before
  // opening. alarm(30) ends the run if it blocks, and alarm(0) cancels it.
  ASSERT_EQ(::mkfifo((dir / "QUILLO.INI").c_str(), 0600), 0);
  ::alarm(30);
  std::string text = "kept";
  std::string error;
  EXPECT_FALSE(ReadWholeFile(dir / "STATES.QLO", text, &error));
  EXPECT_EQ(error, "Cannot read " + (dir / "STATES.QLO").string() + ": it is a folder, not a file");
  EXPECT_FALSE(ReadWholeFile(dir / "QUILLO.INI", text, &error));
  EXPECT_EQ(error, "Cannot read " + (dir / "QUILLO.INI").string() + ": it is not a regular file");
  // A refused read leaves the output string as it was.
  EXPECT_EQ(text, "kept");
  ::alarm(0);
  EXPECT_FALSE(ReadWholeFile(dir / "MISSING.QLO", text, &error));
  EXPECT_NE(error.find("No such file"), std::string::npos);
  Write(dir / "PLACES.QLO", std::string(100000, 'x'));
  EXPECT_EQ(Read(dir / "PLACES.QLO").size(), 100000u);
}

// A large file read a part at a time: whole parts but for the last, in
// order, and a stop asked by the reader ends the read as a failure; what
// ReadWholeFile refuses is refused the same way.
TEST(ReadFileInParts, HandsOnWholePartsInOrderAndStopsWhenAsked) {
  test::TempDir dir;
  std::string bytes(10000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
  Write(dir / "STREAM.STR", bytes);
  struct Case {
    size_t part;
    std::vector<size_t> sizes;
  } cases[] = {{4096, {4096, 4096, 1808}},
               {10000, {10000}},
               {20000, {10000}},
               {2500, {2500, 2500, 2500, 2500}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    std::vector<size_t> sizes;
    std::string joined;
    EXPECT_TRUE(ReadFileInParts(dir / "STREAM.STR", c.part, [&](std::string_view part) {
      sizes.push_back(part.size());
      joined.append(part);
      return true;
    }));
    EXPECT_EQ(sizes, c.sizes);
    EXPECT_EQ(joined, bytes);
  }
  int parts = 0;
  std::string error = "untouched";
  // The reader asks to stop on its third part. The read returns false but leaves error untouched,
  // so a stop asked for is not an error.
  EXPECT_FALSE(ReadFileInParts(
      dir / "STREAM.STR", 1000, [&](std::string_view) { return ++parts < 3; }, &error));
  EXPECT_EQ(parts, 3);
  EXPECT_EQ(error, "untouched");

  // An empty file gives no parts at all and counts as success.
  Write(dir / "EMPTY.STR", "");
  parts = 0;
  EXPECT_TRUE(ReadFileInParts(dir / "EMPTY.STR", 1000, [&](std::string_view) {
    ++parts;
    return true;
  }));
  EXPECT_EQ(parts, 0);

  std::filesystem::create_directory(dir / "FOLDER.STR");
  EXPECT_FALSE(ReadFileInParts(
      dir / "FOLDER.STR", 1000, [](std::string_view) { return true; }, &error));
  EXPECT_EQ(error, "Cannot read " + (dir / "FOLDER.STR").string() + ": it is a folder, not a file");
}

}  // namespace
}  // namespace quillo
