/*
 * Marks the nodes of the species list for the checklist reports (kinds 3 to 5) and the seen and
 * not-seen reports (6 and 7), makes their titles and prints them. A mark is the kReportMark bit of
 * a node's checklist_bits; species are marked first, then each family heading from the species
 * under it. For kinds 6 and 7, SeenSightingsSource picks a source that hands out sightings in
 * ascending species order, and WalkSeenSpecies filters them by the criteria and matches them
 * against the list in one forward pass. AssembleChecklistReport runs the whole report behind a
 * stoppable busy window, freeing the place list on each way out once it is built.
 */
#include "reports/checklist_report.h"

#include "core/rules/taxon_lists.h"
#include "core/text/text_helpers.h"

namespace quillo {

namespace {
// The first and last month-day of a year, the bounds of the two halves of a season that wraps past
// the year's end.
constexpr int kSeasonStart = 101;
constexpr int kSeasonEnd = 1231;
constexpr size_t kTitleWidth = 120;

bool OnChecklist(const SpeciesNode* node, int cl_bit) {
  return (node->record.checklist_bits >> cl_bit) & 1u;
}
void SetMark(SpeciesNode* node, bool on) {
  if (on)
    node->record.checklist_bits |= kReportMark;
  else
    node->record.checklist_bits &= static_cast<uint16_t>(~kReportMark);
}
bool Marked(const SpeciesNode* node) {
  return (node->record.checklist_bits & kReportMark) != 0;
}
// SetMark that leaves a node unwritten when its mark stands already: a pass
// over a long list then changes only the nodes whose mark changes.
void PutMark(SpeciesNode* node, bool on) {
  if (Marked(node) != on) SetMark(node, on);
}
}  // namespace

// A seasonal date is split into its year index (date / 10000) and month-day remainder. For
// example, a wrapping season from 1101 to 228 over years 5 to 7 takes month-day 1215 but not 115
// in year 5, takes 115 but not 1215 in year 7, and takes both in year 6. When the start and end
// year are one year, either half passes.
bool ReportDateMatches(DateCodeType date, const ReportCritType& c, DateCodeType from,
                       DateCodeType to) {
  if (!c.date_set) return true;
  if (!c.seasonal) return from <= date && date <= to;
  const int y = date / 10000;
  const int md = date - y * 10000;
  if (y < c.start_year_index || y > c.end_year_index) return false;
  if (!c.season_wraps) return c.start_month_day <= md && md <= c.end_month_day;
  const bool late = c.start_month_day <= md && md <= kSeasonEnd;
  const bool early = kSeasonStart <= md && md <= c.end_month_day;
  if (y == c.start_year_index && y == c.end_year_index) return late || early;
  if (y == c.start_year_index) return late;
  if (y == c.end_year_index) return early;
  return late || early;
}

// Every node is marked first. Kind 4 then clears any node, family headings included, that is not
// an ABA species; kind 5 clears species off checklist `cl_bit` but keeps family nodes; other kinds
// keep all.
void MarkChecklistKind(SpeciesNode* head, int kind, int cl_bit) {
  for (SpeciesNode* node = head; node; node = node->next) {
    bool on = true;
    if (kind == 4 && !node->record.aba_species) on = false;
    if (kind == 5 && !node->record.IsFamily() && !OnChecklist(node, cl_bit)) on = false;
    SetMark(node, on);
  }
}

// Each heading is marked exactly when a marked species lies between it and the next heading;
// species before the first heading affect none. Run it only after the species marks are set.
void MarkHeadings(SpeciesNode* head) {
  SpeciesNode* heading = nullptr;
  bool any = false;
  for (SpeciesNode* node = head; node; node = node->next) {
    if (node->record.IsFamily()) {
      if (heading) SetMark(heading, any);
      heading = node;
      any = false;
    } else if (Marked(node)) {
      any = true;
    }
  }
  if (heading) SetMark(heading, any);
}

namespace {

// Where the walk's marks stand after a failure: each species taken before it
// marked (unless off the criteria's checklist), nothing else.
void MarkTakenOnly(SpeciesNode* head, const std::vector<int16_t>& taken, size_t found,
                   const SeenWalkSetup& setup) {
  // `taken` is ascending, so it is walked in step with the list; a node consumes every equal entry
  // below `found`, and anything not matched ends unmarked.
  size_t next = 0;
  for (SpeciesNode* node = head; node; node = node->next) {
    bool on = false;
    for (; next < found && taken[next] == node->record.species_number; ++next)
      on = !setup.criteria.checklist_set || OnChecklist(node, setup.cl_bit);
    SetMark(node, on);
  }
}

}  // namespace

// Collects the species taken from the sightings, then marks the list in one forward pass. On any
// fault the output is reset to the marks and accidentals of the species taken before it, and the
// call answers false.
bool WalkSeenSpecies(SpeciesNode* head, SpeciesOrderedSightings& sightings,
                     const SeenWalkSetup& setup, ChecklistInput& out, std::string& error) {
  const ReportCritType& crit = setup.criteria;
  out = ChecklistInput{};
  out.first = head;
  out.criteria_checklist = crit.checklist_set;
  out.cl_bit = setup.cl_bit;

  // The species taken, in the order the sightings give them. Once one is
  // taken its other sightings are passed over.
  std::vector<int16_t> taken;
  int last_taken = 0;
  SightingRecType record;
  error.clear();
  // Passing the last species taken lets the source skip that species' remaining sightings; 0
  // before the first take skips nothing.
  while (sightings.Next(last_taken, record, error)) {
    // Sources must give species in ascending order. A drop ends the collection, but the pass below
    // still runs on what was taken, and then the error path resets the output.
    if (record.species < last_taken) {
      error = "Sighting record sequence error";
      break;
    }
    // A filtered-out sighting leaves `last_taken` unchanged, so later sightings of the same
    // species are still offered.
    if (!ReportDateMatches(record.date, crit, setup.date_from, setup.date_to) ||
        !RecordMeetsCriteria(record, crit, setup.kind, setup.places))
      continue;
    taken.push_back(record.species);
    last_taken = record.species;
  }

  // One pass over the list. Each species taken is found after the one before
  // it; the marks are set, kind 7 turns them over, each heading is marked when
  // a species under it is, and the counts are taken.
  bool list_fault = !taken.empty() && head && !head->record.IsFamily() &&
                    head->record.species_number > taken.front();
  size_t found = 0;
  SpeciesNode* heading = nullptr;
  bool any = false;
  auto close_heading = [&] {
    if (!heading) return;
    PutMark(heading, any);
    // Subfamily headings are marked like families but not counted in family_count.
    if (any && !IsSubfamilyHeader(heading->record.epithet)) ++out.family_count;
  };
  for (SpeciesNode* node = list_fault ? nullptr : head; node; node = node->next) {
    const bool on_checklist = !crit.checklist_set || OnChecklist(node, setup.cl_bit);
    bool seen = false;
    // Equal entries are all consumed at one node. A family node whose number matches consumes its
    // entries before the family branch below.
    for (; found < taken.size() && taken[found] == node->record.species_number; ++found) {
      seen = true;
      // An accidental is a seen species off the criteria's checklist, kept only when a place is
      // set.
      if (!on_checklist && crit.place_set) out.accidentals.push_back(taken[found]);
    }
    if (node->record.IsFamily()) {
      close_heading();
      heading = node;
      any = false;
      continue;
    }
    bool on = seen && on_checklist;
    // Kind 7 turns the marks over among checklist species. Seen on the checklist gives off, unseen
    // on it gives on, and off the checklist stays off. In the ABA-area run, a node must also be an
    // ABA species to be on.
    if (setup.kind == 7)
      on = !on && on_checklist && (!setup.aba_area_special || node->record.aba_species);
    PutMark(node, on);
    if (on) {
      any = true;
      ++out.report_species;
    }
    // Counts checklist species whether or not they are marked.
    if (on_checklist) ++out.checklist_species;
  }
  close_heading();
  // Entries left over mean a taken number was never met in list order; the first one is named.
  if (found < taken.size() && !list_fault) {
    error = "Error advancing Master pointer (species " + std::to_string(taken[found]) +
            " is not in the checklist)";
  } else if (list_fault) {
    error = "Error advancing Master pointer";
  }
  // This path also covers the sequence error and any source error from the collection phase.
  if (!error.empty()) {
    // Nothing is printed; the marks and the accidentals are those of the
    // species taken before the fault.
    MarkTakenOnly(head, taken, found, setup);
    const std::vector<int16_t> accidentals = std::move(out.accidentals);
    out = ChecklistInput{};
    out.first = head;
    out.criteria_checklist = crit.checklist_set;
    out.cl_bit = setup.cl_bit;
    out.accidentals = accidentals;
    return false;
  }
  // The not-seen report carries no accidentals.
  if (setup.kind == 7) out.accidentals.clear();
  out.accidental_count = static_cast<int>(out.accidentals.size());
  return true;
}

ChecklistTitles ChecklistKindTitles(int kind, int species_count, int na_species_count,
                                    const std::string& cl_name, int cl_species_count) {
  ChecklistTitles t;
  t.line1 = "CHECKLIST";
  if (kind == 3) {
    t.area_title = "World Checklist";
    t.line2 = "World Checklist - " + WithThousands(species_count) + " species";
  } else if (kind == 4) {
    t.area_title = "ABA Area Checklist";
    t.line2 = "ABA Area Checklist - " + WithThousands(na_species_count) + " species";
  } else {
    t.area_title = cl_name;
    t.line2 =
        (cl_name + " Checklist - ").substr(0, 43) + WithThousands(cl_species_count) + " species";
  }
  t.line2 = t.line2.substr(0, kTitleWidth);
  return t;
}

ChecklistTitles SeenTitles(int kind, const ReportCritType& c, const std::string& place_name,
                           const std::string& cl_name, int report_species) {
  ChecklistTitles t;
  t.line1 = kind == 6 ? "SPECIES SEEN" : "SPECIES NOT SEEN";
  if (c.attributes_set) {
    std::string codes;
    // Each attribute code is prefixed by "/"; the joined codes are cut to 18 characters.
    for (int k = 1; k <= c.attribute_count; ++k) codes += "/" + c.attributes.Code(k);
    t.line1 += " ~ " + codes.substr(0, 18);
  }
  if (c.key_word_set) t.line1 += " ~ " + c.key_word;
  t.line2 = c.date_set ? "From " + c.start_text + " to " + c.end_text : "All Dates";
  if (c.date_set && c.seasonal) t.line2 += " Seasonal";
  t.line2 += c.place_set ? " ~ in " + place_name : " ~ All Places";
  if (c.checklist_set) t.line2 += " ~ " + cl_name + " Checklist";
  t.line2 += " ~ " + WithThousands(report_species) + (kind == 6 ? " seen" : " not seen");
  t.line1 = t.line1.substr(0, kTitleWidth);
  t.line2 = t.line2.substr(0, kTitleWidth);
  return t;
}

}  // namespace quillo

#include <algorithm>
#include <array>
#include <optional>

#include "core/files/sighting_file.h"
#include "core/rules/place_helpers.h"
#include "core/rules/place_lists.h"
#include "core/text/text_helpers.h"
#include "core/ui/wait_stages.h"
#include "core/ui/wait_stop.h"
#include "engine/engine_state.h"
#include "engine/isam_errors.h"
#include "reports/report_output.h"
#include "reports/seen_sources.h"

namespace quillo {

namespace {
// The search for the species seen asks whether it was stopped once this many
// records were read, so the asking costs nothing beside the reading.
constexpr int64_t kRecordsBetweenStopChecks = 2048;
}  // namespace

// Walks the species key index from its start, cleared on the first call. Keys equal to
// `skip_species` are passed over without reading their record; every other key's record is read
// and returned. The end of the index answers false with no error; any other engine failure sets
// the fault text.
bool SightingFileSpeciesWalk::Next(int skip_species, SightingRecType& record, std::string& error) {
  engine::IsamFile file = sightings_.SightFile();
  if (!started_) {
    engine::ClearKey(file, kSpeciesKey);
    started_ = true;
  }
  int32_t ref = 0;
  std::string key;
  for (;;) {
    engine::NextKey(file, kSpeciesKey, ref, key);
    if (!engine::IsamOK) {
      if (engine::IsamError != engine::kErrNoNextKey)
        error = SeenIndexFault(sightings_, kSpeciesKey);
      return false;
    }
    int species = -1;
    try {
      // A key that is not a number stays -1 and has its record read.
      species = std::stoi(key);
    } catch (...) {
    }
    if (skip_species != 0 && species == skip_species) continue;
    std::array<uint8_t, kSightingRecSize> bytes{};
    engine::GetRec(file, ref, bytes);
    if (!engine::IsamOK) {
      error = "Unexpected no record - Reports - MasterReport";
      return false;
    }
    record = UnpackSighting(bytes.data());
    return true;
  }
}

namespace {
// std::stoi of a species or date key, read by hand in the usual form (blanks,
// then up to nine digits and nothing after them): most of a walk of keys.
int NumberOfKey(const std::string& key) {
  size_t i = 0;
  while (i < key.size() && key[i] == ' ') ++i;
  const size_t digits = key.size() - i;
  if (digits == 0 || digits > 9) return std::stoi(key);
  int value = 0;
  for (; i < key.size(); ++i) {
    const unsigned d = static_cast<unsigned char>(key[i]) - '0';
    if (d > 9) return std::stoi(key);
    value = value * 10 + static_cast<int>(d);
  }
  return value;
}
// Either code means the index ran out rather than failed.
bool EndOfIndex() {
  return engine::IsamError == engine::kErrNoNextKey ||
         engine::IsamError == engine::kErrNoGreaterKey;
}
}  // namespace

// The first call lists one key per species in a single engine call, and keys are handed out from
// that list while the caller keeps skipping the species just given. When a call wants more of that
// species, the walk moves to the engine index: FindKey on that key, then NextKey or NextDiffKey.
// Only the species is filled from the key, except when the key is not a number.
bool SightingFileSpeciesKeys::Next(int skip_species, SightingRecType& record, std::string& error) {
  engine::IsamFile file = sightings_.SightFile();
  if (!started_) {
    started_ = true;
    listing_ = true;
    engine::DistinctKeys(file, kSpeciesKey, "", [&](std::string_view key, int32_t ref) {
      listed_bytes_.append(key);
      // Each entry holds the end offset of its key in `listed_bytes_` and its record reference.
      // For example, keys "  12" and "  15" pack as "  12  15" with ends 4 and 8, and the second
      // key is bytes 4 to 8.
      listed_.emplace_back(static_cast<uint32_t>(listed_bytes_.size()), ref);
      return true;
    });
    // A listing fault is kept and reported only after every listed key has been handed out.
    if (!engine::IsamOK) list_error_ = SeenIndexFault(sightings_, kSpeciesKey);
  } else if (listing_ && !(skip_species != 0 && skip_species == last_species_)) {
    // The species' other keys are wanted: on through the engine from the
    // first entry of the key handed out last.
    listing_ = false;
    int32_t ref = 0;
    // The NextKey below then yields the entry after this first one.
    engine::FindKey(file, kSpeciesKey, ref, key_);
    if (!engine::IsamOK) {
      error = SeenIndexFault(sightings_, kSpeciesKey);
      return false;
    }
  }
  if (listing_) {
    if (listed_at_ == listed_.size()) {
      error = list_error_;
      return false;
    }
    const uint32_t begin = listed_at_ == 0 ? 0 : listed_[listed_at_ - 1].first;
    key_.assign(listed_bytes_, begin, listed_[listed_at_].first - begin);
    ref_ = listed_[listed_at_].second;
    ++listed_at_;
  } else if (skip_species != 0 && skip_species == last_species_) {
    // The species' other keys cannot add anything: on to the next species.
    engine::NextDiffKey(file, kSpeciesKey, ref_, key_);
  } else {
    engine::NextKey(file, kSpeciesKey, ref_, key_);
  }
  // While listing, the engine status is left over from the listing and is not checked here.
  if (!listing_ && !engine::IsamOK) {
    if (!EndOfIndex()) error = SeenIndexFault(sightings_, kSpeciesKey);
    return false;
  }
  // Only the species is filled. SeenSightingsSource picks this source only when no place,
  // attribute, key word or date is set.
  record = SightingRecType{};
  try {
    record.species = static_cast<int16_t>(NumberOfKey(key_));
  } catch (...) {
    // A key that is not a number: the record tells.
    std::array<uint8_t, kSightingRecSize> bytes{};
    engine::GetRec(file, ref_, bytes);
    if (!engine::IsamOK) {
      error = "Unexpected no record - Reports - MasterReport";
      return false;
    }
    record = UnpackSighting(bytes.data());
  }
  last_species_ = record.species;
  return true;
}

// Walks the date index over from_..to_ and keeps the first in-range sighting of each species met,
// then sorts them by species.
bool SightingFileDateRangeSpecies::Gather(std::string& error) {
  engine::IsamFile file = sightings_.SightFile();
  int32_t ref = 0;
  std::string key;
  // The first key at or after the start: the first one greater than the day before.
  if (from_ > 0) {
    // For example, from_ 500 looks up the key for 499, and the next different key is the first at
    // or after 500. A from_ of 0 starts at the top of the index instead.
    key = RightAligned(from_ - 1, kDateKeyLength);
    engine::NextDiffKey(file, kDateKey, ref, key);
  } else {
    engine::ClearKey(file, kDateKey);
    engine::NextKey(file, kDateKey, ref, key);
  }
  // The first sighting of each species met: its species and date. Another
  // of a species already met is read no further.
  std::vector<bool> met(size_t{1} << 16);
  std::array<uint8_t, kSightingRecSize> bytes{};
  for (; engine::IsamOK; engine::NextKey(file, kDateKey, ref, key)) {
    int key_date = 0;
    try {
      key_date = NumberOfKey(key);
    } catch (...) {
      // A key that is not a number counts as past `to_` and ends the walk.
      key_date = to_ + 1;
    }
    if (key_date > to_) break;
    engine::GetRec(file, ref, bytes);
    if (!engine::IsamOK) {
      error = "Unexpected no record - Reports - MasterReport";
      return false;
    }
    const DateCodeType date = PackedSightingDate(bytes.data());
    // The record's own date decides; a key within range whose record lies outside is passed over.
    if (date < from_ || date > to_) continue;
    const int16_t species = PackedSightingSpecies(bytes.data());
    if (met[static_cast<uint16_t>(species)]) continue;
    met[static_cast<uint16_t>(species)] = true;
    found_.emplace_back(species, date);
  }
  if (!engine::IsamOK && !EndOfIndex()) {
    error = SeenIndexFault(sightings_, kDateKey);
    return false;
  }
  // Pairs sort by species, then date; WalkSeenSpecies needs ascending species.
  std::sort(found_.begin(), found_.end());  // one per species: species order
  return true;
}

bool SightingFileDateRangeSpecies::Next(int skip_species, SightingRecType& record,
                                        std::string& error) {
  // Gathers once. On failure the list is emptied, so this call gives the error and later calls
  // answer false with none.
  if (!gathered_) {
    gathered_ = true;
    if (!Gather(error)) {
      found_.clear();
      at_ = 0;
      return false;
    }
    at_ = 0;
  }
  while (at_ < found_.size() && skip_species != 0 && found_[at_].first == skip_species) ++at_;
  if (at_ >= found_.size()) return false;
  record = SightingRecType{};
  record.species = found_[at_].first;
  record.date = found_[at_].second;
  ++at_;
  return true;
}

std::unique_ptr<SpeciesOrderedSightings> SeenSightingsSource(SightingFile& sightings,
                                                             const SeenWalkSetup& setup) {
  const ReportCritType& c = setup.criteria;
  const bool record_criteria = c.place_set || c.attributes_set || c.key_word_set;
  // The order matters: first no criteria at all; then a plain date range with no record criteria;
  // then any quicker source for record criteria; and only then the full walk of every sighting.
  if (!record_criteria && !c.date_set) return std::make_unique<SightingFileSpeciesKeys>(sightings);
  if (!record_criteria && !c.seasonal)
    return std::make_unique<SightingFileDateRangeSpecies>(sightings, setup.date_from,
                                                          setup.date_to);
  // A null answer falls through to the full walk.
  if (auto quick = RecordCriteriaSeenSource(sightings, setup)) return quick;
  return std::make_unique<SightingFileSpeciesWalk>(sightings);
}

bool AssembleChecklistReport(AppState& state, UiServices& ui, ReportDevices& devices,
                             SightingFile& sightings, const PrintOptType& options,
                             const ChecklistReportSetup& setup, ChecklistTitles* titles_out,
                             ReportState* report_state) {
  const int kind = setup.kind;
  const ReportCritType& crit = setup.criteria;
  ReportInput input;
  ChecklistTitles titles;
  ui.WaitOn(kind >= 3 && kind <= 5 ? wait_stages::kMakeChecklist
            : kind == 7            ? wait_stages::kFindSpeciesNotSeen
                                   : wait_stages::kFindSpeciesSeen);
  if (kind >= 3 && kind <= 5) {
    MarkChecklistKind(state.ListHead, kind, state.CLBit);
    MarkHeadings(state.ListHead);
    titles = ChecklistKindTitles(kind, state.SpeciesCount, state.NASpeciesCount, state.CLName,
                                 state.CLSpeciesCount);
    input.checklist.first = state.ListHead;
    input.checklist.cl_bit = state.CLBit;
  } else {
    if (report_state) report_state->SkipNextActivate = true;
    SeenWalkSetup walk;
    walk.kind = kind;
    walk.criteria = crit;
    walk.date_from = setup.date_from;
    walk.date_to = setup.date_to;
    walk.cl_bit = state.CLBit;
    // The special run applies only to kind 7 with the place "[ABA Area]"; it restricts the
    // not-seen marks to ABA species.
    walk.aba_area_special = kind == 7 && crit.place_set && crit.place_name == "[ABA Area]";
    // A place list is built only for a place without nation or region. It is stored in
    // ColumnListHead so that FreePlaceList can release it on every return below.
    if (crit.place_set && !crit.nation_set && !crit.region_set)
      walk.places =
          crit.zlist ? BuildPlaceList(state, ui) : PlaceListSort(state.Places, state.CurPlace);
    state.ColumnListHead = walk.places;
    if (!sightings.OpenSF()) {
      ui.WaitOff();
      ui.ShowMess("Can't open SF - Reports - Main.");
      FreePlaceList(state);
      return false;
    }
    std::unique_ptr<SpeciesOrderedSightings> source = SeenSightingsSource(sightings, walk);
    std::string error;
    bool empty = true;
    // The search only reads: Cancel (or Esc) on the busy window stops it,
    // asked every so many records.
    std::optional<StoppableWork> work(std::in_place, ui,
                                      kind == 7 ? wait_stages::kFindSpeciesNotSeen
                                                : wait_stages::kFindSpeciesSeen);
    // Wraps the source. Every 2048 calls, including the first, it asks whether the user stopped
    // the search; a stop looks to WalkSeenSpecies like the end of the sightings, and WasStopped
    // then tells the two apart. It also notes whether the source gave anything at all.
    struct Counting : SpeciesOrderedSightings {
      SpeciesOrderedSightings& inner;
      bool& empty;
      StoppableWork& work;
      int64_t read = 0;
      Counting(SpeciesOrderedSightings& s, bool& e, StoppableWork& w)
          : inner(s), empty(e), work(w) {}
      bool Next(int skip, SightingRecType& r, std::string& err) override {
        if (read++ % kRecordsBetweenStopChecks == 0 && work.Stopped()) return false;
        if (!inner.Next(skip, r, err)) return false;
        empty = false;
        return true;
      }
    } counting(*source, empty, *work);
    const bool walked = WalkSeenSpecies(state.ListHead, counting, walk, input.checklist, error);
    if (work->WasStopped()) {
      sightings.CloseSF();
      FreePlaceList(state);
      work.reset();
      ui.WaitOff();
      ui.ShowMess("Report stopped - no report was made.");
      return false;
    }
    work.reset();
    // A range without sightings is not an empty file.
    if (empty && error.empty() && engine::UsedKeys(sightings.SightFile(), kSpeciesKey) > 0)
      empty = false;
    // A failed close is told only when the walk succeeded; otherwise the walk's own error is shown
    // below.
    if (!sightings.CloseSF() && walked) ui.ShowInfo("Can't close SF - Reports - MasterReport");
    FreePlaceList(state);
    // An empty file is told before any walk error.
    if (empty && error.empty()) {
      ui.WaitOff();
      ui.ShowMess("The Sighting File is empty...");
      return false;
    }
    if (!walked) {
      ui.WaitOff();
      ui.ShowMess(error);
      return false;
    }
    if (walk.aba_area_special) ui.ShowInfo("Running special ABA Area Not Seen Report");
    std::string place_name;
    if (crit.place_set) {
      // The current place's name is used when it is found in the place list, else the criteria's;
      // with zlist the criteria's name always wins.
      const int slot = FindPlace(state.Places, state.CurPlace);
      place_name = slot ? state.Places[slot].name : crit.place_name;
      if (crit.zlist) place_name = crit.place_name;
    }
    titles = SeenTitles(kind, crit, place_name, state.CLName, input.checklist.report_species);
  }
  ui.WaitOff();
  if (titles_out) *titles_out = titles;
  if (!PrintReport(state, ui, devices, kind, input, options, 0, titles.line1, titles.line2,
                   report_state)) {
    ui.ShowMess(kind <= 5 ? "Cancelled Columnar Report - CL" : "Cancelled Columnar Report");
    return false;
  }
  return true;
}

}  // namespace quillo
