// The banders' codes of the program folder: the file, and which bird of a
// master list each code goes to.
#include "core/files/banders_codes.h"

#include <gtest/gtest.h>

#include "core/io/safe_replace.h"
#include "tests/core/reference_fixtures.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;
using test::WriteBytes;

TEST(BandersCodesFile, WrittenAndReadBack) {
  test::TempDir dir;
  const std::vector<BandersCode> codes = {
      {"lkgo", "Lakeside Goose", "Branta lacustris"},
      {"grol", "Greater Owlet", "Glaucidium majus"},
      {"rnpe",
       "Ring-n\xE9"
       "cked Peewit",
       "Vanellus annulatus"},
      {"nogo", "Northern Goshawk", "Accipiter gentilis", {"Astur gentilis", "Astur atricapillus"}},
      {"hore", "Hoary Redpoll", "Acanthis hornemanni", {"Acanthis flammea"}}};
  std::string error;
  ASSERT_TRUE(SaveBandersCodes(dir.path(), codes, &error)) << error;
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(dir / "BANDERS.QLO", bytes));
  EXPECT_EQ(bytes.substr(bytes.find("\r\n") + 2),
            "lkgo\tBranta lacustris\tLakeside Goose\r\n"
            "grol\tGlaucidium majus\tGreater Owlet\r\n"
            "rnpe\tVanellus annulatus\tRing-n\xE9"
            "cked Peewit\r\n"
            "nogo\tAccipiter gentilis\tNorthern Goshawk\tAstur gentilis/Astur atricapillus\r\n"
            "hore\tAcanthis hornemanni\tHoary Redpoll\tAcanthis flammea\r\n");
  EXPECT_EQ(bytes[0], '*');
  std::vector<BandersCode> read;
  ASSERT_TRUE(LoadBandersCodes(dir.path(), read, &error)) << error;
  EXPECT_EQ(read, codes);
}

TEST(BandersCodesFile, AMissingFileIsNoCodesAndNoError) {
  test::TempDir dir;
  std::vector<BandersCode> read = {{"xxxx", "X", "X x"}};
  std::string error;
  EXPECT_TRUE(LoadBandersCodes(dir.path(), read, &error));
  EXPECT_TRUE(read.empty());
  EXPECT_TRUE(error.empty()) << error;
}

TEST(BandersCodesFile, FoundWhateverItsCase) {
  test::TempDir dir;
  WriteBytes(dir / "banders.qlo", "lkgo\tBranta lacustris\tLakeside Goose\n");
  std::vector<BandersCode> read;
  std::string error;
  ASSERT_TRUE(LoadBandersCodes(dir.path(), read, &error)) << error;
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].code, "lkgo");
}

// A line the builder never writes makes the whole file unreadable, naming
// the file and the line: a code quietly left out would go to another bird.
TEST(BandersCodesFile, ABadLineRefusesTheFileByName) {
  const std::string good = "lkgo\tBranta lacustris\tLakeside Goose\r\n";
  const std::string bad_lines[] = {
      "LKGO\tBranta lacustris\tLakeside Goose",  // capitals
      "lkg\tBranta lacustris\tLakeside Goose",   // three letters
      "lkgoo\tBranta lacustris\tLakeside Goose",
      "lk1o\tBranta lacustris\tLakeside Goose",
      "lkgo Branta lacustris Lakeside Goose",  // blanks, not tabs
      "lkgo\tBranta lacustris",                // no English name
      "lkgo\t\tLakeside Goose",                // no scientific name
      "lkgo\tBranta lacustris\t  ",
      "lkgo\tBranta lacustris\tLakeside Goose\textra",  // not what it became
      "lkgo\tBranta lacustris\tLakeside Goose\tBranta a/",
      "lkgo\tBranta lacustris\tLakeside Goose\t",
      "lkgo\tBranta lacustris\tLakeside Goose\tBranta a\tBranta b",
  };
  for (const std::string& bad : bad_lines) {
    test::TempDir dir;
    WriteBytes(dir / "BANDERS.QLO", "* remark\r\n" + good + bad + "\r\n" + good);
    std::vector<BandersCode> read;
    std::string error;
    EXPECT_FALSE(LoadBandersCodes(dir.path(), read, &error)) << bad;
    EXPECT_TRUE(read.empty()) << bad;
    EXPECT_NE(error.find((dir / "BANDERS.QLO").string()), std::string::npos) << error;
    EXPECT_NE(error.find("line 3"), std::string::npos) << error;
  }
}

TEST(BandersCodesFile, AFileThatCannotBeReadIsAnErrorNamingIt) {
  test::TempDir dir;
  fs::create_directories(dir / "BANDERS.QLO");  // a folder under the name
  std::vector<BandersCode> read;
  std::string error;
  EXPECT_FALSE(LoadBandersCodes(dir.path(), read, &error));
  EXPECT_NE(error.find("BANDERS.QLO"), std::string::npos) << error;
}

struct Bird {
  const char* english;
  const char* scientific;  // empty: a family row
  bool north_american;
};

SpeciesList ListOf(const std::vector<Bird>& birds) {
  SpeciesList list;
  int16_t number = 0;
  for (const Bird& bird : birds) {
    MasterRecType record;
    record.english_name = bird.english;
    const std::string scientific = bird.scientific;
    if (!scientific.empty()) {
      record.species_number = ++number;
      record.genus = scientific.substr(0, scientific.find(' '));
      record.epithet = scientific.substr(scientific.find(' ') + 1);
    }
    record.aba_species = bird.north_american ? 1 : 0;
    list.Append(record, static_cast<int16_t>(list.size() + 1));
  }
  return list;
}

std::string CodeOfName(const BandersAssignment& assignment, const SpeciesList& list,
                       const std::string& english) {
  for (SpeciesNode* node = list.head(); node; node = node->next)
    if (node->record.english_name == english) return assignment.CodeOf(node);
  ADD_FAILURE() << english << " is not in the list";
  return {};
}

TEST(BandersAssignment, EachCodeGoesToOneBird) {
  const SpeciesList world = ListOf({
      {"Geese", "", true},
      {"Lakeside Goose", "Branta lacustris", true},
      // The list names it under an older genus: found by its English name.
      {"Mossy Owlet", "Taenioptynx muscosus", false},
      // Split since the list was made: the list gives "wefi" to Western
      // Finch under the scientific name that is now Pale Finch's. The code,
      // made from the name, finds the bird that kept the name.
      {"Pale Finch", "Serinus pallidus", true},
      {"Western Finch", "Serinus occidentalis", true},
      // Renamed since the list was made: found by its scientific name.
      {"Grey Wren-Warbler", "Calamonastes simplex", false},
      // The same scientific name twice (an edited master): the first keeps it.
      {"Dune Lark", "Calendulauda erythrochlamys", false},
      {"Barlow's Lark", "Calendulauda erythrochlamys", false},
      {"Grey Oliveback", "Nesocharis griseus", false},
  });
  const std::vector<BandersCode> codes = {
      {"lkgo", "Lakeside Goose", "Branta lacustris"},
      {"moow", "Mossy Owlet", "Glaucidium muscosum"},
      {"wefi", "Western Finch", "Serinus pallidus"},
      {"dula", "Dune Lark", "Calendulauda erythrochlamys"},
      {"gwwa", "Gray Wren-Warbler", "Calamonastes simplex"},
      {"zzzz", "Nowhere Bird", "Nullus nullus"},
  };
  struct Case {
    bool north_american_only;
    const char* english;
    const char* code;
  };
  const Case cases[] = {
      {false, "Lakeside Goose", "lkgo"},
      {false, "Mossy Owlet", "moow"},
      {false, "Western Finch", "wefi"},
      {false, "Pale Finch", ""},
      {false, "Grey Wren-Warbler", "gwwa"},
      {false, "Dune Lark", "dula"},
      {false, "Barlow's Lark", ""},
      {false, "Grey Oliveback", ""},
      {true, "Lakeside Goose", "lkgo"},
      {true, "Mossy Owlet", ""},  // not North American: not looked for
      {true, "Western Finch", "wefi"},
      {true, "Pale Finch", ""},
  };
  const BandersAssignment everywhere(world, codes, false);
  const BandersAssignment north_american(world, codes, true);
  for (const Case& c : cases) {
    EXPECT_EQ(CodeOfName(c.north_american_only ? north_american : everywhere, world, c.english),
              c.code)
        << c.english << (c.north_american_only ? " (North American only)" : "");
  }
  EXPECT_TRUE(everywhere.IsBandersCode("zzzz")) << "a bird the master lacks keeps its code";
  EXPECT_FALSE(everywhere.IsBandersCode("grol"));
  EXPECT_EQ(everywhere.CodeOf(world.head()), "") << "a family row";
}

// A bird found under neither name goes to what it became: the daughters of
// a split share its code, a species that took in a lumped bird carries its
// code after its own. With the North American flag alone, only the daughters
// on that list.
TEST(BandersAssignment, ASplitOrLumpedBirdsCodeGoesToWhatItBecame) {
  const SpeciesList world = ListOf({
      {"Hawks", "", true},
      {"Eurasian Goshawk", "Astur gentilis", false},
      {"American Goshawk", "Astur atricapillus", true},
      {"Finches", "", true},
      {"Redpoll", "Acanthis flammea", true},
  });
  const std::vector<BandersCode> codes = {
      {"nogo", "Northern Goshawk", "Accipiter gentilis", {"Astur gentilis", "Astur atricapillus"}},
      {"core", "Common Redpoll", "Acanthis flammea"},
      {"hore", "Hoary Redpoll", "Acanthis hornemanni", {"Acanthis flammea"}},
  };
  using Codes = std::vector<std::string>;
  auto codes_of = [&world](const BandersAssignment& assignment, const std::string& english) {
    for (SpeciesNode* node = world.head(); node; node = node->next)
      if (node->record.english_name == english) return assignment.CodesOf(node);
    ADD_FAILURE() << english;
    return Codes{};
  };
  const BandersAssignment everywhere(world, codes, false);
  EXPECT_EQ(codes_of(everywhere, "Eurasian Goshawk"), Codes{"nogo"});
  EXPECT_EQ(codes_of(everywhere, "American Goshawk"), Codes{"nogo"});
  EXPECT_EQ(codes_of(everywhere, "Redpoll"), (Codes{"core", "hore"}));
  EXPECT_EQ(CodeOfName(everywhere, world, "Redpoll"), "core") << "its own code first";
  const BandersAssignment north_american(world, codes, true);
  EXPECT_EQ(codes_of(north_american, "Eurasian Goshawk"), Codes{});
  EXPECT_EQ(codes_of(north_american, "American Goshawk"), Codes{"nogo"});
}

}  // namespace
}  // namespace quillo
