#pragma once
// The checklist pages (kinds 3 to 7) in columns, from the marked entries of
// a species list, with accidentals and statistics, and the range-by-nation
// pages (kind 18) from the nation list file.
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/app_state.h"
#include "reports/page_texts.h"

namespace quillo {

// What the checklist report hands over besides the list.
struct ChecklistInput {
  SpeciesNode* first = nullptr;      // entries with bit 0 of checklist_bits print
  std::vector<int16_t> accidentals;  // AccidentalHead
  int checklist_species = 0;         // ChecklistSpeciesCount
  int report_species = 0;            // ReportSpeciesCount
  int accidental_count = 0;          // AccidentalCount
  int family_count = 0;              // ReportFamilyCount
  bool criteria_checklist = false;   // the report criteria select a checklist
  int cl_bit = 0;                    // CLBit
  char endemics_char = '.';
};

// The counters of a checklist run (cleared at its start).
struct ChecklistCounts {
  int seen_in_area = 0, seen_elsewhere = 0, endemic = 0, endemic_seen = 0;
};

// A family name longer than 18 characters in two parts of at most 28: at the
// first blank from position 19 on, else the last blank from the end down to
// position 5, else after character 18.
std::pair<std::string, std::string> SplitFamilyName(const std::string& name);

class ChecklistPages : public PageBody {
 public:
  ChecklistPages(AppState& state, const ReportRun& run, const ChecklistInput& input);
  bool PrintPage(ReportCanvas& canvas) override;
  const ChecklistCounts& Counts() const { return counts_; }
  // The three-character mark of an entry for kinds 3 to 5 (counts it).
  std::string EntryMark(const MasterRecType& entry);

 private:
  void SetUpColumns(ReportCanvas& canvas) const;
  void FamilyStyle(ReportCanvas& canvas) const;
  void LatinStyle(ReportCanvas& canvas) const;
  void PlainStyle(ReportCanvas& canvas) const;
  // False when the entry must go to the next page.
  bool PrintSpecies(ReportCanvas& canvas, const MasterRecType& entry, bool page_rule);
  bool PrintFamily(ReportCanvas& canvas, const MasterRecType& entry);
  bool PrintStatistics(ReportCanvas& canvas);

  AppState& state_;
  const ReportRun& run_;
  ChecklistInput input_;
  ChecklistCounts counts_;
  std::unordered_map<int16_t, const MasterRecType*> names_;
  SpeciesNode* node_;
  size_t accidental_ = 0;
  bool accidental_head_ = false;
  bool stats_printed_ = false;
};

class NationListPages : public PageBody {
 public:
  NationListPages(const ReportRun& run, const std::filesystem::path& file);
  bool PrintPage(ReportCanvas& canvas) override;

 private:
  const ReportRun& run_;
  TextLineReader reader_;
  bool opened_ = false;
};

}  // namespace quillo
