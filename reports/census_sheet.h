#pragma once
// What the census spreadsheet shows: the heading row by kind, one line per
// row of the census file (family, species, totals), then the number of
// species counted per column and the number of species.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "reports/page_census.h"

namespace quillo {

constexpr int kSheetColumns = 14;
using SheetRow = std::array<std::string, kSheetColumns>;

struct CensusSheet {
  std::string caption;  // the window's caption: the first title line
  std::string title;    // the title label: the second line and the species count
  SheetRow headings;
  std::vector<SheetRow> rows;

  // Family rows and the empty rows show bold: their column 1 is empty.
  bool Bold(size_t row) const { return rows[row][1].empty(); }
};

// The sheet of `kind` (8 to 11) from the rows of `file`. False with `error`
// naming the file when it cannot be opened or ends inside a row.
bool MakeCensusSheet(const AppState& state, int kind, const std::string& title1,
                     const std::string& title2, const CensusInfo& info,
                     const std::filesystem::path& file, CensusSheet& sheet, std::string& error);

}  // namespace quillo
