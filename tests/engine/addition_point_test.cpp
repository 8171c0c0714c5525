// A run of additions killed part way is taken back to the point taken before
// it: the data file as it was (its header, its free chain, its length), and
// after the index file is built again, exactly the records of before.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <set>

#include "engine/maintenance.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/tree_checker.h"

namespace quillo::engine::test {
namespace {

constexpr int kLen = 40;

void BuildKey(std::span<uint8_t> rec, int16_t key_nr, IsamKeyStr& key) {
  char text[16];
  const int32_t v = ValueOf(rec);
  if (key_nr == 1) std::snprintf(text, sizeof text, "%08d", v);
  if (key_nr == 2) std::snprintf(text, sizeof text, "%04d", v % 100);
  key = text;
}

IsamKeyDescr TwoKeys() {
  return Keys({{8, false}, {4, true}});
}

bool AddWithKeys(IsamFile f, int32_t value) {
  TestRecord rec(kLen, value);
  int32_t ref = 0;
  AddRec(f, ref, rec.data());
  for (int16_t k = 1; IsamOK && k <= 2; ++k) {
    IsamKeyStr key;
    BuildKey(rec.data(), k, key);
    AddKey(f, k, ref, key);
  }
  return IsamOK;
}

class AdditionPointTest : public EngineTest {
 protected:
  // Records 1 to 60 of which every third was deleted again, in a shuffled
  // order so the free chain does not run by record number; closed properly.
  std::set<int32_t> MakeStartingFile() {
    for (const char* file : {"BIRDS.DAT", "BIRDS.IX"}) std::filesystem::remove(File(file));
    IsamFile f = IsamFile::Nil;
    CreateIsamFile(Name(), kLen, 2, TwoKeys());
    OpenIsamFile(f, Name(), false);
    std::set<int32_t> live;
    for (int32_t v = 1; v <= 60; ++v) {
      AddWithKeys(f, v);
      live.insert(v);
    }
    std::vector<int32_t> doomed;
    for (int32_t ref = 3; ref <= 60; ref += 3) doomed.push_back(ref);
    std::shuffle(doomed.begin(), doomed.end(), std::mt19937(11));
    for (int32_t ref : doomed) {
      TestRecord rec(kLen);
      GetRec(f, ref, rec.data());
      for (int16_t k = 1; k <= 2; ++k) {
        IsamKeyStr key;
        BuildKey(rec.data(), k, key);
        DeleteKey(f, k, ref, key);
      }
      DeleteRec(f, ref);
      live.erase(rec.Value());
    }
    EXPECT_ISAM_OK();
    CloseIsamFile(f);
    EXPECT_ISAM_OK();
    return live;
  }

  // A child adds `count` records from 1000 on and is killed after the
  // last, with the file open; or closes it when `close` is set.
  void RunAdditions(int32_t count, bool close) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      IsamFile f = IsamFile::Nil;
      OpenIsamFile(f, Name(), false);
      if (!IsamOK) _exit(2);
      for (int32_t value = 1000; value < 1000 + count; ++value)
        if (!AddWithKeys(f, value)) _exit(3);
      if (close) {
        CloseIsamFile(f);
        _exit(IsamOK ? 0 : 4);
      }
      ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (close) {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    } else {
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    }
  }

  std::string Data(const std::string& base = "BIRDS") const { return Name(base) + ".DAT"; }
  std::multiset<int32_t> LiveValues() { return CheckedLiveValues(Name(), kLen, 2, BuildKey); }
};

// Killed after 0, some, all and more than all of the deleted records were
// taken again: the data file is byte for byte as before, except what the
// records taken from the chain held past their link, and the index built
// again holds the records of before and no other.
TEST_F(AdditionPointTest, AKilledRunIsTakenBackToItsPoint) {
  for (int32_t count : {1, 7, 20, 21, 45}) {
    SCOPED_TRACE(count);
    const std::set<int32_t> before = MakeStartingFile();
    const std::vector<uint8_t> bytes_before = ReadWholeFile(File("BIRDS.DAT"));
    IsamStop();
    AdditionPoint point;
    std::string error;
    ASSERT_TRUE(TakeAdditionPoint(Data(), count, point, &error)) << error;
    EXPECT_EQ(point.chain.size(), static_cast<size_t>(std::min(count, 20)));
    AdditionsSince since = AdditionsSince::kClosed;
    ASSERT_TRUE(AdditionsSincePoint(Data(), point, since, &error)) << error;
    EXPECT_EQ(since, AdditionsSince::kNone);

    StartEngine(24);
    RunAdditions(count, false);
    ASSERT_TRUE(AdditionsSincePoint(Data(), point, since, &error)) << error;
    EXPECT_EQ(since, AdditionsSince::kLeftOpen);
    // Through its text, as the run's record keeps it.
    AdditionPoint kept;
    ASSERT_TRUE(ParseAdditionPoint(AdditionPointText(point), kept));
    ASSERT_EQ(kept, point);
    ASSERT_TRUE(UndoAdditions(Data(), kept, true, &error)) << error;
    // A second time, as after a crash during the first, changes nothing.
    ASSERT_TRUE(UndoAdditions(Data(), kept, true, &error)) << error;

    std::vector<uint8_t> bytes_after = ReadWholeFile(File("BIRDS.DAT"));
    ASSERT_EQ(bytes_after.size(), bytes_before.size());
    EXPECT_EQ(bytes_after[20], 1);  // marked for the index's rebuild
    bytes_after[20] = bytes_before[20];
    for (int32_t ref : point.chain) {
      const size_t at = static_cast<size_t>(ref) * kLen;
      std::copy(bytes_before.begin() + static_cast<std::ptrdiff_t>(at + 4),
                bytes_before.begin() + static_cast<std::ptrdiff_t>(at + kLen),
                bytes_after.begin() + static_cast<std::ptrdiff_t>(at + 4));
    }
    EXPECT_EQ(bytes_after, bytes_before);

    bool logged = false;
    ReindexIsamFile(Name(), 2, TwoKeys(), false, BuildKey, false, logged);
    ASSERT_TRUE(IsamOK) << IsamError;
    const std::multiset<int32_t> after = LiveValues();
    EXPECT_EQ(after, std::multiset<int32_t>(before.begin(), before.end()));
    // The file takes additions again as it did before the run.
    IsamFile f = IsamFile::Nil;
    OpenIsamFile(f, Name(), false);
    ASSERT_ISAM_OK();
    EXPECT_TRUE(AddWithKeys(f, 5000));
    CloseIsamFile(f);
    ASSERT_ISAM_OK();
    if (HasFailure()) return;
  }
}

// A run that closed the file is over, and is told apart from one that never
// wrote; a file put in the place of the one of the point is never cut.
TEST_F(AdditionPointTest, ARunThatClosedIsOverAndAnotherFileIsLeftAlone) {
  MakeStartingFile();
  IsamStop();
  AdditionPoint point;
  std::string error;
  ASSERT_TRUE(TakeAdditionPoint(Data(), -1, point, &error)) << error;
  EXPECT_EQ(point.chain.size(), 20u);
  StartEngine(24);
  RunAdditions(5, true);
  AdditionsSince since = AdditionsSince::kNone;
  ASSERT_TRUE(AdditionsSincePoint(Data(), point, since, &error)) << error;
  EXPECT_EQ(since, AdditionsSince::kClosed);

  // Another file of the same length in its place, as a restore of another
  // backup leaves it: one record differs from those of the point.
  std::vector<uint8_t> bytes = ReadWholeFile(File("BIRDS.DAT"));
  bytes[static_cast<size_t>(kLen) * 59 + 4] ^= 0x55;
  WriteWholeFile(File("BIRDS.DAT"), bytes);
  EXPECT_FALSE(PointFitsFile(Data(), point, &error));
  EXPECT_NE(error.find("BIRDS.DAT"), std::string::npos) << error;
  EXPECT_FALSE(UndoAdditions(Data(), point, true, &error));
  EXPECT_EQ(ReadWholeFile(File("BIRDS.DAT")), bytes);
}

// A variable-record file, as the field notes are: notes of several
// sections added by a killed run go, the notes of before stay whole.
TEST_F(AdditionPointTest, AKilledRunOfVariableRecordsIsTakenBack) {
  constexpr int kSection = 64;
  auto note = [](int32_t number, size_t length) {
    std::vector<uint8_t> bytes(length, static_cast<uint8_t>('a' + number % 26));
    std::fill_n(bytes.begin(), 4, 0);
    std::memcpy(bytes.data() + 4, &number, 4);
    return bytes;
  };
  auto key_of = [](std::span<uint8_t> rec, int16_t, IsamKeyStr& key) {
    char text[16];
    std::snprintf(text, sizeof text, "%08d", ValueOf(rec));
    key = text;
  };
  IsamFile f = IsamFile::Nil;
  CreateIsamFile(Name("NOTES"), kSection, 1, Keys({{8, false}}));
  OpenIsamFile(f, Name("NOTES"), false);
  ASSERT_TRUE(CreateVarRecBuffer(f));
  std::map<int32_t, int32_t> refs;
  for (int32_t n = 1; n <= 12; ++n) {
    std::vector<uint8_t> bytes = note(n, 40 + static_cast<size_t>(n) * 37);
    int32_t ref = 0;
    AddVarRec(f, ref, bytes);
    IsamKeyStr key;
    key_of(bytes, 1, key);
    AddKey(f, 1, ref, key);
    refs[n] = ref;
  }
  for (int32_t n : {2, 5, 9}) {
    IsamKeyStr key;
    std::vector<uint8_t> bytes = note(n, 8);
    key_of(bytes, 1, key);
    DeleteKey(f, 1, refs[n], key);
    DeleteVarRec(f, refs[n]);
  }
  ASSERT_ISAM_OK();
  CloseIsamFile(f);
  const std::vector<uint8_t> before = ReadWholeFile(File("NOTES.DAT"));
  AdditionPoint point;
  std::string error;
  ASSERT_TRUE(TakeAdditionPoint(Data("NOTES"), -1, point, &error)) << error;

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    IsamFile g = IsamFile::Nil;
    OpenIsamFile(g, Name("NOTES"), false);
    if (!IsamOK || !CreateVarRecBuffer(g)) _exit(2);
    for (int32_t n = 100; n < 110; ++n) {
      std::vector<uint8_t> bytes = note(n, 300);
      int32_t ref = 0;
      AddVarRec(g, ref, bytes);
      if (!IsamOK) _exit(3);
    }
    ::raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  ASSERT_TRUE(UndoAdditions(Data("NOTES"), point, true, &error)) << error;
  EXPECT_EQ(ReadWholeFile(File("NOTES.DAT")).size(), before.size());

  RebuildVarIsamFile(Name("NOTES"), kSection, 1, Keys({{8, false}}), key_of);
  ASSERT_TRUE(IsamOK) << IsamError;
  OpenIsamFile(f, Name("NOTES"), false);
  ASSERT_ISAM_OK();
  ASSERT_TRUE(CreateVarRecBuffer(f));
  EXPECT_EQ(UsedKeys(f, 1), 9);
  int32_t ref = 0;
  IsamKeyStr key;
  ClearKey(f, 1);
  std::set<int32_t> numbers;
  for (NextKey(f, 1, ref, key); IsamOK; NextKey(f, 1, ref, key)) {
    std::vector<uint8_t> bytes(kMaxVarRecLen);
    uint16_t length = 0;
    GetVarRec(f, ref, bytes, length);
    ASSERT_ISAM_OK();
    const int32_t number = ValueOf(bytes);
    bytes.resize(length);
    EXPECT_EQ(bytes, note(number, 40 + static_cast<size_t>(number) * 37)) << number;
    numbers.insert(number);
  }
  EXPECT_EQ(numbers, (std::set<int32_t>{1, 3, 4, 6, 7, 8, 10, 11, 12}));
  CloseIsamFile(f);
}

TEST(AdditionPointText, ATextThatIsNotAPointIsRefused) {
  AdditionPoint point;
  point.fingerprint = 77;
  point.header[0] = 0xab;
  point.chain = {4, 9, 2};
  point.chain_rest = -1;
  AdditionPoint read;
  ASSERT_TRUE(ParseAdditionPoint(AdditionPointText(point), read));
  EXPECT_EQ(read, point);
  const std::string text = AdditionPointText(point);
  for (const std::string& bad :
       {std::string(), std::string("POINT2") + text.substr(6), text + " 5",
        text.substr(0, text.size() - 2), text.substr(0, 12) + "zz" + text.substr(14)}) {
    EXPECT_FALSE(ParseAdditionPoint(bad, read)) << bad;
  }
}

}  // namespace
}  // namespace quillo::engine::test
