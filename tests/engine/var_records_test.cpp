/*
 * Tests variable-length records stored as chains of fixed 512-byte sections in one data file with
 * a single index. The fixture creates and opens FNOTES and makes its section buffer. Add and Get
 * wrap the engine calls with status checks, and Reopen closes and reopens the file so that what
 * was written is read back from disk. The tests cover section counts at length boundaries, limited
 * reads, shrinking and growing rewrites, zero-filling of unused section bytes, and damaged chains.
 */
#include "engine/var_records.h"

#include "tests/engine/engine_fixture.h"
#include "tests/engine/tree_checker.h"

namespace quillo::engine::test {
namespace {

// Passed to CreateOpen and also used as the byte stride of sections in the raw file, where section
// nr starts at nr * kSection.
constexpr int kSection = 512;

class VarRecords : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    f_ = CreateOpen(kSection, {{5, false}}, "FNOTES");
    // A fatal assertion in SetUp skips the test body, so no test runs without the buffer.
    ASSERT_TRUE(CreateVarRecBuffer(f_));
  }
  void TearDown() override {
    // Closes only a file that is still open.
    if (f_ != IsamFile::Nil) CloseIsamFile(f_);
    EngineTest::TearDown();
  }
  // A record of len bytes: the 32-bit 0 every record begins with, then a pattern.
  static std::vector<uint8_t> Note(size_t len, uint8_t seed) {
    std::vector<uint8_t> bytes(len);
    for (size_t i = 0; i < len; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
    // For example, Note(6, 1) gives 0, 0, 0, 0, 29, 36; a shorter note is all zeros.
    for (size_t i = 0; i < std::min<size_t>(4, len); ++i) bytes[i] = 0;
    return bytes;
  }
  int32_t Add(std::vector<uint8_t> note) {
    int32_t ref = 0;
    AddVarRec(f_, ref, note);
    EXPECT_ISAM_OK();
    return ref;
  }
  std::vector<uint8_t> Get(int32_t ref) {
    // Read into a buffer of the largest record length, then trimmed to the length the engine
    // reports.
    std::vector<uint8_t> buf(kMaxVarRecLen);
    uint16_t len = 0;
    GetVarRec(f_, ref, buf, len);
    EXPECT_ISAM_OK();
    buf.resize(len);
    return buf;
  }
  void Reopen() {
    CloseIsamFile(f_);
    // A fatal assertion here returns only from Reopen; the test continues after it.
    ASSERT_ISAM_OK();
    OpenIsamFile(f_, Name("FNOTES"), false);
    ASSERT_ISAM_OK();
  }
  IsamFile f_ = IsamFile::Nil;
};

TEST_F(VarRecords, SectionCountsAtTheBoundaries) {
  struct Case {
    size_t len;
    int32_t sections;
  } cases[] = {{1, 1}, {506, 1}, {507, 2}, {1011, 2}, {1012, 3}, {7508, 15}};
  int32_t used = 0;
  for (const Case& c : cases) {
    const auto note = Note(c.len, static_cast<uint8_t>(c.len));
    const int32_t ref = Add(note);
    // The rise in UsedRecs is the number of sections this record took.
    EXPECT_EQ(UsedRecs(f_) - used, c.sections) << c.len;
    used = UsedRecs(f_);
    EXPECT_EQ(Get(ref), note) << c.len;
  }
  // A record is found by its first section; the chain was written tail first.
  EXPECT_EQ(MaxSections(kSection), 130);
}

TEST_F(VarRecords, PartialReadStopsAtTheLimit) {
  const auto note = Note(3000, 9);
  const int32_t ref = Add(note);
  // Filled with 0xEE so any byte written past the limit would show.
  std::vector<uint8_t> buf(3000, 0xEE);
  // On input, len is the most bytes to read; on output, the number read.
  uint16_t len = 600;
  GetVarRecPart(f_, ref, buf, len);
  EXPECT_ISAM_OK();
  EXPECT_EQ(len, 600);
  EXPECT_TRUE(std::equal(note.begin(), note.begin() + 600, buf.begin()));
  EXPECT_EQ(buf[600], 0xEE);
  // The caller's buffer is a limit too.
  std::vector<uint8_t> small(100);
  // len still holds 600 from the previous read, yet only 100 bytes come back, because the buffer
  // size caps the read too.
  GetVarRec(f_, ref, small, len);
  EXPECT_ISAM_OK();
  EXPECT_EQ(len, 100);
}

TEST_F(VarRecords, RewriteKeepsTheFirstSectionAndFreesTheRest) {
  // 1500 bytes take three sections (506 + 505 < 1500 ≤ 506 + 2 × 505). Together with the 40-byte
  // note this makes 4 used sections.
  const int32_t ref = Add(Note(1500, 1));  // three sections
  AddKey(f_, 1, ref, "00001");
  const int32_t other = Add(Note(40, 2));
  EXPECT_EQ(UsedRecs(f_), 4);
  auto short_note = Note(100, 3);
  PutVarRec(f_, ref, short_note);
  ASSERT_ISAM_OK();
  EXPECT_EQ(UsedRecs(f_), 2);
  EXPECT_EQ(Get(ref), Note(100, 3));
  EXPECT_EQ(Get(other), Note(40, 2));
  int32_t found = 0;
  FindKey(f_, 1, found, "00001");
  // The key still finds ref because the rewrite kept the record's first section.
  EXPECT_EQ(found, ref);
  // And longer again, reusing the freed sections.
  auto long_note = Note(2000, 4);
  PutVarRec(f_, ref, long_note);
  ASSERT_ISAM_OK();
  // 2000 bytes need four sections (506 + 3 × 505 = 2021). The two freed sections are reused, so
  // only one is appended to the file.
  EXPECT_EQ(FileLen(f_), 6);
  Reopen();
  EXPECT_EQ(Get(ref), Note(2000, 4));
  DeleteVarRec(f_, ref);
  EXPECT_ISAM_OK();
  EXPECT_EQ(UsedRecs(f_), 1);
  DeleteVarRec(f_, ref);
  // A second delete of the same ref is refused, and so is rewriting it below, leaving the count at
  // 1.
  EXPECT_ISAM_ERROR(kErrRecordOutOfRange);
  auto other_note = Note(10, 5);
  PutVarRec(f_, ref, other_note);
  EXPECT_ISAM_ERROR(kErrRecordOutOfRange);
  EXPECT_EQ(UsedRecs(f_), 1);
}

TEST_F(VarRecords, NoStaleBytesReachTheDisk) {
  // The 0xAA bytes are deleted again, so only their stale copies remain for the next record to
  // reuse.
  Add(std::vector<uint8_t>(1200, 0xAA));  // fills the section buffer
  DeleteVarRec(f_, 1);
  const int32_t ref = Add(Note(507, 6));  // its second section holds one byte
  Reopen();
  const auto file = ReadWholeFile(File("FNOTES.DAT"));
  for (int32_t nr = 1; nr < FileLen(f_); ++nr) {
    const uint8_t* section = file.data() + nr * kSection;
    if (section[0] != 1) continue;  // not a continuation section
    // In this layout, byte 0 set to 1 marks a continuation section, and the 16-bit little-endian
    // count of bytes it holds sits 6 bytes before the section's end.
    const uint16_t held = static_cast<uint16_t>(section[kSection - 6] | section[kSection - 5] << 8);
    if (held != 1) continue;
    // With one byte held in byte 1, every byte from 2 up to the count field must be zero, not 0xAA
    // left over from the deleted record.
    for (int i = 2; i < kSection - 6; ++i) ASSERT_EQ(section[i], 0) << "byte " << i;
  }
  EXPECT_EQ(Get(ref), Note(507, 6));
}

TEST_F(VarRecords, DamagedChainsGiveAnErrorNotAHang) {
  // 1200 bytes take three sections. Record 1 is the tail, and every patch below hits its count at
  // kSection - 6 or its link at kSection - 4.
  const int32_t ref = Add(Note(1200, 7));  // written tail first: 3 -> 2 -> 1
  ASSERT_EQ(ref, 3);
  Reopen();
  struct Case {
    const char* what;
    size_t offset;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"chain looping back", 1 * kSection + kSection - 4, Le32(2)},
      {"chain to itself", 1 * kSection + kSection - 4, Le32(1)},
      {"count above a section", 1 * kSection + kSection - 6, {0xFA, 0x01}},
      {"chain past the file", 1 * kSection + kSection - 4, Le32(77)},
      {"chain to a record that is no continuation", 1 * kSection + kSection - 4, Le32(3)},
  };
  // Each case starts again from this untouched copy, so the patches do not pile up.
  const auto original = ReadWholeFile(File("FNOTES.DAT"));
  for (const Case& c : cases) {
    CloseIsamFile(f_);
    WriteWholeFile(File("FNOTES.DAT"), original);
    PatchFile(File("FNOTES.DAT"), c.offset, c.bytes);
    OpenIsamFile(f_, Name("FNOTES"), false);
    ASSERT_ISAM_OK();
    std::vector<uint8_t> buf(kMaxVarRecLen);
    uint16_t len = 0;
    GetVarRec(f_, ref, buf, len);
    EXPECT_FALSE(IsamOK) << c.what;
    EXPECT_EQ(IsamError, kErrBadSectionChain) << c.what;
    // Freeing stops at the damage and leaves a sound free chain.
    DeleteVarRec(f_, ref);
    EXPECT_EQ(CheckDataChain(f_), "") << c.what;
  }
}

}  // namespace
}  // namespace quillo::engine::test
