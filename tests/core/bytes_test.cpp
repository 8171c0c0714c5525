/*
 * Checks the length-prefixed string fields and the little-endian integer helpers.
 */
#include "core/text/bytes.h"

#include <gtest/gtest.h>

namespace quillo {
namespace {

TEST(ShortString, OversizedLengthByteIsClamped) {
  uint8_t field[5] = {200, 'a', 'b', 'c', 'd'};
  // A length byte of 200 in a field with room for 4 reads only the 4 characters there.
  EXPECT_EQ(GetShortString(field, 4), "abcd");
}

TEST(ShortString, WriteZeroesUnusedRoomAndCuts) {
  uint8_t field[5] = {9, 9, 9, 9, 9};
  PutShortString(field, 4, "ab");
  EXPECT_EQ(std::vector<uint8_t>(field, field + 5), (std::vector<uint8_t>{2, 'a', 'b', 0, 0}));
  // Six characters written into room for four keep only the first four.
  PutShortString(field, 4, "abcdef");
  EXPECT_EQ(GetShortString(field, 4), "abcd");
}

TEST(LittleEndian, RoundTrip) {
  uint8_t b[4];
  PutI32(b, -2);
  EXPECT_EQ(b[0], 0xFE);
  EXPECT_EQ(b[3], 0xFF);
  EXPECT_EQ(GetI32(b), -2);
  PutU16(b, 0x1234);
  EXPECT_EQ(b[0], 0x34);
  EXPECT_EQ(GetU16(b), 0x1234);
}

}  // namespace
}  // namespace quillo
