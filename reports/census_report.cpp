#include "reports/census_report.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

#include "core/files/sighting_file.h"
#include "core/io/safe_replace.h"
#include "core/rules/place_helpers.h"
#include "core/rules/place_lists.h"
#include "core/text/path_text.h"
#include "core/ui/wait_stages.h"
#include "core/ui/wait_stop.h"
#include "engine/isam.h"
#include "reports/report_output.h"

namespace quillo {

using engine::IsamError;
using engine::IsamOK;

namespace {

constexpr size_t kTitleLength = 120;
// The count asks whether it was stopped once this many records were read,
// so the asking costs nothing beside the reading.
constexpr int64_t kRecordsBetweenStopChecks = 2048;

std::string Cut(std::string text) {
  if (text.size() > kTitleLength) text.resize(kTitleLength);
  return text;
}

// "dd" of a two-digit year, with a leading zero.
std::string TwoDigits(int value) {
  std::string text = std::to_string(((value % 100) + 100) % 100);
  return text.size() < 2 ? "0" + text : text;
}

// A key of the sighting file's indexes as a number (keys are numbers
// written right-aligned); -1 for one that is not.
int KeyNumber(const std::string& key) {
  int value = 0;
  bool digits = false;
  for (char c : key) {
    if (c == ' ' && !digits) continue;
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
    digits = true;
  }
  return digits ? value : -1;
}

int32_t Saturated(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}

// One species of the sighting file, as the walk of the list found it.
struct SpeciesEntry {
  int16_t species = 0;
  // The last family heading the list walk passed on its way to this species
  // (null when it passed none since the species before).
  const SpeciesNode* heading = nullptr;
  bool on_checklist = true;
  bool counted = false;
  std::array<int64_t, 13> counts{};
};

// An index walk of the census that an error stopped before the end.
std::string CensusIndexFault(const SightingFile& sightings, int key_nr) {
  return SightingIndexWalkFault(sightings, key_nr, -1, IsamError) +
         "\n\rThe census would be incomplete and is not shown. " + kRebuildIndexesAdvice;
}

// The species of the file in species-index order: one key per species, the
// rest of its keys jumped over. False with `error` set when the index fails.
bool FileSpecies(engine::IsamFile file, std::vector<int16_t>& species, std::string& error,
                 const SightingFile& sightings) {
  int32_t ref = 0;
  std::string key;
  engine::NextKey(file, kSpeciesKey, ref, key);
  while (IsamOK) {
    const int number = KeyNumber(key);
    if (number >= 0 && number <= std::numeric_limits<int16_t>::max())
      species.push_back(static_cast<int16_t>(number));
    engine::NextDiffKey(file, kSpeciesKey, ref, key);
  }
  if (IsamError != engine::kErrNoNextKey && IsamError != engine::kErrNoGreaterKey) {
    error = CensusIndexFault(sightings, kSpeciesKey);
    return false;
  }
  return true;
}

// The census file is scratch that the output engine reads right after, so
// it is written in place without a flush to disk; a step that fails removes
// what was written, and the message names the file and the cause.
bool WriteDistFile(const std::filesystem::path& file, const std::string& rows,
                   const ReplaceFileCalls* calls, std::string& error) {
  static const ReplaceFileCalls kRealCalls;
  const ReplaceFileCalls& call = calls ? *calls : kRealCalls;
  auto fail = [&](const char* step, int fd) {
    const int cause = errno;
    if (fd >= 0) call.Close(fd);
    std::error_code lost;
    std::filesystem::remove(file, lost);
    error = "Error writing to DistFile: " + std::string(step) + " " + PathText(file) + " failed (" +
            std::strerror(cause) + ").";
    return false;
  };
  // Written over from the start and cut to its new length afterwards: a file
  // emptied at its opening would have the file system force the old contents'
  // replacement out to disk at the close.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return fail("creating", -1);
  for (size_t at = 0; at < rows.size();) {
    const ssize_t n = call.Write(fd, rows.data() + at, rows.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail("writing", fd);
    at += static_cast<size_t>(n);
  }
  if (::ftruncate(fd, static_cast<off_t>(rows.size())) != 0) return fail("writing", fd);
  if (call.Close(fd) != 0) return fail("closing", -1);
  return true;
}

}  // namespace

const SpeciesNodeTable::Entry* SpeciesNodeTable::At(int16_t species) const {
  const size_t slot = static_cast<uint16_t>(species);
  return slot < entries_.size() && entries_[slot].node ? &entries_[slot] : nullptr;
}

void SpeciesNodeTable::Build(const SpeciesList& list) {
  entries_.clear();
  const SpeciesNode* heading = nullptr;
  int heading_position = -1, position = 0;
  int16_t max_before = 0;
  for (SpeciesNode* node = list.head(); node; node = node->next, ++position) {
    if (node->record.IsFamily()) {
      heading = node;
      heading_position = position;
      continue;
    }
    const int16_t species = node->record.species_number;
    const size_t slot = static_cast<uint16_t>(species);
    if (slot >= entries_.size()) entries_.resize(slot + 1);
    if (!entries_[slot].node)
      entries_[slot] = {node, heading, position, heading_position, max_before};
    max_before = std::max(max_before, species);
  }
  list_ = &list;
  version_ = list.version();
  fresh_ = true;
}

const SpeciesNodeTable::Entry* SpeciesNodeTable::Find(const SpeciesList& list, int16_t species) {
  if (list_ != &list || version_ != list.version()) Build(list);
  // A record changed where it stands (a renumbering) is seen by its number.
  auto current = [species](const Entry* e) {
    return e && e->node->record.species_number == species &&
           (!e->heading || e->heading->record.IsFamily());
  };
  const Entry* entry = At(species);
  if (!current(entry) && !fresh_) {
    Build(list);
    entry = At(species);
  }
  return current(entry) ? entry : nullptr;
}

std::array<std::string, 12> CensusColLabels(bool use_numbers) {
  std::array<std::string, 12> labels;
  for (int m = 1; m <= 12; ++m) {
    if (!use_numbers)
      labels[m - 1] = MonthAbbrevs[m - 1];
    else
      labels[m - 1] = m < 10 ? " " + std::to_string(m) + " " : " " + std::to_string(m);
  }
  return labels;
}

int CensusPeriod::Column(DateCodeType date) const {
  if (date < first || date > last) return 0;
  const int month = (date % 10000) / 100;
  switch (kind) {
    case 8:
    case 9:
      return month >= 1 && month <= 12 ? month : 0;
    case 10:
      return date / 10000 - start_year_index + 1;  // 1..10 within first..last
    case 11:
      for (int k = 0; k < day_count; ++k)
        if (days[k].date_code == date) return k + 1;
      return 0;
    default:
      return 0;
  }
}

bool MakeCensusPeriod(int kind, DateCodeType start, int day_count, CensusPeriod& p) {
  p = CensusPeriod{};
  p.kind = kind;
  if (start < 0 || start > kLastDateCode) return false;
  const int year = start / 10000;
  // The years from a year index up to 2029, the last a date code holds.
  const int last_index = kLastDateCode / 10000;
  p.start_year_index = year;
  switch (kind) {
    case 8: {
      // Twelve calendar months from the start month; a month's every day
      // code, so the test is by month as the columns are.
      const int month = (start % 10000) / 100;
      if (month < 1 || month > 12) return false;
      p.start_month = month;
      p.first = year * 10000 + month * 100;
      const int end_year = month == 1 ? year : year + 1;
      const int end_month = month == 1 ? 12 : month - 1;
      p.last = std::min(end_year * 10000 + end_month * 100 + 99, kLastDateCode);
      p.asked = 12;
      p.counted = year < last_index || month == 1 ? 12 : 13 - month;
      return true;
    }
    case 9:
      p.asked = start % 10000;
      if (p.asked < 1 || p.asked > 99) return false;
      p.years = p.counted = std::min(p.asked, last_index - year + 1);
      p.first = year * 10000;
      p.last = std::min((year + p.years - 1) * 10000 + 1231, kLastDateCode);
      return true;
    case 10:
      // The start value is the year index itself.
      if (start > 99) return false;
      p.start_year_index = start;
      p.asked = 10;
      p.counted = std::min(10, last_index - start + 1);
      p.first = start * 10000;
      p.last = std::min((start + 9) * 10000 + 9999, kLastDateCode);
      return true;
    case 11: {
      if (day_count < 1 || day_count > 12) return false;
      const DateRecType from = UnpackDate(start);
      if (from.month < 1 || from.month > 12 || from.day < 1) return false;
      p.day_count = day_count;
      p.start_month = from.month;
      p.days = BuildDaySeries(from, day_count);
      // The series stops at the last day the dates cover.
      int used = 0;
      while (used < day_count && p.days[used].date_code != 0) ++used;
      p.day_count = std::max(used, 1);
      p.asked = day_count;
      p.counted = p.day_count;
      p.first = p.days[0].date_code;
      p.last = p.days[p.day_count - 1].date_code;
      return true;
    }
    default:
      return false;
  }
}

std::string CensusCutMessage(const CensusPeriod& p) {
  if (p.counted >= p.asked) return {};
  const char* unit = p.kind == 8 ? " months" : p.kind == 11 ? " days" : " years";
  return "The census ends on " + UnpackDate(kLastDateCode).date_text +
         ", the last date Quillo can store.\n\rIt counts " + std::to_string(p.counted) +
         " of the " + std::to_string(p.asked) + unit + " asked.";
}

std::string CensusYearText(int year_index) {
  const std::string two = TwoDigits(Year2FromYearsSince1930(year_index));
  return (two[0] >= '3' ? "19" : "20") + two;
}

CensusTitles MakeCensusTitles(const CensusPeriod& p, const ReportCritType& c,
                              const std::string& place_name, const std::string& cl_name) {
  CensusTitles t;
  std::string line = c.incidents ? "Census, Sighting Incidents - " : "Census, Bird Population - ";
  const std::string year = CensusYearText(p.start_year_index);
  switch (p.kind) {
    case 8:
      line += std::to_string(p.counted) + " Months, starting " +
              std::string(MonthNames[p.start_month - 1]) + ", " + year;
      break;
    case 9:
      line += std::to_string(p.years) + " Years, starting January, " + year;
      break;
    case 10:
      line += std::to_string(p.counted) + " Years, starting " + year;
      break;
    case 11:
      line += std::to_string(p.day_count) + " Days, starting " + MonthNames[p.start_month - 1] +
              " " + std::to_string(p.first % 100) + ", " + year;
      break;
  }
  t.line1 = Cut(line);
  line = c.place_set ? place_name : "All Places";
  line += " --";
  line += c.checklist_set ? " " + cl_name + " Checklist selected" : " No Checklist selected";
  if (c.attributes_set)
    for (int k = 1; k <= c.attribute_count; ++k) line += "/" + c.attributes.Code(k);
  if (c.key_word_set) line += " " + c.key_word;
  t.line2 = Cut(line);
  return t;
}

bool BuildDistributionReport(AppState& state, UiServices& ui, ReportDevices& devices,
                             SightingFile& sightings, const PrintOptType& options,
                             const ReportCritType& criteria_in, uint8_t kind,
                             const CensusSetup& setup, ReportState* report_state,
                             CensusResult* result) {
  const ReportCritType criteria = criteria_in;
  CensusResult local_result;
  CensusResult& out = result ? *result : local_result;
  out = CensusResult{};
  const std::filesystem::path dist_file =
      setup.dist_file.empty() ? ReportInputFile(state, kind) : setup.dist_file;

  // Every way out takes the busy window down, clears the activation guard and
  // lets go of the place list; the sighting file is closed where it was opened.
  ui.WaitOn(wait_stages::kCountCensus);
  if (report_state) report_state->SkipNextActivate = true;
  struct Cleanup {
    AppState& state;
    UiServices& ui;
    ReportState* report_state;
    ~Cleanup() {
      if (ui.BusyShown()) ui.WaitOff();
      if (report_state) report_state->SkipNextActivate = false;
      FreePlaceList(state);
    }
  } cleanup{state, ui, report_state};
  // The count only reads: Cancel (or Esc) on the busy window stops it. The
  // offer goes before the busy window does, on every way out.
  StoppableWork work(ui, wait_stages::kCountCensus);
  // A run that ends before its rows are written leaves no census file: an
  // earlier run's rows would otherwise stand as this run's answer.
  struct StaleRows {
    const std::filesystem::path& file;
    const CensusResult& out;
    ~StaleRows() {
      if (out.written) return;
      std::error_code ignored;
      std::filesystem::remove(file, ignored);
    }
  } stale_rows{dist_file, out};

  // The place criterion as a table of place numbers.
  const bool by_place = criteria.place_set && !criteria.nation_set && !criteria.region_set;
  std::vector<bool> in_places;
  if (by_place) {
    state.ColumnListHead = criteria.zlist ? BuildPlaceList(state, ui)
                                          : PlaceListSort(state.Places, criteria.place_number);
    in_places.assign(size_t{1} << 16, false);
    for (int16_t place : state.ColumnListHead) in_places[static_cast<uint16_t>(place)] = true;
  } else {
    state.ColumnListHead.clear();
  }
  ReportCritType record_test = criteria;
  if (by_place) record_test.place_set = false;  // the table answers it

  // A caller that holds the file open keeps it open; one opened here is
  // closed on every way out.
  const bool opened_here = !sightings.IsOpen();
  if (!sightings.OpenSF()) {
    ui.WaitOff();
    ui.ShowMess("Failed to open Sighting File - Dist");
    return true;
  }
  struct Closer {
    SightingFile& file;
    bool close;
    ~Closer() {
      if (close && file.IsOpen()) file.CloseSF();
    }
  } closer{sightings, opened_here};
  const engine::IsamFile file = sightings.SightFile();

  CensusPeriod period;
  if (!MakeCensusPeriod(kind, criteria.start, setup.day_count, period)) {
    ui.WaitOff();
    ui.ShowMess("The census dates of the report criteria are not set - Dist");
    return true;
  }
  std::string place_name = criteria.place_name;
  if (criteria.place_set && !criteria.zlist) {
    const int slot = FindPlace(state.Places, criteria.place_number);
    if (slot) place_name = state.Places[slot].name;
  }
  out.titles = MakeCensusTitles(period, criteria, place_name, state.CLName);

  engine::ClearKey(file, kDateKey);
  if (!IsamOK) {
    ui.WaitOff();
    ui.ShowMess("Failed to index SF - Dist.");
    return true;
  }
  auto no_species = [&ui] {
    ui.WaitOff();
    ui.ShowMess("No records meet Checklist specs - Distr.");
    return false;
  };
  if (engine::UsedKeys(file, kSpeciesKey) <= 0) return no_species();

  const SpeciesList& list = setup.list ? *setup.list : state.WorldList;
  SpeciesNodeTable local_table;
  SpeciesNodeTable& table = setup.table ? *setup.table : local_table;
  table.NewRun();
  uint16_t cl_bit_word = 0;
  if (criteria.checklist_set && state.CLBit >= 0 && state.CLBit < 16)
    cl_bit_word = static_cast<uint16_t>(1u << state.CLBit);
  auto on_checklist = [&](int16_t species) {
    const SpeciesNodeTable::Entry* found = table.Find(list, species);
    return found && (found->node->record.checklist_bits & cl_bit_word) != 0;
  };

  // The walk over the period in date order: each species met gets an entry
  // (by its number, a table that grows), its counts per column.
  std::vector<SpeciesEntry> entries;
  std::vector<int32_t> entry_of;
  const auto labels = CensusColLabels(setup.use_numbers);
  std::array<bool, 13> capacity_told{};
  int32_t ref = 0;
  std::string key = DateKeyText(period.first - 1);
  std::array<uint8_t, kSightingRecSize> bytes{};
  int64_t walked = 0;
  for (engine::NextDiffKey(file, kDateKey, ref, key); IsamOK;
       engine::NextKey(file, kDateKey, ref, key)) {
    if (walked++ % kRecordsBetweenStopChecks == 0 && work.Stopped()) {
      ui.WaitOff();
      ui.ShowMess("Census stopped - no census was made.");
      return true;
    }
    const int key_date = KeyNumber(key);
    if (key_date > period.last) break;
    engine::GetRec(file, ref, bytes);
    if (!IsamOK) {
      ui.WaitOff();
      ui.ShowMess("Failed to read record " + std::to_string(ref) + " of " +
                  sightings.SightFileName() + " - Dist");
      return true;
    }
    const SightingRecType record = UnpackSighting(bytes.data());
    const int column = period.Column(record.date);
    if (column == 0) continue;
    const size_t slot = static_cast<uint16_t>(record.species);
    if (slot >= entry_of.size()) entry_of.resize(slot + 1, -1);
    if (entry_of[slot] < 0) {
      entry_of[slot] = static_cast<int32_t>(entries.size());
      SpeciesEntry entry;
      entry.species = record.species;
      // A species the list lacks is counted, and stops the run below.
      if (criteria.checklist_set)
        entry.on_checklist = !table.Find(list, record.species) || on_checklist(record.species);
      entries.push_back(entry);
    }
    SpeciesEntry& entry = entries[static_cast<size_t>(entry_of[slot])];
    if (!entry.on_checklist) continue;
    if (by_place && !in_places[static_cast<uint16_t>(record.place)]) continue;
    if (!RecordMeetsCriteria(record, record_test, kind, state.ColumnListHead)) continue;
    int64_t& count = entry.counts[static_cast<size_t>(column - 1)];
    count += criteria.incidents ? 1 : record.quantity;
    if (count > kCensusCapacity && !capacity_told[static_cast<size_t>(column)]) {
      capacity_told[static_cast<size_t>(column)] = true;
      ui.ShowInfo("Exceeded month capacity of 99,999 \n- " + labels[column - 1]);
    }
    entry.counted = true;
  }
  if (!IsamOK && IsamError != engine::kErrNoNextKey && IsamError != engine::kErrNoGreaterKey) {
    ui.WaitOff();
    ui.ShowMess(CensusIndexFault(sightings, kDateKey));
    return true;
  }

  // Every species met must stand in the list, in its order; one that does
  // not leaves no census.
  std::sort(entries.begin(), entries.end(),
            [](const SpeciesEntry& a, const SpeciesEntry& b) { return a.species < b.species; });
  // Every species met stands in the list with no larger number before it;
  // the family heading counts when it lies after the species met before.
  bool in_step = true;
  int previous_position = -1;
  for (SpeciesEntry& entry : entries) {
    const SpeciesNodeTable::Entry* found = table.Find(list, entry.species);
    if (!found || found->max_before > entry.species) {
      in_step = false;
      break;
    }
    if (found->heading && found->heading_position > previous_position)
      entry.heading = found->heading;
    previous_position = found->position;
  }
  if (!in_step) {
    ui.WaitOff();
    ui.ShowMess("Index sequence error - Dist");
    return true;
  }
  // With a checklist and none of its species in the period, the whole file
  // is asked whether any of its species is on the checklist at all.
  if (criteria.checklist_set &&
      std::none_of(entries.begin(), entries.end(),
                   [](const SpeciesEntry& e) { return e.on_checklist; })) {
    std::vector<int16_t> numbers;
    std::string error;
    engine::ClearKey(file, kSpeciesKey);
    if (!FileSpecies(file, numbers, error, sightings)) {
      ui.WaitOff();
      ui.ShowMess(error);
      return true;
    }
    if (std::none_of(numbers.begin(), numbers.end(), on_checklist)) return no_species();
  }

  // The rows in list order: a family row before the first counted species
  // after its heading, one row per counted species, the totals last.
  std::string rows;
  CensusInfo& info = out.info;
  std::array<int64_t, 13> totals{};
  const SpeciesNode* family = nullptr;
  auto append = [&rows](const CensusRowType& row) {
    uint8_t row_bytes[kCensusRowSize];
    PackCensusRow(row, row_bytes);
    rows.append(reinterpret_cast<const char*>(row_bytes), kCensusRowSize);
  };
  for (const SpeciesEntry& entry : entries) {
    if (entry.heading) family = entry.heading;
    if (!entry.counted || !entry.on_checklist) continue;
    std::array<int64_t, 13> counts{};
    for (int j = 1; j <= 12; ++j) {
      const int month = kind == 8 ? ((period.start_month - 2 + j) % 12) + 1 : j;
      counts[static_cast<size_t>(j - 1)] = entry.counts[static_cast<size_t>(month - 1)];
      counts[12] += counts[static_cast<size_t>(j - 1)];
    }
    if (family) {
      if (options.family) {
        CensusRowType row;
        row.type = 0;
        row.family = family->record.english_name.substr(0, 36);
        if (options.latin)
          row.latin = (family->record.genus + " " + family->record.epithet).substr(0, 36);
        append(row);
      }
      family = nullptr;
    }
    CensusRowType row;
    row.type = 1;
    row.species = entry.species;
    for (size_t i = 0; i < 13; ++i) {
      row.counts[i] = Saturated(counts[i]);
      totals[i] += counts[i];
    }
    append(row);
    ++info.species_count;
    for (size_t i = 0; i < 12; ++i)
      if (counts[i] > 0) ++info.column_species[i];
  }
  CensusRowType totals_row;
  totals_row.type = 2;
  for (size_t i = 0; i < 13; ++i) totals_row.counts[i] = Saturated(totals[i]);
  append(totals_row);
  out.rows = static_cast<int32_t>(rows.size() / kCensusRowSize);

  std::string write_error;
  if (!WriteDistFile(dist_file, rows, setup.file_calls, write_error)) {
    ui.WaitOff();
    ui.ShowMess(write_error);
    return true;
  }
  out.written = true;

  info.day_count = kind == 11 ? period.day_count : 12;
  info.unused_days = 12 - info.day_count;
  info.dots = setup.dots;
  for (int k = 0; k < period.day_count; ++k) info.days[static_cast<size_t>(k)] = period.days[k].day;
  info.counted_columns = period.Columns();
  info.start_year_index = period.start_year_index;
  info.start_month = period.start_month;
  info.col_labels = labels;

  // The output engine reads the file again; the sighting file is not needed.
  const bool closed = !opened_here || sightings.CloseSF();
  ui.WaitOff();
  if (!closed) ui.ShowMess("Failed to close SF - Distribution end");
  // Months, years or days asked past the last date a sighting can carry are
  // not counted as empty ones: the census stops there, and the user learns
  // why it is short.
  if (const std::string cut = CensusCutMessage(period); !cut.empty()) ui.ShowInfo(cut);
  if (report_state) report_state->SkipNextActivate = false;
  ReportInput input;
  input.file = dist_file;
  input.census = info;
  PrintReport(state, ui, devices, kind, input, options, out.rows, out.titles.line1,
              out.titles.line2, report_state);
  return true;
}

}  // namespace quillo
