/*
 * Checks the text helpers behind the main list, each on hand-made state with no window or data
 * set. It covers the cell text per list mode, the Latin panel and bird number texts, the caption
 * and info line per mode, the list font size table and the switch hint. Each test compares a
 * returned string or number with a fixed expectation.
 */
#include "mainwin/list_texts.h"

#include <gtest/gtest.h>

namespace quillo {
namespace {

// Builds a node with the given English name, seen mark and ABA flag. The Latin name is always Aix
// sponsa and the line number always 12, so expected texts can spell them out. The tests pass
// number 0 to get the heading form of a row.
SpeciesNode Node(const char* english, char seen, bool aba_seen, int16_t number = 7) {
  SpeciesNode node;
  node.record.species_number = number;
  node.record.english_name = english;
  node.record.genus = "Aix";
  node.record.epithet = "sponsa";
  node.record.seen_mark = static_cast<uint8_t>(seen);
  node.record.aba_seen = aba_seen ? 1 : 0;
  node.line_number = 12;
  return node;
}

TEST(ListTexts, CellMarksPerMode) {
  AppState state;
  state.ListMode = kWorldMode;
  // In world mode a '*' mark shows as one quote in the mark columns ahead of the name, and the ABA
  // flag adds nothing.
  EXPECT_EQ(CellText(state, Node("Wood Duck", '*', true), false), "  '   Wood Duck");
  EXPECT_EQ(CellText(state, Node("Wood Duck", ' ', false), false), "      Wood Duck");
  // The last argument switches the cell to the Latin name while the mark columns stay.
  EXPECT_EQ(CellText(state, Node("Wood Duck", '*', false), true), "  '   Aix sponsa");
  // Number 0 gives the heading form: one blank, then the name, with no mark columns.
  EXPECT_EQ(CellText(state, Node("Ducks", ' ', false, 0), false), " Ducks");
  state.ListMode = kNorthAmericaMode;
  // North America mode adds a second quote when the ABA flag is set.
  EXPECT_EQ(CellText(state, Node("Wood Duck", '*', true), false), "  ''  Wood Duck");
  EXPECT_EQ(CellText(state, Node("Wood Duck", '*', false), false), "  '   Wood Duck");
  // A checklist being marked: its seen bit, and the endemic marker.
  state.CLMarking = true;
  // With checklist marking on, this CLBitWord and EndemicsCharacter give a record with these
  // checklist and endemic bits a second quote and a '!' in the third column.
  state.CLBitWord = 2;
  state.Options.EndemicsCharacter = 1;
  SpeciesNode endemic = Node("Wood Duck", '*', false);
  endemic.record.seen_in_checklist = 1;
  endemic.record.endemic_bits = 1;
  EXPECT_EQ(CellText(state, endemic, false), "  ''! Wood Duck");
  SpeciesNode long_name = Node("", ' ', false);
  long_name.record.english_name = std::string(60, 'x');
  state.CLMarking = false;
  // A 60-character name is cut to 48 characters, after the 6 mark columns: 54 in all.
  EXPECT_EQ(CellText(state, long_name, false).size(), 6u + 48u);
}

TEST(ListTexts, PanelsAndBirdNumbers) {
  EXPECT_EQ(LatinPanelText(Node("Wood Duck", ' ', false), false), "Aix sponsa");
  EXPECT_EQ(LatinPanelText(Node("Wood Duck", ' ', false), true), "Wood Duck");
  EXPECT_EQ(BirdNumberText(Node("Wood Duck", ' ', false, 150)), " 150 12");
  EXPECT_EQ(BirdNumberText(Node("Ducks", ' ', false, 0)), " ----");
}

TEST(ListTexts, CaptionsAndInfoPerMode) {
  AppState state;
  state.DataSetName = "SAMPLE";
  state.SpeciesCount = 612;
  state.SeenCount = 40;
  state.NASpeciesCount = 300;
  state.NASeenCount = 25;
  struct Case {
    ListModeType mode;
    const char* caption;
    const char* info;
  } cases[] = {
      {kWorldMode, "Quillo - Version 6.00M ::: World Mode ::: 612 species ::: SAMPLE",
       "' = 40 seen worldwide"},
      {kNorthAmericaMode, "Quillo - Version 6.00M ::: N.A. Mode ::: 300 species ::: SAMPLE",
       "'' = 25 seen in ABA Area"},
      {kChecklistMode, "Quillo - Version 6.00M ::: Checklist Mode ::: 612 species ::: SAMPLE",
       "'' = 40 seen in Checklist area"},
  };
  for (const Case& c : cases) {
    state.ListMode = c.mode;
    // North America mode takes its count from NASpeciesCount and NASeenCount. Checklist mode uses
    // the world counts, 612 and 40.
    ModeTitle title = MakeModeTitle(state);
    EXPECT_EQ(title.caption, c.caption);
    EXPECT_EQ(title.info, c.info);
  }
  state.ListMode = kWorldMode;
  // The second argument is appended to the caption unchanged.
  EXPECT_EQ(MakeModeTitle(state, " - Netbook 1024 X 600 - 96").caption,
            "Quillo - Version 6.00M ::: World Mode ::: 612 species ::: SAMPLE - Netbook 1024 X "
            "600 - 96");
}

TEST(ListTexts, FontSizeTable) {
  struct Case {
    bool large, scaled, compact;
    int dpi, size;
  } cases[] = {
      {true, true, false, 120, 13},  {true, false, true, 96, 10}, {true, false, true, 120, 9},
      {true, false, false, 120, 11}, {false, true, true, 96, 15}, {false, false, true, 96, 10},
      {false, false, false, 96, 12},
  };
  // Large and compact give 10 points at 96 dpi but 9 at 120; other rows pin the remaining
  // combinations tried.
  for (const Case& c : cases) {
    // The streamed flags and dpi name the failing row.
    EXPECT_EQ(ListFontSize(c.large, c.scaled, c.compact, c.dpi), c.size)
        << c.large << c.scaled << c.compact << c.dpi;
  }
}

TEST(ListTexts, SwitchHints) {
  AppState state;
  state.ListMode = kNorthAmericaMode;
  EXPECT_EQ(SwitchHint(state), "Switch to World mode");
  state.ListMode = kWorldMode;
  EXPECT_EQ(SwitchHint(state), "Switch to NA mode");
  // One record in CLList makes a checklist exist, and the hints then offer checklist mode among
  // the targets.
  state.CLList.Append(MasterRecType{}, 1);
  state.ListMode = kNorthAmericaMode;
  EXPECT_EQ(SwitchHint(state), "Switch to Checklist or World mode");
  state.ListMode = kChecklistMode;
  EXPECT_EQ(SwitchHint(state), "Switch to World or NA mode");
}

}  // namespace
}  // namespace quillo
