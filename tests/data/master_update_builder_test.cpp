// The update of a data set to a newer taxonomy as the program folder builder
// writes it: "MASTER.UPD" and the name table, on a data set made from an
// older edition of a small made-up taxonomy.
#include "data/master_update_builder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <map>
#include <set>

#include "core/files/banders_codes.h"
#include "core/files/master_record.h"
#include "core/io/safe_replace.h"
#include "data/home_builder.h"
#include "data/iso_codes.h"
#include "tests/support/taxonomy_editions.h"
#include "tests/support/temp_dir.h"

namespace quillo::data {
namespace {

namespace fs = std::filesystem;

bool IsoCodesInstalled() {
  return fs::exists(DefaultIsoCodesFolder() / "iso_3166-1.json") &&
         fs::exists(DefaultIsoCodesFolder() / "iso_3166-2.json");
}

std::string Read(const fs::path& file) {
  std::string bytes;
  ReadWholeFile(file, bytes);
  return bytes;
}

std::vector<MasterRecType> Records(const std::string& bytes) {
  std::vector<MasterRecType> records;
  for (size_t at = 0; at + kMasterRecSize <= bytes.size(); at += kMasterRecSize)
    records.push_back(UnpackMasterRec(reinterpret_cast<const uint8_t*>(bytes.data()) + at));
  return records;
}

// Every file of a folder with what it holds.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file()) files[entry.path().filename().string()] = Read(entry.path());
  return files;
}

class MasterUpdateBuilder : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!IsoCodesInstalled()) GTEST_SKIP() << "iso-codes is not installed";
    test::WriteText(dir / "older.csv", test::TaxonomyCsv(test::OlderEditionRows()));
    test::WriteText(dir / "newer.csv", test::TaxonomyCsv(test::NewerEditionRows()));
    test::WriteText(dir / "older_na.csv", test::NorthAmericaCsv(test::OlderEditionRows()));
    test::WriteText(dir / "newer_na.csv", test::NorthAmericaCsv(test::NewerEditionRows()));
  }

  // A program folder made from `taxonomy`; its data set is SAMPLE.
  fs::path MakeHome(const std::string& name, const fs::path& taxonomy,
                    const fs::path& north_america, int outings) {
    HomeSources sources;
    sources.taxonomy = taxonomy;
    sources.north_america = north_america;
    sources.iso_codes = DefaultIsoCodesFolder();
    sources.outings = outings;
    HomeReport report;
    std::string error;
    EXPECT_TRUE(MakeProgramFolder(dir / name, sources, report, &error)) << error;
    return dir / name / "SAMPLE";
  }

  MasterUpdateSources Update(const fs::path& data_set, const fs::path& taxonomy) {
    MasterUpdateSources sources;
    sources.data_set = data_set;
    sources.taxonomy = taxonomy;
    return sources;
  }

  test::TempDir dir;
  MasterUpdateReport report;
  std::string error;
};

TEST_F(MasterUpdateBuilder, TheUpdateFileIsTheChecklistANewProgramFolderWouldGet) {
  const fs::path data_set = MakeHome("home", dir / "older.csv", dir / "older_na.csv", 0);
  const auto before = Contents(data_set);
  MasterUpdateSources sources = Update(data_set, dir / "newer.csv");
  sources.north_america = dir / "newer_na.csv";
  ASSERT_TRUE(WriteMasterUpdate(sources, report, &error)) << error;

  const fs::path fresh = MakeHome("fresh", dir / "newer.csv", dir / "newer_na.csv", 0);
  EXPECT_EQ(Read(data_set / "MASTER.UPD"), Read(fresh / "MASTER.QLO"));
  EXPECT_EQ(report.species, test::NewerEditionRows().size());
  EXPECT_EQ(report.families, 5u);
  EXPECT_FALSE(report.north_american_carried);

  // Nothing else of the data set changed.
  auto after = Contents(data_set);
  EXPECT_TRUE(after.erase("MASTER.UPD"));
  EXPECT_TRUE(after.erase("NEWNAMES11.QLO"));
  EXPECT_EQ(after, before);
}

// The program folder's North American band codes are made anew only when a
// banding list is given; they then name the new list's birds.
TEST_F(MasterUpdateBuilder, BandCodesOfTheProgramFolderFollowOnlyWhenAsked) {
  const fs::path data_set = MakeHome("home", dir / "older.csv", dir / "older_na.csv", 0);
  const fs::path codes = data_set.parent_path() / "BANDCODE.QLO";
  const std::string before = Read(codes);
  ASSERT_NE(before.find(" Rosy Dove"), std::string::npos) << before;
  ASSERT_TRUE(WriteMasterUpdate(Update(data_set, dir / "newer.csv"), report, &error)) << error;
  EXPECT_FALSE(report.band_codes_written);
  EXPECT_EQ(Read(codes), before);

  test::WriteText(dir / "banding.csv",
                  "SP,CODE,CONF,COMMONNAME,SCINAME\n,BLDV,,Blushing Dove,Columbina rosea\n");
  MasterUpdateSources sources = Update(data_set, dir / "newer.csv");
  sources.banding = dir / "banding.csv";
  sources.force = true;
  ASSERT_TRUE(WriteMasterUpdate(sources, report, &error)) << error;
  EXPECT_TRUE(report.band_codes_written);
  const std::string after = Read(codes);
  EXPECT_NE(after.find("bldv Blushing Dove\r\n"), std::string::npos) << after;
  EXPECT_EQ(after.find("Rosy Dove"), std::string::npos) << after;
  EXPECT_EQ(Read(data_set.parent_path() / "BANDCODE.BKP"), before);
  // The banders' codes stay in the program folder for the world codes the
  // program makes again once the update is applied.
  std::vector<BandersCode> banders;
  ASSERT_TRUE(LoadBandersCodes(data_set.parent_path(), banders, &error)) << error;
  EXPECT_EQ(banders, (std::vector<BandersCode>{{"bldv", "Blushing Dove", "Columbina rosea"}}));
}

// The names that change while the bird stays: by scientific name, and with
// the older edition given by species code as well.
TEST_F(MasterUpdateBuilder, TheNameTableHoldsTheNamesThatChangeForTheSameBird) {
  struct Case {
    bool with_older_edition;
    std::set<NameChange> changes;
    size_t without_counterpart;
  };
  const std::set<NameChange> by_scientific_name = {{"Rosy Dove", "Blushing Dove"},
                                                   {"Wide Warbler", "Western Warbler"},
                                                   {"Hill Finch", "Common Finch"}};
  std::set<NameChange> by_code = by_scientific_name;
  by_code.insert({"Bog Wren", "Fen Wren"});
  const Case cases[] = {
      {false, by_scientific_name, 2},  // Vale Finch, lumped; Bog Wren, known by code only
      {true, by_code, 1},              // Vale Finch
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.with_older_edition ? "with the older edition" : "by names only");
    const fs::path data_set = MakeHome(test_case.with_older_edition ? "coded" : "named",
                                       dir / "older.csv", dir / "older_na.csv", 0);
    MasterUpdateSources sources = Update(data_set, dir / "newer.csv");
    if (test_case.with_older_edition) sources.made_from = dir / "older.csv";
    ASSERT_TRUE(WriteMasterUpdate(sources, report, &error)) << error;

    std::vector<NameChange> table;
    ASSERT_EQ(ReadNameTable(Read(data_set / "NEWNAMES11.QLO"), table, &error), NameTableStatus::kOk)
        << error;
    EXPECT_EQ(std::set<NameChange>(table.begin(), table.end()), test_case.changes);
    EXPECT_EQ(table.size(), test_case.changes.size());
    EXPECT_EQ(report.renames, test_case.changes.size());
    EXPECT_EQ(report.without_counterpart, test_case.without_counterpart);
    EXPECT_EQ(report.listed, test::OlderEditionRows().size());

    // Without a North American list the flags follow the birds: the robin
    // that changed genus keeps its flag, the new Eastern Warbler has none.
    EXPECT_TRUE(report.north_american_carried);
    std::map<std::string, bool> flag;
    for (const MasterRecType& record : Records(Read(data_set / "MASTER.UPD")))
      if (!record.IsFamily()) flag[record.english_name] = record.aba_species != 0;
    EXPECT_TRUE(flag.at("Blushing Dove"));
    EXPECT_TRUE(flag.at("Western Warbler"));
    EXPECT_TRUE(flag.at("Gray Robin"));
    EXPECT_FALSE(flag.at("Eastern Warbler"));
    EXPECT_FALSE(flag.at("Hidden Rail"));
    EXPECT_FALSE(flag.at("Odd Tit"));
  }
}

TEST_F(MasterUpdateBuilder, AnUpdateToTheSameTaxonomyIsTheChecklistItself) {
  const fs::path data_set = MakeHome("home", dir / "older.csv", dir / "older_na.csv", 3);
  ASSERT_TRUE(WriteMasterUpdate(Update(data_set, dir / "older.csv"), report, &error)) << error;
  EXPECT_FALSE(fs::exists(data_set / "NEWNAMES11.QLO"));
  EXPECT_EQ(report.renames, 0u);
  EXPECT_EQ(report.without_counterpart, 0u);
  // The same records but for the marks, which the update's next start makes.
  std::vector<MasterRecType> listed = Records(Read(data_set / "MASTER.QLO"));
  const std::vector<MasterRecType> update = Records(Read(data_set / "MASTER.UPD"));
  bool seen = false;
  for (MasterRecType& record : listed) {
    seen |= record.seen_mark == '*';
    record.seen_mark = ' ';
    record.aba_seen = 0;
  }
  ASSERT_TRUE(seen);
  ASSERT_EQ(update.size(), listed.size());
  for (size_t i = 0; i < listed.size(); ++i) {
    std::array<uint8_t, kMasterRecSize> want{}, got{};
    PackMasterRec(listed[i], want.data());
    PackMasterRec(update[i], got.data());
    EXPECT_EQ(got, want) << "entry " << i + 1 << ", " << listed[i].english_name;
  }
}

TEST_F(MasterUpdateBuilder, RefusesWhatIsNotADataSetAndAnUpdateAlreadyWaiting) {
  const fs::path data_set = MakeHome("home", dir / "older.csv", dir / "older_na.csv", 0);
  fs::create_directories(dir / "master only");
  fs::copy_file(data_set / "MASTER.QLO", dir / "master only" / "MASTER.QLO");
  struct Case {
    const char* what;
    fs::path folder;
    const char* waiting;  // a file put in the data set first
    fs::path taxonomy;
    std::string message;
  };
  const Case cases[] = {
      {"no folder", dir / "none", nullptr, dir / "newer.csv", "is not a data set"},
      {"no places", dir / "master only", nullptr, dir / "newer.csv", "is not a data set"},
      {"an update waiting", data_set, "MASTER.UPD", dir / "newer.csv", "already holds MASTER.UPD"},
      {"a name table waiting", data_set, "NEWNAMES10.QLO", dir / "newer.csv",
       "already holds NEWNAMES10.QLO"},
      {"no taxonomy file", data_set, nullptr, dir / "missing.csv", "missing.csv"},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.what);
    if (test_case.waiting) test::WriteText(test_case.folder / test_case.waiting, "waiting");
    const auto before = fs::exists(test_case.folder) ? Contents(test_case.folder)
                                                     : std::map<std::string, std::string>{};
    error.clear();
    EXPECT_FALSE(WriteMasterUpdate(Update(test_case.folder, test_case.taxonomy), report, &error));
    EXPECT_NE(error.find(test_case.message), std::string::npos) << error;
    if (fs::exists(test_case.folder)) {
      EXPECT_EQ(Contents(test_case.folder), before);
    }
    if (test_case.waiting) fs::remove(test_case.folder / test_case.waiting);
  }

  // Told to, it replaces the waiting update; the old tables go, since the
  // update would apply them, and the master's backup stays the master's.
  test::WriteText(data_set / "MASTER.UPD", "waiting");
  test::WriteText(data_set / "NEWNAMES09.QLO", "stale");
  test::WriteText(data_set / "MASTER.BKP", "the master's backup");
  MasterUpdateSources sources = Update(data_set, dir / "newer.csv");
  sources.force = true;
  ASSERT_TRUE(WriteMasterUpdate(sources, report, &error)) << error;
  EXPECT_EQ(Read(data_set / "MASTER.UPD").size() % kMasterRecSize, 0u);
  EXPECT_FALSE(fs::exists(data_set / "NEWNAMES09.QLO"));
  EXPECT_TRUE(fs::exists(data_set / "NEWNAMES11.QLO"));
  EXPECT_EQ(Read(data_set / "MASTER.BKP"), "the master's backup");

  // An update to the same taxonomy has no names to change: no table is left
  // from the one before.
  EXPECT_FALSE(WriteMasterUpdate(Update(data_set, dir / "older.csv"), report, &error));
  sources = Update(data_set, dir / "older.csv");
  sources.force = true;
  ASSERT_TRUE(WriteMasterUpdate(sources, report, &error)) << error;
  EXPECT_FALSE(fs::exists(data_set / "NEWNAMES11.QLO"));
}

// The update reads at most 150 name changes. With more, the changes of
// species with sightings are written first, so the update's match of the
// sightings needs none that were left out.
TEST_F(MasterUpdateBuilder, MoreChangesThanTheUpdateReadsKeepThoseOfBirdsWithSightings) {
  std::vector<test::TaxonRow> older, newer;
  for (int i = 1; i <= 200; ++i) {
    // The North American list is the Alphas.
    const std::string family = i <= 100 ? "Alphidae (Alphas)" : "Gammidae (Gammas)";
    const std::string number = std::to_string(i);
    older.push_back({"bird" + number, "Bird " + number, "Genus n" + number,
                     i <= 100 ? "Alphiformes" : "Gammiformes", family});
    newer.push_back(older.back());
    newer.back().english = "Renamed Bird " + number;
  }
  test::WriteText(dir / "many.csv", test::TaxonomyCsv(older));
  test::WriteText(dir / "many_renamed.csv", test::TaxonomyCsv(newer));
  test::WriteText(dir / "many_na.csv", test::NorthAmericaCsv(older));
  const fs::path data_set = MakeHome("home", dir / "many.csv", dir / "many_na.csv", 4);

  // The species with sightings, by the marks the builder gave them.
  std::set<std::string> seen;
  size_t position = 0;
  bool seen_past_the_cut = false;
  for (const MasterRecType& record : Records(Read(data_set / "MASTER.QLO"))) {
    if (record.IsFamily()) continue;
    ++position;
    if (record.seen_mark != '*') continue;
    seen.insert(record.english_name);
    seen_past_the_cut |= position > kNameChangeMax;
  }
  ASSERT_TRUE(seen_past_the_cut) << "no bird with sightings lies past the first 150";

  ASSERT_TRUE(WriteMasterUpdate(Update(data_set, dir / "many_renamed.csv"), report, &error))
      << error;
  std::vector<NameChange> table;
  ASSERT_EQ(ReadNameTable(Read(data_set / "NEWNAMES11.QLO"), table, &error), NameTableStatus::kOk);
  EXPECT_EQ(table.size(), kNameChangeMax);
  std::set<std::string> renamed;
  for (const auto& [old_name, new_name] : table) renamed.insert(old_name);
  for (const std::string& name : seen) EXPECT_TRUE(renamed.contains(name)) << name;
  EXPECT_EQ(report.renames_left_out, 200 - kNameChangeMax);
  EXPECT_TRUE(report.renames_left_out_seen.empty());
}

// A taxonomy that gives one species code, scientific name or English name to
// two species would rename the wrong bird: it is refused whichever side it
// is on, naming both rows, and the data set is left as it was.
TEST_F(MasterUpdateBuilder, ATaxonomyThatRepeatsACodeOrANameIsRefusedBeforeAnythingIsWritten) {
  const fs::path data_set = MakeHome("home", dir / "older.csv", dir / "older_na.csv", 3);
  const std::map<std::string, std::string> before = Contents(data_set);
  auto with = [](std::vector<test::TaxonRow> rows, const std::string& code,
                 void (*change)(test::TaxonRow&)) {
    for (test::TaxonRow& row : rows)
      if (row.code == code) change(row);
    return test::TaxonomyCsv(rows);
  };
  struct Case {
    const char* name;
    bool older_side;  // the clash is in --old-taxonomy
    std::string csv;
    std::string said;
  };
  const Case cases[] = {
      {"code", false,
       with(test::NewerEditionRows(), "oddtit", [](test::TaxonRow& row) { row.code = "hilfin"; }),
       "SPECIES_CODE \"hilfin\" of Odd Tit is also on line "},
      {"scientific", false,
       with(test::NewerEditionRows(), "hidrai",
            [](test::TaxonRow& row) { row.scientific = "Carpodacus collinus"; }),
       "SCI_NAME \"Carpodacus collinus\" of Hidden Rail is also on line "},
      {"English", false,
       with(test::NewerEditionRows(), "hidrai",
            [](test::TaxonRow& row) { row.english = "Common Finch"; }),
       "PRIMARY_COM_NAME \"Common Finch\" of Rallina occulta is also on line "},
      // What a reader takes for the same name, letter case and blanks apart.
      {"English as read", false,
       with(test::NewerEditionRows(), "hidrai",
            [](test::TaxonRow& row) { row.english = "COMMON  FINCH "; }),
       "PRIMARY_COM_NAME \"COMMON  FINCH \" of Rallina occulta is also on line "},
      {"scientific as read", false,
       with(test::NewerEditionRows(), "hidrai",
            [](test::TaxonRow& row) { row.scientific = "carpodacus Collinus"; }),
       "SCI_NAME \"carpodacus Collinus\" of Hidden Rail is also on line "},
      {"older code", true,
       with(test::OlderEditionRows(), "valfin", [](test::TaxonRow& row) { row.code = "hilfin"; }),
       "SPECIES_CODE \"hilfin\" of Vale Finch is also on line "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteText(dir / "clash.csv", c.csv);
    MasterUpdateSources sources =
        Update(data_set, c.older_side ? dir / "newer.csv" : dir / "clash.csv");
    sources.made_from = c.older_side ? dir / "clash.csv" : dir / "older.csv";
    EXPECT_FALSE(WriteMasterUpdate(sources, report, &error));
    EXPECT_NE(error.find((dir / "clash.csv").string() + ", line "), std::string::npos) << error;
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
    EXPECT_EQ(Contents(data_set), before);
  }
}

// The summary counts in words that agree with the count.
TEST(MasterUpdateSummary, OneNameChangeIsSaidInTheSingular) {
  MasterUpdateSources sources;
  sources.data_set = "/data/SAMPLE";
  MasterUpdateReport report;
  report.renames = 1;
  report.renames_left_out = 1;
  const std::vector<std::string> lines = MasterUpdateSummary(sources, report);
  auto said = [&lines](const std::string& text) {
    for (const std::string& line : lines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(said("/data/SAMPLE/NEWNAMES11.QLO: 1 English-name change.")) << lines[1];
  EXPECT_TRUE(said("; 1 was left out, not of a species with sightings")) << lines.back();
  report.renames = 2;
  EXPECT_EQ(MasterUpdateSummary(sources, report)[1],
            "Wrote /data/SAMPLE/NEWNAMES11.QLO: 2 English-name changes.");
}

// The command line: what it wrote, then a second run refused until told.
TEST_F(MasterUpdateBuilder, TheCommandSaysWhatItWroteAndReplacesOnlyWhenTold) {
  const fs::path data_set = MakeHome("home", dir / "older.csv", dir / "older_na.csv", 3);
  auto run = [&](const std::string& options, std::string& output) {
    const std::string command = std::string("'") + QUILLO_MAKE_HOME + "' --master-update '" +
                                data_set.string() + "' --taxonomy '" +
                                (dir / "newer.csv").string() + "' --old-taxonomy '" +
                                (dir / "older.csv").string() + "'" + options + " 2>&1";
    output.clear();
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[512];
    while (size_t read = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, read);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string output;
  ASSERT_EQ(run("", output), 0) << output;
  for (const std::string& said :
       {"MASTER.UPD: " + std::to_string(test::NewerEditionRows().size()) + " species in 5 families",
        std::string("NEWNAMES11.QLO: 4 English-name changes."),
        "Species of the data set's " + std::to_string(test::OlderEditionRows().size()) +
            " without a counterpart in the new list by either name: 1."})
    EXPECT_NE(output.find(said), std::string::npos) << said << "\n" << output;
  const std::string written = Read(data_set / "MASTER.UPD");
  test::WriteText(data_set / "MASTER.UPD", "kept");
  EXPECT_EQ(run("", output), 1) << output;
  EXPECT_NE(output.find("already holds MASTER.UPD"), std::string::npos) << output;
  EXPECT_EQ(Read(data_set / "MASTER.UPD"), "kept");
  EXPECT_EQ(run(" --force", output), 0) << output;
  EXPECT_EQ(Read(data_set / "MASTER.UPD"), written);
}

}  // namespace
}  // namespace quillo::data
