/*
 * Checks the engine's frame rules: starting and stopping, refusal of nil, closed and stale
 * handles, the order of checks on entry to a call, the operating-system error kept with the call
 * that failed, refusal of a second opener, and how names get their extensions. Each fixture test
 * begins with the engine already started, so the start test first stops it to see how calls behave
 * while stopped.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "engine/file_names.h"
#include "tests/engine/engine_fixture.h"

namespace quillo::engine::test {
namespace {

using EngineFrame = EngineTest;

TEST_F(EngineFrame, StartAndStopRules) {
  // The fixture started the engine, so this stop succeeds and the later one finds nothing to stop.
  IsamStop();
  ASSERT_ISAM_OK();
  EXPECT_EQ(UsedRecs(IsamFile::Nil), 0);
  EXPECT_ISAM_ERROR(kErrNotStarted);
  IsamStop();
  EXPECT_ISAM_ERROR(kErrNotStarted);

  // 7 buffers is refused and 8 is taken, so 8 is the least count; a refused start leaves the
  // engine stopped.
  EXPECT_EQ(IsamStart(0, 7), 0);
  EXPECT_ISAM_ERROR(kErrTooFewBuffers);
  EXPECT_FALSE(IsamStarted);
  EXPECT_EQ(IsamStart(1, 24), 0);
  EXPECT_ISAM_ERROR(kErrNetStart);
  EXPECT_EQ(IsamStart(0, 8), 8);
  // A start while running returns 0 and leaves the running engine as it was.
  EXPECT_EQ(IsamStart(0, 24), 0);
  EXPECT_ISAM_ERROR(kErrAlreadyStarted);
  EXPECT_TRUE(IsamStarted);
}

TEST_F(EngineFrame, StopClosesOpenFilesWithTheirHeaders) {
  IsamFile f = CreateOpen(24, {{5, true}});
  TestRecord rec(24, 1);
  int32_t ref = 0;
  AddRec(f, ref, rec.data());
  AddKey(f, 1, ref, "AAAAA");
  // Stopping closes the open file and writes its header, so after a new start the record and key
  // counts are read back as 1.
  IsamStop();
  ASSERT_ISAM_OK();
  EXPECT_FALSE(IsIsamFileOpen(f));
  ASSERT_EQ(IsamStart(0, 24), 24);
  IsamFile again = IsamFile::Nil;
  OpenIsamFile(again, Name(), false);
  ASSERT_ISAM_OK();
  EXPECT_EQ(UsedRecs(again), 1);
  EXPECT_EQ(UsedKeys(again, 1), 1);
  CloseIsamFile(again);
}

TEST_F(EngineFrame, NilClosedAndStaleHandlesAreRefused) {
  EXPECT_EQ(FileLen(IsamFile::Nil), 0);
  EXPECT_ISAM_ERROR(kErrNotOpen);

  IsamFile f = CreateOpen(24, {{5, false}});
  IsamFile copy = f;
  CloseIsamFile(f);
  ASSERT_ISAM_OK();
  // CloseIsamFile resets the handle it is given to Nil, so closing through it again reports
  // kErrNotOpen.
  EXPECT_EQ(f, IsamFile::Nil);
  CloseIsamFile(f);
  EXPECT_ISAM_ERROR(kErrNotOpen);

  // A handle kept from a closed file never reaches a file opened later.
  IsamFile other = IsamFile::Nil;
  OpenIsamFile(other, Name(), false);
  ASSERT_ISAM_OK();
  int32_t ref = 0;
  TestRecord rec(24);
  // copy still holds the closed file's handle value; although the same file is open again through
  // other, the call is refused and other gains no record.
  AddRec(copy, ref, rec.data());
  EXPECT_ISAM_ERROR(kErrNotOpen);
  EXPECT_FALSE(IsIsamFileOpen(copy));
  EXPECT_TRUE(IsIsamFileOpen(other));
  EXPECT_EQ(UsedRecs(other), 0);
  CloseIsamFile(other);
}

TEST_F(EngineFrame, EntryChecksWritesAndKeyNumbers) {
  IsamFile f = CreateOpen(24, {{5, false}, {3, true}});
  // Key numbers 0, negative, past the defined count (3 here) or 256 all give kErrBadKeyNr and a
  // result of 0.
  for (int key_nr : {0, 3, 256, -1}) {
    EXPECT_EQ(UsedKeys(f, key_nr), 0);
    EXPECT_ISAM_ERROR(kErrBadKeyNr);
  }
  EXPECT_EQ(UsedKeys(f, 2), 0);
  EXPECT_ISAM_OK();
  CloseIsamFile(f);

  OpenIsamFile(f, Name(), true);
  ASSERT_ISAM_OK();
  // The write check comes before any check of the key.
  AddKey(f, 99, 1, std::string(40, 'x'));
  EXPECT_ISAM_ERROR(kErrReadOnly);
  int32_t ref = 0;
  TestRecord rec(24);
  AddRec(f, ref, rec.data());
  EXPECT_ISAM_ERROR(kErrReadOnly);
  CloseIsamFile(f);
  EXPECT_ISAM_OK();
}

TEST_F(EngineFrame, OsFailureIsKeptForTheCallThatHadIt) {
  IsamFile f = IsamFile::Nil;
  OpenIsamFile(f, Name("MISSING"), false);
  EXPECT_ISAM_ERROR(kErrFileNotFound);
  // IsamOsFunction records which operating-system call failed and IsamOsError its errno.
  EXPECT_EQ(IsamOsFunction, 0x6C00);
  EXPECT_EQ(IsamOsError, ENOENT);
  EXPECT_EQ(f, IsamFile::Nil);

  // A missing folder gives kErrPathNotFound instead of kErrFileNotFound.
  OpenIsamFile(f, (dir_ / "no-such-folder" / "BIRDS").string(), false);
  EXPECT_ISAM_ERROR(kErrPathNotFound);
  EXPECT_EQ(IsamOsFunction, 0x6C00);

  f = CreateOpen(24, {});
  EXPECT_ISAM_OK();
  // A later call that succeeds resets both operating-system fields to 0.
  EXPECT_EQ(IsamOsError, 0);
  EXPECT_EQ(IsamOsFunction, 0);
  CloseIsamFile(f);
}

TEST_F(EngineFrame, SecondOpenerIsRefusedWhileTheFileIsOpen) {
  IsamFile f = CreateOpen(24, {{5, false}});
  IsamFile second = IsamFile::Nil;
  OpenIsamFile(second, Name(), false);
  EXPECT_ISAM_ERROR(kErrAccessRefused);
  EXPECT_EQ(second, IsamFile::Nil);
  // While the file is open, even a read-only opener is refused.
  OpenIsamFile(second, Name(), true);
  EXPECT_ISAM_ERROR(kErrAccessRefused);
  CloseIsamFile(f);
  OpenIsamFile(second, Name(), false);
  EXPECT_ISAM_OK();
  CloseIsamFile(second);
}

TEST(FileNames, ExtensionsAndFolders) {
  struct Case {
    const char* base;
    const char* ext;
    const char* expected;
  } cases[] = {
      {"/data/SIGHTING", "DAT", "/data/SIGHTING.DAT"},
      {"/data/SIGHTING.OLD", "IX", "/data/SIGHTING.IX"},
      {"/data/my.birds/SIGHTING", "DAT", "/data/my.birds/SIGHTING.DAT"},
      {"C:\\my.birds\\FNOTES", "DIA", "C:\\my.birds\\FNOTES.DIA"},
      {"a.b.c", "MSG", "a.b.MSG"},
  };
  // Only the extension of the last path part is replaced: dots in folder names stay,
  // "SIGHTING.OLD" becomes "SIGHTING.IX" and "a.b.c" becomes "a.b.MSG".
  for (const Case& c : cases) EXPECT_EQ(MakeName(c.base, c.ext), c.expected) << c.base;

  RecordFileNames plain = NamesOf("/d/SIGHTING");
  EXPECT_EQ(plain.data, "/d/SIGHTING.DAT");
  EXPECT_EQ(plain.index, "/d/SIGHTING.IX");
  EXPECT_EQ(plain.companion, "/d/SIGHTING.DIA");
  // With a semicolon list, data and index names match the first entry with its extension replaced,
  // and the entry in /x is not used.
  RecordFileNames split = NamesOf("/d/SIGHTING.MSG;/d/SIGHTING;/x/IGNORED");
  EXPECT_EQ(split.data, "/d/SIGHTING.DAT");
  EXPECT_EQ(split.index, "/d/SIGHTING.IX");
}

TEST_F(EngineFrame, LongPathsAreKeptWhole) {
  std::filesystem::path folder = dir_.path() / std::string(60, 'f') / std::string(60, 'g');
  std::filesystem::create_directories(folder);
  const std::string name = (folder / "SIGHTING").string();
  // A name over 120 characters shows the full path reaches the file system without being cut.
  ASSERT_GT(name.size(), 120u);
  CreateIsamFile(name, 24, 1, Keys({{5, true}}));
  ASSERT_ISAM_OK();
  EXPECT_TRUE(std::filesystem::exists(folder / "SIGHTING.DAT"));
  EXPECT_TRUE(std::filesystem::exists(folder / "SIGHTING.IX"));
  IsamFile f = IsamFile::Nil;
  OpenIsamFile(f, name, false);
  ASSERT_ISAM_OK();
  CloseIsamFile(f);
  DeleteIsamFile(name);
  EXPECT_ISAM_OK();
  EXPECT_FALSE(std::filesystem::exists(folder / "SIGHTING.DAT"));
  // A second delete finds no data file and reports kErrFileNotFound.
  DeleteIsamFile(name);
  EXPECT_ISAM_ERROR(kErrFileNotFound);
}

}  // namespace
}  // namespace quillo::engine::test
