// Counters read from a damaged header or companion log: refused with an error
// number before they are used as record or page numbers, never wrapped round.
// (Each case was first found by fuzzing.)
#include <filesystem>
#include <limits>

#include "tests/engine/engine_fixture.h"

namespace quillo::engine::test {
namespace {

// Every file here uses 24-byte records; the resize in the record-number test multiplies this
// length by kLargest.
constexpr int kLen = 24;
constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();
constexpr int32_t kSmallest = std::numeric_limits<int32_t>::min();

// Writes the low byte first, then the high byte; each cast keeps only the low 8 bits. For example,
// 1000 becomes {0xE8, 0x03}.
std::vector<uint8_t> Le16(int v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
}

void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) {
  to.insert(to.end(), bytes.begin(), bytes.end());
}

class DamagedCounters : public EngineTest {
 protected:
  // Three records under one index of key length 5.
  void MakeFile() {
    IsamFile f = CreateOpen(kLen, {{5, false}});
    for (int i = 1; i <= 3; ++i) {
      TestRecord rec(kLen, i);
      int32_t ref = 0;
      // AddRec fills ref with the new record's number. AddKey then links the five-character key
      // "0000i" to that number.
      AddRec(f, ref, rec.data());
      AddKey(f, 1, ref, "0000" + std::to_string(i));
    }
    CloseIsamFile(f);
    ASSERT_ISAM_OK();
  }
  // Opens with a companion log of these records and an end record.
  void OpenWithLog(const std::vector<uint8_t>& records) {
    std::vector<uint8_t> log{0};
    Append(log, records);
    Append(log, Le16(2000));
    WriteWholeFile(File("BIRDS.DIA"), log);
    IsamFile f = IsamFile::Nil;
    OpenIsamFile(f, Name(), false);
    // Closes only on success, so the IsamOK and IsamError left by the open stay for the test to
    // check.
    if (IsamOK) CloseIsamFile(f);
  }
  // A header image of index 1 as the file holds it, with one field changed.
  std::vector<uint8_t> IndexHeaderImage(size_t offset, int32_t value) {
    std::vector<uint8_t> image = Le16(1000);
    Append(image, Le16(1));
    auto index = ReadWholeFile(File("BIRDS.IX"));
    // Copies the first 28 bytes of BIRDS.IX exactly as written, so the patched field is the only
    // thing that differs from a valid image. The offset must be at most 24 for the 4-byte field to
    // fit; offset 22 overwrites bytes 22 to 25.
    std::vector<uint8_t> header(index.begin(), index.begin() + 28);
    auto field = Le32(value);
    std::copy(field.begin(), field.end(), header.begin() + static_cast<std::ptrdiff_t>(offset));
    Append(image, header);
    Append(image, Le32(-2));
    return image;
  }
};

TEST_F(DamagedCounters, DataHeaderCountersOutOfRangeAreRefusedAtOpen) {
  struct Case {
    const char* what;
    size_t offset;
    int32_t value;
  } cases[] = {
      {"last record negative", 8, -1},
      {"last record the largest number", 8, kLargest},
      {"deleted count negative", 4, -1},
      {"deleted count the smallest number", 4, kSmallest},
      {"deleted count above the last record", 4, 4},
  };
  for (const Case& c : cases) {
    // Each case starts from a freshly made file, so only one header field is damaged at a time.
    ASSERT_NO_FATAL_FAILURE(MakeFile());
    PatchFile(File("BIRDS.DAT"), c.offset, Le32(c.value));
    IsamFile f = IsamFile::Nil;
    OpenIsamFile(f, Name(), false);
    EXPECT_FALSE(IsamOK) << c.what;
    EXPECT_EQ(IsamError, kErrBrokenChain) << c.what;
    EXPECT_EQ(f, IsamFile::Nil) << c.what;
  }
}

TEST_F(DamagedCounters, RecordNumbersRunOutWithoutWrappingRound) {
  ASSERT_NO_FATAL_FAILURE(MakeFile());
  // Leaves room for exactly one more record number before the counter would pass kLargest.
  PatchFile(File("BIRDS.DAT"), 8, Le32(kLargest - 1));
  // As long as the header says (sparse: the blocks are never written).
  std::filesystem::resize_file(File("BIRDS.DAT"), uint64_t{kLargest} * kLen);
  IsamFile f = IsamFile::Nil;
  OpenIsamFile(f, Name(), false);
  ASSERT_ISAM_OK();
  // The open accepts these counts. The add below must then fail with kErrShortWrite, and FileLen
  // must stay at kLargest instead of wrapping round to a negative count.
  EXPECT_EQ(FileLen(f), kLargest);
  EXPECT_EQ(UsedRecs(f), kLargest - 1);
  TestRecord rec(kLen);
  int32_t ref = 0;
  AddRec(f, ref, rec.data());
  EXPECT_ISAM_ERROR(kErrShortWrite);
  EXPECT_EQ(FileLen(f), kLargest);
  CloseIsamFile(f);
}

TEST_F(DamagedCounters, PageNumbersRunOutWithoutWrappingRound) {
  IsamFile f = CreateOpen(kLen, {{5, false}});
  CloseIsamFile(f);
  PatchFile(File("BIRDS.IX"), 8, Le32(kLargest));  // last page of index 1
  OpenIsamFile(f, Name(), false);
  ASSERT_ISAM_OK();
  // Adding the first key needs a page past kLargest, so the add must stop with kErrShortWrite.
  AddKey(f, 1, 1, "00001");
  EXPECT_ISAM_ERROR(kErrShortWrite);
  CloseIsamFile(f);
}

TEST_F(DamagedCounters, LogRecordsWithCountersOutOfRangeAreRefused) {
  // The last two fields of this image are kLargest and 0, which is what makes the replay refuse
  // it.
  std::vector<uint8_t> page_at_largest_number = Le16(1);  // a page image of one item
  Append(page_at_largest_number, Le16(1));
  Append(page_at_largest_number, Le16(0));
  Append(page_at_largest_number, std::vector<uint8_t>(5 + 9, 0));
  Append(page_at_largest_number, Le32(kLargest));
  Append(page_at_largest_number, Le32(0));

  std::vector<uint8_t> data_deleted_above_last = Le16(1000);
  Append(data_deleted_above_last, Le16(0));
  // The fields are in header order, as the first test patches them: head -1, deleted count 4 at
  // offset 4, last record 3 at offset 8.
  for (int32_t field : {-1, 4, 3, kLen, 1}) Append(data_deleted_above_last, Le32(field));
  Append(data_deleted_above_last, std::vector<uint8_t>(8, 0));
  Append(data_deleted_above_last, Le32(-2));

  struct Case {
    const char* what;
    std::vector<uint8_t> log;
  } cases[] = {
      {"page image at the largest page number", page_at_largest_number},
      {"data header with more deleted records than records", data_deleted_above_last},
      {"index header with a negative free count", {}},
      {"index header with a negative entry count", {}},
  };
  for (Case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(MakeFile());
    // These images are built only after MakeFile, because IndexHeaderImage reads the index file
    // that MakeFile has just written.
    if (c.log.empty()) {
      bool free_count = std::string(c.what).find("free") != std::string::npos;
      // Offset 4 damages the free count and offset 22 the entry count, both with -1.
      c.log = IndexHeaderImage(free_count ? 4 : 22, -1);
    }
    OpenWithLog(c.log);
    EXPECT_FALSE(IsamOK) << c.what;
    EXPECT_EQ(IsamError, kErrLogReplay) << c.what;
  }
}

}  // namespace
}  // namespace quillo::engine::test
