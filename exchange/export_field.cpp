/*
 * Cleans a field for a comma-separated line: one line of text, with every double quote turned into
 * an apostrophe.
 */
#include "exchange/export_field.h"

#include <algorithm>

#include "core/text/text_helpers.h"

namespace quillo {

std::string CleanField(const std::string& text) {
  std::string clean = OneLineText(text);
  std::replace(clean.begin(), clean.end(), '"', '\'');
  return clean;
}

}  // namespace quillo
