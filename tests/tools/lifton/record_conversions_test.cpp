/*
 * Checks the per-record conversions from the old formats. These are reading a quantity from the
 * front of a sighting comment, converting one 76-byte sighting record, and turning whole places
 * and trips files into the current layout. Converted places and trips are read back through the
 * current readers rather than checked by offsets. Input bytes come from the shared fixture or from
 * OldTrip here.
 */
#include "tools/lifton/record_conversions.h"

#include <gtest/gtest.h>

#include "core/files/place_types.h"
#include "core/files/places_file.h"
#include "entry/trip_file.h"
#include "tests/tools/lifton/old_set_fixture.h"

namespace quillo::lifton {
namespace {

using test::OldSighting;

struct QuantityCase {
  const char* comment;
  uint16_t quantity;
  const char* stripped;
  QuantityReading reading;
};

// The rule's own examples, and what taking the number out leaves.
TEST(QuantityRuleTest, ReadsTheLeadingNumberAndStripsExactlyWhatItRead) {
  // Commas may sit between digits ("5,6" reads 56), and a trailing comma is taken too. Six or more
  // digits is too long, while 0 or anything above 65535 is invalid. Any reading other than
  // kQuantity gives quantity 1 and leaves the comment whole, and so does a leading space.
  const QuantityCase cases[] = {
      {"12 Mallards", 12, " Mallards", QuantityReading::kQuantity},
      {"1,250 over the lake", 1250, " over the lake", QuantityReading::kQuantity},
      {"5,6", 56, "", QuantityReading::kQuantity},
      {"0 seen", 1, "0 seen", QuantityReading::kInvalid},
      {"123456 on the bridge", 1, "123456 on the bridge", QuantityReading::kTooLong},
      {"Pair", 1, "Pair", QuantityReading::kNoNumber},
      {"", 1, "", QuantityReading::kNoNumber},
      {"  12 Mallards", 1, "  12 Mallards", QuantityReading::kNoNumber},
      {"70000 ducks", 1, "70000 ducks", QuantityReading::kInvalid},
      {"65535 ducks", 65535, " ducks", QuantityReading::kQuantity},
      {"65,536", 1, "65,536", QuantityReading::kInvalid},
      {"3,", 3, "", QuantityReading::kQuantity},
      {"12345678901234 digits", 1, "12345678901234 digits", QuantityReading::kTooLong},
      {"007 agents", 7, " agents", QuantityReading::kQuantity},
  };
  for (const QuantityCase& c : cases) {
    SCOPED_TRACE(c.comment);
    EXPECT_EQ(ReadCommentQuantity(c.comment).quantity, c.quantity);
    EXPECT_EQ(ReadCommentQuantity(c.comment).reading, c.reading);
    // Stripping follows the same reading, so it removes exactly the characters that were counted,
    // comma included.
    EXPECT_EQ(StripLeadingNumber(c.comment), c.stripped);
  }
}

TEST(SightingConversionTest, CarriesEveryFieldAndAppliesTheOptions) {
  OldSighting old;
  old.species = 321;
  old.note = 77;
  old.date = 1050607;
  old.place = 452;
  old.nation = "CA";
  old.dir = 3;
  // The mask keeps only the three bytes an old record can hold.
  old.regions = 0x00C0FFEE & 0xFFFFFF;
  old.carried = 0x11223344;
  old.comment = "1,250 over the lake";
  old.link = 0;
  const std::string bytes = test::OldSightingBytes(old);
  const auto* in = reinterpret_cast<const uint8_t*>(bytes.data());

  struct Case {
    QuantityOptions options;
    uint16_t quantity;
    const char* comment;
  };
  // The first flag turns on reading the quantity. The second strips the number, but only when
  // reading is on: {false, true} keeps the comment whole.
  const Case cases[] = {{{false, false}, 1, "1,250 over the lake"},
                        {{false, true}, 1, "1,250 over the lake"},
                        {{true, false}, 1250, "1,250 over the lake"},
                        {{true, true}, 1250, " over the lake"}};
  for (const Case& c : cases) {
    const SightingRecType record = ConvertSightingRecord(in, c.options);
    EXPECT_EQ(record.link, 0);
    EXPECT_EQ(record.species, 321);
    EXPECT_EQ(record.note_number, 77);
    EXPECT_EQ(record.date, 1050607);
    EXPECT_EQ(record.place, 452);
    EXPECT_EQ(record.nation, "CA");
    EXPECT_EQ(record.dir, 3);
    EXPECT_EQ(record.regions, 0x00C0FFEEu & 0xFFFFFF);  // high byte 0
    // The old carried word passes unchanged into reserved.
    EXPECT_EQ(static_cast<uint32_t>(record.reserved), 0x11223344u);
    EXPECT_EQ(record.quantity, c.quantity);
    EXPECT_EQ(record.comment, c.comment);
  }
}

TEST(SightingConversionTest, ALongOldCommentIsCutAtItsField) {
  std::string bytes = test::OldSightingBytes({});
  // A length byte of 200 points past the 48-byte field. The expected comment stops at the field's
  // 48 characters, so the read stays inside the 76-byte record.
  bytes[27] = static_cast<char>(200);  // a damaged length byte
  std::memset(bytes.data() + 28, 'x', 48);
  const SightingRecType record =
      ConvertSightingRecord(reinterpret_cast<const uint8_t*>(bytes.data()), {});
  EXPECT_EQ(record.comment, std::string(48, 'x'));
}

TEST(PlacesConversionTest, ReadsBackThroughThePlacesReader) {
  // Slot 2350 holds number 2270 and is looked up as places[2350], so the reader indexes by slot,
  // not by number. An 18-character name fills its field exactly, and a negative value survives.
  const std::string old = test::Version5PlacesBytes({{1, {1, 123456, "Home Pond", 1351}},
                                                     {1351, {1351, -5, "Ohio", 1801}},
                                                     {2350, {2270, 0, "Exactly18Character", 0}}});
  std::string out, error;
  ASSERT_TRUE(ConvertPlacesBytes(old, out, error));
  ASSERT_EQ(out.size(), kPlacesFileSize);
  PlaceTableType places;
  PlacesFromBytes(out, places);
  EXPECT_EQ(places[1].place_number, 1);
  EXPECT_EQ(places[1].note_number, 123456);
  EXPECT_EQ(places[1].name, "Home Pond");
  EXPECT_EQ(places[1].parent, 1351);
  EXPECT_EQ(places[1351].note_number, -5);
  EXPECT_EQ(places[2350].name, "Exactly18Character");
  // A slot that was never filled reads back as number 0.
  EXPECT_EQ(places[2].place_number, 0);

  // One byte short of 2350 full slots is refused, and the error names the places file.
  EXPECT_FALSE(ConvertPlacesBytes(old.substr(0, old.size() - 1), out, error));
  EXPECT_NE(error.find("PLACES.QLO"), std::string::npos);
}

// 195-byte old trip: place 0, name 2, start 21, end 25, packed date records at 29 and 77, note
// 125, key word 127, description 146.
std::string OldTrip(int16_t place, const std::string& name, int32_t start, int32_t end,
                    int16_t note, const std::string& key, const std::string& description) {
  std::string trip(195, '\0');
  auto* p = reinterpret_cast<uint8_t*>(trip.data());
  PutI16(p, place);
  PutShortString(p + 2, 18, name);
  PutI32(p + 21, start);
  PutI32(p + 25, end);
  PackDateRec(MakeDateRec(1975, 1, 1), p + 29);
  PackDateRec(MakeDateRec(1975, 1, 5), p + 77);
  PutI16(p + 125, note);
  PutShortString(p + 127, 18, key);
  PutShortString(p + 146, 48, description);
  return trip;
}

TEST(TripsConversionTest, ReadsBackThroughTheTripReader) {
  const std::string old = OldTrip(452, "Cape May", 450101, 450105, 9, "HAWKS", "Fall flight") +
                          OldTrip(0, "[None]", 450201, 450201, -3, "", "Negative note");
  std::string out, error;
  ASSERT_TRUE(ConvertTripsBytes(old, out, error));
  ASSERT_EQ(out.size(), 2 * kTripRecSize);
  const TripRecType first = UnpackTrip(reinterpret_cast<const uint8_t*>(out.data()));
  EXPECT_EQ(first.place_number, 452);
  EXPECT_EQ(first.place_name, "Cape May");
  EXPECT_EQ(first.start_date, 450101);
  EXPECT_EQ(first.end_date, 450105);
  EXPECT_EQ(first.start_rec, MakeDateRec(1975, 1, 1));
  EXPECT_EQ(first.end_rec, MakeDateRec(1975, 1, 5));
  EXPECT_EQ(first.note_number, 9);
  EXPECT_EQ(first.key_word, "HAWKS");
  EXPECT_EQ(first.description, "Fall flight");
  EXPECT_EQ(out[137], 0);
  EXPECT_EQ(out[138], 0);
  const TripRecType second =
      UnpackTrip(reinterpret_cast<const uint8_t*>(out.data()) + kTripRecSize);
  // A negative old note, -3 here, becomes 0.
  EXPECT_EQ(second.note_number, 0);
  EXPECT_EQ(second.description, "Negative note");

  // 200 bytes is not a whole number of 195-byte records, so it is refused. Empty input means zero
  // trips and succeeds with empty output.
  EXPECT_FALSE(ConvertTripsBytes(old.substr(0, 200), out, error));
  EXPECT_TRUE(ConvertTripsBytes("", out, error));
  EXPECT_TRUE(out.empty());
}

// Sixty zero bytes make four bytes for each of the fifteen slots.
TEST(StoredRecordConversionTest, AFreshChecklistFileHoldsFifteenEmptySlots) {
  EXPECT_EQ(EmptyChecklistFileBytes(), std::string(60, '\0'));
}

}  // namespace
}  // namespace quillo::lifton
