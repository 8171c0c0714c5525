#pragma once
// The program's nation codes with the ISO 3166-1 alpha-2 code each stands
// for. Most codes are ISO codes; some stand for an older code ("BL" is
// Belarus, "RS" Russia), an island group or a part of a nation. The program
// folder's builder takes the nation names from here and the eBird upload its
// country codes.
#include <string>
#include <vector>

namespace quillo {

struct NationSource {
  const char* code;  // the program's code
  const char* iso;   // the ISO 3166-1 code it stands for; "" for our own
  const char* name;  // the name to use; "" takes the ISO name
};

// All 253 of them, ordered by code.
const std::vector<NationSource>& NationSources();

// The ISO 3166-1 alpha-2 country of a nation code: its own ISO code, or for
// an island or part of a nation the country that holds it; "" for ".." and
// for codes that stand for no single country of today.
std::string UploadCountryCode(const std::string& code);

}  // namespace quillo
