#pragma once
// The family jump table's rules: the six files as the program corrects them
// in memory, which table a pick comes from, what each cell shows, and the
// translation of the picked name into the text the main list is searched for.
#include <filesystem>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/files/jump_tables.h"
#include "core/ui/ui_services.h"

namespace quillo {

struct JumpTableModel {
  bool missing = true;     // JumpTablesMissing
  JumpTables tables;       // world_aliases has 52 entries once loaded
  bool taxonomic = false;  // JumpTaxonomic: kept between uses
};

// Reads the six files from the program folder and applies the corrections
// of the names. A missing file: "File <name> missing - Jump tables will not
// function." and the model stays missing.
void LoadJumpTables(JumpTableModel& model, const std::filesystem::path& prog_dir, UiServices& ui);

// The invoked checklist's area counts as North American: a place up to the
// states level whose state is not Hawaii, or one of the names that stand for
// the area. `jump_names` adds the two names only the jump table knows.
bool ChecklistIsNorthAmerican(const AppState& state, bool jump_names);

// JumpNAMode: the North American tables are shown.
bool JumpNorthAmerican(const AppState& state);

// What the grid shows.
struct JumpGrid {
  int columns = 5;
  int rows = 20;
  std::vector<std::string> cells;  // column by column; entry i at ((i) / rows, (i) % rows)
  std::string status;              // FamilyPanel2's text; empty when TaxPanel shows
  bool tax_panel = false;
};
JumpGrid FillFamilyGrid(const JumpTableModel& model, bool north_american, bool second_half);

// The text the cell (column, row) stands for: before the first comma, at
// most 36 characters; empty past the last entry.
std::string JumpChoiceAt(const JumpGrid& grid, int column, int row);

// The cell a text typed in the table goes to: the first name, counting
// column by column from cell `start` and on round from the first cell, that
// begins with `typed` (leading blanks and letter case aside); -1 when none.
int JumpCellTyped(const JumpGrid& grid, const std::string& typed, int start);

// The alias tables and the fixed replacements applied to a picked text.
std::string TranslateJumpChoice(const JumpTableModel& model, bool north_american,
                                std::string choice);

}  // namespace quillo
