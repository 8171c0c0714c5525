// A disk that fills up while a record file grows: the write that finds no room
// fails with 10075 and leaves the files as they were, the file stays open and
// takes the next write once there is room, and its close leaves a file the
// next opening takes without a repair.
#include <filesystem>
#include <functional>

#include "engine/var_records.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/tree_checker.h"

namespace quillo::engine::test {
namespace {

namespace fs = std::filesystem;

constexpr int kRecLen = 111;

class FullDisk : public EngineTest {
 protected:
  void TearDown() override {
    SetDiskSpaceForTesting(-1);
    if (f_ != IsamFile::Nil) CloseIsamFile(f_);
    EngineTest::TearDown();
  }
  // What a refused write must leave as it was. The data file may hold one
  // deleted record more (written, then given back when its key found no
  // room), but never a part of one: its header counts every slot it holds.
  struct Sizes {
    uintmax_t index;
    int32_t records, keys;
    bool operator==(const Sizes&) const = default;
  };
  Sizes Now(const std::string& base) {
    EXPECT_EQ(fs::file_size(File(base + ".DAT")),
              static_cast<uintmax_t>(FileLen(f_)) * static_cast<uintmax_t>(RecLen(f_)));
    return {fs::file_size(File(base + ".IX")), UsedRecs(f_), UsedKeys(f_, 1)};
  }
  int32_t AddKeyed(int32_t value) {
    TestRecord rec(kRecLen, value);
    int32_t ref = 0;
    AddRec(f_, ref, rec.data());
    EXPECT_ISAM_OK();
    AddKey(f_, 1, ref, Key(value));
    EXPECT_ISAM_OK();
    return ref;
  }
  static std::string Key(int32_t value) { return std::to_string(1000000 + value * 7919 % 100003); }
  // Closes and opens again: the opening must find nothing to repair.
  void ReopenClean(const std::string& base) {
    CloseIsamFile(f_);
    ASSERT_ISAM_OK();
    EXPECT_EQ(ReadWholeFile(File(base + ".DAT"))[20], 0) << "the changed flag stayed";
    OpenIsamFile(f_, Name(base), false);
    ASSERT_ISAM_OK();
  }
  IsamFile f_ = IsamFile::Nil;
};

// Each write that grows a file, on a disk with `room` bytes left: refused,
// nothing changed; then with room, done.
struct Case {
  const char* what;
  int64_t room;
  // Returns false when the write needed no new room (the test goes on to the
  // next one until a write does).
  std::function<bool(IsamFile f, int32_t round)> write;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.what;
}

class FullDiskWrite : public FullDisk, public ::testing::WithParamInterface<Case> {};

TEST_P(FullDiskWrite, LeavesTheFilesAsTheyWereAndTheNextWriteWorks) {
  const Case& c = GetParam();
  f_ = CreateOpen(kRecLen, {{7, true}});
  for (int32_t v = 1; v <= 40; ++v) AddKeyed(v);
  // Writes until one needs more room than the disk has.
  bool refused = false;
  Sizes before{};
  for (int32_t round = 0; round < 2000 && !refused; ++round) {
    before = Now("BIRDS");
    SetDiskSpaceForTesting(c.room);
    const bool done = c.write(f_, round);
    SetDiskSpaceForTesting(-1);
    if (done) continue;
    ASSERT_FALSE(IsamOK) << c.what;
    EXPECT_EQ(IsamError, kErrShortWrite);
    refused = true;
  }
  ASSERT_TRUE(refused) << "no write needed new room";
  EXPECT_EQ(Now("BIRDS"), before) << "the refused write left something behind";
  EXPECT_EQ(CheckIndex(f_, 1), "");
  EXPECT_EQ(CheckDataChain(f_), "");

  // Room again: the same write goes through in the same run.
  ASSERT_TRUE(c.write(f_, 5000)) << "IsamError " << IsamError;
  ReopenClean("BIRDS");
  EXPECT_EQ(UsedKeys(f_, 1), UsedRecs(f_));
  EXPECT_EQ(CheckIndex(f_, 1), "");
  EXPECT_EQ(CheckDataChain(f_), "");
}

// A record and its key, as the program adds a sighting: the key is taken out
// again and the record deleted when the key finds no room.
bool AddRecordAndKey(IsamFile f, int32_t round) {
  TestRecord rec(kRecLen, 100 + round);
  int32_t ref = 0;
  AddRec(f, ref, rec.data());
  if (!IsamOK) return false;
  AddKey(f, 1, ref, std::to_string(2000000 + round));
  if (IsamOK) return true;
  const int error = IsamError;
  DeleteRec(f, ref);
  EXPECT_ISAM_OK();
  SetIsamError(error);
  return false;
}

INSTANTIATE_TEST_SUITE_P(
    Writes, FullDiskWrite,
    ::testing::Values(
        // Half a record fits: the half is given back.
        Case{"a record written in part", 50, AddRecordAndKey},
        // The record fits, its key's page split does not.
        Case{"a key whose page split finds no row", kRecLen + 30, AddRecordAndKey},
        // Records appended as one block, the last in part.
        Case{"a block of records", 5 * kRecLen + 20, [](IsamFile f, int32_t round) {
               std::vector<uint8_t> block(8 * kRecLen, 0);
               for (int i = 0; i < 8; ++i) block[static_cast<size_t>(i * kRecLen + 4)] = 1;
               std::vector<int32_t> refs(8);
               const int32_t stored = AddRecs(f, block, refs);
               if (IsamOK) {
                 EXPECT_EQ(stored, 8);
                 for (int32_t i = 0; i < 8; ++i) {
                   AddKey(f, 1, refs[static_cast<size_t>(i)],
                          std::to_string(3000000 + round * 8 + i));
                 }
                 return IsamOK;
               }
               // The records stored before the one refused stay; this test
               // takes them out again to compare with the file before.
               const int error = IsamError;
               for (int32_t i = stored; i-- > 0;) DeleteRec(f, refs[static_cast<size_t>(i)]);
               SetIsamError(error);
               return false;
             }}));

TEST_F(FullDisk, AVariableRecordThatFindsNoRoomForItsLastSectionsTakesNothing) {
  f_ = CreateOpen(64, {{5, false}}, "FNOTES");
  ASSERT_TRUE(CreateVarRecBuffer(f_));
  std::vector<uint8_t> note(1000, 'n');
  for (int i = 0; i < 4; ++i) note[static_cast<size_t>(i)] = 0;
  int32_t ref = 0;
  AddVarRec(f_, ref, note);
  ASSERT_ISAM_OK();
  AddKey(f_, 1, ref, "00001");
  ASSERT_ISAM_OK();
  const int32_t used = UsedRecs(f_);

  // Room for a few of the next note's 17 sections.
  SetDiskSpaceForTesting(64 * 5 + 10);
  int32_t refused_ref = -5;
  AddVarRec(f_, refused_ref, note);
  SetDiskSpaceForTesting(-1);
  EXPECT_ISAM_ERROR(kErrShortWrite);
  EXPECT_EQ(refused_ref, -5);
  EXPECT_EQ(UsedRecs(f_), used) << "sections of the refused note stayed live";
  EXPECT_EQ(fs::file_size(File("FNOTES.DAT")) % 64, 0u) << "half a section stayed";

  int32_t second = 0;
  AddVarRec(f_, second, note);
  ASSERT_ISAM_OK();
  AddKey(f_, 1, second, "00002");
  ASSERT_ISAM_OK();
  ReopenClean("FNOTES");
  EXPECT_EQ(UsedRecs(f_), 2 * used);
  ASSERT_TRUE(CreateVarRecBuffer(f_));
  std::vector<uint8_t> back(kMaxVarRecLen);
  uint16_t len = 0;
  GetVarRec(f_, second, back, len);
  ASSERT_ISAM_OK();
  back.resize(len);
  EXPECT_EQ(back, note);
}

TEST_F(FullDisk, NoRoomAtAllRefusesTheFirstRecordAndTakesItLater) {
  f_ = CreateOpen(kRecLen, {{7, true}});
  SetDiskSpaceForTesting(0);
  TestRecord rec(kRecLen, 1);
  int32_t ref = 0;
  AddRec(f_, ref, rec.data());
  EXPECT_ISAM_ERROR(kErrShortWrite);
  SetDiskSpaceForTesting(-1);
  EXPECT_EQ(fs::file_size(File("BIRDS.DAT")), static_cast<uintmax_t>(kRecLen));
  AddRec(f_, ref, rec.data());
  EXPECT_ISAM_OK();
  EXPECT_EQ(ref, 1);
}

}  // namespace
}  // namespace quillo::engine::test
