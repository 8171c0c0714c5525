#include "exchange/ebird_upload.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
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

void SortEBirdStaging(std::vector<EBirdStageRecType>& records) {
  // The records are large: their order is worked out on indexes, and each
  // record moves once. First the order of EBirdSortKey, compared as the
  // numbers it pads.
  std::vector<size_t> order(records.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return std::pair(records[a].place_number, records[a].date) <
           std::pair(records[b].place_number, records[b].date);
  });
  // Places that share a hot spot make one checklist a date: keep its rows
  // together so that no file split falls inside it.
  std::unordered_map<std::string, size_t> group_of;
  std::vector<size_t> groups(records.size());
  for (size_t i : order) {
    groups[i] = group_of.emplace(ChecklistKey(records[i]), group_of.size()).first->second;
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return groups[a] < groups[b]; });
  std::vector<EBirdStageRecType> sorted;
  sorted.reserve(records.size());
  for (size_t i : order) sorted.push_back(std::move(records[i]));
  // eBird takes a checklist's state, country and effort from its rows, which
  // must say the same.
  for (size_t first = 0; first < sorted.size();) {
    size_t end = first + 1;
    while (end < sorted.size() && groups[order[end]] == groups[order[first]]) ++end;
    for (size_t i = first + 1; i < end; ++i) {
      auto& row = sorted[i];
      const auto& lead = sorted[first];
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

// Builds the staging record of one live sighting; false when it cannot go
// to eBird (no species name, no real date).
bool BuildStage(const AppState& state, const SightingRecType& record,
                const std::vector<AssocRecType>& associations, const EBirdExportOptions& options,
                EBirdStageRecType& stage) {
  auto node = state.MasterIndex.find(record.species);
  if (node == state.MasterIndex.end() || !node->second) return false;
  const MasterRecType& master = node->second->record;
  stage = {};
  stage.english_name = TrimBlanks(master.english_name);
  if (stage.english_name.empty()) return false;
  stage.genus = TrimBlanks(master.genus);
  stage.epithet = TrimBlanks(master.epithet);
  stage.comment = record.comment;
  const EBirdOuting& outing = options.outing;
  // Without true counts a 1 only says the species was there.
  stage.count = !outing.true_counts && record.quantity == 1 ? 0 : record.quantity;
  stage.place_number = record.place;
  int slot = 0;
  const std::string place_name = PlaceName(state, record.place, slot);
  stage.location = place_name.empty() ? "Place " + std::to_string(record.place) : place_name;
  std::string our_state = StateAbbrev(state, slot);
  if (!options.raw) {
    if (const AssocRecType* assoc = FindAssociation(associations, record.place, place_name)) {
      TakeCoordinates(assoc->latitude_text, assoc->longitude_text, stage);
      if (our_state == ".." || our_state.empty()) our_state = assoc->state;
      if (!TrimBlanks(assoc->hot_spot_name).empty())
        stage.location = TrimBlanks(assoc->hot_spot_name);
    } else if (options.effort_allowed) {
      // Typed coordinates belong to the one place of the listing.
      TakeCoordinates(outing.latitude_text, outing.longitude_text, stage);
    }
  }
  stage.date = record.date;
  stage.date_text = FormatUsDate(record.date);
  if (stage.date_text.empty()) return false;
  stage.state = UploadStateCode(our_state, record.nation);
  stage.nation = UploadCountryCode(record.nation);
  const int protocol = options.raw || !options.effort_allowed ? 1 : ChooseProtocol(outing);
  stage.protocol = EBirdProtocolName(protocol);
  if (protocol >= 2) {
    stage.start_time = outing.start_time;
    stage.duration = std::to_string(std::clamp(outing.duration, 1, 1440));
    if (protocol == 3) stage.distance = FormatEBirdMeasure(outing.distance);
    if (protocol == 4) stage.area = FormatEBirdMeasure(outing.area);
  }
  if (!options.raw) stage.observers = std::to_string(std::clamp(outing.party, 1, 99));
  stage.all_species = outing.all_species ? 'Y' : 'N';
  return true;
}

bool WriteStagingFiles(const std::filesystem::path& data_dir,
                       const std::vector<EBirdStageRecType>& records, UiServices& ui) {
  std::string staging(records.size() * kEBirdStageRecSize, '\0');
  std::string listing;
  for (size_t i = 0; i < records.size(); ++i) {
    const auto& r = records[i];
    PackEBirdStage(r, reinterpret_cast<uint8_t*>(staging.data()) + i * kEBirdStageRecSize);
    std::string location = r.location.substr(0, 30);
    location.resize(30, ' ');
    listing += location + ' ' + r.date_text + ' ' + r.state + ' ' + r.nation + ' ' +
               (r.count > 0 ? std::to_string(r.count) : "X") + ' ' + r.english_name + "\r\n";
  }
  ReplaceOptions options;
  options.keep_backup = false;  // work files, rewritten by every export
  std::string error;
  if (!ReplaceFileSafely(data_dir / kEBirdStagingFile, staging, &error, options) ||
      !ReplaceFileSafely(data_dir / kEBirdCheckListing, listing, &error, options)) {
    ui.ShowMess(error);
    return false;
  }
  return true;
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
  std::vector<EBirdStageRecType> staged;
  staged.reserve(records.size());
  ui.WaitOn();
  for (int32_t ref : records) {
    SightingRecType record;
    if (!ReadListedRecord(file, ref, record)) {
      const int error = IsamError;
      ui.WaitOff();
      file.CloseSF();
      ui.ShowInfo("Failed Read ISAM eBird export " + std::to_string(error) +
                  "\n\rTerminating export.");
      return false;
    }
    if (record.link != 0) continue;
    EBirdStageRecType stage;
    if (BuildStage(state, record, associations, options, stage))
      staged.push_back(std::move(stage));
    else
      ++result.left_out;
  }
  ui.WaitOff();
  if (!file.CloseSF()) {
    ui.ShowMess("Failed Close SightingFile - eBird");
    return false;
  }
  SortEBirdStaging(staged);
  if (!WriteStagingFiles(state.DataDir, staged, ui)) return false;

  // The lines, cut into files at checklist boundaries.
  std::vector<std::string> parts(1);
  std::string checklist;
  const EBirdStageRecType* previous = nullptr;
  auto close_checklist = [&] {
    if (checklist.empty()) return;
    if (!parts.back().empty() && parts.back().size() + checklist.size() > options.file_limit)
      parts.emplace_back();
    parts.back() += checklist;
    checklist.clear();
  };
  for (const auto& r : staged) {
    if (!previous || !SameChecklist(*previous, r)) close_checklist();
    previous = &r;
    std::string line = Cp1252ToUtf8(FormatEBirdLine(r)) + "\r\n";
    // A checklist too long for a file of its own is cut where it must be.
    if (checklist.size() + line.size() > options.file_limit) close_checklist();
    checklist += line;
    ++result.written;
    if (r.nation.empty()) ++result.without_country;
  }
  close_checklist();

  const auto names = EBirdPartNames(options.file, parts.size());
  ReplaceOptions replace;
  replace.keep_backup = false;  // the user chose to write over the file
  for (size_t i = 0; i < parts.size(); ++i) {
    for (;;) {
      std::string error;
      if (ReplaceFileSafely(names[i], parts[i], &error, replace)) break;
      if (!ui.AskRetry(error + "\n\rError writing to eBird export file. Re-try? (Y/N) ")) {
        ui.ShowInfo("Invalid CSV File name, CSV file already open, or missing media");
        return false;
      }
    }
    result.files.push_back(names[i]);
  }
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
