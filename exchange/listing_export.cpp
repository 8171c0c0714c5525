/*
 * Turns the listed sighting records into comma-separated text lines or into a packed record stream
 * with a companion note file. ForEachExportLine reads each record number through ReadSighting,
 * formats the record with FormatExportLine and hands the CRLF-ended line to a callback, counting
 * records that cannot be read. FormatExportLine takes species fields from SpeciesOf and per-place
 * fields from an ExportPlaceFields cache. BuildExportText gathers the lines in memory, while
 * ExportSightingsText streams them through a BlockWriter inside WriteExportFile under a
 * StagedWrite and a stoppable meter. ExportSightingsStream packs each readable record and its
 * field note into two sinks. Both writers remove staging leftovers, then report written and
 * left-out counts.
 */
#include "exchange/listing_export.h"

#include <array>
#include <cstdio>
#include <functional>
#include <system_error>

#include "core/files/states.h"
#include "core/io/staged_writes.h"
#include "core/rules/attributes.h"
#include "core/rules/place_helpers.h"
#include "core/rules/stream_list.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"
#include "core/ui/wait_meter_pass.h"
#include "core/ui/wait_stages.h"
#include "core/ui/wait_stop.h"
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

// Right-aligned in five characters by "%5d": 42 gives "   42". A value of six or more digits comes
// out wider rather than cut, and the 16-byte buffer holds any int with its sign.
std::string Number5(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%5d", value);
  return text;
}

// The master index entry is used when it holds a non-null node for the number. Otherwise the first
// World list node with that number that is not a family heading is used. Returns nullptr when
// neither has one, and FormatExportLine then writes empty name, genus and epithet fields.
const MasterRecType* SpeciesOf(const AppState& state, int species) {
  auto found = state.MasterIndex.find(static_cast<int16_t>(species));
  if (found != state.MasterIndex.end() && found->second != nullptr) return &found->second->record;
  for (const SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    if (node->record.species_number == species && !node->record.IsFamily()) return &node->record;
  return nullptr;
}

// The record is read into a zeroed buffer of kSightingRecSize bytes, and engine::IsamOK after
// GetRec decides success. On failure `record` keeps its earlier contents, and the caller counts
// the record as unreadable instead of formatting it.
bool ReadSighting(SightingFile& file, int32_t ref_nr, SightingRecType& record) {
  std::array<uint8_t, kSightingRecSize> bytes{};
  engine::GetRec(file.SightFile(), ref_nr, bytes);
  if (!engine::IsamOK) return false;
  record = UnpackSighting(bytes.data());
  return true;
}

// Empty when every record was read, so the closing message ends at its count. For 3, it gives a
// line break, then "3 listed records could not be read ... left out."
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

// try_emplace adds empty Fields the first time a place is asked for and finds them on every later
// ask, so each place is worked out once. References into the unordered_map stay valid as it grows.
// A 0 from FindPlace means no such place: the name stays empty, and the state code and chain are
// whatever StateAbbrev and MakePlaceChain give for slot 0.
const ExportPlaceFields::Fields& ExportPlaceFields::Of(int place) {
  auto [it, fresh] = cache_.try_emplace(place);
  if (!fresh) return it->second;
  Fields& fields = it->second;
  const int slot = FindPlace(state_.Places, place);
  if (slot != 0) fields.name = state_.Places[slot].name;
  const std::string code = StateAbbrev(state_, slot);
  // ".." means no state; the line gets two blanks in its place.
  fields.state_code = code == ".." ? "  " : code;
  const PlaceChainType chain = MakePlaceChain(state_.Places, slot);
  // Chain levels 1..6 land in chain[0..5]. A level with no place stays empty and is later written
  // as one blank.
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
  // Linked-place names follow the species number and attribute codes come after them. A line
  // therefore has 11, 17 or 23 fields depending on how many options are on.
  if (options.linked_places)
    for (const std::string& name : place.chain) line += ',' + Quoted(name.empty() ? " " : name);
  if (options.with_attributes) {
    AttributeCodeList codes;
    // The codes are pulled from the comment text. Code is numbered from 1, so k runs 1..6.
    ExtractAttributes(codes, record.comment);
    for (int k = 1; k <= 6; ++k) line += ',' + Quoted(codes.Code(k));
  }
  return line;
}

namespace {

// The line of each listed record, with its line end, handed to `line` in
// list order; `step` hears how many records are done and answers false to
// stop. False when stopped.
bool ForEachExportLine(const AppState& state, SightingFile& file,
                       const std::vector<int32_t>& record_numbers, const TextExportOptions& options,
                       int& unreadable, const std::function<void(const std::string&)>& line,
                       const std::function<bool(size_t done)>& step) {
  // Reset here so the count covers only this pass, also when a writer runs the pass again.
  unreadable = 0;
  // One place cache per pass, so a place shared by many records is looked up once.
  ExportPlaceFields places(state);
  SightingRecType record;
  for (size_t done = 0; done < record_numbers.size(); ++done) {
    // `step` hears the count done before each record. A false answer returns at once, skipping the
    // closing call, with the lines so far already handed on.
    if (step && !step(done)) return false;
    if (!ReadSighting(file, record_numbers[done], record)) {
      ++unreadable;
      continue;
    }
    // Read by spreadsheets on any system: CRLF line ends.
    line(FormatExportLine(state, places, record, options) + "\r\n");
  }
  // The closing call with the full count lets a meter reach its end. With no `step` the pass
  // cannot be stopped and returns true.
  return !step || step(record_numbers.size());
}

// 1 gives "1 record written"; any other count takes the plural, with WithThousands shaping the
// digits.
std::string RecordsWritten(size_t records) {
  return WithThousands(static_cast<long>(records)) + (records == 1 ? " record" : " records") +
         " written";
}

// What the listed records make of a stream file and its notes.
struct StreamExportTally {
  // Records packed into the stream file.
  size_t records = 0;
  // Notes written to the note file, as WriteStreamFiles counts them.
  size_t notes = 0;
  // Listed records that could not be read and were skipped.
  int unreadable = 0;
};

}  // namespace

// About 160 bytes a line are reserved ahead. The empty `step` means the pass cannot be stopped, so
// its result is not needed.
std::string BuildExportText(const AppState& state, SightingFile& file,
                            const std::vector<int32_t>& record_numbers,
                            const TextExportOptions& options, int& unreadable) {
  std::string text;
  text.reserve(record_numbers.size() * 160);
  ForEachExportLine(state, file, record_numbers, options, unreadable,
                    [&text](const std::string& line) { text += line; }, {});
  return text;
}

// Three yes/no questions fill the options before any file is touched. The writer lambda returns
// false when the user stops, and WriteExportFile's result picks the closing message.
bool ExportSightingsText(AppState& state, UiServices& ui, SightingFile& file,
                         const std::vector<int32_t>& record_numbers,
                         const std::filesystem::path& path) {
  TextExportOptions options;
  options.with_attributes = ui.Confirm("Include sighting Attributes in export file? (Y/N) ");
  options.linked_places = ui.Confirm("Expand sighting Places to all linked Places? (Y/N) ");
  options.two_digit_years = ui.Confirm("Export dates as MM/DD/YY (not MM/DD/YYYY)? (Y/N) ");
  int unreadable = 0;
  size_t lines = 0;
  ExportWrite written;
  std::string removed;  // what cut works left under the file's name
  {
    // A kill leaves the staging file; the next start removes it by this.
    StagedWrite record(state.ProgDir, StagedWork::kCommaExport, StagingProgram::kQuillo, path,
                       {path});
    // One meter over the records as their lines go out, a block at a time;
    // the file is put in place only once it is whole.
    StoppableWork work(ui, wait_stages::kWriteCommaFile);
    WaitMeterPass meter(ui, static_cast<int64_t>(record_numbers.size()),
                        wait_stages::kWriteCommaFile, "record", "records");
    written = WriteExportFile(
        ui, path,
        [&](const ByteSink& sink) {
          BlockWriter out(sink);
          // Counted from zero on each run of the lambda, so the closing message counts only the
          // lines of the run that made the file.
          lines = 0;
          return ForEachExportLine(
              state, file, record_numbers, options, unreadable,
              [&](const std::string& line) {
                out.Text() += line;
                out.Full();
                ++lines;
              },
              [&](size_t done) {
                // Stop is looked at only when meter.Step returns true; a stop request then returns
                // false and ends the pass.
                return !(meter.Step(static_cast<int64_t>(done)) && work.Stopped());
              });
        },
        "Invalid File name or missing media", "Error writing to export file. Re-try? (Y/N) ", true,
        &record);
    // Read while the StagedWrite is still alive. It, the meter and the stoppable work all go at
    // the closing brace, before any message is shown.
    removed = RemovedStagingText(record.Removed());
  }
  if (!removed.empty()) ui.ShowInfo(removed);
  // kGivenUp, the user declining a retry after a write error, is the only false result.
  // kCannotCreate returns true without a message of its own here.
  switch (written) {
    case ExportWrite::kGivenUp:
      return false;
    case ExportWrite::kCannotCreate:
      return true;
    case ExportWrite::kStopped:
      ui.ShowMess("Export stopped - " + PathText(path) + " was not written.");
      return true;
    case ExportWrite::kWritten:
      break;
  }
  // The count is of lines written, which is the listed records less the unreadable ones.
  ui.ShowMess("Export complete - " + PathText(path) + "\n\r" + RecordsWritten(lines) + "." +
              LeftOut(unreadable));
  return true;
}

// Each record goes to the stream sink as soon as it is read. Its note, when it has one, is read
// from the note file and appended to the note sink. A note that cannot be opened or read is
// reported and skipped, while its record stays exported. notes_written belongs to WriteStreamFiles
// and is mirrored into the tally.
bool ExportSightingsStream(AppState& state, UiServices& ui, SightingFile& file,
                           const std::vector<int32_t>& record_numbers,
                           const std::filesystem::path& path) {
  const std::filesystem::path note_path = StreamNoteFileFor(path);
  StreamExportTally tally;
  StreamFilesWritten written;
  std::string removed;  // what cut works left under the files' names
  {
    StagedWrite record(state.ProgDir, StagedWork::kStreamExport, StagingProgram::kQuillo, path,
                       {path});
    // One meter over the listed records as they go out. Each record goes to
    // the stream file as it is read, and its note to the note file beside
    // it: a block of each in memory, whatever the length of the listing.
    StoppableWork work(ui, wait_stages::kWriteRecordStream);
    WaitMeterPass meter(ui, static_cast<int64_t>(record_numbers.size()),
                        wait_stages::kWriteRecordStream, "record", "records");
    NoteFile note_file(ui, state.DataDir);
    written = WriteStreamFiles(
        ui, path, note_path,
        [&](const ByteSink& record_sink, const ByteSink& note_sink, size_t& notes_written) {
          // Cleared on each run of the writer lambda, so the tally belongs to the run that made
          // the files.
          tally = {};
          BlockWriter records(record_sink);
          BlockWriter notes(note_sink);
          uint8_t packed[kStreamRecSize];
          SightingRecType sighting;
          for (size_t done = 0; done < record_numbers.size(); ++done) {
            // The same stop rule as the text export: the stop request is looked at only when the
            // meter moves, and false ends the run as stopped.
            if (meter.Step(static_cast<int64_t>(done)) && work.Stopped()) return false;
            if (!ReadSighting(file, record_numbers[done], sighting)) {
              ++tally.unreadable;
              continue;
            }
            PackStreamRecord(MakeStreamRecord(state, sighting), packed);
            records.Text().append(reinterpret_cast<const char*>(packed), kStreamRecSize);
            records.Full();
            ++tally.records;
            // note_number 0 means no note, so such a record adds nothing to the note file.
            if (sighting.note_number == 0) continue;
            // The note file opens on the first record that has a note. If opening fails, IsOpen
            // stays false and the next record with a note tries again.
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
            AppendStreamNoteBytes(notes.Text(), PackNote(note));
            notes.Full();
            // The tally takes the running count kept by WriteStreamFiles, so both agree on how
            // many notes went in.
            tally.notes = ++notes_written;
          }
          return !(meter.Step(static_cast<int64_t>(record_numbers.size())) && work.Stopped());
        },
        "Error writing to stream export file. Re-try? (Y/N) ",
        "Error writing Field Note - Export. Re-try? (Y/N) ", &record);
    // Closed only when some record opened it, and before the staging record goes.
    if (note_file.IsOpen()) note_file.CloseNoteFile();
    removed = RemovedStagingText(record.Removed());
  }
  if (!removed.empty()) ui.ShowInfo(removed);
  switch (written.status) {
    case ExportWrite::kStopped:
      ui.ShowMess("Stream Export stopped - " + PathText(path) + " was not written.");
      return true;
    case ExportWrite::kCannotCreate:
      // note_file_failed says which of the two files could not be created; written.error carries
      // the reason.
      ui.ShowInfo((written.note_file_failed ? "Invalid Note Export File name or missing media"
                                            : "Invalid Export File name or missing media") +
                  std::string("\n\r") + written.error);
      return true;
    case ExportWrite::kGivenUp:
      ui.ShowMess("Error writing to stream export file.");
      return false;
    case ExportWrite::kWritten:
      break;
  }
  if (tally.notes == 0) {
    // A note file left by an earlier stream of this name belongs to none of
    // these records.
    std::error_code ignored;
    // Any error from the removal is ignored; the export itself has already succeeded.
    if (std::filesystem::path stale = FindStreamNoteFile(path); !stale.empty())
      std::filesystem::remove(stale, ignored);
  }
  std::string said =
      "Stream Export Complete - " + PathText(path) + "\n\r" + RecordsWritten(tally.records);
  // The note file is named only when at least one note went in.
  if (tally.notes > 0)
    said += ", with " + WithThousands(static_cast<long>(tally.notes)) +
            (tally.notes == 1 ? " field note in " : " field notes in ") + PathText(note_path);
  ui.ShowMess(said + "." + LeftOut(tally.unreadable));
  return true;
}

}  // namespace quillo
