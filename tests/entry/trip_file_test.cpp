// The trip file: its byte layout, reading whole and damaged files, and
// rewrites that keep the previous contents and change nothing when they fail.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/io/safe_replace.h"
#include "core/text/bytes.h"
#include "tests/entry/trip_fixture.h"

namespace quillo {
namespace {

using test::MakeTrip;

// Reads a file whole for byte comparisons; a failed read fails the test, and whatever
// ReadWholeFile left in the string is returned.
std::string FileBytes(const std::filesystem::path& file) {
  std::string bytes;
  EXPECT_TRUE(ReadWholeFile(file, bytes));
  return bytes;
}

// Refuses every rename with EACCES, so a rewrite that must rename a file fails at that step.
class FailingRename : public ReplaceFileCalls {
 public:
  int Rename(const std::filesystem::path&, const std::filesystem::path&) const override {
    errno = EACCES;
    return -1;
  }
};

// The offsets follow from the field widths. The place name's length byte and 30 characters end at
// 33, and the two 4-byte date codes fill 33 to 40. The two date records take 48 bytes each, up to
// 137. The key word's length byte and 18 characters end at 160, where the 48-character description
// starts.
TEST(TripFile, FieldsSitAtTheirOffsets) {
  TripRecType trip =
      MakeTrip(-2, "Central Park", 2005, 3, 5, 2005, 3, 7, "hawks", "Spring walk", 42);
  uint8_t bytes[kTripRecSize];
  PackTrip(trip, bytes);
  EXPECT_EQ(GetI16(bytes + 0), -2);
  EXPECT_EQ(GetShortString(bytes + 2, 30), "Central Park");
  EXPECT_EQ(GetI32(bytes + 33), trip.start_date);
  EXPECT_EQ(GetI32(bytes + 37), trip.end_date);
  // A packed date record carries a two-digit year text, "05" for 2005.
  EXPECT_EQ(UnpackDateRec(bytes + 41).year2_text, "05");
  EXPECT_EQ(UnpackDateRec(bytes + 89).date_code, trip.end_date);
  EXPECT_EQ(GetI16(bytes + 137), 0);  // reserved
  EXPECT_EQ(GetI16(bytes + 139), 42);
  EXPECT_EQ(GetShortString(bytes + 141, 18), "hawks");
  EXPECT_EQ(GetShortString(bytes + 160, 48), "Spring walk");

  // Unpacking the packed bytes must give back every field that was set.
  TripRecType back = UnpackTrip(bytes);
  EXPECT_EQ(back.place_number, -2);
  EXPECT_EQ(back.place_name, "Central Park");
  EXPECT_EQ(back.start_rec, trip.start_rec);
  EXPECT_EQ(back.end_rec, trip.end_rec);
  EXPECT_EQ(back.note_number, 42);
  EXPECT_EQ(back.key_word, "hawks");
  EXPECT_EQ(back.description, "Spring walk");
}

TEST(TripFile, UnchangedTripsAreWrittenBackByteForByte) {
  uint8_t bytes[kTripRecSize];
  // The i * 7 + 3 pattern gives every byte a varied value, so the memcmp below catches any byte
  // that a pack does not carry over from the unpacked record.
  for (size_t i = 0; i < kTripRecSize; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  // Valid length bytes, with old leftovers in the unused room behind them.
  bytes[2] = 4;
  // A 2-character key word and a 5-character description, each shorter than its room.
  bytes[141] = 2;
  bytes[160] = 5;
  // Both date fields get packed records built by MakeDateRec in place of pattern bytes.
  for (size_t at : {41u, 89u}) {
    DateRecType rec = MakeDateRec(1999, 12, 31);
    PackDateRec(rec, bytes + at);
  }
  TripRecType trip = UnpackTrip(bytes);
  uint8_t again[kTripRecSize];
  PackTrip(trip, again);
  // Nothing changed, so every byte comes back, the leftovers behind each string included.
  EXPECT_EQ(0, std::memcmp(bytes, again, kTripRecSize));

  trip.description = "New";
  PackTrip(trip, again);
  EXPECT_EQ(GetShortString(again + 160, 48), "New");
  EXPECT_EQ(again[137], bytes[137]);  // the reserved field is carried over
  // The description's characters start at 161, and "New" fills three of them, so the slot ten
  // places in lies in the room that was cleared.
  EXPECT_EQ(again[161 + 10], 0);      // a changed string's room is cleared
}

// The three cases are a missing file, a file of whole records, and a file with a partial record
// after them.
TEST(TripFile, MissingLoadedAndDamagedFiles) {
  test::TripData data;
  EXPECT_EQ(ReadTripFile(data.dir.path()).state, TripFileState::kMissing);

  data.WriteTrips({MakeTrip(1, "Central Park", 2001, 1, 2, 2001, 1, 3, "", "A"),
                   MakeTrip(0, "[None]", 2002, 1, 2, 2002, 1, 3, "", "B")});
  TripFileContents read = ReadTripFile(data.dir.path());
  EXPECT_EQ(read.state, TripFileState::kLoaded);
  ASSERT_EQ(read.trips.size(), 2u);
  EXPECT_EQ(read.trips[1].description, "B");

  // Three extra bytes leave the size off a whole number of records.
  std::ofstream(TripFilePath(data.dir.path()), std::ios::app | std::ios::binary) << "xyz";
  read = ReadTripFile(data.dir.path());
  EXPECT_EQ(read.state, TripFileState::kUnusable);
  EXPECT_EQ(read.trips.size(), 2u);  // the whole records are still there to show
  EXPECT_NE(read.error.find("TRIPS.QLO"), std::string::npos);
  // Two records plus the three bytes give 421, so each record is 209 bytes.
  EXPECT_NE(read.error.find("421 bytes"), std::string::npos);
}

TEST(TripFile, RewritesKeepThePreviousContents) {
  test::TripData data;
  const auto dir = data.dir.path();
  data.WriteTrips({MakeTrip(0, "[None]", 2001, 1, 2, 2001, 1, 3, "", "First")});
  // The first write finds no earlier file, so there is no backup.
  EXPECT_FALSE(std::filesystem::exists(TripBackupPath(dir)));  // nothing to keep yet
  const std::string first = FileBytes(TripFilePath(dir));

  data.WriteTrips({MakeTrip(0, "[None]", 2001, 1, 2, 2001, 1, 3, "", "First"),
                   MakeTrip(0, "[None]", 2003, 1, 2, 2003, 1, 3, "", "Second")});
  EXPECT_EQ(FileBytes(TripBackupPath(dir)), first);
  EXPECT_EQ(data.FileDescriptions(), (std::vector<std::string>{"First", "Second"}));

  // The last trip gone: the file goes, its contents stay as the backup.
  const std::string second = FileBytes(TripFilePath(dir));
  // Writing an empty list deletes the trip file rather than leaving it empty.
  data.WriteTrips({});
  EXPECT_FALSE(std::filesystem::exists(TripFilePath(dir)));
  EXPECT_EQ(FileBytes(TripBackupPath(dir)), second);
}

TEST(TripFile, AFailedRewriteChangesNothing) {
  test::TripData data;
  const auto dir = data.dir.path();
  data.WriteTrips({MakeTrip(0, "[None]", 2001, 1, 2, 2001, 1, 3, "", "Kept")});
  const std::string before = FileBytes(TripFilePath(dir));
  FailingRename failing;
  std::string error;
  // Even the empty list, which otherwise deletes the file, fails when the rename is refused, and
  // the error names the trip file.
  EXPECT_FALSE(WriteTripFile(dir, {}, &error, {}, &failing));
  EXPECT_NE(error.find("TRIPS.QLO"), std::string::npos);
  EXPECT_FALSE(WriteTripFile(dir, {MakeTrip(0, "[None]", 2001, 1, 2, 2001, 1, 3, "", "New")},
                             &error, {}, &failing));
  // Neither failed write touched the trip file.
  EXPECT_EQ(FileBytes(TripFilePath(dir)), before);
  // Only the trip file is left afterwards: no temporary file and no backup.
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename(), "TRIPS.QLO");  // no temporary left behind
}

}  // namespace
}  // namespace quillo
