// The census tables: periods and columns per kind, the rows of "DIST.TMP"
// at their offsets, the filters, the failures, and the spreadsheet's sheet.
#include "reports/census_report.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include "core/io/safe_replace.h"
#include "core/text/bytes.h"
#include "core/text/flag_words.h"
#include "core/ui/wait_stages.h"
#include "reports/census_sheet.h"
#include "reports/report_criteria.h"
#include "reports/report_output.h"
#include "tests/reports/listing_fixture.h"

namespace quillo::test {
namespace {

namespace fs = std::filesystem;

// Builds a kind 8 start the way the answers path does, by passing a month and a two-digit year
// through StoreCensusDates; Kind8Start(7, 99) gives the start whose title reads July 1999, and
// Kind8Start(12, 29) reads December 2029.
DateCodeType Kind8Start(int month, int year2) {
  ReportCritType c;
  CensusAnswers a;
  a.month = month;
  a.year2 = year2;
  EXPECT_TRUE(StoreCensusDates(c, 8, a));
  return c.start;
}

// Checks which column MakeCensusPeriod's Column gives a date for each census kind; 0 means the
// date lies outside the period.
TEST(CensusPeriod, ColumnsPerKind) {
  struct Case {
    const char* what;
    int kind;
    DateCodeType start;
    int day_count;
    DateCodeType date;
    int column;
  };
  const DateCodeType july99 = Kind8Start(7, 99);
  const DateCodeType jan05 = Kind8Start(1, 5);
  // A kind 9 start is the year counted from 1930 times 10000 plus the number of years: 73 * 10000
  // + 3 asks for three years from 2003, and a count of 0 is refused below.
  const DateCodeType three_years_03 = (2003 - 1930) * 10000 + 3;
  const DateCodeType from95 = 1995 - 1930;
  // With five days from 27 February 2004, a leap year, the days run 27, 28 and 29 February, then 1
  // and 2 March in columns 1 to 5.
  const DateCodeType feb27 = D(2004, 2, 27);
  // For kind 8 the column is the calendar month, not the place from the start: July 1999 gives 7
  // and January 2000 gives 1. Anything twelve months or more past the start, or before it, gives
  // 0, and a December 2029 start never wraps round to 1930.
  const Case cases[] = {
      {"kind 8 July 1999: July", 8, july99, 0, D(1999, 7, 4), 7},
      {"kind 8 July 1999: January 2000", 8, july99, 0, D(2000, 1, 5), 1},
      {"kind 8 July 1999: June 2000", 8, july99, 0, D(2000, 6, 30), 6},
      {"kind 8 July 1999: July 2000 is past", 8, july99, 0, D(2000, 7, 1), 0},
      {"kind 8 July 1999: June 1999 is before", 8, july99, 0, D(1999, 6, 30), 0},
      {"kind 8 January: December", 8, jan05, 0, D(2005, 12, 31), 12},
      {"kind 8 January: next January", 8, jan05, 0, D(2006, 1, 1), 0},
      {"kind 8 December 2029 never wraps to 1930", 8, Kind8Start(12, 29), 0, D(1930, 1, 5), 0},
      {"kind 9 first day", 9, three_years_03, 0, D(2003, 1, 1), 1},
      {"kind 9 last day", 9, three_years_03, 0, D(2005, 12, 31), 12},
      {"kind 9 after", 9, three_years_03, 0, D(2006, 1, 1), 0},
      {"kind 9 before", 9, three_years_03, 0, D(2002, 12, 31), 0},
      {"kind 10 start year", 10, from95, 0, D(1995, 3, 3), 1},
      {"kind 10 nine years later", 10, from95, 0, D(2004, 12, 31), 10},
      {"kind 10 ten years later", 10, from95, 0, D(2005, 1, 1), 0},
      {"kind 11 first day", 11, feb27, 5, D(2004, 2, 27), 1},
      {"kind 11 29 February", 11, feb27, 5, D(2004, 2, 29), 3},
      {"kind 11 1 March", 11, feb27, 5, D(2004, 3, 1), 4},
      {"kind 11 fifth day", 11, feb27, 5, D(2004, 3, 2), 5},
      {"kind 11 sixth day", 11, feb27, 5, D(2004, 3, 3), 0},
  };
  for (const Case& k : cases) {
    CensusPeriod period;
    ASSERT_TRUE(MakeCensusPeriod(k.kind, k.start, k.day_count, period)) << k.what;
    EXPECT_EQ(period.Column(k.date), k.column) << k.what;
  }
  // Each refusal has a different cause: kind 8 with month 0, kind 9 with 0 years, kind 11 with 0
  // days, and kind 12, which is not a census kind.
  CensusPeriod period;
  EXPECT_FALSE(MakeCensusPeriod(8, 69 * 10000, 0, period)) << "no month";
  EXPECT_FALSE(MakeCensusPeriod(9, 69 * 10000, 0, period)) << "no years";
  EXPECT_FALSE(MakeCensusPeriod(11, feb27, 0, period)) << "no days";
  EXPECT_FALSE(MakeCensusPeriod(12, feb27, 5, period)) << "not a census";
}

// The first title line takes its wording from the kind and period. The second names the place and
// checklist, or "All Places" and "No Checklist" when none is set.
TEST(CensusTitles, LinesPerKindAndCriteria) {
  ReportCritType c;
  CensusPeriod period;
  ASSERT_TRUE(MakeCensusPeriod(8, Kind8Start(7, 99), 0, period));
  CensusTitles t = MakeCensusTitles(period, c, "", "");
  EXPECT_EQ(t.line1, "Census, Bird Population - 12 Months, starting July, 1999");
  EXPECT_EQ(t.line2, "All Places -- No Checklist selected");

  // The incidents flag changes "Bird Population" to "Sighting Incidents"; the span text comes from
  // the period: years with a starting month for kind 9, a bare year for kind 10, and a full date
  // for kind 11.
  c.incidents = true;
  ASSERT_TRUE(MakeCensusPeriod(9, (2003 - 1930) * 10000 + 5, 0, period));
  EXPECT_EQ(MakeCensusTitles(period, c, "", "").line1,
            "Census, Sighting Incidents - 5 Years, starting January, 2003");
  ASSERT_TRUE(MakeCensusPeriod(10, 0, 0, period));
  EXPECT_EQ(MakeCensusTitles(period, c, "", "").line1,
            "Census, Sighting Incidents - 10 Years, starting 1930");
  ASSERT_TRUE(MakeCensusPeriod(11, D(2004, 2, 27), 5, period));
  EXPECT_EQ(MakeCensusTitles(period, c, "", "").line1,
            "Census, Sighting Incidents - 5 Days, starting February 27, 2004");

  // With every filter set, line2 is the place name, " -- ", the checklist name, each attribute
  // code as "/XY", then a space and the key word.
  c.place_set = true;
  c.checklist_set = true;
  c.attributes_set = true;
  c.attribute_count = 2;
  c.attributes.SetCode(1, 'A', 'B');
  c.attributes.SetCode(2, 'O', 'R');
  c.key_word_set = true;
  c.key_word = "SINGING";
  EXPECT_EQ(MakeCensusTitles(period, c, "Texas", "Texas").line2,
            "Texas -- Texas Checklist selected/AB/OR SINGING");
  // A 200-character place name cuts line2 to 120 characters.
  EXPECT_EQ(MakeCensusTitles(period, c, std::string(200, 'x'), "").line2.size(), 120u);
}

// CensusYearText counts from 1930, so offsets 0 to 99 cover 1930 to 2029; 69 and 70 straddle the
// century.
TEST(CensusTitles, YearTextsOfBothCenturies) {
  EXPECT_EQ(CensusYearText(0), "1930");
  EXPECT_EQ(CensusYearText(69), "1999");
  EXPECT_EQ(CensusYearText(70), "2000");
  EXPECT_EQ(CensusYearText(99), "2029");
}

// A failing write of the census file.
class FailingWrite : public ReplaceFileCalls {
 public:
  // Every write fails as a full disk would, so replacing DIST.TMP cannot succeed and the report
  // must give up without a census file.
  ssize_t Write(int, const char*, size_t) const override {
    errno = ENOSPC;
    return -1;
  }
};

// Runs BuildDistributionReport over the sightings that ListingFixture adds and reads back the
// DIST.TMP it writes in the temporary data directory.
class CensusReport : public ListingFixture {
 protected:
  // DataDir points at the temporary directory so DIST.TMP is written there. Output goes to the
  // viewer with family rows on, and the viewer stub records what it was handed.
  void SetUp() override {
    ListingFixture::SetUp();
    state.DataDir = dir.path();
    options.destination = kToViewer;
    options.family = true;
    devices.ShowViewer = [this](int kind, const ReportRun& run, const ReportInput& input) {
      viewed_kind = kind;
      viewed_run = run;
      viewed = input;
      // The viewer reads the file while the sighting file is shut.
      EXPECT_FALSE(sightings.IsOpen());
      return false;
    };
  }

  // One set of answers serves every kind: January 2005 for kind 8, one year from 2005 for kinds 9
  // and 10, and five days from 1 March 2005 for kind 11. StoreCensusDates picks the fields that
  // suit the kind.
  DateCodeType Start(int kind) {
    ReportCritType c;
    CensusAnswers a;
    a.month = 1;
    a.year2 = 5;
    a.years = 1;
    a.start = MakeDateRec(2005, 3, 1);
    a.day_count = 5;
    EXPECT_TRUE(StoreCensusDates(c, kind, a));
    return c.start;
  }

  // A caller's start is kept only when it set date_set; otherwise Start supplies one.
  bool Run(int kind, ReportCritType c = {}, int day_count = 5) {
    if (!c.date_set) c.start = Start(kind);
    c.date_set = true;
    setup.day_count = day_count;
    // Reset to -1 so a run that never reaches the viewer can be told apart from one that does.
    viewed_kind = -1;
    const bool answer =
        BuildDistributionReport(state, ui, devices, sightings, options, c,
                                static_cast<uint8_t>(kind), setup, nullptr, &result);
    // Whatever the outcome, a build must leave the busy window closed, the sighting file shut and
    // the column list emptied.
    EXPECT_FALSE(ui.BusyShown());
    EXPECT_FALSE(sightings.IsOpen());
    EXPECT_TRUE(state.ColumnListHead.empty());
    return answer;
  }

  // A missing file reads as an empty string, so Rows then gives no rows.
  std::string DistBytes() const {
    std::ifstream in(dir / "DIST.TMP", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The file must hold whole rows of kCensusRowSize bytes; the loop stops before any shorter tail.
  std::vector<CensusRowType> Rows() const {
    const std::string bytes = DistBytes();
    EXPECT_EQ(bytes.size() % kCensusRowSize, 0u);
    std::vector<CensusRowType> rows;
    for (size_t at = 0; at + kCensusRowSize <= bytes.size(); at += kCensusRowSize)
      rows.push_back(UnpackCensusRow(reinterpret_cast<const uint8_t*>(bytes.data() + at)));
    return rows;
  }
  // Family rows are type 0 and species rows type 1. The species helper puts the sum of the twelve
  // counts in counts[12], as the report does, and the totals row is type 2 with species 0.
  static CensusRowType Family(const std::string& name, const std::string& latin = "") {
    CensusRowType row;
    row.type = 0;
    row.family = name;
    row.latin = latin;
    return row;
  }
  static CensusRowType Species(int16_t species, std::array<int32_t, 12> counts, int type = 1) {
    CensusRowType row;
    row.type = static_cast<uint8_t>(type);
    row.species = species;
    for (size_t i = 0; i < 12; ++i) {
      row.counts[i] = counts[i];
      row.counts[12] += counts[i];
    }
    return row;
  }
  static CensusRowType Totals(std::array<int32_t, 12> counts) { return Species(0, counts, 2); }

  PrintOptType options;
  ReportDevices devices;
  CensusSetup setup;
  CensusResult result;
  // Stays -1 unless ShowViewer was called during the latest Run.
  int viewed_kind = -1;
  ReportRun viewed_run;
  ReportInput viewed;
};

// Twelve months from July 1999 run to June 2000, so sightings in the next calendar year still
// count.
TEST_F(CensusReport, TwelveMonthsFromJulyRotateIntoTheNextYear) {
  Add(10, kBackyard, D(1999, 7, 4), "", 3);
  Add(10, kBackyard, D(2000, 1, 5), "", 2);
  Add(10, kBackyard, D(2000, 6, 30), "", 1);
  Add(10, kBackyard, D(2000, 7, 1), "", 50);  // the thirteenth month
  Add(40, kBigBend, D(1999, 12, 25), "", 4);
  ReportCritType c;
  c.start = Kind8Start(7, 99);
  c.date_set = true;
  EXPECT_TRUE(Run(8, c));
  //                                Jul Aug Sep Oct Nov Dec Jan Feb Mar Apr May Jun
  const std::vector<CensusRowType> expected = {
      Family("Ducks"), Species(10, {3, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}), Family("Hawks"),
      Species(40, {0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0}),
      Totals({3, 0, 0, 0, 0, 4, 2, 0, 0, 0, 0, 1})};
  // The file keeps counts in period order from the start month. July's 3 comes first and January
  // 2000's 2 seventh, though Column gives them 7 and 1; the 50 of July 2000 is left out.
  EXPECT_EQ(Rows(), expected);
  EXPECT_EQ(result.rows, 5);
  EXPECT_EQ(viewed_kind, 8);
  EXPECT_EQ(viewed_run.count, 5);
  EXPECT_EQ(viewed_run.title1, "Census, Bird Population - 12 Months, starting July, 1999");
  EXPECT_EQ(viewed.file, dir / "DIST.TMP");
  EXPECT_EQ(viewed.census.species_count, 2);
  EXPECT_EQ(viewed.census.start_month, 7);
  // This is the number of species with a count in each month: Jul, Dec, Jan and Jun each have one.
  // The thirteenth entry is 0 here.
  const std::array<int32_t, 13> per_column = {1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0};
  EXPECT_EQ(viewed.census.column_species, per_column);
}

// The busy window says what the census does while it counts.
TEST_F(CensusReport, TheBusyWindowSaysItCountsTheCensus) {
  Add(10, kBackyard, D(2005, 3, 4), "", 3);
  ui.busy_words.clear();
  EXPECT_TRUE(Run(8));
  ASSERT_FALSE(ui.busy_words.empty());
  EXPECT_EQ(ui.busy_words.front(), wait_stages::kCountCensus);
}

// The count only reads: its busy window offers Cancel (Esc) and never says
// it cannot be stopped. Stopped, as it starts or later on, it leaves no
// census file (an earlier one goes too, as for any census not made), shows
// nothing and says so once.
TEST_F(CensusReport, TheCountOffersCancelAndAStoppedCountMakesNoCensus) {
  // 2100 sightings alternate between species 10 and 20 over 1 to 28 March 2005. That is enough
  // work for the cancel callback to be polled at least twice.
  for (int i = 0; i < 2100; ++i) Add(10 + i % 2 * 10, kBackyard, D(2005, 3, 1 + i % 28), "", 1);
  ui.cancel_offers.clear();
  EXPECT_TRUE(Run(8));
  // The first busy window offers Cancel and the next one does not, so no notice claiming it cannot
  // be stopped is ever needed.
  EXPECT_EQ(ui.cancel_offers, (std::vector<bool>{true, false}));
  EXPECT_TRUE(ui.cannot_stop_notices.empty());
  EXPECT_EQ(viewed_kind, 8);
  // A stale DIST.TMP is written before each pass to show that a stopped count removes it. Poll 1
  // stops at the first check and poll 2 at the second.
  for (int poll : {1, 2}) {
    SCOPED_TRACE(poll);
    std::ofstream(dir / "DIST.TMP") << "an earlier census";
    ui.shown.clear();
    int asked = 0;
    // The callback records its latest poll number and answers true once that number reaches the
    // pass's poll.
    ui.cancel = [poll, &asked](int, int at) {
      asked = at;
      return at >= poll;
    };
    EXPECT_TRUE(Run(8));
    EXPECT_EQ(asked, poll);
    EXPECT_EQ(ui.Texts("mess"), std::vector<std::string>{"Census stopped - no census was made."});
    EXPECT_EQ(viewed_kind, -1);
    EXPECT_FALSE(fs::exists(dir / "DIST.TMP"));
  }
  ui.cancel = {};
}

// Checks byte offsets directly. A family row has its type at 0, the family at 1 and the Latin name
// at 38. A species row has its type at 0, a 16-bit species at 1 and thirteen 32-bit counts from 3,
// so February sits at 7 and the total at 51. Padding starts at 55.
TEST_F(CensusReport, RowsSitAtTheirOffsets) {
  Add(20, kBackyard, D(2005, 2, 1), "", 7);
  options.latin = true;
  EXPECT_TRUE(Run(8));
  const std::string bytes = DistBytes();
  // Three rows: the family, the species and the totals.
  ASSERT_EQ(bytes.size(), 3 * kCensusRowSize);
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(GetShortString(p + 1, 36), "Ducks");
  EXPECT_EQ(GetShortString(p + 38, 36), "ANSERIFORMES ANATIDAE");
  p += kCensusRowSize;
  EXPECT_EQ(p[0], 1);
  EXPECT_EQ(GetI16(p + 1), 20);
  EXPECT_EQ(GetI32(p + 3 + 4 * 1), 7);   // February
  EXPECT_EQ(GetI32(p + 3 + 4 * 12), 7);  // the row total
  for (size_t at = 55; at < kCensusRowSize; ++at) EXPECT_EQ(p[at], 0) << at;
  p += kCensusRowSize;
  // The totals row has no species field, so its counts start at 1: February at 5, the total at 49,
  // and zero padding from 53, which is 1 plus 13 times 4.
  EXPECT_EQ(p[0], 2);
  EXPECT_EQ(GetI32(p + 1 + 4 * 1), 7);
  EXPECT_EQ(GetI32(p + 1 + 4 * 12), 7);
  for (size_t at = 53; at < kCensusRowSize; ++at) EXPECT_EQ(p[at], 0) << at;
}

// Without incidents, kind 9 sums quantities: species 10 gets 5 + 7 = 12 in March. Species 30,
// whose sightings have quantity 0, still gets a row of zeros and counts toward species_count.
TEST_F(CensusReport, IncidentsCountRecordsAndZeroQuantitiesKeepTheirRow) {
  Add(10, kBackyard, D(2005, 3, 1), "", 5);
  Add(10, kBackyard, D(2005, 3, 9), "", 7);
  Add(30, kBackyard, D(2005, 4, 1), "", 0);
  Add(30, kBackyard, D(2005, 4, 2), "", 0);
  options.family = false;
  EXPECT_TRUE(Run(9));
  EXPECT_EQ(Rows(), (std::vector<CensusRowType>{Species(10, {0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
                                                Species(30, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
                                                Totals({0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0})}));
  EXPECT_EQ(result.info.species_count, 2);
  EXPECT_EQ(result.info.column_species[3], 0);  // zeros count no species

  // With incidents each record counts one whatever its quantity, so species 10 gets 2 in March and
  // species 30 gets 2 in April.
  ReportCritType c;
  c.incidents = true;
  EXPECT_TRUE(Run(9, c));
  EXPECT_EQ(Rows(), (std::vector<CensusRowType>{Species(10, {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
                                                Species(30, {0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0}),
                                                Totals({0, 0, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0})}));
  EXPECT_EQ(result.titles.line1.rfind("Census, Sighting Incidents - ", 0), 0u);
}

// Ten years from 2005 put 2005 in column 1 and 2014 in column 10. The 2015 sighting is past the
// period, and columns 11 and 12 stay zero.
TEST_F(CensusReport, TenYearsAndTwelveDaysLeaveTheirUnusedColumnsZero) {
  Add(40, kBackyard, D(2005, 6, 1), "", 1);
  Add(40, kBackyard, D(2014, 6, 1), "", 2);
  Add(40, kBackyard, D(2015, 1, 1), "", 64);
  EXPECT_TRUE(Run(10));
  EXPECT_EQ(Rows().at(1), Species(40, {1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0}));

  // Five days from 1 March 2005 put 1 March in column 1 and 5 March in column 5; 6 March falls
  // outside. The earlier adds lie outside these days too.
  Add(40, kBackyard, D(2005, 3, 1), "", 3);
  Add(40, kBackyard, D(2005, 3, 5), "", 4);
  Add(40, kBackyard, D(2005, 3, 6), "", 5);
  EXPECT_TRUE(Run(11, {}, 5));
  EXPECT_EQ(Rows().at(1), Species(40, {3, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(result.info.day_count, 5);
  // unused_days is 12 minus the 5 days counted, and days numbers the used columns 1 to 5 followed
  // by zeros.
  EXPECT_EQ(result.info.unused_days, 7);
  const std::array<int, 12> days = {1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(result.info.days, days);
}

// A day-by-day census is cut at the last date a sighting can carry, and says
// so; one that ends on that date says nothing.
TEST_F(CensusReport, DaysPastTheLastStorableDateAreToldAndLeftOut) {
  // A sighting on 30 and 31 December 2029 lands in the last two days of whichever case runs last.
  Add(40, kBackyard, D(2029, 12, 30), "", 2);
  Add(40, kBackyard, D(2029, 12, 31), "", 3);
  struct Case {
    int day;
    int days;
    const char* title;
    const char* told;  // null: nothing told
  };
  // From 27 December, twelve days asked shrink to five, 27 to 31, and the user is told. Two days
  // from 31 December shrink to one. Five days from 27 December end exactly on 31 December, so
  // nothing is shown.
  const Case cases[] = {
      {27, 12, "Census, Bird Population - 5 Days, starting December 27, 2029",
       "The census ends on 12/31/2029, the last date Quillo can store.\n\rIt counts 5 of the 12 "
       "days asked."},
      {31, 2, "Census, Bird Population - 1 Days, starting December 31, 2029",
       "The census ends on 12/31/2029, the last date Quillo can store.\n\rIt counts 1 of the 2 "
       "days asked."},
      {27, 5, "Census, Bird Population - 5 Days, starting December 27, 2029", nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.days);
    ui.shown.clear();
    ReportCritType c;
    CensusAnswers a;
    a.start = MakeDateRec(2029, 12, k.day);
    a.day_count = k.days;
    ASSERT_TRUE(StoreCensusDates(c, 11, a));
    EXPECT_TRUE(Run(11, c, k.days));
    EXPECT_EQ(viewed_kind, 11);
    EXPECT_EQ(viewed_run.title1, k.title);
    if (k.told) {
      ASSERT_EQ(ui.Texts("info").size(), 1u);
      EXPECT_EQ(ui.Texts("info")[0], k.told);
    } else {
      EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
    }
  }
  // The counted days are the last ones of 2029; nothing wraps to 1930.
  EXPECT_EQ(result.info.day_count, 5);
  EXPECT_EQ(Rows().at(1), Species(40, {0, 0, 0, 2, 3, 0, 0, 0, 0, 0, 0, 0}));
}

// Months and years asked past 2029 are left out of the census and told, as
// the days are; a census that ends with 2029 says nothing.
TEST_F(CensusReport, MonthsAndYearsPastTheLastStorableYearAreToldAndLeftOut) {
  // The 2025 and December 2029 sightings place counts according to where each case's period
  // starts.
  Add(40, kBackyard, D(2025, 3, 1), "", 2);
  Add(40, kBackyard, D(2029, 12, 31), "", 3);
  const char* const kEnds = "The census ends on 12/31/2029, the last date Quillo can store.\n\r";
  struct Case {
    int kind, month, year2, years;
    const char* title;
    const char* told;  // null: nothing told
    int columns;       // the columns that carry counts
    std::array<int32_t, 12> counts;
  };
  // Ten years from 2025 stop after 2029, counting 5 with 2025 in column 1 and 2029 in column 5;
  // ten from 2020 fit exactly. Kind 9 from 2020 counts 10 of 20 years, and its columns match
  // calendar months, with March 2025 in column 3 and December 2029 in 12. July 2029 keeps six
  // months, with December at index 5.
  const Case cases[] = {
      {10,
       0,
       25,
       0,
       "Census, Bird Population - 5 Years, starting 2025",
       "It counts 5 of the 10 years asked.",
       5,
       {2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0}},
      {10,
       0,
       20,
       0,
       "Census, Bird Population - 10 Years, starting 2020",
       nullptr,
       10,
       {0, 0, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0}},
      {9,
       0,
       20,
       20,
       "Census, Bird Population - 10 Years, starting January, 2020",
       "It counts 10 of the 20 years asked.",
       12,
       {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 3}},
      {8,
       7,
       29,
       0,
       "Census, Bird Population - 6 Months, starting July, 2029",
       "It counts 6 of the 12 months asked.",
       6,
       {0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0}},
      {8,
       1,
       29,
       0,
       "Census, Bird Population - 12 Months, starting January, 2029",
       nullptr,
       12,
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.title);
    ui.shown.clear();
    ReportCritType c;
    CensusAnswers a;
    a.month = k.month;
    a.year2 = k.year2;
    a.years = k.years;
    ASSERT_TRUE(StoreCensusDates(c, k.kind, a));
    EXPECT_TRUE(Run(k.kind, c));
    EXPECT_EQ(viewed_kind, k.kind);
    EXPECT_EQ(viewed_run.title1, k.title);
    if (k.told) {
      ASSERT_EQ(ui.Texts("info").size(), 1u);
      EXPECT_EQ(ui.Texts("info")[0], std::string(kEnds) + k.told);
    } else {
      EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
    }
    EXPECT_EQ(CensusCountedColumns(k.kind, viewed.census), k.columns);
    EXPECT_EQ(Rows().at(1), Species(40, k.counts));
  }
}

// The 1990 sighting falls outside January 2005, so only the totals row remains. A longer earlier
// DIST.TMP is replaced, not overwritten in place, so no stale rows survive.
TEST_F(CensusReport, AnEmptyCensusIsTheTotalsRowAlone) {
  Add(10, kBackyard, D(1990, 1, 1));
  std::ofstream(dir / "DIST.TMP") << std::string(4 * kCensusRowSize, 'x');  // a longer census
  EXPECT_TRUE(Run(8));
  EXPECT_EQ(Rows(), (std::vector<CensusRowType>{Totals({})}));
  EXPECT_EQ(result.rows, 1);
  EXPECT_EQ(viewed_run.count, 1);
  EXPECT_EQ(result.info.species_count, 0);
}

// The Ducks family gets no heading row because its only sighting falls outside the period.
TEST_F(CensusReport, AFamilyWithoutCountedSpeciesLeavesNoRow) {
  Add(10, kBackyard, D(1990, 1, 1));  // outside the period
  Add(40, kBackyard, D(2005, 1, 1));
  EXPECT_TRUE(Run(8));
  EXPECT_EQ(Rows(), (std::vector<CensusRowType>{Family("Hawks"),
                                                Species(40, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
                                                Totals({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})}));
}

// The Texas place filter lets in the Backyard and Big Bend sightings, 1 + 10 = 11, but not
// Ontario. Adding the key word SINGING keeps only the lowercase "singing /AB" note, so 1.
TEST_F(CensusReport, PlaceAttributeAndKeyWordTests) {
  Add(10, kBackyard, D(2005, 1, 1), "singing /AB", 1);
  Add(10, kBigBend, D(2005, 1, 2), "quiet", 10);
  Add(10, kOntario, D(2005, 1, 3), "singing", 100);
  ReportCritType c;
  c.place_set = true;
  c.place_number = kTexas;
  EXPECT_TRUE(Run(8, c));
  EXPECT_EQ(Rows().at(1).counts[0], 11);
  EXPECT_NE(result.titles.line2.find("Texas --"), std::string::npos);
  c.key_word_set = true;
  c.key_word = "SINGING";
  EXPECT_TRUE(Run(8, c));
  EXPECT_EQ(Rows().at(1).counts[0], 1);
}

// Only species 20 carries checklist bit 3, so the species 10 sighting and its row are left out.
TEST_F(CensusReport, TheChecklistFilterLeavesOtherSpeciesOut) {
  Add(10, kBackyard, D(2005, 1, 1), "", 1);
  Add(20, kBackyard, D(2005, 1, 1), "", 2);
  state.CLBit = 3;
  state.CLName = "Texas";
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    if (node->record.species_number == 20) BitSet(node->record.checklist_bits, 3);
  ReportCritType c;
  c.checklist_set = true;
  EXPECT_TRUE(Run(8, c));
  EXPECT_EQ(Rows(), (std::vector<CensusRowType>{Family("Ducks"),
                                                Species(20, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
                                                Totals({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})}));
  EXPECT_EQ(result.titles.line2, "All Places -- Texas Checklist selected");

  // No species carries bit 4, so nothing passes the filter: the answer is false, the checklist
  // message is shown, and the viewer is never called.
  state.CLBit = 4;  // no species of the file on it
  EXPECT_FALSE(Run(8, c));
  EXPECT_EQ(ui.LastText(), "No records meet Checklist specs - Distr.");
  EXPECT_EQ(viewed_kind, -1);
}

// January holds 3 × 60000 for each of two species and February 2 × 60000, both past the 99,999
// limit. The message appears once per month even though two January species exceed it.
TEST_F(CensusReport, TheCapacityMessageShowsOncePerColumn) {
  for (int k = 0; k < 3; ++k) Add(10, kBackyard, D(2005, 1, 1 + k), "", 60000);
  for (int k = 0; k < 3; ++k) Add(20, kBackyard, D(2005, 1, 1 + k), "", 60000);
  Add(20, kBackyard, D(2005, 2, 1), "", 60000);
  Add(20, kBackyard, D(2005, 2, 2), "", 60000);
  EXPECT_TRUE(Run(8));
  EXPECT_EQ(ui.Texts("info"),
            (std::vector<std::string>{"Exceeded month capacity of 99,999 \n- Jan",
                                      "Exceeded month capacity of 99,999 \n- Feb"}));
  const auto rows = Rows();
  // The limit only raises the message; the row still holds 180000, and the grand total 360000 +
  // 120000 = 480000.
  EXPECT_EQ(rows.at(1).counts[0], 180000);  // written in full
  EXPECT_EQ(rows.back().counts[12], 480000);
}

// A sighting whose species number is not in the list stops the count: the answer is still true,
// the error is shown, any earlier DIST.TMP is removed and nothing is viewed.
TEST_F(CensusReport, ASpeciesMissingFromTheListStopsWithNoCensus) {
  for (int missing : {25, 99}) {
    SCOPED_TRACE(missing);
    std::ofstream(dir / "DIST.TMP") << "an earlier census";
    const int32_t ref = Add(missing, kBackyard, D(2005, 1, 1));
    Add(10, kBackyard, D(2005, 1, 1));
    EXPECT_TRUE(Run(8));
    EXPECT_EQ(ui.LastText(), "Index sequence error - Dist");
    EXPECT_FALSE(fs::exists(dir / "DIST.TMP"));
    EXPECT_EQ(viewed_kind, -1);
    ASSERT_TRUE(sightings.OpenSF());
    // The sighting added for the missing species is deleted again so that the second pass meets
    // only its own stray.
    ASSERT_TRUE(sightings.DeleteSightingRecord(rows[rows.size() - 2].record, ref));
    ASSERT_TRUE(sightings.CloseSF());
  }
}

// A copy renumbered 35 placed after the second list node breaks the ascending order the count
// walks in, and a sighting of 20 then runs into it.
TEST_F(CensusReport, ASpeciesOutOfTheListsOrderStopsWithNoCensus) {
  SpeciesNode* mallard = state.WorldList.head()->next;
  MasterRecType stray = mallard->record;
  stray.species_number = 35;
  stray.english_name = "Stray";
  state.WorldList.InsertAfter(mallard, stray);  // 10, 35, 20: out of order
  Add(20, kBackyard, D(2005, 1, 1));
  EXPECT_TRUE(Run(8));
  EXPECT_EQ(ui.LastText(), "Index sequence error - Dist");
  EXPECT_FALSE(fs::exists(dir / "DIST.TMP"));
}

// A SpeciesNodeTable kept in setup survives between runs; the test checks what each later run
// finds after the list changes.
TEST_F(CensusReport, AKeptNodeTableFollowsTheListsChanges) {
  SpeciesNodeTable table;
  setup.table = &table;
  Add(40, kBackyard, D(2005, 1, 1));
  EXPECT_TRUE(Run(8));
  EXPECT_EQ(result.info.species_count, 1);
  // A species added to the list after the table was made.
  MasterRecType added = state.WorldList.tail()->record;
  added.species_number = 50;
  added.english_name = "Golden Eagle";
  state.WorldList.Append(added, 7);
  Add(50, kBackyard, D(2005, 1, 2));
  EXPECT_TRUE(Run(8));
  EXPECT_EQ(result.info.species_count, 2) << ui.LastText();
  // A species renumbered where it stands.
  state.WorldList.tail()->record.species_number = 55;
  Add(55, kBackyard, D(2005, 1, 3));
  ui.shown.clear();
  EXPECT_TRUE(Run(8));
  EXPECT_EQ(ui.LastText(), "Index sequence error - Dist") << "50 is no longer in the list";
}

// A file the caller opened before the build is still open afterwards, and the census is still
// written.
TEST_F(CensusReport, AFileTheCallerHoldsOpenStaysOpen) {
  Add(10, kBackyard, D(2005, 1, 1));
  ASSERT_TRUE(sightings.OpenSF());
  ReportCritType c;
  c.start = Start(8);
  c.date_set = true;
  devices.ShowViewer = [](int, const ReportRun&, const ReportInput&) { return false; };
  EXPECT_TRUE(BuildDistributionReport(state, ui, devices, sightings, options, c, 8, setup));
  EXPECT_TRUE(sightings.IsOpen());
  EXPECT_EQ(Rows().size(), 3u);
}

// When the write fails, the message names DIST.TMP, the earlier file is gone, no file whose name
// contains DIST is left in the directory, and the viewer is not called.
TEST_F(CensusReport, AFailedWriteLeavesNoFileAndPrintsNothing) {
  Add(10, kBackyard, D(2005, 1, 1));
  std::ofstream(dir / "DIST.TMP") << "an earlier census";
  FailingWrite failing;
  setup.file_calls = &failing;
  EXPECT_TRUE(Run(8));
  EXPECT_NE(ui.LastText().find("DIST.TMP"), std::string::npos) << ui.LastText();
  EXPECT_FALSE(fs::exists(dir / "DIST.TMP"));
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().filename().string().find("DIST"), std::string::npos) << entry.path();
  EXPECT_EQ(viewed_kind, -1);
}

// With no sightings at all the answer is false, unlike a census whose sightings all fall outside
// the period.
TEST_F(CensusReport, AnEmptySightingFileAnswersFalse) {
  EXPECT_FALSE(Run(8));
  EXPECT_EQ(ui.LastText(), "No records meet Checklist specs - Distr.");
}

// The fixture's open handle makes a second SightingFile on the same name fail to open. The answer
// stays true, the failure is told, and the busy window is closed.
TEST_F(CensusReport, ASightingFileThatWillNotOpenIsTold) {
  ASSERT_TRUE(sightings.OpenSF());  // a second opener is refused
  SightingFile other(ui, sightings.SightFileName());
  const bool answer = BuildDistributionReport(state, ui, devices, other, options, ReportCritType{},
                                              8, setup, nullptr, &result);
  EXPECT_TRUE(answer);
  EXPECT_EQ(ui.LastText(), "Failed to open Sighting File - Dist");
  EXPECT_FALSE(ui.BusyShown());
}

// The spreadsheet's sheet from a census file.
class CensusSheetTest : public CensusReport {
 protected:
  // Builds the sheet from the titles and info of the latest Run and from DIST.TMP, failing the
  // test with the error text.
  CensusSheet Sheet(int kind) {
    CensusSheet sheet;
    std::string error;
    EXPECT_TRUE(MakeCensusSheet(state, kind, result.titles.line1, result.titles.line2, result.info,
                                dir / "DIST.TMP", sheet, error))
        << error;
    return sheet;
  }
};

// Kind 8 from March 1995 heads its columns Mar through Feb, then " Total" with a leading space.
TEST_F(CensusSheetTest, HeadingsPerKind) {
  Add(10, kBackyard, D(1995, 3, 1), "", 2);
  ReportCritType c;
  c.start = Kind8Start(3, 95);
  c.date_set = true;
  EXPECT_TRUE(Run(8, c));
  CensusSheet sheet = Sheet(8);
  EXPECT_EQ(sheet.headings[0], "");
  EXPECT_EQ(sheet.headings[1], "Mar");
  EXPECT_EQ(sheet.headings[12], "Feb");
  EXPECT_EQ(sheet.headings[13], " Total");

  // use_numbers changes the headings to numbered columns and puts "Species" over the name column.
  setup.use_numbers = true;
  EXPECT_TRUE(Run(9));
  sheet = Sheet(9);
  EXPECT_EQ(sheet.headings[0], "Species");
  EXPECT_EQ(sheet.headings[1], "  1 ");
  EXPECT_EQ(sheet.headings[12], "  12");
  EXPECT_EQ(sheet.headings[13], "Total");

  c.start = 1995 - 1930;
  EXPECT_TRUE(Run(10, c));
  sheet = Sheet(10);
  // Ten years from 1995 show two-digit years 95 to 04; the two unused columns show dashes.
  const SheetRow years = {"",      "   95", "   96", "   97", "   98", "   99", "   00",
                          "   01", "   02", "   03", "   04", "   -",  "   -",  "Total"};
  EXPECT_EQ(sheet.headings, years);
}

// Ten years asked from 2025 stop after 2029, so headings past 29 are dashes, and so are the cells
// below them in every row.
TEST_F(CensusSheetTest, YearsPastTheLastStorableYearAreDashed) {
  Add(10, kBackyard, D(2027, 3, 1), "", 2);
  ReportCritType c;
  CensusAnswers a;
  a.year2 = 25;
  ASSERT_TRUE(StoreCensusDates(c, 10, a));
  EXPECT_TRUE(Run(10, c));
  const CensusSheet sheet = Sheet(10);
  const SheetRow years = {"",     "   25", "   26", "   27", "   28", "   29", "   -",
                          "   -", "   -",  "   -",  "   -",  "   -",  "   -",  "Total"};
  EXPECT_EQ(sheet.headings, years);
  // Every column past the count shows a dash, the ten years' last two too.
  const SheetRow mallard = {"Mallard", "0",   "0",   "2",   "0",   "0",   " - ",
                            " - ",     " - ", " - ", " - ", " - ", " - ", "2"};
  EXPECT_EQ(sheet.rows[1], mallard);
  // The species-totals row takes its place third from the end, and its total cell is left empty.
  const SheetRow species_totals = {
      "Species Totals", "0", "0", "1", "0", "0", " - ", " - ", " - ", " - ", " - ", " - ", " - ",
      ""};
  EXPECT_EQ(sheet.rows[sheet.rows.size() - 3], species_totals);
}

// With dots, a day with a sighting shows "X  " and an empty day ".  ". The three days asked are
// followed by dashes.
TEST_F(CensusSheetTest, TwelveDaysWithDotsAndTheClosingRows) {
  Add(10, kBackyard, D(2005, 3, 2), "", 6);
  setup.dots = true;
  EXPECT_TRUE(Run(11, {}, 3));
  const CensusSheet sheet = Sheet(11);
  EXPECT_EQ(sheet.headings[1], "   1");
  EXPECT_EQ(sheet.headings[3], "   3");
  EXPECT_EQ(sheet.headings[4], "   -");
  EXPECT_EQ(sheet.caption, result.titles.line1);
  EXPECT_EQ(sheet.title, "All Places -- No Checklist selected - 1 Species");
  // The rows are family, species, totals, a bold row, species totals, one more row and "Total
  // Species"; family and row 3 are bold.
  ASSERT_EQ(sheet.rows.size(), 7u);  // family, species, totals, then four
  EXPECT_EQ(sheet.rows[0][0], "Ducks");
  EXPECT_TRUE(sheet.Bold(0));
  const SheetRow mallard = {"Mallard", ".  ", "X  ", ".  ", " - ", " - ", " - ",
                            " - ",     " - ", " - ", " - ", " - ", " - ", "6"};
  EXPECT_EQ(sheet.rows[1], mallard);
  EXPECT_FALSE(sheet.Bold(1));
  const SheetRow totals = {"      Totals     ",
                           "0",
                           "6",
                           "0",
                           " - ",
                           " - ",
                           " - ",
                           " - ",
                           " - ",
                           " - ",
                           " - ",
                           " - ",
                           " - ",
                           "6"};
  EXPECT_EQ(sheet.rows[2], totals);
  EXPECT_TRUE(sheet.Bold(3));
  const SheetRow species_totals = {"Species Totals",
                                   "0",
                                   "1",
                                   "0",
                                   " - ",
                                   " - ",
                                   " - ",
                                   " - ",
                                   " - ",
                                   " - ",
                                   " - ",
                                   " - ",
                                   " - ",
                                   " - "};
  EXPECT_EQ(sheet.rows[4], species_totals);
  EXPECT_EQ(sheet.rows[6][0], "Total Species");
  EXPECT_EQ(sheet.rows[6][1], "1");
}

// With no species rows the sheet is just the closing rows, all zero.
TEST_F(CensusSheetTest, AnEmptyCensusShowsZeros) {
  Add(10, kBackyard, D(1990, 1, 1));
  EXPECT_TRUE(Run(8));
  const CensusSheet sheet = Sheet(8);
  ASSERT_EQ(sheet.rows.size(), 5u);
  EXPECT_EQ(sheet.rows[0][0], "      Totals     ");
  EXPECT_EQ(sheet.rows[0][13], "0");
  EXPECT_EQ(sheet.rows[2][0], "Species Totals");
  EXPECT_EQ(sheet.rows[2][12], "0");
  EXPECT_EQ(sheet.rows[4][1], "0");
}

// An 80-byte file of zeros cannot be read as a census, and a missing file also fails; either way
// the error names the file.
TEST_F(CensusSheetTest, AShortFileIsNamed) {
  std::ofstream(dir / "DIST.TMP") << std::string(80, '\0');
  CensusSheet sheet;
  std::string error;
  EXPECT_FALSE(MakeCensusSheet(state, 8, "", "", CensusInfo{}, dir / "DIST.TMP", sheet, error));
  EXPECT_NE(error.find("DIST.TMP"), std::string::npos);
  EXPECT_FALSE(MakeCensusSheet(state, 8, "", "", CensusInfo{}, dir / "NONE.TMP", sheet, error));
  EXPECT_NE(error.find("NONE.TMP"), std::string::npos);
}

}  // namespace
}  // namespace quillo::test
