/*
 * Builds whole program folders with MakeProgramFolder from the sample or public source lists, then
 * loads them through the program's own readers and checks that nothing is shown to the user and
 * that the files agree with one another. LoadAsTheProgramDoes fills an AppState in start-up order,
 * and the Expect helpers check places, regions, the master list and the sighting file, starting
 * and stopping the ISAM engine around each file they open. Tests that need the ISO 3166 JSON files
 * or the public data skip when those are absent, and the refusal cases check that bad input leaves
 * no folder behind.
 */
#include "data/home_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <ostream>
#include <set>

#include "checklists/band_codes.h"
#include "core/files/band_code_files.h"
#include "core/files/banders_codes.h"
#include "core/files/checklist_slots.h"
#include "core/files/master_file.h"
#include "core/files/nation_table.h"
#include "core/files/options.h"
#include "core/files/places_file.h"
#include "core/files/range_nations.h"
#include "core/files/sighting_file.h"
#include "core/files/states.h"
#include "core/rules/geography.h"
#include "core/rules/place_helpers.h"
#include "core/rules/place_levels.h"
#include "core/rules/regions.h"
#include "core/rules/seen_marks.h"
#include "core/rules/taxon_lists.h"
#include "core/text/text_helpers.h"
#include "data/banding_codes.h"
#include "data/csv_table.h"
#include "data/iso_codes.h"
#include "engine/isam.h"
#include "entry/attribute_table.h"
#include "entry/field_notes.h"
#include "entry/key_words.h"
#include "entry/ssdata_file.h"
#include "exchange/hot_spots.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo::data {
namespace {

namespace fs = std::filesystem;

// Both folders come from build definitions; the sample folder holds the small checklist and North
// American list that SampleSources names.
const fs::path kSampleDir = QUILLO_SAMPLE_DIR;
const fs::path kPublicDataDir = QUILLO_PUBLIC_DATA_DIR;

// The builder reads nation names from these two files, so the tests that build a folder skip when
// either is missing.
bool IsoCodesInstalled() {
  return fs::exists(DefaultIsoCodesFolder() / "iso_3166-1.json") &&
         fs::exists(DefaultIsoCodesFolder() / "iso_3166-2.json");
}

// outings sets how many sample outings get sightings; 0 leaves the sighting file empty, as the
// clean-open checks with 0 records expect.
HomeSources SampleSources(int outings) {
  HomeSources sources;
  sources.taxonomy = kSampleDir / "sample_checklist.csv";
  sources.north_america = kSampleDir / "sample_north_america.csv";
  sources.iso_codes = DefaultIsoCodesFolder();
  sources.outings = outings;
  return sources;
}

// Everything the program loads at start-up, through our own readers, with
// not one message shown.
void LoadAsTheProgramDoes(const fs::path& home, const std::string& data_set, AppState& state) {
  test::ScriptedUi ui;
  state.ProgDir = home;
  state.DataSetName = data_set;
  state.DataDir = home / data_set;
  // Loads follow start-up order, with the state index built only after places and nations are in.
  // An ASSERT here ends only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE, and every
  // message the ScriptedUi collected becomes a failure.
  LoadOptions(state, ui);
  ASSERT_TRUE(LoadStateNames(state, ui));
  ASSERT_TRUE(LoadPlaces(state, ui));
  ASSERT_TRUE(LoadRangeNations(state, ui));
  ASSERT_TRUE(LoadMaster(state, ui));
  ASSERT_TRUE(LoadIsoNations(state, ui));
  ASSERT_TRUE(LoadChecklists(state, ui));
  BuildStateIndex(state);
  state.BandCodeList = LoadBandCodes(state, ui);
  state.BandSelList = LoadBandSelCodes(state, ui);
  state.WorldCodeList = LoadWorldBandCodes(state, ui);
  state.WorldSelList = LoadWorldSelCodes(state, ui);
  for (const auto& shown : ui.shown) ADD_FAILURE() << shown.kind << ": " << shown.text;
}

// For each level the filled slots start at the level's first slot, run on in strictly rising name
// order (so no two share a name) and carry numbers of that level; every place below level 6 has a
// parent found at a higher level.
void ExpectPlacesLinkedAndSorted(const AppState& state) {
  for (int level = 1; level <= kPlaceLevels; ++level) {
    int filled = FilledSlotCount(state.Places, level);
    int first = LevelFirstSlot(level);
    EXPECT_GT(filled, 0) << "level " << level;
    // Every slot from the filled count to the level's end must be empty, which rules out a hole
    // inside the level.
    for (int slot = first + filled; slot <= LevelLastSlot(level); ++slot) {
      EXPECT_TRUE(state.Places[slot].Empty()) << "gap before slot " << slot;
    }
    for (int slot = first; slot < first + filled; ++slot) {
      const auto& place = state.Places[slot];
      EXPECT_EQ(LevelOfSlot(place.place_number), level) << place.name;
      if (slot > first) {
        EXPECT_LT(PlaceNameCompare(state.Places[slot - 1], place), 0) << place.name;
      }
      if (level == 6) continue;
      int parent_slot = FindPlace(state.Places, place.parent);
      EXPECT_NE(parent_slot, 0) << place.name << " is not linked";
      EXPECT_GT(LevelOfSlot(parent_slot), level) << place.name;
    }
  }
  // Nations are named as in the nation table, so every place finds its code.
  for (int slot = 1801; slot <= 2250 && !state.Places[slot].Empty(); ++slot) {
    bool named = false;
    for (const auto& nation : state.NationTable) named |= nation.name == state.Places[slot].name;
    EXPECT_TRUE(named) << state.Places[slot].name;
  }
  // StatePlaces, filled by BuildStateIndex, must point each state at a place; 0 means none was
  // found.
  for (int k = 1; k <= kStateCount; ++k) {
    EXPECT_NE(state.StatePlaces[k], 0) << "no place for state " << state.StateNames[k];
  }
  std::vector<std::string> continents(ContinentNames.begin(), ContinentNames.end());
  continents.push_back("Z-LIST");  // how criteria choose the Z-LIST
  for (const std::string& continent : continents) {
    bool found = false;
    // Each continent and Z-LIST must be named somewhere in slots 2251 to 2350.
    for (int slot = 2251; slot <= 2350; ++slot) found |= state.Places[slot].name == continent;
    EXPECT_TRUE(found) << continent;
  }
}

// A nation picker that must never be needed.
class NoPicker : public NationPicker {
 public:
  int asked = 0;
  // Each call is counted and declines, so asked shows whether the program tried to ask anything.
  bool SelectNation(std::string&, std::string& code, std::string&) override {
    ++asked;
    code = "..";
    return false;
  }
  bool OpenNotice(const std::string&) override {
    ++asked;
    return false;
  }
};

// Every place below the continents is usable for a sighting at once: its
// nation is found, its regions are known, and nobody is asked anything.
// Russia's places are left out: the program asks which side of the Urals.
void ExpectEveryPlaceHasItsRegions(AppState& state) {
  test::ScriptedUi ui;
  NoPicker picker;
  for (int slot = 1; slot <= 2250; ++slot) {
    const auto& place = state.Places[slot];
    if (place.Empty()) continue;
    // ".." and 0 are the unset values that BuildConts must replace.
    std::string nation = "..";
    CountryDirType dir = kNoDir;
    ContSetType regions = 0;
    if (PlaceNationCode(state, slot) == "RS") continue;
    EXPECT_TRUE(BuildConts(state, ui, picker, regions, place.place_number, nation, dir))
        << place.name;
    EXPECT_NE(nation, "..") << place.name;
    EXPECT_NE(regions, 0u) << place.name;
  }
  EXPECT_EQ(picker.asked, 0);
  for (const auto& shown : ui.shown) ADD_FAILURE() << shown.kind << ": " << shown.text;
}

// The list opens with a heading; each heading has a name and a family in epithet and is followed
// by a species; species numbers rise strictly through the whole list, headings aside; and each
// North American species has at least one state bit set.
void ExpectMasterInOrder(const AppState& state) {
  SpeciesNode* head = state.WorldList.head();
  ASSERT_NE(head, nullptr);
  EXPECT_TRUE(head->record.IsFamily()) << "the list starts with a family heading";
  int previous = 0;
  for (SpeciesNode* node = head; node; node = node->next) {
    const auto& record = node->record;
    if (record.IsFamily()) {
      EXPECT_FALSE(record.english_name.empty());
      EXPECT_FALSE(record.epithet.empty()) << record.english_name;
      ASSERT_NE(node->next, nullptr) << "heading without species: " << record.english_name;
      EXPECT_FALSE(node->next->record.IsFamily()) << "empty family " << record.english_name;
      continue;
    }
    EXPECT_GT(record.species_number, previous) << record.english_name;
    previous = record.species_number;
    if (record.aba_species) {
      EXPECT_TRUE(record.state_bits_low || record.state_bits_high) << record.english_name;
    }
  }
  EXPECT_GT(state.NAList.size(), 0);
  EXPECT_TRUE(MasterHasNASpecies(state));
}

// Opens the sighting file as the program does and checks that each of keys 1 to 3 indexes exactly
// as many entries as there are records; the inner scope closes the file before IsamStop ends the
// engine.
void ExpectSightingFileOpensClean(const fs::path& data_dir, int64_t expected_records) {
  test::ScriptedUi ui;
  ASSERT_GT(engine::IsamStart(0, 24), 0);
  {
    SightingFile file(ui, (data_dir / "SIGHTING").string());
    ASSERT_TRUE(file.OpenSF()) << "engine error " << engine::IsamError;
    EXPECT_EQ(engine::UsedRecs(file.SightFile()), expected_records);
    for (int key = 1; key <= 3; ++key) {
      EXPECT_EQ(engine::UsedKeys(file.SightFile(), key), engine::UsedRecs(file.SightFile()));
    }
    EXPECT_TRUE(file.CloseSF());
  }
  engine::IsamStop();
  for (const auto& shown : ui.shown) ADD_FAILURE() << shown.kind << ": " << shown.text;
}

// The checks every made folder must pass: the options name the SAMPLE data set and a proper exit,
// there are 253 nations and no checklists, the band code lists are filled, and the jump, alias and
// data files exist in the folder and its data set.
void ExpectCommonChecks(const fs::path& home, AppState& state) {
  ASSERT_NO_FATAL_FAILURE(LoadAsTheProgramDoes(home, "SAMPLE", state));
  EXPECT_EQ(state.Options.DirPref, "SAMPLE");
  EXPECT_TRUE(state.Options.ProperExit);
  EXPECT_EQ(state.NationTable.size(), 253u);
  EXPECT_EQ(CountChecklists(state), 0);
  EXPECT_FALSE(state.BandCodeList.empty());
  EXPECT_FALSE(state.WorldCodeList.empty());
  EXPECT_FALSE(state.WorldSelList.empty());
  ExpectPlacesLinkedAndSorted(state);
  ExpectEveryPlaceHasItsRegions(state);
  ExpectMasterInOrder(state);
  for (const char* name :
       {"FAMFILE.QLO", "ALPHA.QLO", "WFAM.QLO", "WFAM2.QLO", "ALIAS.QLO", "WALIAS.QLO"}) {
    EXPECT_TRUE(fs::exists(home / name)) << name;
  }
  for (const char* name : {"SIXDATA.QLO", "REGCHECK.CKA", "ZFILE.QLO"}) {
    EXPECT_TRUE(fs::exists(home / "SAMPLE" / name)) << name;
  }
}

TEST(HomeBuilder, SampleFolderLoadsWithoutAMessage) {
  if (!IsoCodesInstalled()) GTEST_SKIP() << "iso-codes is not installed";
  test::TempDir dir;
  HomeReport report;
  std::string error;
  ASSERT_TRUE(MakeProgramFolder(dir / "home", SampleSources(0), report, &error)) << error;
  // report.species counts the sample checklist's species, 612 here.
  EXPECT_EQ(report.species, 612u);
  AppState state;
  ExpectCommonChecks(dir / "home", state);
  ExpectSightingFileOpensClean(dir / "home" / "SAMPLE", 0);
  // The first field note (of a trip, a place, a sighting) finds its file.
  {
    test::ScriptedUi ui;
    ASSERT_GT(engine::IsamStart(0, 24), 0);
    {
      NoteFile notes(ui, dir / "home" / "SAMPLE");
      EXPECT_TRUE(notes.OpenNoteFile());
      EXPECT_TRUE(notes.CloseNoteFile());
    }
    engine::IsamStop();
    for (const auto& shown : ui.shown) ADD_FAILURE() << shown.kind << ": " << shown.text;
  }
  // The comment entry's tables: there, loadable, and in the order they are kept.
  AttributeTableType attributes;
  ASSERT_TRUE(LoadAttributes(dir / "home" / "SAMPLE", attributes));
  std::set<std::string> codes;
  // Codes must be unique: the set would be smaller than the entry list if two entries shared one.
  for (const std::string& entry : attributes.entries) codes.insert(AttributeEntryCode(entry));
  EXPECT_EQ(codes.size(), attributes.entries.size());
  EXPECT_TRUE(codes.count("/H") && codes.count("/NB"));
  KeyWordTableType key_words;
  ASSERT_TRUE(LoadKeyWords(dir / "home" / "SAMPLE", key_words));
  EXPECT_FALSE(key_words.entries.empty());
  EXPECT_TRUE(std::is_sorted(key_words.entries.begin(), key_words.entries.end()));
  // A home site lies in the Lower 48 of the United States.
  int slot = 0;
  // Looks for the sample's home site among the first 450 slots; if the name repeated, the last
  // match would win.
  for (int s = 1; s <= 450; ++s) {
    if (state.Places[s].name == "Home Feeder") slot = s;
  }
  ASSERT_NE(slot, 0);
  EXPECT_EQ(PlaceNationCode(state, slot), "US");
  EXPECT_EQ(StateAbbrev(state, slot), "MA");
}

// With no hot-spot CSV the file is still made, empty; with one, each row becomes a record, a
// quoted comma stays in the description, and an empty state is stored as "..".
TEST(HomeBuilder, HotSpotFileEmptyOrFromTheCsv) {
  if (!IsoCodesInstalled()) GTEST_SKIP() << "iso-codes is not installed";
  test::TempDir dir;
  HomeReport report;
  std::string error;
  ASSERT_TRUE(MakeProgramFolder(dir / "plain", SampleSources(0), report, &error)) << error;
  EXPECT_EQ(fs::file_size(dir / "plain" / kHotSpotsFile), 0u);
  std::ofstream(dir / "spots.csv") << "id,name,latitude,longitude,state,nation\n"
                                      "L100,\"Plum Island, refuge\",42.76,-70.8,MA,US\n"
                                      "L200,Funchal harbour,32.64,-16.9,,MD\n";
  auto sources = SampleSources(0);
  sources.hot_spots = dir / "spots.csv";
  ASSERT_TRUE(MakeProgramFolder(dir / "spots", sources, report, &error)) << error;
  EXPECT_EQ(report.hot_spots, 2u);
  std::vector<HotSpotRecType> spots;
  ASSERT_TRUE(ReadHotSpots(dir / "spots", spots, &error)) << error;
  ASSERT_EQ(spots.size(), 2u);
  EXPECT_EQ(spots[0].description, "Plum Island, refuge");
  EXPECT_EQ(spots[1].state, "..");
  // A bad row names its line, and nothing is written.
  std::ofstream(dir / "bad.csv") << "id,name,latitude,longitude,state,nation\n"
                                    "L1,x,95,0.5,MA,US\n";
  sources.hot_spots = dir / "bad.csv";
  EXPECT_FALSE(MakeProgramFolder(dir / "bad", sources, report, &error));
  EXPECT_NE(error.find("bad.csv line 2"), std::string::npos) << error;
  // The refused build leaves no folder at all, not even a partly written one.
  EXPECT_FALSE(fs::exists(dir / "bad"));
}

// Six outings of 15 to 60 sightings each give 90 to 360 in all, and the sighting file must then
// pass the clean-open check with exactly that many records.
TEST(HomeBuilder, SampleSightingsAreIndexedAndShaped) {
  if (!IsoCodesInstalled()) GTEST_SKIP() << "iso-codes is not installed";
  test::TempDir dir;
  HomeReport report;
  std::string error;
  ASSERT_TRUE(MakeProgramFolder(dir / "home", SampleSources(6), report, &error)) << error;
  EXPECT_GE(report.sightings, 6 * 15);
  EXPECT_LE(report.sightings, 6 * 60);
  ExpectSightingFileOpensClean(dir / "home" / "SAMPLE", report.sightings);

  // Walk the date index: outings of one place and date, every species once.
  AppState state;
  ASSERT_NO_FATAL_FAILURE(LoadAsTheProgramDoes(dir / "home", "SAMPLE", state));
  test::ScriptedUi ui;
  ASSERT_GT(engine::IsamStart(0, 24), 0);
  {
    SightingFile file(ui, (dir / "home" / "SAMPLE" / "SIGHTING").string());
    ASSERT_TRUE(file.OpenSF());
    // ClearKey puts the date key before its first entry so that NextKey walks from the start; the
    // walk ends when IsamOK turns false.
    engine::ClearKey(file.SightFile(), kDateKey);
    std::map<std::pair<DateCodeType, int>, std::set<int>> outings;
    int records = 0;
    for (;;) {
      int32_t ref_nr = 0;
      engine::IsamKeyStr key;
      engine::NextKey(file.SightFile(), kDateKey, ref_nr, key);
      if (!engine::IsamOK) break;
      // Each record is read by the reference number the key gave and unpacked from
      // kSightingRecSize bytes.
      std::vector<uint8_t> bytes(kSightingRecSize);
      engine::GetRec(file.SightFile(), ref_nr, bytes);
      ASSERT_TRUE(engine::IsamOK);
      SightingRecType record = UnpackSighting(bytes.data());
      ++records;
      int slot = FindPlace(state.Places, record.place);
      EXPECT_NE(slot, 0);
      EXPECT_NE(record.regions, 0u);
      EXPECT_EQ(record.nation, PlaceNationCode(state, slot));
      // North American places get North American species, places abroad the others.
      bool north_american_place = record.nation == "US" || record.nation == "CA";
      SpeciesNode* node = state.WorldList.head();
      while (node && node->record.species_number != record.species) node = node->next;
      ASSERT_NE(node, nullptr) << "species " << record.species << " is not in the checklist";
      EXPECT_EQ(node->record.aba_species != 0, north_american_place) << node->record.english_name;
      // An outing is one date at one place, and a species recorded twice there fails the insert.
      auto& species = outings[std::make_pair(record.date, static_cast<int>(record.place))];
      EXPECT_TRUE(species.insert(record.species).second) << "a species twice in one outing";
    }
    EXPECT_EQ(records, report.sightings);
    // At most six, since outings sharing a date and place fall under one key here.
    EXPECT_LE(outings.size(), 6u);
    EXPECT_TRUE(file.CloseSF());
  }
  engine::IsamStop();
}

// Seen mark, ABA-area seen mark and ABA-area flag of every World row.
std::vector<std::string> MarksOf(const SpeciesList& list) {
  std::vector<std::string> marks;
  for (SpeciesNode* node = list.head(); node; node = node->next) {
    const auto& r = node->record;
    marks.push_back(r.english_name + " " + static_cast<char>(r.seen_mark) +
                    std::to_string(r.aba_seen) + std::to_string(r.aba_species));
  }
  return marks;
}

// The builder stores seen marks in the master list; after reloading, recomputing them from the
// sighting file with SetSighted and SetSubListSighted must give the same marks and the same seen
// totals.
TEST(HomeBuilder, TheChecklistCarriesTheMarksOfItsSightings) {
  if (!IsoCodesInstalled()) GTEST_SKIP() << "iso-codes is not installed";
  test::TempDir dir;
  HomeReport report;
  std::string error;
  ASSERT_TRUE(MakeProgramFolder(dir / "home", SampleSources(6), report, &error)) << error;
  ASSERT_GT(report.sightings, 0);
  EXPECT_TRUE(fs::exists(dir / "home" / "Kampuchea.txt"));
  AppState state;
  ASSERT_NO_FATAL_FAILURE(LoadAsTheProgramDoes(dir / "home", "SAMPLE", state));
  const std::vector<std::string> stored = MarksOf(state.WorldList);
  int seen = 0, aba_seen = 0;
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next) {
    // A seen_mark of '*' counts as seen, and aba_seen adds the North American seen flag.
    seen += node->record.seen_mark == '*';
    aba_seen += node->record.aba_seen;
  }
  EXPECT_GT(seen, 0);
  EXPECT_GT(aba_seen, 0);

  // What the program computes from the sighting file after an improper exit.
  test::ScriptedUi ui;
  ASSERT_GT(engine::IsamStart(0, 24), 0);
  {
    SightingFile file(ui, (dir / "home" / "SAMPLE" / "SIGHTING").string());
    EXPECT_TRUE(SetSighted(state, ui, file));
    EXPECT_TRUE(SetSubListSighted(state, ui, file, 16));
  }
  engine::IsamStop();
  // Recomputing must change no mark of any row.
  EXPECT_EQ(MarksOf(state.WorldList), stored);
  EXPECT_EQ(state.SeenCount, seen);
  EXPECT_EQ(state.NASeenCount, aba_seen);
  for (const auto& shown : ui.shown) ADD_FAILURE() << shown.kind << ": " << shown.text;
}

// Reads the whole file as bytes for exact comparison; a file that cannot be opened reads as an
// empty string.
std::string FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Two builds with one outing must write identical sighting, master and place files, so the sample
// sightings are the same on every run.
TEST(HomeBuilder, TheSameSightingsEveryTime) {
  if (!IsoCodesInstalled()) GTEST_SKIP() << "iso-codes is not installed";
  test::TempDir dir;
  HomeReport first, second;
  std::string error;
  ASSERT_TRUE(MakeProgramFolder(dir / "one", SampleSources(1), first, &error)) << error;
  ASSERT_TRUE(MakeProgramFolder(dir / "two", SampleSources(1), second, &error)) << error;
  EXPECT_EQ(first.sightings, second.sightings);
  for (const char* name : {"SIGHTING.DAT", "MASTER.QLO", "PLACES.QLO"}) {
    EXPECT_EQ(FileBytes(dir / "one" / "SAMPLE" / name), FileBytes(dir / "two" / "SAMPLE" / name))
        << name;
  }
}

// Runs the builder on the public full-world taxonomy, North American and banding lists, then
// checks the band codes against the banding list: each listed code belongs to one bird, split and
// lumped birds resolve as the table below says, and nearly every world bird gets a four-letter
// code.
TEST(HomeBuilder, FullWorldTaxonomyWithTheNorthAmericanAndBandingLists) {
  const fs::path taxonomy = kPublicDataDir / "eBird_taxonomy_v2024.csv";
  if (!fs::exists(taxonomy)) GTEST_SKIP() << "the public data files are not here";
  if (!IsoCodesInstalled()) GTEST_SKIP() << "iso-codes is not installed";
  test::TempDir dir;
  HomeSources sources = SampleSources(0);
  sources.taxonomy = taxonomy;
  sources.north_america = kPublicDataDir / "NACC_list_species.csv";
  sources.banding = kPublicDataDir / "IBP-AOS-LIST21.csv";
  HomeReport report;
  std::string error;
  ASSERT_TRUE(MakeProgramFolder(dir / "home", sources, report, &error)) << error;
  EXPECT_GT(report.species, 10000u);
  EXPECT_GT(report.north_american, 1500u);
  AppState state;
  ExpectCommonChecks(dir / "home", state);
  ExpectSightingFileOpensClean(dir / "home" / "SAMPLE", 0);
  EXPECT_GT(state.BandCodeList.size(), 1500u);
  // A code the banders' list gives is one bird's alone: "/AMGO" finds the
  // goldfinch, never the goshawk whose name would make the same code.
  std::vector<BandingCode> banding;
  ASSERT_TRUE(ReadBandingCodes(sources.banding, banding, &error)) << error;
  std::map<std::string, std::vector<std::string>> holders;
  for (const BandCodeNodeType& entry : state.BandCodeList)
    holders[entry.code].push_back(entry.name);
  // holders gathers the North American names per code, and no banders' code may have two.
  for (const BandingCode& entry : banding) EXPECT_LE(holders[entry.code].size(), 1u) << entry.code;
  EXPECT_EQ(holders["amgo"], std::vector<std::string>{"American Goldfinch"});

  // The world codes, which every data set searches in World mode, give each
  // bird of the banders' list its code alone, the one "\" shows, with the
  // codes the list marks as a settled clash among them; no world bird is
  // offered beside a banders' bird.
  CsvTable table;
  ASSERT_TRUE(ReadCsvFile(sources.banding, table, &error)) << error;
  std::set<std::string> settled_clashes;  // "*" in CONF
  const int sp = table.Column("SP");
  const int code_column = sp + 1;  // the four-letter code follows SP
  for (const auto& row : table.rows) {
    // Rows with "+" in SP are skipped, and "*" in CONF marks the clash as settled; codes are
    // lowered to match the stored ones.
    if (row[sp] != "+" && row[table.Column("CONF")] == "*")
      settled_clashes.insert(AsciiLower(row[code_column]));
  }
  // As the program folder keeps them: with what each bird split or lumped
  // since became.
  std::vector<BandersCode> banders;
  ASSERT_TRUE(LoadBandersCodes(dir / "home", banders, &error)) << error;
  std::set<std::string> lumped;
  for (const BandersCode& entry : banders)
    if (entry.now.size() == 1) lumped.insert(entry.code);
  // A bird's own code, as the \ key shows it: not that of a bird lumped into it.
  std::map<std::string, std::vector<std::string>> world_holders;
  std::map<std::string, std::string> world_code_of;
  for (const BandCodeNodeType& entry : state.WorldCodeList) {
    world_holders[entry.code].push_back(entry.name);
    // Lumped codes stay out of world_code_of so that a name maps to its own code; emplace keeps
    // the first code seen for a name.
    if (!lumped.contains(entry.code)) world_code_of.emplace(entry.name, entry.code);
  }
  std::set<std::string> shared;
  for (const WorldSelNodeType& node : state.WorldSelList)
    if (!node.code.empty()) shared.insert(node.code);
  // The bird of a code: the one of its English name, else of its scientific
  // name (a split leaves the name with one daughter and the scientific name
  // perhaps with the other).
  std::map<std::string, std::string> world_name_of_scientific;
  std::set<std::string> world_names;
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next) {
    if (node->record.IsFamily()) continue;
    // Names are lowered and cut to 36 characters, the form the world code list stores, as in
    // "cory's shearwater".
    const std::string name = AsciiLower(node->record.english_name.substr(0, 36));
    world_name_of_scientific[node->record.genus + " " + node->record.epithet] = name;
    world_names.insert(name);
  }
  size_t found = 0, found_settled = 0;
  // For each unsplit banders' bird: its code must not open Species Selection and may have at most
  // one holder; once the bird is found by English name, or else by scientific name, it must hold
  // the code alone and the code must be its own. Birds found neither way are skipped.
  for (const BandersCode& entry : banders) {
    if (entry.WasSplit()) continue;  // its daughters share it: below
    EXPECT_FALSE(shared.contains(entry.code)) << entry.code << " opens Species Selection";
    EXPECT_LE(world_holders[entry.code].size(), 1u) << entry.code;
    std::string bird = AsciiLower(entry.english.substr(0, 36));
    if (!world_names.contains(bird)) {
      auto by_scientific = world_name_of_scientific.find(entry.scientific);
      if (by_scientific == world_name_of_scientific.end()) continue;
      bird = by_scientific->second;
    }
    ++found;
    if (settled_clashes.contains(entry.code)) ++found_settled;
    EXPECT_EQ(world_holders[entry.code], std::vector<std::string>{bird}) << entry.code;
    EXPECT_EQ(world_code_of[bird], entry.code) << bird;
  }
  // The banders' Cory's Shearwater carries the scientific name the taxonomy
  // now gives Scopoli's Shearwater: the code finds Cory's, in World mode and
  // in North American mode alike.
  EXPECT_EQ(world_holders["cors"], std::vector<std::string>{"cory's shearwater"});
  EXPECT_EQ(holders["cors"], std::vector<std::string>{"Cory's Shearwater"});
  EXPECT_EQ(world_code_of["scopoli's shearwater"], "scsh")
      << "Scopoli's takes the code of its own name";
  // The codes the testers named, each the code of a bird the world list holds.
  for (const char* code : {"cang", "whos", "comg", "barg", "trus", "nsho", "rnep", "zend", "coms",
                           "mouq", "grta", "cacg", "noca"}) {
    EXPECT_EQ(world_holders[code].size(), 1u) << code;
  }
  EXPECT_TRUE(world_holders["cago"].empty()) << "both geese have their banders' codes";

  // Birds of the banding list split, lumped or moved genus since: a split
  // bird's code is its daughters' (Band asks which; in North American mode
  // the daughter on that list has it alone), a lumped bird's code finds the
  // species it joined. No code of the list is left without a bird.
  using Names = std::vector<std::string>;
  const struct {
    const char* code;
    Names world;
    Names north_american;
  } became[] = {
      {"nogo", {"eurasian goshawk", "american goshawk"}, {"American Goshawk"}},
      {"caeg", {"western cattle-egret", "eastern cattle-egret"}, {"Western Cattle-Egret"}},
      {"lsap", {"siberian sand-plover", "tibetan sand-plover"}, {"Siberian Sand-Plover"}},
      {"hore", {"redpoll"}, {"Redpoll"}},
      {"lere", {"redpoll"}, {"Redpoll"}},
      {"core", {"redpoll"}, {"Redpoll"}},
      {"herg", {"european herring gull"}, {}},  // not on the North American list
  };
  for (const auto& c : became) {
    EXPECT_EQ(world_holders[c.code], c.world) << c.code;
    EXPECT_EQ(holders[c.code], c.north_american) << c.code;
    // A code opens Species Selection exactly when more than one world bird holds it.
    EXPECT_EQ(shared.contains(c.code), c.world.size() > 1) << c.code;
  }
  for (const BandersCode& entry : banders) {
    // Every banders' code must reach at least one world bird.
    if (world_holders[entry.code].empty()) ADD_FAILURE() << entry.code << " finds no bird";
  }
  // Every bird of the world list carries a code of four letters, the
  // goshawks among them, and Emu and Rüppell's Griffon.
  // Only Ou cannot: the files' reader takes no name shorter than three characters.
  for (const std::string& name : world_names)
    if (name != "ou") EXPECT_TRUE(world_code_of.contains(name)) << name;
  EXPECT_GT(found, 2000u);
  // Exactly 347 of the found birds have a settled clash in this banding list.
  EXPECT_EQ(found_settled, 347u);
  std::cout << "banders' birds in the world list: " << found << ", " << found_settled
            << " of them with a settled clash\n";
}

// The program folder keeps the banders' codes, so that the world codes of
// its data sets give the banders' birds their codes, whether the builder or
// the program itself makes them.
TEST(HomeBuilder, TheBandersCodesStayForTheWorldCodes) {
  if (!IsoCodesInstalled()) GTEST_SKIP() << "iso-codes is not installed";
  test::TempDir dir;
  HomeSources sources = SampleSources(0);
  sources.banding = dir / "banding.csv";
  // Made-up codes for two sample birds whose names make the same code.
  std::ofstream(sources.banding) << "SP,CODE,CONF,COMMONNAME,SCINAME,CODE6,CONF6\n"
                                    ",KAGO,*,Canada Goose,Branta canadensis,,\n"
                                    ",KCGO,*,Cackling Goose,Branta hutchinsii,,\n"
                                    "+,KXGO,,Canada x Cackling Goose,Branta sp.,,\n";
  HomeReport report;
  std::string error;
  ASSERT_TRUE(MakeProgramFolder(dir / "home", sources, report, &error)) << error;
  std::vector<BandersCode> banders;
  ASSERT_TRUE(LoadBandersCodes(dir / "home", banders, &error)) << error;
  // The "+" row is dropped, codes are stored lowercase, and each entry keeps its English and
  // scientific names.
  EXPECT_EQ(banders, (std::vector<BandersCode>{{"kago", "Canada Goose", "Branta canadensis"},
                                               {"kcgo", "Cackling Goose", "Branta hutchinsii"}}));

  AppState state;
  ASSERT_NO_FATAL_FAILURE(LoadAsTheProgramDoes(dir / "home", "SAMPLE", state));
  std::map<std::string, std::vector<std::string>> holders;
  for (const BandCodeNodeType& entry : state.WorldCodeList)
    holders[entry.code].push_back(entry.name);
  EXPECT_EQ(holders["kago"], std::vector<std::string>{"canada goose"});
  EXPECT_EQ(holders["kcgo"], std::vector<std::string>{"cackling goose"});
  // With both geese holding banders' codes, neither takes "cago" by rule.
  EXPECT_TRUE(holders["cago"].empty());

  // The program makes the same files again (a new data set, the menu item,
  // a master update).
  const fs::path data_set = dir / "home" / "SAMPLE";
  // The built WLDCODE.QLO is kept, removed and made again by BuildBandCodeFiles, which must write
  // the same bytes and show no message.
  const std::string built = FileBytes(data_set / "WLDCODE.QLO");
  fs::remove(data_set / "WLDCODE.QLO");
  test::ScriptedUi ui;
  ASSERT_TRUE(BuildBandCodeFiles(state, ui));
  EXPECT_EQ(FileBytes(data_set / "WLDCODE.QLO"), built);
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
}

// The subspecies file of a made data set opens as the program opens it, with
// no message at all, and lists the subspecies of `species`.
class ListingPicker : public SubspeciesPicker {
 public:
  std::vector<std::string> lines;
  bool PickLine(const std::string&, const std::vector<std::string>& shown, bool,
                std::string&) override {
    // Records the offered lines and declines, so SelectSubspecies ends without a choice.
    lines = shown;
    return false;
  }
};

void ExpectSubspeciesOpenQuietly(const fs::path& home, const std::string& species,
                                 size_t subspecies) {
  AppState state;
  ASSERT_NO_FATAL_FAILURE(LoadAsTheProgramDoes(home, "SAMPLE", state));
  test::ScriptedUi ui;
  ASSERT_GT(engine::IsamStart(0, 24), 0);
  {
    // SubspeciesData is destroyed at the end of this scope, before the selection below runs.
    SubspeciesData data(state, ui);
    EXPECT_TRUE(data.PrepareSubspeciesData());
  }
  int16_t number = 0;
  // The species number is found by exact English name; the last match wins.
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    if (node->record.english_name == species) number = node->record.species_number;
  ASSERT_NE(number, 0) << species;
  ListingPicker picker;
  SelectSubspecies(state, ui, picker, number);
  // The picker must have been offered one line per subspecies.
  EXPECT_EQ(picker.lines.size(), subspecies) << species;
  for (const auto& shown : ui.shown) ADD_FAILURE() << shown.kind << ": " << shown.text;
  engine::IsamStop();
}

TEST(HomeBuilder, SampleFolderHasSubspecies) {
  if (!IsoCodesInstalled()) GTEST_SKIP() << "iso-codes is not installed";
  test::TempDir dir;
  HomeReport report;
  std::string error;
  ASSERT_TRUE(MakeProgramFolder(dir / "home", SampleSources(0), report, &error)) << error;
  // The sample sources give 24 subspecies, five of them Dark-eyed Junco's.
  EXPECT_EQ(report.subspecies, 24u);
  EXPECT_TRUE(fs::exists(dir / "home" / "SSDATA.QLO"));
  ExpectSubspeciesOpenQuietly(dir / "home", "Dark-eyed Junco", 5);
}

TEST(HomeBuilder, FullTaxonomyFolderHasSubspecies) {
  const fs::path taxonomy = kPublicDataDir / "eBird_taxonomy_v2024.csv";
  if (!fs::exists(taxonomy)) GTEST_SKIP() << "the public data files are not here";
  if (!IsoCodesInstalled()) GTEST_SKIP() << "iso-codes is not installed";
  test::TempDir dir;
  HomeSources sources = SampleSources(0);
  sources.taxonomy = taxonomy;
  sources.north_america = kPublicDataDir / "NACC_list_species.csv";
  HomeReport report;
  std::string error;
  ASSERT_TRUE(MakeProgramFolder(dir / "home", sources, report, &error)) << error;
  EXPECT_GT(report.subspecies, 3000u);
  ExpectSubspeciesOpenQuietly(dir / "home", "Southern Brown Kiwi", 2);
}

// A trailing slash must not make a second folder: the temporary directory ends up holding only
// "home". The root names no new folder and is refused.
TEST(HomeBuilder, ATrailingSlashNamesTheSameFolder) {
  if (!IsoCodesInstalled()) GTEST_SKIP() << "iso-codes is not installed";
  test::TempDir dir;
  HomeReport report;
  std::string error;
  ASSERT_TRUE(MakeProgramFolder((dir / "home").string() + "/", SampleSources(0), report, &error))
      << error;
  EXPECT_TRUE(fs::exists(dir / "home" / "STATES.QLO"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  EXPECT_FALSE(MakeProgramFolder("/", SampleSources(0), report, &error));
  EXPECT_NE(error.find("does not name a new folder"), std::string::npos) << error;
}

TEST(HomeBuilder, AnExistingFolderIsLeftAlone) {
  test::TempDir dir;
  fs::create_directories(dir / "home");
  std::ofstream(dir / "home" / "mine.txt") << "keep";
  HomeReport report;
  std::string error;
  // The build is refused because the folder exists, and mine.txt is still its only entry
  // afterwards.
  EXPECT_FALSE(MakeProgramFolder(dir / "home", SampleSources(0), report, &error));
  EXPECT_NE(error.find("already exists"), std::string::npos) << error;
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "home"), fs::directory_iterator()), 1);
}

// One refused build: the taxonomy and North American file contents, and a text the error must
// contain.
struct BadInput {
  const char* name;
  std::string taxonomy;       // file contents; empty: no such file
  std::string north_america;  // file contents
  std::string message_part;
};

void PrintTo(const BadInput& c, std::ostream* os) {
  *os << c.name;
}

class HomeBuilderRefuses : public testing::TestWithParam<BadInput> {};

// After a refusal, out must exist yet be empty: the home folder and everything written into it are
// gone.
TEST_P(HomeBuilderRefuses, AndLeavesNothingBehind) {
  if (!IsoCodesInstalled()) GTEST_SKIP() << "iso-codes is not installed";
  test::TempDir dir;
  HomeSources sources = SampleSources(0);
  sources.taxonomy = dir / "tax.csv";
  sources.north_america = dir / "na.csv";
  // An empty taxonomy string writes no file, so the build meets a missing source.
  if (!GetParam().taxonomy.empty()) std::ofstream(sources.taxonomy) << GetParam().taxonomy;
  std::ofstream(sources.north_america) << GetParam().north_america;
  HomeReport report;
  std::string error;
  EXPECT_FALSE(MakeProgramFolder(dir / "out" / "home", sources, report, &error));
  EXPECT_NE(error.find(GetParam().message_part), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(dir / "out" / "home"));
  EXPECT_TRUE(fs::is_empty(dir / "out")) << "a half-made folder was left";
}

// Header rows for the small CSVs of the refusal cases.
const char kTaxonomyHeader[] =
    "TAXON_ORDER,CATEGORY,SPECIES_CODE,TAXON_CONCEPT_ID,PRIMARY_COM_NAME,SCI_NAME,ORDER,FAMILY,"
    "SPECIES_GROUP,REPORT_AS\n";
const char kNaHeader[] = "rank,species,status_accidental,status_hawaiian\n";

// BrokenTaxonomy's row must be refused with its line number; a North American list naming only a
// species the taxonomy lacks is refused; a repeated SPECIES_CODE names both lines and both birds
// in the error.
INSTANTIATE_TEST_SUITE_P(
    Cases, HomeBuilderRefuses,
    testing::Values(
        BadInput{"MissingTaxonomy", "", kNaHeader, "tax.csv"},
        BadInput{"BrokenTaxonomy", std::string(kTaxonomyHeader) + "1,species,a,,A,Aa,O,F,,\n",
                 kNaHeader, "tax.csv, line 2"},
        BadInput{"NoNorthAmericanSpecies",
                 std::string(kTaxonomyHeader) + "1,species,a,,Wood Duck,Aix sponsa,O,F,,\n",
                 std::string(kNaHeader) + "species,Anas nowhere,,\n", "North American list"},
        BadInput{"RepeatedSpeciesCode",
                 std::string(kTaxonomyHeader) + "1,species,wooduc,,Wood Duck,Aix sponsa,O,F,,\n" +
                     "2,species,wooduc,,Mandarin Duck,Aix galericulata,O,F,,\n",
                 std::string(kNaHeader) + "species,Aix sponsa,,\n",
                 "tax.csv, line 3: SPECIES_CODE \"wooduc\" of Mandarin Duck is also on line 2 "
                 "(Wood Duck)"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quillo::data
