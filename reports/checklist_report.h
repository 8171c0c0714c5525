#pragma once
// The checklist reports: the World, ABA-area and invoked checklists (kinds
// 3-5) and the species seen and not seen under the report criteria (kinds 6
// and 7). They mark entries of the species list in place (bit 0 of each
// node's checklist bits) and hand the list to the output engine.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/files/print_prefs.h"
#include "core/rules/dates.h"
#include "core/rules/record_criteria.h"
#include "core/rules/taxon_list.h"
#include "reports/page_checklist.h"

namespace quillo {

constexpr uint16_t kReportMark = 0x0001;

// Whether a sighting dated `date` lies in the criteria's range: `from` and
// `to` for a plain range, the season over the years for a seasonal one.
bool ReportDateMatches(DateCodeType date, const ReportCritType& criteria, DateCodeType from,
                       DateCodeType to);

// Kinds 3-5: marks every entry, then clears entries off the ABA area (kind
// 4) or species off the invoked checklist `cl_bit` (kind 5).
void MarkChecklistKind(SpeciesNode* head, int kind, int cl_bit);
// A heading is marked when an entry between it and the next heading is.
void MarkHeadings(SpeciesNode* head);

// Sightings in the order of the species index. Next answers the next record
// whose species differs from `skip_species` (0 skips nothing); false at the
// end, or with `error` set when the file fails.
class SpeciesOrderedSightings {
 public:
  virtual ~SpeciesOrderedSightings() = default;
  virtual bool Next(int skip_species, SightingRecType& record, std::string& error) = 0;
};

// What a kind 6 or 7 walk needs besides the list.
struct SeenWalkSetup {
  int kind = 6;
  ReportCritType criteria;
  DateCodeType date_from = 0;
  DateCodeType date_to = 0;
  std::vector<int16_t> places;    // the place criterion's places
  int cl_bit = 0;                 // the invoked checklist's bit
  bool aba_area_special = false;  // kind 7 in "[ABA Area]"
};

// Marks the species seen under the criteria (kind 7: not seen), the headings,
// and counts. False with `error` set (nothing is to be printed then) when the
// file fails, a species is missing from the list or comes out of order.
bool WalkSeenSpecies(SpeciesNode* head, SpeciesOrderedSightings& sightings,
                     const SeenWalkSetup& setup, ChecklistInput& out, std::string& error);

struct ChecklistTitles {
  std::string line1, line2, area_title;
};
// The titles of kinds 3-5.
ChecklistTitles ChecklistKindTitles(int kind, int species_count, int na_species_count,
                                    const std::string& cl_name, int cl_species_count);
// The titles of kinds 6 and 7; `place_name` is the criteria's place.
ChecklistTitles SeenTitles(int kind, const ReportCritType& criteria, const std::string& place_name,
                           const std::string& cl_name, int report_species);

}  // namespace quillo

namespace quillo {

class SightingFile;
struct ReportDevices;
struct ReportState;
class UiServices;

// The sighting file's species index as a SpeciesOrderedSightings. The file
// is open; keys of a skipped species are passed without reading the record.
class SightingFileSpeciesWalk : public SpeciesOrderedSightings {
 public:
  explicit SightingFileSpeciesWalk(SightingFile& sightings) : sightings_(sightings) {}
  bool Next(int skip_species, SightingRecType& record, std::string& error) override;

 private:
  SightingFile& sightings_;
  bool started_ = false;
};

// With no record criteria, the species index keys alone: each species once,
// its record not read (only the species is filled in). The file is open.
class SightingFileSpeciesKeys : public SpeciesOrderedSightings {
 public:
  explicit SightingFileSpeciesKeys(SightingFile& sightings) : sightings_(sightings) {}
  bool Next(int skip_species, SightingRecType& record, std::string& error) override;

 private:
  SightingFile& sightings_;
  bool started_ = false;
  int last_species_ = 0;
  int32_t ref_ = 0;
  std::string key_;
  // The distinct keys, read in one engine call at the start, as long as the
  // walk passes over each species' other keys; the engine's walk after that.
  bool listing_ = false;
  size_t listed_at_ = 0;
  std::vector<std::pair<uint32_t, int32_t>> listed_;  // key's end in listed_bytes_, RefNr
  std::string listed_bytes_;
  std::string list_error_;  // the engine failed after the keys listed
};

// With only a plain date range, the records of the range found through the
// date index, one record for each species met, handed out in species order;
// only its species and date are filled in (with no record criteria the walk
// reads nothing else). The file is open.
class SightingFileDateRangeSpecies : public SpeciesOrderedSightings {
 public:
  SightingFileDateRangeSpecies(SightingFile& sightings, DateCodeType from, DateCodeType to)
      : sightings_(sightings), from_(from), to_(to) {}
  bool Next(int skip_species, SightingRecType& record, std::string& error) override;

 private:
  bool Gather(std::string& error);
  SightingFile& sightings_;
  DateCodeType from_, to_;
  bool gathered_ = false;
  std::vector<std::pair<int16_t, DateCodeType>> found_;  // species, date; in order once gathered
  size_t at_ = 0;
};

// The quickest source of sightings that gives WalkSeenSpecies the same
// answer as the full walk of the species index for `setup`.
std::unique_ptr<SpeciesOrderedSightings> SeenSightingsSource(SightingFile& sightings,
                                                             const SeenWalkSetup& setup);

// What AssembleChecklistReport reads of the criteria dialog's state.
struct ChecklistReportSetup {
  int kind = 3;
  ReportCritType criteria;
  DateCodeType date_from = 0;
  DateCodeType date_to = 0;
};

// The checklist report of kinds 3-7 on the active list, handed to the output
// engine. Every failure is told inside; false when the report was not made
// or the engine was cancelled.
bool AssembleChecklistReport(AppState& state, UiServices& ui, ReportDevices& devices,
                             SightingFile& sightings, const PrintOptType& options,
                             const ChecklistReportSetup& setup, ChecklistTitles* titles = nullptr,
                             ReportState* report_state = nullptr);

}  // namespace quillo
