// The checklist reports' marking, walk, counts and titles on a small list.
#include "reports/checklist_report.h"

#include <gtest/gtest.h>

#include <map>

#include "core/ui/wait_stages.h"
#include "reports/report_criteria.h"
#include "reports/report_criteria_dialog.h"
#include "reports/report_output.h"
#include "tests/reports/listing_fixture.h"
#include "tests/support/qt_app.h"
#include "tests/support/scripted_ui.h"

namespace quillo {
namespace {

constexpr int kClBit = 3;

// A small list: two families (the second split by a subfamily heading) and
// a third family nobody saw.
struct SmallList {
  SpeciesList list;
  SpeciesNode* Add(int number, const std::string& name, bool aba, bool on_cl,
                   const std::string& latin = "") {
    MasterRecType r;
    r.species_number = static_cast<int16_t>(number);
    r.english_name = name;
    r.epithet = latin;
    r.aba_species = aba;
    if (on_cl) r.checklist_bits = 1u << kClBit;
    return list.Append(r, static_cast<int16_t>(list.size() + 1));
  }
  SmallList() {
    Add(0, "Ducks", false, false, "ANATIDAE");
    Add(10, "Mallard", true, true);
    Add(20, "Mandarin Duck", false, false);
    Add(0, "Gulls", false, false, "LARIDAE");
    Add(0, "Terns", false, false, "LARIDAE: STERNINAE");
    Add(30, "Common Tern", true, true);
    Add(40, "Sooty Tern", true, false);
    Add(0, "Loons", false, false, "GAVIIDAE");
    Add(50, "Common Loon", true, true);
  }
  std::map<int, bool> Marks() const {
    std::map<int, bool> marks;
    int heading = 0;
    for (SpeciesNode* n = list.head(); n; n = n->next) {
      const int key = n->record.IsFamily() ? --heading : n->record.species_number;
      marks[key] = n->record.checklist_bits & kReportMark;
    }
    return marks;  // headings as -1, -2, ... in list order
  }
};

SightingRecType Sighting(int species, DateCodeType date, int place = 1) {
  SightingRecType r;
  r.species = static_cast<int16_t>(species);
  r.date = date;
  r.place = static_cast<int16_t>(place);
  return r;
}

// Sightings sorted by species, counting the records handed out.
class VectorSightings : public SpeciesOrderedSightings {
 public:
  explicit VectorSightings(std::vector<SightingRecType> records) : records_(std::move(records)) {}
  bool Next(int skip, SightingRecType& record, std::string&) override {
    while (at_ < records_.size() && skip != 0 && records_[at_].species == skip) ++at_;
    if (at_ >= records_.size()) return false;
    record = records_[at_++];
    ++read;
    return true;
  }
  int read = 0;

 private:
  std::vector<SightingRecType> records_;
  size_t at_ = 0;
};

DateCodeType Code(int year, int month, int day) {
  return MakeDateRec(year, month, day).date_code;
}

TEST(ChecklistKinds, MarksOfKindsThreeToFive) {
  struct Case {
    int kind;
    std::map<int, bool> marks;
  };
  const Case cases[] = {
      {3, {{-1, 1}, {10, 1}, {20, 1}, {-2, 0}, {-3, 1}, {30, 1}, {40, 1}, {-4, 1}, {50, 1}}},
      {4, {{-1, 1}, {10, 1}, {20, 0}, {-2, 0}, {-3, 1}, {30, 1}, {40, 1}, {-4, 1}, {50, 1}}},
      {5, {{-1, 1}, {10, 1}, {20, 0}, {-2, 0}, {-3, 1}, {30, 1}, {40, 0}, {-4, 1}, {50, 1}}},
  };
  for (const Case& c : cases) {
    SmallList small;
    MarkChecklistKind(small.list.head(), c.kind, kClBit);
    MarkHeadings(small.list.head());
    EXPECT_EQ(small.Marks(), c.marks) << "kind " << c.kind;
  }
}

TEST(ChecklistKinds, TitlesOfKindsThreeToFive) {
  EXPECT_EQ(ChecklistKindTitles(3, 9000, 900, "", 0).line2, "World Checklist - 9,000 species");
  EXPECT_EQ(ChecklistKindTitles(4, 9000, 900, "", 0).area_title, "ABA Area Checklist");
  const ChecklistTitles five =
      ChecklistKindTitles(5, 0, 0, "A checklist with a rather long name", 321);
  EXPECT_EQ(five.line1, "CHECKLIST");
  EXPECT_EQ(five.line2, "A checklist with a rather long name Checkli321 species");
  EXPECT_EQ(five.area_title, "A checklist with a rather long name");
}

TEST(SeenWalk, SeenWithChecklistAndPlaceListsAccidentals) {
  SmallList small;
  // 20 (off the checklist) seen at place 1; 40 off the list, seen at place 2 only.
  VectorSightings sightings({Sighting(10, Code(2004, 5, 1)), Sighting(10, Code(2004, 6, 1)),
                             Sighting(20, Code(2004, 5, 2)), Sighting(40, Code(2004, 5, 3), 2)});
  SeenWalkSetup setup;
  setup.criteria.place_set = true;
  setup.criteria.checklist_set = true;
  setup.places = {1};
  setup.cl_bit = kClBit;
  ChecklistInput out;
  std::string error;
  ASSERT_TRUE(WalkSeenSpecies(small.list.head(), sightings, setup, out, error)) << error;
  EXPECT_EQ(small.Marks(),
            (std::map<int, bool>{
                {-1, 1}, {10, 1}, {20, 0}, {-2, 0}, {-3, 0}, {30, 0}, {40, 0}, {-4, 0}, {50, 0}}));
  EXPECT_EQ(out.accidentals, std::vector<int16_t>{20});
  EXPECT_EQ(out.accidental_count, 1);
  EXPECT_EQ(out.report_species, 1);
  EXPECT_EQ(out.checklist_species, 3);
  EXPECT_EQ(out.family_count, 1);
  EXPECT_EQ(sightings.read, 3);  // the second Mallard is passed unread

  // The same with a checklist and no place: the accidental is listed nowhere.
  SmallList again;
  VectorSightings same({Sighting(10, Code(2004, 5, 1)), Sighting(20, Code(2004, 5, 2))});
  setup.criteria.place_set = false;
  ASSERT_TRUE(WalkSeenSpecies(again.list.head(), same, setup, out, error));
  EXPECT_TRUE(out.accidentals.empty());
  EXPECT_EQ(out.report_species, 1);
}

TEST(SeenWalk, NotSeenInTheAbaAreaAndSubfamilyHeadings) {
  SmallList small;
  VectorSightings sightings({Sighting(10, Code(2004, 5, 1)), Sighting(30, Code(2004, 5, 1))});
  SeenWalkSetup setup;
  setup.kind = 7;
  setup.aba_area_special = true;
  ChecklistInput out;
  std::string error;
  ASSERT_TRUE(WalkSeenSpecies(small.list.head(), sightings, setup, out, error));
  // 20 is not an ABA-area species; 40 and 50 were never seen.
  EXPECT_EQ(small.Marks(),
            (std::map<int, bool>{
                {-1, 0}, {10, 0}, {20, 0}, {-2, 0}, {-3, 1}, {30, 0}, {40, 1}, {-4, 1}, {50, 1}}));
  EXPECT_EQ(out.report_species, 2);
  EXPECT_EQ(out.family_count, 1);  // the subfamily heading is not a family
  EXPECT_EQ(out.checklist_species, 5);
}

TEST(SeenWalk, LaterSightingCanTakeASpeciesAndFaultsStopTheRun) {
  SmallList small;
  SeenWalkSetup setup;
  setup.criteria.date_set = true;
  setup.date_from = Code(2004, 1, 1);
  setup.date_to = Code(2004, 12, 31);
  VectorSightings later({Sighting(10, Code(2003, 5, 1)), Sighting(10, Code(2004, 5, 1))});
  ChecklistInput out;
  std::string error;
  ASSERT_TRUE(WalkSeenSpecies(small.list.head(), later, setup, out, error));
  EXPECT_EQ(out.report_species, 1);

  // A fault stops the run; the species taken before it stay marked, nothing else.
  struct Fault {
    std::vector<SightingRecType> records;
    std::string message;
    std::vector<int> marked;
  };
  const Fault faults[] = {
      {{Sighting(30, Code(2004, 5, 1)), Sighting(10, Code(2004, 5, 1))},
       "Sighting record sequence error",
       {30}},
      {{Sighting(25, Code(2004, 5, 1))}, "Error advancing Master pointer", {}},
      {{Sighting(10, Code(2004, 5, 1)), Sighting(25, Code(2004, 5, 1)),
        Sighting(30, Code(2004, 5, 1))},
       "Error advancing Master pointer (species 25 is not in the checklist)",
       {10}},
      // The species missing from the list is told before the order fault after it.
      {{Sighting(10, Code(2004, 5, 1)), Sighting(25, Code(2004, 5, 1)),
        Sighting(5, Code(2004, 5, 1))},
       "Error advancing Master pointer (species 25",
       {10}},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.message);
    SmallList list;
    // Marks left by an earlier report are cleared.
    for (SpeciesNode* n = list.list.head(); n; n = n->next) n->record.checklist_bits |= kReportMark;
    VectorSightings bad(f.records);
    EXPECT_FALSE(WalkSeenSpecies(list.list.head(), bad, setup, out, error));
    EXPECT_EQ(error.substr(0, f.message.size()), f.message);
    std::vector<int> marked;
    for (const auto& [species, on] : list.Marks())
      if (on) marked.push_back(species);
    EXPECT_EQ(marked, f.marked);
    EXPECT_EQ(out.report_species, 0);
  }
  // A species at the head of the list after the first one taken: the list is out of order.
  SpeciesList reversed;
  MasterRecType r;
  for (int number : {20, 10}) {
    r.species_number = static_cast<int16_t>(number);
    reversed.Append(r, static_cast<int16_t>(reversed.size() + 1));
  }
  VectorSightings early({Sighting(10, Code(2004, 5, 1))});
  EXPECT_FALSE(WalkSeenSpecies(reversed.head(), early, setup, out, error));
  EXPECT_EQ(error, "Error advancing Master pointer");
}

TEST(SeenWalk, SeasonalRanges) {
  ReportCritType wrap;
  wrap.date_set = wrap.seasonal = wrap.season_wraps = true;
  wrap.start_year_index = Code(2003, 1, 1) / 10000;
  wrap.end_year_index = Code(2005, 1, 1) / 10000;
  wrap.start_month_day = 1201;
  wrap.end_month_day = 131;
  ReportCritType plain = wrap;
  plain.season_wraps = false;
  plain.start_month_day = 501;
  plain.end_month_day = 531;
  struct Case {
    const ReportCritType* crit;
    DateCodeType date;
    bool in;
  };
  const Case cases[] = {
      {&wrap, Code(2003, 12, 15), true},  {&wrap, Code(2003, 1, 15), false},
      {&wrap, Code(2005, 1, 15), true},   {&wrap, Code(2005, 12, 15), false},
      {&wrap, Code(2004, 1, 10), true},   {&wrap, Code(2004, 12, 10), true},
      {&wrap, Code(2004, 6, 10), false},  {&wrap, Code(2006, 1, 10), false},
      {&plain, Code(2004, 5, 10), true},  {&plain, Code(2004, 6, 10), false},
      {&plain, Code(2002, 5, 10), false},
  };
  for (const Case& c : cases) EXPECT_EQ(ReportDateMatches(c.date, *c.crit, 0, 0), c.in) << c.date;
}

TEST(SeenWalk, TitlesOfSeenAndNotSeen) {
  ReportCritType c;
  EXPECT_EQ(SeenTitles(6, c, "", "", 12).line2, "All Dates ~ All Places ~ 12 seen");
  c.date_set = c.seasonal = true;
  c.start_text = "05/01/2003";
  c.end_text = "05/31/2004";
  c.place_set = true;
  c.checklist_set = true;
  c.attributes_set = true;
  c.attributes.SetCode(1, 'N', 'O');
  c.attribute_count = 1;
  c.key_word_set = true;
  c.key_word = "NEST";
  const ChecklistTitles t = SeenTitles(7, c, "Texas", "Texas", 5);
  EXPECT_EQ(t.line1, "SPECIES NOT SEEN ~ /NO ~ NEST");
  EXPECT_EQ(t.line2,
            "From 05/01/2003 to 05/31/2004 Seasonal ~ in Texas ~ Texas Checklist ~ 5 not seen");
  const ChecklistTitles cut = SeenTitles(6, c, std::string(150, 'P'), "C", 5);
  EXPECT_EQ(cut.line2.size(), 120u);
}

TEST(ChecklistDispatch, RefusalsComeBeforeThePrintOptions) {
  struct Case {
    bool pick_mode, marking, invoked;
    int kind;
    bool asked;
  };
  const Case cases[] = {
      {true, false, false, 3, false},  {false, true, false, 4, false},
      {false, false, false, 5, false}, {false, false, true, 5, true},
      {false, false, false, 3, true},
  };
  for (const Case& c : cases) {
    AppState state;
    test::ScriptedUi ui;
    state.ListPickMode = c.pick_mode;
    state.CLMarking = c.marking;
    state.CLInvoked = c.invoked;
    bool asked = false;
    ReportRunner runner;
    runner.GetPrintOptions = [&](int, PrintOptType&) {
      asked = true;
      return false;  // cancelled: nothing runs
    };
    ChecklistReportSetup setup;
    setup.kind = c.kind;
    EXPECT_FALSE(ExecuteChecklistReport(state, ui, runner, setup));
    EXPECT_EQ(asked, c.asked) << "kind " << c.kind;
    EXPECT_EQ(ReportMayRun(state), !c.pick_mode && !c.marking);
  }
}

}  // namespace

namespace test {
namespace {

// A checklist report run from the criteria through the real generator and
// output engine; only the devices and the dialogs are scripted.
class ChecklistReportMessages : public ListingFixture {
 protected:
  void SetUp() override {
    ListingFixture::SetUp();
    state.DataDir = dir.path();
    Add(10, kBackyard, D(2020, 1, 1));
    Add(30, kBigBend, D(2020, 6, 15));
    generators.checklist = [this](PrintOptType& options, ReportCritType& criteria, uint8_t kind) {
      ChecklistReportSetup setup;
      setup.kind = kind;
      setup.criteria = criteria;
      return AssembleChecklistReport(state, ui, devices, *file, options, setup);
    };
    hooks.GetPrintOptions = [this](int, PrintOptType& options) {
      options.destination = destination;
      return true;
    };
    devices.HasPrinter = [] { return false; };
    devices.ShowViewer = [](int, const ReportRun&, const ReportInput&) { return true; };
    devices.ChoosePrintFile = [](const std::filesystem::path&) { return std::filesystem::path(); };
  }

  // The message boxes shown (questions are not counted).
  std::vector<std::string> Boxes() const {
    std::vector<std::string> boxes;
    for (const ScriptedUi::Shown& shown : ui.shown)
      if (shown.kind == "mess" || shown.kind == "info" || shown.kind == "attention")
        boxes.push_back(shown.text);
    return boxes;
  }

  ReportGenerators generators;
  ReportCriteriaHooks hooks;
  ReportDevices devices;
  SightingFile* file = &sightings;
  uint8_t destination = kToPrinter;
};

// One failure, one box: the generator tells it, the engine tells no printer
// in full, and neither the generator nor the dispatch adds a box after it.
TEST_F(ChecklistReportMessages, EachFailureIsToldInOneBox) {
  SightingFile missing(ui, (dir / "NOSUCH").string());
  SightingFile empty(ui, (dir / "EMPTY").string());
  ASSERT_TRUE(empty.CreateSightingFile());
  struct Case {
    const char* what;
    int kind;
    uint8_t destination;
    SightingFile* file;
    const char* box;  // how the one box starts
  };
  const Case cases[] = {
      {"seen, to the printer without one", 6, kToPrinter, &sightings,
       "No printer is set up on this system"},
      {"seen, printed from its window without a printer", 6, kToViewer, &sightings,
       "No printer is set up on this system"},
      {"not seen, to the printer without one", 7, kToPrinter, &sightings,
       "No printer is set up on this system"},
      {"World checklist, to the printer without one", 3, kToPrinter, &sightings,
       "No printer is set up on this system"},
      {"seen, the print file not chosen", 6, kToPrintFile, &sightings, "Cancelled Columnar Report"},
      {"seen, the sighting file does not open", 6, kToPrinter, &missing,
       "Can't open SF - Reports - Main."},
      {"not seen, an empty sighting file", 7, kToPrinter, &empty, "The Sighting File is empty..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui.shown.clear();
    ui.choices = {0};  // the World checklist's notation choice
    destination = c.destination;
    file = c.file;
    ReportCriteria criteria(state, ui, generators, hooks);
    criteria.RunReport(c.kind);
    if (c.kind != 3) criteria.OKButtonClick();
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u) << (boxes.empty() ? "" : boxes.back());
    EXPECT_EQ(boxes[0].rfind(c.box, 0), 0u) << boxes[0];
  }
  empty.CloseSF();
}

// The busy window says what the report does: the species found first, then
// the preview made of them.
TEST_F(ChecklistReportMessages, TheBusyWindowSaysWhatTheReportDoes) {
  EnsureQtApp();  // the preview's pages are laid out in fonts
  const struct {
    int kind;
    const char* first;
  } cases[] = {{6, wait_stages::kFindSpeciesSeen},
               {7, wait_stages::kFindSpeciesNotSeen},
               {3, wait_stages::kMakeChecklist}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ui.busy_words.clear();
    ui.choices = {0};  // the World checklist's notation choice
    destination = kToPreview;
    ReportCriteria criteria(state, ui, generators, hooks);
    criteria.RunReport(c.kind);
    if (c.kind != 3) criteria.OKButtonClick();
    EXPECT_EQ(ui.busy_words, (std::vector<std::string>{c.first, wait_stages::kMakePreview}));
    EXPECT_FALSE(ui.BusyShown());
  }
}

// The search for the species seen (or not seen) only reads: its busy
// window offers Cancel (Esc) and never says it cannot be stopped. Stopped,
// it makes no report, says so in one box, and leaves the sighting file
// closed and the busy window down.
TEST_F(ChecklistReportMessages, TheSpeciesSearchOffersCancelAndStopsWhenAsked) {
  EnsureQtApp();  // the preview's pages are laid out in fonts
  for (int kind : {6, 7}) {
    for (bool stop : {false, true}) {
      SCOPED_TRACE(std::to_string(kind) + (stop ? " stopped" : " whole"));
      ui.shown.clear();
      ui.busy_words.clear();
      ui.cancel_offers.clear();
      ui.cannot_stop_notices.clear();
      ui.cancel_offer_count = 0;
      // Only the first offer, the search's, is answered with Cancel.
      ui.cancel = [stop](int offer, int) { return stop && offer == 1; };
      destination = kToPreview;
      ReportCriteria criteria(state, ui, generators, hooks);
      criteria.RunReport(kind);
      criteria.OKButtonClick();
      ASSERT_GE(ui.cancel_offers.size(), 2u);
      EXPECT_TRUE(ui.cancel_offers[0]);
      EXPECT_FALSE(ui.cancel_offers[1]);
      EXPECT_TRUE(ui.cannot_stop_notices.empty());
      if (stop) {
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Report stopped - no report was made."});
        EXPECT_EQ(ui.busy_words.size(), 1u) << "no preview was made";
      } else {
        EXPECT_TRUE(Boxes().empty()) << Boxes().front();
        EXPECT_EQ(ui.busy_words.back(), wait_stages::kMakePreview);
      }
      EXPECT_FALSE(ui.BusyShown());
      EXPECT_FALSE(sightings.IsOpen());
    }
  }
  ui.cancel = {};
}

}  // namespace
}  // namespace test
}  // namespace quillo
