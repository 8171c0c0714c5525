// Paging, type-ahead and the filter of the places table with all 2,350
// slots filled: each should cost one page of cells, whatever the table holds.
#include <benchmark/benchmark.h>

#include "bench/support/silent_ui.h"
#include "core/rules/place_levels.h"
#include "entry/places_editor.h"

namespace quillo {
namespace {

using quillo::bench::SilentUi;

class NoNations : public NationPicker {
 public:
  bool SelectNation(std::string&, std::string&, std::string&) override { return false; }
  bool OpenNotice(const std::string&) override { return false; }
};

// Every slot filled; each place hangs under a place of the level above.
void FillTable(AppState& state) {
  for (int level = 1; level <= kPlaceLevels; ++level) {
    for (int slot = LevelFirstSlot(level); slot <= LevelLastSlot(level); ++slot) {
      PlaceRecType& place = state.Places[slot];
      place = EmptyPlace();
      place.place_number = static_cast<int16_t>(slot);
      place.name = "Place " + std::to_string(100000 + slot * 7919 % 9973);
      if (level < 6) place.parent = static_cast<int16_t>(LevelFirstSlot(level + 1) + slot % 100);
    }
    SortLevel(state.Places, level);
  }
}

struct Table {
  AppState state;
  SilentUi ui;
  NoNations nations;
  PlacesEditor editor{state, ui, nations, {}};
  Table() {
    FillTable(state);
    editor.Open();
  }
};

void BM_NextPage(benchmark::State& run) {
  Table table;
  for (auto _ : run) table.editor.NextPage();
}
BENCHMARK(BM_NextPage);

void BM_NextPageFiltered(benchmark::State& run) {
  Table table;
  table.editor.ChangeTab(4);
  table.editor.Filter();
  for (auto _ : run) table.editor.NextPage();
}
BENCHMARK(BM_NextPageFiltered);

void BM_TypeAhead(benchmark::State& run) {
  Table table;
  for (auto _ : run) {
    for (unsigned char ch : {'p', 'l', 'a', 'c', 'e', ' ', '1', '0', '9'})
      table.editor.TypeCharacter(ch);
    table.editor.ClearSearch();
  }
}
BENCHMARK(BM_TypeAhead);

}  // namespace
}  // namespace quillo
