#pragma once
// A world bird taxonomy in eBird's published CSV layout (TAXON_ORDER,
// CATEGORY, SPECIES_CODE, TAXON_CONCEPT_ID, PRIMARY_COM_NAME, SCI_NAME, ORDER,
// FAMILY, SPECIES_GROUP, REPORT_AS), reduced to what a master checklist holds:
// the species in taxonomic order, grouped under their families.
#include <filesystem>
#include <string>
#include <vector>

#include "data/csv_table.h"

namespace quillo::data {

// Names are Windows-1252 bytes, as the program's files hold them.
struct TaxonomySpecies {
  std::string english;
  std::string genus;
  std::string epithet;
  std::string scientific;  // "Genus epithet", as in the file (UTF-8)
  // Its subspecies groups (rows of CATEGORY "issf"), as the subspecies list
  // shows them: "oreganus (Oregon)".
  std::vector<std::string> subspecies;
  std::string code;  // SPECIES_CODE: stays with the bird from one edition to the next
};

struct TaxonomyFamily {
  std::string order;    // Latin order name, "Anseriformes"
  std::string latin;    // Latin family name, "Anatidae"
  std::string english;  // "Ducks, Geese, and Waterfowl"
  std::vector<TaxonomySpecies> species;
};

// A row that names no species of its own, kept for what it tells of birds
// split or lumped since an older list: a slash ("Western/Eastern
// Cattle-Egret", Ardea ibis/coromanda) names the species an observer could
// not tell apart; a subspecies group or form ("Redpoll (Hoary)", Acanthis
// flammea hornemanni/exilipes) names part of the species it reports as.
// UTF-8, as in the file.
struct TaxonomyOtherRow {
  std::string english;
  std::string scientific;
  std::string species;  // a group's or form's species, "Genus epithet"; empty for a slash
};

struct Taxonomy {
  std::vector<TaxonomyFamily> families;
  std::vector<TaxonomyOtherRow> slashes;
  std::vector<TaxonomyOtherRow> groups;  // CATEGORY "issf" and "form"
  size_t SpeciesCount() const;
};

// "Anatidae (Ducks, Geese, and Waterfowl)" -> "Anatidae" and the English
// part; a family without the bracket gets its Latin name as English name.
void SplitFamilyName(const std::string& family, std::string& latin, std::string& english);

// Only rows of CATEGORY "species" are checklist entries (slashes, spuhs and
// hybrids are not); rows of CATEGORY "issf" become the subspecies of the
// species their REPORT_AS names (or, without that column, of the species row
// before them). A new family heading starts
// wherever FAMILY changes from the row before. False with a message naming
// the file and line for a missing column, a TAXON_ORDER that is not a number
// or goes backwards, a scientific name that is not two words, a name too
// long for the checklist's fields, or a species code, scientific name or
// English name that an earlier species row has (both lines are named; names
// that differ only in letter case or blanks are the same name).
bool TaxonomyFromTable(const CsvTable& table, const std::string& source, Taxonomy& taxonomy,
                       std::string* error);
// The subspecies text of an "issf" row of the species named `scientific`:
// the part of its SCI_NAME after the species ("[x Group]" as "x Group"),
// followed by its PRIMARY_COM_NAME's bracketed label when that differs and
// the whole fits in the 36 characters a list line keeps. UTF-8 in and out.
std::string SubspeciesText(const std::string& scientific, const std::string& issf_english,
                           const std::string& issf_scientific);
bool ReadTaxonomy(const std::filesystem::path& file, Taxonomy& taxonomy, std::string* error);

}  // namespace quillo::data
