/*
 * Turns the census file into the census spreadsheet. The caption and title come from the two title
 * lines and the species count, and the heading row is chosen by kind. Each fixed-size row of the
 * file becomes one sheet line, with species named from the World list. Two closing lines follow,
 * each after an empty row: the species counted per column, then the number of species.
 */
#include "reports/census_sheet.h"

#include <algorithm>
#include <fstream>
#include <unordered_map>

#include "core/text/path_text.h"
#include "core/text/text_helpers.h"

namespace quillo {

bool MakeCensusSheet(const AppState& state, int kind, const std::string& title1,
                     const std::string& title2, const CensusInfo& info,
                     const std::filesystem::path& file, CensusSheet& sheet, std::string& error) {
  sheet = CensusSheet{};
  sheet.caption = title1;
  sheet.title = title2 + " - " + std::to_string(info.species_count) + " Species";
  const int days = std::clamp(info.day_count, 0, 12);
  // The columns that carry counts; the others show a dash in every row, as
  // the printed census does.
  const int used = CensusCountedColumns(kind, info);

  SheetRow& head = sheet.headings;
  const auto heads = CensusColumnHeads(kind, info);
  if (kind == 8) {
    // Only kind 8 dashes the heads past `used`; kinds 9 and 10 head all twelve columns and leave
    // the dashing of data cells to CensusColumnCounted.
    for (int c = 1; c <= 12; ++c) head[c] = c <= used ? heads[c - 1] : "   -";
    head[13] = " Total";
  } else if (kind == 9) {
    head[0] = "Species";
    for (int c = 1; c <= 12; ++c) head[c] = " " + info.col_labels[c - 1];
    head[13] = "Total";
  } else if (kind == 10) {
    for (int c = 1; c <= 12; ++c) head[c] = "   " + heads[c - 1];
    head[13] = "Total";
  } else {
    for (int c = 1; c <= 12; ++c)
      head[c] = c <= days ? "   " + std::to_string(info.days[c - 1]) : "   -";
    head[13] = "Total";
  }

  // Species number to trimmed English name, families left out; when two nodes carry one number,
  // the later node's name wins.
  std::unordered_map<int16_t, std::string> names;
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    if (!node->record.IsFamily())
      names[node->record.species_number] = TrimBlanks(node->record.english_name);

  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "The census file " + PathText(file) + " cannot be opened.";
    return false;
  }
  uint8_t bytes[kCensusRowSize];
  for (;;) {
    in.read(reinterpret_cast<char*>(bytes), kCensusRowSize);
    const std::streamsize got = in.gcount();
    // Zero bytes read is the clean end of the file; anything between zero and a full row is a
    // fault.
    if (got == 0) break;
    if (got != static_cast<std::streamsize>(kCensusRowSize)) {
      error = "The census file " + PathText(file) + " ends inside a row.";
      return false;
    }
    const CensusRowType row = UnpackCensusRow(bytes);
    SheetRow line;
    if (row.type == 0) {
      line[0] = row.family;
    } else {
      // Row type 0 is a family line, 1 a species line, and any other type a totals line.
      const bool totals = row.type != 1;
      if (totals) {
        line[0] = "      Totals     ";
      } else {
        const auto name = names.find(row.species);
        line[0] = name != names.end()
                      ? name->second
                      : "Species " + std::to_string(row.species) + " (not in the master checklist)";
      }
      for (int c = 1; c <= 12; ++c) {
        const int32_t count = row.counts[static_cast<size_t>(c - 1)];
        if (!CensusColumnCounted(kind, info, c))
          line[c] = " - ";
        else if (kind == 11 && info.dots && !totals)
          line[c] = count != 0 ? "X  " : ".  ";
        else
          line[c] = std::to_string(count);
      }
      line[13] = std::to_string(row.counts[12]);
    }
    sheet.rows.push_back(line);
  }

  // An empty row: its column 1 is empty, so Bold shows it bold.
  sheet.rows.emplace_back();
  SheetRow species_totals;
  species_totals[0] = "Species Totals";
  for (int c = 1; c <= used; ++c)
    species_totals[c] = std::to_string(info.column_species[static_cast<size_t>(c - 1)]);
  for (int c = used + 1; c <= 12; ++c) species_totals[c] = " - ";
  // Only kind 11 dashes the total column of this row; the other kinds leave it empty.
  if (kind == 11) species_totals[13] = " - ";
  sheet.rows.push_back(species_totals);
  sheet.rows.emplace_back();
  SheetRow total_species;
  total_species[0] = "Total Species";
  total_species[1] = std::to_string(info.species_count);
  sheet.rows.push_back(total_species);
  return true;
}

}  // namespace quillo
