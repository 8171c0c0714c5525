#include "exchange/ebird_upload.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "core/files/nation_codes.h"
#include "core/files/sighting_file.h"
#include "core/files/states.h"
#include "core/io/file_lookup.h"
#include "core/io/safe_replace.h"
#include "core/io/staged_writes.h"
#include "core/rules/place_helpers.h"
#include "core/text/cp1252.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"
#include "core/ui/ui_services.h"
#include "core/ui/wait_meter_pass.h"
#include "core/ui/wait_stages.h"
#include "core/ui/wait_stop.h"
#include "core/ui/wait_work.h"
#include "exchange/export_field.h"
#include "exchange/export_file.h"

namespace quillo {
namespace {

using engine::IsamError;
using engine::IsamOK;

bool WholeNumber(const std::string& text, int& value) {
  const std::string trimmed = TrimBlanks(text);
  if (trimmed.empty()) return false;
  auto [end, ec] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
  return ec == std::errc() && end == trimmed.data() + trimmed.size();
}

void AppendField(std::string& line, const std::string& text, bool quoted) {
  const std::string clean = CleanField(text);
  if (quoted || clean.find(',') != std::string::npos) {
    line += '"';
    line += clean;
    line += '"';
  } else {
    line += clean;
  }
}

std::string ChecklistKey(const EBirdStageRecType& r) {
  return r.location + '\x01' + FormatCoordinate(r.latitude) + '\x01' +
         FormatCoordinate(r.longitude) + '\x01' + r.date_text + '\x01' + r.start_time;
}

std::string PlaceName(const AppState& state, int place_number, int& slot) {
  slot = FindPlace(state.Places, place_number);
  return slot ? TrimBlanks(state.Places[static_cast<size_t>(slot)].name) : std::string();
}

bool ReadListedRecord(SightingFile& file, int32_t ref, SightingRecType& record) {
  std::array<uint8_t, kSightingRecSize> bytes{};
  engine::GetRec(file.SightFile(), ref, bytes);
  if (!IsamOK) return false;
  record = UnpackSighting(bytes.data());
  return true;
}

// The coordinates of a staging record from two texts; both 0 unless both
// are numbers in range and neither is 0.
void TakeCoordinates(const std::string& latitude_text, const std::string& longitude_text,
                     EBirdStageRecType& stage) {
  double latitude = 0, longitude = 0;
  if (ParseManualCoordinate(TrimBlanks(latitude_text), 90, latitude) &&
      ParseManualCoordinate(TrimBlanks(longitude_text), 180, longitude)) {
    stage.latitude = latitude;
    stage.longitude = longitude;
  }
}

// The rows' positions ordered by place and date (`before`), then the rows of
// one checklist brought together in the order their first rows come.
// `same(a, b)` tells cheaply that two rows are of one checklist; `key(i)`
// gives a key equal for the rows of one checklist, and is asked only of rows
// that are not of the checklist of the row before them. `groups` gets each
// row's checklist, numbered by its first row.
template <typename Before, typename Same, typename KeyOf>
std::vector<size_t> ChecklistOrder(size_t rows, Before before, Same same, KeyOf key,
                                   std::vector<size_t>& groups) {
  std::vector<size_t> order(rows);
  for (size_t i = 0; i < rows; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), before);
  // Places that share a hot spot make one checklist a date: its rows are
  // kept together so that no file split falls inside it.
  std::map<decltype(key(size_t{0})), size_t> group_of;
  groups.assign(rows, 0);
  for (size_t k = 0; k < rows; ++k) {
    const size_t i = order[k];
    if (k > 0 && same(order[k - 1], i)) {
      groups[i] = groups[order[k - 1]];
      continue;
    }
    groups[i] = group_of.emplace(key(i), group_of.size()).first->second;
  }
  std::stable_sort(order.begin(), order.end(),
                   [&groups](size_t a, size_t b) { return groups[a] < groups[b]; });
  return order;
}

// Earlier versions of Quillo kept the export's staging records in the
// data set after every export, where each backup took them along; nothing
// reads them.
void RemoveEBirdStagingFile(const std::filesystem::path& data_dir) {
  std::error_code ignored;
  if (const auto found = FindFileNoCase(data_dir, kEBirdStagingFile))
    std::filesystem::remove(*found, ignored);
}

}  // namespace

int CountAssociatedPlaces(const AppState& state, const std::vector<int16_t>& places,
                          const std::vector<AssocRecType>& associations) {
  int associated = 0;
  for (int16_t place : places) {
    int slot = 0;
    if (FindAssociation(associations, place, PlaceName(state, place, slot))) ++associated;
  }
  return associated;
}

bool AnalyseEBirdListing(SightingFile& file, UiServices& ui, const std::vector<int32_t>& records,
                         const std::vector<AssocRecType>& associations, const AppState& state,
                         EBirdListingFacts& facts) {
  facts = {};
  if (records.empty()) return true;
  if (!file.OpenSF()) {
    ui.ShowMess("Failed Open SightingFile - eBird - get char");
    return false;
  }
  bool read_all = true;
  for (int32_t ref : records) {
    SightingRecType record;
    if (!ReadListedRecord(file, ref, record)) {
      ui.ShowInfo("Failed Read ISAM eBird export - get char " + std::to_string(IsamError) +
                  "\n\rTerminating export.");
      read_all = false;
      break;
    }
    if (record.link != 0) continue;
    ++facts.live_records;
    facts.largest_quantity = std::max<int>(facts.largest_quantity, record.quantity);
    if (record.quantity >= 2) ++facts.multiples;
    if (facts.places.size() <= 50 &&
        std::find(facts.places.begin(), facts.places.end(), record.place) == facts.places.end()) {
      facts.places.push_back(record.place);
    }
    if (facts.dates.size() <= 50 &&
        std::find(facts.dates.begin(), facts.dates.end(), record.date) == facts.dates.end()) {
      facts.dates.push_back(record.date);
    }
  }
  facts.associated_places = CountAssociatedPlaces(state, facts.places, associations);
  if (!file.CloseSF()) {
    ui.ShowMess("Failed Close SightingFile - eBird - get char");
    return false;
  }
  return read_all;
}

int ChooseProtocol(const EBirdOuting& outing) {
  if (outing.place_number == 0) return 0;
  if (outing.start_time.empty() || outing.duration == 0) return 1;
  if (outing.distance == 0 && outing.area == 0) return 2;
  if (outing.area != 0) return 4;
  return 3;
}

const char* EBirdProtocolName(int protocol) {
  switch (protocol) {
    case 2:
      return "Stationary";
    case 3:
      return "Traveling";
    case 4:
      return "Area";
    default:
      return "Incidental";
  }
}

bool FormatStartTime(const std::string& hour_text, const std::string& minute_text,
                     std::string& start_time) {
  start_time.clear();
  int hour = 0, minute = 0;
  if (!WholeNumber(hour_text, hour) || hour < 0 || hour > 23) return false;
  if (!WholeNumber(minute_text, minute) || minute < 0 || minute > 59) return false;
  // Midnight is what the edits hold when nobody gave a time.
  if (hour == 0 && minute == 0) return true;
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
  start_time = text;
  return true;
}

std::string FormatUsDate(DateCodeType code) {
  if (code <= 0) return {};
  const int year = kFirstYear + code / 10000;
  const int month = code / 100 % 100;
  const int day = code % 100;
  if (year > kLastYear || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(month, year % 100)) {
    return {};
  }
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", month, day, year);
  return text;
}

bool ParseEBirdMeasure(const std::string& text, double& value) {
  const std::string trimmed = TrimBlanks(text);
  size_t digits = 0, dots = 0;
  for (char c : trimmed) {
    if (c == '.')
      ++dots;
    else if (c >= '0' && c <= '9')
      ++digits;
    else
      return false;
  }
  if (digits == 0 || dots > 1) return false;
  value = std::strtod(trimmed.c_str(), nullptr);
  if (value == 0) return true;
  return value >= 0.01 && value <= 9999;
}

std::string FormatEBirdMeasure(double value) {
  if (!(value > 0)) return {};
  for (int decimals = 2; decimals >= 0; --decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string s = text;
    if (s.find('.') != std::string::npos) {
      while (s.back() == '0') s.pop_back();
      if (s.back() == '.') s.pop_back();
    }
    if (s.size() <= 4) return s == "0" ? "0.01" : s;
  }
  return "9999";  // beyond what the edits take
}

std::string FormatCoordinate(double value) {
  if (value == 0 || !std::isfinite(value)) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", value);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  if (s == "-0" || s == "0") return {};  // too near 0 to be a place
  return s;
}

std::string UploadStateCode(const std::string& state, const std::string& nation) {
  if (nation == "UH") return "HI";
  if (state.empty() || state == ".." || StateCodeIndex(state) == 0) return {};
  if (state == "PQ") return "QC";
  if (state == "NF") return "NL";
  return state;
}

std::string EBirdSortKey(const EBirdStageRecType& record) {
  char key[24];
  std::snprintf(key, sizeof key, "%04d%06d", static_cast<int>(record.place_number),
                static_cast<int>(record.date));
  return key;
}

namespace {

// SortEBirdStaging's order as positions into `records`, which stay where
// they are; the rows of a checklist are made to agree.
std::vector<size_t> OrderEBirdStaging(std::vector<EBirdStageRecType>& records) {
  // The records are large: their order is worked out on positions. First the
  // order of EBirdSortKey, compared as the numbers it pads.
  auto before = [&records](size_t a, size_t b) {
    return std::pair(records[a].place_number, records[a].date) <
           std::pair(records[b].place_number, records[b].date);
  };
  // A row that names the checklist exactly as another is of its checklist.
  auto same = [&records](size_t a, size_t b) {
    const EBirdStageRecType &x = records[a], &y = records[b];
    return x.location == y.location && x.latitude == y.latitude && x.longitude == y.longitude &&
           x.date_text == y.date_text && x.start_time == y.start_time;
  };
  auto key = [&records](size_t i) { return ChecklistKey(records[i]); };
  std::vector<size_t> groups;
  std::vector<size_t> order = ChecklistOrder(records.size(), before, same, key, groups);
  // eBird takes a checklist's state, country and effort from its rows, which
  // must say the same.
  for (size_t first = 0; first < order.size();) {
    size_t end = first + 1;
    while (end < order.size() && groups[order[end]] == groups[order[first]]) ++end;
    const EBirdStageRecType& lead = records[order[first]];
    for (size_t k = first + 1; k < end; ++k) {
      EBirdStageRecType& row = records[order[k]];
      row.state = lead.state;
      row.nation = lead.nation;
      row.protocol = lead.protocol;
      row.observers = lead.observers;
      row.duration = lead.duration;
      row.all_species = lead.all_species;
      row.distance = lead.distance;
      row.area = lead.area;
    }
    first = end;
  }
  return order;
}

}  // namespace

void SortEBirdStaging(std::vector<EBirdStageRecType>& records) {
  const std::vector<size_t> order = OrderEBirdStaging(records);
  std::vector<EBirdStageRecType> sorted;
  sorted.reserve(records.size());
  for (size_t i : order) sorted.push_back(std::move(records[i]));
  records = std::move(sorted);
}

std::string FormatEBirdLine(const EBirdStageRecType& r) {
  std::string line;
  line.reserve(200);
  auto field = [&line](const std::string& text, bool quoted = false) {
    AppendField(line, text, quoted);
    line += ',';
  };
  field(r.english_name);
  field(r.genus);
  field(r.epithet);
  field(r.count > 0 ? std::to_string(r.count) : std::string("X"));
  field(r.comment, true);
  field(r.location, true);
  // Both coordinates or neither.
  std::string latitude = FormatCoordinate(r.latitude);
  std::string longitude = FormatCoordinate(r.longitude);
  if (latitude.empty() || longitude.empty()) latitude.clear(), longitude.clear();
  field(latitude);
  field(longitude);
  field(r.date_text);
  field(r.start_time);
  field(r.state);
  field(r.nation);
  field(r.protocol);
  field(r.observers);
  field(r.duration);
  field(std::string(1, r.all_species == 'Y' ? 'Y' : 'N'));
  field(r.distance);
  field(r.area);
  // The checklist comment: always empty, and nothing follows it.
  return line;
}

std::string Cp1252ToUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (unsigned char byte : text) {
    if (byte < 0x80) {
      out += static_cast<char>(byte);
      continue;
    }
    const char32_t code = Cp1252ToUnicode(byte);
    if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

std::vector<std::filesystem::path> EBirdPartNames(const std::filesystem::path& file, size_t count) {
  std::vector<std::filesystem::path> names;
  for (size_t i = 0; i < count; ++i) {
    if (i == 0) {
      names.push_back(file);
    } else {
      auto name = file;
      name.replace_filename(file.stem().string() + "-" + std::to_string(i + 1) +
                            file.extension().string());
      names.push_back(name);
    }
  }
  return names;
}

namespace {

// One staging record as the export holds it until the files are written:
// what differs from record to record. What it takes from its species and
// its place, and the outing's fields, are kept once in the EBirdStager.
struct StagedRow {
  std::string comment;
  int32_t count = 0;
  DateCodeType date = 0;
  int32_t species = 0;  // in EBirdStager's species
  int32_t place = 0;    // in EBirdStager's places
  int32_t codes = 0;    // the state and nation fields, in EBirdStager's codes
  int16_t place_number = 0;
};

// Makes the staging records of live sightings, and each one whole again as
// its files are written.
class EBirdStager {
 public:
  EBirdStager(const AppState& state, const std::vector<AssocRecType>& associations,
              const EBirdExportOptions& options)
      : state_(state), associations_(associations), options_(options) {
    const EBirdOuting& outing = options.outing;
    const int protocol = options.raw || !options.effort_allowed ? 1 : ChooseProtocol(outing);
    // What every record of the export says alike.
    common_.protocol = EBirdProtocolName(protocol);
    if (protocol >= 2) {
      common_.start_time = outing.start_time;
      common_.duration = std::to_string(std::clamp(outing.duration, 1, 1440));
      if (protocol == 3) common_.distance = FormatEBirdMeasure(outing.distance);
      if (protocol == 4) common_.area = FormatEBirdMeasure(outing.area);
    }
    if (!options.raw) common_.observers = std::to_string(std::clamp(outing.party, 1, 99));
    common_.all_species = outing.all_species ? 'Y' : 'N';
  }

  // False when the sighting cannot go to eBird (no species name, no real
  // date).
  bool Build(const SightingRecType& record, StagedRow& row) {
    row.species = SpeciesOf(record.species);
    if (species_[static_cast<size_t>(row.species)].english_name.empty()) return false;
    auto [date, fresh] = date_texts_.try_emplace(record.date);
    if (fresh) date->second = FormatUsDate(record.date);
    if (date->second.empty()) return false;
    row.place = PlaceOf(record.place);
    row.codes = CodesOf(row.place, record.nation);
    // Without true counts a 1 only says the species was there.
    row.count = !options_.outing.true_counts && record.quantity == 1 ? 0 : record.quantity;
    row.comment = record.comment;
    row.date = record.date;
    row.place_number = record.place;
    return true;
  }

  // The rows' order and checklists, as SortEBirdStaging orders staging
  // records: a checklist is one place's hot spot or name and coordinates on
  // one date (the start time is the outing's, the same for every row).
  std::vector<size_t> Order(const std::vector<StagedRow>& rows, std::vector<size_t>& groups) const {
    auto before = [&rows](size_t a, size_t b) {
      return std::pair(rows[a].place_number, rows[a].date) <
             std::pair(rows[b].place_number, rows[b].date);
    };
    auto same = [this, &rows](size_t a, size_t b) { return SameChecklist(rows[a], rows[b]); };
    auto key = [this, &rows](size_t i) {
      return std::pair(places_[static_cast<size_t>(rows[i].place)].site, rows[i].date);
    };
    return ChecklistOrder(rows.size(), before, same, key, groups);
  }
  bool SameChecklist(const StagedRow& a, const StagedRow& b) const {
    return a.date == b.date &&
           places_[static_cast<size_t>(a.place)].site == places_[static_cast<size_t>(b.place)].site;
  }

  // The staging record of `row`, in `stage` (kept from row to row, so its
  // strings keep their room). `lead` is the first row of its checklist,
  // whose state and nation the checklist's rows take.
  void Fill(const StagedRow& row, const StagedRow& lead, EBirdStageRecType& stage) const {
    const Species& species = species_[static_cast<size_t>(row.species)];
    const Place& place = places_[static_cast<size_t>(row.place)];
    const auto& [state_code, nation] = codes_[static_cast<size_t>(lead.codes)];
    stage.english_name = species.english_name;
    stage.genus = species.genus;
    stage.epithet = species.epithet;
    stage.count = row.count;
    stage.comment = row.comment;
    stage.place_number = row.place_number;
    stage.location = place.location;
    stage.latitude = place.latitude;
    stage.longitude = place.longitude;
    stage.date = row.date;
    stage.date_text = date_texts_.at(row.date);
    stage.start_time = common_.start_time;
    stage.state = state_code;
    stage.nation = nation;
    stage.protocol = common_.protocol;
    stage.observers = common_.observers;
    stage.duration = common_.duration;
    stage.all_species = common_.all_species;
    stage.distance = common_.distance;
    stage.area = common_.area;
    stage.checklist_comment.clear();
  }

 private:
  struct Species {
    std::string english_name, genus, epithet;  // an empty name: not for eBird
  };
  struct Place {
    std::string location, state;
    double latitude = 0, longitude = 0;
    int32_t site = 0;  // places with the same location and coordinates share one
  };

  int32_t SpeciesOf(int16_t number) {
    auto [it, fresh] = species_of_.try_emplace(number, static_cast<int32_t>(species_.size()));
    if (!fresh) return it->second;
    Species& species = species_.emplace_back();
    auto node = state_.MasterIndex.find(number);
    if (node != state_.MasterIndex.end() && node->second) {
      const MasterRecType& master = node->second->record;
      species.english_name = TrimBlanks(master.english_name);
      species.genus = TrimBlanks(master.genus);
      species.epithet = TrimBlanks(master.epithet);
    }
    return it->second;
  }

  int32_t PlaceOf(int16_t number) {
    auto [it, fresh] = place_of_.try_emplace(number, static_cast<int32_t>(places_.size()));
    if (!fresh) return it->second;
    Place& place = places_.emplace_back();
    int slot = 0;
    const std::string place_name = PlaceName(state_, number, slot);
    place.location = place_name.empty() ? "Place " + std::to_string(number) : place_name;
    place.state = StateAbbrev(state_, slot);
    if (!options_.raw) {
      EBirdStageRecType coordinates;
      if (const AssocRecType* assoc = FindAssociation(associations_, number, place_name)) {
        TakeCoordinates(assoc->latitude_text, assoc->longitude_text, coordinates);
        if (place.state == ".." || place.state.empty()) place.state = assoc->state;
        if (!TrimBlanks(assoc->hot_spot_name).empty())
          place.location = TrimBlanks(assoc->hot_spot_name);
      } else if (options_.effort_allowed) {
        // Typed coordinates belong to the one place of the listing.
        TakeCoordinates(options_.outing.latitude_text, options_.outing.longitude_text, coordinates);
      }
      place.latitude = coordinates.latitude;
      place.longitude = coordinates.longitude;
    }
    // A checklist is told by the texts its rows carry, the coordinates as
    // written.
    const std::string site = place.location + '\x01' + FormatCoordinate(place.latitude) + '\x01' +
                             FormatCoordinate(place.longitude);
    place.site = sites_.emplace(site, static_cast<int32_t>(sites_.size())).first->second;
    return it->second;
  }

  int32_t CodesOf(int32_t place, const std::string& nation) {
    auto [it, fresh] = codes_of_.try_emplace({place, nation}, static_cast<int32_t>(codes_.size()));
    if (fresh)
      codes_.emplace_back(UploadStateCode(places_[static_cast<size_t>(place)].state, nation),
                          UploadCountryCode(nation));
    return it->second;
  }

  const AppState& state_;
  const std::vector<AssocRecType>& associations_;
  const EBirdExportOptions& options_;
  EBirdStageRecType common_;
  std::vector<Species> species_;
  std::unordered_map<int16_t, int32_t> species_of_;
  std::vector<Place> places_;
  std::unordered_map<int16_t, int32_t> place_of_;
  std::map<std::string, int32_t> sites_;
  std::vector<std::pair<std::string, std::string>> codes_;  // state, nation
  std::map<std::pair<int32_t, std::string>, int32_t> codes_of_;
  std::unordered_map<DateCodeType, std::string> date_texts_;
};

// The export's one meter, stage by stage, each weighed by what it took at
// 100,000 records (release build): reading 55 ms, the order 10 ms, the
// upload files 230 ms, the check listing 80 ms.
std::vector<WaitWorkStage> EBirdExportStages() {
  return {{wait_stages::kEBirdReadListing, 5},
          {wait_stages::kEBirdSort, 1},
          {wait_stages::kEBirdWriteUpload, 20},
          {wait_stages::kEBirdWriteCheckListing, 7}};
}

}  // namespace

bool ExportEBird(AppState& state, UiServices& ui, SightingFile& file,
                 const std::vector<int32_t>& records, const std::vector<AssocRecType>& associations,
                 const EBirdExportOptions& options, EBirdExportResult& result) {
  result = {};
  RemoveEBirdStagingFile(state.DataDir);
  if (records.empty()) {
    ui.ShowInfo("Entered eBird Export with no listing to export.");
    return false;
  }
  if (!file.OpenSF()) {
    ui.ShowMess("Failed Open SightingFile - eBird");
    return false;
  }
  // The busy window stays up for the whole export, with Cancel, and one
  // meter goes once over all of it: the listed records read, put in order,
  // written as upload lines and as the check listing, each pass named on
  // the busy window with its count.
  std::optional<StoppableWork> work(std::in_place, ui, wait_stages::kEBirdReadListing);
  std::optional<WaitWork> stages(std::in_place, ui, EBirdExportStages());
  std::optional<WaitMeterPass> meter;  // the pass under way
  // The export's record, once it is made.
  StagedWrite* live_record = nullptr;
  // The work ends before its last message, which then stands alone; its
  // record with it, so that a stop with that message up is not told again
  // at the next start as a cut work.
  auto end_work = [&] {
    meter.reset();
    stages.reset();
    work.reset();
    if (!live_record) return;
    live_record->End();
    const std::string removed = RemovedStagingText(live_record->Removed());
    live_record = nullptr;
    if (!removed.empty()) ui.ShowInfo(removed);
  };
  auto stopped_here = [&] {
    end_work();
    result.stopped = true;
    ui.ShowMess("eBird Export stopped - no file was written.");
    return false;
  };
  EBirdStager stager(state, associations, options);
  std::vector<StagedRow> rows;
  rows.reserve(records.size());
  int read_error = 0;
  bool stopped = false;
  {
    meter.emplace(ui, static_cast<int64_t>(records.size()), wait_stages::kEBirdReadListing,
                  "record", "records");
    int64_t done = 0;
    StagedRow row;
    for (int32_t ref : records) {
      if (meter->Step(done) && work->Stopped()) {
        stopped = true;
        break;
      }
      SightingRecType record;
      if (!ReadListedRecord(file, ref, record)) {
        read_error = IsamError;
        break;
      }
      ++done;
      if (record.link != 0) continue;
      if (stager.Build(record, row))
        rows.push_back(std::move(row));
      else
        ++result.left_out;
    }
    if (!stopped && read_error == 0) stopped = meter->Step(done) && work->Stopped();
    meter.reset();
  }
  if (stopped) {
    file.CloseSF();
    return stopped_here();
  }
  if (read_error != 0) {
    end_work();
    file.CloseSF();
    ui.ShowInfo("Failed Read ISAM eBird export " + std::to_string(read_error) +
                "\n\rTerminating export.");
    return false;
  }
  if (!file.CloseSF()) {
    end_work();
    ui.ShowMess("Failed Close SightingFile - eBird");
    return false;
  }
  ui.WaitStage(wait_stages::kEBirdSort);
  std::vector<size_t> groups;
  const std::vector<size_t> order = stager.Order(rows, groups);
  // The first row of each row's checklist.
  std::vector<size_t> leads(order.size());
  for (size_t k = 0; k < order.size(); ++k)
    leads[k] = k > 0 && groups[order[k]] == groups[order[k - 1]] ? leads[k - 1] : order[k];
  // The order takes a moment at a million records, with no meter of its own.
  if (work->Stopped()) return stopped_here();

  // Two passes over the rows: the upload lines, then their check listing.
  // The upload files wait whole under names of their own until every file
  // is written; a stop then leaves none of them, and the files of an
  // earlier export under those names stay as they were.
  int64_t rows_done = 0;
  auto pass = [&](const char* stage) {
    meter.reset();
    meter.emplace(ui, static_cast<int64_t>(rows.size()), stage, "record", "records");
    rows_done = 0;
  };
  auto step = [&] { return !(meter->Step(rows_done++) && work->Stopped()); };
  EBirdStageRecType stage;
  // Each file is recorded before its waiting name is made, so the next start
  // removes what a kill left of this export.
  StagedWrite record(state.ProgDir, StagedWork::kEBirdExport, StagingProgram::kQuillo,
                     options.file);
  live_record = &record;
  std::vector<std::filesystem::path> waiting;  // the upload files written, in order
  auto waiting_name = [&record](const std::filesystem::path& name) {
    return record.StagingFor(name, StagingPart::kWaiting);
  };
  // Puts the upload files written so far in place: at the end, and after a
  // failure, whose message names what was written before it.
  auto put_in_place = [&] {
    for (const std::filesystem::path& name : waiting) {
      std::error_code code;
      std::filesystem::rename(waiting_name(name), name, code);
      if (!code) result.files.push_back(name);
    }
    if (!waiting.empty()) SyncFolder(waiting.front().parent_path());
    waiting.clear();
  };
  auto drop_waiting = [&] {
    std::error_code ignored;
    for (const std::filesystem::path& name : waiting)
      std::filesystem::remove(waiting_name(name), ignored);
    waiting.clear();
  };

  // The lines, cut into files at checklist boundaries; each file is written
  // once it is whole.
  std::string part, checklist;
  auto write_part = [&] {
    const std::filesystem::path name = EBirdPartNames(options.file, waiting.size() + 1).back();
    ReplaceOptions replace;
    replace.keep_backup = false;  // the user chose to write over the file
    replace.temporary = record.StagingFor(name);
    record.Add(name);
    for (;;) {
      std::string why;
      if (ReplaceFileSafely(waiting_name(name), part, &why, replace)) break;
      FailureTelling told(&record);
      if (!ui.AskRetry(why + "\n\rError writing to eBird export file. Re-try? (Y/N) ")) {
        put_in_place();
        end_work();
        ui.ShowInfo("Invalid CSV File name, CSV file already open, or missing media");
        return false;
      }
    }
    waiting.push_back(name);
    part.clear();
    return true;
  };
  auto close_checklist = [&] {
    if (checklist.empty()) return true;
    if (!part.empty() && part.size() + checklist.size() > options.file_limit && !write_part())
      return false;
    part += checklist;
    checklist.clear();
    return true;
  };
  pass(wait_stages::kEBirdWriteUpload);
  for (size_t k = 0; k < order.size(); ++k) {
    if (!step()) {
      drop_waiting();
      return stopped_here();
    }
    const StagedRow& row = rows[order[k]];
    if ((k == 0 || !stager.SameChecklist(rows[order[k - 1]], row)) && !close_checklist())
      return false;
    stager.Fill(row, rows[leads[k]], stage);
    std::string line = Cp1252ToUtf8(FormatEBirdLine(stage));
    line += "\r\n";
    // A checklist too long for a file of its own is cut where it must be.
    if (checklist.size() + line.size() > options.file_limit && !close_checklist()) return false;
    checklist += line;
    ++result.written;
    if (stage.nation.empty()) ++result.without_country;
  }
  if (!close_checklist()) return false;
  if ((!part.empty() || waiting.empty()) && !write_part()) return false;
  if (!step()) {
    drop_waiting();
    return stopped_here();
  }

  auto listing = [&](const ByteSink& sink) {
    BlockWriter out(sink);
    pass(wait_stages::kEBirdWriteCheckListing);
    for (size_t k = 0; k < order.size(); ++k) {
      if (!step()) return false;
      stager.Fill(rows[order[k]], rows[leads[k]], stage);
      std::string& line = out.Text();
      const size_t location = std::min<size_t>(stage.location.size(), 30);
      line.append(stage.location, 0, location).append(30 - location, ' ');
      line.append(1, ' ').append(stage.date_text).append(1, ' ').append(stage.state);
      line.append(1, ' ').append(stage.nation).append(1, ' ');
      line.append(stage.count > 0 ? std::to_string(stage.count) : "X").append(1, ' ');
      line.append(stage.english_name).append("\r\n");
      out.Full();
    }
    return step();
  };
  // The check listing of this export is in place only when its upload files
  // are: a stop while it is written leaves the last export's.
  ReplaceOptions work_file;
  work_file.keep_backup = false;  // rewritten by every export
  std::string error;
  const std::filesystem::path listing_file = state.DataDir / kEBirdCheckListing;
  const std::filesystem::path listing_waiting = waiting_name(listing_file);
  work_file.temporary = record.StagingFor(listing_file);
  record.Add(listing_file);
  if (!ReplaceFileSafely(listing_waiting, listing, &error, work_file)) {
    std::error_code ignored;
    std::filesystem::remove(listing_waiting, ignored);
    drop_waiting();
    if (work->WasStopped()) return stopped_here();
    end_work();
    ui.ShowMess(error);
    return false;
  }
  std::error_code moved;
  std::filesystem::rename(listing_waiting, listing_file, moved);
  put_in_place();
  stages->Finish();
  end_work();
  if (moved) {
    ui.ShowMess("Cannot replace " + PathText(listing_file) + ": " + moved.message());
    return false;
  }
  return true;
}

std::string EBirdExportMessage(const EBirdExportResult& result) {
  std::string text;
  if (result.files.size() <= kEBirdFilesNamedWhole) {
    text = "eBird Export complete - file at:";
    for (const auto& file : result.files) text += "\n\r" + PathText(file);
  } else {
    // One line a file would run past the screen's edge: the folder once,
    // and the names, which count up from the first, by the first and last.
    const auto& first = result.files.front();
    text = "eBird Export complete - " + WithThousands(static_cast<long>(result.files.size())) +
           " files at:\n\r" + PathText(first.parent_path()) + "\n\r" + PathText(first.filename()) +
           ", " + PathText(result.files[1].filename()) + " ... " +
           PathText(result.files.back().filename());
  }
  text += "\n\r" + WithThousands(static_cast<long>(result.written)) + " records written.";
  if (result.without_country > 0) {
    text += "\n\r" + WithThousands(static_cast<long>(result.without_country)) +
            " records have no nation that eBird knows: their Country is empty.";
  }
  if (result.left_out > 0) {
    text += "\n\r" + WithThousands(static_cast<long>(result.left_out)) +
            " records without a species name or a real date were left out.";
  }
  return text;
}

}  // namespace quillo
