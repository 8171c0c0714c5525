#include "exchange/listing_export.h"

#include <array>
#include <cstdio>
#include <system_error>

#include "core/files/states.h"
#include "core/rules/attributes.h"
#include "core/rules/place_helpers.h"
#include "core/rules/stream_list.h"
#include "core/text/path_text.h"
#include "entry/field_notes.h"
#include "exchange/export_field.h"
#include "exchange/export_file.h"
#include "exchange/stream_files.h"

namespace quillo {
namespace {

// A text field in double quotes, cleaned so that a record stays one line.
std::string Quoted(const std::string& text) {
  return '"' + CleanField(text) + '"';
}

std::string Number5(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%5d", value);
  return text;
}

const MasterRecType* SpeciesOf(const AppState& state, int species) {
  auto found = state.MasterIndex.find(static_cast<int16_t>(species));
  if (found != state.MasterIndex.end() && found->second != nullptr) return &found->second->record;
  for (const SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    if (node->record.species_number == species && !node->record.IsFamily()) return &node->record;
  return nullptr;
}

bool ReadSighting(SightingFile& file, int32_t ref_nr, SightingRecType& record) {
  std::array<uint8_t, kSightingRecSize> bytes{};
  engine::GetRec(file.SightFile(), ref_nr, bytes);
  if (!engine::IsamOK) return false;
  record = UnpackSighting(bytes.data());
  return true;
}

std::string LeftOut(int unreadable) {
  if (unreadable == 0) return {};
  return "\n\r" + std::to_string(unreadable) +
         " listed records could not be read from the sighting file and were left out.";
}

}  // namespace

std::string FormatExportDate(DateCodeType code, bool two_digit_years) {
  const int years = code / 10000, month = code / 100 % 100, day = code % 100;
  const int year2 = years < 70 ? years + 30 : years - 70;
  char text[16];
  if (two_digit_years)
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", month % 100, day % 100, year2 % 100);
  else
    std::snprintf(text, sizeof text, "%02d/%02d/%s%02d", month % 100, day % 100,
                  year2 > 29 ? "19" : "20", year2 % 100);
  return text;
}

const ExportPlaceFields::Fields& ExportPlaceFields::Of(int place) {
  auto [it, fresh] = cache_.try_emplace(place);
  if (!fresh) return it->second;
  Fields& fields = it->second;
  const int slot = FindPlace(state_.Places, place);
  if (slot != 0) fields.name = state_.Places[slot].name;
  const std::string code = StateAbbrev(state_, slot);
  fields.state_code = code == ".." ? "  " : code;
  const PlaceChainType chain = MakePlaceChain(state_.Places, slot);
  for (int level = 1; level <= 6; ++level)
    if (chain[level] != 0) fields.chain[level - 1] = state_.Places[chain[level]].name;
  return fields;
}

std::string FormatExportLine(const AppState& state, ExportPlaceFields& places,
                             const SightingRecType& record, const TextExportOptions& options) {
  const MasterRecType* species = SpeciesOf(state, record.species);
  const ExportPlaceFields::Fields& place = places.Of(record.place);
  std::string line;
  line.reserve(256);
  line += Quoted(species ? species->english_name.substr(0, kEnglishNameMax) : std::string()) + ',';
  line += Quoted(species ? species->genus : std::string()) + ',';
  line += Quoted(species ? species->epithet : std::string()) + ',';
  line += Quoted(place.name) + ',';
  line += Quoted(FormatExportDate(record.date, options.two_digit_years)) + ',';
  line += Number5(record.quantity) + ',';
  line += Quoted(record.comment.empty() ? std::string(" ") : record.comment) + ',';
  line += Quoted(place.state_code) + ',';
  line += Quoted(record.nation) + ',';
  line += Quoted(record.dir == kWesternDir ? "We" : record.dir == kEasternDir ? "Ea" : "  ") + ',';
  line += Number5(record.species);
  if (options.linked_places)
    for (const std::string& name : place.chain) line += ',' + Quoted(name.empty() ? " " : name);
  if (options.with_attributes) {
    AttributeCodeList codes;
    ExtractAttributes(codes, record.comment);
    for (int k = 1; k <= 6; ++k) line += ',' + Quoted(codes.Code(k));
  }
  return line;
}

std::string BuildExportText(const AppState& state, SightingFile& file,
                            const std::vector<int32_t>& record_numbers,
                            const TextExportOptions& options, int& unreadable) {
  unreadable = 0;
  ExportPlaceFields places(state);
  std::string text;
  text.reserve(record_numbers.size() * 160);
  SightingRecType record;
  for (int32_t ref_nr : record_numbers) {
    if (!ReadSighting(file, ref_nr, record)) {
      ++unreadable;
      continue;
    }
    // Read by spreadsheets on any system: CRLF line ends.
    text += FormatExportLine(state, places, record, options) + "\r\n";
  }
  return text;
}

bool ExportSightingsText(AppState& state, UiServices& ui, SightingFile& file,
                         const std::vector<int32_t>& record_numbers,
                         const std::filesystem::path& path) {
  TextExportOptions options;
  options.with_attributes = ui.Confirm("Include sighting Attributes in export file? (Y/N) ");
  options.linked_places = ui.Confirm("Expand sighting Places to all linked Places? (Y/N) ");
  options.two_digit_years = ui.Confirm("Export dates as MM/DD/YY (not MM/DD/YYYY)? (Y/N) ");
  ui.WaitOn();
  int unreadable = 0;
  const std::string text = BuildExportText(state, file, record_numbers, options, unreadable);
  const ExportWrite written = WriteExportFile(ui, path, text, "Invalid File name or missing media",
                                              "Error writing to export file. Re-try? (Y/N) ", true);
  ui.WaitOff();
  if (written == ExportWrite::kGivenUp) return false;
  if (written == ExportWrite::kCannotCreate) return true;
  ui.ShowMess("Export complete - " + PathText(path) + LeftOut(unreadable));
  return true;
}

bool ExportSightingsStream(AppState& state, UiServices& ui, SightingFile& file,
                           const std::vector<int32_t>& record_numbers,
                           const std::filesystem::path& path) {
  ui.WaitOn();
  std::vector<StreamRecType> records;
  std::vector<std::vector<uint8_t>> notes;
  records.reserve(record_numbers.size());
  int unreadable = 0;
  NoteFile note_file(ui, state.DataDir);
  SightingRecType sighting;
  for (int32_t ref_nr : record_numbers) {
    if (!ReadSighting(file, ref_nr, sighting)) {
      ++unreadable;
      continue;
    }
    records.push_back(MakeStreamRecord(state, sighting));
    if (sighting.note_number == 0) continue;
    if (!note_file.IsOpen() && !note_file.OpenNoteFile()) {
      ui.ShowMess("Failed reading Field Note - Export");
      continue;
    }
    NoteRecType note;
    uint16_t lines = 0;
    if (!note_file.ReadFieldNote(note, sighting.note_number, lines)) {
      ui.ShowMess("Failed reading Field Note - Export");
      continue;
    }
    std::vector<uint8_t> bytes = PackNote(note);
    bytes.resize(kStreamNoteRecSize, 0);
    notes.push_back(std::move(bytes));
  }
  if (note_file.IsOpen()) note_file.CloseNoteFile();

  const std::filesystem::path note_path = StreamNoteFileFor(path);
  if (!notes.empty()) {
    const ExportWrite written = WriteExportFile(
        ui, note_path, PackStreamNotes(notes), "Invalid Note Export File name or missing media",
        "Error writing Field Note - Export. Re-try? (Y/N) ", true);
    if (written != ExportWrite::kWritten) {
      ui.WaitOff();
      return written == ExportWrite::kCannotCreate;
    }
  }
  const ExportWrite written = WriteExportFile(
      ui, path, PackStreamRecords(records), "Invalid Export File name or missing media",
      "Error writing to stream export file. Re-try? (Y/N) ", true);
  std::error_code ignored;
  if (written != ExportWrite::kWritten) {
    // A note file without its stream would hand its notes to whatever
    // stream of that name is there.
    if (!notes.empty()) std::filesystem::remove(note_path, ignored);
    ui.WaitOff();
    if (written == ExportWrite::kGivenUp) ui.ShowMess("Error writing to stream export file.");
    return written == ExportWrite::kCannotCreate;
  }
  if (notes.empty()) {
    if (std::filesystem::path stale = FindStreamNoteFile(path); !stale.empty())
      std::filesystem::remove(stale, ignored);
  }
  ui.WaitOff();
  ui.ShowMess("Stream Export Complete - " + PathText(path) + LeftOut(unreadable));
  return true;
}

}  // namespace quillo
