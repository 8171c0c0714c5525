/*
 * Checks that the jump tables, four name lists and two alias tables with fixed record counts,
 * survive SaveJumpTables and ReadJumpTables through a folder. It also checks the parsers on short
 * alias files, the 40-character cut on list lines, and which missing file ReadJumpTables names.
 */
#include "core/files/jump_tables.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/io/file_names.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

JumpTables SmallTables() {
  JumpTables tables;
  tables.taxonomic = {"Ducks, Geese, and Waterfowl", "Grebes"};
  tables.alphabetic = {"Blackbirds", "Ducks"};
  tables.world_a_to_l = {"Coucals", "Ducks"};
  tables.world_m_to_z = {"Parrotbills", "Tinkerbirds"};
  // The alias tables are filled out to their full record counts, because parsing always returns
  // that many entries; only entries 0 and 46 carry names.
  tables.aliases.assign(kJumpAliasRecords, {});
  tables.aliases[0] = {"Blackbirds", "Troupials"};
  tables.world_aliases.assign(kJumpWorldAliasRecords, {});
  tables.world_aliases[46] = {"Sparrows", "Pectoral Sparrow"};
  return tables;
}

TEST(JumpTableFiles, WriteThenReadGivesTheTablesBack) {
  test::TempDir dir;
  JumpTables written = SmallTables();
  std::string error, missing;
  ASSERT_TRUE(SaveJumpTables(dir.path(), written, &error)) << error;
  JumpTables read;
  ASSERT_TRUE(ReadJumpTables(dir.path(), read, &missing, &error)) << error;
  EXPECT_EQ(read.taxonomic, written.taxonomic);
  EXPECT_EQ(read.alphabetic, written.alphabetic);
  EXPECT_EQ(read.world_a_to_l, written.world_a_to_l);
  EXPECT_EQ(read.world_m_to_z, written.world_m_to_z);
  EXPECT_EQ(read.aliases, written.aliases);
  EXPECT_EQ(read.world_aliases, written.world_aliases);
}

TEST(JumpTableFiles, ShortAliasFilesAndLongLinesAreTolerated) {
  std::vector<JumpAlias> two = {{"Swans", "Ducks"}, {"Terns", "Terns"}};
  // One and a half records: the half is read as far as it goes.
  std::string bytes = AliasFileBytes(two).substr(0, 38 + 10);
  std::vector<JumpAlias> read = ParseAliasFile(bytes);
  ASSERT_EQ(read.size(), kJumpAliasRecords);
  EXPECT_EQ(read[0], (JumpAlias{"Swans", "Ducks"}));
  EXPECT_EQ(read[1].picked, "Terns");
  EXPECT_EQ(read[1].searched, "");
  EXPECT_EQ(read[2], JumpAlias{});
  // Even empty input is padded out to kJumpWorldAliasRecords entries.
  EXPECT_EQ(ParseWorldAliasFile("").size(), kJumpWorldAliasRecords);

  test::TempDir dir;
  JumpTables tables = SmallTables();
  // Shown whole up to 40 characters, as the taxonomic list's lines are.
  tables.alphabetic = {"Australo-Papuan Bellbirds", "A name longer than forty characters, by far"};
  std::string error, missing;
  ASSERT_TRUE(SaveJumpTables(dir.path(), tables, &error));
  JumpTables read_back;
  ASSERT_TRUE(ReadJumpTables(dir.path(), read_back, &missing, &error));
  // The long line keeps its first 40 characters, ending in "by ", with the trailing blank kept.
  EXPECT_EQ(read_back.alphabetic,
            (std::vector<std::string>{"Australo-Papuan Bellbirds",
                                      "A name longer than forty characters, by "}));
}

TEST(JumpTableFiles, AMissingFileIsNamedInTheLoadOrder) {
  test::TempDir dir;
  std::string error, missing;
  ASSERT_TRUE(SaveJumpTables(dir.path(), SmallTables(), &error));
  // Two files are removed, but only one is named: the first the loader reaches.
  std::filesystem::remove(dir / file_names::kWorldAliases);
  std::filesystem::remove(dir / file_names::kWorldFamiliesAToL);
  JumpTables read;
  EXPECT_FALSE(ReadJumpTables(dir.path(), read, &missing, &error));
  EXPECT_EQ(missing, "WFAM.QLO");
}

}  // namespace
}  // namespace quillo
