/*
 * Converts between Windows-1252 bytes and Unicode through one table for the 0x80 to 0x9F row;
 * every other byte equals its code point. FromCp1252 and ToCp1252 apply the single-character
 * functions to each character in turn, and UpperCp1252 changes case without leaving the code page.
 */
#include "core/text/cp1252.h"

namespace quillo {
namespace {

// Bytes 0x80 to 0x9F; zero marks the undefined ones.
constexpr char16_t kRow80[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                 0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

char32_t Cp1252ToUnicode(unsigned char byte) {
  // A zero entry falls through to the byte's own value, which lets those bytes round trip.
  if (byte >= 0x80 && byte <= 0x9F && kRow80[byte - 0x80] != 0) return kRow80[byte - 0x80];
  return byte;
}

QString FromCp1252(const std::string& bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (unsigned char byte : bytes) text.append(QChar(static_cast<char16_t>(Cp1252ToUnicode(byte))));
  return text;
}

int Cp1252Byte(char32_t character) {
  if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
    return static_cast<int>(character);
  // An undefined byte read in earlier.
  if (character <= 0x9F) return kRow80[character - 0x80] == 0 ? static_cast<int>(character) : -1;
  // Any other character is searched for among the row's 32 entries; a match at index i gives byte
  // 0x80 + i.
  for (int i = 0; i < 32; ++i)
    if (kRow80[i] == character) return 0x80 + i;
  return -1;
}

std::string ToCp1252(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(text.size()));
  for (QChar ch : text) {
    const int byte = Cp1252Byte(ch.unicode());
    // Cp1252Byte sees one UTF-16 unit at a time, so a character above 0xFFFF becomes two '?', one
    // for each surrogate half.
    bytes.push_back(byte < 0 ? '?' : static_cast<char>(byte));
  }
  return bytes;
}

unsigned char UpperCp1252(unsigned char byte) {
  if (byte >= 'a' && byte <= 'z') return byte - 0x20;
  // For example, 0xE9 becomes 0xC9; 0xF7 is returned unchanged.
  if (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7) return byte - 0x20;
  switch (byte) {
    case 0x9A:
      return 0x8A;
    case 0x9C:
      return 0x8C;
    case 0x9E:
      return 0x8E;
    case 0xFF:
      // This capital lies in the 0x80 row rather than 0x20 lower, so it needs its own case.
      return 0x9F;
    default:
      return byte;
  }
}

std::string UpperCp1252(std::string text) {
  for (char& ch : text) ch = static_cast<char>(UpperCp1252(static_cast<unsigned char>(ch)));
  return text;
}

}  // namespace quillo
