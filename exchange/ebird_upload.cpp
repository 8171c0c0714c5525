#include "exchange/ebird_upload.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>

#include "core/files/nation_codes.h"
#include "core/files/sighting_file.h"
#include "core/files/states.h"
#include "core/io/safe_replace.h"
#include "core/rules/place_helpers.h"
#include "core/text/bytes.h"
#include "core/text/cp1252.h"
#include "core/text/text_helpers.h"
#include "core/ui/ui_services.h"
#include "core/ui/wait_meter_pass.h"
#include "exchange/export_field.h"

namespace quillo {
namespace {

using engine::IsamError;
using engine::IsamOK;

double GetF64(const uint8_t* p) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void PutF64(uint8_t* p, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(bits >> (8 * i));
}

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

// Whether two rows have one ChecklistKey, without making the keys.
bool SameChecklist(const EBirdStageRecType& a, const EBirdStageRecType& b) {
  auto same = [](double x, double y) {
    return x == y || FormatCoordinate(x) == FormatCoordinate(y);
  };
  return a.location == b.location && a.date_text == b.date_text && a.start_time == b.start_time &&
         same(a.latitude, b.latitude) && same(a.longitude, b.longitude);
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

}  // namespace

void PackEBirdStage(const EBirdStageRecType& r, uint8_t* out) {
  std::memset(out, 0, kEBirdStageRecSize);
  PutShortString(out + 0, 36, r.english_name);
  PutShortString(out + 37, 24, r.genus);
  PutShortString(out + 62, 24, r.epithet);
  PutI32(out + 87, r.count);
  PutShortString(out + 91, 80, r.comment);
  PutI32(out + 172, r.place_number);
  PutShortString(out + 176, 60, r.location);
  PutF64(out + 237, r.latitude);
  PutF64(out + 245, r.longitude);
  PutI32(out + 253, r.date);
  PutShortString(out + 257, 12, r.date_text);
  PutShortString(out + 270, 7, r.start_time);
  PutShortString(out + 278, 3, r.state);
  PutShortString(out + 282, 2, r.nation);
  PutShortString(out + 285, 16, r.protocol);
  PutShortString(out + 302, 2, r.observers);
  PutShortString(out + 305, 4, r.duration);
  out[310] = static_cast<uint8_t>(r.all_species);
  PutShortString(out + 311, 4, r.distance);
  PutShortString(out + 316, 4, r.area);
  PutShortString(out + 321, 80, r.checklist_comment);
}

EBirdStageRecType UnpackEBirdStage(const uint8_t* in) {
  EBirdStageRecType r;
  r.english_name = GetShortString(in + 0, 36);
  r.genus = GetShortString(in + 37, 24);
  r.epithet = GetShortString(in + 62, 24);
  r.count = GetI32(in + 87);
  r.comment = GetShortString(in + 91, 80);
  r.place_number = GetI32(in + 172);
  r.location = GetShortString(in + 176, 60);
  r.latitude = GetF64(in + 237);
  r.longitude = GetF64(in + 245);
  r.date = GetI32(in + 253);
  r.date_text = GetShortString(in + 257, 12);
  r.start_time = GetShortString(in + 270, 7);
  r.state = GetShortString(in + 278, 3);
  r.nation = GetShortString(in + 282, 2);
  r.protocol = GetShortString(in + 285, 16);
  r.observers = GetShortString(in + 302, 2);
  r.duration = GetShortString(in + 305, 4);
  r.all_species = static_cast<char>(in[310]);
  r.distance = GetShortString(in + 311, 4);
  r.area = GetShortString(in + 316, 4);
  r.checklist_comment = GetShortString(in + 321, 80);
  return r;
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
      int slot = 0;
      const std::string name = PlaceName(state, record.place, slot);
      if (FindAssociation(associations, record.place, name)) ++facts.associated_places;
    }
    if (facts.dates.size() <= 50 &&
        std::find(facts.dates.begin(), facts.dates.end(), record.date) == facts.dates.end()) {
      facts.dates.push_back(record.date);
    }
  }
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

std::vector<size_t> OrderEBirdStaging(std::vector<EBirdStageRecType>& records) {
  // The records are large: their order is worked out on indexes. First the
  // order of EBirdSortKey, compared as the numbers it pads.
  std::vector<size_t> order(records.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return std::pair(records[a].place_number, records[a].date) <
           std::pair(records[b].place_number, records[b].date);
  });
  // Places that share a hot spot make one checklist a date: keep its rows
  // together so that no file split falls inside it. A row that names the
  // checklist exactly as the row before it is of its checklist; the key is
  // made only for the others.
  auto same_fields = [](const EBirdStageRecType& a, const EBirdStageRecType& b) {
    return a.location == b.location && a.latitude == b.latitude && a.longitude == b.longitude &&
           a.date_text == b.date_text && a.start_time == b.start_time;
  };
  std::unordered_map<std::string, size_t> group_of;
  std::vector<size_t> groups(records.size());
  for (size_t k = 0; k < order.size(); ++k) {
    const size_t i = order[k];
    if (k > 0 && same_fields(records[order[k - 1]], records[i])) {
      groups[i] = groups[order[k - 1]];
      continue;
    }
    groups[i] = group_of.emplace(ChecklistKey(records[i]), group_of.size()).first->second;
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return groups[a] < groups[b]; });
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

// Builds the staging records of live sightings. What a record takes from its
// species and its place is worked out once for each, and the outing's
// fields once for all.
class EBirdStager {
 public:
  EBirdStager(const AppState& state, const std::vector<AssocRecType>& associations,
              const EBirdExportOptions& options)
      : state_(state), associations_(associations), options_(options) {
    const EBirdOuting& outing = options.outing;
    protocol_ = options.raw || !options.effort_allowed ? 1 : ChooseProtocol(outing);
    if (protocol_ >= 2) {
      start_time_ = outing.start_time;
      duration_ = std::to_string(std::clamp(outing.duration, 1, 1440));
      if (protocol_ == 3) distance_ = FormatEBirdMeasure(outing.distance);
      if (protocol_ == 4) area_ = FormatEBirdMeasure(outing.area);
    }
    if (!options.raw) observers_ = std::to_string(std::clamp(outing.party, 1, 99));
  }

  // False when the sighting cannot go to eBird (no species name, no real
  // date).
  bool Build(const SightingRecType& record, EBirdStageRecType& stage) {
    const Species& species = SpeciesOf(record.species);
    if (species.english_name.empty()) return false;
    const std::string date_text = FormatUsDate(record.date);
    if (date_text.empty()) return false;
    const Place& place = PlaceOf(record.place);
    const EBirdOuting& outing = options_.outing;
    stage = {};
    stage.english_name = species.english_name;
    stage.genus = species.genus;
    stage.epithet = species.epithet;
    stage.comment = record.comment;
    // Without true counts a 1 only says the species was there.
    stage.count = !outing.true_counts && record.quantity == 1 ? 0 : record.quantity;
    stage.place_number = record.place;
    stage.location = place.location;
    stage.latitude = place.latitude;
    stage.longitude = place.longitude;
    stage.date = record.date;
    stage.date_text = date_text;
    stage.state = UploadStateCode(place.state, record.nation);
    stage.nation = UploadCountryCode(record.nation);
    stage.protocol = EBirdProtocolName(protocol_);
    stage.start_time = start_time_;
    stage.duration = duration_;
    stage.distance = distance_;
    stage.area = area_;
    stage.observers = observers_;
    stage.all_species = outing.all_species ? 'Y' : 'N';
    return true;
  }

 private:
  struct Species {
    std::string english_name, genus, epithet;  // an empty name: not for eBird
  };
  struct Place {
    std::string location, state;
    double latitude = 0, longitude = 0;
  };

  const Species& SpeciesOf(int16_t number) {
    auto [it, fresh] = species_.try_emplace(number);
    if (!fresh) return it->second;
    auto node = state_.MasterIndex.find(number);
    if (node != state_.MasterIndex.end() && node->second) {
      const MasterRecType& master = node->second->record;
      it->second.english_name = TrimBlanks(master.english_name);
      it->second.genus = TrimBlanks(master.genus);
      it->second.epithet = TrimBlanks(master.epithet);
    }
    return it->second;
  }

  const Place& PlaceOf(int16_t number) {
    auto [it, fresh] = places_.try_emplace(number);
    if (!fresh) return it->second;
    Place& place = it->second;
    int slot = 0;
    const std::string place_name = PlaceName(state_, number, slot);
    place.location = place_name.empty() ? "Place " + std::to_string(number) : place_name;
    place.state = StateAbbrev(state_, slot);
    if (options_.raw) return place;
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
    return place;
  }

  const AppState& state_;
  const std::vector<AssocRecType>& associations_;
  const EBirdExportOptions& options_;
  int protocol_ = 1;
  std::string start_time_, duration_, distance_, area_, observers_;
  std::unordered_map<int16_t, Species> species_;
  std::unordered_map<int16_t, Place> places_;
};

// Bytes handed on to a file in blocks of about 1 MB.
class BlockWriter {
 public:
  explicit BlockWriter(const ByteSink& sink) : sink_(sink) { block_.reserve(kBlock + 512); }
  ~BlockWriter() { Flush(); }
  std::string& Text() { return block_; }
  void Full() {
    if (block_.size() >= kBlock) Flush();
  }
  void Flush() {
    if (!block_.empty()) sink_(block_);
    block_.clear();
  }

 private:
  static constexpr size_t kBlock = 1 << 20;
  const ByteSink& sink_;
  std::string block_;
};

// The staging file and its check listing, the records in `order`; false
// with `error` naming the file that could not be written.
bool WriteStagingFiles(const std::filesystem::path& data_dir,
                       const std::vector<EBirdStageRecType>& records,
                       const std::vector<size_t>& order, const std::function<void()>& step,
                       std::string& error) {
  ReplaceOptions options;
  options.keep_backup = false;  // work files, rewritten by every export
  auto staging = [&](const ByteSink& sink) {
    BlockWriter out(sink);
    uint8_t packed[kEBirdStageRecSize];
    for (size_t i : order) {
      PackEBirdStage(records[i], packed);
      out.Text().append(reinterpret_cast<const char*>(packed), kEBirdStageRecSize);
      out.Full();
      step();
    }
    return true;
  };
  auto listing = [&](const ByteSink& sink) {
    BlockWriter out(sink);
    for (size_t i : order) {
      const EBirdStageRecType& r = records[i];
      std::string& line = out.Text();
      const size_t location = std::min<size_t>(r.location.size(), 30);
      line.append(r.location, 0, location).append(30 - location, ' ');
      line.append(1, ' ').append(r.date_text).append(1, ' ').append(r.state).append(1, ' ');
      line.append(r.nation).append(1, ' ');
      line.append(r.count > 0 ? std::to_string(r.count) : "X").append(1, ' ');
      line.append(r.english_name).append("\r\n");
      out.Full();
      step();
    }
    return true;
  };
  return ReplaceFileSafely(data_dir / kEBirdStagingFile, staging, &error, options) &&
         ReplaceFileSafely(data_dir / kEBirdCheckListing, listing, &error, options);
}

}  // namespace

bool ExportEBird(AppState& state, UiServices& ui, SightingFile& file,
                 const std::vector<int32_t>& records, const std::vector<AssocRecType>& associations,
                 const EBirdExportOptions& options, EBirdExportResult& result) {
  result = {};
  if (records.empty()) {
    ui.ShowInfo("Entered eBird Export with no listing to export.");
    return false;
  }
  if (!file.OpenSF()) {
    ui.ShowMess("Failed Open SightingFile - eBird");
    return false;
  }
  // The busy window stays up for the whole export; its meter goes once over
  // the listed records as they are read, then once over the files written.
  ui.WaitOn();
  std::vector<EBirdStageRecType> staged;
  staged.reserve(records.size());
  int read_error = 0;
  {
    WaitMeterPass meter(ui, static_cast<int64_t>(records.size()));
    EBirdStager stager(state, associations, options);
    int64_t done = 0;
    for (int32_t ref : records) {
      SightingRecType record;
      if (!ReadListedRecord(file, ref, record)) {
        read_error = IsamError;
        break;
      }
      meter.Step(++done);
      if (record.link != 0) continue;
      EBirdStageRecType stage;
      if (stager.Build(record, stage))
        staged.push_back(std::move(stage));
      else
        ++result.left_out;
    }
  }
  if (read_error != 0) {
    ui.WaitOff();
    file.CloseSF();
    ui.ShowInfo("Failed Read ISAM eBird export " + std::to_string(read_error) +
                "\n\rTerminating export.");
    return false;
  }
  if (!file.CloseSF()) {
    ui.WaitOff();
    ui.ShowMess("Failed Close SightingFile - eBird");
    return false;
  }
  std::vector<size_t> order = OrderEBirdStaging(staged);

  // Three passes over the rows: the staging file, its check listing, the
  // upload lines.
  WaitMeterPass meter(ui, 3 * static_cast<int64_t>(staged.size()));
  int64_t rows_done = 0;
  auto step = [&] { meter.Step(++rows_done); };
  if (std::string error; !WriteStagingFiles(state.DataDir, staged, order, step, error)) {
    ui.WaitOff();
    ui.ShowMess(error);
    return false;
  }

  // The lines, cut into files at checklist boundaries; each file is written
  // once it is whole.
  std::string part, checklist;
  size_t parts_written = 0;
  auto write_part = [&] {
    const std::filesystem::path name = EBirdPartNames(options.file, parts_written + 1).back();
    ReplaceOptions replace;
    replace.keep_backup = false;  // the user chose to write over the file
    for (;;) {
      std::string error;
      if (ReplaceFileSafely(name, part, &error, replace)) break;
      if (!ui.AskRetry(error + "\n\rError writing to eBird export file. Re-try? (Y/N) ")) {
        ui.WaitOff();
        ui.ShowInfo("Invalid CSV File name, CSV file already open, or missing media");
        return false;
      }
    }
    result.files.push_back(name);
    ++parts_written;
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
  const EBirdStageRecType* previous = nullptr;
  for (size_t i : order) {
    const EBirdStageRecType& r = staged[i];
    if ((!previous || !SameChecklist(*previous, r)) && !close_checklist()) return false;
    previous = &r;
    std::string line = Cp1252ToUtf8(FormatEBirdLine(r));
    line += "\r\n";
    // A checklist too long for a file of its own is cut where it must be.
    if (checklist.size() + line.size() > options.file_limit && !close_checklist()) return false;
    checklist += line;
    ++result.written;
    if (r.nation.empty()) ++result.without_country;
    step();
  }
  if (!close_checklist()) return false;
  if ((!part.empty() || parts_written == 0) && !write_part()) return false;
  ui.WaitOff();
  return true;
}

std::string EBirdExportMessage(const EBirdExportResult& result) {
  std::string text = "eBird Export complete - file at:";
  for (const auto& file : result.files) text += "\n\r" + file.string();
  text += "\n\r" + std::to_string(result.written) + " records written.";
  if (result.without_country > 0) {
    text += "\n\r" + std::to_string(result.without_country) +
            " records have no nation that eBird knows: their Country is empty.";
  }
  if (result.left_out > 0) {
    text += "\n\r" + std::to_string(result.left_out) +
            " records without a species name or a real date were left out.";
  }
  return text;
}

}  // namespace quillo
