#pragma once
// Two editions of a small made-up taxonomy in eBird's CSV layout, the newer
// made from the older by the changes a yearly edition brings: a renamed
// species, a split, a lump, a new species, a species moved to another
// family, families and species in another order, a bird moved to another
// genus, and one whose English and scientific names both change (only its
// species code stays). Five families of at least seven species each, so the
// master checklist has the 44 entries an update file needs.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quillo::test {

struct TaxonRow {
  std::string code, english, scientific, order, family;
};

// "alph01" ... for the species codes of the filler birds.
inline std::string FillerCode(const std::string& word, int index) {
  std::string code = word.substr(0, 4);
  for (char& c : code) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return code + (index < 9 ? "0" : "") + std::to_string(index + 1);
}

inline std::vector<TaxonRow> OlderEditionRows() {
  const char* const epithets[] = {"primus",  "secundus", "tertius", "quartus",
                                  "quintus", "sextus",   "septimus"};
  struct Family {
    const char* word;  // "Alpha"
    std::vector<TaxonRow> extra;
  };
  const Family families[] = {
      {"Alpha", {{"rosdov", "Rosy Dove", "Columbina rosea", "", ""}}},
      {"Beta",
       {{"widwar", "Wide Warbler", "Setophaga lata", "", ""},
        {"grarob", "Gray Robin", "Turdus griseus", "", ""}}},
      {"Gamma",
       {{"oddtit", "Odd Tit", "Parus mirus", "", ""},
        {"hilfin", "Hill Finch", "Carpodacus collinus", "", ""},
        {"valfin", "Vale Finch", "Carpodacus vallis", "", ""}}},
      {"Delta", {{"bogwre", "Bog Wren", "Troglodytes priscus", "", ""}}},
      {"Epsilon", {}},
  };
  std::vector<TaxonRow> rows;
  for (const Family& family : families) {
    const std::string word = family.word;
    const std::string stem = word.substr(0, word.size() - 1);  // "Alph"
    const std::string order = stem + "iformes";
    const std::string latin = stem + "idae (" + word + "s)";
    for (int i = 0; i < 7; ++i) {
      rows.push_back({FillerCode(word, i), word + " Bird " + std::to_string(i + 1),
                      stem + "us " + epithets[i], order, latin});
    }
    for (TaxonRow extra : family.extra) {
      extra.order = order;
      extra.family = latin;
      rows.push_back(extra);
    }
  }
  return rows;
}

// The changes, one by one, on a copy of the older edition.
inline std::vector<TaxonRow> NewerEditionRows() {
  std::vector<TaxonRow> rows = OlderEditionRows();
  auto at = [&rows](const std::string& code) {
    return std::find_if(rows.begin(), rows.end(),
                        [&code](const TaxonRow& row) { return row.code == code; });
  };
  at("rosdov")->english = "Blushing Dove";  // renamed
  // Split: the western birds keep the scientific name under a new name and code.
  const TaxonRow wide = *at("widwar");
  *at("widwar") = {"weswar", "Western Warbler", "Setophaga lata", wide.order, wide.family};
  rows.insert(at("weswar") + 1,
              {"easwar", "Eastern Warbler", "Setophaga orientalis", wide.order, wide.family});
  // Lump: Vale Finch joins Hill Finch, which takes a new English name.
  rows.erase(at("valfin"));
  at("hilfin")->english = "Common Finch";
  at("grarob")->scientific = "Geokichla grisea";  // another genus, the same English name
  at("bogwre")->english = "Fen Wren";             // both names change, the code stays
  at("bogwre")->scientific = "Thryomanes priscus";
  // Odd Tit moves to the Deltas, after the new Hidden Rail.
  TaxonRow tit = *at("oddtit");
  rows.erase(at("oddtit"));
  const TaxonRow delta = *at("delt07");
  rows.insert(at("delt07") + 1,
              {"hidrai", "Hidden Rail", "Rallina occulta", delta.order, delta.family});
  tit.order = delta.order;
  tit.family = delta.family;
  rows.insert(at("hidrai") + 1, tit);
  std::iter_swap(at("beta01"), at("beta02"));  // another order within a family
  // The Gammas come before the Betas.
  auto gamma_first = at("gamm01");
  auto gamma_end = std::find_if(gamma_first, rows.end(), [](const TaxonRow& row) {
    return row.family.rfind("Gamm", 0) != 0;
  });
  std::rotate(at("beta02"), gamma_first, gamma_end);
  return rows;
}

inline std::string TaxonomyCsv(const std::vector<TaxonRow>& rows) {
  std::string text = "TAXON_ORDER,CATEGORY,SPECIES_CODE,PRIMARY_COM_NAME,SCI_NAME,ORDER,FAMILY\n";
  int order = 0;
  for (const TaxonRow& row : rows) {
    text += std::to_string(++order) + ",species," + row.code + "," + row.english + "," +
            row.scientific + "," + row.order + "," + row.family + "\n";
  }
  return text;
}

// The North American list: the Alphas and the Betas.
inline std::string NorthAmericaCsv(const std::vector<TaxonRow>& rows) {
  std::string text = "id,rank,common_name,species,status_accidental,status_hawaiian\n";
  int id = 0;
  for (const TaxonRow& row : rows) {
    if (row.family.rfind("Alph", 0) != 0 && row.family.rfind("Bet", 0) != 0) continue;
    text += std::to_string(++id) + ",species," + row.english + "," + row.scientific + ",,\n";
  }
  return text;
}

inline void WriteText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

}  // namespace quillo::test
