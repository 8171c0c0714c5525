#pragma once
// The AOS checklist of North and Middle American birds in its CSV layout
// (id, rank, common_name, ..., species, ..., status_accidental,
// status_hawaiian, ...). It says which species get the North American flag.
#include <filesystem>
#include <set>
#include <string>

#include "data/csv_table.h"

namespace quillo::data {

// The scientific names ("Genus epithet", as the file spells them) of the
// species that belong on the North American list: every row of rank
// "species" except accidentals ("A") and species found in the area only in
// Hawaii ("H"). False with a message naming the file for a missing column.
bool NorthAmericanFromTable(const CsvTable& table, const std::string& source,
                            std::set<std::string>& scientific_names, std::string* error);
bool ReadNorthAmericanList(const std::filesystem::path& file,
                           std::set<std::string>& scientific_names, std::string* error);

}  // namespace quillo::data
