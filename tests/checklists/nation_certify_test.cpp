// The comparison of the master checklist with the range data, against the
// plain search of every name in the other list.
#include "checklists/nation_certify.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include "checklists/windows/match_wm_form.h"
#include "tests/checklists/checklist_fixture.h"
#include "tests/core/reference_fixtures.h"
#include "tests/support/qt_app.h"

namespace quillo {
namespace {

// The reports as the name-by-name search of the other list writes them.
std::pair<std::string, std::string> ReferenceReports(const AppState& state) {
  // dotted pads a name shorter than 37 characters with dots up to 37 and leaves longer names as
  // they are, so the 11-character "Master Only" gets 26 dots before "Genus epithet".
  auto dotted = [](std::string name) {
    if (name.size() < 37) name.append(37 - name.size(), '.');
    return name;
  };
  // A master species with one of these names counts as found even when the range list lacks it;
  // Make adds "Great Auk" to the master list only, and this keeps it out of the master report.
  const char* extinct[] = {"Labrador Duck", "Great Auk", "Passenger Pigeon", "Carolina Parakeet",
                           "Western Reef-Heron"};
  // Each report gets its header only when its first missing name turns up, so a report with no
  // misses is just the blank line and the total, as the first test expects.
  std::string master = "", ranges = "";
  // Family records are skipped before the increment, so the total counts species only: Make(30,
  // false) gives 30 birds plus "Great Auk", which is 31.
  long count = 0;
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next) {
    if (node->record.IsFamily()) continue;
    ++count;
    bool found = false;
    for (const RangeNodeType& range : state.RangeList)
      if (range.english_name == node->record.english_name) found = true;
    for (const char* name : extinct)
      if (node->record.english_name == name) found = true;
    if (found) continue;
    if (master.empty()) master = "Species in Quillo Master Checklist not in Range file\r\n\r\n";
    master += dotted(node->record.english_name) + node->record.genus + " " + node->record.epithet +
              "\r\n";
  }
  master += "\r\nTotal Master records = " + std::to_string(count) + "\r\n";
  count = 0;
  // The range pass is the reverse search: every range entry is counted, and an entry is reported
  // only when no non-family master record has its English name.
  for (const RangeNodeType& range : state.RangeList) {
    ++count;
    bool found = false;
    for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
      if (!node->record.IsFamily() && node->record.english_name == range.english_name) found = true;
    if (found) continue;
    if (ranges.empty()) ranges = "Species in Range File not in Quillo Master Checklist.\r\n\r\n";
    // Range entries are written with their scientific name, while master entries use genus and
    // epithet joined by one space.
    ranges += dotted(range.english_name) + range.scientific_name + "\r\n";
  }
  ranges += "\r\nTotal Range records = " + std::to_string(count) + "\r\n";
  return {master, ranges};
}

// Make adds one family and `species` birds, each with a range entry that holds cell (1,1), plus a
// master-only "Great Auk"; a mismatch adds a master-only species and range-only entries at both
// ends of the range list.
class Certify : public test::ChecklistData {
 protected:
  void Make(int species, bool mismatch) {
    AddFamily("Birds");
    for (int i = 1; i <= species; ++i) {
      const std::string name = "Bird " + std::to_string(i);
      AddSpecies(i, name);
      state.RangeList.push_back(Range(name, {{1, 1}}));
    }
    AddSpecies(species + 1, "Great Auk");
    if (mismatch) {
      AddSpecies(species + 2, "Master Only");
      state.RangeList.push_back(Range("Range Only", {}));
      state.RangeList.insert(state.RangeList.begin(), Range("First Range Only", {}));
    }
    Ready();
  }
  // Reports are read as raw bytes, so the CRLF line ends and the dot padding are compared exactly.
  std::string Report(const char* name) { return test::ReadBytes(state.DataDir / name); }
};

TEST_F(Certify, MatchingListsWriteOnlyTheTotals) {
  Make(30, false);
  // An empty progress callback is passed; the outcome is Matched only when neither report lists a
  // missing name.
  const CertifyOutcome outcome = CertifyNationChecklists(state, ui, {});
  EXPECT_TRUE(outcome.Matched());
  EXPECT_FALSE(state.InMasterMismatch);
  EXPECT_FALSE(state.InRangesMismatch);
  const auto [master, ranges] = ReferenceReports(state);
  EXPECT_EQ(Report("INMASTER.TXT"), master);
  EXPECT_EQ(Report("INMASTER.TXT"), "\r\nTotal Master records = 31\r\n");
  EXPECT_EQ(Report("INRANGES.TXT"), ranges);
}

TEST_F(Certify, MismatchesGoToTheirReportsByteForByte) {
  Make(250, true);
  std::vector<int> gauges;
  // The callback keeps every gauge value and returns true so the run goes on.
  const CertifyOutcome outcome = CertifyNationChecklists(state, ui, [&gauges](int gauge) {
    gauges.push_back(gauge);
    return true;
  });
  EXPECT_FALSE(outcome.Matched());
  EXPECT_TRUE(outcome.master_mismatch && outcome.ranges_mismatch);
  EXPECT_TRUE(state.InMasterMismatch && state.InRangesMismatch);
  const auto [master, ranges] = ReferenceReports(state);
  EXPECT_EQ(Report("INMASTER.TXT"), master);
  EXPECT_EQ(Report("INRANGES.TXT"), ranges);
  EXPECT_NE(master.find("Master Only..........................Genus epithet\r\n"),
            std::string::npos);
  // Every 100 entries: count * 50 div 9785 + 1, then + 51.
  EXPECT_EQ(gauges, (std::vector<int>{1, 2, 51, 52}));
  // A run that ends without a cancel shows no message, even when both lists have mismatches.
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(Certify, CancelInTheRangePassClosesOnlyItsReport) {
  Make(250, true);
  // Gauges below 51 come only from the master pass, so that pass finishes, and the range pass is
  // cancelled at its first gauge of 51.
  const CertifyOutcome outcome =
      CertifyNationChecklists(state, ui, [](int gauge) { return gauge < 51; });
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_FALSE(outcome.Matched());
  EXPECT_EQ(ui.Texts("mess"),
            (std::vector<std::string>{"User terminated - exception files incomplete."}));
  // The master report is whole; the range report stops after 100 entries
  // without its total.
  EXPECT_EQ(Report("INMASTER.TXT"), ReferenceReports(state).first);
  const std::string ranges = Report("INRANGES.TXT");
  EXPECT_EQ(ranges.find("Total"), std::string::npos);
  // "First Range Only" heads the range list, so its line is written before the cancel.
  EXPECT_NE(ranges.find("First Range Only"), std::string::npos);
}

TEST_F(Certify, TheWindowAcceptsOnlyMatchingLists) {
  test::EnsureQtApp();
  Make(30, false);
  {
    // The first window is scoped so that it is gone before the second one is built on the same
    // state.
    TMatchWMForm form(state, ui);
    form.StartBtnClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
  }
  // One range-only entry is enough for the window to reject.
  state.RangeList.push_back(Range("Range Only", {}));
  TMatchWMForm form(state, ui);
  form.StartBtnClick();
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_TRUE(state.InRangesMismatch);
}

TEST_F(Certify, CancelClickedDuringTheMasterPassStopsBoth) {
  test::EnsureQtApp();
  Make(250, true);
  TMatchWMForm form(state, ui);
  // Clicking Cancel in the first progress call stops the run inside the master pass: its report
  // has no total, and the range pass never writes anything.
  form.OnProgress = [&form](int) { form.CancelBtn->click(); };
  form.StartBtnClick();
  EXPECT_TRUE(form.Outcome().cancelled);
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_EQ(Report("INMASTER.TXT").find("Total"), std::string::npos);
  EXPECT_EQ(Report("INRANGES.TXT"), "");
}

}  // namespace
}  // namespace quillo
