/*
 * Trims typed set-up names, spots names of blanks only, and builds the refusal and delete messages
 * around `what`.
 */
#include "reports/stored_setup_names.h"

#include "core/text/text_helpers.h"

namespace quillo {

bool IsBlankSetupName(const std::string& name) {
  // Empty text is not blank here; only text that trimming empties counts.
  return !name.empty() && StoredSetupName(name).empty();
}

std::string StoredSetupName(const std::string& typed) {
  return TrimBlanks(typed);
}

std::string BlankSetupNameMessage(const std::string& what) {
  return "A " + what + " name of blanks only can't be stored.\n\rType a description of up to 36 " +
         "characters.";
}

std::string StoredSetupDeleteQuestion(const std::string& what, const std::string& name) {
  return "OK to DELETE the stored " + what + " \"" + name + "\"?";
}

}  // namespace quillo
