#include "mainwin/bird_search.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include "core/files/band_code_files.h"
#include "core/rules/taxon_lists.h"
#include "core/text/cp1252.h"
#include "core/text/typed_text.h"
#include "data/taxonomy.h"
#include "tests/support/banders_world.h"
#include "tests/support/scripted_ui.h"

namespace quillo {
namespace {

class ScriptedNames : public NameEntryService {
 public:
  std::deque<std::string> answers;
  std::vector<int> modes;
  std::string GetNameEntry(const std::string&, uint8_t mode) override {
    modes.push_back(mode);
    std::string answer = answers.empty() ? std::string() : answers.front();
    if (!answers.empty()) answers.pop_front();
    return answer;
  }
};

class ScriptedPicker : public SpeciesPicker {
 public:
  int answer = 0;
  std::vector<std::vector<std::string>> shown;
  int PickSpecies(const std::vector<std::string>& names) override {
    shown.push_back(names);
    return answer;
  }
};

struct Row {
  const char* english;
  const char* genus;
  const char* epithet;
  int16_t number;  // 0: a family row
  bool north_american;
};

class Search : public ::testing::Test {
 protected:
  void SetUp() override {
    const Row rows[] = {
        {"Ducks, Geese, and Waterfowl", "Anseriformes", "Anatidae", 0, true},
        {"Wood Duck", "Aix", "sponsa", 10, true},
        {"Mandarin Duck", "Aix", "galericulata", 20, false},
        {"Swallows", "Passeriformes", "Hirundinidae", 0, true},
        {"Barn Swallow", "Hirundo", "rustica", 30, true},
        {"Thrushes", "Passeriformes", "Turdidae", 0, true},
        {"American Robin", "Turdus", "migratorius", 40, true},
        {"Eurasian Blackbird", "Turdus", "merula", 50, false},
        {"Passer Test", "Passerina", "turdiformis", 60, false},
    };
    int16_t line = 1;
    for (const Row& row : rows) {
      MasterRecType record;
      record.english_name = row.english;
      record.genus = row.genus;
      record.epithet = row.epithet;
      record.species_number = row.number;
      record.aba_species = row.north_american ? 1 : 0;
      state.WorldList.Append(record, line++);
      if (row.north_american)
        state.NAList.Append(record, static_cast<int16_t>(state.NAList.size() + 1));
    }
    SetWorldMode(state);
    view.MasterLoaded();
    view.FillMasterGrid();
  }
  std::string TopName() const { return view.Top()->record.english_name; }

  AppState state;
  test::ScriptedUi ui;
  SpeciesListView view{state, 4};
  ScriptedNames names;
  ScriptedPicker picker;
  SpeciesSearch search{state, ui, view, names, picker};
};

TEST_F(Search, TextFormsMatchTheirFields) {
  struct Case {
    const char* text;
    const char* found;
  } cases[] = {
      {"duck", "Ducks, Geese, and Waterfowl"},
      {"wood DUCK", "Wood Duck"},
      {"/ hirundinidae", "Swallows"},
      {"/tur mer", "Eurasian Blackbird"},
      {"/hirundo", "Barn Swallow"},
      {"/pas turdi", "Thrushes"},  // a family row: order and family
      {"/passerina turdi", "Passer Test"},
      {"/ turdi", "Thrushes"},
  };
  for (const Case& c : cases) {
    SpeciesNode* node = state.ListHead;
    ASSERT_TRUE(search.SearchSpecies(node, c.text)) << c.text;
    EXPECT_EQ(node->record.english_name, c.found) << c.text;
  }
  SpeciesNode* node = state.ListHead;
  EXPECT_FALSE(search.SearchSpecies(node, "penguin"));
  EXPECT_EQ(node, nullptr);
}

TEST_F(Search, FindThenNextThenNoFurtherMatches) {
  names.answers = {"duck"};
  search.Find();
  EXPECT_EQ(names.modes, std::vector<int>{kFindBirdEntry});
  EXPECT_EQ(TopName(), "Ducks, Geese, and Waterfowl");
  EXPECT_EQ(view.Selected(), 0);
  search.Next();
  EXPECT_EQ(TopName(), "Wood Duck");
  search.Next();
  EXPECT_EQ(TopName(), "Mandarin Duck");
  search.Next();
  EXPECT_EQ(ui.LastText(), "No further matches found for \"duck\"");
  EXPECT_FALSE(search.FindActive);
  search.Next();  // nothing once the search ended
  EXPECT_EQ(ui.shown.size(), 1u);

  SetNorthAmericaMode(state);
  view.FillMasterGrid();
  search.FindSpecies("mandarin");
  EXPECT_EQ(ui.LastText(), "No match found for \"mandarin\" (in N.A. mode)");
}

// A name typed or pasted with blanks at its ends, or in double quotes
// (straight or typographic) is looked for without them, by Find and Band.
TEST_F(Search, FindAndBandLookForTheNameWithoutTheBlanksAndQuotesAroundIt) {
  struct Case {
    bool band;
    const char* entered;  // as the window hands it over, in the code page's bytes
    const char* found;
  } cases[] = {
      {false, "Mandarin Duck ", "Mandarin Duck"}, {false, "  barn swallow", "Barn Swallow"},
      {false, "\x93Wood Duck\x94", "Wood Duck"},  {false, " \"american robin\" ", "American Robin"},
      {true, " AMRO", "American Robin"},          {true, "\"wodu\"", "Wood Duck"},
  };
  state.BandCodeList = {{"amro", "american robin"}, {"wodu", "wood duck"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entered);
    names.answers = {c.entered};
    if (c.band) {
      search.Band();
    } else {
      search.Find();
    }
    EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
    EXPECT_EQ(TopName(), c.found);
    ui.shown.clear();
  }
  // Nothing left of it: nothing looked for, nothing said.
  names.answers = {"\"  \""};
  search.Find();
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
}

// A name as the Find window takes it when it is pasted: through the
// field's gate, by the window's own rule, into the code page's bytes.
std::string PastedIntoFind(const char* utf8) {
  const TypedText taken =
      OneLineTypedText(QString::fromUtf8(utf8), NameEntrySetupFor(kFindBirdEntry).letters);
  return ToCp1252(taken.text);
}

// Names copied from a web page or a mail carry typographic quotes, dashes
// and blanks where the lists write plain ones (and a name the user typed
// in with a curly apostrophe is found by a straight one).
TEST(FindLookAlikes, PastedNamesMatchTheNamesTheListsWrite) {
  struct Case {
    const char* pasted;
    const char* name;
    bool found;
  } cases[] = {
      {"R\u00fcppell\u2019s Griffon", "R\u00fcppell's Griffon", true},
      {"B\u00f6hm\u2019s Bee-eater", "B\u00f6hm's Bee-eater", true},
      {"b\u00f6hm\u2018s bee\u2013eater", "B\u00f6hm's Bee-eater", true},
      {"B\u00f6hm\u201bs Bee\u2010eater", "B\u00f6hm's Bee-eater", true},
      {"B\u00f6hm\u2032s Bee\u2011eater", "B\u00f6hm's Bee-eater", true},
      {"B\u00f6hm\u00b4s Bee\u2012eater", "B\u00f6hm's Bee-eater", true},
      {"B\u00f6hm's Bee\u2014eater", "B\u00f6hm's Bee-eater", true},
      {"B\u00f6hm's\u00a0Bee-eater", "B\u00f6hm's Bee-eater", true},
      {"\u201cMexican\u201d Duck", "\"Mexican\" Duck", true},
      {"\u201eMexican\u201f Duck", "\"Mexican\" Duck", true},
      {"\u2033Mexican\u2033 Duck", "\"Mexican\" Duck", true},
      {"R\u00fcppell's Warbler", "R\u00fcppell\u2019s Warbler", true},
      // Only look-alikes: a letter, a blank or an accent still counts.
      {"B\u00f6hm\u2019s Bee eater", "B\u00f6hm's Bee-eater", false},
      {"Bohm\u2019s Bee-eater", "B\u00f6hm's Bee-eater", false},
      {"B\u00f6hm\u2019s Beeeater", "B\u00f6hm's Bee-eater", false},
      {"Rueppell's", "R\u00fcppell's Griffon", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pasted);
    SpeciesNode node;
    node.record.english_name = ToCp1252(QString::fromUtf8(c.name));
    node.record.species_number = 1;
    const std::string find_text = PastedIntoFind(c.pasted);
    EXPECT_EQ(NodeMatches(node, find_text, false), c.found);
    // As a band code's whole name, too: each look-alike is one byte.
    EXPECT_EQ(NodeMatches(node, find_text, true),
              c.found && find_text.size() == node.record.english_name.size());
  }
}

// The names the testers pasted, in a full world taxonomy: Find shows the
// bird, with no message.
TEST(FindLookAlikes, PastedNamesAreFoundInAFullTaxonomy) {
  const std::filesystem::path file =
      std::filesystem::path(QUILLO_PUBLIC_DATA_DIR) / "eBird_taxonomy_v2024.csv";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "the public data files are not here";
  data::Taxonomy taxonomy;
  std::string error;
  ASSERT_TRUE(data::ReadTaxonomy(file, taxonomy, &error)) << error;
  AppState state;
  int16_t line = 1, number = 1;
  for (const data::TaxonomyFamily& family : taxonomy.families) {
    MasterRecType heading;
    heading.english_name = family.english;
    heading.genus = family.order;
    heading.epithet = family.latin;
    state.WorldList.Append(heading, line++);
    for (const data::TaxonomySpecies& species : family.species) {
      MasterRecType record;
      record.english_name = species.english;
      record.genus = species.genus;
      record.epithet = species.epithet;
      record.species_number = number++;
      state.WorldList.Append(record, line++);
    }
  }
  SetWorldMode(state);
  SpeciesListView view{state, 4};
  view.MasterLoaded();
  view.FillMasterGrid();
  test::ScriptedUi ui;
  ScriptedNames names;
  ScriptedPicker picker;
  SpeciesSearch search{state, ui, view, names, picker};
  const struct {
    const char* pasted;
    const char* found;
  } cases[] = {
      {"R\u00fcppell\u2019s Griffon", "R\u00fcppell's Griffon"},
      {"B\u00f6hm\u2019s Bee-eater", "B\u00f6hm's Bee-eater"},
      {"B\u00f6hm\u2018s Bee\u2011eater", "B\u00f6hm's Bee-eater"},
      {"R\u00fcppell\u2019s\u00a0Robin\u2013Chat", "R\u00fcppell's Robin-Chat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pasted);
    names.answers = {PastedIntoFind(c.pasted)};
    search.Find();
    EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
    ASSERT_NE(view.Top(), nullptr);
    EXPECT_EQ(FromCp1252(view.Top()->record.english_name), QString::fromUtf8(c.found));
    ui.shown.clear();
  }
}

TEST_F(Search, BandCodesInEachSet) {
  state.BandCodeList = {{"amro", "american robin"}, {"wodu", "wood duck"}};
  state.WorldCodeList = {{"eubl", "eurasian blackbird"}, {"amro", "american robin"}};
  // North American set (the world files are not loaded).
  names.answers = {"AMRO"};
  search.Band();
  EXPECT_EQ(TopName(), "American Robin");
  EXPECT_FALSE(search.FindActive);  // Next does not continue a band search
  names.answers = {"eubl"};
  search.Band();
  EXPECT_EQ(ui.LastText(), "No such band code - eubl - in file");
  names.answers = {"abc", "*"};
  search.Band();
  EXPECT_EQ(ui.LastText(), "Invalid band code input");
  const size_t before = ui.shown.size();
  search.Band();
  EXPECT_EQ(ui.shown.size(), before);  // a cancelled code shows nothing

  // The world set in World mode, once both world files are loaded.
  state.WorldCodesLoaded = state.WorldSelLoaded = true;
  names.answers = {"eubl"};
  search.Band();
  EXPECT_EQ(TopName(), "Eurasian Blackbird");
  // In North America mode the North American set again, and species off the
  // North American list are skipped.
  SetNorthAmericaMode(state);
  view.FillMasterGrid();
  names.answers = {"eubl"};
  search.Band();
  EXPECT_EQ(ui.LastText(), "No such band code - eubl - in file");
}

TEST_F(Search, SharedCodesAskWhichSpecies) {
  state.WorldCodesLoaded = state.WorldSelLoaded = true;
  state.WorldCodeList = {{"wodu", "wood duck"}};
  // Names that do not begin with the code's letter are found by the code.
  state.WorldSelList = ParseWorldSelCodes({"", "", "", "madu mandarin duck", "     wood duck"});
  state.WorldSelIndex = BuildWorldSelIndex(state.WorldSelList);
  ASSERT_EQ(state.WorldSelList.size(), 2u);
  picker.answer = 1;
  names.answers = {"madu"};
  search.Band();
  ASSERT_EQ(picker.shown.size(), 1u);
  // Named as the list names them, not as the file writes them.
  EXPECT_EQ(picker.shown[0], (std::vector<std::string>{"Mandarin Duck", "Wood Duck"}));
  EXPECT_EQ(TopName(), "Wood Duck");
  // Cancelled: nothing found, nothing said.
  picker.answer = SpeciesPicker::kCancelled;
  const size_t before = ui.shown.size();
  names.answers = {"madu"};
  search.Band();
  EXPECT_EQ(ui.shown.size(), before);

  // The North American shared codes when that set is in use, even while
  // the world ones are loaded.
  state.BandSelList = {{"wodu", "wood duck", "mandarin duck", ""}};
  SetNorthAmericaMode(state);
  view.FillMasterGrid();
  picker.answer = 0;
  names.answers = {"wodu"};
  search.Band();
  ASSERT_EQ(picker.shown.size(), 3u);
  EXPECT_EQ(picker.shown[2], (std::vector<std::string>{"Wood Duck", "Mandarin Duck"}));
  EXPECT_EQ(TopName(), "Wood Duck");

  // The species the banders' list gives the code to comes first.
  state.BandCodeList = {{"madu", "wood duck"}};
  SetWorldMode(state);
  view.FillMasterGrid();
  names.answers = {"madu"};
  search.Band();
  ASSERT_EQ(picker.shown.size(), 4u);
  EXPECT_EQ(picker.shown[3], (std::vector<std::string>{"Wood Duck", "Mandarin Duck"}));
  EXPECT_EQ(TopName(), "Wood Duck");
}

TEST_F(Search, LettersJumpAndBandCodeOfTheSelection) {
  search.LetterJump('l');
  EXPECT_EQ(TopName(), "Swallows");
  search.LetterJump('E');  // no group
  EXPECT_EQ(TopName(), "Swallows");
  EXPECT_EQ(LetterJumpText('T'), "/pas turdi");
  search.Jump("Thrushes");
  EXPECT_EQ(TopName(), "Thrushes");
  EXPECT_TRUE(search.FindText.empty());

  state.BandCodeList = {{"bars", "barn swallow"}};
  view.ShowAtTop(state.ListHead->next->next->next->next);
  search.ShowBandCodeOfSelected();
  EXPECT_EQ(ui.LastText(), "bars   barn swallow");
  view.ShowAtTop(state.ListHead);
  search.ShowBandCodeOfSelected();
  EXPECT_EQ(ui.LastText(), "No band code record for this species");
}

// "/AMGO" and Enter at once, in both modes, on a checklist where a name-made
// code would have been the same: the goldfinch the banders gave it to.
TEST(BandSearch, TheBandersBirdAloneInNorthAmericaAndFirstInTheWorld) {
  AppState state;
  int16_t line = 1;
  for (const Row& row :
       {Row{"Hawks, Eagles, and Kites", "Accipitriformes", "Accipitridae", 0, true},
        Row{"American Goshawk", "Astur", "atricapillus", 10, true},
        Row{"Finches", "Passeriformes", "Fringillidae", 0, true},
        Row{"American Goldfinch", "Spinus", "tristis", 20, true}}) {
    MasterRecType record;
    record.english_name = row.english;
    record.genus = row.genus;
    record.epithet = row.epithet;
    record.species_number = row.number;
    record.aba_species = 1;
    state.WorldList.Append(record, line);
    state.NAList.Append(record, line++);
  }
  test::ScriptedUi ui;
  const BandCodeLines north_american = MakeNorthAmericanBandCodeLines(
      state.WorldList, {{"amgo", "American Goldfinch", "Spinus tristis"}});
  state.BandCodeList = ParseBandCodes(north_american.codes, &ui);
  state.BandSelList = ParseBandSelCodes(north_american.shared, ui);
  const BandCodeLines world = MakeWorldBandCodeLines(state.WorldList);
  state.WorldCodeList = ParseWorldBandCodes(world.codes);
  state.WorldSelList = ParseWorldSelCodes(world.shared);
  state.WorldSelIndex = BuildWorldSelIndex(state.WorldSelList);
  state.WorldCodesLoaded = state.WorldSelLoaded = true;

  SpeciesListView view{state, 4};
  ScriptedNames names;
  ScriptedPicker picker;  // Enter: the first name offered
  SpeciesSearch search{state, ui, view, names, picker};
  SetNorthAmericaMode(state);
  view.MasterLoaded();
  view.FillMasterGrid();
  names.answers = {"AMGO"};
  search.Band();
  EXPECT_TRUE(picker.shown.empty()) << "the code is the goldfinch's alone";
  EXPECT_EQ(view.Top()->record.english_name, "American Goldfinch");

  SetWorldMode(state);
  view.MasterLoaded();
  view.FillMasterGrid();
  names.answers = {"AMGO"};
  search.Band();
  ASSERT_EQ(picker.shown.size(), 1u);
  EXPECT_EQ(picker.shown[0], (std::vector<std::string>{"American Goldfinch", "American Goshawk"}));
  EXPECT_EQ(view.Top()->record.english_name, "American Goldfinch");
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
}

// "/" and a code in World mode, when the program folder holds the banders'
// codes: each of their codes finds their bird alone, a code the name rule
// would have made for their birds finds nothing, and a world bird whose
// name makes one of their codes is not offered beside their bird.
TEST(BandSearch, InTheWorldSetTheBandersCodesFindTheirBirdsAlone) {
  AppState state;
  state.WorldList = test::BandersWorld();
  const BandCodeLines world = MakeWorldBandCodeLines(state.WorldList, test::BandersOfTheWorld());
  state.WorldCodeList = ParseWorldBandCodes(world.codes);
  state.WorldSelList = ParseWorldSelCodes(world.shared);
  state.WorldSelIndex = BuildWorldSelIndex(state.WorldSelList);
  state.WorldCodesLoaded = state.WorldSelLoaded = true;
  SetWorldMode(state);
  test::ScriptedUi ui;
  SpeciesListView view{state, 4};
  view.MasterLoaded();
  view.FillMasterGrid();
  ScriptedNames names;
  ScriptedPicker picker;  // Enter: the first name offered
  SpeciesSearch search{state, ui, view, names, picker};

  struct Case {
    const char* typed;
    const char* found;  // empty: the message instead
    const char* message;
    std::vector<std::string> offered;  // the Species Selection's names; empty: none shown
  };
  const Case cases[] = {
      {"CYNG", "Canyon Goose", "", {}},
      {"cakg", "Cackle Goose", "", {}},
      {"CAGO", "", "No such band code - CAGO - in file", {}},
      {"GROL", "Greater Owlet", "", {}},
      {"NOCR", "Northern Crake", "", {}},
      {"MOWL", "Mossy Owlet", "", {}},
      {"AULA", "A'ula", "", {}},
      {"GBHE", "Great Blue Heron", "", {"Great Blue Heron", "Green-backed Heron"}},
  };
  for (const Case& c : cases) {
    ui.shown.clear();
    picker.shown.clear();
    view.ShowAtTop(state.ListHead);
    names.answers = {c.typed};
    search.Band();
    if (*c.found) {
      EXPECT_EQ(view.Top()->record.english_name, c.found) << c.typed;
      EXPECT_TRUE(ui.shown.empty()) << c.typed << ": " << ui.LastText();
    } else {
      EXPECT_EQ(ui.LastText(), c.message) << c.typed;
    }
    EXPECT_EQ(picker.shown.empty() ? std::vector<std::string>{} : picker.shown[0], c.offered)
        << c.typed;
  }

  // "\" shows the banders' code of their bird, and no code of theirs for another.
  struct Shown {
    const char* selected;
    const char* message;
  };
  const Shown shown[] = {
      {"Canyon Goose", "cyng   canyon goose"},
      {"Greater Owlet", "grol   greater owlet"},
      {"Grey Oliveback", "No band code record for this species"},
      {"Northern Crow", "No band code record for this species"},
  };
  for (const Shown& c : shown) {
    SpeciesNode* node = state.ListHead;
    while (node && node->record.english_name != c.selected) node = node->next;
    ASSERT_NE(node, nullptr) << c.selected;
    view.ShowAtTop(node);
    search.ShowBandCodeOfSelected();
    EXPECT_EQ(ui.LastText(), c.message) << c.selected;
  }
}

}  // namespace
}  // namespace quillo
