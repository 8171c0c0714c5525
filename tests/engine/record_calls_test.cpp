/*
 * Exercises the engine's calls on fixed-length records through the EngineTest fixture: single
 * adds, reads, rewrites and deletes, the header in record 0, the changed flag on disk, the free
 * chain of deleted records, and the block calls AddRecs and GetRecs. Each test creates a file of
 * 32-byte records, works on it and closes it. Some tests reopen the file, read its bytes directly,
 * or patch them between close and open. Failures show in the globals IsamOK and IsamError, so each
 * check comes straight after the call it tests.
 */
#include "tests/engine/engine_fixture.h"
#include "tests/engine/tree_checker.h"

namespace quillo::engine::test {
namespace {

// Record length for every file here; record 0 is the header, so record n starts at byte n * kLen,
// which the patch of record 1 at offset kLen relies on.
constexpr int kLen = 32;

class RecordCalls : public EngineTest {
 protected:
  // Returns the number the engine gave the new record; a failed add is recorded by the expectation
  // but the number is still returned.
  int32_t Add(IsamFile f, int32_t value) {
    TestRecord rec(kLen, value);
    int32_t ref = 0;
    AddRec(f, ref, rec.data());
    EXPECT_ISAM_OK();
    return ref;
  }
  int32_t Get(IsamFile f, int32_t ref) {
    TestRecord rec(kLen);
    GetRec(f, ref, rec.data());
    EXPECT_ISAM_OK();
    return rec.Value();
  }
  // Reads the whole data file and returns its byte 20, so the test sees the flag as written on
  // disk and not as held in memory.
  uint8_t ChangedFlagOnDisk() { return ReadWholeFile(File("BIRDS.DAT")).at(20); }
};

TEST_F(RecordCalls, NumbersCountsAndReuseOfDeletedRecords) {
  IsamFile f = CreateOpen(kLen, {});
  EXPECT_EQ(Add(f, 10), 1);
  EXPECT_EQ(Add(f, 20), 2);
  EXPECT_EQ(Add(f, 30), 3);
  // FileLen counts the header record 0, so three records give 4, while UsedRecs counts only live
  // records.
  EXPECT_EQ(FileLen(f), 4);
  EXPECT_EQ(UsedRecs(f), 3);
  EXPECT_EQ(RecLen(f), kLen);

  // Deleted in this order, record 1 heads the free chain and links to 3, so the next adds take 1,
  // then 3, and only then append 4.
  DeleteRec(f, 3);
  DeleteRec(f, 1);
  EXPECT_ISAM_OK();
  EXPECT_EQ(UsedRecs(f), 1);
  EXPECT_EQ(CheckDataChain(f), "");
  EXPECT_EQ(Add(f, 11), 1);
  EXPECT_EQ(Add(f, 33), 3);
  EXPECT_EQ(Add(f, 44), 4);
  EXPECT_EQ(Get(f, 1), 11);
  EXPECT_EQ(Get(f, 2), 20);
  EXPECT_EQ(Get(f, 3), 33);
  CloseIsamFile(f);

  // Reopening shows that the count and record 4 were on disk after close.
  OpenIsamFile(f, Name(), false);
  EXPECT_EQ(UsedRecs(f), 4);
  EXPECT_EQ(Get(f, 4), 44);
  CloseIsamFile(f);
}

TEST_F(RecordCalls, RecordNumbersOutsideTheFileAreRefused) {
  IsamFile f = CreateOpen(kLen, {});
  Add(f, 1);
  Add(f, 2);
  DeleteRec(f, 2);
  TestRecord rec(kLen, 7);
  struct Case {
    const char* what;
    int32_t ref;
    bool put;
    int error;
  } cases[] = {
      {"delete 0", 0, false, kErrRecordOutOfRange},
      {"delete past last", 3, false, kErrRecordOutOfRange},
      {"delete a deleted record", 2, false, kErrRecordOutOfRange},
      {"put 0", 0, true, kErrPutRecordZero},
      {"put past last", 3, true, kErrRecordOutOfRange},
      {"put into a deleted record", 2, true, kErrRecordOutOfRange},
  };
  // Each refused call must leave IsamOK false with its own error; the chain check and count
  // afterwards show that no refused call changed the file.
  for (const Case& c : cases) {
    if (c.put) {
      PutRec(f, c.ref, rec.data());
    } else {
      DeleteRec(f, c.ref);
    }
    EXPECT_FALSE(IsamOK) << c.what;
    EXPECT_EQ(IsamError, c.error) << c.what;
  }
  EXPECT_EQ(CheckDataChain(f), "");
  EXPECT_EQ(UsedRecs(f), 1);
  PutRec(f, 1, rec.data());
  EXPECT_ISAM_OK();
  EXPECT_EQ(Get(f, 1), 7);

  TestRecord header(kLen);
  // Record 0 reads like any other record and yields the header: byte 12 holds the record length
  // and byte 20 the changed flag.
  GetRec(f, 0, header.data());
  EXPECT_ISAM_OK();
  // The header as last written: at create, with the changed flag since set.
  EXPECT_EQ(header.bytes[8], 0);
  EXPECT_EQ(header.bytes[12], kLen);
  EXPECT_EQ(header.bytes[20], 1);
  // The file holds records 0 to 2, so reading record 3 runs past its end and fails as a short
  // read, not as out of range.
  GetRec(f, 3, header.data());
  EXPECT_ISAM_ERROR(kErrShortRead);
  CloseIsamFile(f);
}

TEST_F(RecordCalls, BufferShorterThanTheRecordIsRefused) {
  IsamFile f = CreateOpen(kLen, {});
  int32_t ref = Add(f, 1);
  std::vector<uint8_t> small(kLen - 1, 0xAB);
  // A buffer one byte short is refused before anything is read into it, so the 0xAB fill stays;
  // the same check stops the add and the rewrite, and the count shows nothing was added.
  GetRec(f, ref, small);
  EXPECT_ISAM_ERROR(kErrDataHeaderMismatch);
  EXPECT_EQ(small, std::vector<uint8_t>(kLen - 1, 0xAB));
  AddRec(f, ref, small);
  EXPECT_ISAM_ERROR(kErrDataHeaderMismatch);
  PutRec(f, 1, small);
  EXPECT_ISAM_ERROR(kErrDataHeaderMismatch);
  EXPECT_EQ(UsedRecs(f), 1);
  // A buffer longer than the record is accepted.
  std::vector<uint8_t> large(kLen + 8, 0);
  GetRec(f, ref, large);
  EXPECT_ISAM_OK();
  CloseIsamFile(f);
}

TEST_F(RecordCalls, ChangedFlagIsOnDiskFromTheFirstChangeUntilClose) {
  IsamFile f = CreateOpen(kLen, {});
  // Clear right after create, set by the first add, and cleared again by close.
  EXPECT_EQ(ChangedFlagOnDisk(), 0);
  int32_t ref = Add(f, 1);
  EXPECT_EQ(ChangedFlagOnDisk(), 1);
  CloseIsamFile(f);
  EXPECT_EQ(ChangedFlagOnDisk(), 0);

  OpenIsamFile(f, Name(), false);
  TestRecord rec(kLen, 5);
  PutRec(f, ref, rec.data());
  EXPECT_ISAM_OK();
  EXPECT_EQ(ChangedFlagOnDisk(), 0);  // a rewrite in place changes no header
  // A delete changes the free chain, so it sets the flag again.
  DeleteRec(f, ref);
  EXPECT_EQ(ChangedFlagOnDisk(), 1);
  CloseIsamFile(f);
  EXPECT_EQ(ChangedFlagOnDisk(), 0);
}

TEST_F(RecordCalls, DamagedFreeChainGivesBrokenChain) {
  struct Case {
    const char* what;
    int32_t first_free;  // written into the header
    int32_t link_of_1;   // written into record 1
  } cases[] = {
      {"head past the last record", 9, 0},
      {"head holds a live record", 1, 0},
      {"link to itself", 1, 1},
      {"link past the last record", 1, 7},
  };
  for (const Case& c : cases) {
    IsamFile f = CreateOpen(kLen, {});
    Add(f, 1);
    Add(f, 2);
    CloseIsamFile(f);
    // With the file closed, offset 0 takes the chain head, offset 4 the value 1, and record 1's
    // first four bytes the link; open still succeeds, and the damage shows only when the next add
    // follows the chain.
    PatchFile(File("BIRDS.DAT"), 0, Le32(c.first_free));
    PatchFile(File("BIRDS.DAT"), 4, Le32(1));
    PatchFile(File("BIRDS.DAT"), kLen, Le32(c.link_of_1));
    OpenIsamFile(f, Name(), false);
    ASSERT_ISAM_OK();
    TestRecord rec(kLen);
    int32_t ref = 0;
    AddRec(f, ref, rec.data());
    EXPECT_FALSE(IsamOK) << c.what;
    EXPECT_EQ(IsamError, kErrBrokenChain) << c.what;
    CloseIsamFile(f);
  }
}

// A block of adds leaves the same data file, byte for byte, as the same
// records added one by one: deleted slots first (in the chain's order), then
// the rest appended, whatever the block's size against the file and its chain.
TEST_F(RecordCalls, BlockAddsMatchSingleAddsByteForByte) {
  struct Case {
    int before;   // records in the file first
    int deleted;  // of them deleted (every third from the start)
    int block;    // records in the block
  };
  // Example: with 10 records and 1, 4 and 7 deleted, the chain runs 7, 4, 1, so a block of 2 takes
  // 7 and 4, a block of 3 takes all three, and a block of 4 also appends 11.
  const Case cases[] = {{0, 0, 1},      {0, 0, 590},     {5, 0, 3},      {10, 3, 2},
                        {10, 3, 3},     {10, 3, 4},      {30, 10, 600},  {300, 100, 1},
                        {300, 100, 99}, {300, 100, 100}, {300, 100, 101}};
  for (const Case& c : cases) {
    SCOPED_TRACE("before " + std::to_string(c.before) + ", deleted " + std::to_string(c.deleted) +
                 ", block " + std::to_string(c.block));
    std::vector<int32_t> single_refs, block_refs(static_cast<size_t>(c.block));
    for (const char* base : {"ONE", "BLOCK"}) {
      // Both files sit in the fixture's folder under different base names, so the two data files
      // can be compared after close.
      IsamFile f = CreateOpen(kLen, {}, base);
      for (int i = 1; i <= c.before; ++i) Add(f, i);
      // Deletes records 1, 4, 7 and so on; the last one deleted heads the free chain.
      for (int i = 0, nr = 1; i < c.deleted; ++i, nr += 3) DeleteRec(f, nr);
      ASSERT_ISAM_OK();
      if (std::string(base) == "ONE") {
        for (int i = 0; i < c.block; ++i) single_refs.push_back(Add(f, 1000 + i));
      } else {
        std::vector<uint8_t> records;
        for (int i = 0; i < c.block; ++i) {
          TestRecord rec(kLen, 1000 + i);
          records.insert(records.end(), rec.bytes.begin(), rec.bytes.end());
        }
        EXPECT_EQ(AddRecs(f, records, block_refs), c.block);
        EXPECT_ISAM_OK();
        EXPECT_EQ(CheckDataChain(f), "");
      }
      CloseIsamFile(f);
      ASSERT_ISAM_OK();
    }
    EXPECT_EQ(block_refs, single_refs);
    EXPECT_EQ(ReadWholeFile(File("BLOCK.DAT")), ReadWholeFile(File("ONE.DAT")));
  }
}

TEST_F(RecordCalls, BlockAddRefusesAPartRecordAndTooFewNumbers) {
  IsamFile f = CreateOpen(kLen, {});
  // A block one byte past three whole records is refused, and so is a number array with room for
  // only two of three records; neither refused call adds anything.
  std::vector<uint8_t> records(kLen * 3 + 1);
  std::vector<int32_t> refs(3);
  EXPECT_EQ(AddRecs(f, records, refs), 0);
  EXPECT_EQ(IsamError, kErrDataHeaderMismatch);
  records.resize(kLen * 3);
  refs.resize(2);
  EXPECT_EQ(AddRecs(f, records, refs), 0);
  EXPECT_EQ(IsamError, kErrDataHeaderMismatch);
  EXPECT_EQ(UsedRecs(f), 0);
  refs.resize(3);
  EXPECT_EQ(AddRecs(f, records, refs), 3);
  EXPECT_EQ(refs, (std::vector<int32_t>{1, 2, 3}));
  CloseIsamFile(f);
}

// A block read gives what record-by-record reads give, deleted records as
// they lie, and stops at the last record.
TEST_F(RecordCalls, BlockReadMatchesSingleReads) {
  IsamFile f = CreateOpen(kLen, {});
  // Records 1 to 7 hold values 10 to 70; deleting 3 and then 6 makes record 6 the chain head.
  for (int32_t v = 1; v <= 7; ++v) Add(f, v * 10);
  DeleteRec(f, 3);
  DeleteRec(f, 6);
  ASSERT_ISAM_OK();
  std::vector<uint8_t> expected;
  for (int32_t ref = 1; ref <= 7; ++ref) {
    TestRecord rec(kLen);
    GetRec(f, ref, rec.data());
    ASSERT_ISAM_OK();
    expected.insert(expected.end(), rec.bytes.begin(), rec.bytes.end());
  }
  struct Case {
    int32_t first, room, count;
  };
  // Each case gives the first record, the room in records and the count expected back; room for 20
  // from record 1 still yields 7, because reading stops at the last record.
  for (const Case& c :
       {Case{1, 7, 7}, Case{1, 20, 7}, Case{2, 3, 3}, Case{6, 4, 2}, Case{7, 1, 1}}) {
    SCOPED_TRACE(c.first);
    std::vector<uint8_t> block(static_cast<size_t>(kLen * c.room), 0xEE);
    EXPECT_EQ(GetRecs(f, c.first, block), c.count);
    EXPECT_ISAM_OK();
    // The single-read bytes begin with record 1, so record first starts at (first - 1) * kLen.
    const auto from = expected.begin() + (c.first - 1) * kLen;
    EXPECT_TRUE(std::equal(from, from + c.count * kLen, block.begin()));
  }
  // Record 6 was deleted last: it heads the chain and links to record 3.
  std::vector<uint8_t> block(kLen * 2);
  ASSERT_EQ(GetRecs(f, 5, block), 2);
  EXPECT_EQ(ValueOf(block), 50);
  int32_t link = 0;
  // A deleted record's first four bytes hold its link on the free chain.
  std::memcpy(&link, block.data() + kLen, 4);
  EXPECT_EQ(link, 3);
  CloseIsamFile(f);
}

TEST_F(RecordCalls, BlockReadRefusesAPartRecordAndNumbersOutOfRange) {
  IsamFile f = CreateOpen(kLen, {});
  Add(f, 10);
  Add(f, 20);
  std::vector<uint8_t> block(kLen * 2 + 1);
  EXPECT_EQ(GetRecs(f, 1, block), 0);
  EXPECT_EQ(IsamError, kErrDataHeaderMismatch);
  block.resize(kLen * 2);
  // 0 and -1 lie below the first data record, and 3 lies past the last one, which is 2.
  for (int32_t first : {0, -1, 3}) {
    EXPECT_EQ(GetRecs(f, first, block), 0);
    EXPECT_EQ(IsamError, kErrRecordOutOfRange);
  }
  // From record 2 with room for two, only one record remains, so the count is 1.
  EXPECT_EQ(GetRecs(f, 2, block), 1);
  EXPECT_ISAM_OK();
  CloseIsamFile(f);
}

}  // namespace
}  // namespace quillo::engine::test
