#include "checklists/band_codes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "checklists/checklist_services_impl.h"
#include "core/files/band_code_files.h"
#include "core/files/master_file.h"
#include "tests/support/banders_world.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

TEST(MakeBandCode, Examples) {
  struct Case {
    const char* name;
    const char* code;
  };
  const Case cases[] = {
      {"common ground-dove", "cogd"},
      {"green-winged teal", "gwte"},
      {"black-bellied whistling-duck", "bbwd"},
      {"ross's goose", "rogo"},
      {"emu", "emu"},
      {"great blue heron", "gbhe"},
      {"greater white-fronted goose", "gwfg"},
      {"java green-pigeon", "jagp"},
      {"ostrich", "ostr"},
      {"x ray bird", "xrbi"},  // S = 2: 'x', w = 'r', blank: w then "bi"
      {"a bird", "a "},        // one-letter first word: the letter and the blank,
      {"a big bird", "abbi"},  // and the separator is looked for from position 3
      {"a-b", "a-"},           // the separator before position 3 is not found
      {"one two three four five", "ottf"},
      {"one two three four", "ottf"},
      {"Great Blue Heron", "GBHe"},  // the letters keep their case
      {"  great blue heron\t", "gbhe"},
      {"'akiapola'au", "akia"},  // both apostrophes go
      {"'oma'o", "omao"},
      {"'ou's bird", "oubi"},  // a possessive apostrophe stays
      {"", ""},
      {"x", "x"},
      {"crested  barbet", "c ba"},  // two blanks: two separators
      {"crested barbet", "crba"},
      {"bird-", "bi"},  // nothing after the separator
  };
  for (const Case& c : cases) EXPECT_EQ(MakeBandCode(c.name), c.code) << c.name;
}

// A name whose code another bird holds takes the next free code its letters
// make; a name the rule cannot read is read without its apostrophes.
TEST(MakeFreeBandCode, TheRulesCodeElseTheNextFreeOne) {
  struct Case {
    const char* name;
    std::set<std::string> taken;
    const char* code;
    const char* genus = "";
  };
  std::set<std::string> every_letter_after_gro;
  for (char last = 'a'; last <= 'z'; ++last)
    every_letter_after_gro.insert(std::string("gro") + last);
  const Case cases[] = {
      {"grey oliveback", {}, "grol"},
      {"Grey Oliveback", {"grol"}, "groi"},  // later letters of the last word, lower case
      {"american goshawk", {"amgo"}, "amgs"},
      {"american goshawk", {"amgo", "amgs", "amgh", "amga", "amgw"}, "amgk"},
      {"northern crow", {"nocr"}, "noco"},
      {"grey oliveback", every_letter_after_gro, "grli"},  // then the last two letters
      {"d'arnaud's barbet", {}, "daba"},                   // the rule cannot read the apostrophe
      {"i'iwi", {}, "iiwi"},
      {"R\xFCppell's Griffon", {}, "rugr"},  // a letter with an accent as the plain one
      {"b\xF6hm's bee-eater", {}, "bobe"},
      {"Emu", {}, "emud", "Dromaius"},  // a short name takes its genus' letters
      {"ou", {}, "oups", "Psittirostra"},
      {"emu", {"emu"}, ""},  // no four letters to vary
  };
  for (const Case& c : cases) {
    auto taken = [&c](const std::string& code) { return c.taken.contains(code); };
    EXPECT_EQ(MakeFreeBandCode(c.name, taken, c.genus), c.code) << c.name;
  }
}

MasterRecType Entry(int number, const std::string& name) {
  MasterRecType record;
  record.species_number = static_cast<int16_t>(number);
  record.english_name = name;
  record.aba_species = 1;
  return record;
}

std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class BuildBandCodeFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state.ProgDir = dir.path();
    state.DataDir = dir.path();
    MasterRecType family;
    family.english_name = "Pigeons";
    for (const MasterRecType& record :
         {family, Entry(1, "Great Blue Heron"), Entry(2, "Great Black Hawk"),
          Entry(3, "Green-backed Heron"), Entry(4, "I'iwi"), Entry(5, "Crested  Barbet"),
          Entry(6, "Emu"), Entry(7, "Gray-breasted Heron")}) {
      state.WorldList.Append(record, static_cast<int16_t>(state.WorldList.size() + 2));
    }
    state.ListHead = state.WorldList.head();
    state.ListTail = state.WorldList.tail();
    state.NAList.Append(Node(5)->record, 1);
  }
  SpeciesNode* Node(int number) {
    for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
      if (node->record.species_number == number) return node;
    return nullptr;
  }
  test::TempDir dir;
  test::ScriptedUi ui;
  AppState state;
};

TEST_F(BuildBandCodeFilesTest, WritesBothFilesAndLoadsThemAgain) {
  ASSERT_TRUE(BuildBandCodeFiles(state, ui));
  EXPECT_EQ(ReadBytes(dir / "WLDCODE.QLO"),
            "World Band Code File - made by Quillo from the master checklist of this data set\r\n"
            " \r\n"
            "crba crested barbet\r\n"
            "emu emu\r\n"
            "gbha great black hawk\r\n"
            "gbhe great blue heron\r\n"
            "gbhe green-backed heron\r\n"
            "gbhe gray-breasted heron\r\n"
            "iiwi i'iwi\r\n"
            "jagp java green-pigeon\r\n");
  EXPECT_EQ(ReadBytes(dir / "WORLDSEL.QLO"),
            "World Exception Band Code File\r\n"
            "made by Quillo from the master checklist of this data set\r\n"
            " \r\n"
            "gbhe great blue heron\r\n"
            "     green-backed heron\r\n"
            "     gray-breasted heron\r\n"
            "-\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "WCODE.QLO"));
  EXPECT_EQ(state.WorldCodeList.size(), 7u);  // "emu emu" is no code line
  ASSERT_EQ(state.WorldSelList.size(), 3u);
  EXPECT_EQ(state.WorldSelList[0].count, 3);
  EXPECT_EQ(state.WorldSelIndex['g' - 'a'], 0);
  EXPECT_TRUE(state.WorldCodesLoaded && state.WorldSelLoaded);
  EXPECT_FALSE(ui.BusyShown());
}

TEST_F(BuildBandCodeFilesTest, FixesCrestedBarbetAndSavesTheMaster) {
  ASSERT_TRUE(BuildBandCodeFiles(state, ui));
  EXPECT_EQ(Node(5)->record.english_name, "Crested Barbet");
  EXPECT_EQ(state.NAList.head()->record.english_name, "Crested Barbet");
  EXPECT_FALSE(state.MasterChanged);
  EXPECT_NE(ReadBytes(dir / "MASTER.QLO").find("Crested Barbet"), std::string::npos);
}

TEST_F(BuildBandCodeFilesTest, RunsWhenTheOpeningFindsNoWorldFiles) {
  LoadDataSetBandCodes(state, ui, MakeChecklistServices());
  EXPECT_TRUE(std::filesystem::exists(dir / "WLDCODE.QLO"));
  EXPECT_EQ(state.WorldCodeList.size(), 7u);
  EXPECT_EQ(state.WorldSelList.size(), 3u);
}

TEST_F(BuildBandCodeFilesTest, FailedWriteKeepsTheFilesBefore) {
  ASSERT_TRUE(BuildBandCodeFiles(state, ui));
  std::string before = ReadBytes(dir / "WORLDSEL.QLO");
  std::filesystem::create_directories(dir / "WORLDSEL.QLO.new~");
  state.WorldList.tail()->record.english_name = "Great Blue Heron";
  EXPECT_FALSE(BuildBandCodeFiles(state, ui));
  EXPECT_EQ(ReadBytes(dir / "WORLDSEL.QLO"), before);
  EXPECT_NE(ui.LastText().find("Failed writing WORLDSEL.QLO"), std::string::npos);
  EXPECT_FALSE(ui.BusyShown());
}

TEST(BuildBandCodeFilesOfAMaster, CodesUsedOnceAreNotShared) {
  SpeciesList world;
  world.Append(Entry(1, "American Robin"), 2);
  world.Append(Entry(2, "Zebra Finch"), 3);
  WorldBandCodeLines lines = MakeWorldBandCodeLines(world);
  EXPECT_EQ(lines.shared.size(), 3u);  // the heading only
  EXPECT_EQ(lines.codes.size(), 5u);
}

// Each code with the names the world code list gives it, in file order.
std::map<std::string, std::vector<std::string>> NamesOfCodes(const WorldBandCodeLines& lines) {
  std::map<std::string, std::vector<std::string>> names;
  for (const BandCodeNodeType& node : ParseWorldBandCodes(lines.codes))
    names[node.code].push_back(node.name);
  return names;
}

TEST(WorldBandCodesWithTheBandersCodes, EachBandersBirdHasItsCodeAlone) {
  const SpeciesList world = test::BandersWorld();
  const auto names = NamesOfCodes(MakeWorldBandCodeLines(world, test::BandersOfTheWorld()));
  using Names = std::vector<std::string>;
  struct Case {
    const char* code;
    Names names;
  };
  const Case cases[] = {
      {"cakg", {"cackle goose"}},  // a code the rule never makes
      {"cyng", {"canyon goose"}},
      {"cago", {}},                 // both geese have the banders' codes instead
      {"grol", {"greater owlet"}},  // never the oliveback the rule would give it
      {"grow", {}},
      {"nocr", {"northern crake"}},  // no world bird beside it
      {"mowl", {"mossy owlet"}},     // found by its English name
      {"moow", {}},
      {"aula", {"a'ula"}},  // kept although the rule cannot read its name
      {"gbhe", {"great blue heron", "green-backed heron"}},  // the rule, as before
      {"jagp", {}},  // the banders give it another bird: not the fixed line's pigeon
  };
  for (const Case& c : cases) {
    auto found = names.find(c.code);
    EXPECT_EQ(found == names.end() ? Names{} : found->second, c.names) << c.code;
  }
  // Grey Oliveback and Northern Crow would take a banders' code: they take
  // the next free codes of their names, so every bird carries one.
  EXPECT_EQ(names.at("groi"), std::vector<std::string>{"grey oliveback"});
  EXPECT_EQ(names.at("noco"), std::vector<std::string>{"northern crow"});
  size_t coded = 0;
  for (const auto& [code, holders] : names) coded += holders.size();
  EXPECT_EQ(coded, 10u);
}

TEST(WorldBandCodesWithTheBandersCodes, NoBandersCodeIsShared) {
  const WorldBandCodeLines lines =
      MakeWorldBandCodeLines(test::BandersWorld(), test::BandersOfTheWorld());
  const std::vector<WorldSelNodeType> shared = ParseWorldSelCodes(lines.shared);
  std::vector<std::string> shared_codes;
  for (const WorldSelNodeType& node : shared)
    if (!node.code.empty()) shared_codes.push_back(node.code);
  EXPECT_EQ(shared_codes, std::vector<std::string>{"gbhe"});
  EXPECT_EQ(lines.codes[0],
            "World Band Code File - made by Quillo from the master checklist of this data set "
            "and the banders' codes");
}

// Without the banders' codes every bird takes the code of its name, as before.
TEST(WorldBandCodesWithTheBandersCodes, WithoutThemTheNamesAloneMakeTheCodes) {
  const auto names = NamesOfCodes(MakeWorldBandCodeLines(test::BandersWorld()));
  EXPECT_EQ(names.at("cago"), (std::vector<std::string>{"cackle goose", "canyon goose"}));
  EXPECT_EQ(names.at("grol"), std::vector<std::string>{"grey oliveback"});
  EXPECT_EQ(names.at("nocr"), (std::vector<std::string>{"northern crake", "northern crow"}));
  EXPECT_EQ(names.at("jagp"), std::vector<std::string>{"java green-pigeon"});
  EXPECT_EQ(names.at("aula"), std::vector<std::string>{"a'ula"}) << "read without apostrophes";
}

// The program makes the world files again (on opening a data set without
// them, from the menu, after a master update) with the banders' codes the
// builder left in the program folder.
class BuildWithTheBandersCodes : public ::testing::Test {
 protected:
  void SetUp() override {
    state.ProgDir = dir.path();
    state.DataDir = dir / "SET";
    std::filesystem::create_directories(state.DataDir);
    state.WorldList = test::BandersWorld();
    state.ListHead = state.WorldList.head();
    state.ListTail = state.WorldList.tail();
  }
  std::string CodeOf(const std::string& name) const {
    for (const BandCodeNodeType& entry : state.WorldCodeList)
      if (entry.name == name) return entry.code;
    return {};
  }
  test::TempDir dir;
  test::ScriptedUi ui;
  AppState state;
};

TEST_F(BuildWithTheBandersCodes, TheProgramFolderFileGivesTheCodes) {
  std::string error;
  ASSERT_TRUE(SaveBandersCodes(state.ProgDir, test::BandersOfTheWorld(), &error)) << error;
  ASSERT_TRUE(BuildBandCodeFiles(state, ui));
  EXPECT_EQ(CodeOf("canyon goose"), "cyng");
  EXPECT_EQ(CodeOf("greater owlet"), "grol");
  EXPECT_EQ(CodeOf("grey oliveback"), "groi");
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();

  // The same through the opening of a data set that lacks the files.
  std::filesystem::remove(state.DataDir / "WLDCODE.QLO");
  state.WorldCodeList.clear();
  LoadDataSetBandCodes(state, ui, MakeChecklistServices());
  EXPECT_EQ(CodeOf("canyon goose"), "cyng");
}

TEST_F(BuildWithTheBandersCodes, AnUnreadableFileKeepsTheFilesBefore) {
  ASSERT_TRUE(BuildBandCodeFiles(state, ui));
  const std::string before = ReadBytes(state.DataDir / "WLDCODE.QLO");
  ASSERT_EQ(CodeOf("canyon goose"), "cago");
  std::ofstream(dir / "BANDERS.QLO", std::ios::binary)
      << "cyng Branta canyonensis Canyon Goose\r\n";
  EXPECT_FALSE(BuildBandCodeFiles(state, ui));
  EXPECT_EQ(ReadBytes(state.DataDir / "WLDCODE.QLO"), before);
  EXPECT_EQ(CodeOf("canyon goose"), "cago") << "the lists are those of the files kept";
  EXPECT_NE(ui.LastText().find("The world band codes were not made again"), std::string::npos)
      << ui.LastText();
  EXPECT_NE(ui.LastText().find((dir / "BANDERS.QLO").string() + ": line 1"), std::string::npos)
      << ui.LastText();
  EXPECT_FALSE(ui.BusyShown());
}

}  // namespace
}  // namespace quillo
