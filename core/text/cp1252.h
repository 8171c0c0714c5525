#pragma once
// Text in records and files is Windows-1252. It stays in those bytes in memory
// and is converted to Unicode only where a window shows it.
#include <QString>
#include <string>

namespace quillo {

// The Unicode code point of one Windows-1252 byte. The five bytes the code
// page leaves undefined map to the C1 control with the same number, as the
// platform's own conversion does, so every byte survives a round trip.
char32_t Cp1252ToUnicode(unsigned char byte);

QString FromCp1252(const std::string& bytes);
// Characters that Windows-1252 cannot hold become '?'.
std::string ToCp1252(const QString& text);

// The Windows-1252 byte of a Unicode character, or -1 when the code page
// has none. The C1 controls of the five undefined bytes map back to them.
int Cp1252Byte(char32_t character);

// Upper case within Windows-1252: a-z, the accented lower-case letters and
// the three letters of the 0x80 row with capitals there (s and z with caron,
// oe ligature), and y with diaeresis. Sharp s and micro sign stay.
unsigned char UpperCp1252(unsigned char byte);
std::string UpperCp1252(std::string text);

}  // namespace quillo
