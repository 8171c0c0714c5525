#pragma once
// What Store and Delete of stored listing and report set-ups say about a
// set-up's name; `what` is "listing" or "report".
#include <string>

namespace quillo {

// A name of blanks only names nothing the Load list could show.
bool IsBlankSetupName(const std::string& name);
// The name a set-up is stored under: as typed or pasted, without the blanks
// at its ends, as every name is kept.
std::string StoredSetupName(const std::string& typed);
std::string BlankSetupNameMessage(const std::string& what);
// Asked before a stored set-up is deleted, naming it.
std::string StoredSetupDeleteQuestion(const std::string& what, const std::string& name);

}  // namespace quillo
