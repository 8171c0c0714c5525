/*
 * Reads a taxonomy CSV table into families of species in one pass that depends on the order of the
 * rows. Each species row joins the last family, or opens a new one when FAMILY changes. Each issf
 * or form row is attached to a species already read, found through a code-to-position map by
 * REPORT_AS, or to the species just before it when that column is missing. Name widths are checked
 * after conversion to Windows-1252. Repeated codes, scientific names and English names are caught
 * by maps that keep the first row for each case-folded, blank-collapsed key. Any fault ends the
 * parse with a message naming the source and the CSV line.
 */
#include "data/taxonomy.h"

#include <QString>
#include <charconv>
#include <map>

#include "core/text/cp1252.h"

namespace quillo::data {

size_t Taxonomy::SpeciesCount() const {
  size_t count = 0;
  for (const auto& family : families) count += family.species.size();
  return count;
}

void SplitFamilyName(const std::string& family, std::string& latin, std::string& english) {
  auto open = family.find(" (");
  // An empty string stops at the find test, so back() is never called on it.
  if (open == std::string::npos || family.back() != ')') {
    latin = english = family;
    return;
  }
  latin = family.substr(0, open);
  // For "Anatidae (Ducks)" (16 characters), open is 8, so English is substr(10, 16 - 8 - 3) =
  // "Ducks".
  english = family.substr(open + 2, family.size() - open - 3);
}

namespace {

// The widths of the master checklist's name fields.
constexpr size_t kEnglishNameMax = 36;
constexpr size_t kLatinNameMax = 24;

// Turns UTF-8 into the Windows-1252 bytes the checklist files hold.
std::string ToFileText(const std::string& utf8) {
  return ToCp1252(QString::fromUtf8(utf8));
}

// An "issf" row joins the species its REPORT_AS names; without that column,
// the species row before it. A row whose species is unknown is left out.
TaxonomySpecies* SpeciesReportedAs(
    Taxonomy& taxonomy, const std::map<std::string, std::pair<size_t, size_t>>& species_at,
    const std::vector<std::string>& fields, int report_as_column) {
  // A null result makes each caller drop the row.
  TaxonomySpecies* species = nullptr;
  if (report_as_column >= 0) {
    // The map only holds species rows read so far, so a REPORT_AS naming a later row is not found.
    auto found = species_at.find(fields[report_as_column]);
    if (found != species_at.end())
      species = &taxonomy.families[found->second.first].species[found->second.second];
  } else if (!taxonomy.families.empty() && !taxonomy.families.back().species.empty()) {
    // Without REPORT_AS, the row goes to the last species of the last family read.
    species = &taxonomy.families.back().species.back();
  }
  return species;
}

void AddSubspecies(Taxonomy& taxonomy,
                   const std::map<std::string, std::pair<size_t, size_t>>& species_at,
                   const std::vector<std::string>& fields, int report_as_column, int english_column,
                   int scientific_column) {
  TaxonomySpecies* species = SpeciesReportedAs(taxonomy, species_at, fields, report_as_column);
  if (!species) return;
  // The group is recorded even when its subspecies text comes out empty.
  taxonomy.groups.push_back(
      {fields[english_column], fields[scientific_column], species->scientific});
  std::string text =
      SubspeciesText(species->scientific, fields[english_column], fields[scientific_column]);
  if (!text.empty()) species->subspecies.push_back(ToFileText(text));
}

// A name as a reader tells it from others: without the blanks around it,
// inner runs of blanks as one, and without letter case. UTF-8 in and out.
std::string NameAsRead(const std::string& utf8) {
  // "  Snow  Goose " and "snow goose" give the same key.
  return QString::fromUtf8(utf8).simplified().toCaseFolded().toStdString();
}

bool ParseTaxonOrder(const std::string& text, double& value) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  auto [end, ec] = std::from_chars(first, last, value);
  // The whole text must parse as a number: "12.5x" and "" are refused.
  return ec == std::errc() && end == last && !text.empty();
}

}  // namespace

std::string SubspeciesText(const std::string& scientific, const std::string& issf_english,
                           const std::string& issf_scientific) {
  std::string part = issf_scientific;
  // With "Junco hyemalis" and "Junco hyemalis [oreganus Group]", the part becomes "[oreganus
  // Group]". Without that prefix, the first two words are dropped. With fewer than two blanks, the
  // text stays whole.
  if (part.rfind(scientific + " ", 0) == 0) {
    part.erase(0, scientific.size() + 1);
  } else if (auto second = part.find(' ', part.find(' ') + 1); second != std::string::npos) {
    part.erase(0, second + 1);
  }
  // The size test leaves "[]" as it is.
  if (part.size() > 2 && part.front() == '[' && part.back() == ']')
    part = part.substr(1, part.size() - 2);
  std::string label;
  // rfind takes the last bracket: "Dark-eyed Junco (Oregon)" gives "Oregon".
  auto open = issf_english.rfind(" (");
  if (open != std::string::npos && issf_english.back() == ')')
    label = issf_english.substr(open + 2, issf_english.size() - open - 3);
  if (!label.empty() && label != part) {
    std::string joined = part + " (" + label + ")";
    // Length is counted in QString characters, not UTF-8 bytes, so "oreganus (Oregon)" is kept
    // whenever it fits.
    if (QString::fromUtf8(joined).size() <= static_cast<int>(kEnglishNameMax)) return joined;
  }
  return part;
}

bool TaxonomyFromTable(const CsvTable& table, const std::string& source, Taxonomy& taxonomy,
                       std::string* error) {
  // On failure, the taxonomy holds whatever rows were read before the failing one.
  taxonomy = Taxonomy{};
  if (!RequireColumns(
          table, {"TAXON_ORDER", "CATEGORY", "PRIMARY_COM_NAME", "SCI_NAME", "ORDER", "FAMILY"},
          source, error)) {
    return false;
  }
  const int order_column = table.Column("TAXON_ORDER");
  const int category_column = table.Column("CATEGORY");
  const int english_column = table.Column("PRIMARY_COM_NAME");
  const int scientific_column = table.Column("SCI_NAME");
  const int latin_order_column = table.Column("ORDER");
  const int family_column = table.Column("FAMILY");
  // SPECIES_CODE and REPORT_AS are optional; later code treats a negative column as absent.
  const int code_column = table.Column("SPECIES_CODE");
  const int report_as_column = table.Column("REPORT_AS");
  // Species code to (family, species) position, for the subspecies rows.
  std::map<std::string, std::pair<size_t, size_t>> species_at;

  auto fail = [&](size_t row, const std::string& what) {
    // row_lines turns a row index into the file's own line number for the message.
    if (error) *error = source + ", line " + std::to_string(table.row_lines[row]) + ": " + what;
    return false;
  };

  // The first row of each species code, scientific name and English name:
  // two species under one of them would take each other's sightings. Names
  // are kept by how a reader sees them, so two that differ only in letter
  // case or blanks count as one.
  std::map<std::string, size_t> row_of_code, row_of_scientific, row_of_english;
  auto repeated = [&](std::map<std::string, size_t>& rows_of, const std::string& key, size_t row,
                      const char* column, int value_column, int other_column) {
    // emplace keeps the first row for a key, so a repeat is reported only from the second row on.
    // The true result makes the caller return false with the message already set.
    auto [first, added] = rows_of.emplace(key, row);
    if (added) return false;
    const auto& fields = table.rows[row];
    // Comparing the earlier raw text tells an exact repeat from one that differs only in case or
    // blanks.
    const std::string& earlier = table.rows[first->second][value_column];
    fail(row, std::string(column) + " \"" + fields[value_column] + "\" of " + fields[other_column] +
                  " is also on line " + std::to_string(table.row_lines[first->second]) + " (" +
                  table.rows[first->second][other_column] + ")" +
                  (earlier == fields[value_column]
                       ? std::string()
                       : " as \"" + earlier + "\", the same name but for letter case or blanks") +
                  "; each species needs its own.");
    return true;
  };

  // Starting at -1 lets a first TAXON_ORDER of 0 pass.
  double previous_order = -1;
  std::string previous_family;
  for (size_t row = 0; row < table.rows.size(); ++row) {
    const auto& fields = table.rows[row];
    double taxon_order = 0;
    if (!ParseTaxonOrder(fields[order_column], taxon_order)) {
      return fail(row, "TAXON_ORDER \"" + fields[order_column] + "\" is not a number.");
    }
    // The order must rise strictly, so an equal value is refused. Every row is checked, whatever
    // its category.
    if (taxon_order <= previous_order) {
      return fail(row, "TAXON_ORDER " + fields[order_column] +
                           " is not above the row before; the file must be in taxonomic order.");
    }
    previous_order = taxon_order;
    if (fields[category_column] == "issf") {
      AddSubspecies(taxonomy, species_at, fields, report_as_column, english_column,
                    scientific_column);
      continue;
    }
    if (fields[category_column] == "form") {
      if (TaxonomySpecies* species =
              SpeciesReportedAs(taxonomy, species_at, fields, report_as_column))
        taxonomy.groups.push_back(
            {fields[english_column], fields[scientific_column], species->scientific});
      continue;
    }
    if (fields[category_column] == "slash") {
      taxonomy.slashes.push_back({fields[english_column], fields[scientific_column], {}});
      continue;
    }
    // Other categories, such as spuhs and hybrids, pass the order check and are then skipped.
    if (fields[category_column] != "species") continue;

    const std::string& scientific = fields[scientific_column];
    auto blank = scientific.find(' ');
    // Exactly one blank is allowed, neither first nor last: "Anas", " Anas", "Anas " and "Anas a
    // b" all fail.
    if (blank == std::string::npos || blank == 0 ||
        scientific.find(' ', blank + 1) != std::string::npos || blank + 1 == scientific.size()) {
      return fail(row, "SCI_NAME \"" + scientific + "\" is not a genus and a species epithet.");
    }
    TaxonomySpecies species;
    species.scientific = scientific;
    if (code_column >= 0) species.code = fields[code_column];
    species.english = ToFileText(fields[english_column]);
    species.genus = ToFileText(scientific.substr(0, blank));
    species.epithet = ToFileText(scientific.substr(blank + 1));
    if (species.english.empty()) return fail(row, "PRIMARY_COM_NAME is empty.");
    // The width is checked after conversion, so it counts Windows-1252 bytes.
    if (species.english.size() > kEnglishNameMax) {
      return fail(row, "PRIMARY_COM_NAME \"" + fields[english_column] + "\" is longer than " +
                           std::to_string(kEnglishNameMax) + " characters.");
    }
    if (species.genus.size() > kLatinNameMax || species.epithet.size() > kLatinNameMax) {
      return fail(row, "SCI_NAME \"" + scientific + "\" has a part longer than " +
                           std::to_string(kLatinNameMax) + " characters.");
    }

    // The checks run as code, then scientific name, then English name; the first repeat found
    // gives the message. An empty code is never checked for repeats.
    if ((code_column >= 0 && !species.code.empty() &&
         repeated(row_of_code, species.code, row, "SPECIES_CODE", code_column, english_column)) ||
        repeated(row_of_scientific, NameAsRead(scientific), row, "SCI_NAME", scientific_column,
                 english_column) ||
        repeated(row_of_english, NameAsRead(fields[english_column]), row, "PRIMARY_COM_NAME",
                 english_column, scientific_column))
      return false;

    const std::string& family_field = fields[family_column];
    if (family_field.empty()) return fail(row, "FAMILY is empty.");
    // Only the previous species row's FAMILY is compared, so a family that comes back later opens
    // a second heading.
    if (taxonomy.families.empty() || family_field != previous_family) {
      TaxonomyFamily family;
      std::string latin, english;
      SplitFamilyName(family_field, latin, english);
      family.latin = ToFileText(latin);
      family.english = ToFileText(english);
      family.order = ToFileText(fields[latin_order_column]);
      // Only the Latin family and order names are held to the width here.
      if (family.latin.size() > kLatinNameMax || family.order.size() > kLatinNameMax) {
        return fail(row, "the family \"" + family_field + "\" or its order \"" +
                             fields[latin_order_column] + "\" is longer than " +
                             std::to_string(kLatinNameMax) + " characters.");
      }
      taxonomy.families.push_back(std::move(family));
      previous_family = family_field;
    }
    // The species goes in after its family, so the position stored below points at it.
    taxonomy.families.back().species.push_back(std::move(species));
    if (code_column >= 0 && !fields[code_column].empty()) {
      // Only species with a non-empty code can be found by a later REPORT_AS.
      species_at[fields[code_column]] = {taxonomy.families.size() - 1,
                                         taxonomy.families.back().species.size() - 1};
    }
  }
  // A file with only issf, form or slash rows still fails here.
  if (taxonomy.families.empty()) {
    if (error) *error = source + ": no row of CATEGORY \"species\".";
    return false;
  }
  return true;
}

bool ReadTaxonomy(const std::filesystem::path& file, Taxonomy& taxonomy, std::string* error) {
  CsvTable table;
  if (!ReadCsvFile(file, table, error)) return false;
  // The path text becomes the source named in every message.
  return TaxonomyFromTable(table, file.string(), taxonomy, error);
}

}  // namespace quillo::data
