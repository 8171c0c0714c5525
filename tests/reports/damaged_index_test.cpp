// A sighting index with a damaged page halfway along: the listing, the species
// seen and not seen report and the census each meet it in the middle of
// their walk. Each says which index of which file failed and shows nothing:
// never the part before the damage as if it were the whole answer.
#include <gtest/gtest.h>

#include <filesystem>

#include "reports/census_report.h"
#include "reports/checklist_report.h"
#include "reports/report_output.h"
#include "tests/reports/listing_fixture.h"
#include "tests/support/sighting_index_pages.h"

namespace quillo::test {
namespace {

namespace fs = std::filesystem;

constexpr int kSightings = 250;  // two levels in each index

class DamagedIndex : public ListingFixture {
 protected:
  void SetUp() override {
    ListingFixture::SetUp();
    state.DataDir = dir.path();
    const int16_t species[] = {10, 20, 30, 40};
    const int16_t places[] = {kBackyard, kBigBend, kAlaskaCoast, kHouston, kTexas, kOntario};
    for (int i = 0; i < kSightings; ++i)
      Add(species[i % 4], places[i % 6], D(2000 + i % 5, 1 + i % 12, 1 + i % 28), "seen");
    ASSERT_TRUE(sightings.CloseSF());
    sound_ = ReadBytes(Index());
    // The reports go to the viewer, which counts what it was given.
    devices.ShowViewer = [this](int, const ReportRun&, const ReportInput&) {
      ++viewed;
      return true;
    };
    options.destination = kToViewer;
  }

  fs::path Index() const { return dir / "SIGHTING.IX"; }
  void Sound() { WriteBytes(Index(), sound_); }
  // The leaf page a walk of index key_nr meets halfway can no longer be read:
  // its item count is more than a page holds.
  void DamageHalfway(int key_nr) {
    const SightingIndexPages pages(sound_);
    ASSERT_EQ(pages.Depth(key_nr), 2);
    const int32_t leaf = pages.MiddlePage(key_nr, 2);
    ASSERT_NE(leaf, pages.Child(key_nr, pages.Root(key_nr), 0));
    std::string bytes = sound_;
    bytes[SightingIndexPages::PageOffset(key_nr, leaf)] = 63;
    WriteBytes(Index(), bytes);
  }
  static const char* IndexName(int key_nr) {
    return key_nr == kSpeciesKey ? "species" : key_nr == kPlaceKey ? "place" : "date";
  }
  // The one message that names the failed index of the sighting file.
  std::string FaultTold(int key_nr, const std::string& file) const {
    const std::string wanted = std::string("The ") + IndexName(key_nr) + " index of " + file;
    std::string told;
    for (const ScriptedUi::Shown& shown : ui.shown) {
      if (shown.text.find(wanted) == std::string::npos) continue;
      EXPECT_TRUE(told.empty()) << "told twice: " << shown.text;
      told = shown.text;
    }
    return told;
  }

  // As the listings say it: the index file itself by its full name, the
  // error, what is not shown and the way to repair it, in one message.
  void ExpectIndexFaultTold(int key_nr, const std::string& not_shown) const {
    const std::string told = FaultTold(key_nr, Index().string());
    EXPECT_NE(told.find(Index().string() + " is damaged: it could not be read "), std::string::npos)
        << ui.LastText();
    EXPECT_NE(told.find("(error 10170)."), std::string::npos) << told;
    EXPECT_NE(told.find(not_shown), std::string::npos) << told;
    EXPECT_NE(told.find("Utilities > Rebuild Sighting File Indexes repairs the file."),
              std::string::npos)
        << told;
  }

  std::string sound_;
  ReportDevices devices;
  PrintOptType options;
  int viewed = 0;
};

TEST_F(DamagedIndex, AListingShowsNothingAndSaysWhichIndexFailed) {
  struct Case {
    const char* what;
    ListSequenceType sequence;
    int damaged;
    std::function<void(ListCritType&)> set;
  };
  const Case cases[] = {
      {"every record in species order", kBySpecies, kSpeciesKey, [](ListCritType&) {}},
      {"every record in date order", kByDate, kDateKey, [](ListCritType&) {}},
      {"a key word in place order", kByPlace, kPlaceKey,
       [](ListCritType& c) {
         c.key_word_set = true;
         c.key_word = "SEEN";
       }},
      {"a date range in date order", kByDate, kDateKey,
       [](ListCritType& c) {
         c.date_set = true;
         c.date_from = D(2000, 1, 1);
         c.date_to = D(2004, 12, 31);
       }},
      {"first sightings", kBySpecies, kSpeciesKey, [](ListCritType& c) { c.first = true; }},
      {"first sightings in date order", kBySpecies, kSpeciesKey,
       [](ListCritType& c) { c.first_chrono = true; }},
  };
  const std::string index = Index().string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ListingSelection selection;
    selection.sequence = c.sequence;
    c.set(selection.criteria);
    Sound();
    ui.shown.clear();
    EXPECT_FALSE(List(selection).empty()) << ui.LastText();
    sightings.CloseSF();

    DamageHalfway(c.damaged);
    ui.shown.clear();
    ListingResult result;
    EXPECT_FALSE(BuildListing(state, ui, sightings, selection, result));
    EXPECT_TRUE(result.records.empty());
    sightings.CloseSF();
    const std::string told = FaultTold(c.damaged, index);
    EXPECT_NE(told.find(" is damaged: it could not be read past entry "), std::string::npos)
        << told;
    EXPECT_NE(told.find("(error 10170)"), std::string::npos) << told;
    EXPECT_NE(told.find("The listing would be incomplete and is not shown."), std::string::npos)
        << told;
    EXPECT_EQ(ui.Texts("mess").size(), 1u) << ui.LastText();
    EXPECT_FALSE(ui.BusyShown());
  }
}

TEST_F(DamagedIndex, ASpeciesSeenReportPrintsNothingAndSaysWhichIndexFailed) {
  struct Case {
    const char* what;
    int kind;
    bool dates;
    int damaged;
  };
  const Case cases[] = {
      {"species seen, all dates (the species keys)", 6, false, kSpeciesKey},
      {"species not seen, all dates", 7, false, kSpeciesKey},
      {"species seen in a date range (the date index)", 6, true, kDateKey},
      {"species not seen in a date range", 7, true, kDateKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChecklistReportSetup setup;
    setup.kind = c.kind;
    setup.criteria.date_set = c.dates;
    setup.date_from = c.dates ? D(2000, 1, 1) : 0;
    setup.date_to = c.dates ? D(2004, 12, 31) : 0;
    Sound();
    viewed = 0;
    AssembleChecklistReport(state, ui, devices, sightings, options, setup);
    EXPECT_EQ(viewed, 1) << ui.LastText();

    DamageHalfway(c.damaged);
    ui.shown.clear();
    viewed = 0;
    EXPECT_FALSE(AssembleChecklistReport(state, ui, devices, sightings, options, setup));
    EXPECT_EQ(viewed, 0);
    EXPECT_FALSE(sightings.IsOpen());
    ExpectIndexFaultTold(c.damaged, "The report would be incomplete and is not printed.");
  }
}

TEST_F(DamagedIndex, ACensusPrintsNothingAndSaysWhichIndexFailed) {
  ReportCritType criteria;
  criteria.date_set = true;
  criteria.start = 2000 - 1930;  // ten years from 2000
  CensusSetup setup;
  Sound();
  EXPECT_TRUE(BuildDistributionReport(state, ui, devices, sightings, options, criteria, 10, setup));
  EXPECT_EQ(viewed, 1);
  const std::filesystem::path dist_file = ReportInputFile(state, 10);
  ASSERT_TRUE(std::filesystem::exists(dist_file));

  DamageHalfway(kDateKey);
  ui.shown.clear();
  viewed = 0;
  CensusResult result;
  BuildDistributionReport(state, ui, devices, sightings, options, criteria, 10, setup, nullptr,
                          &result);
  EXPECT_EQ(viewed, 0);
  EXPECT_FALSE(sightings.IsOpen());
  EXPECT_FALSE(result.written);
  // The sound run's rows must not outlive the failed one.
  EXPECT_FALSE(std::filesystem::exists(dist_file));
  ExpectIndexFaultTold(kDateKey, "The census would be incomplete and is not shown.");
}

}  // namespace
}  // namespace quillo::test
