#pragma once
// The Nation Selection dialog's rules: continents, the nations listed under
// each, and what choosing a line gives. The window only shows them.
#include <string>
#include <vector>

#include "core/files/reference_types.h"

namespace quillo {

class UiServices;

// The nine continents the dialog offers, in order.
std::vector<std::string> SelectableContinents();
bool NationInContinent(const std::string& continent, const NationRecType& nation);

// One line of the nation list: what it shows and what choosing it gives.
struct NationLine {
  std::string text;  // name padded to 19 characters, then the code
  std::string code;
  std::string name;  // cut to 18 characters, trimmed
};
// The nations of `continent`, sorted by their line text without regard to
// case (Windows-1252 capitals); empty for a text
// that is no continent.
std::vector<NationLine> FillNationList(const std::string& continent,
                                       const std::vector<NationRecType>& nations);

// What choosing a line means: true when it may be chosen. The United States
// (and Hawaii) and Canada are refused with their two messages, because
// their sightings must carry a state or province.
bool AcceptNationLine(UiServices& ui, const NationLine& line);

// Shows the Nation Selection dialog. Implemented by the window layer; tests
// script it.
class NationPicker {
 public:
  virtual ~NationPicker() = default;
  // In: `continent` preselects a continent. OK: continent, code and name of
  // the chosen nation, true. Cancel: code "..", continent and name empty, false.
  virtual bool SelectNation(std::string& continent, std::string& code, std::string& name) = 0;
  // Shows a notice document of the program folder to the user; false when it
  // could not be opened.
  virtual bool OpenNotice(const std::string& path) = 0;
};

}  // namespace quillo
