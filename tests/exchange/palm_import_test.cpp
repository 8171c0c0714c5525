// The handheld import: the converted file checked in full, its ticked rows
// written as sighting records in one open, the Journal and its listing, and
// the finishing after the listing closed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>

#include "core/files/import_run.h"
#include "core/files/sighting_start.h"
#include "core/rules/dates.h"
#include "exchange/palm_exchange.h"
#include "tests/exchange/palm_fixture.h"
#include "tests/support/region_bits.h"

namespace quillo {
namespace {

using test::Bits;
using test::PalmFixture;
namespace fs = std::filesystem;

DateCodeType Date(int year, int month, int day) {
  return MakeDateRec(year, month, day).date_code;
}

class PalmImport : public PalmFixture {
 protected:
  // Outings 1 and 2 at the backyard and in Cancun; outing 3 left blank.
  std::vector<std::string> Standard(const std::vector<std::string>& rows) {
    std::vector<std::string> lines = {Header(), Outing(1, "3/4/2005", "Backyard %1", "Dawn walk"),
                                      Outing(2, "5/6/2005", "Cancun"), Outing(3, "", " ")};
    lines.insert(lines.end(), rows.begin(), rows.end());
    return lines;
  }
  std::vector<std::string> Questions() const { return ui.Texts("confirm"); }
  // The one question before the writing.
  std::vector<std::string> WriteQuestions() const { return ui.Texts("action"); }
};

TEST_F(PalmImport, TickedRowsBecomeRecordsWithTheOutingsFallbacks) {
  const Sight own_comment{"3 on pond", "", " "};
  const Sight own_date{"", "5/7/2005", " "};
  const Sight own_place{"1,250 flying over", "", "Backyard"};
  const Sight plain{"", "", " "};
  const fs::path csv = WriteCsv(Standard({
      FamilyRow("Ducks"),
      Species("'' Mallard", &own_comment, &own_date),
      Species("Gadwall", nullptr, &own_place),
      Species("Misspelt Duck", nullptr),  // not ticked: never looked at
      FamilyRow("Hawks"),
      Species("Bald Eagle", nullptr, &plain),
  }));
  ui.actions = {0};  // Write
  palm.ImportPalmData(csv);

  EXPECT_TRUE(Questions().empty());
  EXPECT_EQ(WriteQuestions(),
            std::vector<std::string>{"Ready to write 4 sighting records to Quillo.\n\rCancel on "
                                     "the busy window stops the writing; nothing is then "
                                     "written."});
  EXPECT_EQ(ui.action_buttons, (std::vector<std::vector<std::string>>{{"Write", "Cancel"}}));
  const auto records = Records();
  ASSERT_EQ(records.size(), 4u) << ui.LastText();
  const ContSetType us = Bits({kAbaArea, kUsStates, kLower48, kNorthAmerica, kAouArea});
  const ContSetType mexico = Bits({Region::kMexico, kNorthAmerica, kAouArea});
  struct Expected {
    int species;
    DateCodeType date;
    int place;
    std::string nation;
    ContSetType regions;
    uint16_t quantity;
    std::string comment;
  };
  const Expected expected[] = {
      {10, Date(2005, 3, 4), kBackyard, "US", us, 3, "Dawn walk on pond"},
      {10, Date(2005, 5, 7), kCancun, "MX", mexico, 1, ""},
      {20, Date(2005, 5, 6), kBackyard, "US", us, 1250, "flying over"},
      {40, Date(2005, 5, 6), kCancun, "MX", mexico, 1, ""},
  };
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(records[i].species, expected[i].species);
    EXPECT_EQ(records[i].date, expected[i].date);
    EXPECT_EQ(records[i].place, expected[i].place);
    EXPECT_EQ(records[i].nation, expected[i].nation);
    EXPECT_EQ(records[i].regions, expected[i].regions);
    EXPECT_EQ(records[i].quantity, expected[i].quantity);
    EXPECT_EQ(records[i].comment, expected[i].comment);
    EXPECT_EQ(records[i].note_number, 0);
  }
  ASSERT_EQ(state.Journal.size(), 4u);
  EXPECT_EQ(state.Journal[2].species, 20);
  EXPECT_EQ(state.Journal[2].place, kBackyard);
  EXPECT_TRUE(state.PalmImportDone);
  EXPECT_TRUE(state.PalmListing);
  EXPECT_EQ(journal_shown, 1);
  EXPECT_TRUE(palm.RecordsWritten());
  // Only the question was shown: no message along the way.
  EXPECT_EQ(ui.shown.size(), 1u) << ui.LastText();

  // The listing closed: indexes rebuilt, then the offer to refresh the handheld.
  ui.shown.clear();
  ui.answers = {false};
  palm.FinishPalmImport();
  EXPECT_FALSE(state.PalmImportDone);
  EXPECT_EQ(rebuilds, 1);
  EXPECT_EQ(Questions(), std::vector<std::string>{
                             "OK to refresh (delete sightings) of database\n\rBIRDS on your Palm "
                             "device?"});
  EXPECT_TRUE(bridge.calls.empty());
}

TEST_F(PalmImport, CommentsOfEveryOutingAreTrimmedAndCommasSurvive) {
  const Sight a{"two, maybe three", "", " "};
  const Sight b{"", "", " "};
  std::vector<std::string> lines = Standard({Species("Mallard", &a, &b, &a)});
  lines[3] = Outing(3, "7/8/2005", "Kona");
  ui.actions = {0};
  palm.ImportPalmData(WriteCsv(lines));
  const auto records = Records();
  ASSERT_EQ(records.size(), 3u) << ui.LastText();
  EXPECT_EQ(records[0].comment, "Dawn walk two, maybe three");
  EXPECT_EQ(records[1].comment, "");
  EXPECT_EQ(records[2].comment, "two, maybe three");
  EXPECT_EQ(records[2].regions, Bits({kAbaArea, kUsStates, kPacific, kNorthAmerica, kAouArea}));
}

TEST_F(PalmImport, QuantitiesAndLongComments) {
  const Sight big{"70000", "", " "};
  const Sight zero{"0 heard", "", " "};
  const Sight word{"heard 3", "", " "};
  const Sight long_one{std::string(55, 'x'), "", " "};
  ui.actions = {0};  // Write
  palm.ImportPalmData(
      WriteCsv(Standard({Species("Mallard", &big), Species("Gadwall", &zero),
                         Species("Bald Eagle", &word), Species("Common Pochard", &long_one)})));
  // The cut comments are said in the one question, not asked about first.
  EXPECT_TRUE(Questions().empty());
  ASSERT_EQ(WriteQuestions().size(), 1u);
  EXPECT_EQ(WriteQuestions()[0].rfind("Ready to write 4 sighting records to Quillo.\n\r1 comments "
                                      "longer than 48 - truncated.\n\r",
                                      0),
            0u);
  EXPECT_EQ(ui.Texts("info"),
            std::vector<std::string>{"Quantity 1 > 65,534 -- reset to 65,534\n\r"});
  const auto records = Records();
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].quantity, 65534);
  EXPECT_EQ(records[1].quantity, 0);
  EXPECT_EQ(records[1].comment, "Dawn walk heard");
  EXPECT_EQ(records[2].quantity, 1);
  EXPECT_EQ(records[3].comment, "Dawn walk " + std::string(48, 'x'));
}

TEST_F(PalmImport, ARowSortedDatabaseIsRebuiltFirst) {
  const Sight seen{"", "", " "};
  // The handheld sorted the rows by species: outing rows in the middle.
  const std::vector<std::string> sorted = {
      Header(),           Species("Bald Eagle", &seen), Outing(1, "3/4/2005", "Backyard"),
      Outing(2, "", " "), Outing(3, "", " "),           Species("Mallard", &seen)};
  const fs::path csv = WriteCsv(sorted);
  ui.actions = {0};
  palm.ImportPalmData(csv);
  const auto records = Records();
  ASSERT_EQ(records.size(), 2u) << ui.LastText();
  EXPECT_EQ(records[0].species, 10);
  EXPECT_EQ(records[1].species, 40);
  std::ifstream in(csv, std::ios::binary);
  std::string first, second;
  std::getline(in, first);
  std::getline(in, second);
  EXPECT_EQ(first, Header() + "\r");
  EXPECT_EQ(second, Outing(1, "3/4/2005", "Backyard") + "\r");
}

TEST_F(PalmImport, AnotherDataSetWarnsAndNoStops) {
  const Sight seen{"", "", " "};
  std::vector<std::string> lines = Standard({Species("Mallard", &seen)});
  lines[2] = Outing(2, "5/6/2005", "Cancun", " ", "BIGYEAR");
  const fs::path csv = WriteCsv(lines);
  ui.answers = {false};
  palm.ImportPalmData(csv);
  EXPECT_EQ(ui.Texts("info"),
            std::vector<std::string>{"WARNING: The current data set, SET, is not the same as the "
                                     "data set this Palm checklist was made in, BIGYEAR."});
  EXPECT_EQ(Questions(), std::vector<std::string>{"Do you wish to continue?"});
  EXPECT_TRUE(Records().empty());

  ui.answers = {true};
  ui.actions = {0};
  palm.ImportPalmData(csv);
  EXPECT_EQ(Records().size(), 1u);
}

// Cancel, and the question's default (as Enter and Esc answer it), write
// nothing.
TEST_F(PalmImport, CancelOrTheDefaultAtTheQuestionWritesNothing) {
  const Sight seen{"", "", " "};
  for (const std::deque<int>& actions : {std::deque<int>{1}, std::deque<int>{}}) {
    SCOPED_TRACE(actions.empty() ? "default" : "Cancel");
    ui.shown.clear();
    ui.actions = actions;
    palm.ImportPalmData(WriteCsv(Standard({Species("Mallard", &seen)})));
    EXPECT_EQ(WriteQuestions().size(), 1u);
    EXPECT_EQ(ui.LastText(), "No sighting records in the database or import aborted.");
    EXPECT_TRUE(Records().empty());
    EXPECT_TRUE(state.Journal.empty());
    EXPECT_FALSE(state.PalmImportDone);
    EXPECT_EQ(journal_shown, 0);
  }
}

// Each failure of the check pass stops the import before anything is
// written, even when earlier rows were good.
TEST_F(PalmImport, ACheckFailureStopsWithNothingWritten) {
  const Sight seen{"", "", " "};
  const Sight bad_date{"", "2/30/2005", " "};
  const Sight nowhere{"", "", "Nowhere"};
  const Sight unlinked{"", "", "Loose End"};
  const Sight wrong_number{"", "", "Backyard %2"};
  struct Case {
    std::string row;
    std::string message;
  };
  const std::string good = Species("Mallard", &seen);
  const Case cases[] = {
      {Species("Dodo", &seen), "Invalid species Dodo"},
      {Species("Gadwall", &bad_date), "Sighting date 1 day range invalid"},
      {Species("Gadwall", &nowhere), "Sighting Place 1 not in Places Table. Nowhere"},
      {Species("Gadwall", &unlinked), "Sighting Place 1 not linked to Nation/Continent. Loose End"},
      {Species("Gadwall", &wrong_number), "Sighting Place 1 not in Places Table. Backyard"},
      // A field without its quotes: the row is named, nothing is written.
      {"\"1\",\"0\",\"0\",Gadwall,\"\",\"\",\"\",\"\",\"\",\"\",\" \",\" \",\" \",\"c\"",
       "The line 6 of BIRDS.CSV cannot be read.\n\rNothing was imported. Correct, then HotSync "
       "again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    ui.shown.clear();
    ui.actions = {0};
    palm.ImportPalmData(WriteCsv(Standard({good, c.row})));
    const auto messages = ui.Texts("mess");
    EXPECT_NE(std::find(messages.begin(), messages.end(), c.message), messages.end())
        << ui.LastText();
    EXPECT_TRUE(Questions().empty());
    EXPECT_TRUE(WriteQuestions().empty());
    EXPECT_TRUE(Records().empty());
    EXPECT_TRUE(state.Journal.empty());
  }
}

TEST_F(PalmImport, OnlyUsedOutingsAreChecked) {
  const Sight seen{"", "", " "};
  // Outing 2 is used and has no date; outing 3 has nothing and is not used.
  std::vector<std::string> lines = Standard({Species("Mallard", nullptr, &seen)});
  lines[2] = Outing(2, "", "Cancun");
  ui.actions = {0};
  palm.ImportPalmData(WriteCsv(lines));
  EXPECT_EQ(ui.Texts("mess"), std::vector<std::string>{"Second Outing Info date empty invalid."});
  EXPECT_EQ(ui.Texts("info"),
            std::vector<std::string>{"Second Outing Info record(s) invalid.\n\rFix on your Palm or "
                                     "Places Tables.\n\rHotSync, convert again."});
  EXPECT_TRUE(Records().empty());
}

TEST_F(PalmImport, BadStructureAndMissingFile) {
  palm.ImportPalmData(user / "NONE.CSV");
  EXPECT_EQ(ui.LastText(), "CSV file missing. Can't import.");
  palm.ImportPalmData(WriteCsv({Header(), Outing(1, "3/4/2005", "Backyard")}));
  EXPECT_EQ(ui.LastText(),
            "Severe CSV file format error -- can't import\n\rPossibly not a Quillo checklist");
  EXPECT_TRUE(Records().empty());
}

// A Journal that holds sightings is cleared or kept by the one question's
// choice of button.
TEST_F(PalmImport, TheJournalIsClearedOrKeptByTheChoice) {
  const Sight seen{"", "", " "};
  const struct {
    int action;
    std::vector<int> species;  // the Journal after the import
  } cases[] = {{0, {10}}, {1, {20, 10}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    state.Journal = {{99, 20, kBackyard, Date(2004, 1, 1)}};
    ui.shown.clear();
    ui.action_buttons.clear();
    ui.actions = {c.action};
    palm.ImportPalmData(WriteCsv(Standard({Species("Mallard", &seen)})));
    EXPECT_TRUE(Questions().empty());
    ASSERT_EQ(WriteQuestions().size(), 1u);
    EXPECT_NE(WriteQuestions()[0].find("clearing it lets it list just your Palm records"),
              std::string::npos);
    EXPECT_EQ(ui.action_buttons,
              (std::vector<std::vector<std::string>>{
                  {"Write, clearing the Journal", "Write, keeping the Journal", "Cancel"}}));
    std::vector<int> species;
    for (const JournalNodeType& node : state.Journal) species.push_back(node.species);
    EXPECT_EQ(species, c.species);
  }
}

// The region set of an imported sighting is the one hand entry gives, the
// Urals question asked once per place.
TEST_F(PalmImport, RegionSetsAsForHandEntry) {
  struct Case {
    std::string place;
    std::deque<bool> urals;
    std::string nation;
    ContSetType regions;
  };
  const Case cases[] = {
      {"Waikiki", {}, "UH", Bits({kUsStates, kPacific, kOceanic, kAouArea})},
      {"Kona", {}, "US", Bits({kAbaArea, kUsStates, kPacific, kNorthAmerica, kAouArea})},
      {"Nome", {}, "US", Bits({kAbaArea, kUsStates, kNorthAmerica, kAouArea})},
      {"Moscow", {true}, "RS", Bits({kWestPal, kEurasia})},
      {"Moscow", {false}, "RS", Bits({kAsia, kEurasia})},
      {"Toronto", {}, "CA", Bits({kAbaArea, kCanada, kNorthAmerica, kAouArea})},
      {"Miquelon", {}, "PM", Bits({kAbaArea, kNorthAmerica, kAouArea})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.place + (c.urals.empty() ? "" : c.urals.front() ? " west" : " east"));
    const Sight here{"", "", c.place};
    ui.shown.clear();
    state.Journal.clear();
    ui.answers = c.urals;
    ui.actions = {0};
    palm.ImportPalmData(WriteCsv(Standard({Species("Mallard", &here), Species("Gadwall", &here)})));
    const auto all = Records();
    ASSERT_GE(all.size(), 2u) << ui.LastText();
    for (const SightingRecType& record : {all[all.size() - 2], all.back()}) {
      EXPECT_EQ(record.nation, c.nation);
      EXPECT_EQ(record.regions, c.regions);
    }
    // One question for the place, however many rows name it.
    EXPECT_EQ(Questions().size(), c.urals.size()) << ui.shown.front().text;
    EXPECT_EQ(WriteQuestions().size(), 1u);
  }
}

// The records go in blocks: a refused one is named with its message, and
// the others, before and after it in the block, are still written and join
// the Journal in their order.
TEST_F(PalmImport, ARefusedRecordIsNamedAndTheOthersStillGoIn) {
  const Sight seen{"", "", " "};
  const fs::path csv = WriteCsv(
      Standard({Species("Mallard", &seen), Species("Gadwall", &seen), Species("Bald Eagle", &seen),
                Species("Mallard", &seen), Species("Gadwall", &seen)}));
  // Fails the third record's first key (three keys a record).
  struct Refusing : SightingEngineCalls {
    int keys = 0;
    void AddKey(engine::IsamFile f, int key_nr, int32_t ref_nr, const std::string& key) override {
      if (++keys == 7) {
        engine::IsamClearError();
        engine::SetIsamError(10075);
        return;
      }
      SightingEngineCalls::AddKey(f, key_nr, ref_nr, key);
    }
  } refusing;
  sightings.SetEngineCalls(&refusing);
  ui.actions = {0};
  palm.ImportPalmData(csv);
  sightings.SetEngineCalls(nullptr);

  const std::vector<std::string> messages = ui.Texts("mess");
  const std::vector<std::string> refusal = {"Disk full -- can't add record.",
                                            "Add Sighting Failed 1 Bald Eagle"};
  EXPECT_TRUE(std::search(messages.begin(), messages.end(), refusal.begin(), refusal.end()) !=
              messages.end())
      << ui.LastText();
  const auto records = Records();
  ASSERT_EQ(records.size(), 4u);
  ASSERT_EQ(state.Journal.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(state.Journal[i].species, records[i].species);
    if (i > 0) {
      EXPECT_LT(state.Journal[i - 1].record_number, state.Journal[i].record_number);
    }
  }
  EXPECT_EQ(state.Journal[1].species, state.Journal[3].species);  // the two Gadwalls
}

// A long import moves the meter and offers Cancel. Pressed while the rows
// are checked, nothing is asked or written. Pressed while the records go in,
// the ones already written are taken out again, keys and all, and the
// Journal is what it was before the question that cleared it.
TEST_F(PalmImport, ALongImportCanBeCancelledWithNothingWritten) {
  const Sight seen{"", "", " "};
  std::vector<std::string> rows;
  for (int k = 0; k < 1500; ++k) rows.push_back(Species(k % 2 ? "Mallard" : "Gadwall", &seen));
  const fs::path csv = WriteCsv(Standard(rows));
  state.Journal.push_back({99, 20, kBackyard, Date(2004, 1, 1)});
  const std::vector<JournalNodeType> journal = state.Journal;
  auto keys = [this](int key_nr) {
    EXPECT_TRUE(sightings.OpenSF());
    const int32_t used = engine::UsedKeys(sightings.SightFile(), key_nr);
    sightings.CloseSF();
    return used;
  };

  // Cancel at a question of one offer: the first while checking; the second
  // while writing, when two blocks of records (more than a key batch takes)
  // are in the file.
  struct Case {
    const char* when;
    int offer;  // the offer of this import that is cancelled: 1 checking, 2 writing
    int poll;
    std::deque<int> actions;  // the answers to the one question before the writing
  } cases[] = {{"checking", 1, 1, {}}, {"writing", 2, 2, {0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    ui.shown.clear();
    ui.actions = c.actions;
    const int first_offer = ui.cancel_offer_count + 1;
    int percent_at_cancel = -1;
    ui.cancel = [&](int offer, int poll) {
      if (offer != first_offer + c.offer - 1 || poll != c.poll) return false;
      percent_at_cancel = ui.last_percent;
      return true;
    };
    palm.ImportPalmData(csv);
    EXPECT_GT(percent_at_cancel, 0) << "the meter did not move before Cancel";
    EXPECT_EQ(ui.LastText(), "Import cancelled -- no sighting records were written.");
    EXPECT_EQ(WriteQuestions().size(), c.actions.size());
    EXPECT_TRUE(ui.actions.empty());
    EXPECT_TRUE(Records().empty());
    for (int key_nr = 1; key_nr <= 3; ++key_nr) EXPECT_EQ(keys(key_nr), 0) << key_nr;
    ASSERT_EQ(state.Journal.size(), journal.size());
    EXPECT_EQ(state.Journal[0].record_number, journal[0].record_number);
    EXPECT_FALSE(state.PalmImportDone);
    EXPECT_EQ(journal_shown, 0);
    EXPECT_FALSE(ui.BusyShown());
    EXPECT_FALSE(ui.meter_visible);
    ASSERT_FALSE(ui.cancel_offers.empty());
    EXPECT_FALSE(ui.cancel_offers.back());
  }

  // Without a Cancel the same file goes in whole.
  ui.cancel = nullptr;
  ui.actions = {0};
  palm.ImportPalmData(csv);
  EXPECT_EQ(Records().size(), 1500u);
  for (int key_nr = 1; key_nr <= 3; ++key_nr) EXPECT_EQ(keys(key_nr), 1500) << key_nr;
  EXPECT_EQ(state.Journal.size(), 1500u);
}

// The writing is one unit: killed half-way, the import leaves the sighting
// file marked and its record; the next opening undoes it (the indexes then
// rebuilt), and the import run again adds each record once.
TEST_F(PalmImport, AKilledImportIsUndoneAndTheNextImportAddsEachRecordOnce) {
  const Sight seen{"", "", " "};
  std::vector<std::string> rows;
  for (int k = 0; k < 20; ++k) rows.push_back(Species("Mallard", &seen));
  const fs::path csv = WriteCsv(Standard(rows));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Dies after the records are written, half-way through their keys.
    struct Dying : SightingEngineCalls {
      int keys = 0;
      void AddKey(engine::IsamFile f, int key_nr, int32_t ref_nr, const std::string& key) override {
        if (++keys == 25) ::raise(SIGKILL);
        SightingEngineCalls::AddKey(f, key_nr, ref_nr, key);
      }
    } dying;
    sightings.SetEngineCalls(&dying);
    ui.actions = {0};
    palm.ImportPalmData(csv);
    ::_exit(3);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_FALSE(sightings.OpenSF());
  EXPECT_EQ(engine::IsamError, 10010);

  std::string notice;
  ImportResolution outcome = ImportResolution::kNone;
  ASSERT_TRUE(ResolveImportMarker(state.DataDir, notice, &outcome));
  EXPECT_EQ(outcome, ImportResolution::kUndone);
  EXPECT_EQ(notice, "The import of 20 records from the handheld file " + csv.string() +
                        " was cut short.\n\rIt has been undone: none of its records are in the "
                        "sighting file.\n\rTo import them, use Import Palm Data to Quillo in "
                        "Utilities > Palm Operations again.");
  // What the opening does at the request the undoing left.
  ASSERT_TRUE(fs::exists(state.DataDir / "REBUILD.NOW"));
  ASSERT_TRUE(RebuildSightingIndexes(state, ui, sightings));
  EXPECT_TRUE(Records().empty());

  ui.actions = {0};
  palm.ImportPalmData(csv);
  EXPECT_EQ(Records().size(), 20u);
  EXPECT_FALSE(fs::exists(state.DataDir / "IMPORT.RUN"));
}

}  // namespace
}  // namespace quillo
