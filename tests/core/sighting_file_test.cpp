#include "core/files/sighting_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <tuple>
#include <vector>

#include "core/text/bytes.h"
#include "engine/maintenance.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

// Fails the engine call with the chosen number (1 = first call) with
// `error`; the calls before and after it go through.
class FailingCalls : public SightingEngineCalls {
 public:
  std::vector<int> fail_at;
  int error = 10075;
  int calls = 0;

  void AddRec(engine::IsamFile f, int32_t& ref_nr, std::span<uint8_t> buffer) override {
    if (!Fail()) SightingEngineCalls::AddRec(f, ref_nr, buffer);
  }
  void DeleteRec(engine::IsamFile f, int32_t ref_nr) override {
    if (!Fail()) SightingEngineCalls::DeleteRec(f, ref_nr);
  }
  void AddKey(engine::IsamFile f, int key_nr, int32_t ref_nr, const std::string& key) override {
    if (!Fail()) SightingEngineCalls::AddKey(f, key_nr, ref_nr, key);
  }
  void DeleteKey(engine::IsamFile f, int key_nr, int32_t ref_nr, const std::string& key) override {
    if (!Fail()) SightingEngineCalls::DeleteKey(f, key_nr, ref_nr, key);
  }

 private:
  bool Fail() {
    ++calls;
    if (std::find(fail_at.begin(), fail_at.end(), calls) == fail_at.end()) return false;
    engine::IsamClearError();
    engine::SetIsamError(error);
    return true;
  }
};

class SightingFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(engine::IsamStart(0, 24), 0);
    ui.FormsReady = true;
    ASSERT_TRUE(file.CreateSightingFile());
  }
  void TearDown() override {
    file.CloseSF();
    engine::IsamStop();
  }

  static SightingRecType Sighting(int species, int place, DateCodeType date) {
    SightingRecType record;
    record.species = static_cast<int16_t>(species);
    record.place = static_cast<int16_t>(place);
    record.date = date;
    record.nation = "US";
    record.comment = "two at the feeder";
    record.quantity = 2;
    return record;
  }

  // Records and entries per index, read through the engine.
  std::array<int32_t, 4> Counts() {
    EXPECT_TRUE(file.OpenSF());
    std::array<int32_t, 4> counts{engine::UsedRecs(file.SightFile())};
    for (int key_nr = 1; key_nr <= 3; ++key_nr)
      counts[key_nr] = engine::UsedKeys(file.SightFile(), key_nr);
    EXPECT_TRUE(file.CloseSF());
    return counts;
  }

  // The one message of an add refused for a full disk.
  std::string DiskFull() const {
    return "Disk full -- can't add record.\n\rThe sighting was not stored.\n\rFree some space on "
           "the disk that holds " +
           dir.path().string() + ", then add it again.";
  }

  test::TempDir dir;
  test::ScriptedUi ui;
  SightingFile file{ui, (dir / "SIGHTING").string()};
};

TEST_F(SightingFileTest, AddsRecordsWithTheirThreeKeys) {
  int32_t first = 0, second = 0;
  ASSERT_TRUE(file.AddSightingRecord(Sighting(7, 45, 50101), first));
  ASSERT_TRUE(file.AddSightingRecord(Sighting(7, 3, 750305), second));
  EXPECT_EQ(Counts(), (std::array<int32_t, 4>{2, 2, 2, 2}));
  EXPECT_FALSE(file.IsOpen());

  ASSERT_TRUE(file.OpenSF());
  int32_t ref = 0;
  engine::FindKey(file.SightFile(), kDateKey, ref, " 50101");
  ASSERT_TRUE(engine::IsamOK);
  EXPECT_EQ(ref, first);
  std::array<uint8_t, kSightingRecSize> bytes{};
  engine::GetRec(file.SightFile(), second, bytes);
  ASSERT_TRUE(engine::IsamOK);
  EXPECT_EQ(UnpackSighting(bytes.data()), Sighting(7, 3, 750305));
  // The meter's total is the number of records a pass reads: the header
  // record does not count, open or closed.
  EXPECT_EQ(file.CountSightingRecords(), 2);
  EXPECT_EQ(ui.WaitMeterTotal, 2);
  EXPECT_TRUE(file.CloseSF());
  EXPECT_TRUE(file.CloseSF());  // closing a closed file is no error
  EXPECT_EQ(file.CountSightingRecords(), 2);
  EXPECT_TRUE(ui.shown.empty());
}

// The comment's unused room is read whatever it holds; a record read with
// blanks there (a lifted data set) is written back with blanks, anything else
// with the zeros the program writes.
TEST(SightingRecordTest, CommentPaddingIsReadEitherWayAndBlanksAreKept) {
  struct Case {
    const char* name;
    std::string comment;
    char fill;
    bool blank_padded;
    char written_fill;
  };
  const Case cases[] = {
      {"zeros", "two at the feeder", '\0', false, '\0'},
      {"blanks", "two at the feeder", ' ', true, ' '},
      {"leftover letters", "two at the feeder", 'x', false, '\0'},
      {"empty comment, blanks", "", ' ', true, ' '},
      {"full comment", std::string(kCommentMax, 'c'), ' ', false, '\0'},  // no room to tell
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::array<uint8_t, kSightingRecSize> bytes{};
    PutI16(bytes.data() + 4, 7);
    std::fill(bytes.begin() + 29, bytes.begin() + 109, static_cast<uint8_t>(c.fill));
    bytes[28] = static_cast<uint8_t>(c.comment.size());
    std::copy(c.comment.begin(), c.comment.end(), bytes.begin() + 29);
    PutU16(bytes.data() + 109, 3);
    SightingRecType record = UnpackSighting(bytes.data());
    EXPECT_EQ(record.comment, c.comment);
    EXPECT_EQ(record.quantity, 3);
    EXPECT_EQ(record.comment_blank_padded, c.blank_padded);

    // A shorter comment written back keeps the record's padding.
    record.comment = c.comment.substr(0, 3);
    std::array<uint8_t, kSightingRecSize> written{};
    PackSighting(record, written.data());
    EXPECT_EQ(written[28], record.comment.size());
    EXPECT_EQ(std::string(written.begin() + 29 + static_cast<long>(record.comment.size()),
                          written.begin() + 109),
              std::string(kCommentMax - record.comment.size(), c.written_fill));
    EXPECT_EQ(UnpackSighting(written.data()).comment, record.comment);
  }
  // A record the program makes has zeros there.
  SightingRecType fresh;
  fresh.comment = "new";
  std::array<uint8_t, kSightingRecSize> written{};
  written.fill(0xEE);
  PackSighting(fresh, written.data());
  EXPECT_EQ(std::string(written.begin() + 32, written.begin() + 109), std::string(77, '\0'));
}

TEST_F(SightingFileTest, AFailedAddLeavesNothingBehind) {
  // Steps: the record, then the species, place and date keys.
  for (int step = 1; step <= 4; ++step) {
    SCOPED_TRACE(step);
    FailingCalls failing;
    failing.fail_at = {step};
    file.SetEngineCalls(&failing);
    ui.shown.clear();
    int32_t ref = 0;
    EXPECT_FALSE(file.AddSightingRecord(Sighting(12, 8, 760101), ref));
    EXPECT_EQ(ui.Texts("mess"), std::vector<std::string>{DiskFull()});
    file.SetEngineCalls(nullptr);
    EXPECT_EQ(Counts(), (std::array<int32_t, 4>{0, 0, 0, 0}));
  }
}

TEST_F(SightingFileTest, AddFailureMessagesByError) {
  const std::pair<int, const char*> cases[] = {
      {9900, "Internal error adding sighting record."},
      {9901, "Too many files open - adding - raise the system's open-file limit (ulimit -n)."},
      {9903,
       "Sighting File missing -- see the User's Guide, Chapter 12: When something goes wrong."},
      {10230, "Unknown error adding sighting record. 10230"},
      {10170,
       "Error adding sighting record: the sighting file is damaged (error 10170).\n\r"
       "Its indexes need a rebuild: choose Restructure Sighting File from the menu.\n\r"
       "The rebuild keeps every sighting that can still be read."},
      {55, "Unknown error adding sighting record.    55"},
  };
  for (const auto& [error, text] : cases) {
    FailingCalls failing;
    failing.fail_at = {3};
    failing.error = error;
    file.SetEngineCalls(&failing);
    int32_t ref = 0;
    EXPECT_FALSE(file.AddSightingRecord(Sighting(1, 1, 760101), ref));
    EXPECT_EQ(ui.LastText(), text);
  }
}

TEST_F(SightingFileTest, AnUndoThatFailsIsReported) {
  FailingCalls failing;
  failing.fail_at = {4, 5};  // the date key, then taking the species key back out
  file.SetEngineCalls(&failing);
  int32_t ref = 0;
  EXPECT_FALSE(file.AddSightingRecord(Sighting(1, 1, 760101), ref));
  ASSERT_EQ(ui.Texts("mess").size(), 2u);
  EXPECT_NE(ui.Texts("mess")[0].find("rebuild the sighting file indexes"), std::string::npos);
}

TEST_F(SightingFileTest, DeleteIsAllOrNothing) {
  int32_t ref = 0;
  ASSERT_TRUE(file.AddSightingRecord(Sighting(5, 6, 770707), ref));
  // Steps: species, date and place keys, then the record.
  for (int step = 1; step <= 4; ++step) {
    SCOPED_TRACE(step);
    FailingCalls failing;
    failing.fail_at = {step};
    failing.error = 10220;
    file.SetEngineCalls(&failing);
    ASSERT_TRUE(file.OpenSF());
    EXPECT_FALSE(file.DeleteSightingRecord(Sighting(5, 6, 770707), ref));
    ASSERT_TRUE(file.CloseSF());
    file.SetEngineCalls(nullptr);
    EXPECT_EQ(Counts(), (std::array<int32_t, 4>{1, 1, 1, 1}));
  }
  EXPECT_EQ(ui.Texts("mess")[0], "Couldn't delete Species key 10220");
  EXPECT_EQ(ui.Texts("mess")[3], "Record Delete Failed = 10220");
  ASSERT_TRUE(file.OpenSF());
  EXPECT_TRUE(file.DeleteSightingRecord(Sighting(5, 6, 770707), ref));
  ASSERT_TRUE(file.CloseSF());
  EXPECT_EQ(Counts(), (std::array<int32_t, 4>{0, 0, 0, 0}));
}

// Every sighting has a key in each index: an index that counts otherwise is
// damaged, and the open asks for the rebuild as after a crash.
TEST_F(SightingFileTest, IndexCountThatDiffersFromTheRecordsIsRefused) {
  int32_t ref = 0;
  ASSERT_TRUE(file.AddSightingRecord(Sighting(5, 6, 770707), ref));
  for (int key_nr = 1; key_nr <= 3; ++key_nr) {
    SCOPED_TRACE(key_nr);
    ASSERT_TRUE(file.OpenSF());
    engine::AddKey(file.SightFile(), key_nr, 99, "9");
    ASSERT_TRUE(file.CloseSF());
    EXPECT_FALSE(file.OpenSF());
    EXPECT_EQ(engine::IsamError, engine::kErrNotClosedProperly);
    EXPECT_FALSE(file.IsOpen());
    engine::RebuildIsamFile(file.SightFileName(), static_cast<int>(kSightingRecSize), 3,
                            SightKeyDescr(),
                            [](std::span<uint8_t> rec, int16_t k, engine::IsamKeyStr& key) {
                              BuildSightingKey(UnpackSighting(rec.data()), k, key);
                            });
    ASSERT_TRUE(engine::IsamOK) << engine::IsamError;
    EXPECT_EQ(Counts(), (std::array<int32_t, 4>{1, 1, 1, 1}));
  }
}

TEST_F(SightingFileTest, OpenFailureCancelsTheSighting) {
  SightingFile missing(ui, (dir / "NOWHERE").string());
  int32_t ref = 0;
  EXPECT_FALSE(missing.AddSightingRecord(Sighting(1, 1, 760101), ref));
  ASSERT_EQ(ui.Texts("mess").size(), 2u);
  EXPECT_EQ(ui.Texts("mess")[0].substr(0, 27), "Failed OpenSF - Add record ");
  EXPECT_EQ(ui.Texts("mess")[1], "Sighting cancelled");
}

// Every entry of every index, and every record, of a closed sighting file.
std::vector<std::tuple<int, int32_t, std::string, SightingRecType>> Contents(SightingFile& file) {
  std::vector<std::tuple<int, int32_t, std::string, SightingRecType>> entries;
  EXPECT_TRUE(file.OpenSF());
  for (int key_nr = 1; key_nr <= 3; ++key_nr) {
    engine::ClearKey(file.SightFile(), key_nr);
    int32_t ref = 0;
    engine::IsamKeyStr key;
    for (engine::NextKey(file.SightFile(), key_nr, ref, key); engine::IsamOK;
         engine::NextKey(file.SightFile(), key_nr, ref, key)) {
      std::array<uint8_t, kSightingRecSize> bytes{};
      engine::GetRec(file.SightFile(), ref, bytes);
      EXPECT_TRUE(engine::IsamOK);
      entries.emplace_back(key_nr, ref, key, UnpackSighting(bytes.data()));
    }
  }
  EXPECT_TRUE(file.CloseSF());
  return entries;
}

TEST_F(SightingFileTest, KeptOpenAddsStoreWhatOneByOneAddsStore) {
  std::vector<SightingRecType> records;
  for (int i = 0; i < 150; ++i) {
    SightingRecType record = Sighting(1 + (i * 37) % 50, 1 + i % 7, 100 * (i % 12 + 1) + i % 28);
    record.link = 99;  // stored as 0 either way
    records.push_back(record);
  }
  SightingFile one_by_one(ui, (dir / "ONEBYONE").string());
  ASSERT_TRUE(one_by_one.CreateSightingFile());
  for (const auto& record : records) {
    int32_t ref = 0;
    ASSERT_TRUE(one_by_one.AddSightingRecord(record, ref));
  }

  ASSERT_TRUE(file.BeginSightingAdds());
  for (size_t i = 0; i < records.size(); ++i) {
    int32_t ref = 0;
    ASSERT_TRUE(file.AddOpenSightingRecord(records[i], ref));
    EXPECT_EQ(ref, static_cast<int32_t>(i + 1));
    EXPECT_TRUE(file.IsOpen());
  }
  ASSERT_TRUE(file.CloseSF());
  EXPECT_EQ(Contents(file), Contents(one_by_one));
  EXPECT_EQ(Counts(), (std::array<int32_t, 4>{150, 150, 150, 150}));
  EXPECT_TRUE(ui.shown.empty());
}

// Adds in blocks leave the data file byte for byte and every index entry as
// the same adds one by one, over batches smaller and larger than a block,
// into new files and into files with deleted records to reuse; so do they
// with the count told at the start, which has a large batch write the
// indexes bottom-up at the close.
TEST_F(SightingFileTest, BlockAddsMatchAddsOneByOne) {
  struct Case {
    int before, deleted, batch;
  };
  const Case cases[] = {{0, 0, 1},     {0, 0, 590},      {0, 0, 591},      {0, 0, 999},
                        {0, 0, 1300},  {40, 10, 5},      {40, 10, 10},     {40, 10, 11},
                        {40, 10, 700}, {700, 200, 1200}, {1400, 300, 1000}};
  auto bytes_of = [](const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("before " + std::to_string(c.before) + ", deleted " + std::to_string(c.deleted) +
                 ", batch " + std::to_string(c.batch));
    std::vector<SightingRecType> batch;
    for (int i = 0; i < c.batch; ++i) {
      batch.push_back(Sighting(1 + (i * 37) % 97, 1 + i % 13, 100 * (i % 12 + 1) + i % 28));
    }
    std::vector<int32_t> one_refs, block_refs, counted_refs;
    std::string names[3];
    for (int way = 0; way < 3; ++way) {
      names[way] = (dir / ("WAY" + std::to_string(run) + "_" + std::to_string(way))).string();
      SightingFile target(ui, names[way]);
      ASSERT_TRUE(target.CreateSightingFile());
      ASSERT_TRUE(target.BeginSightingAdds());
      std::vector<int32_t> first;
      for (int i = 0; i < c.before; ++i) {
        int32_t ref = 0;
        ASSERT_TRUE(target.AddOpenSightingRecord(Sighting(5, 6, 760101 + i % 28), ref));
        first.push_back(ref);
      }
      for (int i = 0; i < c.deleted; ++i) {
        ASSERT_TRUE(target.DeleteSightingRecord(Sighting(5, 6, 760101 + (i * 3) % 28),
                                                first[static_cast<size_t>(i * 3)]));
      }
      ASSERT_TRUE(target.CloseSF());
      ASSERT_TRUE(target.BeginSightingAdds(way == 2 ? c.batch : 0));
      if (way == 0) {
        for (const auto& record : batch) {
          int32_t ref = 0;
          ASSERT_TRUE(target.AddOpenSightingRecord(record, ref));
          one_refs.push_back(ref);
        }
      } else {
        ASSERT_TRUE(target.AddOpenSightingRecords(batch, way == 1 ? block_refs : counted_refs));
      }
      ASSERT_TRUE(target.CloseSF());
      if (way > 0) {
        SightingFile one(ui, names[0]);
        EXPECT_EQ(Contents(target), Contents(one));
      }
    }
    ++run;
    EXPECT_EQ(block_refs, one_refs);
    EXPECT_EQ(counted_refs, one_refs);
    EXPECT_EQ(bytes_of(names[1] + ".DAT"), bytes_of(names[0] + ".DAT"));
    EXPECT_EQ(bytes_of(names[2] + ".DAT"), bytes_of(names[0] + ".DAT"));
  }
  EXPECT_TRUE(ui.shown.empty());
}

// A block whose keys fail part way keeps the records before the failing one
// and takes the rest of the block out again.
TEST_F(SightingFileTest, ABlockAddThatFailsKeepsOnlyTheRecordsItReported) {
  ASSERT_TRUE(file.BeginSightingAdds());
  std::vector<SightingRecType> batch;
  for (int i = 0; i < 10; ++i) batch.push_back(Sighting(3 + i, 4, 760101 + i));
  FailingCalls failing;
  failing.fail_at = {3 * 4 + 2};  // the place key of the fifth record
  file.SetEngineCalls(&failing);
  std::vector<int32_t> refs;
  EXPECT_FALSE(file.AddOpenSightingRecords(batch, refs));
  file.SetEngineCalls(nullptr);
  EXPECT_EQ(refs, (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(ui.Texts("mess"), (std::vector<std::string>{"Disk full -- can't add record."}));
  ASSERT_TRUE(file.CloseSF());
  EXPECT_EQ(Counts(), (std::array<int32_t, 4>{4, 4, 4, 4}));
  // The slots taken out are handed out again in their order.
  ASSERT_TRUE(file.BeginSightingAdds());
  int32_t ref = 0;
  ASSERT_TRUE(file.AddOpenSightingRecord(Sighting(1, 1, 760101), ref));
  EXPECT_EQ(ref, 5);
}

TEST_F(SightingFileTest, AFailedKeptOpenAddLeavesTheOthersAndTheFileOpen) {
  ASSERT_TRUE(file.BeginSightingAdds());
  int32_t ref = 0;
  ASSERT_TRUE(file.AddOpenSightingRecord(Sighting(3, 4, 760101), ref));
  FailingCalls failing;
  failing.fail_at = {3};  // the place key of the next record
  file.SetEngineCalls(&failing);
  EXPECT_FALSE(file.AddOpenSightingRecord(Sighting(5, 6, 760102), ref));
  EXPECT_EQ(ui.Texts("mess"), (std::vector<std::string>{"Disk full -- can't add record."}));
  EXPECT_TRUE(file.IsOpen());
  file.SetEngineCalls(nullptr);
  ASSERT_TRUE(file.AddOpenSightingRecord(Sighting(7, 8, 760103), ref));
  ASSERT_TRUE(file.CloseSF());
  EXPECT_EQ(Counts(), (std::array<int32_t, 4>{2, 2, 2, 2}));
}

TEST_F(SightingFileTest, KeptOpenAddsCannotBeginOnAMissingFile) {
  SightingFile missing(ui, (dir / "NOWHERE").string());
  EXPECT_FALSE(missing.BeginSightingAdds());
  EXPECT_FALSE(missing.IsOpen());
  ASSERT_EQ(ui.Texts("mess").size(), 2u);
  EXPECT_EQ(ui.Texts("mess")[0].substr(0, 27), "Failed OpenSF - Add record ");
  EXPECT_EQ(ui.Texts("mess")[1], "Sighting cancelled");
}

// The rebuild's key callback, as the engine calls it.
void BuildKeyOfBytes(std::span<uint8_t> rec, int16_t key_nr, engine::IsamKeyStr& key) {
  std::string text;
  BuildSightingKey(UnpackSighting(rec.data()), key_nr, text);
  key = text;
}

// A bulk add killed half-way: every record it had been told was stored is
// there after the rebuild the next opening asks for.
TEST_F(SightingFileTest, AKilledKeptOpenRunLeavesTheFileToBeRebuilt) {
  int32_t ref = 0;
  ASSERT_TRUE(file.AddSightingRecord(Sighting(1, 1, 750101), ref));
  for (int target : {1, 40, 250}) {
    SCOPED_TRACE(target);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      if (!file.BeginSightingAdds()) _exit(2);
      for (int16_t species = 1000;; ++species) {
        if (!file.AddOpenSightingRecord(Sighting(species, 2, 760101), ref)) _exit(3);
        if (::write(fds[1], &species, sizeof species) != sizeof species) _exit(4);
      }
    }
    ::close(fds[1]);
    std::set<int16_t> reported;
    int16_t species = 0;
    while (static_cast<int>(reported.size()) < target &&
           ::read(fds[0], &species, sizeof species) == sizeof species) {
      reported.insert(species);
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the adding child ended by itself";
    while (::read(fds[0], &species, sizeof species) == sizeof species) reported.insert(species);
    ::close(fds[0]);

    EXPECT_FALSE(file.OpenSF());
    EXPECT_EQ(engine::IsamError, 10010);
    engine::RebuildIsamFile(file.SightFileName(), static_cast<int>(kSightingRecSize), 3,
                            SightKeyDescr(), BuildKeyOfBytes);
    ASSERT_TRUE(engine::IsamOK) << engine::IsamError;
    std::multiset<int16_t> stored;
    for (const auto& [key_nr, ref_nr, key, record] : Contents(file)) {
      if (key_nr == kSpeciesKey) stored.insert(record.species);
    }
    EXPECT_EQ(stored.count(1), 1u);
    for (int16_t added : reported) EXPECT_EQ(stored.count(added), 1u) << added;
    // At most the add under way when the child died comes on top.
    EXPECT_LE(stored.size(), reported.size() + 2);
    // Start the next round from the first record alone.
    ASSERT_TRUE(file.CreateSightingFile());
    ASSERT_TRUE(file.AddSightingRecord(Sighting(1, 1, 750101), ref));
  }
}

}  // namespace
}  // namespace quillo
