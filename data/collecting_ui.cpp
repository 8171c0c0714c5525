/*
 * Joins the kept messages with " / ", turning each line break into a blank so the text stays on
 * one line.
 */
#include "data/collecting_ui.h"

namespace quillo::data {

std::string CollectingUi::Joined() const {
  std::string text;
  for (const auto& message : messages) {
    if (!text.empty()) text += " / ";
    for (char c : message) text += (c == '\n' || c == '\r') ? ' ' : c;
  }
  return text;
}

}  // namespace quillo::data
