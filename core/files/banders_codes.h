#pragma once
// The banders' four-letter codes, kept in the program folder as "BANDERS.QLO"
// so that every band-code builder, the program's own included, gives each
// bird the banders list its code. Written by the program-folder builder from
// the banding-code list it was given; absent when it was given none.
//
// "BANDERS.QLO": text, lines ending in CR LF, names in Windows-1252.
//   a line starting with "*"  a remark (the builder writes one first line)
//   an empty line             skipped
//   any other line            code TAB scientific name TAB English name
//                             [TAB what the bird is now]
//     code             four lower-case letters a-z
//     scientific name  "Genus epithet", not empty
//     English name     the banders' name of the bird, not empty
//     what it is now   only where the taxonomy the folder was made from holds
//                      the bird under neither name: the scientific names of
//                      the species it became, "/" between them (two or more
//                      after a split, one after a lump), each "Genus epithet"
// Any other line makes the whole file unreadable: a code left out would
// silently go to another bird.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/rules/taxon_list.h"

namespace quillo {

// One species of the banders' list: its four-letter code (lower case), its
// English name (Windows-1252) and its scientific name ("Genus epithet").
struct BandersCode {
  std::string code;
  std::string english;
  std::string scientific;
  // The species the bird became since the list was made ("Genus epithet"):
  // empty while the taxonomy holds it by its English or scientific name.
  std::vector<std::string> now = {};
  bool operator==(const BandersCode&) const = default;
  bool WasSplit() const { return now.size() > 1; }
};

// The entry of `code` (lower case) in `codes`; null when the list lacks it.
const BandersCode* FindBandersCode(const std::vector<BandersCode>& codes, const std::string& code);

// The codes of the file's lines; false with `error` naming the line at fault.
bool ParseBandersCodes(const std::vector<std::string>& lines, std::vector<BandersCode>& codes,
                       std::string* error);
std::vector<std::string> BandersCodeLines(const std::vector<BandersCode>& codes);

// "BANDERS.QLO" of `folder` (any case). A missing file is no error and gives
// no codes; a file that cannot be read or holds a bad line gives false with
// `error` naming it.
bool LoadBandersCodes(const std::filesystem::path& folder, std::vector<BandersCode>& codes,
                      std::string* error);
bool SaveBandersCodes(const std::filesystem::path& folder, const std::vector<BandersCode>& codes,
                      std::string* error);

// Which species of a master list the banders' codes go to. A code goes to
// the species of the master that has the list's English name for it, which
// the code is made from: after a split, the daughter species that kept the
// name, whichever scientific name the list gives. A code whose English name
// the master does not hold (a bird renamed since the list was made) goes to
// the species of its scientific name, unless that species took a code by its
// own English name. A code found under neither name goes to the species the
// bird became: to each daughter of a split (which then share it) and to the
// species a lumped bird joined, beside that species' own code.
class BandersAssignment {
 public:
  // `north_american_only`: only species with the North American flag are
  // looked for.
  BandersAssignment(const SpeciesList& world, const std::vector<BandersCode>& codes,
                    bool north_american_only);
  // The banders' code of `node`'s own name; empty when the list does not
  // hold it. A species the banders' list knows only as what an older bird
  // became has that code here.
  std::string CodeOf(const SpeciesNode* node) const;
  // Every banders' code of `node`, its own first, then those of birds
  // lumped into it.
  std::vector<std::string> CodesOf(const SpeciesNode* node) const;
  // True when the list gives `code` (lower case) to a bird, whether or not
  // the master holds it: a code made from a name must then not be used.
  bool IsBandersCode(const std::string& code) const { return codes_.contains(code); }
  bool empty() const { return codes_.empty(); }

 private:
  std::set<std::string> codes_;
  std::map<const SpeciesNode*, std::vector<std::string>> codes_of_node_;
};

}  // namespace quillo
