// The report criteria block at its stored offsets.
#include <gtest/gtest.h>

#include <array>

#include "core/rules/record_criteria.h"
#include "core/text/bytes.h"

namespace quillo {
namespace {

// Sets every flag and field to a non-default value, so each offset check below reads something
// other than a cleared block, and the round trip compares every field.
ReportCritType FullCriteria() {
  ReportCritType c;
  c.place_set = true;
  c.place_number = 1234;
  c.place_name = "Cape May";
  c.zlist = true;
  c.nation_set = true;
  c.region_set = true;
  c.region_code = 5;
  c.nation_code = "US";
  c.date_set = true;
  c.start = 740512;
  c.start_text = "05/12/2004";
  c.end = 740630;
  c.end_text = "06/30/2004";
  c.start_year_index = 74;
  c.end_year_index = 74;
  c.start_month_day = 512;
  c.end_month_day = 630;
  c.attributes_set = true;
  c.attributes.SetCode(1, 'N', 'O');
  c.attributes.SetCode(2, 'A', 'B');
  c.attribute_count = 2;
  c.key_word_set = true;
  c.key_word = "HAWK WATCH";
  c.checklist_set = true;
  c.checklist_bit = 0x0040;
  c.checklist_name = "New Jersey";
  c.seasonal = true;
  c.season_wraps = true;
  c.incidents = true;
  return c;
}

TEST(ReportCriteriaLayout, EveryFieldAtItsOffset) {
  std::array<uint8_t, kReportCritSize> bytes;
  // The 0xEE fill exposes any byte Pack leaves unwritten. b[169] must still read 0, so Pack writes
  // that byte itself.
  bytes.fill(0xEE);
  PackReportCrit(FullCriteria(), bytes.data());
  const uint8_t* b = bytes.data();
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(GetI16(b + 1), 1234);
  // Strings carry a length byte and then their room. The 30-character place name fills bytes 4 to
  // 33, so the next flag sits at 34. The same sum puts the key word's end at 134 and the checklist
  // name's at 168.
  EXPECT_EQ(GetShortString(b + 3, 30), "Cape May");
  EXPECT_EQ(b[34], 1);
  EXPECT_EQ(b[35], 1);
  EXPECT_EQ(b[36], 1);
  EXPECT_EQ(b[37], 5);
  EXPECT_EQ(GetShortString(b + 38, 2), "US");
  EXPECT_EQ(b[41], 1);
  EXPECT_EQ(GetI32(b + 42), 740512);
  EXPECT_EQ(GetShortString(b + 46, 10), "05/12/2004");
  EXPECT_EQ(GetI32(b + 57), 740630);
  EXPECT_EQ(GetShortString(b + 61, 10), "06/30/2004");
  EXPECT_EQ(GetI32(b + 72), 74);
  EXPECT_EQ(GetI32(b + 76), 74);
  EXPECT_EQ(GetI32(b + 80), 512);
  EXPECT_EQ(GetI32(b + 84), 630);
  EXPECT_EQ(b[88], 1);
  // The attribute codes are 12 raw bytes with no length byte: two characters per code, six codes,
  // blank-padded, with code 1 first.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 89), 12), "NOAB        ");
  EXPECT_EQ(GetI16(b + 101), 2);
  EXPECT_EQ(b[103], 1);
  EXPECT_EQ(GetShortString(b + 104, 30), "HAWK WATCH");
  EXPECT_EQ(b[135], 1);
  EXPECT_EQ(GetU16(b + 136), 0x0040);
  EXPECT_EQ(GetShortString(b + 138, 30), "New Jersey");
  EXPECT_EQ(b[169], 0);
  EXPECT_EQ(b[170], 1);
  EXPECT_EQ(b[171], 1);
  EXPECT_EQ(b[172], 1);
  // Unpacking the packed bytes must give back exactly the struct that was packed.
  EXPECT_EQ(UnpackReportCrit(b), FullCriteria());
}

// A default struct packs to zeros everywhere except the 12 attribute-code bytes, which are spaces.
TEST(ReportCriteriaLayout, ClearedBlockIsZeroWithBlankCodes) {
  std::array<uint8_t, kReportCritSize> bytes;
  PackReportCrit(ReportCritType{}, bytes.data());
  for (size_t k = 0; k < kReportCritSize; ++k) {
    if (k >= 89 && k < 101)
      EXPECT_EQ(bytes[k], ' ') << k;
    else
      EXPECT_EQ(bytes[k], 0) << k;
  }
}

// Unpack bounds what it reads. Lengths are held to their room, the region code to 11 and the
// attribute count to 0..6.
TEST(ReportCriteriaLayout, DamagedFieldsAreClampedOnUnpacking) {
  std::array<uint8_t, kReportCritSize> bytes;
  PackReportCrit(FullCriteria(), bytes.data());
  bytes[3] = 200;                  // place name length past its room
  bytes[37] = 77;                  // region code
  PutI16(bytes.data() + 101, 40);  // attribute count
  bytes[104] = 255;                // key word length
  const ReportCritType c = UnpackReportCrit(bytes.data());
  EXPECT_EQ(c.place_name.size(), 30u);
  EXPECT_EQ(c.region_code, 11);
  EXPECT_EQ(c.attribute_count, 6);
  EXPECT_EQ(c.key_word.size(), 30u);
  // A negative count becomes 0.
  PutI16(bytes.data() + 101, -3);
  EXPECT_EQ(UnpackReportCrit(bytes.data()).attribute_count, 0);
}

}  // namespace
}  // namespace quillo
