/*
 * Tests how the engine creates, opens and deletes ISAM files: definitions it refuses, on-disk
 * damage it refuses at open, lock conflicts inside and across processes, and the "not closed
 * properly" state. Each test creates a file through the fixture, changes it or its surroundings,
 * then checks IsamOK, IsamError and what is left on disk. A refused create or open must leave
 * existing files and the handle untouched.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/engine/engine_fixture.h"

namespace quillo::engine::test {
namespace {

using OpenCreate = EngineTest;

// A refused create must leave no data or index file behind, so each case checks that both are
// absent afterwards.
TEST_F(OpenCreate, CreateRefusesBadDefinitionsAndLeavesNoFiles) {
  struct Case {
    const char* what;
    int rec_len;
    int num_keys;
    uint8_t key_len;
    int error;
  } cases[] = {
      {"record length 20", 20, 1, 5, kErrRecLenTooSmall},
      {"101 indexes", 24, 101, 5, kErrTooManyKeys},
      {"key length 31", 24, 1, 31, kErrBadKeyLen},
      {"key length 0", 24, 1, 0, kErrBadKeyLen},
  };
  for (const Case& c : cases) {
    IsamKeyDescr keys;
    // Every slot gets a valid key definition, so only key 1, set on the next line, can make the
    // create fail.
    for (int k = 1; k <= kMaxKeys; ++k) keys[k] = {5, false};
    keys[1].KeyLen = c.key_len;
    CreateIsamFile(Name(), c.rec_len, c.num_keys, keys);
    EXPECT_FALSE(IsamOK) << c.what;
    EXPECT_EQ(IsamError, c.error) << c.what;
    EXPECT_FALSE(std::filesystem::exists(File("BIRDS.DAT"))) << c.what;
    EXPECT_FALSE(std::filesystem::exists(File("BIRDS.IX"))) << c.what;
  }
}

TEST_F(OpenCreate, RefusedCreateKeepsTheExistingFile) {
  IsamFile f = CreateOpen(24, {{5, false}});
  CloseIsamFile(f);
  // This definition is refused because of its key length of 31, before the existing files are
  // touched.
  CreateIsamFile(Name(), 24, 1, Keys({{31, false}}));
  EXPECT_ISAM_ERROR(kErrBadKeyLen);
  EXPECT_TRUE(std::filesystem::exists(File("BIRDS.DAT")));
  EXPECT_TRUE(std::filesystem::exists(File("BIRDS.IX")));
}

TEST_F(OpenCreate, FileWithoutIndexesHasNoIndexFile) {
  IsamFile f = CreateOpen(21, {});
  EXPECT_FALSE(std::filesystem::exists(File("BIRDS.IX")));
  TestRecord rec(21, 3);
  int32_t ref = 0;
  AddRec(f, ref, rec.data());
  EXPECT_ISAM_OK();
  CloseIsamFile(f);
  EXPECT_ISAM_OK();
  // 42 bytes is two 21-byte records: record 0 and the one just added. No index file is written.
  EXPECT_EQ(std::filesystem::file_size(File("BIRDS.DAT")), 42u);
}

TEST_F(OpenCreate, CreateReplacesAnExistingFile) {
  IsamFile f = CreateOpen(24, {{5, false}});
  TestRecord rec(24);
  int32_t ref = 0;
  AddRec(f, ref, rec.data());
  AddKey(f, 1, ref, "K");
  CloseIsamFile(f);
  // Creating over a closed file gives an empty file with no records and no keys.
  f = CreateOpen(24, {{5, false}});
  EXPECT_EQ(UsedRecs(f), 0);
  EXPECT_EQ(UsedKeys(f, 1), 0);
  // Creating over or deleting an open file is refused: its lock is held.
  AddRec(f, ref, rec.data());
  // f is still open, so creating over it and deleting it both fail with kErrOs. The record count
  // afterwards shows that nothing was changed.
  CreateIsamFile(Name(), 24, 1, Keys({{5, false}}));
  EXPECT_ISAM_ERROR(kErrOs);
  DeleteIsamFile(Name());
  EXPECT_ISAM_ERROR(kErrOs);
  EXPECT_EQ(UsedRecs(f), 1);
  CloseIsamFile(f);
  EXPECT_ISAM_OK();
  // Reopening shows that the record added before the refused calls was kept.
  OpenIsamFile(f, Name(), false);
  EXPECT_EQ(UsedRecs(f), 1);
  CloseIsamFile(f);
  EXPECT_ISAM_OK();
}

// Files changed on disk behind the engine's back, and the open refusal each gives.
TEST_F(OpenCreate, OpenRefusalsByFileDamage) {
  const int kRecLen = 24;
  // Offsets into BIRDS.IX are measured from index 1's header, which sits at the start of the file.
  const size_t ix1 = 0;  // header of index 1 in row 0
  struct Case {
    const char* what;
    const char* file;
    size_t offset;
    std::vector<uint8_t> bytes;
    int error;
  } cases[] = {
      {"changed flag set", "BIRDS.DAT", 20, {1}, kErrNotClosedProperly},
      {"101 indexes in the data header", "BIRDS.DAT", 16, {101}, kErrHeaderTooManyKeys},
      {"record length below 21", "BIRDS.DAT", 12, Le32(20), kErrDataHeaderMismatch},
      {"63 items per page", "BIRDS.IX", ix1 + 26, {63, 0}, kErrHeaderItemsPerPage},
      {"negative items per page", "BIRDS.IX", ix1 + 26, {0xFE, 0xFF}, kErrHeaderItemsPerPage},
      {"page length not whole", "BIRDS.IX", ix1 + 12, Le32(6 + 62 * 14 + 1), kErrPageLenNotWhole},
      {"key length 31", "BIRDS.IX", ix1 + 12, Le32(6 + 62 * 40), kErrHeaderKeyLen},
      {"root past the last page", "BIRDS.IX", ix1 + 16, Le32(5), kErrBrokenChain},
      {"free page past the last", "BIRDS.IX", ix1 + 0, Le32(9), kErrBrokenChain},
  };
  // Each case rebuilds a clean file with two indexes and one keyed record, then patches a single
  // field on disk.
  for (const Case& c : cases) {
    IsamFile f = CreateOpen(kRecLen, {{5, false}, {3, true}});
    TestRecord rec(kRecLen);
    int32_t ref = 0;
    AddRec(f, ref, rec.data());
    AddKey(f, 1, ref, "KEY");
    CloseIsamFile(f);
    ASSERT_ISAM_OK();
    PatchFile(File(c.file), c.offset, c.bytes);
    // The data file is read before the open so the test can show that a refused open writes
    // nothing to it.
    const auto data_before = ReadWholeFile(File("BIRDS.DAT"));
    OpenIsamFile(f, Name(), false);
    EXPECT_FALSE(IsamOK) << c.what;
    EXPECT_EQ(IsamError, c.error) << c.what;
    // A failed open leaves the handle Nil, not half open.
    EXPECT_EQ(f, IsamFile::Nil) << c.what;
    EXPECT_EQ(ReadWholeFile(File("BIRDS.DAT")), data_before) << c.what;
  }
}

TEST_F(OpenCreate, MissingIndexFileNeedsARebuild) {
  IsamFile f = CreateOpen(24, {{5, false}});
  CloseIsamFile(f);
  // A missing index file is reported like an unclean close, not as a missing file.
  std::filesystem::remove(File("BIRDS.IX"));
  OpenIsamFile(f, Name(), false);
  EXPECT_ISAM_ERROR(kErrNotClosedProperly);
}

TEST_F(OpenCreate, FileHeldByAnotherProcessIsRefused) {
  IsamFile f = CreateOpen(24, {{5, false}});
  CloseIsamFile(f);
  int fd = ::open(File("BIRDS.DAT").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // The child opens the file itself, so its flock is separate from any descriptor this process
  // holds.
  pid_t child = fork();
  if (child == 0) {
    // The child takes its own lock and waits to be killed.
    int own = ::open(File("BIRDS.DAT").c_str(), O_RDONLY);
    ::flock(own, LOCK_EX);
    ::pause();
    // _exit keeps the child out of the test framework's teardown if pause ever returns.
    _exit(0);
  }
  ::close(fd);
  // Wait (up to 20 s on a busy machine) until the child holds the lock.
  for (int i = 0; i < 20000; ++i) {
    int probe = ::open(File("BIRDS.DAT").c_str(), O_RDONLY);
    // The non-blocking exclusive probe fails only while the child holds its lock. A probe that
    // succeeds is unlocked at once, so it never blocks the child.
    bool held = ::flock(probe, LOCK_EX | LOCK_NB) != 0;
    if (!held) ::flock(probe, LOCK_UN);
    ::close(probe);
    if (held) break;
    ::usleep(1000);
  }
  OpenIsamFile(f, Name(), false);
  EXPECT_ISAM_ERROR(kErrAccessRefused);
  EXPECT_EQ(IsamOsFunction, 0x5C00);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // After the child is killed and reaped, its lock is gone and the open succeeds.
  OpenIsamFile(f, Name(), false);
  EXPECT_ISAM_OK();
  CloseIsamFile(f);
}

TEST_F(OpenCreate, CopyTakenWhileChangedOpensAsNotClosedProperly) {
  IsamFile f = CreateOpen(24, {{5, true}});
  TestRecord rec(24, 9);
  int32_t ref = 0;
  AddRec(f, ref, rec.data());
  AddKey(f, 1, ref, "00009");
  ASSERT_ISAM_OK();
  // The copies are taken while f is open with a record added, so they carry the changed state and
  // are refused like the "changed flag set" damage case.
  std::filesystem::copy_file(File("BIRDS.DAT"), File("COPY.DAT"));
  std::filesystem::copy_file(File("BIRDS.IX"), File("COPY.IX"));
  IsamFile copy = IsamFile::Nil;
  OpenIsamFile(copy, Name("COPY"), false);
  EXPECT_ISAM_ERROR(kErrNotClosedProperly);
  CloseIsamFile(f);
  EXPECT_ISAM_OK();
}

}  // namespace
}  // namespace quillo::engine::test
