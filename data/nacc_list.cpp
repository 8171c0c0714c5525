/*
 * Reads the AOS checklist CSV and keeps the scientific names that earn the North American flag.
 * ReadNorthAmericanList loads the file and passes the table to NorthAmericanFromTable, which
 * filters its rows.
 */
#include "data/nacc_list.h"

namespace quillo::data {

bool NorthAmericanFromTable(const CsvTable& table, const std::string& source,
                            std::set<std::string>& scientific_names, std::string* error) {
  // The set is cleared first, so a missing column leaves it empty.
  scientific_names.clear();
  if (!RequireColumns(table, {"rank", "species", "status_accidental", "status_hawaiian"}, source,
                      error)) {
    return false;
  }
  const int rank = table.Column("rank");
  const int species = table.Column("species");
  const int accidental = table.Column("status_accidental");
  const int hawaiian = table.Column("status_hawaiian");
  for (const auto& row : table.rows) {
    if (row[rank] != "species") continue;
    // Any non-empty status value excludes the row, not just "A" or "H". Rows with an empty species
    // cell are skipped.
    if (!row[accidental].empty() || !row[hawaiian].empty()) continue;
    if (!row[species].empty()) scientific_names.insert(row[species]);
  }
  return true;
}

bool ReadNorthAmericanList(const std::filesystem::path& file,
                           std::set<std::string>& scientific_names, std::string* error) {
  CsvTable table;
  if (!ReadCsvFile(file, table, error)) return false;
  return NorthAmericanFromTable(table, file.string(), scientific_names, error);
}

}  // namespace quillo::data
