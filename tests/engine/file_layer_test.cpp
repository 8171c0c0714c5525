/*
 * Tests the layer beneath the engine: how an errno becomes an engine error, depending on the file
 * step and on whether the folder exists, that rename and copy refuse to replace an existing file,
 * and positioned reads and writes on a file block, including short reads and setting the end of
 * the file.
 */
#include <cerrno>

#include "engine/file_block.h"
#include "engine/os_error_map.h"
#include "tests/engine/engine_fixture.h"

namespace quillo::engine::test {
namespace {

TEST(OsErrorMap, EachStepHasItsNumbers) {
  quillo::test::TempDir dir;
  // One path lies in an existing folder and one in a missing folder, because ENOENT maps to
  // different errors for these two.
  const std::string in_folder = (dir / "MISSING.DAT").string();
  const std::string no_folder = (dir / "none" / "MISSING.DAT").string();
  struct Case {
    FileStep step;
    int os_error;
    const std::string& path;
    int expected;
  } cases[] = {
      {FileStep::kOpen, ENOENT, in_folder, kErrFileNotFound},
      {FileStep::kOpen, ENOENT, no_folder, kErrPathNotFound},
      {FileStep::kOpen, ENOTDIR, in_folder, kErrPathNotFound},
      {FileStep::kOpen, EMFILE, in_folder, kErrTooManyOpenFiles},
      {FileStep::kOpen, EWOULDBLOCK, in_folder, kErrAccessRefused},
      {FileStep::kOpen, EACCES, in_folder, kErrOs},
      {FileStep::kCreate, ENOENT, no_folder, kErrPathNotFound},
      {FileStep::kCreate, ENFILE, in_folder, kErrTooManyOpenFiles},
      {FileStep::kCreate, EWOULDBLOCK, in_folder, kErrOs},
      {FileStep::kDeleteOrRename, ENOENT, in_folder, kErrFileNotFound},
      {FileStep::kDeleteOrRename, ENOENT, no_folder, kErrPathNotFound},
      {FileStep::kDeleteOrRename, EEXIST, in_folder, kErrOs},
      {FileStep::kReadWrite, EBADF, in_folder, kErrInvalidHandle},
      {FileStep::kReadWrite, EIO, in_folder, kErrOs},
      {FileStep::kReadWrite, ENOENT, in_folder, kErrOs},
  };
  // An errno maps to a specific error only for the steps where it has one; otherwise the result is
  // kErrOs, e.g. EWOULDBLOCK on create or ENOENT on a read or write.
  for (const Case& c : cases) {
    EXPECT_EQ(EngineErrorFor(c.step, c.os_error, c.path), c.expected)
        << static_cast<int>(c.step) << " errno " << c.os_error << " " << c.path;
  }
}

using FileLayer = EngineTest;

TEST_F(FileLayer, RenameAndCopyNeverReplaceAFile) {
  WriteWholeFile(File("A"), {1});
  WriteWholeFile(File("B"), {2});
  IsamFileBlock a;
  SetBlockName(a, File("A").string());
  // Renaming onto the existing B is refused with kErrOs, and B keeps its byte.
  EXPECT_FALSE(RenameBlockFile(a, File("B").string()));
  EXPECT_EQ(IsamError, kErrOs);
  EXPECT_EQ(ReadWholeFile(File("B")), std::vector<uint8_t>{2});
  EXPECT_FALSE(CopyFileTo(File("A").string(), File("B").string(), true));
  EXPECT_EQ(IsamError, kErrShortWrite);
  EXPECT_EQ(ReadWholeFile(File("A")), std::vector<uint8_t>{1});

  IsamClearError();
  EXPECT_TRUE(CopyFileTo(File("A").string(), File("C").string(), true));
  EXPECT_FALSE(std::filesystem::exists(File("A")));
  IsamFileBlock c;
  SetBlockName(c, File("C").string());
  EXPECT_TRUE(RenameBlockFile(c, File("A").string()));
  EXPECT_EQ(ReadWholeFile(File("A")), std::vector<uint8_t>{1});
}

TEST_F(FileLayer, ReadsAndWritesAtPositions) {
  IsamFileBlock block;
  SetBlockName(block, File("F").string());
  ASSERT_TRUE(CreateBlock(block));
  const uint8_t bytes[3] = {7, 8, 9};
  // 3000 zeros and then 3 bytes at 2998 extend the file by one byte, to 3001.
  ASSERT_TRUE(ZeroFill(block, 0, 3000));
  ASSERT_TRUE(WriteAt(block, 2998, 3, bytes));
  int64_t size = 0;
  ASSERT_TRUE(BlockSize(block, size));
  EXPECT_EQ(size, 3001);
  uint8_t got[4] = {};
  // Only 3 bytes remain from 2998, so a 4-byte ReadAt fails with kErrShortRead, while
  // ReadHereAvail from 2999 succeeds and reports the 2 bytes it found (8 and 9).
  EXPECT_FALSE(ReadAt(block, 2998, 4, got));
  EXPECT_EQ(IsamError, kErrShortRead);
  IsamClearError();
  ASSERT_TRUE(SeekBlock(block, 2999));
  size_t count = 0;
  ASSERT_TRUE(ReadHereAvail(block, got, 4, count));
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(got[0], 8);
  // A zero-length write cuts the file at its position, here 10 bytes.
  ASSERT_TRUE(WriteAt(block, 10, 0, nullptr));  // length 0 sets the end
  ASSERT_TRUE(BlockSize(block, size));
  EXPECT_EQ(size, 10);
  ASSERT_TRUE(CloseBlock(block));
  // CloseBlock resets the handle to -1.
  EXPECT_EQ(block.handle, -1);
}

}  // namespace
}  // namespace quillo::engine::test
