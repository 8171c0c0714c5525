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
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

class ScriptedNames : public NameEntryService {
 public:
  std::deque<std::string> answers;
  std::vector<int> modes;
  std::vector<std::string> offered;  // the text each call started with
  std::string GetNameEntry(const std::string& initial, uint8_t mode) override {
    modes.push_back(mode);
    offered.push_back(initial);
    std::string answer = answers.empty() ? std::string() : answers.front();
    if (!answers.empty()) answers.pop_front();
    return answer;
  }
};

class ScriptedPicker : public SpeciesPicker {
 public:
  int answer = 0;
  std::vector<std::vector<std::string>> shown;
  std::vector<std::string> notes;
  int PickSpecies(const std::vector<std::string>& names, const std::string& note) override {
    shown.push_back(names);
    notes.push_back(note);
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

// Appends `rows` to the world list, and those on it to the North American
// list, as a program folder's lists hold them.
void AppendRows(AppState& state, std::initializer_list<Row> rows) {
  int16_t line = static_cast<int16_t>(state.WorldList.size() + 1);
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
}

class Search : public ::testing::Test {
 protected:
  void SetUp() override {
    AppendRows(state, {
                          {"Ducks, Geese, and Waterfowl", "Anseriformes", "Anatidae", 0, true},
                          {"Wood Duck", "Aix", "sponsa", 10, true},
                          {"Mandarin Duck", "Aix", "galericulata", 20, false},
                          {"Swallows", "Passeriformes", "Hirundinidae", 0, true},
                          {"Barn Swallow", "Hirundo", "rustica", 30, true},
                          {"Thrushes", "Passeriformes", "Turdidae", 0, true},
                          {"American Robin", "Turdus", "migratorius", 40, true},
                          {"Eurasian Blackbird", "Turdus", "merula", 50, false},
                          {"Passer Test", "Passerina", "turdiformis", 60, false},
                      });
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

// Find left by Escape or Cancel keeps the last search: the next Find offers
// it again.
TEST_F(Search, FindLeftByEscapeKeepsTheLastSearch) {
  names.answers = {"duck", "", "mandarin"};
  search.Find();
  search.Find();  // left
  EXPECT_EQ(search.FindText, "duck");
  EXPECT_FALSE(search.FindActive);
  search.Find();
  EXPECT_EQ(names.offered, (std::vector<std::string>{"", "duck", "duck"}));
  EXPECT_EQ(search.FindText, "mandarin");
  EXPECT_EQ(TopName(), "Mandarin Duck");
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
  EXPECT_EQ(ui.LastText(),
            "No such band code - eubl - in file. Check the four letters, or use Find to look the "
            "bird up by its name.");
  names.answers = {"abc", "*"};
  search.Band();
  EXPECT_EQ(ui.LastText(),
            "Invalid band code input: \"abc\". A band code is four letters, such as AMRO; type all "
            "four, or use Find to look the bird up by its name.");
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
  // The world code of a bird off that list says so.
  SetNorthAmericaMode(state);
  view.FillMasterGrid();
  names.answers = {"eubl"};
  search.Band();
  EXPECT_EQ(ui.LastText(),
            "EUBL is the band code of Eurasian Blackbird, which is not on the North American "
            "list. Switch to World mode to find it.");
  names.answers = {"zzzz"};
  search.Band();
  EXPECT_EQ(ui.LastText(),
            "No such band code - zzzz - in file (in N.A. mode). Check the four letters, "
            "or use Find to look the bird up by its name.");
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
  EXPECT_EQ(ui.LastText(),
            "No band code record for this species: this line is a family. Select a species and "
            "press \\ again.");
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
      {"CAGO",
       "",
       "No such band code - CAGO - in file. Check the four letters, or use Find to look the bird "
       "up by its name.",
       {}},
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

  // "\" shows the banders' code of their bird, and no code of theirs for
  // another: that bird carries the next free code its name makes.
  struct Shown {
    const char* selected;
    const char* message;
  };
  const Shown shown[] = {
      {"Canyon Goose", "cyng   canyon goose"},
      {"Greater Owlet", "grol   greater owlet"},
      {"Grey Oliveback", "groi   grey oliveback"},  // the next free code of its name
      {"Northern Crow", "noco   northern crow"},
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

// The banders' birds split or lumped since their list was made, in both
// modes: a split bird's code offers its daughters and says why, or, with one
// daughter on the list, goes to it and says so; a lumped bird's code goes to
// the species it joined and says so; a world code searched in North
// American mode says the bird is not on that list; a banders' code no list
// holds says what became of the bird.
TEST(BandSearch, ABirdSplitOrLumpedSinceFindsWhatItBecameAndSaysSo) {
  AppState state;
  AppendRows(state, {Row{"Hawks", "Accipitriformes", "Accipitridae", 0, true},
                     Row{"Eurasian Goshawk", "Astur", "gentilis", 10, false},
                     Row{"American Goshawk", "Astur", "atricapillus", 11, true},
                     Row{"Gulls", "Charadriiformes", "Laridae", 0, true},
                     Row{"American Herring Gull", "Larus", "smithsonianus", 20, true},
                     Row{"European Herring Gull", "Larus", "argentatus", 21, false},
                     Row{"Finches", "Passeriformes", "Fringillidae", 0, true},
                     Row{"Redpoll", "Acanthis", "flammea", 30, true}});
  test::TempDir program_folder;
  state.ProgDir = program_folder.path();
  const std::vector<BandersCode> banders = {
      {"nogo", "Northern Goshawk", "Accipiter gentilis", {"Astur gentilis", "Astur atricapillus"}},
      {"herg", "Herring Gull", "Larus argentatus"},
      {"core", "Common Redpoll", "Acanthis flammea"},
      {"hore", "Hoary Redpoll", "Acanthis hornemanni", {"Acanthis flammea"}},
      {"lsap", "Lesser Sand-Plover", "Charadrius mongolus"},
  };
  std::string error;
  ASSERT_TRUE(SaveBandersCodes(state.ProgDir, banders, &error)) << error;
  test::ScriptedUi ui;
  auto make_files = [&](const std::vector<BandersCode>& banders) {
    const BandCodeLines north_american = MakeNorthAmericanBandCodeLines(state.WorldList, banders);
    state.BandCodeList = ParseBandCodes(north_american.codes, &ui);
    state.BandSelList = ParseBandSelCodes(north_american.shared, ui);
    const BandCodeLines world = MakeWorldBandCodeLines(state.WorldList, banders);
    state.WorldCodeList = ParseWorldBandCodes(world.codes);
    state.WorldSelList = ParseWorldSelCodes(world.shared);
    state.WorldSelIndex = BuildWorldSelIndex(state.WorldSelList);
    state.WorldCodesLoaded = state.WorldSelLoaded = true;
  };
  make_files(banders);
  SpeciesListView view{state, 4};
  ScriptedNames names;
  ScriptedPicker picker;  // Enter: the first name offered
  SpeciesSearch search{state, ui, view, names, picker};

  struct Case {
    bool world;
    const char* typed;
    const char* found;    // empty: nothing found
    const char* message;  // empty: none
    std::vector<std::string> offered;
    const char* note;  // the Species Selection's words
  };
  const Case cases[] = {
      {true,
       "NOGO",
       "American Goshawk",
       "",
       {"American Goshawk", "Eurasian Goshawk"},
       "NOGO is the banders' code of Northern Goshawk, since split into the birds below."},
      {true,
       "HORE",
       "Redpoll",
       "HORE is the banders' code of Hoary Redpoll, since lumped into Redpoll.",
       {},
       ""},
      {true, "CORE", "Redpoll", "", {}, ""},
      {true, "HERG", "European Herring Gull", "", {}, ""},
      {true,
       "LSAP",
       "",
       "LSAP is the banders' code of Lesser Sand-Plover (Charadrius mongolus), which "
       "this master checklist holds under neither name: it was split, lumped or renamed since the "
       "banding list was made. Use Find to look the bird up by its name.",
       {},
       ""},
      {false,
       "NOGO",
       "American Goshawk",
       "NOGO is the banders' code of Northern Goshawk, since split into Eurasian Goshawk and "
       "American Goshawk; American Goshawk is the one on this list.",
       {},
       ""},
      {false,
       "HERG",
       "",
       "HERG is the band code of European Herring Gull, which is not on the North "
       "American list. Switch to World mode to find it.",
       {},
       ""},
      {false,
       "HORE",
       "Redpoll",
       "HORE is the banders' code of Hoary Redpoll, since lumped into Redpoll.",
       {},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.world ? " in World mode" : " in N.A. mode"));
    if (c.world) {
      SetWorldMode(state);
    } else {
      SetNorthAmericaMode(state);
    }
    view.MasterLoaded();
    view.FillMasterGrid();
    view.ShowAtTop(state.ListHead);
    ui.shown.clear();
    picker.shown.clear();
    picker.notes.clear();
    names.answers = {c.typed};
    search.Band();
    if (*c.found) {
      EXPECT_EQ(view.Top()->record.english_name, c.found);
    }
    EXPECT_EQ(ui.shown.empty() ? std::string() : ui.LastText(), c.message);
    EXPECT_EQ(picker.shown.empty() ? std::vector<std::string>{} : picker.shown[0], c.offered);
    EXPECT_EQ(picker.notes.empty() ? std::string() : picker.notes[0], c.note);
  }

  // "\" shows the split bird's code on a daughter; in North American mode a
  // bird off that list is told its world code.
  SetWorldMode(state);
  view.MasterLoaded();
  view.FillMasterGrid();
  view.ShowAtTop(state.ListHead->next);
  search.ShowBandCodeOfSelected();
  EXPECT_EQ(ui.LastText(), "nogo   eurasian goshawk");
  view.ShowAtTop(state.ListTail);
  search.ShowBandCodeOfSelected();
  EXPECT_EQ(ui.LastText(),
            "core   redpoll\nHORE finds it too: the banders' code of Hoary Redpoll, lumped into "
            "it.");

  // World files made before the program folder knew what the bird became.
  make_files({});
  ui.shown.clear();
  names.answers = {"NOGO"};
  search.Band();
  EXPECT_EQ(ui.LastText(),
            "NOGO is the banders' code of Northern Goshawk (Accipiter gentilis), since split into "
            "Eurasian Goshawk and American Goshawk. The world band codes of this data set were "
            "made before; Utilities > Create World Bandcode Files gives the code to them.");
}

}  // namespace
}  // namespace quillo
