#pragma once
// The texts of the main window: a cell of the species list, the two status
// panels, the caption per mode, the Switch button's hint and the list's font
// size. Windows-1252 texts, as stored.
#include <string>

#include "core/app_state.h"

namespace quillo {

// The endemic marker of the options: ".", "!", a blank or the bullet.
char EndemicsChar(const AppState& state);

// A cell: a family row is a blank and its name; a species row a 6-character
// mark prefix and its name. Names are English, or genus and epithet.
std::string CellText(const AppState& state, const SpeciesNode& node, bool latin_display);

// The panel below the grid: the other name of the selected row.
std::string LatinPanelText(const SpeciesNode& node, bool latin_display);
// The info panel with bird numbers on: " <species number> <line>" or " ----".
std::string BirdNumberText(const SpeciesNode& node);

struct ModeTitle {
  std::string caption;
  std::string info;
};
// `compact_suffix`: " - Netbook <w> X <h> - <dpi>" on a compact screen, else empty.
ModeTitle MakeModeTitle(const AppState& state, const std::string& compact_suffix = {});

// The Switch button's hint after a change of mode.
std::string SwitchHint(const AppState& state);

// The list's font size in points.
int ListFontSize(bool large_fonts, bool window_scaled, bool compact_screen, int pixels_per_inch);

}  // namespace quillo
