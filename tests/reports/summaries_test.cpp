// The state, world and county summaries: what they count, the lines they
// write, and how the runs end when something fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "core/io/text_lines.h"
#include "reports/county_summary.h"
#include "reports/state_summary.h"
#include "reports/world_summary.h"
#include "tests/reports/summary_fixture.h"
#include "tests/support/sighting_index_pages.h"

namespace quillo::test {
namespace {

namespace fs = std::filesystem;

// Filler the summaries put between a name and its count.
std::string Dots(size_t n) {
  return std::string(n, '.');
}

// Splits the file on LF and expects every line to end in CR, which is then stripped; an empty line
// or a last line with no line end fails the expectation.
std::vector<std::string> FileLines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    EXPECT_TRUE(!line.empty() && line.back() == '\r') << "CR LF line ends";
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

ReportCritType WrappingSeason() {
  // November 15 to February 15 over the years 2001 to 2003.
  ReportCritType c;
  c.date_set = true;
  c.seasonal = true;
  c.season_wraps = true;
  // Integer division keeps only the part of each day code above its last four digits.
  c.start_year_index = Day(2001, 1, 1) / 10000;
  c.end_year_index = Day(2003, 1, 1) / 10000;
  // Month-day values are written as month times 100 plus day, so 1115 and 215; the start is later
  // than the end, which is why season_wraps is set.
  c.start_month_day = 1115;
  c.end_month_day = 215;
  c.start_text = "11/15/2001";
  c.end_text = "02/15/2003";
  return c;
}

class WorldSummary : public SummaryFixture {
 protected:
  // Tallies in-memory records against the state's nation table and list head; if TallyWorldSummary
  // returns false, the test fails and shows the error.
  WorldSummaryTally Tally(std::vector<SightingRecType> records, const ReportCritType& c = {}) {
    SightingVector source(std::move(records));
    SummaryTest test;
    test.criteria = c;
    WorldSummaryTally tally;
    std::string error;
    EXPECT_TRUE(TallyWorldSummary(state.NationTable, state.ListHead, source, test, tally, error))
        << error;
    return tally;
  }
};

TEST_F(WorldSummary, NationsAreasAndTotalCountEachSpeciesOnce) {
  SightingRecType nowhere = Seen(kEagle, kStateSite);
  nowhere.nation = "..";
  nowhere.regions = Bits({kNorthAmerica});
  const WorldSummaryTally tally =
      Tally({Seen(kMallard, kParkSite), Seen(kMallard, kBogSite), Seen(kMallard, kTorontoSite),
             Seen(kGadwall, kTorontoSite), nowhere});
  EXPECT_EQ(tally.species_total, 3);
  const std::vector<std::string> expected = {
      "Canada" + Dots(17) + "2",
      "United States" + Dots(10) + "1",
      "------ CONTINENTS ------",
      "North America" + Dots(10) + "3",
      "----- AREAS/REGIONS ----",
      "[ABA Area]" + Dots(13) + "2",
      "[Canada]" + Dots(15) + "2",
      "[US].(incl HI)" + Dots(4) + Dots(4) + ".1",  // four filler dots
      "------ TOTAL WORLD -----",
      "----      3      ----",
  };
  EXPECT_EQ(WorldSummaryLines(tally), expected);
  EXPECT_EQ(WorldCountText(3), "Total\nSpecies\nSeen\n\n3");
}

TEST_F(WorldSummary, EmptyTalliesKeepTheHeadingsAndTotal) {
  const std::vector<std::string> expected = {"------ CONTINENTS ------", "----- AREAS/REGIONS ----",
                                             "------ TOTAL WORLD -----", "----      0      ----"};
  // With no records the three headings and a zero total are still written, but there are no
  // nation, continent or area lines.
  EXPECT_EQ(WorldSummaryLines(Tally({})), expected);
}

TEST_F(WorldSummary, NationNamesSortWithoutRegardToCase) {
  state.NationTable = {{"US", "united states", {}}, {"CA", "Canada", {}}, {"MX", "\xC9ire", {}}};
  SightingRecType eire = Seen(kMallard, kParkSite);
  eire.nation = "MX";
  const std::vector<std::string> lines =
      WorldSummaryLines(Tally({Seen(kMallard, kParkSite), Seen(kMallard, kTorontoSite), eire}));
  EXPECT_EQ(lines[0].substr(0, 6), "Canada");
  EXPECT_EQ(lines[1].substr(0, 13), "united states");
  EXPECT_EQ(lines[2].substr(0, 4), "\xC9ire");  // Windows-1252 capitals sort above Z
}

TEST_F(WorldSummary, AWrappingSeasonTakesTheEndsOfItsFirstAndLastYears) {
  state.ListHead = state.WorldList.head();
  struct Case {
    DateCodeType date;
    bool passes;
  };
  const Case cases[] = {{Day(2001, 12, 20), true}, {Day(2001, 1, 20), false},
                        {Day(2003, 1, 20), true},  {Day(2003, 12, 20), false},
                        {Day(2002, 2, 10), true},  {Day(2002, 6, 1), false}};
  for (const Case& c : cases) {
    // One Mallard per case: in the first year only the late part of the season counts (Dec 20
    // passes, Jan 20 does not), in the last year only the early part counts, and in a middle year
    // Feb 10 passes while June does not.
    const WorldSummaryTally tally = Tally({Seen(kMallard, kParkSite, c.date)}, WrappingSeason());
    EXPECT_EQ(tally.species_total, c.passes ? 1 : 0) << c.date;
  }
  EXPECT_EQ(SummaryCriteriaText(WrappingSeason()), "11/15/2001 to 02/15/2003 Seasonal");
}

TEST_F(WorldSummary, CriteriaTextNamesCodesAndKeyWord) {
  ReportCritType c;
  EXPECT_EQ(SummaryCriteriaText(c), "All Dates");
  c.attributes_set = true;
  c.attribute_count = 2;
  // A blank second character is dropped and a set one follows the first, so the codes give "/N
  // /HY".
  c.attributes.SetCode(1, 'N', ' ');
  c.attributes.SetCode(2, 'H', 'Y');
  c.key_word_set = true;
  c.key_word = "MARSH";
  EXPECT_EQ(SummaryCriteriaText(c), "All Dates ~ /N /HY ~ MARSH");
}

TEST_F(WorldSummary, ACountedSpeciesMissingFromTheListStopsTheCount) {
  SightingVector source({Seen(kMallard, kParkSite), Seen(77, kParkSite)});
  WorldSummaryTally tally;
  std::string error;
  // A sighting of a species the list does not reach stops the tally, which returns false with this
  // error text.
  EXPECT_FALSE(
      TallyWorldSummary(state.NationTable, state.ListHead, source, SummaryTest{}, tally, error));
  EXPECT_EQ(error, "Unexpected end of MCL - WSum");
}

TEST_F(WorldSummary, TheRunWritesItsFileForEveryDestinationAndClosesTheSightingFile) {
  MakeSightingFile({Seen(kMallard, kParkSite), Seen(kGadwall, kTorontoSite)});
  PrintOptType options;
  options.destination = kToTextFile;
  WorldSummaryTally tally;
  // Sends the output to a text file: WORLDSUM.TMP gets exactly the tally's lines, there is one
  // print with count 0, the sighting file is closed, and the busy window was shown and is now
  // down.
  EXPECT_TRUE(BuildWorldSummary(state, ui, sightings, Recorder(), options, {}, 16, tally));
  EXPECT_FALSE(sightings.IsOpen());
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].title1, "World Summary");
  EXPECT_EQ(printed[0].title2, "All Dates");
  EXPECT_EQ(printed[0].count, 0);
  EXPECT_EQ(FileLines(dir / "WORLDSUM.TMP"), WorldSummaryLines(tally));
  EXPECT_FALSE(ui.busy_history.empty());
  EXPECT_FALSE(ui.BusyShown());
}

TEST_F(WorldSummary, ASpeciesMissingFromTheListPrintsNothingAndClosesTheFile) {
  MakeSightingFile({Seen(kMallard, kParkSite), Seen(kNene, kOceanSite)});
  WorldSummaryTally tally;
  // The Nene sighting ends the count early: the error is shown, nothing is printed, and no
  // WORLDSUM.TMP is left behind.
  EXPECT_FALSE(BuildWorldSummary(state, ui, sightings, Recorder(), {}, {}, 16, tally));
  EXPECT_EQ(ui.LastText(), "Unexpected end of MCL - WSum");
  EXPECT_FALSE(sightings.IsOpen());
  EXPECT_TRUE(printed.empty());
  EXPECT_FALSE(fs::exists(dir / "WORLDSUM.TMP"));
}

// A summary reads the records in the data file's own order, never through an
// index: a page of each index that a walk could not read past changes
// nothing it counts.
TEST_F(WorldSummary, ADamagedIndexChangesNothingItCounts) {
  std::vector<SightingRecType> records;
  // 200 records spread over species, places and dates give each index two levels, as the depth
  // check below requires.
  for (int i = 0; i < 200; ++i)
    records.push_back(Seen(i % 2 ? kMallard : kEagle, i % 3 ? kParkSite : kTorontoSite,
                           Day(2001 + i % 4, 1 + i % 12, 1 + i % 28)));
  MakeSightingFile(records);
  PrintOptType options;
  options.destination = kToTextFile;
  WorldSummaryTally whole;
  ASSERT_TRUE(BuildWorldSummary(state, ui, sightings, Recorder(), options, {}, 16, whole));
  const std::vector<std::string> sound = FileLines(dir / "WORLDSUM.TMP");

  const fs::path ix = dir / "SIGHTING.IX";
  std::string bytes = ReadBytes(ix);
  const SightingIndexPages pages(bytes);
  for (int key_nr = 1; key_nr <= 3; ++key_nr) {
    ASSERT_EQ(pages.Depth(key_nr), 2);
    // Overwrites one byte in a middle page on the second level of each of the three keys.
    bytes[SightingIndexPages::PageOffset(key_nr, pages.MiddlePage(key_nr, 2))] = 63;
  }
  WriteBytes(ix, bytes);
  ASSERT_TRUE(sightings.OpenSF());
  int32_t ref = 0;
  std::string key;
  // Walks the species key to its end, which proves the damage is real: the walk stops on a
  // broken-chain error.
  do {
    engine::NextKey(sightings.SightFile(), kSpeciesKey, ref, key);
  } while (engine::IsamOK);
  EXPECT_EQ(engine::IsamError, engine::kErrBrokenChain);
  ASSERT_TRUE(sightings.CloseSF());

  // Recorded output is cleared so that only the second run's messages and prints are checked.
  ui.shown.clear();
  printed.clear();
  WorldSummaryTally after;
  ASSERT_TRUE(BuildWorldSummary(state, ui, sightings, Recorder(), options, {}, 16, after));
  EXPECT_EQ(FileLines(dir / "WORLDSUM.TMP"), sound);
  EXPECT_EQ(WorldSummaryLines(after), WorldSummaryLines(whole));
  EXPECT_EQ(printed.size(), 1u);
  EXPECT_TRUE(ui.Texts("mess").empty()) << ui.LastText();
}

class CountySummary : public SummaryFixture {};

TEST_F(CountySummary, EachPlaceCountsForItsCountyOrNone) {
  struct Case {
    int place;
    const char* county;  // null: no county
  };
  const Case cases[] = {
      {kSummit, "Summit"}, {kBogSite, "portage"}, {kParkSite, "Summit"},
      {kAkron, "Summit"},  {kStateSite, nullptr}, {kOhioPlace, nullptr},
      {kKenai, nullptr},   {kKenaiSite, nullptr}, {kSpecial, "Zoo Grounds"},
      {kUsPlace, nullptr},
  };
  for (const Case& c : cases) {
    // Lines are rebuilt for each case because the tally adds into them; this state has three
    // county lines.
    std::vector<CountyTallyType> lines = MakeCountyLines(state.Places, kOhioPlace, nullptr);
    ASSERT_EQ(lines.size(), 3u);
    SightingVector source({Seen(kMallard, c.place), Seen(kMallard, c.place)});
    int total = 0;
    std::string error;
    ASSERT_TRUE(TallyCountySummary(state.Places, state.ListHead, source, SummaryTest{}, lines,
                                   total, error));
    // Two sightings of one species make a total of 1; the place's county line gets 1, and places
    // in no county add to no line.
    EXPECT_EQ(total, 1);
    for (const CountyTallyType& line : lines)
      EXPECT_EQ(line.count, c.county && line.name == c.county ? 1 : 0)
          << c.place << " " << line.name;
  }
}

TEST_F(CountySummary, ZListedCountiesAreLeftOutAndCountNowhere) {
  state.ZList = {{"Zoo Grounds", kSpecial}};
  // Zoo Grounds is on the Z-list, so its line is dropped and only two counties remain.
  std::vector<CountyTallyType> lines = MakeCountyLines(state.Places, kOhioPlace, &state.ZList);
  ASSERT_EQ(lines.size(), 2u);
  SightingVector source({Seen(kMallard, kSpecial), Seen(kGadwall, kBogSite),
                         Seen(kGadwall, kParkSite), Seen(kEagle, kParkSite)});
  int total = 0;
  std::string error;
  ASSERT_TRUE(
      TallyCountySummary(state.Places, state.ListHead, source, SummaryTest{}, lines, total, error));
  // The total counts three species, the Z-listed Mallard included, but only the Gadwall and Eagle
  // sightings add to county lines.
  EXPECT_EQ(total, 3);
  int ticks = 0;
  const std::vector<std::string> expected = {
      "------ COUNTIES ------",   "portage" + Dots(23) + ".....1", "Summit" + Dots(24) + ".....2",
      "------ TOTAL TICKS -----", "----      3      ----",
  };
  EXPECT_EQ(CountySummaryLines(lines, ticks), expected);
  EXPECT_EQ(ticks, 3);
  // Each county line is padded with dots to 36 characters; the ticks are the sum of the county
  // counts, 1 plus 2.
  EXPECT_EQ(expected[1].size(), 36u);
  EXPECT_EQ(CountyCountText(3), "Total\nTicks\n\n3");
}

TEST_F(CountySummary, FewerThanTwoCountiesCancels) {
  MakeSightingFile({Seen(kMallard, kParkSite)});
  struct Case {
    int state_place;
    std::vector<ZListEntry> zlist;
    const char* name;
  };
  const Case cases[] = {
      {kAlaskaPlace, {}, "Alaska"},
      {kOhioPlace, {{"Zoo Grounds", kSpecial}, {"portage", kPortage}}, "Ohio"},
  };
  for (const Case& c : cases) {
    ui.shown.clear();
    state.ZList = c.zlist;
    // Alaska has fewer than two counties to begin with; Ohio has three, but agreeing to use this
    // Z-list leaves only one.
    ui.answers = {!c.zlist.empty()};
    CountySummaryResult result;
    EXPECT_FALSE(
        BuildCountySummary(state, ui, sightings, Recorder(), {}, {}, 20, c.state_place, result));
    EXPECT_EQ(ui.Texts("info"),
              (std::vector<std::string>{"Fewer than two counties for " + std::string(c.name) +
                                            ". Use a Species Seen report",
                                        "Canceling operation."}));
  }
  EXPECT_TRUE(printed.empty());
  EXPECT_FALSE(sightings.IsOpen());
}

TEST_F(CountySummary, TheRunPrintsTheStateTitleAndAnEmptyZListIsNotUsed) {
  MakeSightingFile({Seen(kMallard, kParkSite), Seen(kGadwall, kSpecial)});
  ui.answers = {true};  // use the Z-LIST, which is empty
  bool zlist_shown = false;
  state.ShowZListWindow = [&] { zlist_shown = true; };
  CountySummaryResult result;
  // The report prints from "COUNTY.TMP", which is gone once it has run.
  std::vector<std::string> lines;
  const SummaryPrint record = Recorder();
  // Reads COUNTY.TMP inside the print callback, because the run removes the file once printing is
  // done.
  const SummaryPrint print = [&](int kind, const ReportInput& input, const PrintOptType& options,
                                 int32_t count, const std::string& title1,
                                 const std::string& title2) {
    lines = FileLines(input.file);
    return record(kind, input, options, count, title1, title2);
  };
  ASSERT_TRUE(BuildCountySummary(state, ui, sightings, print, {}, {}, 20, kOhioPlace, result));
  EXPECT_TRUE(zlist_shown);
  EXPECT_EQ(ui.Texts("mess"), std::vector<std::string>{"Z-LIST empty -- won't be used."});
  EXPECT_FALSE(sightings.IsOpen());
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].title1, "County Summary for Ohio");
  EXPECT_EQ(printed[0].file, dir / "COUNTY.TMP");
  EXPECT_FALSE(fs::exists(dir / "COUNTY.TMP"));
  // Mallard at the park and Gadwall at the zoo make two species and two ticks.
  EXPECT_EQ(result.species_total, 2);
  EXPECT_EQ(result.ticks, 2);
  // Six lines: the heading, three counties (portage with 0 and Zoo Grounds kept, since the empty
  // Z-list is not used), the total heading and the total.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "------ COUNTIES ------");
  EXPECT_EQ(lines[1].substr(0, 7), "portage");  // a count of 0 is listed
  EXPECT_EQ(lines[3].substr(0, 11), "Zoo Grounds");
}

class StateSummary : public SummaryFixture {
 protected:
  StateSummaryLayout Layout(int kind, bool markers, bool summary_only = false) {
    StateSummaryLayout layout;
    layout.kind = kind;
    layout.markers = markers;
    layout.summary_only = summary_only;
    // Fills in the headers as if sighting data is shown.
    StateSummaryHeaders(kind, true, ReportCritType{}, layout);
    return layout;
  }
  std::vector<std::string> Lines(std::vector<SightingRecType> records,
                                 const StateSummaryLayout& layout, const ReportCritType& c = {}) {
    SightingVector source(std::move(records));
    SummaryTest test;
    test.kind = layout.kind;
    test.criteria = c;
    const SpeciesColumns list(state.ListHead);
    const SpeciesColumns world(state.WorldList.head());
    std::string error;
    // Tallies into the fixture's tally member, then renders against the world list's per-state
    // checklist counts.
    EXPECT_TRUE(TallyStateSummary(StatesOfPlaces(state), list, world, source, test, tally, error));
    return StateSummaryLines(state.ListHead, list, tally,
                             StateChecklistCounts(state.WorldList.head()), state.StateNames,
                             layout);
  }
  // The last 64 characters of a species line are its state marks, one per state code.
  static std::string Marks(const std::string& line) { return line.substr(line.size() - 64); }
  static char Mark(const std::string& line, const char* code) {
    // StateCodeIndex is 1-based, so 1 is subtracted to index the marks.
    return Marks(line)[StateCodeIndex(code) - 1];
  }
  static const std::string* Find(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines)
      if (line.find(text) != std::string::npos) return &line;
    return nullptr;
  }
  StateSummaryTally tally;
};

TEST_F(StateSummary, MarksWithAndWithoutChecklistMarkers) {
  // Mallard: seen in Ohio (on its checklist) and Ontario (not), listed but
  // unseen in Alaska.
  const std::vector<SightingRecType> records = {Seen(kMallard, kParkSite),
                                                Seen(kMallard, kTorontoSite)};
  struct Case {
    bool markers;
    char ohio, ontario, alaska, other;
  };
  // With markers, X is seen and on the state's checklist, O is seen but not on it, + is on the
  // checklist but unseen, and . is neither; without markers every sighting is X and everything
  // else is a dot.
  for (const Case& c : {Case{true, 'X', 'O', '+', '.'}, Case{false, 'X', 'X', '.', '.'}}) {
    const std::vector<std::string> lines = Lines(records, Layout(14, c.markers));
    const std::string* mallard = Find(lines, "Mallard");
    ASSERT_NE(mallard, nullptr);
    // The species name is padded with spaces to 29 columns.
    EXPECT_EQ(mallard->substr(0, 29), "Mallard" + std::string(22, ' '));
    EXPECT_EQ(Mark(*mallard, "OH"), c.ohio);
    EXPECT_EQ(Mark(*mallard, "ON"), c.ontario);
    EXPECT_EQ(Mark(*mallard, "AK"), c.alaska);
    EXPECT_EQ(Mark(*mallard, "TX"), c.other);
    EXPECT_EQ(Find(lines, "Gadwall"), nullptr) << "unseen species are not listed in kind 14";
  }
}

TEST_F(StateSummary, DetailHeadAndFamiliesOfKindFourteen) {
  StateSummaryLayout layout = Layout(14, true);
  layout.margin = std::string(8, ' ');
  const std::vector<std::string> lines =
      Lines({Seen(kEagle, kKenaiSite), Seen(kEagle, kStateSite)}, layout);
  EXPECT_EQ(lines[0], "STATE/PROVINCE SIGHTING SUMMARY");
  EXPECT_EQ(lines[1], "All dates ");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3].substr(0, 37), std::string(37, ' ') + "");
  // State codes are written downwards from column 37, one character per head line.
  EXPECT_EQ(lines[3].substr(37, 3), "AAA");
  EXPECT_EQ(lines[4].substr(37, 3), "LKB");
  // The family heading follows the margin and is padded with spaces to full width.
  EXPECT_EQ(lines[5], std::string(8, ' ') + "Hawks" + std::string(94, ' '));
  EXPECT_EQ(lines[6].substr(8, 10), "Bald Eagle");
  EXPECT_EQ(lines[7], "") << "the summary follows the detail";
}

TEST_F(StateSummary, KindThirteenWritesEveryEntryOnce) {
  for (bool data : {true, false}) {
    StateSummaryLayout layout = Layout(13, true);
    // Headers are built again with the case's data flag, replacing the ones Layout made.
    StateSummaryHeaders(13, data, ReportCritType{}, layout);
    layout.sighting_data = data;
    std::vector<SightingRecType> records;
    if (data) records = {Seen(kGadwall, kParkSite), Seen(kGadwall, kBogSite)};
    const std::vector<std::string> lines = Lines(records, layout);
    ASSERT_EQ(lines.size(), 10u) << "five head lines and the five entries";
    // Without sighting data the legend line is blank and every checklist mark is +.
    EXPECT_EQ(lines[2], data ? "X = in checklist and seen,  O = seen, but not in checklist" : "");
    for (const char* name : {"Ducks", "Mallard", "Gadwall", "Hawks", "Bald Eagle"})
      EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                              [&](const std::string& l) { return l.find(name) == 0; }),
                1)
          << name;
    EXPECT_EQ(Mark(*Find(lines, "Mallard"), "OH"), '+');
    EXPECT_EQ(Mark(*Find(lines, "Gadwall"), "OH"), data ? 'X' : '+');
  }
}

TEST_F(StateSummary, RollUpsOfAHawaiiOnlySpeciesAndOneOfAlaskaAndOntario) {
  const std::vector<std::string> lines =
      Lines({Seen(kGadwall, kOceanSite), Seen(kEagle, kKenaiSite), Seen(kEagle, kTorontoSite)},
            Layout(14, true, true));
  auto rollup = [&](const std::string& label) {
    const std::string* line = Find(lines, label);
    EXPECT_NE(line, nullptr) << label;
    // Skips the first 18 characters so the comparison starts at the label.
    return line ? line->substr(18) : std::string();
  };
  auto row = [](const std::string& label, const char* ticks, const char* seen) {
    return label + ticks + Dots(12) + seen;
  };
  EXPECT_EQ(rollup("ABA North America"), row("ABA North America...", "...2", "...1"));
  EXPECT_EQ(rollup("N.A + Hawaii"), row("N.A + Hawaii........", "...3", "...2"));
  EXPECT_EQ(rollup("U.S.A incl. Hawaii"), row("U.S.A incl. Hawaii..", "...2", "...2"));
  EXPECT_EQ(rollup("U.S.A w/o Hawaii"), row("U.S.A w/o Hawaii....", "...1", "...1"));
  EXPECT_EQ(rollup("Lower 48 states"), row("Lower 48 states.....", "...0", "...0"));
  EXPECT_EQ(rollup("Canadian Provinces"), row("Canadian Provinces..", "...1", "...1"));
  // Alaska is in group 3, Ontario in group 2; Hawaii in none.
  const std::string* groups = Find(lines, "Central Canada");
  ASSERT_NE(groups, nullptr);
  EXPECT_EQ(*groups, std::string(12, ' ') + "Central Canada       1" + std::string(12, ' ') +
                         "So. Central USA      0");
  EXPECT_NE(Find(lines, "Western Canada +AK   1"), nullptr);
}

TEST_F(StateSummary, StateTableCells) {
  const std::vector<std::string> lines =
      Lines({Seen(kGadwall, kOceanSite), Seen(kMallard, kParkSite)}, Layout(14, false, true));
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[4],
            std::string(17, ' ') + "CHECKLIST/SPECIES SEEN COUNT BY STATE/PROVINCE/REGION");
  // Row 1: Alabama, Louisiana's neighbour at 22 and Ohio at 43.
  const std::string& row1 = lines[6];
  // Cells start at columns 0, 29 and 58 and are 26 characters wide, so a row is 84 characters.
  EXPECT_EQ(row1.size(), 3 * 26 + 6u);
  // A state with nothing seen shows dots where its second count would be.
  EXPECT_EQ(row1.substr(0, 26), "State AL" + Dots(9) + "...0" + "." + "....");
  EXPECT_EQ(row1.substr(58, 26), "Ohio" + Dots(13) + "...2" + "." + "...1");
  const std::string& row14 = lines[6 + 13];
  // The ** after Hawaii points to the footnote on the last line.
  EXPECT_EQ(row14.substr(0, 26), "Hawaii**" + Dots(9) + "...1" + "." + "...1");
  const std::string& row22 = lines[6 + 21];
  // Row 22 has no first cell, so that cell is all blanks.
  EXPECT_EQ(row22.substr(0, 29), std::string(29, ' '));
  EXPECT_EQ(row22.substr(29, 26), "State NU" + Dots(9) + "...0" + "." + "....");
  EXPECT_EQ(lines.back().substr(3, 14), "** HI sighting");
  EXPECT_EQ(lines.size(), 55u);
}

TEST_F(StateSummary, AWrappingSeasonLetsItsWinterRecordsThrough) {
  const std::vector<std::string> lines = Lines(
      {Seen(kMallard, kParkSite, Day(2001, 12, 20)), Seen(kGadwall, kParkSite, Day(2001, 1, 20)),
       Seen(kEagle, kKenaiSite, Day(2003, 1, 20))},
      Layout(14, true), WrappingSeason());
  EXPECT_NE(Find(lines, "Mallard"), nullptr);
  EXPECT_EQ(Find(lines, "Gadwall"), nullptr);
  EXPECT_NE(Find(lines, "Bald Eagle"), nullptr);
}

TEST_F(StateSummary, RecordsOutsideStatesAndSpeciesOffTheAbaAreaCountNowhere) {
  // Clears the ABA flag on the third record of the NA list, which this test takes as Gadwall.
  MasterRecType& gadwall = state.NAList.head()->next->next->record;
  gadwall.aba_species = 0;
  const std::vector<std::string> lines =
      Lines({Seen(kMallard, kUsPlace), Seen(kGadwall, kParkSite)}, Layout(14, true));
  EXPECT_EQ(Find(lines, "Mallard"), nullptr);
  EXPECT_EQ(Find(lines, "Gadwall"), nullptr);
  // A Mallard at a place in no state and a Gadwall off the ABA list leave no species line, and the
  // N.A + Hawaii row's first count stays 0.
  EXPECT_NE(Find(lines, "N.A + Hawaii" + Dots(11) + "0"), nullptr);
}

TEST_F(StateSummary, TheRunAsksItsQuestionsAndHandsOverItsCount) {
  MakeSightingFile({Seen(kMallard, kParkSite)});
  struct Case {
    int kind;
    std::deque<bool> answers;
    int32_t count;  // 0: the lines written
    bool summary_only;
  };
  const Case cases[] = {
      {14, {false}, 9999, true}, {14, {true, true}, 0, false}, {13, {true}, 0, false}};
  for (const Case& c : cases) {
    printed.clear();
    ui.answers = c.answers;
    StateSummaryResult result;
    ASSERT_TRUE(BuildStateSummary(state, ui, sightings, Recorder(), {}, {}, c.kind, result));
    // Every scripted answer must be used up.
    EXPECT_EQ(ui.unanswered, 0);
    EXPECT_EQ(result.layout.summary_only, c.summary_only);
    EXPECT_FALSE(sightings.IsOpen());
    ASSERT_EQ(printed.size(), 1u);
    const std::vector<std::string> lines = FileLines(dir / "SUMTEMP.TXT");
    EXPECT_EQ(printed[0].count, c.count ? c.count : static_cast<int32_t>(lines.size()));
    EXPECT_EQ(result.lines_written, static_cast<int>(lines.size()));
    // title1 is the file's first line, or its second when only the summary is written.
    EXPECT_EQ(printed[0].title1, lines[c.summary_only ? 1 : 0]);
    if (!c.summary_only) {
      EXPECT_EQ(lines[3].substr(0, 8), "        ") << "the preview gets the margin";
    }
  }
}

TEST_F(StateSummary, AnEmptySightingFileFailsTheRun) {
  MakeSightingFile({});
  StateSummaryResult result;
  EXPECT_FALSE(BuildStateSummary(state, ui, sightings, Recorder(), {}, {}, 14, result));
  EXPECT_EQ(ui.LastText(), "The Sighting File is empty. Can't run reports.");
  EXPECT_FALSE(sightings.IsOpen());
  EXPECT_TRUE(printed.empty());
}

TEST_F(StateSummary, NoPlaceInAStatePrintsNothing) {
  MakeSightingFile({Seen(kMallard, kParkSite)});
  // Renames place slots 1351 to 1354 and rebuilds the state index, leaving no place in a state;
  // the run still succeeds but prints nothing.
  for (int slot = 1351; slot <= 1354; ++slot) state.Places[slot].name = "Somewhere";
  BuildStateIndex(state);
  ui.answers = {true, true};
  StateSummaryResult result;
  EXPECT_TRUE(BuildStateSummary(state, ui, sightings, Recorder(), {}, {}, 14, result));
  EXPECT_EQ(ui.LastText(), "Found no states or provinces.");
  EXPECT_TRUE(printed.empty());
}

// The state, world and county summaries, each with the temporary file its
// count writes.
class EachSummary : public SummaryFixture {
 protected:
  struct Run {
    const char* file;
    std::function<void()> run;
  };
  // The state run answers yes twice and must succeed; the world and county runs must fail, because
  // every test that uses Runs stops them or blocks their file; the county run declines the Z-list.
  std::vector<Run> Runs() {
    return {
        {"SUMTEMP.TXT",
         [this] {
           ui.answers = {true, true};
           StateSummaryResult result;
           EXPECT_TRUE(BuildStateSummary(state, ui, sightings, Recorder(), {}, {}, 14, result));
         }},
        {"WORLDSUM.TMP",
         [this] {
           WorldSummaryTally tally;
           EXPECT_FALSE(BuildWorldSummary(state, ui, sightings, Recorder(), {}, {}, 16, tally));
         }},
        {"COUNTY.TMP",
         [this] {
           ui.answers = {false};
           CountySummaryResult result;
           EXPECT_FALSE(BuildCountySummary(state, ui, sightings, Recorder(), {}, {}, 20,
                                           kOhioPlace, result));
         }},
    };
  }
};

// The count of each summary only reads: its busy window offers Cancel (Esc)
// and never says it cannot be stopped. Stopped, nothing is written or
// printed, one message says so, the sighting file is closed and the busy
// window down.
TEST_F(EachSummary, CountOffersCancelAndStopsWhenAsked) {
  MakeSightingFile({Seen(kMallard, kParkSite), Seen(kGadwall, kBogSite)});
  for (const Run& c : Runs()) {
    SCOPED_TRACE(c.file);
    // The temporary file is removed first, so its absence afterwards shows the run wrote nothing.
    fs::remove(dir / c.file);
    printed.clear();
    ui.shown.clear();
    ui.cancel_offers.clear();
    ui.cannot_stop_notices.clear();
    // Every cancel poll answers yes, so each run stops at its first chance.
    ui.cancel = [](int, int) { return true; };
    c.run();
    ui.cancel = {};
    ASSERT_GE(ui.cancel_offers.size(), 2u);
    // The first offer must allow cancelling.
    EXPECT_TRUE(ui.cancel_offers[0]);
    EXPECT_TRUE(ui.cannot_stop_notices.empty());
    EXPECT_EQ(ui.Texts("mess"), std::vector<std::string>{"Report stopped - nothing was printed."});
    EXPECT_TRUE(printed.empty());
    EXPECT_FALSE(fs::exists(dir / c.file));
    EXPECT_FALSE(sightings.IsOpen());
    EXPECT_FALSE(ui.BusyShown());
  }
}

// A temporary file that cannot be written: a message naming it, no partial
// file, nothing printed, the sighting file closed and the busy window down.
TEST_F(EachSummary, ATemporaryFileThatCannotBeWrittenPrintsNothing) {
  MakeSightingFile({Seen(kMallard, kParkSite), Seen(kGadwall, kBogSite)});
  for (const Run& c : Runs()) {
    // The run's temporary file is made unwritable before the run.
    BlockWriting(dir / c.file);
    c.run();
    EXPECT_NE(ui.LastText().find(c.file), std::string::npos) << ui.LastText();
    EXPECT_NE(ui.LastText().find("nothing was printed"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / c.file)) << c.file;
    EXPECT_TRUE(printed.empty()) << c.file;
    EXPECT_FALSE(sightings.IsOpen());
    EXPECT_FALSE(ui.BusyShown());
  }
}

}  // namespace
}  // namespace quillo::test
