// Damaged index files and failing writes: each gives an error number, never a
// crash or a hang, and a file whose tree may be broken asks for a rebuild.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "engine/engine_frame.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/tree_checker.h"

namespace quillo::engine::test {
namespace {

constexpr int kRowLength = 6 + 62 * 14;  // one index of key length 5

class DamagedFile : public EngineTest {
 protected:
  static std::string Key(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%05d", value);
    return text;
  }
  // 63 keys: leaves 1 and 2, root 3.
  void BuildTwoLevels() {
    IsamFile f = CreateOpen(24, {{5, false}});
    for (int i = 1; i <= 63; ++i) AddKey(f, 1, i, Key(i * 10));
    ASSERT_ISAM_OK();
    CloseIsamFile(f);
    ASSERT_ISAM_OK();
  }
  // Replaces the index file descriptor by one that refuses writes, or puts
  // the original back.
  void BreakIndexWrites(IsamFile f) {
    IsamFileRec* rec = FindOpenFile(f);
    saved_fd_ = ::dup(rec->index.handle);
    int read_only = ::open(File("BIRDS.IX").c_str(), O_RDONLY);
    ::dup2(read_only, rec->index.handle);
    ::close(read_only);
  }
  void RepairIndexWrites(IsamFile f) {
    IsamFileRec* rec = FindOpenFile(f);
    ::dup2(saved_fd_, rec->index.handle);
    ::close(saved_fd_);
  }
  int saved_fd_ = -1;
};

// The root is checked at the open (below); damage further down is met on use.
TEST_F(DamagedFile, DamagedPagesGiveBrokenChain) {
  const size_t leaf = 1 * kRowLength;
  struct Case {
    const char* what;
    size_t offset;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"63 items", leaf, {63, 0}},
      {"key length byte above 5", leaf + 6 + 8, {6}},
      {"child past the last page", leaf + 6 + 4, Le32(99)},
      {"page that is its own child", leaf + 2, Le32(1)},
      {"negative child", leaf + 2, Le32(-4)},
  };
  for (const Case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(BuildTwoLevels());
    PatchFile(File("BIRDS.IX"), c.offset, c.bytes);
    IsamFile f = IsamFile::Nil;
    OpenIsamFile(f, Name(), false);
    ASSERT_ISAM_OK() << c.what;
    int32_t ref = 0;
    FindKey(f, 1, ref, Key(5));
    EXPECT_EQ(IsamError, kErrBrokenChain) << c.what;
    IsamKeyStr key;
    ClearKey(f, 1);
    NextKey(f, 1, ref, key);
    for (int i = 0; i < 100 && IsamOK; ++i) NextKey(f, 1, ref, key);
    EXPECT_EQ(IsamError, kErrBrokenChain) << c.what;
    EXPECT_FALSE(KeyExists(f, 1, 0, Key(5)));
    EXPECT_EQ(IsamError, kErrBrokenChain) << c.what;
    AddKey(f, 1, 1, Key(5));
    EXPECT_EQ(IsamError, kErrBrokenChain) << c.what;
    // The failed change may have left the tree half done: rebuild first.
    CloseIsamFile(f);
    EXPECT_ISAM_OK();
    OpenIsamFile(f, Name(), false);
    EXPECT_EQ(IsamError, kErrNotClosedProperly) << c.what;
  }
}

TEST_F(DamagedFile, FreePageLinkedToItselfIsNotHandedOutTwice) {
  IsamFile f = CreateOpen(24, {{5, false}});
  for (int i = 1; i <= 63; ++i) AddKey(f, 1, i, Key(i * 10));
  DeleteKey(f, 1, 1, Key(10));  // merge: pages 2 and then 3 go to the free chain
  ASSERT_ISAM_OK();
  CloseIsamFile(f);
  PatchFile(File("BIRDS.IX"), 3 * kRowLength, Le32(3));
  OpenIsamFile(f, Name(), false);
  ASSERT_ISAM_OK();
  AddKey(f, 1, 1, Key(10));  // the root splits and needs two pages
  EXPECT_ISAM_ERROR(kErrBrokenChain);
  CloseIsamFile(f);
}

TEST_F(DamagedFile, FailedPageWriteKeepsThePageDirtyInTheCache) {
  IsamFile f = CreateOpen(24, {{5, false}});
  for (int i = 1; i <= 300; ++i) AddKey(f, 1, i, Key(i));
  ASSERT_ISAM_OK();
  BreakIndexWrites(f);
  CloseIsamFile(f);
  EXPECT_FALSE(IsamOK);
  EXPECT_TRUE(IsIsamFileOpen(f));
  RepairIndexWrites(f);
  CloseIsamFile(f);
  ASSERT_ISAM_OK();
  OpenIsamFile(f, Name(), false);
  ASSERT_ISAM_OK();
  EXPECT_EQ(CheckIndex(f, 1), "");
  EXPECT_EQ(UsedKeys(f, 1), 300);
  CloseIsamFile(f);
}

// With 8 buffers and a store of a few pages, walking the index moves changed
// pages out of the store; when their write fails the walk stops with the
// error, the pages stay changed, and they reach the disk once writes work.
TEST_F(DamagedFile, ChangedPageLeavingTheStoreKeepsItsChangesWhenTheWriteFails) {
  StartEngine(8, IsamOptions{.page_store_bytes = 4 * 1024});
  IsamFile f = CreateOpen(24, {{5, false}});
  for (int i = 1; i <= 600; ++i) AddKey(f, 1, i, Key(i * 7 % 600 + 1));
  ASSERT_ISAM_OK();
  BreakIndexWrites(f);
  int32_t ref = 0;
  IsamKeyStr key;
  ClearKey(f, 1);
  int walked = 0;
  for (NextKey(f, 1, ref, key); IsamOK; NextKey(f, 1, ref, key)) ++walked;
  EXPECT_LT(walked, 600);
  EXPECT_NE(IsamError, kErrNoNextKey);
  RepairIndexWrites(f);
  CloseIsamFile(f);
  ASSERT_ISAM_OK();
  OpenIsamFile(f, Name(), false);
  ASSERT_ISAM_OK();
  EXPECT_EQ(CheckIndex(f, 1), "");
  EXPECT_EQ(UsedKeys(f, 1), 600);
  for (int i = 1; i <= 600; ++i) {
    ASSERT_TRUE(KeyExists(f, 1, 0, Key(i))) << i;
  }
  CloseIsamFile(f);
  ASSERT_ISAM_OK();
}

TEST_F(DamagedFile, IndexChangeFailingOnWriteLeavesTheFileForARebuild) {
  // No page store: changed pages are written as they leave the buffers.
  IsamOptions options;
  options.page_store_bytes = 0;
  StartEngine(8, options);
  IsamFile f = CreateOpen(24, {{5, false}});
  // A tree of many pages first, and pages on the free chain, so that the
  // writes that fail are those of changed pages leaving the buffers in the
  // middle of a change. (A split that has to grow the index file is refused
  // before any page changes when the file cannot grow.)
  int added = 0;
  for (; added < 2000; ++added) {
    AddKey(f, 1, added + 1, Key(added));
    ASSERT_ISAM_OK();
  }
  for (int gone = 0; gone < 1000; ++gone) {
    DeleteKey(f, 1, gone + 1, Key(gone));
    ASSERT_ISAM_OK();
  }
  BreakIndexWrites(f);
  for (; added < 5000; ++added) {
    AddKey(f, 1, added + 1, Key(added));
    if (!IsamOK) break;
  }
  EXPECT_LT(added, 5000);
  EXPECT_NE(IsamError, 0);
  RepairIndexWrites(f);
  CloseIsamFile(f);
  EXPECT_ISAM_OK();
  EXPECT_EQ(ReadWholeFile(File("BIRDS.DAT")).at(20), 1);
  OpenIsamFile(f, Name(), false);
  EXPECT_ISAM_ERROR(kErrNotClosedProperly);
}

TEST_F(DamagedFile, ChangedPagesReachTheDiskAtCloseAndOnlyTheirOwnFile) {
  IsamFile a = CreateOpen(24, {{5, false}}, "A");
  IsamFile b = CreateOpen(24, {{5, false}}, "B");
  AddKey(a, 1, 1, "AAAAA");
  AddKey(b, 1, 1, "BBBBB");
  const std::vector<uint8_t> empty_page(kRowLength, 0);
  auto page_one = [&](const char* file) {
    auto bytes = ReadWholeFile(File(file));
    return std::vector<uint8_t>(bytes.begin() + kRowLength, bytes.begin() + 2 * kRowLength);
  };
  EXPECT_EQ(page_one("A.IX"), empty_page);
  CloseIsamFile(a);
  EXPECT_NE(page_one("A.IX"), empty_page);
  EXPECT_EQ(page_one("B.IX"), empty_page);
  CloseIsamFile(b);
  EXPECT_NE(page_one("B.IX"), empty_page);
}

}  // namespace
}  // namespace quillo::engine::test
