// The eBird upload file: line format, sort, associations and file splits,
// every written file checked rule by rule by the independent checker.
#include "exchange/ebird_upload.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <map>
#include <sstream>

#include "core/files/nation_codes.h"
#include "core/io/staged_writes.h"
#include "data/iso_codes.h"
#include "tests/exchange/ebird_file_checker.h"
#include "tests/exchange/ebird_fixture.h"
#include "tests/support/killed_half_way.h"
#include "tests/support/meter_log.h"

namespace quillo {
namespace {

using test::DateCode;
namespace fs = std::filesystem;

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::set<std::string> IsoCountries() {
  data::IsoCountries countries;
  std::string error;
  std::set<std::string> codes;
  if (data::ReadIsoCountries(data::DefaultIsoCodesFolder() / "iso_3166-1.json", countries,
                             &error)) {
    for (const auto& [code, country] : countries) codes.insert(code);
  }
  return codes;
}

class EBirdExport : public test::EBirdFixture {
 protected:
  EBirdExportOptions Options(bool raw = false) {
    EBirdExportOptions options;
    options.file = dir / "upload.csv";
    options.raw = raw;
    options.outing.place_number = 1;
    options.outing.place_name = "Marsh Trail";
    options.outing.party = 2;
    options.outing.all_species = true;
    options.outing.true_counts = true;
    return options;
  }
  // Exports, checks every file, and gives back the rows.
  std::vector<test::EBirdRow> Export(const EBirdExportOptions& options,
                                     const std::vector<AssocRecType>& associations = {}) {
    EBirdExportResult result;
    EXPECT_TRUE(ExportEBird(state, ui, *file, listed, associations, options, result))
        << ui.LastText();
    last = result;
    std::vector<test::EBirdRow> rows;
    test::EBirdCheckOptions check;
    check.raw = options.raw;
    check.countries = IsoCountries();
    const auto broken = test::CheckEBirdFiles(result.files, check, &rows);
    for (const auto& rule : broken) ADD_FAILURE() << rule;
    return rows;
  }
  EBirdExportResult last;
};

TEST(EBirdFields, CountriesThroughTheNationTable) {
  const std::pair<const char*, const char*> cases[] = {
      {"RS", "RU"}, {"MD", "PT"}, {"BL", "BY"}, {"GG", "GE"}, {"W_", "RU"},
      {"E_", "RU"}, {"UH", "US"}, {"IC", "ES"}, {"N_", "CN"}, {"S_", "CN"},
      {"SW", "CN"}, {"DV", "MD"}, {"US", "US"}, {"CA", "CA"}, {"..", ""},
      {"IB", ""},   {"AN", ""},   {"YU", ""},   {"ZO", ""},   {"IP", ""},
  };
  for (const auto& [ours, iso] : cases) EXPECT_EQ(UploadCountryCode(ours), iso) << ours;
  // Every code maps to a real ISO code or to none.
  const auto iso = IsoCountries();
  if (iso.empty()) GTEST_SKIP() << "iso-codes is not installed";
  for (const auto& source : NationSources()) {
    const std::string code = UploadCountryCode(source.code);
    if (!code.empty()) {
      EXPECT_TRUE(iso.count(code)) << source.code << " -> " << code;
    }
  }
}

TEST(EBirdFields, StartTimeMeasuresAndStates) {
  struct TimeCase {
    const char *hour, *minute, *expected;
    bool ok;
  };
  const TimeCase times[] = {
      {"7", "5", "07:05", true}, {"0", "0", "", true},       {"00", "00", "", true},
      {"00", "0", "", true},     {"0", "30", "00:30", true}, {"23", "59", "23:59", true},
      {"24", "0", "", false},    {"7", "60", "", false},     {"x", "5", "", false}};
  for (const auto& c : times) {
    std::string start;
    EXPECT_EQ(FormatStartTime(c.hour, c.minute, start), c.ok) << c.hour << ":" << c.minute;
    EXPECT_EQ(start, c.expected) << c.hour << ":" << c.minute;
  }
  const std::pair<double, const char*> measures[] = {
      {0.25, "0.25"}, {12.34, "12.3"}, {1234.4, "1234"}, {9.996, "10"},
      {0.01, "0.01"}, {99.96, "100"},  {0, ""},          {9999, "9999"},
  };
  for (const auto& [value, text] : measures) EXPECT_EQ(FormatEBirdMeasure(value), text) << value;
  double value = 0;
  EXPECT_FALSE(ParseEBirdMeasure("12345.6", value));
  EXPECT_FALSE(ParseEBirdMeasure("0.001", value));
  EXPECT_FALSE(ParseEBirdMeasure("1e3", value));
  EXPECT_FALSE(ParseEBirdMeasure("-2", value));
  EXPECT_TRUE(ParseEBirdMeasure("0", value));
  EXPECT_TRUE(ParseEBirdMeasure("9999", value));
  EXPECT_EQ(UploadStateCode("PQ", "CA"), "QC");
  EXPECT_EQ(UploadStateCode("NF", "CA"), "NL");
  EXPECT_EQ(UploadStateCode("..", "UH"), "HI");
  EXPECT_EQ(UploadStateCode("..", "US"), "");
  EXPECT_EQ(UploadStateCode("ZZ", "US"), "");
  EXPECT_EQ(FormatCoordinate(45.5), "45.5");
  EXPECT_EQ(FormatCoordinate(-0.0000001), "");
  EXPECT_EQ(FormatCoordinate(1e-5), "0.00001");
  EXPECT_EQ(FormatUsDate(DateCode(2024, 5, 7)), "05/07/2024");
  EXPECT_EQ(FormatUsDate(DateCode(2023, 2, 29)), "");
}

TEST(EBirdFields, SortPadsTheDateSoThe1930sComeFirst) {
  std::vector<EBirdStageRecType> records(3);
  records[0].place_number = 5;
  records[0].date = DateCode(1945, 1, 1);  // 150101
  records[1].place_number = 5;
  records[1].date = DateCode(1935, 3, 1);  // 50301
  records[2].place_number = 2;
  records[2].date = DateCode(2001, 1, 1);
  for (auto& r : records) r.date_text = FormatUsDate(r.date), r.location = "x";
  SortEBirdStaging(records);
  EXPECT_EQ(records[0].place_number, 2);
  EXPECT_EQ(records[1].date, DateCode(1935, 3, 1));
  EXPECT_EQ(records[2].date, DateCode(1945, 1, 1));
}

TEST_F(EBirdExport, LineFormatTable) {
  Sight(10, 1, DateCode(2024, 5, 7), 3, "CA", "flew \"low\", over\r\nthe pond");
  Sight(11, 1, DateCode(2024, 5, 7), 1, "CA");
  Sight(12, 1, DateCode(2024, 5, 7), 0, "CA");
  auto options = Options();
  options.effort_allowed = true;
  options.outing.start_time = "07:05";
  options.outing.duration = 90;
  options.outing.distance = 12345.6;  // refused by the edits; never cut to "1234"
  ASSERT_FALSE(ParseEBirdMeasure("12345.6", options.outing.distance));
  options.outing.distance = 2.5;
  const auto rows = Export(options);
  ASSERT_EQ(rows.size(), 3u);
  const auto text = Slurp(options.file);
  EXPECT_EQ(text.substr(0, text.find("\r\n")),
            "Common Loon,Gavia,immer,3,\"flew 'low', over  the pond\",\"Marsh Trail\",,,"
            "05/07/2024,07:05,QC,CA,Traveling,2,90,Y,2.5,,");
  EXPECT_EQ(rows[1][0], "Gray Jay, Canada");
  EXPECT_EQ(rows[1][3], "1");
  EXPECT_EQ(rows[2][0], "Nene 'Hawaiian' Goose");
  EXPECT_EQ(rows[2][3], "X");
  EXPECT_EQ(EBirdExportMessage(last).find("eBird Export complete - file at:\n\r"), 0u);
}

TEST_F(EBirdExport, CountsWithoutTrueCountsAndEachProtocol) {
  Sight(10, 1, DateCode(2024, 5, 7), 1);
  Sight(11, 1, DateCode(2024, 5, 7), 5);
  struct Case {
    const char* start;
    int duration;
    double distance, area;
    const char* protocol;
  };
  const Case cases[] = {{"", 30, 0, 0, "Incidental"},      {"06:00", 0, 0, 0, "Incidental"},
                        {"06:00", 30, 0, 0, "Stationary"}, {"06:00", 30, 1.25, 0, "Traveling"},
                        {"06:00", 30, 1.25, 40, "Area"},   {"06:00", 30, 0, 40, "Area"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.protocol);
    auto options = Options();
    options.outing.true_counts = false;
    options.effort_allowed = true;
    options.outing.start_time = c.start;
    options.outing.duration = c.duration;
    options.outing.distance = c.distance;
    options.outing.area = c.area;
    const auto rows = Export(options);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][3], "X");
    EXPECT_EQ(rows[1][3], "5");
    EXPECT_EQ(rows[0][12], c.protocol);
    if (std::string(c.protocol) == "Incidental") {
      EXPECT_EQ(rows[0][9], "");
      EXPECT_EQ(rows[0][14], "");
    } else {
      EXPECT_EQ(rows[0][9], "06:00");
      EXPECT_EQ(rows[0][14], "30");
    }
  }
}

TEST_F(EBirdExport, RawModeAndNations) {
  Sight(10, 1, DateCode(2024, 5, 7), 2, "CA");
  Sight(12, 3, DateCode(2024, 5, 8), 2, "UH");
  Sight(10, 4, DateCode(2024, 5, 9), 2, "RS");
  Sight(10, 451, DateCode(2024, 5, 9), 2, "MD");
  Sight(11, 2, DateCode(2024, 5, 9), 2, "..");
  auto options = Options(true);
  options.outing.start_time = "07:05";  // ignored in RAW mode
  options.outing.duration = 60;
  const auto rows = Export(options);
  ASSERT_EQ(rows.size(), 5u);
  std::map<std::string, test::EBirdRow> by_place;
  for (const auto& row : rows) by_place[row[5]] = row;
  EXPECT_EQ(by_place["Marsh Trail"][10], "QC");
  EXPECT_EQ(by_place["Kilauea"][10], "HI");
  EXPECT_EQ(by_place["Kilauea"][11], "US");
  EXPECT_EQ(by_place["Moscow Park"][11], "RU");
  EXPECT_EQ(by_place["Funchal"][11], "PT");
  EXPECT_EQ(by_place["Oak Ridge"][11], "");
  for (const auto& row : rows) {
    EXPECT_EQ(row[12], "Incidental");
    EXPECT_EQ(row[13], "");
    EXPECT_EQ(row[9], "");
  }
  EXPECT_EQ(last.without_country, 1);
  EXPECT_NE(EBirdExportMessage(last).find("1 records have no nation"), std::string::npos);
}

TEST_F(EBirdExport, AssociationAgainstTypedCoordinates) {
  Sight(10, 1, DateCode(2024, 5, 7), 2);
  Sight(10, 2, DateCode(2024, 5, 7), 2);
  AssocRecType assoc;
  assoc.place_name = "Marsh Trail";
  assoc.place_number = 1;
  assoc.location_id = "L123";
  assoc.hot_spot_name = "Marsh Trail Hot Spot";
  assoc.latitude_text = "45.5";
  assoc.longitude_text = "-73.25";
  auto options = Options();
  options.outing.latitude_text = "46.1";
  options.outing.longitude_text = "-70.2";
  // Two places: the typed coordinates belong to neither.
  auto rows = Export(options, {assoc});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][5], "Marsh Trail Hot Spot");
  EXPECT_EQ(rows[0][6], "45.5");
  EXPECT_EQ(rows[0][7], "-73.25");
  EXPECT_EQ(rows[1][5], "Oak Ridge");
  EXPECT_EQ(rows[1][6], "");
  // One place without an association takes the typed ones.
  listed.pop_back();
  listed.erase(listed.begin());
  Sight(11, 2, DateCode(2024, 5, 7), 1);
  options.effort_allowed = true;
  rows = Export(options, {assoc});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][6], "46.1");
  EXPECT_EQ(rows[0][7], "-70.2");
  // A "0" coordinate is none, for both.
  options.outing.latitude_text = "0";
  rows = Export(options, {assoc});
  EXPECT_EQ(rows[0][6], "");
  EXPECT_EQ(rows[0][7], "");
}

TEST_F(EBirdExport, PlacesSharingAHotSpotMakeOneChecklist) {
  Sight(10, 1, DateCode(2024, 5, 7), 2, "CA");
  Sight(11, 3, DateCode(2024, 5, 7), 2, "CA");
  Sight(12, 2, DateCode(2024, 5, 7), 2, "US");
  AssocRecType a;
  a.place_name = "Marsh Trail";
  a.place_number = 1;
  a.hot_spot_name = "Shared";
  a.latitude_text = "45.5";
  a.longitude_text = "-73.25";
  AssocRecType b = a;
  b.place_name = "Oak Ridge";
  b.place_number = 2;
  const auto rows = Export(Options(), {a, b});
  ASSERT_EQ(rows.size(), 3u);
  // Marsh Trail and Oak Ridge side by side, agreeing on state and country.
  EXPECT_EQ(rows[0][5], "Shared");
  EXPECT_EQ(rows[1][5], "Shared");
  EXPECT_EQ(rows[1][11], "CA");
  EXPECT_EQ(rows[2][5], "Kilauea");
}

TEST_F(EBirdExport, SplitsAtChecklistBoundaries) {
  // 30 checklists of 5 rows each; files of about 2,000 bytes.
  for (int day = 1; day <= 30; ++day) {
    for (int i = 0; i < 5; ++i) Sight(10 + i % 3, 1 + day % 4, DateCode(2020, 6, day), i + 1);
  }
  auto options = Options();
  options.file_limit = 2000;
  const auto rows = Export(options);
  EXPECT_EQ(rows.size(), 150u);
  ASSERT_GT(last.files.size(), 3u);
  EXPECT_EQ(last.files[1].filename(), "upload-2.csv");
  for (const auto& part : last.files) EXPECT_LE(fs::file_size(part), 2000u);
  // More files than the message names whole: their count, their folder and
  // the first and last names.
  const std::string message = EBirdExportMessage(last);
  EXPECT_EQ(message.rfind("eBird Export complete - " + std::to_string(last.files.size()) +
                              " files at:\n\r" + last.files[0].parent_path().string() +
                              "\n\rupload.csv, upload-2.csv ... upload-" +
                              std::to_string(last.files.size()) + ".csv\n\r150 records written.",
                          0),
            0u)
      << message;
}

// However many files an export writes, its closing message keeps to a few
// lines: up to five files named whole, past that their count, folder and
// first and last names (an export of all years at a million sightings
// writes more than a hundred).
TEST(EBirdExportMessageTest, StaysAFewLinesHoweverManyFiles) {
  const struct {
    size_t files;
    const char* names;  // what follows "eBird Export complete - "
  } cases[] = {
      {1, "file at:\n\r/exports/all.csv\n\r"},
      {5,
       "file at:\n\r/exports/all.csv\n\r/exports/all-2.csv\n\r/exports/all-3.csv\n\r"
       "/exports/all-4.csv\n\r/exports/all-5.csv\n\r"},
      {6, "6 files at:\n\r/exports\n\rall.csv, all-2.csv ... all-6.csv\n\r"},
      {105, "105 files at:\n\r/exports\n\rall.csv, all-2.csv ... all-105.csv\n\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.files);
    EBirdExportResult result;
    result.files = EBirdPartNames("/exports/all.csv", c.files);
    result.written = 1000095;
    const std::string message = EBirdExportMessage(result);
    EXPECT_EQ(message,
              std::string("eBird Export complete - ") + c.names + "1,000,095 records written.");
    size_t lines = 1;
    for (size_t at = message.find("\n\r"); at != std::string::npos;
         at = message.find("\n\r", at + 1))
      ++lines;
    EXPECT_LE(lines, 7u);
  }
}

TEST_F(EBirdExport, OneMegabyteSplitNeverInsideAChecklist) {
  // About 10,000 lines of a hundred bytes or more.
  ASSERT_TRUE(file->BeginSightingAdds());
  const std::string comment(60, 'c');
  for (int i = 0; i < 11000; ++i) {
    SightingRecType record;
    record.species = static_cast<int16_t>(10 + i % 3);
    record.place = static_cast<int16_t>(1 + i % 4);
    record.date = DateCode(1990 + i % 30, 1 + i / 30 % 12, 1 + i / 360 % 28);
    record.quantity = static_cast<uint16_t>(1 + i % 7);
    record.nation = "CA";
    record.comment = comment;
    int32_t ref = 0;
    ASSERT_TRUE(file->AddOpenSightingRecord(record, ref));
    listed.push_back(ref);
  }
  ASSERT_TRUE(file->CloseSF());
  const auto rows = Export(Options());
  EXPECT_EQ(rows.size(), 11000u);
  EXPECT_EQ(last.files.size(), 2u);
}

// The stage the busy window names now, without the count after it.
std::string PassNamed(const test::MeterLog& shown) {
  const std::string stage = shown.stages.empty() ? std::string() : shown.stages.back();
  return stage.substr(0, stage.find(": "));
}

// The busy window is up for the whole export with one meter, which fills
// once, up only and never hidden, over all of it: the listed records read,
// put in order, written as upload lines and as the check listing. The busy
// window names each pass, with its count, and tells the count again only as
// the meter moves.
TEST_F(EBirdExport, OneMeterOverTheWholeExportNamesEachPass) {
  ASSERT_TRUE(file->BeginSightingAdds());
  for (int i = 0; i < 2000; ++i) {
    SightingRecType record;
    record.species = static_cast<int16_t>(10 + i % 3);
    record.place = static_cast<int16_t>(1 + i % 4);
    record.date = DateCode(1990 + i % 30, 1 + i / 30 % 12, 1 + i / 360 % 28);
    record.quantity = 1;
    record.nation = "CA";
    int32_t ref = 0;
    ASSERT_TRUE(file->AddOpenSightingRecord(record, ref));
    listed.push_back(ref);
  }
  ASSERT_TRUE(file->CloseSF());
  test::MeterLog shown;
  shown.FormsReady = true;
  EBirdExportResult result;
  ASSERT_TRUE(ExportEBird(state, shown, *file, listed, {}, Options(), result));
  EXPECT_EQ(result.written, 2000);
  const std::vector<std::vector<int>> runs = shown.Passes();
  EXPECT_EQ(runs.size(), 1u) << "the meter went back: "
                             << ::testing::PrintToString(shown.VisiblePercents());
  EXPECT_TRUE(shown.FilledInSteps(90)) << ::testing::PrintToString(shown.VisiblePercents());
  // Shown from the first moment to the end, never hidden between.
  ASSERT_FALSE(shown.presented.empty());
  EXPECT_TRUE(shown.presented.front().visible);
  bool hidden = false;
  for (const test::MeterLog::Presented& presented : shown.presented) {
    EXPECT_FALSE(hidden && presented.visible) << "shown again at " << presented.percent << "%";
    hidden = hidden || !presented.visible;
  }
  std::vector<std::string> passes;
  for (const std::string& line : shown.NamedStages()) {
    const std::string pass = line.substr(0, line.find(": "));
    if (passes.empty() || passes.back() != pass) passes.push_back(pass);
  }
  EXPECT_EQ(passes,
            (std::vector<std::string>{
                "Reading the listing", "Putting the records in order by place and date",
                "Writing the eBird upload files", "Writing the check listing ETESTER.TXT"}));
  const std::vector<std::string> named = shown.NamedStages();
  for (const char* line :
       {"Reading the listing: 0 of 2,000 records", "Reading the listing: 2,000 of 2,000 records",
        "Writing the eBird upload files: 2,000 of 2,000 records",
        "Writing the check listing ETESTER.TXT: 2,000 of 2,000 records"})
    EXPECT_NE(std::find(named.begin(), named.end(), line), named.end()) << line;
  // About a hundred lines a pass, not one a record, besides the work's
  // name as the window comes up and between passes.
  EXPECT_LE(named.size(), 3u * 101 + 2);
  EXPECT_GE(shown.pumps, 100);
  // One stretch of the busy window, taken down at the end.
  EXPECT_EQ(shown.busy_history, (std::vector<bool>{true, false}));
  EXPECT_FALSE(shown.meter_visible);
}

// Cancel on the busy window while the records are read, once they are in
// order, while the upload lines are cut into files (some already whole) and
// while the check listing is written: the export stops there, no file of it
// is in place, the files of an earlier export stay as they were, and one
// message says so.
TEST_F(EBirdExport, AStoppedExportLeavesTheEarlierExportsFiles) {
  // 30 checklists of 5 rows each, files of about 2,000 bytes: several files.
  for (int day = 1; day <= 30; ++day)
    for (int i = 0; i < 5; ++i) Sight(10 + i % 3, 1 + day % 4, DateCode(2020, 6, day), i + 1);
  auto options = Options();
  options.file_limit = 2000;
  struct Stop {
    const char* when;
    const char* pass;  // as the busy window names it
    int percent;       // once the meter has come this far
  } stops[] = {{"reading the records", "Reading the listing", 0},
               {"reading, half-way", "Reading the listing", 7},
               {"once they are in order", "Putting the records in order by place and date", 0},
               {"cutting the upload files", "Writing the eBird upload files", 60},
               {"writing the check listing", "Writing the check listing ETESTER.TXT", 90}};
  for (const Stop& stop : stops) {
    SCOPED_TRACE(stop.when);
    const std::vector<std::string> earlier = {"upload.csv", "upload-2.csv", kEBirdCheckListing};
    for (const std::string& name : earlier) std::ofstream(dir / name) << "earlier " << name;
    auto folder = [&] {
      std::map<std::string, std::string> files;
      for (const fs::directory_entry& entry : fs::directory_iterator(dir.path()))
        if (entry.path().filename().string().rfind("SIGHTING", 0) != 0)
          files[entry.path().filename().string()] = Slurp(entry.path());
      return files;
    };
    const auto before = folder();
    test::MeterLog shown;
    shown.FormsReady = true;
    int stopped_at = -1;
    shown.cancel = [&](int, int) {
      if (stopped_at < 0 && PassNamed(shown) == stop.pass && shown.last_percent >= stop.percent)
        stopped_at = shown.last_percent;
      return stopped_at >= 0;
    };
    EBirdExportResult result;
    EXPECT_FALSE(ExportEBird(state, shown, *file, listed, {}, options, result));
    EXPECT_TRUE(result.stopped);
    EXPECT_GE(stopped_at, stop.percent) << "not stopped where asked";
    // Within a moment: the meter went no further.
    EXPECT_EQ(shown.VisiblePercents().back(), stopped_at);
    EXPECT_TRUE(result.files.empty());
    EXPECT_EQ(folder(), before);
    EXPECT_EQ(shown.Texts("mess"),
              std::vector<std::string>{"eBird Export stopped - no file was written."});
    EXPECT_FALSE(shown.BusyShown());
  }
  // Not stopped, the same export writes its files.
  const auto rows = Export(options);
  EXPECT_EQ(rows.size(), 150u);
  EXPECT_GT(last.files.size(), 3u);
}

// Killed while it wrote the check listing, every upload file whole under its
// waiting name: the next start removes them all and the listing's half
// file, keeps the earlier files of those names byte for byte, and names the
// export with the files it did not write: the upload files as one run, the
// check listing apart and without its folder, what was removed by what it
// was (whole files that waited are not half-written).
TEST_F(EBirdExport, AnExportKilledHalfWayLeavesItsWaitingFilesForTheNextStartToRemove) {
  for (int day = 1; day <= 30; ++day)
    for (int i = 0; i < 5; ++i) Sight(10 + i % 3, 1 + day % 4, DateCode(2020, 6, day), i + 1);
  auto options = Options();
  options.file_limit = 2000;
  // The upload files in a folder of the user's, the check listing in the
  // data set.
  const fs::path exports = dir / "exports";
  fs::create_directories(exports);
  options.file = exports / "upload.csv";
  std::ofstream(exports / "upload.csv") << "earlier upload.csv";
  std::ofstream(exports / "upload-2.csv") << "earlier upload-2.csv";
  std::ofstream(dir / kEBirdCheckListing) << "earlier check listing";
  auto folder = [&] {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir.path()))
      if (entry.is_regular_file() && entry.path().filename().string().rfind("SIGHTING", 0) != 0)
        files[entry.path().lexically_relative(dir.path()).string()] = Slurp(entry.path());
    return files;
  };
  const auto before = folder();
  ASSERT_NO_FATAL_FAILURE(test::KilledInAChild([&] {
    test::MeterLog dying;
    dying.FormsReady = true;
    dying.on_meter = [&dying](const test::MeterLog::Presented& shown) {
      if (shown.visible && PassNamed(dying) == "Writing the check listing ETESTER.TXT" &&
          shown.percent >= 90)
        ::raise(SIGKILL);
    };
    EBirdExportResult result;
    ExportEBird(state, dying, *file, listed, {}, options, result);
  }));
  // Each upload file waits whole under its work's own waiting name.
  size_t waiting = 0;
  for (const auto& [name, bytes] : folder()) {
    if (name.rfind("exports/upload", 0) == 0 && name.size() > 7 &&
        name.compare(name.size() - 7, 7, ".whole~") == 0)
      ++waiting;
  }
  ASSERT_GE(waiting, 3u);

  const std::vector<std::string> said = ResolveCutWriteNotices(state.ProgDir);
  const std::string count = std::to_string(waiting);
  EXPECT_EQ(said, std::vector<std::string>{
                      "The eBird export to " + (exports / "upload.csv").string() +
                      " was cut short when Quillo stopped: " + count +
                      " upload files (upload.csv ... upload-" + count +
                      ".csv) and the check listing ETESTER.TXT were not written; the earlier "
                      "files of 3 of those names are kept as they were. The half-written check "
                      "listing and the " +
                      count + " whole upload files that waited to be put in place were removed."});
  EXPECT_EQ(folder(), before);
}

// The staging records that earlier versions kept in the data set after an
// export are read by nothing: however an export ends (done, stopped,
// failed), none stays behind. The check listing is there to look over, the
// one of this export only when it was done.
TEST_F(EBirdExport, NoStagingFileStaysBehindHoweverTheExportEnds) {
  for (int i = 0; i < 40; ++i) Sight(10 + i % 3, 1 + i % 4, DateCode(2021, 3, 1 + i % 28), 1);
  struct End {
    const char* how;
    bool stop;
    bool missing_folder;
    bool done;
  } ends[] = {{"done", false, false, true},
              {"stopped", true, false, false},
              {"failed", false, true, false}};
  for (const End& end : ends) {
    SCOPED_TRACE(end.how);
    std::ofstream(dir / kEBirdStagingFile) << "staging records of an earlier version";
    std::ofstream(dir / kEBirdCheckListing) << "an earlier check listing";
    test::ScriptedUi shown;
    shown.FormsReady = true;
    shown.cancel = [&end](int, int) { return end.stop; };
    shown.answers = {false};  // no retry of a file that cannot be written
    auto options = Options();
    if (end.missing_folder) options.file = dir / "no such folder" / "upload.csv";
    EBirdExportResult result;
    EXPECT_EQ(ExportEBird(state, shown, *file, listed, {}, options, result), end.done)
        << shown.LastText();
    EXPECT_FALSE(fs::exists(dir / kEBirdStagingFile));
    const std::string listing = Slurp(dir / kEBirdCheckListing);
    if (end.done)
      EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 40);
    else
      EXPECT_EQ(listing, "an earlier check listing");
  }
}

TEST_F(EBirdExport, NothingListedAndADeletedRecord) {
  EBirdExportResult result;
  EXPECT_FALSE(ExportEBird(state, ui, *file, {}, {}, Options(), result));
  EXPECT_EQ(ui.LastText(), "Entered eBird Export with no listing to export.");
  EXPECT_TRUE(result.files.empty());
}

TEST_F(EBirdExport, AnalysisCountsPlacesDatesAndAssociations) {
  Sight(10, 1, DateCode(2024, 5, 7), 1);
  Sight(10, 1, DateCode(2024, 5, 8), 4);
  Sight(10, 2, DateCode(2024, 5, 8), 2);
  AssocRecType a;
  a.place_name = "Marsh Trail";
  a.place_number = 1;
  a.hot_spot_name = "x";
  EBirdListingFacts facts;
  ASSERT_TRUE(AnalyseEBirdListing(*file, ui, listed, {a}, state, facts));
  EXPECT_EQ(facts.live_records, 3);
  EXPECT_EQ(facts.places.size(), 2u);
  EXPECT_EQ(facts.dates.size(), 2u);
  EXPECT_EQ(facts.associated_places, 1);
  EXPECT_EQ(facts.largest_quantity, 4);
  EXPECT_EQ(facts.multiples, 2);
}

}  // namespace
}  // namespace quillo
