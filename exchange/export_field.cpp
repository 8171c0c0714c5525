#include "exchange/export_field.h"

#include "core/text/cp1252.h"

namespace quillo {

std::string CleanField(const std::string& text) {
  std::string clean = text;
  for (char& c : clean) {
    const char32_t code = Cp1252ToUnicode(static_cast<unsigned char>(c));
    if (c == '"')
      c = '\'';
    else if (code < 0x20 || (code >= 0x7F && code <= 0x9F))
      c = ' ';
  }
  return clean;
}

}  // namespace quillo
