#pragma once
// The dialogs sighting entry and its confirmation open that other parts of
// the program own. The program fills them with its windows, tests with
// scripts; an unset member counts as cancelled.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "core/rules/dates.h"

namespace quillo {

class NationPicker;

struct SightingDialogs {
  // The date entry dialog: true when a date was accepted; `code` and
  // `record` are changed only then.
  std::function<bool(DateCodeType& code, DateRecType& record, uint8_t mode)> GetDateEntry;
  // The places table as a sighting's place picker: it sets
  // AppState::CurPlace (0 when nothing was chosen). False when it closed
  // with Cancel.
  std::function<bool()> ShowPlacesTable;
  // The comment and quantity dialog: `comment` holds at most `capacity`
  // characters. True on OK; nothing changes on Cancel.
  std::function<bool(std::string& comment, size_t capacity, uint16_t& quantity)> GetComment;
  // The field-note editor: `note_number` in and out (0 = a new note, whose
  // number comes back when it was stored).
  std::function<void(int32_t& note_number, const std::string& title, const std::string& subtitle)>
      EditFieldNote;
  // Asks for the nation of a place whose links do not tell it.
  NationPicker* Nations = nullptr;
};

}  // namespace quillo
