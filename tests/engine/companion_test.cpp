// Companion files (".DIA") found beside a record file at open.
#include "tests/engine/engine_fixture.h"

namespace quillo::engine::test {
namespace {

// SetUp creates the file and closes it properly, so in each test only the companion written
// afterwards decides how the open goes.
class Companion : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    IsamFile f = CreateOpen(24, {{5, false}});
    CloseIsamFile(f);
  }
  void WriteCompanion(const std::vector<uint8_t>& bytes) {
    WriteWholeFile(File("BIRDS.DIA"), bytes);
  }
  bool CompanionExists() { return std::filesystem::exists(File("BIRDS.DIA")); }
  // Little-endian, low byte first: 1000 gives E8 03.
  static std::vector<uint8_t> Le16(int v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  }
  // A header image of the data file: last record `last`, no free records.
  static std::vector<uint8_t> DataHeaderImage(int32_t last) {
    // Past the first four bytes the fields lie as in the data file's header: HeaderImageIsReplayed
    // reads the last record back at byte 8 and a zero at byte 20, and 24 is the record length
    // SetUp used.
    std::vector<uint8_t> log = Le16(1000);
    auto append = [&log](const std::vector<uint8_t>& b) {
      log.insert(log.end(), b.begin(), b.end());
    };
    // Bytes 2 and 3 name the file the image belongs to; LogsThatCannotBeReplayedAreKept sets byte
    // 2 to 7 to name an index that does not exist.
    append(Le16(0));
    append(Le32(-1));
    append(Le32(0));
    append(Le32(last));
    append(Le32(24));
    append(Le32(1));
    append(std::vector<uint8_t>(8, 0));
    append(Le32(-2));
    return log;
  }
};

TEST_F(Companion, FilesWithoutALogOpenAndAreRemoved) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"one byte", {0}},
      {"two bytes", {0, 1}},
      {"page image cut short", {0, 1, 0}},
      {"station table", {0, 0xD0, 0x07, 0}},
  };
  // None of these bytes holds a log, so each open must succeed and delete the companion before the
  // next case writes its own.
  for (const Case& c : cases) {
    WriteCompanion(c.bytes);
    IsamFile f = IsamFile::Nil;
    OpenIsamFile(f, Name(), false);
    EXPECT_TRUE(IsamOK) << c.what << " " << IsamError;
    EXPECT_FALSE(CompanionExists()) << c.what;
    CloseIsamFile(f);
  }
}

TEST_F(Companion, HeaderImageIsReplayed) {
  std::vector<uint8_t> log = {0};
  auto image = DataHeaderImage(5);
  log.insert(log.end(), image.begin(), image.end());
  auto end = Le16(2000);
  log.insert(log.end(), end.begin(), end.end());
  WriteCompanion(log);
  // Room for the five records the image names.
  auto data = ReadWholeFile(File("BIRDS.DAT"));
  data.resize(6 * 24, 0);
  WriteWholeFile(File("BIRDS.DAT"), data);
  IsamFile f = IsamFile::Nil;
  OpenIsamFile(f, Name(), false);
  ASSERT_ISAM_OK();
  EXPECT_FALSE(CompanionExists());
  auto header = ReadWholeFile(File("BIRDS.DAT"));
  EXPECT_EQ(header[8], 5);
  EXPECT_EQ(header[20], 0);
  EXPECT_EQ(FileLen(f), 6);
  CloseIsamFile(f);
}

TEST_F(Companion, LogsThatCannotBeReplayedAreKept) {
  std::vector<uint8_t> bad_key = {0};
  auto image = DataHeaderImage(0);
  image[2] = 7;  // index 7 does not exist
  bad_key.insert(bad_key.end(), image.begin(), image.end());
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool read_only;
    int error;
  } cases[] = {
      {"unknown record type", {0, 0xB8, 0x0B, 0, 0}, false, kErrLogReplay},
      {"header image of a missing index", bad_key, false, kErrLogReplay},
      {"page image of a missing index", {0, 1, 0, 9, 0, 0, 0}, false, kErrLogReplay},
      {"log on a read-only open", {0, 0xD0, 0x07, 0, 0, 0}, true, kErrLogOnReadOnly},
  };
  // Each open must fail with the case's own error and leave the companion on disk.
  for (const Case& c : cases) {
    WriteCompanion(c.bytes);
    IsamFile f = IsamFile::Nil;
    OpenIsamFile(f, Name(), c.read_only);
    EXPECT_FALSE(IsamOK) << c.what;
    EXPECT_EQ(IsamError, c.error) << c.what;
    EXPECT_TRUE(CompanionExists()) << c.what;
  }
}

}  // namespace
}  // namespace quillo::engine::test
