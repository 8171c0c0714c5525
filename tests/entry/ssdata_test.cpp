/*
 * Tests the subspecies support: reading and writing source lines, the reversible line scrambling,
 * the packed record layout, and the SubspeciesData build together with SelectSubspecies lookups.
 * The Subspecies fixture adds five species to state.WorldList and writes a source file into
 * state.ProgDir. Each test then either calls PrepareSubspeciesData to build the data files in
 * state.DataDir, or lets SelectSubspecies build them. It checks the texts the fixture's ui
 * recorded and what ScriptedPicker was shown. Built files persist between calls within a test, so
 * later steps see the earlier build unless SSDATA.DAT and SSDATA.IX are removed.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/io/safe_replace.h"
#include "core/io/text_lines.h"
#include "core/ui/wait_stages.h"
#include "entry/comment_entry.h"
#include "entry/ssdata_file.h"
#include "entry/ssdata_source.h"
#include "tests/entry/entry_fixture.h"

namespace quillo {
namespace {

using test::EntryFixture;
namespace fs = std::filesystem;

// Each case gives a raw line, whether IsSpeciesLine accepts it, and the text the matching reader
// returns: the species name for a species line, the subspecies text otherwise. Lines starting with
// a blank then 'o' are species lines, while a bare 'o' is not.
TEST(SubspeciesLines, KindNameAndText) {
  struct Case {
    std::string line;
    bool species;
    std::string name_or_text;
  };
  const Case cases[] = {
      {" oDark-eyed Junco  Junco hyemalis", true, "Dark-eyed Junco"},
      {" o\tMallard \t", true, "Mallard"},
      {" oNo Scientific Name", true, "No Scientific Name"},
      {"    ssp. oreganus (Oregon)", false, "oreganus (Oregon)"},
      {"123456789", false, ""},
      {"         *2 group", false, "*2 group"},
      {"o", false, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsSpeciesLine(c.line), c.species) << c.line;
    EXPECT_EQ(c.species ? LineSpeciesName(c.line) : LineSubspeciesText(c.line), c.name_or_text)
        << c.line;
  }
  // Lines written by SpeciesSourceLine and SubspeciesSourceLine read back to the same name and
  // text.
  EXPECT_TRUE(IsSpeciesLine(SpeciesSourceLine("Mallard", "Anas platyrhynchos")));
  EXPECT_EQ(LineSpeciesName(SpeciesSourceLine("Mallard", "Anas platyrhynchos")), "Mallard");
  EXPECT_EQ(LineSubspeciesText(SubspeciesSourceLine("diazi")), "diazi");
  // The scientific name: the first two words after the two blanks.
  EXPECT_EQ(LineScientificName(SpeciesSourceLine("Mallard", "Anas platyrhynchos")),
            "Anas platyrhynchos");
  // Extra blanks between the two words are collapsed, and anything after them, such as the author
  // and year, is dropped.
  EXPECT_EQ(LineScientificName(" oSong Sparrow   Melospiza  melodia (Wilson, 1810)"),
            "Melospiza melodia");
  // With no scientific name, or only one word after the gap, the result is empty.
  EXPECT_EQ(LineScientificName(" oNo Scientific Name"), "");
  EXPECT_EQ(LineScientificName(" oOne Word  Anas"), "");
}

TEST(SubspeciesLines, ScrambleRoundTripsEveryByteAndKeepsLinesWhole) {
  std::string all;
  // All 256 byte values, so every byte goes through ScrambleLine once.
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  std::string scrambled = ScrambleLine(all);
  EXPECT_EQ(scrambled.size(), all.size());
  // Same length and a different string, yet UnscrambleLine restores it exactly.
  EXPECT_NE(scrambled, all);
  EXPECT_EQ(UnscrambleLine(scrambled), all);
  // Text (blanks and above, and tabs) never scrambles to a line end, at any
  // position of a line.
  for (int c = 0; c < 256; ++c) {
    // Control bytes other than tab are skipped, since only text bytes must avoid becoming CR or
    // LF.
    if (c < 32 && c != '\t') continue;
    // A 40-byte run of one value, so the check covers each position from 0 to 39.
    std::string line(40, static_cast<char>(c));
    for (char s : ScrambleLine(line)) EXPECT_TRUE(s != '\n' && s != '\r') << c;
  }
}

TEST(SubspeciesRecord, LayoutKeyAndExtinctMarker) {
  SubspeciesRecType rec;
  rec.kind = 0;
  rec.species = 42;
  rec.name = "insularis";
  // kSubspeciesRecSize bytes, filled by PackSubspeciesRec.
  uint8_t bytes[kSubspeciesRecSize];
  PackSubspeciesRec(rec, bytes);
  // Byte 4 holds kind, byte 5 the species number 42, byte 7 the name length 9 for 'insularis', and
  // from byte 8 the name in scrambled form.
  EXPECT_EQ(bytes[4], 0);
  EXPECT_EQ(bytes[5], 42);
  EXPECT_EQ(bytes[7], 9);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes + 8), 9), ScrambleLine("insularis"));
  // Byte 43, well past the 9 name bytes, holds a blank.
  EXPECT_EQ(bytes[43], ' ');
  EXPECT_EQ(UnpackSubspeciesRec(bytes).name, "insularis");
  // The key is the species number right-aligned in five characters: 42 becomes three blanks and
  // then '42'.
  EXPECT_EQ(SubspeciesKey(42), "   42");

  // A leading marker byte is removed and ' (extinct)' is appended, while a name without the marker
  // is unchanged.
  EXPECT_EQ(ExtinctMarked("\x86nigrescens"), "nigrescens (extinct)");
  EXPECT_EQ(ExtinctMarked("pallidus"), "pallidus");
  // The marked result is cut to 36 characters: 30 letters plus the 10-character suffix would make
  // 40, so only ' (exti' remains.
  EXPECT_EQ(ExtinctMarked(std::string(30, 'a') + "\x86"), std::string(30, 'a') + " (exti");
}

// A picker that records what it was shown and picks a line (or cancels).
class ScriptedPicker : public SubspeciesPicker {
 public:
  int pick = 0;  // -1 cancels
  // Counts PickLine calls, so a test can tell that no list was shown.
  int shown = 0;
  std::string heading;
  std::vector<std::string> lines;
  bool ok_caption = false;
  // Records the heading, lines and OK-caption flag before deciding, so they hold the last call's
  // values even when the call cancels.
  bool PickLine(const std::string& h, const std::vector<std::string>& l, bool ok,
                std::string& picked) override {
    ++shown;
    heading = h;
    lines = l;
    ok_caption = ok;
    // Any index outside the shown lines, including -1 or any index into an empty list, returns
    // false.
    if (pick < 0 || pick >= static_cast<int>(l.size())) return false;
    picked = l[static_cast<size_t>(pick)];
    return true;
  }
};

class Subspecies : public EntryFixture {
 protected:
  // Mallard, Gadwall and Dark-eyed Junco match source lines by name, Teal has no source line, and
  // no line names Ducks at 0.
  void SetUp() override {
    EntryFixture::SetUp();
    AddSpecies(0, "Ducks");
    AddSpecies(10, "Mallard");
    AddSpecies(20, "Gadwall");
    AddSpecies(30, "Dark-eyed Junco");
    AddSpecies(50, "Teal");
  }
  void AddSpecies(int16_t number, const std::string& name) {
    MasterRecType rec;
    rec.species_number = number;
    rec.english_name = name;
    // The second argument is the next position, one past the current list size.
    state.WorldList.Append(rec, static_cast<int16_t>(state.WorldList.size() + 1));
  }
  void WriteSource(const std::vector<std::string>& lines) {
    std::string error;
    // ASSERT inside a void helper ends only the helper, not the calling test.
    ASSERT_TRUE(WriteSubspeciesSource(state.ProgDir, lines, &error)) << error;
  }
  std::vector<std::string> Source() {
    // Covers a subspecies line before any species, an extinct-marked subspecies, a species with no
    // subspecies, a species missing from WorldList whose subspecies are dropped, and extra blanks
    // with a trailing tab.
    return {"    ssp. orphan before any species",
            " oMallard  Anas platyrhynchos",
            "    ssp. platyrhynchos",
            "    ssp. \x86oustaleti",
            "    ssp. diazi (Mexican)",
            " oGadwall  Mareca strepera",
            " oUnknown Bird  Ignota ignota",
            "    ssp. dropped",
            " oDark-eyed Junco  Junco hyemalis",
            "    ssp.   oreganus (Oregon)\t"};
  }
  ScriptedPicker picker;
};

TEST_F(Subspecies, BuiltFromTheSourceAndListed) {
  WriteSource(Source());
  SubspeciesData data(state, ui);
  ASSERT_TRUE(data.PrepareSubspeciesData());
  // The build notice is the only info text shown.
  EXPECT_EQ(ui.Texts("info"), (std::vector<std::string>{"I will now build the Subspecies File -- "
                                                        "this will take a while -- Click OK"}));
  // With the fixture's settings, no SSDATA.SSD stays in the data directory after the build.
  EXPECT_FALSE(fs::exists(state.DataDir / "SSDATA.SSD"));
  // The build writes the data set's file through: its busy window says it
  // cannot be stopped, and offers no Cancel.
  EXPECT_EQ(ui.busy_words, std::vector<std::string>{wait_stages::kBuildSubspecies});
  // The cannot-stop notice is switched on for the build and off after it.
  EXPECT_EQ(ui.cannot_stop_notices, (std::vector<bool>{true, false}));
  EXPECT_TRUE(ui.cancel_offers.empty());
  std::string missed;
  ASSERT_TRUE(ReadWholeFile(state.DataDir / "SSMISS.TXT", missed));
  // SSMISS.TXT lists the species line that no WorldList entry matched, a blank line, then the
  // count; the orphan line before any species is not listed.
  EXPECT_EQ(SplitLines(missed),
            (std::vector<std::string>{" oUnknown Bird  Ignota ignota", "", "1 missed subspecies"}));

  picker.pick = 1;
  // Index 1 is the second line. Lines are shown with two leading blanks, which the returned text
  // drops, and the extinct marker has already become its suffix.
  EXPECT_EQ(SelectSubspecies(state, ui, picker, 10), "oustaleti (extinct)");
  EXPECT_EQ(picker.heading, "Mallard");
  EXPECT_EQ(picker.lines, (std::vector<std::string>{"  platyrhynchos", "  oustaleti (extinct)",
                                                    "  diazi (Mexican)"}));
  picker.pick = 0;
  // The extra blanks after 'ssp.' and the trailing tab are stripped.
  EXPECT_EQ(SelectSubspecies(state, ui, picker, 30), "oreganus (Oregon)");  // trimmed
  picker.pick = -1;
  // A cancelled pick returns an empty string.
  EXPECT_EQ(SelectSubspecies(state, ui, picker, 10), "");
}

// A species renamed in the data set is found by its scientific name when the
// file is built, unless a line of the source names it as it is now.
TEST_F(Subspecies, ARenamedSpeciesIsFoundByItsScientificName) {
  WriteSource(Source());
  // Sets the English name and both scientific-name parts on every node with the given number.
  auto set = [this](int16_t number, const char* english, const char* genus, const char* epithet) {
    for (SpeciesNode* node = state.WorldList.head(); node; node = node->next) {
      if (node->record.species_number != number) continue;
      node->record.english_name = english;
      node->record.genus = genus;
      node->record.epithet = epithet;
    }
  };
  set(10, "Mallard (incl. Domestic)", "Anas", "platyrhynchos");
  set(30, "Dark-eyed Junco", "Junco", "hyemalis");
  {
    SubspeciesData data(state, ui);
    ASSERT_TRUE(data.PrepareSubspeciesData());
    // Mallard's line still reaches species 10 through Anas platyrhynchos, though its English name
    // no longer matches.
    EXPECT_EQ(data.MissedCount(), 1);  // Unknown Bird only
  }
  picker.pick = 0;
  EXPECT_EQ(SelectSubspecies(state, ui, picker, 10), "platyrhynchos");
  // The heading is the data set's current name, not the source's.
  EXPECT_EQ(picker.heading, "Mallard (incl. Domestic)");
  EXPECT_EQ(picker.lines.size(), 3u);

  // Renamed to a name the source has for another species: that line's list
  // only, never two under one species.
  fs::remove(state.DataDir / "SSDATA.DAT");
  fs::remove(state.DataDir / "SSDATA.IX");
  set(10, "Gadwall", "Anas", "platyrhynchos");
  set(20, "Gadwall Duck", "Mareca", "strepera");
  {
    SubspeciesData data(state, ui);
    ASSERT_TRUE(data.PrepareSubspeciesData());
    // The source's Gadwall line takes species 10 by name, so the Mallard line is left unmatched
    // and counts as missed.
    EXPECT_EQ(data.MissedCount(), 2);  // Mallard and Unknown Bird
  }
  // Species 10 now carries Gadwall's empty list: the heading is shown with no lines and the result
  // is empty.
  EXPECT_EQ(SelectSubspecies(state, ui, picker, 10), "");
  EXPECT_EQ(picker.heading, "Gadwall");
  EXPECT_TRUE(picker.lines.empty());
}

TEST_F(Subspecies, ASpeciesWithoutSubspeciesIsSaidSo) {
  WriteSource(Source());
  // Cleared so the texts checked below come only from this call's rebuild and lookup.
  ui.shown.clear();
  // Teal has no source line, so no picker is shown; an info text names the species instead.
  EXPECT_EQ(SelectSubspecies(state, ui, picker, 50), "");
  EXPECT_EQ(picker.shown, 0);
  // No build has run yet, so the lookup rebuilds first and says so.
  EXPECT_EQ(ui.Texts("mess")[0],
            "Master Checklist change - recreating Subspecies files\n\rClick OK");
  // The one rebuild asks one OK: the build says nothing more before it starts.
  EXPECT_EQ(ui.Texts("info"), std::vector<std::string>{"No subspecies for Teal"});
  // Gadwall's line is followed by another species line: a heading alone.
  EXPECT_EQ(SelectSubspecies(state, ui, picker, 20), "");
  // Unlike Teal, Gadwall has a source line, so the picker is shown once with an empty list.
  EXPECT_EQ(picker.shown, 1);
  EXPECT_EQ(picker.heading, "Gadwall");
  EXPECT_TRUE(picker.lines.empty());
}

TEST_F(Subspecies, TheDialogsOkCaptionIsOneShot) {
  WriteSource(Source());
  // SelectSubspecies passes this flag to the picker as the OK caption and then clears it.
  state.PickSubspecies = true;
  SelectSubspecies(state, ui, picker, 10);
  EXPECT_TRUE(picker.ok_caption);
  EXPECT_FALSE(state.PickSubspecies);
}

TEST_F(Subspecies, AFileOfAnotherMasterChecklistIsRebuilt) {
  WriteSource(Source());
  // Keeps SSDATA.SSD after each build in this test.
  state.DeleteSsdAfterBuild = false;
  {
    SubspeciesData data(state, ui);
    ASSERT_TRUE(data.PrepareSubspeciesData());
  }
  ui.shown.clear();
  {
    SubspeciesData data(state, ui);
    ASSERT_TRUE(data.PrepareSubspeciesData());
    // A second prepare against an unchanged WorldList shows nothing and builds nothing.
    EXPECT_TRUE(ui.shown.empty());  // matches: used as it is
  }
  // Renumbered: Mallard is now 40 and 10 is gone.
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    if (node->record.species_number == 10) node->record.species_number = 40;
  SubspeciesData data(state, ui);
  ASSERT_TRUE(data.PrepareSubspeciesData());
  // Renumbering 10 to 40 makes the built file disagree with WorldList, so the single info text is
  // the build notice again.
  EXPECT_EQ(ui.Texts("info").size(), 1u);  // built again
  picker.pick = 0;
  // After the rebuild, Mallard's list is found under 40.
  EXPECT_EQ(SelectSubspecies(state, ui, picker, 40), "platyrhynchos");
}

TEST_F(Subspecies, AMissingSourceTurnsSupportOff) {
  SubspeciesData data(state, ui);
  // With no source in ProgDir the prepare fails, sets SubspeciesFailed and names the expected
  // source path.
  EXPECT_FALSE(data.PrepareSubspeciesData());
  EXPECT_TRUE(state.SubspeciesFailed);
  ASSERT_EQ(ui.Texts("info").size(), 1u);
  EXPECT_EQ(ui.Texts("info")[0], "Subspecies data file " + state.ProgDir.string() +
                                     "/SSDATA.QLO missing -- subspecies support not available");
  // A later prepare fails again, this time with the general error message.
  EXPECT_FALSE(data.PrepareSubspeciesData());
  EXPECT_EQ(ui.Texts("info")[1],
            "Error creating subspecies data -- subspecies support not available");
  // SelectSubspecies then returns empty and reports that the data file could not open.
  EXPECT_EQ(SelectSubspecies(state, ui, picker, 10), "");
  EXPECT_EQ(ui.Texts("mess").back(), "SubSpecies data file failed to open");
}

// A subspecies file that a killed run left marked is refused: the message
// names it and the menu item that builds it again.
TEST_F(Subspecies, ARefusedOpenNamesTheFileAndTheMenuItemThatRepairsIt) {
  WriteSource(Source());
  {
    SubspeciesData data(state, ui);
    ASSERT_TRUE(data.PrepareSubspeciesData());
  }
  // Leaves SSDATA.DAT marked as not closed properly, as a killed run would.
  test::MarkChanged(state.DataDir / "SSDATA.DAT");
  ui.shown.clear();
  EXPECT_EQ(SelectSubspecies(state, ui, picker, 10), "");
  // The single info text gives the error code, the file's full path and the repairing menu item;
  // the usual failed-to-open message follows.
  EXPECT_EQ(ui.Texts("info"),
            std::vector<std::string>{"Subspecies file open error 10010\n\r" +
                                     (state.DataDir / "SSDATA.DAT").string() +
                                     " was not closed properly when Quillo last ran.\n\r"
                                     "Utilities > Reindex Subspecies Data repairs it."});
  EXPECT_EQ(ui.Texts("mess"), std::vector<std::string>{"SubSpecies data file failed to open"});
}

TEST_F(Subspecies, TheCommentEntryPicksWithAnOkButton) {
  WriteSource(Source());
  // The asker is built once and later called with a species number. It shows the picker with the
  // OK caption and leaves PickSubspecies false.
  SubspeciesAsker ask = SubspeciesFromDataSet(state, ui, picker);
  picker.pick = 2;
  EXPECT_EQ(ask(10), "diazi (Mexican)");
  EXPECT_TRUE(picker.ok_caption);
  EXPECT_FALSE(state.PickSubspecies);
}

}  // namespace
}  // namespace quillo
